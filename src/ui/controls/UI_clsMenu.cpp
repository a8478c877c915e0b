/*
 * Holds a vertical list of captions over a background that is either a texture drawn as a sprite
 * or a translucent coloured quad. Element 0 of items_ is a placeholder, so every loop over the
 * items starts at 1. Create or CreateEx sets the background, then SetArguments sets the layout and
 * font; AddMenuItem reads that layout and font, so it belongs after them, and it stacks each new
 * item below the last. MouseIn tracks the hovered item for Render's highlight bar and, on a click
 * over an item, hides the menu and returns that caption, or "" for a disabled one.
 */
#include "ui/controls/UI_clsMenu.h"

#include "base/Numbers.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"

namespace {

// Passed to D3DX as the colour key when a background file is loaded.
constexpr int32_t kBackKey = D3DColorARGB(0, 255, 0, 0);
constexpr int32_t kUntexturedBack = D3DColorARGB(150, 255, 255, 255);
constexpr int32_t kTexturedBack = D3DColorARGB(255, 255, 255, 255);
constexpr int32_t kHoverBar = D3DColorARGB(100, 49, 106, 197);
constexpr int32_t kDisabledCaption = D3DColorARGB(255, 100, 100, 100);
constexpr int32_t kCaptionRim = D3DColorARGB(255, 55, 55, 55);

// Layout sums are widened to int64 and brought back to 16 bits through this.
int16_t Int16(int64_t v) { return num::CInt(static_cast<double>(v)); }

// Does not clear the texture; Render clears stage 0 before each call.
void DrawQuad(const UIVertex (&quad)[4]) {
    UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
}

}  // namespace

// ---- UI_clsMenu: state and input ----------------------------------------------------------------

UI_clsMenu::UI_clsMenu() : items_(1) {}

UI_clsMenu::~UI_clsMenu() { Delete(); }

int16_t UI_clsMenu::Left() const { return Int16(left_); }
int16_t UI_clsMenu::Top() const { return Int16(top_); }
int16_t UI_clsMenu::Width() const { return Int16(width_); }
int16_t UI_clsMenu::Height() const { return Int16(height_); }

void UI_clsMenu::Left(int16_t iLeft) {
    // Items move by the difference: Left going from 100 to 120 shifts every item and caption 20
    // pixels right and keeps their layout.
    const int16_t move = Int16(int64_t{iLeft} - left_);
    for (size_t i = 1; i < items_.size(); ++i) {
        items_[i].ItemLeft += move;
        items_[i].TextX += move;
    }
    left_ = iLeft;
    BuildBackQuad();
}

void UI_clsMenu::Top(int16_t iTop) {
    const int16_t move = Int16(int64_t{iTop} - top_);
    for (size_t i = 1; i < items_.size(); ++i) {
        items_[i].ItemTop += move;
        items_[i].TextY += move;
    }
    top_ = iTop;
    BuildBackQuad();
}

void UI_clsMenu::Width(int16_t iWidth) {
    // With a background texture the width is fixed and this call is ignored.
    if (backTexture_) return;
    width_ = iWidth;
    // Every item is reset to the inner width, replacing the widths given to AddMenuItem.
    for (size_t i = 1; i < items_.size(); ++i) items_[i].ItemWidth = width_ - 2 * iHorizontalMargin_;
    BuildBackQuad();
}

void UI_clsMenu::Height(int16_t iHeight) {
    height_ = iHeight;
    // Stored either way, since the textured sprite also reads height_.
    if (!backTexture_) BuildBackQuad();
}

// The first match wins for duplicate captions; the pointer is into items_, so adding or deleting
// items invalidates it.
MenuItem* UI_clsMenu::Find(const std::string& strCaption) {
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].strCaption == strCaption) return &items_[i];
    return nullptr;
}

