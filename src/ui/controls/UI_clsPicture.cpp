// Sections: helpers | construction | properties | small members | loading the picture |
//           effect loaders | Delete
#include "ui/controls/UI_clsPicture.h"

#include <filesystem>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/Clock.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modResTables.h"

namespace {

constexpr int32_t kOpaqueWhite = D3DColorARGB(255, 255, 255, 255);
constexpr int32_t kDropGoodsGrey = D3DColorARGB(255, 220, 220, 220);
constexpr int32_t kSkillReadyTint = D3DColorARGB(255, 153, 204, 255);
constexpr int32_t kSkillDisabledTint = D3DColorARGB(255, 100, 100, 100);
// Rim colours of the caption: set from the text, and from a font change.
constexpr int32_t kTextRimColour = 1;
constexpr int32_t kFontRimColour = static_cast<int32_t>(0xFF373737u);

// Subtracts from the texture-memory tally only while logging is on. This matches ReplacePicture,
// which adds to the tally only then, so the tally stays balanced.
void Release(TexturePtr& texture) {
    if (UIState.LogOn) SubTextureMemory(texture);
    texture.reset();
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------------

UI_clsPicture::UI_clsPicture() : pathPoints_(1), texelCache_(1, 0), tipImageIds_(1, 0) {}

// Delete releases the textures and the two sprite effects. The particle animation is freed when
// the member itself is destroyed.
UI_clsPicture::~UI_clsPicture() { Delete(); }

// Creates the animation the first time a slot is used. Setters that go through Slot can therefore
// make Effect(), Effect1() or Particle() stop being null.
UI_clsAnimation& UI_clsPicture::Slot(std::unique_ptr<UI_clsAnimation>& slot) {
    if (!slot) slot = std::make_unique<UI_clsAnimation>();
    return *slot;
}

// ---- properties -----------------------------------------------------------------------------------

void UI_clsPicture::SetTransparency(int16_t trans, bool bFade) {
    // In C++ the remainder keeps the sign of trans, so 300 gives 44 and -10 gives -10. With bFade,
    // FadeEffect gets the raw trans, and the colours below keep the current alpha until the fade
    // moves it.
    if (bFade)
        FadeEffect(trans);
    else
        currentAlpha_ = static_cast<int16_t>(trans % 256);
    targetAlpha_ = static_cast<int16_t>(trans % 256);
    alphaColor_ = MakeARGB(currentAlpha_, alphaColor_);
    fontcolor_ = MakeARGB(currentAlpha_, fontcolor_);
}

// Example: left_ 5 and value 10.7 round to 11, so each effect moves right by 6. An unchanged
// rounded value returns before Slot runs. Otherwise all three animations are created if missing
// and then shifted.
void UI_clsPicture::Left(float value) {
    const auto rounded = static_cast<float>(num::CInt(static_cast<double>(value)));
    if (rounded == left_) return;
    for (auto* slot : {&effect_, &effect1_, &particle_}) {
        UI_clsAnimation& a = Slot(*slot);
        a.Left(a.Left() + rounded - left_);
    }
    left_ = rounded;
}

// Works like Left. Example: top_ 20 and value 14.2 round to 14, so each effect moves up by 6.
void UI_clsPicture::Top(float value) {
    const auto rounded = static_cast<float>(num::CInt(static_cast<double>(value)));
    if (rounded == top_) return;
    for (auto* slot : {&effect_, &effect1_, &particle_}) {
        UI_clsAnimation& a = Slot(*slot);
        a.Top(a.Top() + rounded - top_);
    }
    top_ = rounded;
}

// Example: 0.5 is stored as 1. The comparison only skips the store when the value is unchanged.
void UI_clsPicture::Width(float value) {
    if (value != width_) width_ = value < 1 ? 1.0f : value;
}

void UI_clsPicture::Height(float value) {
    if (value != height_) height_ = value < 1 ? 1.0f : value;
}

// Only the red, green and blue bytes are copied into the tint fields. The alpha byte of value
// lives in alphaColor_ alone.
void UI_clsPicture::AlphaColor(int32_t value) {
    alphaColor_ = value;
    tintRed_ = ColorRed(value);
    tintGreen_ = ColorGreen(value);
    tintBlue_ = ColorBlue(value);
}

// Setting the value it already has returns without touching the flash. Any change resets green and
// blue to 255, makes the tint opaque white and stamps the start time, even when switching the
// flash off.
void UI_clsPicture::IsFlash(bool value) {
    if (value == isFlash_) return;
    isFlash_ = value;
    flashGreen_ = flashBlue_ = 255;
    alphaColor_ = kOpaqueWhite;
    flashTime_ = platform::Clock::Now();
    flashStep_ = 1;
}

// The offsets are stored as floats and read back rounded through CLng.
int32_t UI_clsPicture::TextLeft() const { return num::CLng(textLeft_); }
int32_t UI_clsPicture::TextTop() const { return num::CLng(textTop_); }

// An unchanged text keeps the current caption texture. A new text renders with rim colour 1, while
// font changes use the grey rim.
void UI_clsPicture::text(const std::string& value) {
    if (value == text_) return;
    text_ = value;
    RebuildCaption(kTextRimColour);
}

// Only setting it changes the tint. Clearing it leaves alphaColor_ grey until something else sets
// the colour.
void UI_clsPicture::isDropGoods(bool value) {
    isDropGoods_ = value;
    if (value) alphaColor_ = kDropGoodsGrey;
}

// Ready and Selected share one tint. Casting and any value not listed only store the state and
// keep the current tint. Only Idle also stops the skill and zeroes the elapsed time.
void UI_clsPicture::SkillState(int16_t value) {
    skillState_ = value;
    switch (value) {
        case kSkillIdle:
            alphaColor_ = kOpaqueWhite;
            skillActive_ = false;
            skElapseTime_ = 0;
            break;
        case kSkillCooling:
            alphaColor_ = kOpaqueWhite;
            break;
        case kSkillReady:
        case kSkillSelected:
            alphaColor_ = kSkillReadyTint;
            break;
        case kSkillDisabled:
            alphaColor_ = kSkillDisabledTint;
            break;
        default:
            break;
    }
}

// The times are kept as double milliseconds and returned rounded.
int32_t UI_clsPicture::SK_FireTime() const { return num::CLng(skFireTime_); }
int32_t UI_clsPicture::SK_CoolingTime() const { return num::CLng(skCoolingTime_); }
int32_t UI_clsPicture::SK_ElapseTime() const { return num::CLng(skElapseTime_); }

int32_t UI_clsPicture::OriginalWidth() const { return num::CLng(originalWidth_); }

// DrawWidth follows, so the source rectangle covers the new width.
void UI_clsPicture::OriginalWidth(int32_t value) {
    originalWidth_ = static_cast<float>(value);
    DrawWidth = originalWidth_;
}

int32_t UI_clsPicture::OriginalHeight() const { return num::CLng(originalHeight_); }

void UI_clsPicture::OriginalHeight(int32_t value) {
    originalHeight_ = static_cast<float>(value);
    DrawHeight = originalHeight_;
}

// Gives the degrees already swept. Example: a cooling of 3600 ms and an elapsed 900 ms give 900 /
// 10 = 90°. With a cooling of 0 or less the angle is left alone, so there is no division by zero.
void UI_clsPicture::SkillElapseTime(double value) {
    skElapseTime_ = value;
    if (skCoolingTime_ > 0) coolStartAngle_ = skElapseTime_ / (skCoolingTime_ / 360);
}

void UI_clsPicture::FontName(const std::string& value) {
    if (value == fontName_) return;
    fontName_ = value;
    RebuildCaption(kFontRimColour);
}

// The colour gets the target alpha, not the current alpha. It is not rendered here.
void UI_clsPicture::fontcolor(int32_t value) { fontcolor_ = MakeARGB(targetAlpha_, value); }

void UI_clsPicture::fontSize(int16_t value) {
    if (value == fontSize_) return;
    fontSize_ = value;
    RebuildCaption(kFontRimColour);
}

// False only clears the flag; the animation object is kept. True creates the animation if needed
// and calls StartAnimation(1).
void UI_clsPicture::ShowEffect(bool value) {
    showEffect_ = value;
    if (value) Slot(effect_).StartAnimation(1);
}

void UI_clsPicture::ShowEffect1(bool value) {
    showEffect1_ = value;
    if (value) Slot(effect1_).StartAnimation(1);
}

void UI_clsPicture::ShowParticleEffect(bool value) {
    showParticleEffect_ = value;
    if (value) Slot(particle_).StartAnimation(1);
}

// Creating both sprite slots is a side effect. The particle animation's looping is not touched.
void UI_clsPicture::LoopEffect(bool value) {
    loopEffect_ = value;
    Slot(effect_).IsLoop = value;
    Slot(effect1_).IsLoop = value;
}

// The caption texture from the text in the caption font, outlined.
void UI_clsPicture::RebuildCaption(int32_t rimColour) {
    // The old caption texture is released first, so the memory tally drops before the new one is
    // made.
    Release(captionInfo_.Texture);
    captionInfo_.Texture = TextToTexture(text_, fontName_, fontSize_, fontcolor_, captionInfo_.Width,
                                         captionInfo_.Height, false, false, false, true, false, rimColour);
}

// ---- small members --------------------------------------------------------------------------------

void UI_clsPicture::ShowTextEx(const std::string& text, int32_t showtime) {
    // countShown_ starts at 1, so the first character shows at once. Text of length 0 or 1 is done
    // immediately.
    countHold_ = showtime;
    countText_ = text;
    countLength_ = text::Len(text);
    countTime_ = platform::Clock::Now();
    countShown_ = 1;
    // A text of one character is typed out at once.
    countDone_ = countShown_ >= countLength_;
}

// The position is absolute from the picture's corner, not a shift from where the effect is.
// Example: left_ 100 and dx -20 put the effect at 80.
void UI_clsPicture::MoveEffect(float dx, float dy) {
    UI_clsAnimation& a = Slot(effect_);
    a.Left(left_ + dx);
    a.Top(top_ + dy);
}

void UI_clsPicture::MoveEffect1(float dx, float dy) {
    UI_clsAnimation& a = Slot(effect1_);
    a.Left(left_ + dx);
    a.Top(top_ + dy);
}

void UI_clsPicture::MoveParticleEffect(float dx, float dy) {
    UI_clsAnimation& a = Slot(particle_);
    a.Left(left_ + dx);
    a.Top(top_ + dy);
}

// ---- loading the picture --------------------------------------------------------------------------

void UI_clsPicture::StandardDefaults() {
    // Every loader calls this, so loading any picture makes it visible, opaque white and in the
    // default caption font.
    Visible = true;
    ShowTips = true;
    fontName_ = "宋体";
    fontcolor_ = kOpaqueWhite;
    fontSize_ = 10;
    alphaColor_ = kOpaqueWhite;
    angle = 0;
    Goods_TextHeight = 12;
}

// White tint bytes, so a fade keeps the picture's own colours.
void UI_clsPicture::ResetTints() { tintRed_ = tintGreen_ = tintBlue_ = 255; }

// The old texture is released and untallied before the new one is adopted and tallied.
void UI_clsPicture::ReplacePicture(TexturePtr texture) {
    Release(picInfo_.Texture);
    picInfo_.Texture = std::move(texture);
    if (UIState.LogOn) AddTextureMemory(picInfo_.Texture);
}

void UI_clsPicture::LoadPicture(const std::string& path, int32_t width, int32_t height, int32_t colorKey) {
    std::error_code ec;
    // A non-empty path that is not a regular file returns before anything changes. The error_code
    // overload keeps a filesystem error from raising. An empty path skips loading and keeps the
    // current texture.
    if (!path.empty() && !std::filesystem::is_regular_file(path, ec)) return;
    StandardDefaults();
    width_ = static_cast<float>(width);
    originalWidth_ = width_;
    height_ = static_cast<float>(height);
    originalHeight_ = height_;
    PicturePath = path;
    ResetTints();
    targetAlpha_ = currentAlpha_ = 255;
    if (!path.empty()) {
        TextureInfo loaded = LoadTextureFromFile(path, UIDevice, colorKey);
        ReplacePicture(std::move(loaded.Texture));
        picInfo_.Width = loaded.Width;
        picInfo_.Height = loaded.Height;
        picInfo_.ColorKey = loaded.ColorKey;
        picInfo_.Format = loaded.Format;
    }
    // A zero size takes the texture's. Example: a 64×32 image with width 0 and height 20 gives
    // 64×20.
    if (width_ == 0) width_ = originalWidth_ = static_cast<float>(picInfo_.Width);
    if (height_ == 0) height_ = originalHeight_ = static_cast<float>(picInfo_.Height);
    DrawWidth = originalWidth_;
    DrawHeight = originalHeight_;
    // Size 1 marks the pick texels as not yet copied, so the next pick reads the new picture.
    texelCache_.assign(1, 0);
}

void UI_clsPicture::LoadPicInMemory(const std::vector<uint8_t>& bytes, int32_t width, int32_t height,
                                    int32_t colorKey) {
    TexturePtr made = EnsureD3DX().CreateTextureFromFileInMemoryEx(
        UIDevice, bytes.data(), bytes.size(), width, height, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_FILTER_NONE, D3DX_FILTER_NONE, static_cast<D3DCOLOR>(colorKey), nullptr, nullptr);
    // A failed decode raises instead of leaving picInfo_ without a texture.
    if (!made) throw D3DError(D3DXERR_INVALIDDATA, "texture not made from image bytes");
    D3DSURFACE_DESC desc;
    // picInfo_ records the created texture's level-0 size and format. width_ and height_ keep the
    // requested size.
    made->GetLevelDesc(0, desc);
    ReplacePicture(std::move(made));
    picInfo_.Width = desc.Width;
    picInfo_.Height = desc.Height;
    picInfo_.ColorKey = colorKey;
    picInfo_.Format = desc.Format;

    StandardDefaults();
    canmove = true;
    // Set directly rather than through Left and Top, so existing effects are not moved.
    left_ = top_ = 0;
    width_ = originalWidth_ = DrawWidth = static_cast<float>(width);
    height_ = originalHeight_ = DrawHeight = static_cast<float>(height);
    PicturePath.clear();
    ResetTints();
    texelCache_.assign(1, 0);
}

void UI_clsPicture::LoadFromTexture(TexturePtr texture, int32_t width, int32_t height, int32_t tranX,
                                    int32_t tranY) {
    ReplacePicture(std::move(texture));
    // The offset of the part inside the shared texture becomes the source rectangle's corner.
    DrawLeft = static_cast<float>(tranX);
    DrawTop = static_cast<float>(tranY);
    StandardDefaults();
    canmove = true;
    width_ = originalWidth_ = DrawWidth = static_cast<float>(width);
    height_ = originalHeight_ = DrawHeight = static_cast<float>(height);
    // picInfo_ holds the part's size, not the whole texture's. The format is read from the texture
    // when there is one.
    picInfo_.Width = width;
    picInfo_.Height = height;
    picInfo_.Format = D3DFMT_UNKNOWN;
    if (picInfo_.Texture) {
        D3DSURFACE_DESC desc;
        picInfo_.Texture->GetLevelDesc(0, desc);
        picInfo_.Format = desc.Format;
    }
    ResetTints();
    targetAlpha_ = currentAlpha_ = 255;
    texelCache_.assign(1, 0);
}

// ---- effect loaders ---------------------------------------------------------------------------------

// A picture without a texture of its own becomes visible at the frame size.
void UI_clsPicture::TakeFrameSize(int32_t frameWidth, int32_t frameHeight) {
    // A picture with its own texture keeps its size and state. Only a bare picture takes the frame
    // size and becomes visible.
    if (picInfo_.Texture) return;
    StandardDefaults();
    canmove = true;
    width_ = static_cast<float>(frameWidth);
    height_ = static_cast<float>(frameHeight);
    PicturePath.clear();
}

// Example: a picture at left 100 with w 64 and an animation 32 wide puts the animation at 100 + 16
// = 116.
void UI_clsPicture::CentreEffect(UI_clsAnimation& a, float w, float h) const {
    a.Left(left_ + (w - static_cast<float>(a.Width())) / 2);
    a.Top(top_ + (h - static_cast<float>(a.Height())) / 2);
}

void UI_clsPicture::LoadEffectTexture(const std::string& path, int32_t frameWidth, int32_t frameHeight,
                                      int32_t sheetWidth, int32_t sheetHeight, int32_t frameCount, int32_t speed,
                                      int32_t colorKey, int32_t, int32_t) {
    effect_ = std::make_unique<UI_clsAnimation>();
    effect_->Delete();
    if (!picInfo_.Texture) {
        TakeFrameSize(frameWidth, frameHeight);
        // Without a texture the frame size also becomes the original size, because this loader
        // centres on originalWidth_ and originalHeight_. The other loaders centre on width_ and
        // height_.
        originalWidth_ = static_cast<float>(frameWidth);
        originalHeight_ = static_cast<float>(frameHeight);
    }
    ResetTints();
    showEffect_ = true;
    // speed goes through CInt, so a value outside the 16-bit range raises.
    effect_->CreateSprite(path, 0, 0, frameWidth, frameHeight, sheetWidth, static_cast<float>(sheetHeight),
                          static_cast<float>(frameCount), num::CInt(static_cast<double>(speed)), colorKey, 0, 0);
    effect_->StartAnimation(1);
    loopEffect_ = true;
    effect_->IsLoop = true;
    CentreEffect(*effect_, originalWidth_, originalHeight_);
}

void UI_clsPicture::LoadEffectTextureEx(TexturePtr texture, int32_t frameWidth, int32_t frameHeight,
                                        int32_t sheetWidth, int32_t sheetHeight, int16_t frameCount, int16_t speed,
                                        int32_t, int32_t srcX, int32_t srcY) {
    LoadSheetEffect(effect_, showEffect_, std::move(texture), frameWidth, frameHeight, sheetWidth, sheetHeight,
                    frameCount, speed, srcX, srcY);
}

void UI_clsPicture::LoadEffectTexture1(TexturePtr texture, int32_t frameWidth, int32_t frameHeight,
                                       int32_t sheetWidth, int32_t sheetHeight, int16_t frameCount, int16_t speed,
                                       int32_t, int32_t srcX, int32_t srcY) {
    LoadSheetEffect(effect1_, showEffect1_, std::move(texture), frameWidth, frameHeight, sheetWidth, sheetHeight,
                    frameCount, speed, srcX, srcY);
}

// A new animation in the slot from a ready sheet, shown, started and looping.
void UI_clsPicture::LoadSheetEffect(std::unique_ptr<UI_clsAnimation>& slot, bool& shown, TexturePtr texture,
                                    int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth, int32_t sheetHeight,
                                    int16_t frameCount, int16_t speed, int32_t srcX, int32_t srcY) {
    // Each call replaces the slot with a fresh animation. TakeFrameSize itself skips a picture
    // that already has a texture.
    slot = std::make_unique<UI_clsAnimation>();
    slot->Delete();
    TakeFrameSize(frameWidth, frameHeight);
    ResetTints();
    shown = true;
    slot->CreateSpriteEx(std::move(texture), frameWidth, frameHeight, sheetWidth, sheetHeight, frameCount, speed,
                         srcX, srcY);
    slot->StartAnimation(1);
    loopEffect_ = true;
    slot->IsLoop = true;
    CentreEffect(*slot, width_, height_);
}

void UI_clsPicture::LoadEffectTextureJE(int16_t frameCount, int16_t speed, const std::vector<TexturePtr>& textures,
                                        const std::vector<float>& srcX, const std::vector<float>& srcY,
                                        const std::vector<float>& widths, const std::vector<float>& heights) {
    effect_ = std::make_unique<UI_clsAnimation>();
    // A bare picture takes the first frame's width and height.
    if (!picInfo_.Texture) TakeFrameSize(num::CLng(At(widths, 0)), num::CLng(At(heights, 0)));
    ResetTints();
    showEffect_ = true;
    // Unlike the sheet loaders, this one neither starts the animation nor sets IsLoop on it,
    // although loopEffect_ is set.
    effect_->CreateSpriteJE(frameCount, speed, textures, srcX, srcY, widths, heights);
    loopEffect_ = true;
    CentreEffect(*effect_, width_, height_);
}

void UI_clsPicture::LoadEffectTextureFromRes(int32_t index, int32_t frameWidth, int32_t frameHeight,
                                             int16_t frameCount, int16_t speed, int32_t) {
    // Only an index at or past the end of ResTextures returns early.
    if (index >= 0 && static_cast<size_t>(index) >= ResTextures.size()) return;
    LoadImageEntry(index);
    // The existing Effect1 object is cleared and reused rather than replaced.
    Slot(effect1_).Delete();
    TakeFrameSize(frameWidth, frameHeight);
    ResetTints();
    showEffect1_ = true;
    // The entry is read after LoadImageEntry. Its width and height give the sheet size.
    const TextureInfo& entry = At(ResTextures, index);
    effect1_->CreateSpriteUI(index, frameWidth, frameHeight, entry.Width, static_cast<float>(entry.Height),
                             frameCount, speed);
    effect1_->StartAnimation(1);
    loopEffect_ = true;
    effect1_->IsLoop = true;
    CentreEffect(*effect1_, width_, height_);
}

void UI_clsPicture::LoadParticleEffect(int32_t id, double x, double y) {
    // The particle slot is cleared and reused; the effect is started but not set to loop.
    UI_clsAnimation& p = Slot(particle_);
    p.Delete();
    showParticleEffect_ = true;
    p.CreateParticleEffect(id, x, y);
    p.StartAnimation(1);
    CentreEffect(p, width_, height_);
}

// ---- Delete -----------------------------------------------------------------------------------------

void UI_clsPicture::Delete() {
    // The texel cache and the path go back to size 1, as the constructor builds them. After this
    // the two sprite accessors return null until a slot is used again.
    texelCache_.assign(1, 0);
    pathPoints_.assign(1, PathPoint{});
    Release(picInfo_.Texture);
    Release(captionInfo_.Texture);
    Release(tipTexture_);
    for (auto* slot : {&effect_, &effect1_}) {
        if (*slot) (*slot)->Delete();
        slot->reset();
    }
}
