// Sections: helpers | UI_clsAnimation: state and input | how it looks | the frame clock |
//           end picture and caption | how it is built
#include "ui/controls/UI_clsAnimation.h"

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/UI_modResTables.h"

namespace {

// Module name passed to LogError when ShowAnimation records a frame fault.
constexpr std::string_view kModule = "UI_clsAnimation";
// As a D3DCOLOR, -1 has every bit set: full alpha and full red, green and blue. Every sprite and
// the caption are drawn with it.
constexpr int32_t kOpaqueWhite = -1;
constexpr int32_t kEndPictureKey = -1;  // opaque white is keyed out
// A particle effect has no picture of its own, so it gets a 64 by 64 box. MouseIn hit-tests
// against this box, and ShowAnimation centres the effect in it, at left_ + 32 and top_ + 32.
constexpr float kParticleSide = 64;
constexpr int64_t kCatchUpLimit = 1000;  // frame times beyond this count as one
// The caption is measured and drawn in this face at kCaptionSize. Measuring and layout must use
// the same pair, or the box would not fit the text.
constexpr const char* kCaptionFont = "宋体";
constexpr int16_t kCaptionSize = 10;

// Texture memory is counted only while UIState.LogOn is set. A texture is reported when it is
// taken and reported again when it is let go, so the two calls pair up.
void Report(bool add, const TexturePtr& texture) {
    if (!UIState.LogOn) return;
    if (add)
        AddTextureMemory(texture);
    else
        SubTextureMemory(texture);
}

// The file is loaded at exactly width by height, into the managed pool, with no filtering, and
// pixels of colorKey are keyed out. A null result throws D3DError naming the path, so callers
// never keep a null texture from here.
TexturePtr TextureFromFile(const std::string& path, int32_t width, int32_t height, int32_t colorKey) {
    TexturePtr texture = EnsureD3DX().CreateTextureFromFileEx(
        UIDevice, path, width, height, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
        static_cast<D3DCOLOR>(colorKey), nullptr, nullptr);
    if (!texture) throw D3DError(D3DXERR_INVALIDDATA, "texture not made from " + path);
    return texture;
}

// A negative index is rejected before the cast to unsigned, so -1 cannot wrap to a huge value. For
// a list of size 3, index 2 holds and index 3 does not.
template <typename List>
bool Holds(const List& list, int64_t index) {
    return index >= 0 && static_cast<uint64_t>(index) < list.size();
}

}  // namespace

// ---- UI_clsAnimation: state and input ------------------------------------------------------------

UI_clsAnimation::UI_clsAnimation() = default;

// Only the engine effect needs letting go of here: texture references drop by
// themselves, and an effect left behind would live on in the engine.
UI_clsAnimation::~UI_clsAnimation() {
    if (hParticleID_ != 0) JE_DeleteScreenParticleEffect(hParticleID_);
}

// frameCount_ is narrowed to 16 bits through num::CInt, the same rounding used for positions.
// Clone and CreateSpriteEx take this value.
int16_t UI_clsAnimation::FrameCount() const { return num::CInt(static_cast<double>(frameCount_)); }

// An unchanged value returns early, so nothing is sent to the engine. The end picture follows by
// itself because its offsets are relative to left_ and top_. The particle effect and the caption
// box hold absolute positions, so they are moved here.
void UI_clsAnimation::Left(float value) {
    if (value == left_) return;
    left_ = value;
    if (hParticleID_ != 0) JE_SetScreenParticleEffectPos(hParticleID_, num::CInt(left_), num::CInt(top_));
    if (!text_.empty()) LayoutCaption();
}

void UI_clsAnimation::Top(float value) {
    if (value == top_) return;
    top_ = value;
    if (hParticleID_ != 0) JE_SetScreenParticleEffectPos(hParticleID_, num::CInt(left_), num::CInt(top_));
    if (!text_.empty()) LayoutCaption();
}

int32_t UI_clsAnimation::Width() const { return num::CLng(width_); }
int32_t UI_clsAnimation::Height() const { return num::CLng(height_); }

