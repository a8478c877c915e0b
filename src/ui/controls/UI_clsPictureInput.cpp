// The picture and the pointer: state codes, the pick by texel alpha, dragging
// with the effects; the skill cooldown with its sweep; the kept tooltip
// texture and its release.
//
// Sections: helpers | MouseIn and the drag | the pick by texel alpha | cooldown |
//           tooltip texture
#include <cmath>
#include <cstring>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsInit.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

// The value of pi the sprite turns degrees with.
constexpr double kPi = 3.1415926;
constexpr int32_t kSweepColour = D3DColorARGB(150, 0, 0, 0);
constexpr int64_t kTipKeepTime = 120000;  // ms a tip texture stays unused before it is released

// Unlocks level 0 when the copy ends, also on a failure.
struct LevelLock {
    LevelLock(Direct3DTexture8& t, D3DLOCKED_RECT& locked) : texture(t) { texture.LockRect(0, locked, nullptr, 0); }
    ~LevelLock() { texture.UnlockRect(0); }
    LevelLock(const LevelLock&) = delete;
    LevelLock& operator=(const LevelLock&) = delete;
    Direct3DTexture8& texture;
};

bool Within(double v, double from, double length) { return from <= v && v <= from + length; }

}  // namespace

// ---- MouseIn and the drag ---------------------------------------------------------------------------

int32_t UI_clsPicture::MouseIn(int32_t x, int32_t y, bool bClick, bool bDown, bool bDblClick, int16_t iType) {
    if (!Visible && !(IsPick && UIRenderFlag != 0)) return kPictureOutside;
    int32_t result = kPictureOutside;
    const bool inside = Within(x, left_, width_) && Within(y, top_, height_);
    if (inside && iType == kPictureHoverOnly) return kPictureOver;
    if (inside) {
        if (picInfo_.Texture && IsPick && !OnOpaqueTexel(x, y)) {
            armed_ = false;
        } else {
            result = PointerCode(bClick, bDown, bDblClick);
            if (bDown && !armed_) TakeGrab(x, y);
            armed_ = true;
        }
    } else if (bClick && showEffect_ && effect_ && Within(x, effect_->Left(), effect_->Width()) &&
               Within(y, effect_->Top(), effect_->Height())) {
        result = kPictureEffectClick;
    }
    // The drag runs also once the pointer has left the rectangle, so a fast
    // pointer cannot lose the picture.
    if (armed_ && canmove && !isDropGoods_) {
        if (!bDown || bClick)
            armed_ = false;
        else
            FollowPointer(x, y);
    }
    return result;
}

int32_t UI_clsPicture::PointerCode(bool bClick, bool bDown, bool bDblClick) const {
    if (bClick) return kPictureClick;
    if (bDown) return kPictureHeld;
    if (bDblClick) return kPictureDoubleClick;
    return kPictureOver;
}

// The pointer's offsets from the picture and from each effect.
void UI_clsPicture::TakeGrab(int32_t x, int32_t y) {
    grabX_ = num::CLng(x - static_cast<double>(left_));
    grabY_ = num::CLng(y - static_cast<double>(top_));
    int i = 0;
    for (auto* slot : {&effect_, &effect1_, &particle_}) {
        UI_clsAnimation& a = Slot(*slot);
        effectGrab_[i][0] = num::CLng(x - static_cast<double>(a.Left()));
        effectGrab_[i][1] = num::CLng(y - static_cast<double>(a.Top()));
        ++i;
    }
}

void UI_clsPicture::FollowPointer(int32_t x, int32_t y) {
    left_ = static_cast<float>(int64_t{x} - grabX_);
    top_ = static_cast<float>(int64_t{y} - grabY_);
    int i = 0;
    for (auto* slot : {&effect_, &effect1_, &particle_}) {
        UI_clsAnimation& a = Slot(*slot);
        a.Left(static_cast<float>(int64_t{x} - effectGrab_[i][0]));
        a.Top(static_cast<float>(int64_t{y} - effectGrab_[i][1]));
        ++i;
    }
}

// ---- the pick by texel alpha ----------------------------------------------------------------------

// Level 0 copied once per load, no more rows than the texture has.
void UI_clsPicture::FillTexelCache() {
    Direct3DTexture8& texture = *picInfo_.Texture;
    D3DSURFACE_DESC desc;
    texture.GetLevelDesc(0, desc);
    D3DLOCKED_RECT locked{};
    LevelLock lock(texture, locked);
    const size_t bytes = static_cast<size_t>(locked.Pitch) * static_cast<size_t>(desc.Height);
    std::vector<uint8_t> copy(bytes + 1, 0);
    DXCopyMemory(copy.data(), locked.pBits, bytes);
    texelCache_ = std::move(copy);
    texelPitch_ = locked.Pitch;
    texelWidth_ = desc.Width;
    texelHeight_ = desc.Height;
    texelsOpaque_ = desc.Format == D3DFMT_X8R8G8B8;
}

