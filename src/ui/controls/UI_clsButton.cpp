// Sections: helpers | UI_clsButton: state and input | the pixel pick | how it looks |
//           the caption | how it is built
#include "ui/controls/UI_clsButton.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

// Module name passed to LogError by MouseIn and UpdateCaption.
constexpr std::string_view kModule = "UI_clsButton";
// Colour key for Picture and LoadMoveTexture: opaque magenta texels of those files are keyed out.
constexpr int32_t kMagentaKey = D3DColorARGB(255, 255, 0, 255);
// Style value given to the caption label by every Create path.
constexpr int16_t kCentredCaption = 8;

// Packs one grey level into all three colour channels with the given alpha. The focus tint uses
// 220 when the pointer is off the face, 255 over it, and 230 as the own-face default.
int32_t Grey(int16_t alpha, int v) { return D3DColorARGB(alpha, v, v, v); }

// The button style the indexes select; out-of-range indexes raise 9.
const SkinButtonStyle& ButtonStyle(int16_t skin, int16_t style) { return At(At(Skins, skin).Buttons, style); }

// Unlocks level 0 when the copy ends, also on a failure.
struct LevelLock {
    // Locks the whole of level 0 (null rectangle, no flags). `locked` is only valid after this
    // constructor, so Pitch and pBits are read after the lock object exists. The destructor
    // unlocks even when the copy throws.
    explicit LevelLock(Direct3DTexture8& t, D3DLOCKED_RECT& locked) : texture(t) { texture.LockRect(0, locked, nullptr, 0); }
    ~LevelLock() { texture.UnlockRect(0); }
    LevelLock(const LevelLock&) = delete;
    LevelLock& operator=(const LevelLock&) = delete;
    Direct3DTexture8& texture;
};

}  // namespace

// ---- UI_clsButton: state and input --------------------------------------------------------------

UI_clsButton::UI_clsButton() : pixelCache_(1, 0) {}

// Delete also takes the own and hover textures out of the texture-memory count while logging is
// on.
UI_clsButton::~UI_clsButton() { Delete(); }

// UpdateCaption picks its colour from state_, not from enabled_. The disabled colour appears once
// MouseIn has set the disabled bit.
void UI_clsButton::Enabled(bool value) {
    enabled_ = value;
    UpdateCaption();
}

// Because empty text is ignored, the caption cannot be cleared here. The Create paths clear
// caption_ directly.
void UI_clsButton::caption(const std::string& value) {
    if (value.empty() || value == caption_) return;
    caption_ = value;
    UpdateCaption();
}

// Only the label's position follows the button. The label's width is set by UpdateCaption.
void UI_clsButton::Left(float value) {
    if (value == left_) return;
    left_ = value;
    PlaceCaption();
}

void UI_clsButton::Top(float value) {
    if (value == top_) return;
    top_ = value;
    PlaceCaption();
}

// The comparison runs before the clamp. For example, 0.5 against a width of 1 counts as a change
// and is stored as 1.
void UI_clsButton::Width(float value) {
    if (value == width_) return;
    width_ = std::max(value, 1.0f);
    PlaceCaption();
}

void UI_clsButton::Height(float value) {
    if (value == height_) return;
    height_ = std::max(value, 1.0f);
    PlaceCaption();
}

// MakeARGB takes the current transparency as the alpha, so a later SetTransparency does not
// recolour a value stored here.
void UI_clsButton::FocusColor(int32_t value) { focusColor_ = MakeARGB(transparency_, value); }

void UI_clsButton::IsRimFont(bool value) {
    isRimFont_ = value;
    CaptionLabel().IsRimFont = value;
}

// The name is stored even when the file is missing. The error_code form keeps a bad path from
// throwing, and the face then stays as it was.
void UI_clsButton::Picture(const std::string& value) {
    if (value.empty()) return;
    picture_ = value;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(value, ec)) return;
    LoadOwnFace(value, kMagentaKey);
}

