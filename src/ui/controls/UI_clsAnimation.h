// Animation: one of four sources shown at a position and stepped on the
// millisecond clock.
//   - own sheet: one texture of equal cells row by row (CreateSprite, CreateSpriteEx)
//   - resource sheet: the same from an entry of ResTextures (CreateSpriteUI)
//   - engine picture: one texture and draw offset per frame (CreateSpriteJE)
//   - engine screen particle effect (CreateParticleEffect)
// A run loops or ends once; at its end an end picture with a one-line caption
// replaces the frames, or, without one, the control hides itself.
//
// Frames are counted from 0. Several frame times since the last step advance
// that many frames at once (more than 1000 count as one). A run whose numbers
// cannot be drawn (speed 0, a cell narrower than a pixel or wider than the
// sheet, a frame beyond the textures, a resource index beyond the table)
// draws nothing and steps nothing, and logs one line.
//
// Properties whose let side does more than store are accessor pairs; plain
// stored properties are public fields.
//
// Sections: codes | UI_clsAnimation: state and input | how it looks | how it is built
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"

class UI_clsFont;

// ---- codes ------------------------------------------------------------------------------------

// What MouseIn reports.
enum AnimationMouse : int32_t {
    kAnimationOutside = 0,  // also hidden or render flag off
    kAnimationOver = 1,
    kAnimationHeld = 2,
    kAnimationClick = 3,
    kAnimationDoubleClick = 4,
};

// ---- UI_clsAnimation ------------------------------------------------------------------------------

class UI_clsAnimation {
public:
    UI_clsAnimation();
    ~UI_clsAnimation();
    UI_clsAnimation(const UI_clsAnimation&) = delete;
    UI_clsAnimation& operator=(const UI_clsAnimation&) = delete;

    // ---- state and input ----

    // A count above 32767 raises overflow on reading.
    int16_t FrameCount() const;
    void FrameCount(int16_t value) { frameCount_ = value; }
    // A new value moves the particle effect and lays the caption out.
    float Left() const { return left_; }
    void Left(float value);
    float Top() const { return top_; }
    void Top(float value);
    // Frame size, read to the nearest integer.
    int32_t Width() const;
    void Width(int32_t value) { width_ = static_cast<float>(value); }
    int32_t Height() const;
    void Height(int32_t value) { height_ = static_cast<float>(value); }
    int32_t PicWidth() const { return picWidth_; }
    int32_t PicHeight() const { return picHeight_; }
    // Clamped to 0..Width.
    float DrawWidth() const { return drawWidth_; }
    void DrawWidth(float value);
    float DrawX() const { return drawX_; }
    void DrawX(float value);
    float DrawY() const { return drawY_; }
    float DrawHeight() const { return drawHeight_; }
    // Playing follows; showing restarts the clock.
    bool Visible() const { return visible_; }
    void Visible(bool value);
    // The clock restarts on pausing and on resuming.
    bool Pause() const { return pause_; }
    void Pause(bool value);
    bool Playing() const { return playing_; }
    // "" while a non-looping run is still playing.
    std::string tooltiptext() const;
    void tooltiptext(const std::string& value) { tooltiptext_ = value; }
    // The end picture's caption; a new text is measured and laid out.
    const std::string& text() const { return text_; }
    void text(const std::string& value);
    int32_t ParticleID() const { return particleID_; }
    int32_t hParticleID() const { return hParticleID_; }

    // Frame rectangle at scale 1, edges included; a click with an end picture
    // switches to it.
    int32_t MouseIn(int32_t X, int32_t y, bool IsClick = false, bool MouseDown = false, bool Dclick = false);

    // Running from StartFrame, clock restarted.
    void StartAnimation(int16_t StartFrame = 1);
    // Switches to the end picture now.
    void ShowPicture() { IsOver = true; }
    // The clip rectangle inside a frame; w or h 0 takes the frame's size.
    void SetDrawRect(int32_t X, int32_t y, int32_t w, int32_t h);

    // ---- how it looks ----

    // Draws the current state and runs the frame clock; once per frame.
    void ShowAnimation();
    void Render() { ShowAnimation(); }

    // ---- how it is built ----

