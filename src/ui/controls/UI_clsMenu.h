// Pop-up menu: a background (a picture, a ready texture or a translucent
// white fill) with a column of caption items. A translucent blue bar marks
// the item under the pointer; a click on an item hides the menu and hands back
// the item's caption when the item is enabled.
//
// Sections: records | UI_clsMenu: state and input | how it looks | how it is built
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

// ---- records --------------------------------------------------------------------------------

struct MenuItem {
    std::string strCaption;  // also the key the item is found by (the first of equal ones)
    int32_t TextX = 0, TextY = 0;
    int32_t TextWidth = 0, TextHeight = 0;
    TexturePtr Texture;      // the rendered caption
    int32_t ItemLeft = 0, ItemTop = 0, ItemWidth = 0, ItemHeight = 0;  // hit area and hover bar
    bool bEnabled = false;
};

// ---- UI_clsMenu --------------------------------------------------------------------------------

class UI_clsMenu {
public:
    UI_clsMenu();
    ~UI_clsMenu();
    UI_clsMenu(const UI_clsMenu&) = delete;
    UI_clsMenu& operator=(const UI_clsMenu&) = delete;

    // ---- state and input ----

    bool Visible = false;

    // The rectangle as 16-bit numbers (a get above 32767 raises overflow).
    // Left and Top move the items with the menu; Width also sets every item's
    // width, and does nothing on a menu with a background texture.
    int16_t Left() const;
    void Left(int16_t iLeft);
    int16_t Top() const;
    void Top(int16_t iTop);
    int16_t Width() const;
    void Width(int16_t iWidth);
    int16_t Height() const;
    void Height(int16_t iHeight);

    // The first item of that caption; none: nothing happens, or false.
    void DeleteMenuItem(const std::string& strCaption);
    void SetEnabledItem(const std::string& strCaption, bool bEnabled);
    bool GetEnabledItem(const std::string& strCaption) const;

    // The caption of a clicked enabled item, else "". A click on an item hides the menu.
    std::string MouseIn(int32_t X, int32_t y, bool IsClick = false, bool MouseDown = false);

    // ---- how it looks ----

    void Render();

    // ---- how it is built ----

    // A background picture file (empty: the current background stays).
    void Create(const std::string& strBgPath, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                const std::string& strFontName, int16_t iFontSize, int32_t lngFontColor);
    // A ready texture (or none) as the background.
    void CreateEx(TexturePtr D3DTexture, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                  int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                  const std::string& strFontName, int16_t iFontSize, int32_t lngFontColor);
    // Appends an item below the others, its caption left-aligned and centred vertically.
    void AddMenuItem(const std::string& strCaption, int16_t iWidth, int16_t iHeight);
    // Releases the caption textures and the background; no items remain.
    void Delete();

    // ---- read-only views ----

    // The items from element 1 (element 0 unused).
    const std::vector<MenuItem>& Items() const { return items_; }
    int16_t HoverIndex() const { return hoverIndex_; }
    int32_t BackColor() const { return backColor_; }
    const TexturePtr& BackTexture() const { return backTexture_; }
    const UIVertex* BackQuad() const { return backQuad_; }

private:
    void SetArguments(int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight, int16_t iHorizontalMargin,
                      int16_t iVerticalMargin, int16_t iVerticalInterval, const std::string& strFontName,
                      int16_t iFontSize, int32_t lngFontColor);
    void BuildBackQuad();
    MenuItem* Find(const std::string& strCaption);
    TexturePtr RenderCaption(const std::string& caption, int32_t colour, int32_t& width, int32_t& height) const;

    std::string strFontName_;
    int16_t iFontSize_ = 0;
    int32_t lngFontColor_ = 0;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t iHorizontalMargin_ = 0, iVerticalMargin_ = 0, iVerticalInterval_ = 0;
    int32_t backColor_ = 0;
    TexturePtr backTexture_;
    UIVertex backQuad_[4];
    UIVertex markQuad_[4];
    std::vector<MenuItem> items_;
    int16_t hoverIndex_ = 0;
};