// Whether the pixel (x, y) shows a texel with alpha: the pixel's centre is
// taken back through the drawing's move, turn and scale to the source
// rectangle. Outside the source rectangle or the texture nothing is hit.
bool UI_clsPicture::OnOpaqueTexel(int32_t x, int32_t y) {
    if (texelCache_.size() <= 1) FillTexelCache();
    const double kx = static_cast<double>(ScaleX()) * UIScaleX, ky = static_cast<double>(ScaleY()) * UIScaleY;
    if (kx == 0 || ky == 0) return false;
    const double cx = rotationCentre_.x, cy = rotationCentre_.y;
    const double dx = x + 0.5 - num::CLng(left_) - cx, dy = y + 0.5 - num::CLng(top_) - cy;
    const auto turn = static_cast<float>(angle * kPi / 180);
    const double cs = std::cos(turn), sn = std::sin(turn);
    const double lx = dx * cs + dy * sn + cx, ly = -dx * sn + dy * cs + cy;
    const int32_t srcLeft = num::CLng(DrawLeft), srcTop = num::CLng(DrawTop);
    const double u = std::floor(srcLeft + lx / kx), v = std::floor(srcTop + ly / ky);
    if (u < srcLeft || u >= num::CLng(DrawLeft + DrawWidth) || v < srcTop || v >= num::CLng(DrawTop + DrawHeight))
        return false;
    if (u < 0 || u >= texelWidth_ || v < 0 || v >= texelHeight_) return false;
    if (texelsOpaque_) return true;
    const auto offset = static_cast<long long>(v) * texelPitch_ + static_cast<long long>(u) * 4 + 3;
    return At(texelCache_, offset) != 0;
}

// ---- cooldown ---------------------------------------------------------------------------------------

void UI_clsPicture::UseSkill(int32_t FireTime, int32_t coolingTime, bool own, int32_t ElapseTime) {
    if (coolingTime <= 0 || ElapseTime < 0) return;
    if (skCoolingTime_ > 0 && skillState_ > 0) {
        if (skCoolingTime_ - skElapseTime_ > coolingTime) return;
        skElapseTime_ = 0;
    } else {
        skillState_ = kSkillCooling;
    }
    skillActive_ = true;
    skillOwn_ = own;
    skFireTime_ = FireTime;
    skCoolingTime_ = coolingTime;
    coolStartAngle_ = ElapseTime / (static_cast<double>(coolingTime) / 360);
    coolColor1_ = coolColor2_ = coolColor3_ = kSweepColour;
}

// The cast phase, then (own skills only) the cooling phase; both may run in
// one call. Each phase starts one degree in.
void UI_clsPicture::UpdateCooldown() {
    const auto now = static_cast<double>(platform::Clock::Now());
    if (skFireTime_ > 0) {
        const float per = static_cast<float>(skFireTime_ / 360);
        if (skElapseTime_ == 0) coolStartTime_ = now - per;
        skElapseTime_ = now - coolStartTime_;
        coolAngle_ = skElapseTime_ / per;
        skillState_ = kSkillCasting;
        BuildCooldownSweep(static_cast<float>(coolAngle_));
        DrawCooldownSweep();
        if (coolAngle_ >= 360) skFireTime_ = skElapseTime_ = coolStartTime_ = 0;
    }
    if (skFireTime_ == 0 && skCoolingTime_ > 0 && skillOwn_) {
        const float per = static_cast<float>(skCoolingTime_ / 360);
        if (skElapseTime_ == 0) coolStartTime_ = now - per;
        skElapseTime_ = now - coolStartTime_;
        coolAngle_ = skElapseTime_ / per + coolStartAngle_;
        skillState_ = kSkillCooling;
        BuildCooldownSweep(static_cast<float>(coolAngle_));
        DrawCooldownSweep();
        if (coolAngle_ >= 360) skCoolingTime_ = skElapseTime_ = coolStartTime_ = 0;
    } else if (skFireTime_ == 0 && !skillOwn_) {
        skillState_ = kSkillIdle;
        skillActive_ = false;
    }
    if (skFireTime_ == 0 && skCoolingTime_ == 0) {
        skillState_ = kSkillIdle;
        skillActive_ = false;
    }
}

