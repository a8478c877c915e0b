// Skinned window: a rectangle in scene pixels that draws its own background.
//
// The background comes from nine image files (nine-image mode), from a skin
// Form style composed into a bitmap that the next visible Render uploads, from
// an image file, from a ready texture with a source offset, or from an entry of
// the resource texture table. While a composed bitmap waits for its upload,
// skin panels and engine pictures can be pasted into it; those pastes are
// recorded so that a background released while the window was hidden can be
// composed again with them.
//
// Properties whose let side does more than store are accessor pairs
// (Visible() / Visible(v)); plain stored properties are public fields.
//
// Sections: records | UI_clsForm: state and input | how it looks | how it is built
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"
#include "ui/core/UI_modFuns.h"

class UI_clsFont;
struct SkinStyle;

// ---- records --------------------------------------------------------------------------------

// One recorded paste into the skinned background (element 0 of the list is left empty).
struct SubFormInfo {
    std::string SkinName;     // empty for a picture paste
    std::string SubFormName;  // the Others style of a panel paste
    int16_t ResID = 0;        // engine picture id of a picture paste; 0 for a panel
    int16_t ResType = 0;      // engine picture kind
    int16_t Left = 0, Top = 0;
    int16_t Width = 0, Height = 0;  // panel pastes only
    bool IsBlend = false;
};

// One caption line; the rectangle is relative to the window's top-left corner.
struct TextLine {
    std::string Text;
    std::string FontName;
    int32_t Color = 0;
    int16_t Size = 0;
    int16_t Style = 0;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// ---- UI_clsForm --------------------------------------------------------------------------------

class UI_clsForm {
public:
    UI_clsForm();
    ~UI_clsForm();
    UI_clsForm(const UI_clsForm&) = delete;
    UI_clsForm& operator=(const UI_clsForm&) = delete;

    // ---- state and input ----

    // 1/2: the vertical/horizontal offset does not move the window; 4/8: the
    // horizontal/vertical offset moves it by half.
    int32_t Alignment() const { return alignment_; }
    void Alignment(int32_t value);

    bool Visible() const { return visible_; }
    // Hiding ends a running fade at its target.
    void Visible(bool value);

    // The stored position to the nearest whole number.
    int32_t Left() const;
    int32_t Top() const;
    // Moves the window, applying this frame's position offset as Alignment says,
    // then lays the nine images and the caption lines out again.
    void Left(int32_t value);
    void Top(int32_t value);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Values below 1 become 1; nothing is laid out again.
    void Width(int32_t value);
    void Height(int32_t value);

    const std::string& SkinName() const { return skinName_; }
    const std::string& FormSkinName() const { return formSkinName_; }

    // MouseIn's latch; the let also sets the hit flag to the same value.
    bool bMouseDownInForm() const { return mouseDownInForm_; }
    void bMouseDownInForm(bool value);

    // Hit test of one frame: 0 outside, 1 inside, 2 button held, 3 click,
    // 4 double click; drags a movable window. itype 1 only tests.
    int32_t MouseIn(int32_t x, int32_t y, bool IsClick, bool MouseDown, bool Dclick, int16_t itype);
    // The frame loop's own hit test (0 outside, 1 inside, 2 held, 3 click); never moves the window.
    int32_t CheckRect(int32_t x, int32_t y, bool IsClick, bool MouseDown);

    // Alpha of the single-texture background, at once or as a fade of 5 per step.
    void SetTransparency(int16_t Trans, bool bFadeEffect);
    void FadeEffect(int16_t Trans);

    // Caption lines: each element nine fields joined by the character 0 (text,
    // font, size, colour, style, left, top, right, bottom).
    void PrintText(const std::vector<std::string>& TextArr);
    void Clear();
    void UpdateText(const std::string& text, int16_t Index, int32_t color);
    // Draws the lines now; Render no longer draws them.
    void RenderText();

    // Releases the skinned background after two minutes hidden and composes it
    // again (with its recorded panels) when the window is seen visible.
    void CheckAutoRelease();

    // Draw and hit-test even while the toolkit render flag is off.
    void ForceRender(bool flag) { bForceRender_ = flag; }

    // ---- how it looks ----

    // Uploads a pending background, steps a fade and draws the background and caption lines.
    void Render();

    // ---- how it is built ----

    // Defaults, and with a non-empty TexTop1 the nine image files, keyed by CKey.
    void Create(const std::string& TexTop1, const std::string& TexTop2, const std::string& TexTop3,
                const std::string& TexLeft, const std::string& TexRight, const std::string& TexBot1,
                const std::string& TexBot2, const std::string& TexBot3, const std::string& TexMid, int32_t CKey);
    // A background composed from a skin Form style, uploaded by the next visible Render.
    void CreateFromSkin(const std::string& SkinName, const std::string& FormName, int32_t Width, int32_t Height);