void UI_clsMenu::DeleteMenuItem(const std::string& strCaption) {
    MenuItem* item = Find(strCaption);
    if (!item) return;
    items_.erase(items_.begin() + (item - items_.data()));
    // Restacks from the top: with top 100, margin 5, heights 20 and interval 4 the items sit at
    // 105, 129 and 153; deleting the first moves the others to 105 and 129.
    int16_t y = Int16(int64_t{top_} + iVerticalMargin_);
    for (size_t i = 1; i < items_.size(); ++i) {
        MenuItem& it = items_[i];
        it.ItemTop = y;
        it.TextY = num::CLng((static_cast<double>(it.ItemHeight) - it.TextHeight) / 2 + y);
        y = Int16(int64_t{y} + it.ItemHeight + iVerticalInterval_);
    }
}

void UI_clsMenu::SetEnabledItem(const std::string& strCaption, bool bEnabled) {
    MenuItem* item = Find(strCaption);
    // An unknown caption or an unchanged state does nothing, so the caption is not rendered again.
    if (!item || item->bEnabled == bEnabled) return;
    item->bEnabled = bEnabled;
    // The caption is drawn again in its new colour; its recorded size stays.
    int32_t w = 0, h = 0;
    item->Texture = RenderCaption(item->strCaption, bEnabled ? lngFontColor_ : kDisabledCaption, w, h);
}

bool UI_clsMenu::GetEnabledItem(const std::string& strCaption) const {
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].strCaption == strCaption) return items_[i].bEnabled;
    // An unknown caption reads as disabled.
    return false;
}

std::string UI_clsMenu::MouseIn(int32_t X, int32_t y, bool IsClick, bool /*MouseDown*/) {
    if (!Visible || UIRenderFlag == 0) return {};
    // Hover is recomputed on every call; edges count as inside and the first matching item wins.
    // The sums use int64 so that a 16-bit edge plus a size cannot wrap.
    hoverIndex_ = 0;
    for (size_t i = 1; i < items_.size(); ++i) {
        const MenuItem& it = items_[i];
        if (it.ItemLeft <= X && int64_t{X} <= int64_t{it.ItemLeft} + it.ItemWidth && it.ItemTop <= y &&
            int64_t{y} <= int64_t{it.ItemTop} + it.ItemHeight) {
            hoverIndex_ = Int16(static_cast<int64_t>(i));
            break;
        }
    }
    // A click outside every item keeps the menu open; a click on a disabled item still closes it
    // but returns "".
    if (hoverIndex_ == 0 || !IsClick) return {};
    Visible = false;
    const MenuItem& hit = items_[static_cast<size_t>(hoverIndex_)];
    return hit.bEnabled ? hit.strCaption : std::string();
}

// ---- how it looks ---------------------------------------------------------------------------------

void UI_clsMenu::Render() {
    if (!Visible) return;
    UIDevice->SetTexture(0, nullptr);
    if (backTexture_) {
        DrawSprite(backTexture_, 0, 0, static_cast<float>(width_), static_cast<float>(height_),
                   static_cast<float>(left_), static_cast<float>(top_), 1, 1, 0, -1, 0);
    } else if (UIRenderFlag != 0) {
        DrawQuad(backQuad_);
    }
    for (size_t i = 1; i < items_.size(); ++i) {
        const MenuItem& it = items_[i];
        DrawSprite(it.Texture, 0, 0, static_cast<float>(it.TextWidth), static_cast<float>(it.TextHeight),
                   static_cast<float>(it.TextX), static_cast<float>(it.TextY), 1, 1, 0, -1, 0);
    }
    // The bound check keeps a hover index that DeleteMenuItem left past the end from reading
    // outside items_.
    if (hoverIndex_ >= 1 && static_cast<size_t>(hoverIndex_) < items_.size()) {
        const MenuItem& it = items_[static_cast<size_t>(hoverIndex_)];
        SetQuadVertices(static_cast<float>(it.ItemLeft), static_cast<float>(it.ItemTop),
                        static_cast<float>(it.ItemWidth), static_cast<float>(it.ItemHeight), kHoverBar, kHoverBar,
                        kHoverBar, kHoverBar, markQuad_, 1, 1);
        UIDevice->SetTexture(0, nullptr);
        if (UIRenderFlag != 0) DrawQuad(markQuad_);
    }
}

// ---- how it is built ------------------------------------------------------------------------------