// Clamped to the range 0 to width_. With a 64-pixel cell, 80 becomes 64 and -5 becomes 0. DrawX
// clamps the same way.
void UI_clsAnimation::DrawWidth(float value) { drawWidth_ = value > width_ ? width_ : (value < 0 ? 0 : value); }

void UI_clsAnimation::DrawX(float value) { drawX_ = value > width_ ? width_ : (value < 0 ? 0 : value); }

// StepClock measures elapsed time from this moment.
void UI_clsAnimation::RestartClock() { lastStepTime_ = platform::Clock::Now(); }

// Showing restarts the clock. Otherwise the time spent hidden would count as elapsed, and
// StepClock would jump several frames at once.
void UI_clsAnimation::Visible(bool value) {
    visible_ = value;
    playing_ = value;
    if (value) RestartClock();
}

// Both pausing and resuming restart the clock, so paused time never advances the frame.
void UI_clsAnimation::Pause(bool value) {
    pause_ = value;
    RestartClock();
}

// The tooltip is offered only once the animation has ended or while it loops.
std::string UI_clsAnimation::tooltiptext() const { return IsOver || IsLoop ? tooltiptext_ : std::string(); }

// Edges count as inside. A click takes precedence over a held button, which takes precedence over
// a double click; otherwise the pointer is just over. Nothing is hit while rendering is off.
int32_t UI_clsAnimation::MouseIn(int32_t X, int32_t y, bool IsClick, bool MouseDown, bool Dclick) {
    if (!visible_ || UIRenderFlag == 0) return kAnimationOutside;
    const float fx = static_cast<float>(X), fy = static_cast<float>(y);
    if (fx < left_ || fx > left_ + width_ || fy < top_ || fy > top_ + height_) return kAnimationOutside;
    if (IsClick) {
        // A click ends the animation only if there is an end picture to show. ShowAnimation draws
        // that picture from then on.
        if (endTexture_) IsOver = true;
        return kAnimationClick;
    }
    if (MouseDown) return kAnimationHeld;
    return Dclick ? kAnimationDoubleClick : kAnimationOver;
}

// StartFrame is not checked here; FrameFault rejects a frame out of range. Clearing faultLogged_
// lets a new fault be logged once more.
void UI_clsAnimation::StartAnimation(int16_t StartFrame) {
    IsOver = false;
    visible_ = true;
    playing_ = true;
    curFrame_ = StartFrame;
    pause_ = false;
    faultLogged_ = false;
    RestartClock();
}

// A width or height of 0 means the whole cell.
void UI_clsAnimation::SetDrawRect(int32_t X, int32_t y, int32_t w, int32_t h) {
    drawX_ = static_cast<float>(X);
    drawY_ = static_cast<float>(y);
    drawWidth_ = w == 0 ? width_ : static_cast<float>(w);
    drawHeight_ = h == 0 ? height_ : static_cast<float>(h);
}

// ---- how it looks ---------------------------------------------------------------------------------

void UI_clsAnimation::ShowAnimation() {
    // The order of the checks matters. A particle effect is drawn first. Next comes the end
    // picture, which is drawn even while paused. Only then does a frame play.
    if (!visible_) return;
    // Width()/2 is integer division, so a 64-pixel box puts the effect's centre 32 pixels in.
    if (hParticleID_ != 0 && UIRenderFlag != 0) {
        JE_RenderScreenParticleEffect(hParticleID_, num::CInt(left_ + static_cast<float>(Width() / 2)),
                                      num::CInt(top_ + static_cast<float>(Height() / 2)));
        // The engine leaves its own device states behind.
        ApplyDrawingState();
        return;
    }
    if (IsOver) {
        DrawEnd();
        return;
    }
    if (pause_ || !playing_) return;
    const bool single = frameCount_ <= 1;  // a single frame never ends
    const int32_t frame = single ? 0 : curFrame_;
    // A fault stops this frame. It is logged only once per start, so a broken animation does not
    // flood the log every frame.
    if (const int32_t fault = FrameFault(frame)) {
        if (!faultLogged_) LogError(RuntimeError(fault), "ShowAnimation", kModule);
        faultLogged_ = true;
        return;
    }
    if (single) {
        DrawFrame(0);
        return;
    }
    // The current frame is drawn first and the clock stepped afterwards. The frame reached by a
    // step therefore shows on the next call.
    const int64_t now = platform::Clock::Now();
    DrawFrame(frame);
    StepClock(now);
}