// The own face from a picture file; its source offset stays. Textures from
// files are not added to the texture-memory count.
void UI_clsButton::LoadOwnFace(const std::string& path, int32_t colorKey) {
    // The new texture is loaded before the old one is released, so a throwing load leaves the old
    // face in place.
    TextureInfo loaded = LoadTextureFromFile(path, UIDevice, colorKey);
    if (UIState.LogOn) SubTextureMemory(picTexture_.Texture);
    picTexture_.Texture = std::move(loaded.Texture);
    picTexture_.Width = loaded.Width;
    picTexture_.Height = loaded.Height;
    picTexture_.ColorKey = loaded.ColorKey;
    picTexture_.Format = loaded.Format;
}

void UI_clsButton::FontName(const std::string& value) {
    fontName_ = value;
    if (!caption_.empty()) UpdateCaption();
}

void UI_clsButton::fontcolor(int32_t value) {
    fontcolor_ = MakeARGB(transparency_, value);
    if (!caption_.empty()) UpdateCaption();
}

void UI_clsButton::fontSize(int16_t value) {
    fontSize_ = value;
    if (!caption_.empty()) UpdateCaption();
}

// Scale is texture pixels per design pixel, for example a 128-pixel texture with a design width of
// 64 gives 2. Without a face (width 0) only the value is stored, and 0 is accepted.
void UI_clsButton::OriginalWidth(int32_t value) {
    if (picTexture_.Width >= 1) {
        if (value == 0) throw RuntimeError(kErrDivisionByZero);
        texScaleX_ = static_cast<float>(picTexture_.Width) / static_cast<float>(value);
    }
    originalWidth_ = value;
}

void UI_clsButton::OriginalHeight(int32_t value) {
    if (picTexture_.Height >= 1) {
        if (value == 0) throw RuntimeError(kErrDivisionByZero);
        texScaleY_ = static_cast<float>(picTexture_.Height) / static_cast<float>(value);
    }
    originalHeight_ = value;
}

void UI_clsButton::State(int32_t value) {
    if (value == state_) return;
    state_ = value;
    UpdateCaption();
}

// The modulo keeps the sign: 300 becomes 44 and -1 stays -1. Colours stored earlier keep their
// alpha.
void UI_clsButton::SetTransparency(int16_t Trans) {
    transparency_ = static_cast<int16_t>(Trans % 256);
    UpdateCaption();
}

// A hidden button, or one whose toolkit render flag is off and is not forced, reports outside
// without touching its state. State changes made before an exception stay.
int32_t UI_clsButton::MouseIn(float X, float y, bool IsClick, bool MouseDown, bool Dclick) {
    if (!Visible || (UIRenderFlag == 0 && !bForceRender_)) return kButtonOutside;
    try {
        return HitTest(X, y, IsClick, MouseDown, Dclick);
    } catch (const std::exception& e) {
        LogError(e, "MouseIn", kModule);
        return kButtonOutside;
    }
}

