// Skinned push button: one of several faces (skin pieces, its own textures or
// a resource texture) with a caption label centred over it. The state bits
// choose the face and the caption colour; MouseIn reports what the pointer did.
//
// Properties whose let side does more than store are accessor pairs
// (Enabled() / Enabled(v)); plain stored properties are public fields.
//
// Sections: codes | UI_clsButton: state and input | how it looks | how it is built
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsLabel;

// ---- codes ------------------------------------------------------------------------------------

// State bits; a latched button under the pointer holds 12.
enum ButtonState : int32_t {
    kButtonNormal = 0,
    kButtonDisabled = 1,
    kButtonPressed = 2,
    kButtonHover = 4,
    kButtonLatched = 8,
};

// What MouseIn reports.
enum ButtonMouse : int32_t {
    kButtonOutside = 0,
    kButtonOver = 1,
    kButtonHeld = 2,
    kButtonClick = 3,
    kButtonDoubleClick = 4,
};

// ---- UI_clsButton -------------------------------------------------------------------------------

class UI_clsButton {
public:
    UI_clsButton();
    ~UI_clsButton();
    UI_clsButton(const UI_clsButton&) = delete;
    UI_clsButton& operator=(const UI_clsButton&) = delete;

    // ---- state and input ----

    bool Enabled() const { return enabled_; }
    void Enabled(bool value);  // lays the caption out
    // An empty or unchanged caption is ignored.
    const std::string& caption() const { return caption_; }
    void caption(const std::string& value);
    // A changed rectangle places the caption label; Width and Height below 1 become 1.
    float Left() const { return left_; }
    void Left(float value);
    float Top() const { return top_; }
    void Top(float value);
    float Width() const { return width_; }
    void Width(float value);
    float Height() const { return height_; }
    void Height(float value);
    // Stored with its alpha replaced by the transparency.
    int32_t FocusColor() const { return focusColor_; }
    void FocusColor(int32_t value);
    bool IsRimFont() const { return isRimFont_; }
    void IsRimFont(bool value);
    // A picture file as the own face (magenta keyed out); empty is ignored, the size stays.
    const std::string& Picture() const { return picture_; }
    void Picture(const std::string& value);
    // The font properties lay a non-empty caption out again.
    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value);
    int32_t fontcolor() const { return fontcolor_; }
    void fontcolor(int32_t value);  // alpha replaced by the transparency
    int16_t fontSize() const { return fontSize_; }
    void fontSize(int16_t value);
    // Design size of the own face; sets the texture scale (0 with a face raises 11).
    int32_t OriginalWidth() const { return originalWidth_; }
    void OriginalWidth(int32_t value);
    int32_t OriginalHeight() const { return originalHeight_; }
    void OriginalHeight(int32_t value);
    // ButtonState bits; a change lays the caption out.
    int32_t State() const { return state_; }
    void State(int32_t value);
    const std::string& SkinName() const { return skinName_; }
    const std::string& ButtonSkinName() const { return buttonSkinName_; }

    // Alpha merged into colours set afterwards: Trans modulo 256, sign kept.
    void SetTransparency(int16_t Trans);
    // Hit test of one frame and the state bits; see ButtonMouse. Errors of the
    // pixel pick are logged and give 0.
    int32_t MouseIn(float X, float y, bool IsClick = false, bool MouseDown = false, bool Dclick = false);
    // Draw and hit-test even while the toolkit render flag is off (the caption still needs it).
    void ForceRender(bool flag) { bForceRender_ = flag; }

    // ---- how it looks ----

    void Render();

    // ---- how it is built ----

    // Own face from a picture file; 0 sizes take the picture's.
    void Create(const std::string& TexturePath, int32_t Width = 0, int32_t Height = 0,
                const std::string& FontName = "新宋体", int32_t fontSize = 9, int32_t FntColor = -1,
                int32_t colorKey = -1);
    // Own face from a ready texture.
    void CreateEx(TexturePtr texture, int32_t Width, int32_t Height, const std::string& FontName = "宋体",
                  int32_t fontSize = 10, int32_t FntColor = D3DColorARGB(255, 0, 0, 0), int32_t colorKey = -1,
                  int32_t tranX = 0, int32_t tranY = 0);
    // Faces from a button style of a loaded skin; the same names again do nothing.
    void CreateFromSkin(const std::string& SkinName, const std::string& buttonName);
    void LoadPicFromTexture(TexturePtr texture, int32_t Width, int32_t Height, int32_t tranX = 0, int32_t tranY = 0);
    void LoadMoveTexture(const std::string& TexturePath, int32_t Width, int32_t Height);
    void LoadMoveTextureEx(TexturePtr texture, int32_t Width, int32_t Height, int32_t tranX = 0, int32_t tranY = 0);
    // An entry of ResTextures as the face; an index above the table clears it.
    void LoadTextureFromRes(int32_t ResID);
    // Releases the own and hover textures, the pixel copy and the caption label.
    void Delete();

    // ---- plain stored properties ----

    float angle = 0;
    bool Visible = false;
    bool ClickEffect = false;  // one pixel right and down while held
    std::string Tag;
    int32_t AlphaColor = 0;    // when not 0, the own face's tint
    bool IsAlphaBlend = false;
    bool IsPick = false;       // pick by the face's alpha
    std::string tooltiptext;
    int16_t Zorder = 0;

    // ---- read-only views ----

    // The caption label, made on first use.
    UI_clsLabel& CaptionLabel();
    const TextureInfo& PicTexture() const { return picTexture_; }
    const TextureInfo& MoveTexture() const { return moveTexture_; }
    int32_t ResIndex() const { return resIndex_; }
    int16_t Transparency() const { return transparency_; }
    float TexScaleX() const { return texScaleX_; }
    float TexScaleY() const { return texScaleY_; }
    bool bMouseOver() const { return bMouseOver_; }
    bool bPressShift() const { return bPressShift_; }
    bool bUseSkin() const { return bUseSkin_; }
    // The face's texels copied for the pick (size 0 or 1: not copied yet).
    const std::vector<uint8_t>& PixelCache() const { return pixelCache_; }

private:
    int32_t HitTest(float X, float y, bool IsClick, bool MouseDown, bool Dclick);
    void FillPixelCache();
    uint8_t PixelAlpha(float X, float y) const;
    void UpdateCaption();
    void PlaceCaption();
    void ReplaceTexture(TextureInfo& info, TexturePtr texture);
    void OwnFaceDefaults(const std::string& picture, int32_t Width, int32_t Height, const std::string& FontName,
                         int32_t fontSize);
    void LoadOwnFace(const std::string& path, int32_t colorKey);

    TextureInfo picTexture_, moveTexture_;
    bool bPressShift_ = false, bDownOutside_ = false, bMouseOver_ = false;
    bool enabled_ = false;
    std::string caption_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t fontSize_ = 0;
    std::string fontName_;
    int32_t fontcolor_ = 0;
    int32_t resIndex_ = 0;
    int32_t originalWidth_ = 0, originalHeight_ = 0;
    float texScaleX_ = 0, texScaleY_ = 0;
    int32_t focusColor_ = 0;
    bool isRimFont_ = false;
    std::string picture_;
    int32_t state_ = 0;
    std::string skinName_, buttonSkinName_;
    std::unique_ptr<UI_clsLabel> captionLabel_;
    int16_t transparency_ = 0;
    int32_t lockPitch_ = 0;
    std::vector<uint8_t> pixelCache_;
    bool bForceRender_ = false;
    bool bUseSkin_ = false;
    int16_t skinIndex_ = 0, styleIndex_ = 0;
    int32_t lastCaptionState_ = 0;
};