// FrameFault returns an error code instead of letting DrawFrame index out of range or StepClock
// divide by a speed below 1. It returns 0 when the frame can be drawn.
int32_t UI_clsAnimation::FrameFault(int32_t f) const {
    const bool multi = frameCount_ > 1;
    if (multi && speed < 1) return kErrDivisionByZero;
    if (fromEngine_) {
        // With several frames, the list must hold all frameCount_ of them, because StepClock may
        // wrap to any frame.
        if (multi && !Holds(frameTextures_, frameCount_ - 1)) return kErrSubscript;
        if (!Holds(frameTextures_, f) || !Holds(frameTranX_, f) || !Holds(frameTranY_, f)) return kErrSubscript;
        return 0;
    }
    if (fromResource_ && !Holds(ResTextures, resID_)) return kErrSubscript;
    if (!multi) return 0;
    // Cells per row: a cell rounding to no pixel, or wider than the sheet, leaves none.
    if (width_ > 0 && (num::CLng(width_) == 0 || picWidth_ / num::CLng(width_) == 0)) return kErrDivisionByZero;
    if (f < 0 || f >= frameCount_) return kErrSubscript;
    return 0;
}

void UI_clsAnimation::DrawFrame(int32_t f) {
    if (fromEngine_) {
        const size_t i = static_cast<size_t>(f);
        // Each engine frame has its own texture and its own offset from left_ and top_.
        DrawSprite(frameTextures_[i], drawX_, drawY_, drawWidth_, drawHeight_, left_ + frameTranX_[i] + drawX_,
                   top_ + frameTranY_[i] + drawY_, ScX, ScY, Rotation, kOpaqueWhite, 0);
        return;
    }
    const bool multi = frameCount_ > 1;
    if (multi && !(width_ > 0)) return;
    int32_t row = 0, col = 0;
    if (multi) {
        // Frames run left to right, then down. With 4 cells per row, frame 6 is at row 1, column
        // 2, so cellX is 2 × width_ and cellY is 1 × height_.
        const int32_t perRow = picWidth_ / num::CLng(width_);
        row = f / perRow;
        col = f % perRow;
    }
    const float cellX = width_ * static_cast<float>(col), cellY = height_ * static_cast<float>(row);
    if (fromResource_) {
        // The clip trims the cell: DrawWidth off the right, DrawX off the left.
        const TexturePtr& sheet = ResTextures[static_cast<size_t>(resID_)].Texture;
        const float x = multi ? cellX + drawX_ : 0;
        // In this path drawWidth_ counts the pixels removed from the cell, not the width drawn.
        // Example: width 64, drawX_ 8 and drawWidth_ 16 leave 40 pixels starting 8 in. drawY_ is
        // not used, and the sprite lands at left_, top_ without the drawX_ offset.
        const float w = multi ? width_ - drawWidth_ - drawX_ : width_ - drawWidth_;
        DrawSprite(sheet, x, cellY, w, height_, left_, top_, ScX, ScY, Rotation, kOpaqueWhite, 0);
        return;
    }
    // The source rectangle and the screen position both shift by drawX_ and drawY_. The visible
    // part therefore stays where it would sit in the full cell.
    DrawSprite(sheetTexture_, cellX + drawX_, cellY + drawY_, drawWidth_, drawHeight_, left_ + drawX_,
               top_ + drawY_, ScX, ScY, Rotation, kOpaqueWhite, 0);
}

// ---- the frame clock ------------------------------------------------------------------------------