int32_t UI_clsButton::HitTest(float X, float y, bool IsClick, bool MouseDown, bool Dclick) {
    // The latch survives every call; the other bits are worked out again.
    state_ = state_ >= kButtonLatched ? kButtonLatched : kButtonNormal;
    // Doubles are used so that both edges count as inside. With left 10 and width 50, x 60 is
    // inside and 60.5 is outside.
    const double x = X, yy = y;
    const bool inside = left_ <= x && x <= double{left_} + width_ && top_ <= yy && yy <= double{top_} + height_;
    int32_t result = kButtonOutside;
    // A press that starts off the face sets bDownOutside_. Dragging onto the face while still held
    // then reports only Over until the button is released.
    if (!inside) {
        if (enabled_) focusColor_ = Grey(transparency_, 220);
        bMouseOver_ = false;
        if (MouseDown) bDownOutside_ = true;
    } else {
        // The pixel copy is made lazily on the first inside test of an enabled pick button. A size
        // of 0 or 1 means it is not filled yet.
        const bool pick = IsPick && enabled_;
        if (pick && pixelCache_.size() <= 1) FillPixelCache();
        bMouseOver_ = true;
        // A texel with alpha 0 makes the pointer count as off the face, even inside the rectangle.
        if (pick && PixelAlpha(X, y) == 0) bMouseOver_ = false;
        if (bMouseOver_) {
            state_ |= kButtonHover;
            // With a hover texture the tint is left alone, because the texture change itself shows
            // the hover.
            if (!moveTexture_.Texture && enabled_) focusColor_ = Grey(transparency_, 255);
            result = kButtonOver;
            // Click wins over Held, and a double click below wins over both.
            if (IsClick && enabled_) {
                result = kButtonClick;
            } else if (MouseDown && !bDownOutside_ && enabled_) {
                result = kButtonHeld;
                // Only the plain hover value 4 becomes 2. A latched button under the pointer stays
                // 12 while held.
                if (state_ == kButtonHover) state_ = kButtonPressed;
                // The one-pixel shift happens once per press and moves the caption with the face.
                if (!bPressShift_ && ClickEffect) {
                    left_ += 1;
                    top_ += 1;
                    bPressShift_ = true;
                    UpdateCaption();
                }
            }
            if (Dclick && enabled_) result = kButtonDoubleClick;
        } else if (!moveTexture_.Texture && enabled_) {
            focusColor_ = Grey(transparency_, 220);
        }
    }

    // The release undoes the press shift.
    if (!MouseDown && bPressShift_) {
        // Releasing after a shift clears hover and pressed even while the pointer is still over
        // the face. Only the latch survives.
        state_ = state_ >= kButtonLatched ? kButtonLatched : kButtonNormal;
        if (ClickEffect) {
            bPressShift_ = false;
            left_ -= 1;
            top_ -= 1;
        }
        UpdateCaption();
    } else if (!MouseDown) {
        bDownOutside_ = false;
    }
    // Disabled replaces every bit, the latch included.
    if (!enabled_) state_ = kButtonDisabled;
    // Skin styles have a colour per state, so the caption is laid out again whenever the state
    // differs from the last layout.
    if (!buttonSkinName_.empty() && state_ != lastCaptionState_) UpdateCaption();
    return result;
}

// ---- the pixel pick -------------------------------------------------------------------------------

void UI_clsButton::FillPixelCache() {
    // The source is the resource entry when resIndex_ is not 0, otherwise the own face. Skin
    // pieces are never copied.
    TexturePtr texture;
    int32_t rows = 0;
    if (resIndex_ != 0) {
        const TextureInfo& entry = At(ResTextures, resIndex_);
        texture = entry.Texture;
        rows = entry.Height;
    } else {
        texture = picTexture_.Texture;
        rows = picTexture_.Height;
    }
    // The error is caught and logged by MouseIn.
    if (!texture) throw RuntimeError(kErrObjectNotSet);
    D3DLOCKED_RECT locked{};
    LevelLock lock(*texture, locked);
    lockPitch_ = locked.Pitch;
    // The recorded size may be larger than the texture: copy only the rows it has.
    rows = std::clamp(rows, 0, texture->Height());
    // Example: pitch 256 and 32 rows copy 8192 bytes into a cache of 8193. The extra byte lets a
    // size above 1 mark a filled copy.
    const int32_t bytes = num::CLng(static_cast<double>(lockPitch_) * rows);
    pixelCache_.assign(static_cast<size_t>(bytes) + 1, 0);
    std::memcpy(pixelCache_.data(), locked.pBits, static_cast<size_t>(bytes));
}

// The alpha is the fourth byte of a 4-byte texel. Example: top 100, left 50, pitch 256, pointer
// (60, 110) gives row 9 and column 10, index 9*256+40 = 2344, and byte 2347 is read.
uint8_t UI_clsButton::PixelAlpha(float X, float y) const {
    const int64_t copied = static_cast<int64_t>(pixelCache_.size()) - 1;
    int64_t index = int64_t{num::CLng(static_cast<double>(y) - top_ - 1)} * lockPitch_ +
                    int64_t{num::CLng(static_cast<double>(X) - left_)} * 4;
    // `copied` leaves out the extra byte. The pointer on the top edge gives row -1 and so takes
    // this branch.
    if (index + 3 > copied || index < 0) {
        // Outside the copy: the same column of the first row.
        const double column = resIndex_ != 0 ? (static_cast<double>(X) - left_) * texScaleY_
                                             : static_cast<double>(X) - left_;
        index = int64_t{num::CLng(column)} * 4;
    }
    // The fallback index is not checked again. A byte past the copy raises through At, and MouseIn
    // logs it.
    return At(pixelCache_, index + 3);
}