void UI_clsMenu::SetArguments(int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                              int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                              const std::string& strFontName, int16_t iFontSize, int32_t lngFontColor) {
    left_ = iLeft;
    top_ = iTop;
    width_ = iWidth;
    height_ = iHeight;
    iHorizontalMargin_ = iHorizontalMargin;
    iVerticalMargin_ = iVerticalMargin;
    iVerticalInterval_ = iVerticalInterval;
    strFontName_ = strFontName;
    iFontSize_ = iFontSize;
    lngFontColor_ = lngFontColor;
    // Read here, so Create and CreateEx set backTexture_ before they call this.
    backColor_ = backTexture_ ? kTexturedBack : kUntexturedBack;
    BuildBackQuad();
}

void UI_clsMenu::Create(const std::string& strBgPath, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                        int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                        const std::string& strFontName, int16_t iFontSize, int32_t lngFontColor) {
    // An empty path keeps whatever background the menu already has.
    if (!strBgPath.empty()) {
        TexturePtr texture = EnsureD3DX().CreateTextureFromFileEx(
            UIDevice, strBgPath, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
            D3DX_FILTER_NONE, D3DX_FILTER_NONE, static_cast<D3DCOLOR>(kBackKey), nullptr, nullptr);
        // On failure the menu is left as it was, since the texture is only stored after this
        // check.
        if (!texture) throw D3DError(D3DXERR_INVALIDDATA, "menu background not made from " + strBgPath);
        backTexture_ = std::move(texture);
    }
    SetArguments(iLeft, iTop, iWidth, iHeight, iHorizontalMargin, iVerticalMargin, iVerticalInterval, strFontName,
                 iFontSize, lngFontColor);
}

void UI_clsMenu::CreateEx(TexturePtr D3DTexture, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                          int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                          const std::string& strFontName, int16_t iFontSize, int32_t lngFontColor) {
    // A null D3DTexture leaves the menu untextured, drawn with the translucent quad.
    if (UIState.LogOn) SubTextureMemory(backTexture_);
    backTexture_ = std::move(D3DTexture);
    SetArguments(iLeft, iTop, iWidth, iHeight, iHorizontalMargin, iVerticalMargin, iVerticalInterval, strFontName,
                 iFontSize, lngFontColor);
}

void UI_clsMenu::BuildBackQuad() {
    SetQuadVertices(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(width_),
                    static_cast<float>(height_), backColor_, backColor_, backColor_, backColor_, backQuad_, 1, 1);
}

TexturePtr UI_clsMenu::RenderCaption(const std::string& caption, int32_t colour, int32_t& width,
                                     int32_t& height) const {
    return TextToTexture(caption, strFontName_, iFontSize_, colour, width, height, false, false, false, false, false,
                         kCaptionRim);
}

void UI_clsMenu::AddMenuItem(const std::string& strCaption, int16_t iWidth, int16_t iHeight) {
    // y is top + margin plus each existing height and interval: at top 100, margin 5, heights 20
    // and interval 4, a third item starts at 153.
    int16_t y = Int16(int64_t{top_} + iVerticalMargin_);
    for (size_t i = 1; i < items_.size(); ++i) y = Int16(int64_t{y} + items_[i].ItemHeight + iVerticalInterval_);
    MenuItem item;
    item.ItemLeft = left_ + iHorizontalMargin_;
    item.ItemTop = y;
    item.ItemWidth = iWidth;
    item.ItemHeight = iHeight;
    item.strCaption = strCaption;
    item.Texture = RenderCaption(strCaption, lngFontColor_, item.TextWidth, item.TextHeight);
    // Captions are left-aligned and centred vertically: an item 20 high with text 14 high puts the
    // text 3 pixels down.
    item.TextX = item.ItemLeft;
    item.TextY = num::CLng((static_cast<double>(iHeight) - item.TextHeight) / 2 + item.ItemTop);
    item.bEnabled = true;
    items_.push_back(std::move(item));
}

void UI_clsMenu::Delete() {
    for (size_t i = 1; i < items_.size(); ++i) {
        if (UIState.LogOn) SubTextureMemory(items_[i].Texture);
        items_[i].Texture.reset();
    }
    backTexture_.reset();
    // Back to the single placeholder, ready for new items in the same layout.
    items_.assign(1, MenuItem{});
}
