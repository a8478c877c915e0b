// The picture's frame: the picture with its effects, the fade and the flash,
// the path of dots, the caption and the typed-out number text.
//
// Sections: helpers | Render | picture and effects | fade and flash | path |
//           caption and number text
#include <algorithm>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modResTables.h"

namespace {

constexpr int32_t kOpaqueWhite = D3DColorARGB(255, 255, 255, 255);
constexpr int64_t kFadeInterval = 2;     // ms between fade steps (at most one per frame)
constexpr int16_t kFadeStep = 5;
constexpr int64_t kFlashInterval = 25;   // ms between flash steps
constexpr int16_t kFlashStep = 10;
constexpr int64_t kTypingInterval = 100; // a character is added after more than this
// ResTextures entries of the path and the number text.
constexpr int32_t kPathDot = 71;
constexpr int32_t kPathMarker = 72;
constexpr int32_t kGlyphOther = 119;  // 120..128 are the digits 1..9
constexpr int32_t kGlyphZero = 129;
constexpr int32_t kGlyphPlus = 130;
constexpr int32_t kDigitOverlap = 3;  // digits overlap their right neighbour
// The path marker's sheet: three frames of 21 x 24 side by side.
constexpr int32_t kMarkerWidth = 21, kMarkerHeight = 24, kMarkerFrames = 3;
constexpr int16_t kMarkerSpeed = 200;
constexpr float kMarkerLift = 16;

// The highest index of ResTextures (-1 when empty).
int64_t ResUpperBound() { return static_cast<int64_t>(ResTextures.size()) - 1; }

// The glyph entry of one number-text character.
int32_t GlyphEntry(unsigned char c) {
    if (c == '+') return kGlyphPlus;
    if (c == '0') return kGlyphZero;
    if (c >= '1' && c <= '9') return kGlyphOther + (c - '0');
    return kGlyphOther;
}

}  // namespace

// ---- Render ---------------------------------------------------------------------------------------

void UI_clsPicture::Render(bool bSkip) {
    const int64_t now = platform::Clock::Now();
    if (!bSkip && Visible) {
        if (UIDevice) RecordingDevice(UIDevice).SetTexture(0, nullptr);
        StepFade(now);
        ShowEffects();
        DrawPath();
        StepFlash(now);
    }
    if (!text_.empty() && Visible && !bSkip) DrawCaption();
    if (!countText_.empty() && Visible && !bSkip) {
        DrawCountText();
        StepCountText(now);
    }
    if (skillActive_)
        UpdateCooldown();
    else if (skillState_ == kSkillCooling)
        skillState_ = kSkillIdle;
}

// ---- picture and effects --------------------------------------------------------------------------

float UI_clsPicture::ScaleX() const {
    if (originalWidth_ == 0) throw RuntimeError(kErrDivisionByZero);
    return width_ / originalWidth_;
}

float UI_clsPicture::ScaleY() const {
    if (originalHeight_ == 0) throw RuntimeError(kErrDivisionByZero);
    return height_ / originalHeight_;
}

void UI_clsPicture::DrawPicture() {
    if (!picInfo_.Texture) return;
    DrawSpriteEx(picInfo_.Texture, DrawLeft, DrawTop, DrawWidth, DrawHeight, left_, top_, rotationCentre_, ScaleX(),
                 ScaleY(), angle, alphaColor_);
}

// Effects over the picture at level 0, under it otherwise.
void UI_clsPicture::ShowEffects() {
    if (!showEffect_ && !showEffect1_ && !showParticleEffect_) {
        DrawPicture();
        return;
    }
    if (EffectLevel == 0) DrawPicture();
    if (showEffect1_) Slot(effect1_).ShowAnimation();
    if (showEffect_) Slot(effect_).ShowAnimation();
    if (showParticleEffect_) Slot(particle_).ShowAnimation();
    if (EffectLevel != 0) DrawPicture();
}

// ---- fade and flash -------------------------------------------------------------------------------

void UI_clsPicture::FadeEffect(int16_t trans) {
    if (trans == targetAlpha_) return;
    fadeStartAlpha_ = currentAlpha_;
    fadeStep_ = trans > fadeStartAlpha_ ? kFadeStep : static_cast<int16_t>(-kFadeStep);
    fadeOn_ = true;
    fadeTime_ = platform::Clock::Now();
    currentAlpha_ = fadeStartAlpha_;
}

// One step towards the target; the last step stops on it, so a distance that
// is not a multiple of the step neither overshoots nor leaves 0..255.
void UI_clsPicture::StepFade(int64_t now) {
    if (!fadeOn_ || now - fadeTime_ < kFadeInterval) return;
    fadeTime_ = now;
    int32_t next = currentAlpha_ + fadeStep_;
    if ((fadeStep_ > 0 && next > targetAlpha_) || (fadeStep_ < 0 && next < targetAlpha_)) next = targetAlpha_;
    next = std::clamp(next, 0, 255);
    if (currentAlpha_ == targetAlpha_ || next == currentAlpha_) {
        fadeOn_ = false;
        return;
    }
    currentAlpha_ = static_cast<int16_t>(next);
    alphaColor_ = D3DColorARGB(currentAlpha_, tintRed_, tintGreen_, tintBlue_);
}