// ---- how it looks ---------------------------------------------------------------------------------

void UI_clsButton::Render() {
    // The face is chosen in this order: skin, resource entry, own face when there is no hover
    // texture, hover texture while over, and own face otherwise. -1 asks DrawSprite to draw even
    // while the toolkit flag is off.
    if (!Visible) return;
    const int16_t force = bForceRender_ ? -1 : 0;
    auto draw = [&](const TexturePtr& texture, float sx, float sy, int32_t tint) {
        DrawSprite(texture, sx, sy, width_, height_, left_, top_, 1, 1, angle, tint, force);
    };
    if (bUseSkin_) {
        const SkinButtonStyle& style = ButtonStyle(skinIndex_, styleIndex_);
        int piece = 0;
        // Pressed or latched takes precedence over hover, so a latched button under the pointer
        // (12) draws piece 2. A disabled button uses piece 1 only if the style has one, otherwise
        // the normal piece 0.
        if (state_ & (kButtonPressed | kButtonLatched)) piece = 2;
        else if (state_ & kButtonHover) piece = 3;
        else if (state_ & kButtonDisabled) piece = style.Texture[1] ? 1 : 0;
        // Skin pieces use the own face's source offset and a tint of -1, all channels full.
        draw(style.Texture[static_cast<size_t>(piece)], static_cast<float>(picTexture_.TranX),
             static_cast<float>(picTexture_.TranY), -1);
    } else if (resIndex_ != 0) {
        // Resource entries are drawn from source offset 0,0.
        draw(At(ResTextures, resIndex_).Texture, 0, 0, focusColor_);
    } else if (!moveTexture_.Texture) {
        // AlphaColor replaces the focus tint only on this path.
        draw(picTexture_.Texture, static_cast<float>(picTexture_.TranX), static_cast<float>(picTexture_.TranY),
             AlphaColor != 0 ? AlphaColor : focusColor_);
    } else if (bMouseOver_) {
        draw(moveTexture_.Texture, static_cast<float>(moveTexture_.TranX), static_cast<float>(moveTexture_.TranY),
             focusColor_);
    } else {
        draw(picTexture_.Texture, static_cast<float>(picTexture_.TranX), static_cast<float>(picTexture_.TranY),
             focusColor_);
    }
    // The caption is drawn after the face, so it lies on top of it.
    CaptionLabel().Render();
}

// ---- the caption ------------------------------------------------------------------------------------

UI_clsLabel& UI_clsButton::CaptionLabel() {
    if (!captionLabel_) captionLabel_ = std::make_unique<UI_clsLabel>();
    return *captionLabel_;
}

// The caption in the state's colour, laid out afresh and centred over the face.
void UI_clsButton::UpdateCaption() {
    try {
        // The style at the current indexes is read for every kind of button. An index missing from
        // the tables raises here, and the error is logged below.
        const SkinButtonStyle& style = ButtonStyle(skinIndex_, styleIndex_);
        int32_t colour = style.ColorNormal;
        // Pressed or latched beats disabled, which beats hover. A style colour of 0 falls back to
        // the button's font colour.
        if (state_ & (kButtonPressed | kButtonLatched)) colour = style.ColorDown;
        else if (state_ & kButtonDisabled) colour = style.ColorDisabled;
        else if (state_ & kButtonHover) colour = style.ColorHover;
        if (colour == 0) colour = fontcolor_;
        UI_clsLabel& label = CaptionLabel();
        label.FontName(fontName_);
        label.fontSize(fontSize_);
        label.color(colour);
        label.Height(0);
        label.caption("");
        label.caption(caption_);
        label.Width(width_);
        label.Left(left_);
        // Integer halving of the rounded gap: height 29 with a label of 12 gives 17/2 = 8 pixels
        // below Top.
        label.Top(top_ + static_cast<float>(num::CLng(static_cast<double>(height_) - label.Height()) / 2));
        lastCaptionState_ = state_;
    } catch (const std::exception& e) {
        LogError(e, "UpdateCaption", kModule);
    }
}

