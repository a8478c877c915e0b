// List view: a page picture, possibly taller than the view, shown through the
// view's window and scrolled in steps of 6 pixels by a vertical scroll bar
// right of the view. Keyed items lie on the page: a picture at a page
// position and size, an optional text label, a tooltip text, a sprite colour
// and a state the application keeps with it. MouseIn reports hover, press and
// click on an item, shows the item's tooltip beside it while the pointer
// rests on it, and keeps the key of the item last pressed or clicked in
// RetValue.
//
// Items are expected in ascending order of Top: the items that overlap the
// view are one index range (FirstVisible..LastVisible), laid out lazily.
//
// Members return a status: 0, or the number of the run-time error that
// stopped them (what they did before stays done); they never raise. Keyed
// members act on the first item with the key and do nothing without one.
//
// Sections: records | UI_clsListView: state and input | items | how it looks |
//           how it is built | private
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsScrollBar;
class UI_clsToolTip;
struct FIBITMAP;

// ---- records ---------------------------------------------------------------------------------

// One item picture or one item label.
struct ListViewItem {
    std::string Text;         // labels: the label text
    std::string ToolTipText;  // items
    std::string Key;          // items
    TextureInfo Tex;
    int16_t State = 0;  // items: the application's value
    int32_t Color = 0;  // sprite colour (labels: also the text colour)
    int32_t Left = 0, Top = 0;  // on the page
    int32_t Width = 0, Height = 0;
    // The visible part, computed by the layout.
    int32_t DrawY = 0;
    int32_t SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
};

namespace listview {
// MouseIn's results.
constexpr int32_t kNothing = 0;
constexpr int32_t kHover = 1;
constexpr int32_t kPressed = 2;
constexpr int32_t kClick = 3;
// The page scrolls in steps of this many pixels.
constexpr int32_t kScrollStep = 6;
// The scene the tooltip is kept inside.
constexpr int32_t kSceneWidth = 1024, kSceneHeight = 728;
// Picture texels of this colour are transparent.
constexpr int32_t kColorKey = static_cast<int32_t>(0xFFFF00FFu);
}  // namespace listview

// ---- UI_clsListView ---------------------------------------------------------------------------

class UI_clsListView {
public:
    UI_clsListView();
    ~UI_clsListView();
    UI_clsListView(const UI_clsListView&) = delete;
    UI_clsListView& operator=(const UI_clsListView&) = delete;

    // ---- state and input ----

    // A changed value re-places the bar and re-clips the visible items.
    int32_t Left() const { return left_; }
    int32_t Left(int32_t value);
    int32_t Top() const { return top_; }
    int32_t Top(int32_t value);
    int32_t Height() const { return height_; }
    int32_t Height(int32_t value);
    // The full width, the bar's included; the let stores the view's width only.
    int32_t Width();
    void Width(int32_t value) { width_ = value; }

    // Pointer in device pixels; the result is one of listview:: (also
    // kNothing when a run-time error stopped it).
    int32_t MouseIn(int32_t x, int32_t y, bool MouseDown, bool IsClick);

    // ---- items ----