// Late frames are skipped, not replayed; the time beyond the last whole step
// is not carried over.
void UI_clsAnimation::StepClock(int64_t now) {
    const int64_t elapsed = now - lastStepTime_;
    // Time under one step is left to accumulate, because the clock is not restarted.
    if (elapsed < speed) return;
    // Example: speed 100 and elapsed 250 give 2.5, which rounds half-even to 2 steps; elapsed 350
    // gives 4 steps.
    int64_t steps = static_cast<int64_t>(num::RoundHalfEven(static_cast<double>(elapsed) / speed));
    if (steps > kCatchUpLimit) steps = 1;
    // Example: frame 3 of 5 plus 2 steps reaches 5. When looping this wraps to 0; otherwise the
    // animation ends.
    if (curFrame_ + steps < frameCount_ || IsLoop) {
        curFrame_ = static_cast<int32_t>((curFrame_ + steps) % frameCount_);
        RestartClock();
        return;
    }
    // With an end picture, ShowAnimation draws it from now on. Without one, the animation hides
    // and rewinds to frame 0.
    IsOver = true;
    if (!endTexture_) {
        visible_ = false;
        curFrame_ = 0;
    }
}

// ---- end picture and caption ----------------------------------------------------------------------

UI_clsFont& UI_clsAnimation::TextFont() {
    // The font is created on first use, whether by the caption or by DrawEnd.
    if (!textFont_) textFont_ = std::make_unique<UI_clsFont>();
    return *textFont_;
}

void UI_clsAnimation::DrawEnd() {
    // The end picture is drawn unscaled and unrotated, unlike the frames. Its source origin comes
    // from LoadTextureEx. The caption is rendered after it, so it lies on top.
    DrawSprite(endTexture_, static_cast<float>(endSrcX_), static_cast<float>(endSrcY_),
               static_cast<float>(endWidth_), static_cast<float>(endHeight_),
               left_ + static_cast<float>(endOffsetX_), top_ + static_cast<float>(endOffsetY_), 1, 1, 0,
               kOpaqueWhite, 0);
    if (!text_.empty()) TextFont().Render(255);
}

void UI_clsAnimation::text(const std::string& value) {
    if (value == text_) return;
    // Measuring happens once per text change, not per frame. An empty text is still laid out, but
    // DrawEnd skips rendering it.
    text_ = value;
    UI_clsFont& font = TextFont();
    captionWidth_ = font.Compute_X(text_, kCaptionFont, kCaptionSize, 0, 0, 0, 0);
    captionHeight_ = font.Compute_Y(text_, kCaptionFont, kCaptionSize, 0, 0, 0, 0);
    LayoutCaption();
}

// The caption's bottom-right corner 2 pixels inside the end picture's.
void UI_clsAnimation::LayoutCaption() {
    // Example: left_ 100, endOffsetX_ 10, endWidth_ 80 and a 30-pixel caption give x = 158. The
    // box ends at 188, which is 2 pixels inside the picture's right edge at 190.
    const int32_t x = num::CLng(left_ + static_cast<float>(endOffsetX_ + endWidth_ - captionWidth_ - 2));
    const int32_t y = num::CLng(top_ + static_cast<float>(endOffsetY_ + endHeight_ - captionHeight_ - 2));
    const RECT box = MakeRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + captionWidth_),
                              static_cast<float>(y + captionHeight_));
    // This runs only when the text or the position changes. Each frame, DrawEnd only calls Render.
    TextFont().DrawText({MakeTextKey(text_, kCaptionFont, kCaptionSize, kOpaqueWhite, 0, box)}, -1, 0, 0);
}

void UI_clsAnimation::LoadTexture(const std::string& texFile, int32_t Left, int32_t Top, int32_t Width,
                                  int32_t Height) {
    // Offsets are stored relative to the present position. Example: top_ 50 and Top 70 give 20, so
    // later moves carry the picture along. endSrcX_ and endSrcY_ keep their earlier values.
    endOffsetY_ = num::CLng(static_cast<float>(Top) - top_);
    endOffsetX_ = num::CLng(static_cast<float>(Left) - left_);
    endWidth_ = Width;
    endHeight_ = Height;
    Report(false, endTexture_);
    endTexture_.reset();
    endTexture_ = TextureFromFile(texFile, Width, Height, kEndPictureKey);
}

