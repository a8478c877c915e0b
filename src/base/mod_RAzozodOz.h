// Engine glue: the engine's start and end, its device, resource registration,
// fonts, the map, and pictures by kind and id.
//
// The glue keeps the hall's own reference to the engine's device, a D3DX
// object and a 1 x 1 stand-by texture. Pictures are fetched afresh on every
// request (no cache).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"
#include "engine/RAzozodOz.h"

// ---- glue state -------------------------------------------------------------------

extern DevicePtr objEngineDevice;      // the engine's device as the hall uses it
extern D3DX8Ptr objEngineD3DX;         // made by InitEngine; creates the textures here
extern TexturePtr objDefaultTexture;   // 1 x 1 stand-by texture made by EndInitEngine
extern bool bEngineInitialised;        // set by the first InitEngine, cleared by ShutdownEngine

// ---- picture record -------------------------------------------------------------------

// A picture's frames. Every filled array has entries 0 to FrameCount - 1;
// GetPicture fills Textures, GetPictureRaw fills Bitmaps (the caller owns them).
struct EnginePicture {
    int16_t FrameCount = 0;
    std::vector<TexturePtr> Textures;
    std::vector<float> TranX, TranY;
    std::vector<float> Width, Height;
    std::vector<engine::FiBitmap> Bitmaps;
};

// The 16-byte picture key: 0x40, kind, id most significant byte first, zeros.
// A kind outside 0 to 255 raises overflow (6).
std::array<uint8_t, 16> MakePictureKey(int32_t kind, int32_t id);

// ---- start and end ----------------------------------------------------------------------

// Starts the engine once: true when a device came back; every later call
// returns false and changes nothing. Mode 1 is windowed.
bool InitEngine(int32_t hwnd, int16_t width, int16_t height, int32_t mode, std::string_view folder);
DevicePtr BeginInitEngine(int32_t hwnd, int16_t windowed, int16_t width, int16_t height, std::string_view folder);
// Ends the start and makes the stand-by texture when there is a device.
void EndInitEngine();
DevicePtr GetEngineDevice();
// Drops the device, the D3DX object and the stand-by texture, then ends the engine.
bool ShutdownEngine();

// ---- registrations ------------------------------------------------------------------------

// Registers a resource path while the engine is started; otherwise nothing.
void AddSourcePath(std::string_view path, int32_t a, int32_t b, int32_t c, int32_t d);
// A folder (ending in "\" or "/"): its *.mzp and *.pdp files, then its cfg/
// files *.cfg, *.pte, *.sdc, *.mmc and *.ptb, each pattern in name order.
// Any other path: the file itself when it ends in .mzp or .pdp (any case).
void AddSourceFolder(std::string_view path);
bool CreateMyFont(int32_t id, std::string_view name, int32_t width, int32_t height);
bool CreateMyFontEx(std::string_view fontFile, std::string_view name, int32_t width, int32_t height);
bool ChangeMap(std::string_view path, int32_t a, int32_t b);
bool GenerateTexture(FIBITMAP* bitmap, int32_t pitch, void* bits);

// ---- pictures ------------------------------------------------------------------------------

// The list's non-empty items in order (none for a null list, a count not
// positive or no items). A count above 1639 raises overflow (6); a count
// beyond the items raises subscript out of range (9).
std::vector<engine::PictureItem*> ReadPictureList(engine::PictureList* list);
// The picture with a texture per frame; the stand-by frame when the engine has
// none, or for a frame whose texture cannot be made.
EnginePicture GetPicture(int32_t kind, int32_t id);
// The picture with its bitmaps handed to the caller; a single empty bitmap when
// the engine has none.
EnginePicture GetPictureRaw(int32_t kind, int32_t id);