// Green and blue swing between 255 and 0 in steps of 10: white to red and back.
void UI_clsPicture::StepFlash(int64_t now) {
    if (!isFlash_ || now - flashTime_ < kFlashInterval) return;
    flashTime_ = now;
    flashGreen_ = static_cast<int16_t>(flashGreen_ + flashStep_ * kFlashStep);
    flashBlue_ = static_cast<int16_t>(flashBlue_ + flashStep_ * kFlashStep);
    if (flashGreen_ > 255) {
        flashGreen_ = flashBlue_ = 255;
        flashStep_ = -1;
    } else if (flashGreen_ < 0) {
        flashGreen_ = flashBlue_ = 0;
        flashStep_ = 1;
    }
    alphaColor_ = D3DColorARGB(255, 255, flashGreen_, flashBlue_);
}

// ---- path -----------------------------------------------------------------------------------------

void UI_clsPicture::DrawPointList(const std::vector<int32_t>& posX, const std::vector<int32_t>& posY) {
    if (posX.empty()) throw RuntimeError(kErrSubscript);
    pathPoints_.assign(posX.size(), PathPoint{});
    for (size_t i = 0; i < posX.size(); ++i) {
        pathPoints_[i].X = left_ + static_cast<float>(posX[i]);
        pathPoints_[i].Y = top_ + static_cast<float>(At(posY, static_cast<long long>(i)));
    }
    LoadImageEntry(kPathDot);
    LoadImageEntry(kPathMarker);
    UI_clsAnimation& marker = Slot(effect_);
    if (marker.speed == 0) {
        marker.speed = kMarkerSpeed;
        if (ResUpperBound() > kPathDot) {
            marker.CreateSpriteEx(ResTextures[kPathMarker].Texture, kMarkerWidth, kMarkerHeight,
                                  kMarkerWidth * kMarkerFrames, kMarkerHeight, kMarkerFrames, kMarkerSpeed, 0, 0);
        }
        marker.IsLoop = true;
        marker.StartAnimation(1);
    }
    marker.Left(pathPoints_.back().X);
    marker.Top(pathPoints_.back().Y - kMarkerLift);
    const size_t last = posX.size() - 1;
    pathStep_ = last <= 9 ? 1 : last <= 19 ? 2 : last <= 29 ? 3 : last <= 39 ? 4 : 5;
}

void UI_clsPicture::ClearPointPath() { pathPoints_.assign(1, PathPoint{}); }

// Dots on the inner points, then the marker.
void UI_clsPicture::DrawPath() {
    if (pathPoints_.size() <= 1 || ResUpperBound() < kPathMarker) return;
    const TextureInfo& dot = ResTextures[kPathDot];
    for (size_t i = 1; i + 1 < pathPoints_.size(); i += static_cast<size_t>(std::max<int16_t>(pathStep_, 1))) {
        DrawSpriteEx(dot.Texture, 0, 0, static_cast<float>(dot.Width), static_cast<float>(dot.Height),
                     pathPoints_[i].X, pathPoints_[i].Y, rotationCentre_, 1, 1, 0, kOpaqueWhite);
    }
    Slot(effect_).ShowAnimation();
}

// ---- caption and number text ------------------------------------------------------------------------

// At the offset when one is set, else in the bottom-right corner.
void UI_clsPicture::DrawCaption() {
    const auto w = static_cast<float>(captionInfo_.Width), h = static_cast<float>(captionInfo_.Height);
    float x = left_ + width_ - w, y = top_ + height_ - h;
    if (textLeft_ != 0 || textTop_ != 0) {
        x = left_ + textLeft_;
        y = top_ + textTop_;
    }
    DrawSprite(captionInfo_.Texture, 0, 0, w, h, x, y, 1, 1, 0, kOpaqueWhite, 0);
}

void UI_clsPicture::DrawCountText() {
    if (ResUpperBound() < kGlyphPlus) return;
    auto x = static_cast<float>(num::CLng(static_cast<double>(left_) + textLeft_));
    const float y = top_ + textTop_;
    int32_t shown = 0;
    for (unsigned char c : countText_) {
        if ((c & 0xC0) == 0x80) continue;  // inside a multi-byte character
        if (shown++ >= countShown_) break;
        const int32_t entry = GlyphEntry(c);
        LoadImageEntry(entry);
        const TextureInfo& glyph = ResTextures[static_cast<size_t>(entry)];
        DrawSprite(glyph.Texture, 0, 0, static_cast<float>(glyph.Width), static_cast<float>(glyph.Height), x, y, 1,
                   1, 0, kOpaqueWhite, 0);
        x += static_cast<float>(entry == kGlyphPlus ? glyph.Width : glyph.Width - kDigitOverlap);
    }
}

// One more character after each pause; once all are shown the text stays for
// the hold time and is then cleared.
void UI_clsPicture::StepCountText(int64_t now) {
    if (!countDone_) {
        if (now - countTime_ > kTypingInterval) {
            ++countShown_;
            countTime_ = now;
        }
        if (countShown_ >= countLength_) countDone_ = true;
        return;
    }
    if (now - countTime_ > countHold_) {
        countText_.clear();
        countLength_ = 0;
    }
}