    // Own sheet from an image file (colorKey keyed out); tranX and tranY are
    // accepted for callers and not used.
    void CreateSprite(const std::string& TexPath, float Left, float Top, int32_t SpriteWidth, int32_t SpripteHeight,
                      int32_t texWidth, float texHeight, float FrameCount, int16_t speed,
                      int32_t colorKey = 0x0FF00000, int32_t tranX = 0, int32_t tranY = 0);
    // Resource sheet: entry ResID of ResTextures, loaded now if needed.
    void CreateSpriteUI(int32_t ResID, int32_t SpriteWidth, int32_t SpripteHeight, int32_t texWidth,
                        float texHeight, float FrameCount, int16_t speed, int32_t colorKey = 0x0FF00000);
    // Own sheet from a ready texture (shared); paused until started.
    void CreateSpriteEx(TexturePtr texture, int32_t SpriteWidth, int32_t SpripteHeight, int32_t texWidth,
                        int32_t texHeight, int16_t FrameCount, int16_t speed, int32_t tranX = 0, int32_t tranY = 0);
    // Frames of an engine picture (shared); the number lists must be at least
    // as long as the texture list. Paused until started.
    void CreateSpriteJE(int16_t totalFrame, int16_t frameSpeed, const std::vector<TexturePtr>& texture,
                        const std::vector<float>& tranX, const std::vector<float>& tranY,
                        const std::vector<float>& tWidth, const std::vector<float>& tHeight);
    // An engine particle effect, 64 x 64, placed with its top-left corner at (Left, Top).
    void CreateParticleEffect(int32_t ResID, double Left, double Top);
    // End picture from an image file (opaque white keyed out); Left and Top are screen positions.
    void LoadTexture(const std::string& texFile, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
    void LoadTextureEx(TexturePtr texture, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                       int32_t tranX = 0, int32_t tranY = 0);
    // A started copy sharing the textures (a second engine effect for a particle).
    std::unique_ptr<UI_clsAnimation> Clone() const;
    // Drops the textures and deletes the engine effect; the flags stay.
    void Delete();

    // ---- plain stored properties ----

    std::string Tag;
    int16_t speed = 0;  // milliseconds per frame
    float ScX = 1, ScY = 1;
    float Rotation = 0;  // degrees
    bool IsLoop = false;
    bool IsOver = false;  // stays true until StartAnimation
    std::string Picture;  // the source's name, kept for callers

    // ---- read-only views ----

    int32_t CurFrame() const { return curFrame_; }
    int64_t LastStepTime() const { return lastStepTime_; }
    bool FromEngine() const { return fromEngine_; }
    bool FromResource() const { return fromResource_; }
    int32_t ResID() const { return resID_; }
    const TexturePtr& SheetTexture() const { return sheetTexture_; }
    const TexturePtr& EndTexture() const { return endTexture_; }
    const std::vector<TexturePtr>& FrameTextures() const { return frameTextures_; }
    int32_t CaptionWidth() const { return captionWidth_; }
    int32_t CaptionHeight() const { return captionHeight_; }
    // The caption's text object, made on first use.
    UI_clsFont& TextFont();

private:
    void RestartClock();
    void DrawEnd();
    void LayoutCaption();
    // The reason frame f of the current source cannot be drawn (an error
    // number), 0 when it can.
    int32_t FrameFault(int32_t f) const;
    void DrawFrame(int32_t f);
    void StepClock(int64_t now);
    void BeginSheet(int32_t cellWidth, int32_t cellHeight, int32_t sheetWidth, int32_t sheetHeight, int32_t frames,
                    int16_t frameSpeed, bool paused);
    void ReplaceSheet(TexturePtr texture);
    void DropFrameTextures();

    bool visible_ = false;
    int32_t frameCount_ = 0;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    float drawWidth_ = 0, drawX_ = 0, drawY_ = 0, drawHeight_ = 0;
    bool pause_ = false;
    int32_t picWidth_ = 0, picHeight_ = 0;
    std::string tooltiptext_;
    std::vector<TexturePtr> frameTextures_ = std::vector<TexturePtr>(1);
    std::vector<float> frameTranX_, frameTranY_, frameWidths_, frameHeights_ = std::vector<float>(1);
    std::string text_;
    bool playing_ = false;
    int32_t resID_ = 0;
    int32_t particleID_ = 0, hParticleID_ = 0;
    TexturePtr sheetTexture_, endTexture_;
    int32_t endSrcX_ = 0, endSrcY_ = 0, endOffsetX_ = 0, endOffsetY_ = 0, endWidth_ = 0, endHeight_ = 0;
    int64_t lastStepTime_ = 0;
    int32_t curFrame_ = 0;
    bool fromEngine_ = false, fromResource_ = false;
    std::unique_ptr<UI_clsFont> textFont_;
    int32_t captionWidth_ = 0, captionHeight_ = 0;
    bool faultLogged_ = false;  // one log line per unusable run
};