    const std::string& Picture() const { return picture_; }
    // An image file as the background; a missing or unreadable file keeps the old one.
    void Picture(const std::string& value);

    // A ready texture (the window keeps a reference) drawn from (tranX, tranY).
    void LoadPicFormTexture(TexturePtr texture, int32_t Width, int32_t Height, int32_t tranX, int32_t tranY);
    // An entry of the resource texture table.
    void LoadTextureFormRes(int32_t ResID);

    // Pastes into the pending background; see the .cpp for the rules.
    void RenderToForm(const std::string& SkinName, const std::string& PanelName, int32_t Left, int32_t Top,
                      int32_t Width, int32_t Height, bool IsBlend);
    void RenderToFormJE(int16_t ResType, int16_t ResID, int32_t Left, int32_t Top, bool IsBlend);
    // Pastes the caller's bitmap, then releases it (resDIB is left empty).
    void RenderToFormEx(engine::FiBitmap& resDIB, int32_t Left, int32_t Top, bool IsBlend);

    // Releases the textures and the text object.
    void Delete();

    // ---- plain stored properties ----

    int32_t OriginalWidth = 0, OriginalHeight = 0;  // design size recorded by the window manager
    int32_t ColorFocus = 0;                         // vertex colour of the nine images
    std::string caption;
    std::string Tag;
    bool canmove = false;  // the mouse may drag the window
    bool IsAlphaBlend = false;
    bool Active = false;
    int16_t Zorder = 0;

    // ---- read-only views (window manager and tests) ----

    int16_t TargetAlpha() const { return targetAlpha_; }
    int16_t CurrentAlpha() const { return currentAlpha_; }
    bool IsFading() const { return bFading_; }
    int32_t ResID() const { return resID_; }
    int32_t ColorKey() const { return colorKey_; }
    int32_t DragX() const { return dragX_; }
    int32_t DragY() const { return dragY_; }
    bool bMouseHit() const { return mouseHit_; }
    bool IsReleased() const { return bReleased_; }
    FIBITMAP* PendingDib() const { return pendingDib_.Get(); }
    const TextureInfo& BackTex() const { return backTex_; }
    const TextureInfo& PieceTex(int k) const { return pieceTex_[k]; }
    const std::vector<SubFormInfo>& PanelList() const { return panelList_; }
    const std::vector<TextLine>& TextLines() const { return textLines_; }
    const std::vector<std::string>& TextKeys() const { return textKeys_; }

private:
    bool AlphaTested() const;
    // True when the texel under (x, y) is transparent.
    bool TransparentTexel(int32_t x, int32_t y) const;
    bool Inside(int32_t x, int32_t y) const;
    void LayoutPieces();
    void ComposeSkin();
    void RebuildBackground();
    void RefreshText();
    UI_clsFont& Font();
    void ClearPieces();
    void ReleaseBackTexture();
    void PasteBitmap(FIBITMAP* bitmap, int32_t Left, int32_t Top, bool IsBlend);
    void BlendNineSlice(const SkinStyle& style, FIBITMAP* D, int16_t x, int16_t y, int16_t w, int16_t h);
    void BlendThreeSlice(const SkinStyle& style, FIBITMAP* D, int16_t x, int16_t y, int16_t w);

    std::vector<SubFormInfo> panelList_;
    TextureInfo pieceTex_[9];
    TextureInfo backTex_;
    int32_t alignment_ = 0;
    bool visible_ = false;
    float left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    std::string picture_;
    int32_t resID_ = 0;
    std::string skinName_, formSkinName_;
    std::unique_ptr<UI_clsFont> textFont_;
    std::vector<TextLine> textLines_;
    std::vector<std::string> textKeys_;
    bool mouseDownInForm_ = false, bCheckDown_ = false;
    int32_t dragX_ = 0, dragY_ = 0;
    bool mouseHit_ = false, bCheckHit_ = false;
    bool bTextByCaller_ = false;
    int32_t colorKey_ = 0;
    int16_t targetAlpha_ = 0, currentAlpha_ = 0;
    bool bFading_ = false;
    int64_t fadeTick_ = 0;
    int32_t fadeStep_ = 0;
    bool bForceRender_ = false;
    engine::FiBitmap pendingDib_;
    int64_t hiddenSince_ = 0;
    bool bReleased_ = false;
};
