// The engine library stand-in: the JE_ operations the hall and the toolkit call.
//
// The engine owns the Direct3D 8 device on the main window, presents frames,
// keeps the engine clock, registers resources and fonts, renders and measures
// glyph text (FreeType), hands out pictures by kind and id from the picture
// store under data/pic/, and plays music and sounds (SDL2_mixer, silent
// without an audio device). The map scene, mini-map, camera, cursor, clicker,
// NPC tags and particle effects are only recorded in the call log.
//
// Texts are UTF-8; paths may use "\" or "/". A result of 1 means success.
//
// Sections: start and end | registrations and settings | frame and clock |
//           pictures | glyph text | sound | screen particles | call log |
//           test hooks
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"

// ---- start and end ------------------------------------------------------------

// Creates the device on the window behind the handle (see platform/WindowHandles.h).
// windowed is -1 for a window. Returns the device, empty on failure.
DevicePtr JE_BeginInitializeEx(int32_t hwnd, int32_t windowed, int32_t width, int32_t height,
                               std::string_view folder);
// Counts one more reference to the device for the one the caller keeps.
int32_t JE_AddDeviceRef();
// Ends the start; the device is usable from here.
int32_t JE_EndInitialize();
// Ends the engine: drops its device, fonts, effects and sounds. 1 = ended.
int32_t JE_EndEngine();

// ---- registrations and settings --------------------------------------------------

int32_t JE_AddSource2FilePath(std::string_view path, int32_t a, int32_t b, int32_t c, int32_t d);
int32_t JE_SetNpcTag(int32_t a, int32_t b);
int32_t JE_SetCursorTag(std::string_view name, int32_t a, int32_t b);
int32_t JE_SetClickerTag(std::string_view name, int32_t a, int32_t b);
int32_t JE_InitStarSource(int32_t n);
int32_t JE_SetCursorType(int32_t type);
int32_t JE_SetGameStart(int32_t flag);
int32_t JE_SetCameraTrack(int32_t a, int32_t b);
int32_t JE_MinMapInit(float x, float y, int32_t size);
// A map is recorded, not drawn; 1 when the map file exists.
int32_t JE_changeMap(std::string_view path, int32_t a, int32_t b);
// Registers the engine's own face under name; 1 = done.
int32_t JE_CreateMyFont(int32_t id, std::string_view name, int32_t width, int32_t height);
// Registers a face from a font file under name (the glyph text's font key); 1 = done.
// A missing simsun.ttc or simhei.ttf is replaced by an installed free face.
int32_t JE_CreateMyFontEx(std::string_view file, std::string_view name, int32_t width, int32_t height);

// ---- frame and clock ----------------------------------------------------------------

// Size of the device's drawing area; 0 before the device exists.
int16_t JE_DeviceWidth();
int16_t JE_DeviceHeight();
// The engine clock in milliseconds (platform::Clock).
double JE_GetEngineTime();
// Presents the frame drawn on the device.
int32_t JE_EndRender();

// ---- pictures ----------------------------------------------------------------------

namespace engine {

// One frame of a picture list; an empty Bitmap marks an empty slot.
struct PictureItem {
    FiBitmap Bitmap;
    float TranX = 0, TranY = 0;
    float Width = 0, Height = 0;
};

// A picture's frames in list order. Count is the item count the list claims.
struct PictureList {
    int32_t Count = 0;
    std::vector<PictureItem> Items;
};

// The most items a list's reader takes: frame positions are 16-bit, and 1639
// items of 20 bytes end below offset 32768. The store decodes no frame of a
// longer list (it hands it out with its Count and no items).
inline constexpr int32_t kMaxPictureItems = 1639;

// One line of a frames.txt: a frame file and its offsets.
struct FrameLine {
    std::string file;
    float tranX = 0, tranY = 0;
};

// The frames a frames.txt lists, in order (the format is in data/pic/README.md).
std::vector<FrameLine> ParseFrameList(std::string_view text);

}  // namespace engine

// The picture named by a 16-byte key (0x40, kind, id big-endian, zeros); null
// when the store has none. The list is the caller's until JE_ReleasePicture.
engine::PictureList* JE_GetPicture(const uint8_t* key);
// Takes a list back, with the bitmaps still in it.
void JE_ReleasePicture(engine::PictureList* list);
// Writes the bitmap's pixels as 32-bit ARGB rows, top row first, at pitch bytes
// per row. Refuses a pitch narrower than the bitmap's row. 1 = done.
int32_t JE_GenerateTexture(FIBITMAP* bitmap, int32_t pitch, void* bits);

// ---- glyph text -----------------------------------------------------------------------