// Uses the label's current height. Colour, text and width stay as UpdateCaption left them.
void UI_clsButton::PlaceCaption() {
    UI_clsLabel& label = CaptionLabel();
    label.Left(left_);
    label.Top(top_ + static_cast<float>(num::CLng(static_cast<double>(height_) - label.Height()) / 2));
}

// ---- how it is built ------------------------------------------------------------------------------

// Replaces an own or hover texture, keeping the texture-memory count while it is on.
void UI_clsButton::ReplaceTexture(TextureInfo& info, TexturePtr texture) {
    // Passing null releases the texture and subtracts it from the count.
    if (UIState.LogOn) {
        SubTextureMemory(info.Texture);
        AddTextureMemory(texture);
    }
    info.Texture = std::move(texture);
}

// What a button with its own face starts with. The rim flag is the button's
// own; the caption label keeps its.
void UI_clsButton::OwnFaceDefaults(const std::string& picture, int32_t Width, int32_t Height,
                                   const std::string& FontName, int32_t fontSize) {
    // state_, resIndex_ and the render and skin flags are not touched here. Each caller sets those
    // it needs.
    Visible = true;
    enabled_ = true;
    focusColor_ = Grey(255, 230);
    caption_.clear();
    picture_ = picture;
    fontName_ = FontName;
    fontSize_ = num::CInt(static_cast<double>(fontSize));
    texScaleX_ = texScaleY_ = 1;
    width_ = static_cast<float>(Width);
    height_ = static_cast<float>(Height);
    ClickEffect = true;
    isRimFont_ = true;
    transparency_ = 255;
}

void UI_clsButton::Create(const std::string& TexturePath, int32_t Width, int32_t Height, const std::string& FontName,
                          int32_t fontSize, int32_t FntColor, int32_t colorKey) {
    // The caption is empty at this point, so fontcolor does not lay it out.
    OwnFaceDefaults(TexturePath, Width, Height, FontName, fontSize);
    fontcolor(FntColor);

    // A failing load throws out of Create after the defaults are already applied.
    LoadOwnFace(TexturePath, colorKey);
    // The design size follows the picture only when it is taken from the picture. texScaleX_ and
    // texScaleY_ stay 1.
    if (Width == 0) {
        width_ = static_cast<float>(picTexture_.Width);
        originalWidth_ = picTexture_.Width;
    }
    if (Height == 0) {
        height_ = static_cast<float>(picTexture_.Height);
        originalHeight_ = picTexture_.Height;
    }
    CaptionLabel().Create();
    CaptionLabel().Style(kCentredCaption);
    UpdateCaption();
    resIndex_ = 0;
    bForceRender_ = false;
    bUseSkin_ = false;
}

void UI_clsButton::CreateEx(TexturePtr texture, int32_t Width, int32_t Height, const std::string& FontName,
                            int32_t fontSize, int32_t FntColor, int32_t /*colorKey*/, int32_t tranX, int32_t tranY) {
    // The requested size serves as the design size and as the texture's recorded size. colorKey is
    // not used. tranX and tranY are the source offset inside the texture.
    OwnFaceDefaults("", Width, Height, FontName, fontSize);
    originalWidth_ = Width;
    originalHeight_ = Height;
    fontcolor(FntColor);
    ReplaceTexture(picTexture_, std::move(texture));
    picTexture_.Width = Width;
    picTexture_.Height = Height;
    picTexture_.TranX = tranX;
    picTexture_.TranY = tranY;
    bUseSkin_ = false;
    resIndex_ = 0;
    bForceRender_ = false;
    CaptionLabel().Create();
    CaptionLabel().Style(kCentredCaption);
}