    int32_t LoadPicture(const std::string& FilePath, int32_t Width, int32_t Height);
    int32_t LoadPictureEx(TexturePtr Texture, int32_t Width, int32_t Height);
    int32_t AddItem(const std::string& FilePath, const std::string& itemkey, const std::string& tooltiptext,
                    int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t TextureColor);
    int32_t AddItemEx(TexturePtr Texture, const std::string& itemkey, const std::string& tooltiptext, int32_t Left,
                      int32_t Top, int32_t Width, int32_t Height, int32_t TextureColor);
    // A Left above 0 places the label there; otherwise in the item's lower
    // right corner (1 pixel from its right edge, 2 from its bottom).
    int32_t SetItemText(const std::string& itemkey, const std::string& Text, int32_t Left, int32_t Top,
                        int16_t TextSize, int32_t TextColor);
    // Left, Top, Width and Height replace the stored values only when above 0.
    int32_t SetItemTexture(const std::string& itemkey, const std::string& FilePath, int32_t Left, int32_t Top,
                           int32_t Width, int32_t Height, int32_t TextureColor);
    int32_t SetItemTextureEx(const std::string& itemkey, TexturePtr Texture, int32_t Left, int32_t Top,
                             int32_t Width, int32_t Height, int32_t TextureColor);
    int32_t SetItemTextureColor(const std::string& itemkey, int32_t Color);
    int32_t SetItemToolTipText(const std::string& itemkey, const std::string& Text);
    TexturePtr GetItemTexture(const std::string& itemkey) const;
    int16_t GetItemState(const std::string& itemkey) const;
    int32_t SetItemState(const std::string& itemkey, int16_t newState);
    // First item with the key from 1 upwards; 0 when none.
    int16_t FindIndex(const std::string& itemkey) const;
    // Drops the tooltip texts and the label pictures; items stay.
    int32_t Clear();

    // ---- how it looks ----

    int32_t Render();

    // ---- how it is built ----

    // The bar from four image files (up, down, thumb, track).
    int32_t Create(const std::string& ScrollTop, const std::string& ScrollBot, const std::string& ScrollMid,
                   const std::string& ScrollSlot, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
    // The bar from four bitmaps, which stay the caller's; TipBackground (kept
    // by the caller, may be null) is the tooltip's background picture.
    int32_t CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot,
                     int32_t Left, int32_t Top, int32_t Width, int32_t Height, FIBITMAP* TipBackground);
    int32_t CreateFromSkin(const std::string& SkinName, const std::string& UpName, const std::string& DownName,
                           const std::string& RollName, const std::string& SlotName, int32_t Left, int32_t Top,
                           int32_t Width, int32_t Height, FIBITMAP* TipBackground);
    // Releases the page, the items, the bar and the tooltip; the view shows
    // an empty page until it is filled again.
    int32_t Delete();

    // ---- plain stored properties ----

    bool Visible = false;
    std::string RetValue;  // key of the item last pressed or clicked

    // ---- read-only views (owners and tests) ----

    const std::vector<ListViewItem>& Items() const { return items_; }
    const std::vector<ListViewItem>& Labels() const { return labels_; }
    const TextureInfo& Background() const { return background_; }
    int16_t FirstVisible() const { return firstVisible_; }
    int16_t LastVisible() const { return lastVisible_; }
    int32_t ScrollOffset() const { return scrollOffset_; }
    bool LayoutValid() const { return layoutValid_; }
    UI_clsScrollBar& VScroll();
    UI_clsToolTip& Tip();

private:
    // The item with the key, or nullptr.
    ListViewItem* Keyed(const std::string& itemkey);
    void Construct(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
    void StyleTip(FIBITMAP* background, bool ownFont);
    void PlaceBar();
    void ScrollOverPage(int32_t pageHeight);
    void LayoutItems();
    void Clip(ListViewItem& e) const;
    void PlaceItems();
    void ShowTip(const ListViewItem& item);
    void AppendItem(TextureInfo picture, const std::string& itemkey, const std::string& tooltiptext, int32_t Left,
                    int32_t Top, int32_t Width, int32_t Height, int32_t TextureColor);
    void ReplacePicture(ListViewItem& item, TextureInfo picture, int32_t Left, int32_t Top, int32_t Width,
                        int32_t Height, int32_t TextureColor);
    static void Release(TextureInfo& tex);

    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t firstVisible_ = 0, lastVisible_ = 0;
    int32_t scrollOffset_ = 0;
    std::vector<ListViewItem> items_ = std::vector<ListViewItem>(1);
    std::vector<ListViewItem> labels_ = std::vector<ListViewItem>(1);
    TextureInfo background_;
    std::unique_ptr<UI_clsScrollBar> vScroll_;
    std::unique_ptr<UI_clsToolTip> tip_;
    bool layoutValid_ = false;
};