namespace {

// The sector table: where the moving vertex P starts (as fractions of the
// rectangle), its move per degree (W / 90 or H / 90 times dx, dy), the fixed
// edge vertex F, the vertex order, and which of the three colours each
// vertex takes.
struct SweepSector {
    float sx, sy, dx, dy, fx, fy;
    enum Order { kPFC, kCPF, kFCP } order;
    int colours[3];  // 1..3: CoolColor1..3
};
constexpr SweepSector kSweepSectors[8] = {
    {0.5f, 0, 1, 0, 1, 0, SweepSector::kPFC, {1, 1, 3}},
    {1, 0, 0, 1, 1, 0.5f, SweepSector::kPFC, {1, 2, 3}},
    {1, 0.5f, 0, 1, 1, 1, SweepSector::kCPF, {3, 1, 2}},
    {1, 1, -1, 0, 0.5f, 1, SweepSector::kCPF, {3, 1, 2}},
    {0.5f, 1, -1, 0, 0, 1, SweepSector::kCPF, {3, 1, 2}},
    {0, 1, 0, -1, 0, 0.5f, SweepSector::kFCP, {1, 3, 2}},
    {0, 0.5f, 0, -1, 0, 0, SweepSector::kFCP, {1, 3, 2}},
    {0, 0, 1, 0, 0.5f, 0, SweepSector::kPFC, {1, 2, 3}},
};

}  // namespace

// Sector k covers 45k to 45k + 45 degrees: full before a reaches it (P at its
// start), partly swept inside it, an empty triangle at the origin after it.
// Sector 0 always moves P with a.
void UI_clsPicture::BuildCooldownSweep(float a) {
    const float L = left_, T = top_, W = width_, H = height_;
    const int32_t colours[4] = {0, coolColor1_, coolColor2_, coolColor3_};
    auto at = [](float x, float y, int32_t colour) { return SetVertex(x, y, 0, 1, colour, 0, 0, 0); };
    for (size_t k = 0; k < 8; ++k) {
        const SweepSector& d = kSweepSectors[k];
        const float from = 45.0f * static_cast<float>(k);
        CoolSector& s = coolSectors_[k];
        if (a >= from + 45) {
            for (size_t i = 0; i < 3; ++i) s[i] = at(0, 0, colours[d.colours[i]]);
            continue;
        }
        const float moved = k == 0 || a > from ? a - from : 0;
        const float px = L + d.sx * W + moved * d.dx * W / 90, py = T + d.sy * H + moved * d.dy * H / 90;
        const float xs[3][2] = {{px, py}, {L + W / 2, T + H / 2}, {L + d.fx * W, T + d.fy * H}};  // P, C, F
        static constexpr int kPick[3][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}};  // by order: P F C, C P F, F C P
        const int(&pick)[3] = d.order == SweepSector::kPFC ? kPick[0] : d.order == SweepSector::kCPF ? kPick[1] : kPick[2];
        for (size_t i = 0; i < 3; ++i) {
            const float* v = xs[pick[i]];
            s[i] = at(v[0], v[1], colours[d.colours[i]]);
        }
    }
}

// Over everything else of the picture, untextured.
void UI_clsPicture::DrawCooldownSweep() {
    if (!Visible) return;
    RecordingDevice device(UIDevice);
    device.SetTexture(0, nullptr);
    for (size_t k = 8; k-- > 0;) {
        if (UIRenderFlag == 0) break;
        device.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, coolSectors_[k].data(), sizeof(UIVertex));
    }
}

// ---- tooltip texture --------------------------------------------------------------------------------

void UI_clsPicture::SetTooltip(const std::string& TipText, UI_clsToolTip& ToolTip) {
    if (TipText == lastTipText_ && tipTexture_) {
        ToolTip.ShowTipTexture(tipTexture_, TooltipWidth, TooltipHeight, tipImageIds_);
        ToolTip.LabelLeft = tipLabelLeft_;
        ToolTip.LabelTop = tipLabelTop_;
        return;
    }
    lastTipText_ = TipText;
    tipImageIds_.assign(1, 0);
    tooltiptext = TipText;
    std::string laidOut = TipText;  // the tooltip takes the line breaks out of its copy
    TexturePtr made = ToolTip.Text2Texture(laidOut, TooltipWidth, TooltipHeight, tipImageIds_);
    tipTexture_ = std::move(made);
    tipLabelLeft_ = ToolTip.LabelLeft;
    tipLabelTop_ = ToolTip.LabelTop;
}

void UI_clsPicture::SetTipTexture(const UI_clsPicture& thePic) {
    tipTexture_ = thePic.tipTexture_;
    TooltipWidth = thePic.TooltipWidth;
    TooltipHeight = thePic.TooltipHeight;
    tooltiptext = thePic.tooltiptext;
    tipImageIds_ = thePic.tipImageIds_;
}

void UI_clsPicture::CheckAutoRelease(bool bRender) {
    if (bRender) {
        tipReleased_ = false;
        tipUseTime_ = 0;
        return;
    }
    if (tipReleased_) return;
    const int64_t now = platform::Clock::Now();
    if (tipUseTime_ == 0) tipUseTime_ = now;
    if (now - tipUseTime_ < kTipKeepTime) return;
    tipReleased_ = true;
    if (UIState.LogOn) SubTextureMemory(tipTexture_);
    tipTexture_.reset();
}