// The text drawn in the font registered as key, in colour (ARGB), into a 32-bit
// bitmap of exactly the size JE_GetCharSize gives for the same flags. style 8
// underlines; rim draws a 1-pixel outline in rimColour; pointFont draws the
// unsmoothed small-size look. Empty when the font is unknown or the text empty.
engine::FiBitmap JE_GetCharFiImg(std::string_view key, std::string_view text, uint32_t colour, int32_t style,
                                 int32_t rim, int32_t pointFont, uint32_t rimColour);
// Writes the text's pixel width and height; returns the vertical metric (the
// font's cell height: every text of a font shares one baseline). The three
// numbers are style, rim and point font. Unknown font: 0 and sizes 0.
int32_t JE_GetCharSize(std::string_view key, std::string_view text, int32_t& width, int32_t& height, int32_t style,
                       int32_t rim, int32_t pointFont);

// ---- sound ---------------------------------------------------------------------------

// Starts looping background music; returns a positive handle (also when nothing
// can be heard).
int32_t JE_PlayBGMSound(std::string_view path);
// Stops the music of that handle.
int32_t JE_CloseUserSound(int32_t handle);
// Channel 1 is the music; volume 0 to 1.
int32_t JE_SetVolume(int32_t channel, float volume);
int32_t JE_PlayUISound(std::string_view path);
int32_t JE_Card_PlayGameSound(int32_t kind, std::string_view path, int32_t param);

// ---- screen particles (recorded, not drawn) -------------------------------------------------

// A positive handle for a new effect.
int32_t JE_AddScreenParticleEffect(int32_t id);
void JE_SetScreenParticleEffectPos(int32_t handle, int16_t x, int16_t y);
void JE_RenderScreenParticleEffect(int32_t handle, int16_t x, int16_t y);
void JE_DeleteScreenParticleEffect(int32_t handle);

// ---- call log and test hooks ------------------------------------------------------------------

namespace engine {

// One recorded call: its name and its arguments joined by ",".
struct EngineCall {
    std::string Name;
    std::string Args;
    std::string Text() const { return Name + "(" + Args + ")"; }
};

// Every JE_ call except the per-frame and per-text ones (clock, end of frame,
// glyph measuring and rendering, texture filling). Holds the newest 4096 calls.
const std::deque<EngineCall>& CallLog();
void ClearCallLog();
// The names of the logged calls, oldest first.
std::vector<std::string> CallNames();

// Frames ended (JE_EndRender) since the engine started; a frame that repeats
// the one on the screen is ended without being drawn or presented.
int64_t FramesPresented();
// The window lost its contents (uncovered, resized): the next frame is drawn and presented.
void InvalidateFrame();
// The device the engine holds (empty before the start and after the end).
DevicePtr Device();
// Number of live screen particle effects.
int LiveParticleEffects();
// Whether the engine could open an audio device (false means all sound is silent).
bool AudioAvailable();
// The handle of the background music that is playing, 0 when none.
int32_t CurrentMusic();

// The picture store's folder (default: data/pic beside the executable).
void SetPictureRoot(std::string path);
const std::string& PictureRoot();

// Glyph backend: measures and renders texts for a font key.
class GlyphBackend {
public:
    virtual ~GlyphBackend() = default;
    // Returns the vertical metric, or -1 when the font is unknown.
    virtual int32_t Measure(std::string_view key, std::string_view text, int32_t style, int32_t rim,
                            int32_t pointFont, int32_t& width, int32_t& height) = 0;
    virtual FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                            int32_t pointFont, uint32_t rimColour) = 0;
};

// Fixed metrics for tests: the size is the key's trailing number (宋体12 → 12);
// a character below 0x80 is size / 2 wide, any other character size wide; the
// height is the size. Each character's cell is filled with the colour (blanks
// stay transparent). Flags do not change the metrics.
class FakeGlyphBackend : public GlyphBackend {
public:
    int32_t Measure(std::string_view key, std::string_view text, int32_t style, int32_t rim, int32_t pointFont,
                    int32_t& width, int32_t& height) override;
    FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                    int32_t pointFont, uint32_t rimColour) override;
};

// Installs a backend; nullptr restores FreeType.
void InstallGlyphBackend(std::shared_ptr<GlyphBackend> backend);

class ScopedGlyphBackend {
public:
    explicit ScopedGlyphBackend(std::shared_ptr<GlyphBackend> backend) { InstallGlyphBackend(std::move(backend)); }
    ~ScopedGlyphBackend() { InstallGlyphBackend(nullptr); }
    ScopedGlyphBackend(const ScopedGlyphBackend&) = delete;
    ScopedGlyphBackend& operator=(const ScopedGlyphBackend&) = delete;
};

// Whether the file is there and FreeType opens it as a font.
bool IsFontFile(std::string_view file);

// The face file a registration ends up using ("" when none): the given file
// when it is a font (IsFontFile), else the installed substitute for
// simsun.ttc / simhei.ttf.
std::string ResolveFontFile(std::string_view file);

}  // namespace engine