// The texture is taken over by move. tranX and tranY become the picture's source origin inside it.
void UI_clsAnimation::LoadTextureEx(TexturePtr texture, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                                    int32_t tranX, int32_t tranY) {
    endOffsetY_ = num::CLng(static_cast<float>(Top) - top_);
    endOffsetX_ = num::CLng(static_cast<float>(Left) - left_);
    endWidth_ = Width;
    endHeight_ = Height;
    Report(false, endTexture_);
    endTexture_ = std::move(texture);
    Report(true, endTexture_);
    endSrcX_ = tranX;
    endSrcY_ = tranY;
}

// ---- how it is built ------------------------------------------------------------------------------

void UI_clsAnimation::ReplaceSheet(TexturePtr texture) {
    Report(false, sheetTexture_);
    sheetTexture_ = std::move(texture);
    Report(true, sheetTexture_);
}

// Entries are emptied but the list keeps its size. CreateSpriteJE resizes it afterwards.
void UI_clsAnimation::DropFrameTextures() {
    for (TexturePtr& t : frameTextures_) {
        Report(false, t);
        t.reset();
    }
}

// What the three sheet creations share; visible, not yet over.
void UI_clsAnimation::BeginSheet(int32_t cellWidth, int32_t cellHeight, int32_t sheetWidth, int32_t sheetHeight,
                                 int32_t frames, int16_t frameSpeed, bool paused) {
    Rotation = 0;
    visible_ = true;
    width_ = static_cast<float>(cellWidth);
    height_ = static_cast<float>(cellHeight);
    picWidth_ = sheetWidth;
    picHeight_ = sheetHeight;
    frameCount_ = frames;
    speed = frameSpeed;
    pause_ = paused;
    IsOver = false;
    faultLogged_ = false;
}

// A new creation switches the source fully: the resource flag is cleared too.
void UI_clsAnimation::CreateSprite(const std::string& TexPath, float Left, float Top, int32_t SpriteWidth,
                                   int32_t SpripteHeight, int32_t texWidth, float texHeight, float FrameCount,
                                   int16_t speed, int32_t colorKey, int32_t, int32_t) {
    // The sheet is loaded at its full size. Frames start at 1, not 0. The draw rectangle is reset
    // to the whole cell.
    BeginSheet(SpriteWidth, SpripteHeight, texWidth, num::CLng(texHeight), num::CLng(FrameCount), speed, false);
    left_ = Left;
    top_ = Top;
    sheetTexture_.reset();
    sheetTexture_ = TextureFromFile(TexPath, picWidth_, picHeight_, colorKey);
    Picture = TexPath;
    fromEngine_ = false;
    fromResource_ = false;
    curFrame_ = 1;
    SetDrawRect(0, 0, Width(), Height());
}

void UI_clsAnimation::CreateSpriteUI(int32_t ResID, int32_t SpriteWidth, int32_t SpripteHeight, int32_t texWidth,
                                     float texHeight, float FrameCount, int16_t speed, int32_t) {
    // Position and draw rectangle keep their previous values. Frames come from ResTextures entry
    // resID_.
    BeginSheet(SpriteWidth, SpripteHeight, texWidth, num::CLng(texHeight), num::CLng(FrameCount), speed, false);
    resID_ = ResID;
    LoadImageEntry(ResID);
    fromEngine_ = false;
    fromResource_ = true;
    curFrame_ = 1;
}

void UI_clsAnimation::CreateSpriteEx(TexturePtr texture, int32_t SpriteWidth, int32_t SpripteHeight,
                                     int32_t texWidth, int32_t texHeight, int16_t FrameCount, int16_t speed, int32_t,
                                     int32_t) {
    // This sheet starts paused, unlike the two creations above, and keeps the current position.
    BeginSheet(SpriteWidth, SpripteHeight, texWidth, texHeight, FrameCount, speed, true);
    ReplaceSheet(std::move(texture));
    fromEngine_ = false;
    fromResource_ = false;
    curFrame_ = 1;
    SetDrawRect(0, 0, Width(), Height());
}