void UI_clsButton::CreateFromSkin(const std::string& SkinName, const std::string& buttonName) {
    // Button styles are searched from index 1 and only in the first skin with that name. When no
    // match is found, the previous indexes stay but the new names are still stored.
    if (SkinName == skinName_ && buttonName == buttonSkinName_) return;
    if (!SkinName.empty()) {
        for (size_t s = 0; s < Skins.size(); ++s) {
            if (Skins[s].Name != SkinName) continue;
            for (size_t k = 1; k < Skins[s].Buttons.size() && !buttonName.empty(); ++k) {
                if (Skins[s].Buttons[k].Name != buttonName) continue;
                skinIndex_ = num::CInt(static_cast<double>(s));
                styleIndex_ = static_cast<int16_t>(k);
                break;
            }
            break;
        }
    }
    skinName_ = SkinName;
    buttonSkinName_ = buttonName;

    // An index outside the tables raises here, and Create does not catch it.
    const SkinButtonStyle& style = ButtonStyle(skinIndex_, styleIndex_);
    enabled_ = true;
    focusColor_ = Grey(255, 255);
    if (fontName_.empty()) fontName_ = "宋体";
    if (fontSize_ == 0) fontSize_ = 10;
    texScaleX_ = texScaleY_ = 1;
    // The size comes from the style's piece 0.
    width_ = style.Width[0];
    height_ = style.Height[0];
    originalWidth_ = style.Width[0];
    originalHeight_ = style.Height[0];
    ClickEffect = false;
    if (picture_.empty()) picture_ = "UseSkin";
    transparency_ = 255;
    // fontcolor takes the transparency of 255 set just above.
    if (style.ColorNormal != 0) fontcolor(style.ColorNormal);
    resIndex_ = 0;
    bForceRender_ = false;
    bUseSkin_ = true;
    // Resetting to 0 makes the first state change after MouseIn lay the caption out.
    lastCaptionState_ = 0;
    CaptionLabel().Create();
    CaptionLabel().Style(kCentredCaption);
}

void UI_clsButton::LoadPicFromTexture(TexturePtr texture, int32_t Width, int32_t Height, int32_t tranX,
                                      int32_t tranY) {
    // The texture's recorded size and the design size stay as they were.
    picture_.clear();
    ReplaceTexture(picTexture_, std::move(texture));
    picTexture_.TranX = tranX;
    picTexture_.TranY = tranY;
    width_ = static_cast<float>(Width);
    height_ = static_cast<float>(Height);
    bUseSkin_ = false;
}

// The old hover texture is released before loading, so a failed load leaves none. The new texture
// is not added to the count.
void UI_clsButton::LoadMoveTexture(const std::string& TexturePath, int32_t Width, int32_t Height) {
    if (UIState.LogOn) SubTextureMemory(moveTexture_.Texture);
    moveTexture_.Texture.reset();
    TextureInfo loaded = LoadTextureFromFile(TexturePath, UIDevice, kMagentaKey);
    moveTexture_.Texture = std::move(loaded.Texture);
    moveTexture_.Width = loaded.Width;
    moveTexture_.Height = loaded.Height;
    width_ = static_cast<float>(Width);
    height_ = static_cast<float>(Height);
    ClickEffect = false;
    bUseSkin_ = false;
}

void UI_clsButton::LoadMoveTextureEx(TexturePtr texture, int32_t Width, int32_t Height, int32_t tranX,
                                     int32_t tranY) {
    ReplaceTexture(moveTexture_, std::move(texture));
    moveTexture_.TranX = tranX;
    moveTexture_.TranY = tranY;
    width_ = static_cast<float>(Width);
    height_ = static_cast<float>(Height);
    bUseSkin_ = false;
}

void UI_clsButton::LoadTextureFromRes(int32_t ResID) {
    // Only a non-negative index at or past the table end clears the face. For example, with 20
    // entries ResID 20 clears it. Any other index is loaded and must be in the table, and index 0
    // is loaded yet still means "no resource face" to Render.
    if (ResID >= 0 && static_cast<size_t>(ResID) >= ResTextures.size()) {
        resIndex_ = 0;
    } else {
        LoadImageEntry(ResID);
        const TextureInfo& entry = At(ResTextures, ResID);
        resIndex_ = ResID;
        width_ = static_cast<float>(entry.Width);
        height_ = static_cast<float>(entry.Height);
    }
    bUseSkin_ = false;
}

void UI_clsButton::Delete() {
    // A one-byte cache makes the next pick copy the texels again. CaptionLabel makes a new label
    // on its next use.
    pixelCache_.assign(1, 0);
    ReplaceTexture(picTexture_, nullptr);
    ReplaceTexture(moveTexture_, nullptr);
    if (captionLabel_) captionLabel_->Delete();
    captionLabel_.reset();
}