void UI_clsAnimation::CreateSpriteJE(int16_t totalFrame, int16_t frameSpeed, const std::vector<TexturePtr>& texture,
                                     const std::vector<float>& tranX, const std::vector<float>& tranY,
                                     const std::vector<float>& tWidth, const std::vector<float>& tHeight) {
    // The per-frame lists are refilled in step, one entry per texture. totalFrame may differ from
    // that count; FrameFault checks it.
    DropFrameTextures();
    visible_ = true;
    pause_ = true;
    IsOver = false;
    faultLogged_ = false;
    frameCount_ = totalFrame;
    speed = frameSpeed;
    const size_t n = texture.size();
    frameTextures_.resize(n);
    frameTranX_.resize(n);
    frameTranY_.resize(n);
    frameWidths_.resize(n);
    frameHeights_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        frameTextures_[i] = texture[i];
        Report(true, frameTextures_[i]);
        const auto k = static_cast<long long>(i);
        frameTranX_[i] = At(tranX, k);
        frameTranY_[i] = At(tranY, k);
        frameWidths_[i] = At(tWidth, k);
        frameHeights_[i] = At(tHeight, k);
    }
    fromEngine_ = true;
    // The first frame's size serves as the cell size, for hit testing and for the draw rectangle.
    width_ = At(tWidth, 0);
    height_ = At(tHeight, 0);
    picWidth_ = num::CLng(width_);
    picHeight_ = num::CLng(height_);
    SetDrawRect(0, 0, Width(), Height());
}

// Any effect the object holds is deleted first, whatever its id.
void UI_clsAnimation::CreateParticleEffect(int32_t ResID, double Left, double Top) {
    if (hParticleID_ != 0) {
        JE_DeleteScreenParticleEffect(hParticleID_);
        hParticleID_ = 0;
    }
    // The id is kept nonzero while the effect exists. ShowAnimation, Left, Top, Delete and the
    // destructor all test it.
    hParticleID_ = JE_AddScreenParticleEffect(ResID);
    left_ = static_cast<float>(Left);
    top_ = static_cast<float>(Top);
    width_ = kParticleSide;
    height_ = kParticleSide;
    visible_ = true;
    particleID_ = ResID;
    JE_SetScreenParticleEffectPos(hParticleID_, num::CInt(left_), num::CInt(top_));
}

std::unique_ptr<UI_clsAnimation> UI_clsAnimation::Clone() const {
    // The end picture and caption are not carried over. The copy always starts playing from frame
    // 1, unpaused and visible, whatever the source's state.
    auto c = std::make_unique<UI_clsAnimation>();
    c->Visible(visible_);
    c->Left(left_);
    c->Top(top_);
    c->Width(Width());
    c->Height(Height());
    c->IsLoop = IsLoop;
    c->frameCount_ = frameCount_;
    c->speed = speed;
    c->tooltiptext_ = tooltiptext_;
    if (particleID_ != 0) {
        // The copy makes an effect of its own from the same resource id.
        c->CreateParticleEffect(particleID_, left_, top_);
    } else if (fromEngine_) {
        c->CreateSpriteJE(FrameCount(), speed, frameTextures_, frameTranX_, frameTranY_, frameWidths_,
                          frameHeights_);
    } else if (fromResource_) {
        // The copy reads the same table entry.
        c->CreateSpriteUI(resID_, Width(), Height(), picWidth_, static_cast<float>(picHeight_),
                          static_cast<float>(frameCount_), speed);
    } else {
        c->CreateSpriteEx(sheetTexture_, Width(), Height(), picWidth_, picHeight_, FrameCount(), speed, 0, 0);
    }
    c->StartAnimation(1);
    return c;
}

// Unlike the destructor, this reports each texture's release. It also zeroes the effect id, so the
// effect is never deleted twice.
void UI_clsAnimation::Delete() {
    Report(false, sheetTexture_);
    Report(false, endTexture_);
    sheetTexture_.reset();
    endTexture_.reset();
    DropFrameTextures();
    if (hParticleID_ != 0) {
        JE_DeleteScreenParticleEffect(hParticleID_);
        hParticleID_ = 0;
    }
}
