// List view: page picture, keyed items and labels, lazy layout and clipping,
// drawing, pointer with the item tooltip, construction and teardown.
//
// Sections: helpers | owned objects | geometry | items | layout and clipping |
//           drawing | pointer | construction and teardown
#include "ui/lists/UI_clsListView.h"

#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/lists/MemberStatus.h"
#include "ui/richtext/UI_clsToolTip.h"

using member_status::Run;
using member_status::To16;

// ---- helpers -------------------------------------------------------------------------------

namespace {

// Draws a scrolling page picture with keyed picture items on it, each paired with an optional text
// label at the same index in labels_, and reports which item the pointer presses, clicks or
// hovers. Lookups start at index 1 and return 0 for a missing key. Edits only mark layoutValid_
// false; Render then runs LayoutItems, which derives the visible index range from the bar and
// clips each visible entry to the view. MouseIn hit-tests those clipped rectangles and drives the
// tooltip. The Create variants build the bar and the tip, and Delete releases everything.
int32_t To32(int64_t v) {
    // Geometry sums are formed in 64 bits and narrowed here, so an out-of-range result throws
    // kErrOverflow instead of wrapping.
    if (v < INT32_MIN || v > INT32_MAX) throw RuntimeError(kErrOverflow);
    return static_cast<int32_t>(v);
}

// A label's text is drawn without rim; this is the rim colour it would have.
constexpr int32_t kLabelRimColor = static_cast<int32_t>(0xFF373737u);

}  // namespace

UI_clsListView::UI_clsListView() = default;

// Destruction goes through Delete, which releases every texture along with the bar and the tip.
UI_clsListView::~UI_clsListView() { Delete(); }

void UI_clsListView::Release(TextureInfo& tex) {
    // The texture's memory leaves the log tally while the texture still exists; the reset comes
    // after.
    if (UIState.LogOn) SubTextureMemory(tex.Texture);
    tex.Texture.reset();
}

// ---- owned objects ---------------------------------------------------------------------------

UI_clsScrollBar& UI_clsListView::VScroll() {
    // The bar is made on first use, so geometry and Width work before Create. A call after Delete
    // makes a fresh bar that has not been created.
    if (!vScroll_) vScroll_ = std::make_unique<UI_clsScrollBar>();
    return *vScroll_;
}

UI_clsToolTip& UI_clsListView::Tip() {
    if (!tip_) tip_ = std::make_unique<UI_clsToolTip>();
    return *tip_;
}

// ---- geometry --------------------------------------------------------------------------------

int32_t UI_clsListView::Left(int32_t value) {
    return Run([&] {
        // The change is tested before storing, so an unchanged value does not re-place the bar or
        // re-clip the visible entries.
        const bool changed = value != left_;
        left_ = value;
        if (changed) PlaceItems();
    });
}

int32_t UI_clsListView::Top(int32_t value) {
    return Run([&] {
        const bool changed = value != top_;
        top_ = value;
        if (changed) PlaceItems();
    });
}

int32_t UI_clsListView::Height(int32_t value) {
    return Run([&] {
        const bool changed = value != height_;
        height_ = value;
        if (changed) PlaceItems();
    });
}

// width_ excludes the bar, so the bar's width is added here.
int32_t UI_clsListView::Width() { return width_ + VScroll().Width(); }

void UI_clsListView::PlaceBar() {
    UI_clsScrollBar& bar = VScroll();
    // The bar sits at the right edge of the page area and takes the view's vertical extent.
    bar.Left(To32(int64_t{left_} + width_));
    bar.Top(top_);
    bar.Height(height_);
}

// ---- items -----------------------------------------------------------------------------------

int16_t UI_clsListView::FindIndex(const std::string& itemkey) const {
    // Index 0 is never matched, so 0 doubles as the not-found result; with duplicate keys, the
    // first one wins.
    for (size_t i = 1; i < items_.size(); ++i)
        if (items_[i].Key == itemkey) return static_cast<int16_t>(i);
    return 0;
}

ListViewItem* UI_clsListView::Keyed(const std::string& itemkey) {
    const int16_t i = FindIndex(itemkey);
    // The pointer into items_ is valid only until items_ grows or is reassigned.
    return i == 0 ? nullptr : &items_[static_cast<size_t>(i)];
}

// The bar's range over a page of that height, in scroll steps; the new page
// texture is counted.
void UI_clsListView::ScrollOverPage(int32_t pageHeight) {
    UI_clsScrollBar& bar = VScroll();
    // Max is the page's overhang in steps, truncated. With a step of 20, a 1000-high page in a
    // 400-high view gives 30. A page no taller than the view gives 0 or less, and LayoutItems then
    // leaves scrollOffset_ alone, because it reads the bar only when Max exceeds 1.
    bar.Max(To16((int64_t{pageHeight} - height_) / listview::kScrollStep));
    // Value starts at 0, except when Max is exactly 1.
    bar.Value(bar.Max() == 1 ? int16_t{1} : int16_t{0});
    bar.WheelValue(listview::kScrollStep);
    bar.ChangePerClick = listview::kScrollStep;
    if (UIState.LogOn) AddTextureMemory(background_.Texture);
}

int32_t UI_clsListView::LoadPicture(const std::string& FilePath, int32_t Width, int32_t Height) {
    (void)Width;  // the page is drawn at the loaded picture's width
    return Run([&] {
        // The loaded TextureInfo replaces the page, width included, while the scroll range follows
        // the Height argument.
        background_ = LoadTextureFromFile(FilePath, UIDevice, listview::kColorKey);
        ScrollOverPage(Height);
    });
}

int32_t UI_clsListView::LoadPictureEx(TexturePtr Texture, int32_t Width, int32_t Height) {
    return Run([&] {
        // The old page's memory leaves the tally before the handle is replaced; ScrollOverPage
        // counts the new one.
        if (UIState.LogOn) SubTextureMemory(background_.Texture);
        background_.Texture = std::move(Texture);
        // Render uses this Width as the source width of the page.
        background_.Width = Width;
        background_.Height = Height;
        ScrollOverPage(Height);
    });
}

void UI_clsListView::AppendItem(TextureInfo picture, const std::string& itemkey, const std::string& tooltiptext,
                                int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t TextureColor) {
    // Fills the entry the caller has just appended to items_, beside the matching empty entry in
    // labels_, and marks the layout stale so the next Render clips it.
    ListViewItem& item = items_.back();
    item.Tex = std::move(picture);
    item.Left = Left;
    item.Top = Top;
    item.Width = Width;
    item.Height = Height;
    item.ToolTipText = tooltiptext;
    item.Key = itemkey;
    item.Color = TextureColor;
    layoutValid_ = false;
}

int32_t UI_clsListView::AddItem(const std::string& FilePath, const std::string& itemkey,
                                const std::string& tooltiptext, int32_t Left, int32_t Top, int32_t Width,
                                int32_t Height, int32_t TextureColor) {
    return Run([&] {
        // The current count passes through To16 before either array grows. Its result is unused,
        // so only that check matters, since indices are int16_t.
        To16(static_cast<int64_t>(items_.size()));
        // Both Add methods grow items_ and labels_ together, keeping each label at its item's
        // index.
        items_.emplace_back();
        labels_.emplace_back();
        AppendItem(LoadTextureFromFile(FilePath, UIDevice, listview::kColorKey), itemkey, tooltiptext, Left, Top,
                   Width, Height, TextureColor);
    });
}

int32_t UI_clsListView::AddItemEx(TexturePtr Texture, const std::string& itemkey, const std::string& tooltiptext,
                                  int32_t Left, int32_t Top, int32_t Width, int32_t Height, int32_t TextureColor) {
    return Run([&] {
        To16(static_cast<int64_t>(items_.size()));
        items_.emplace_back();
        labels_.emplace_back();
        if (UIState.LogOn) AddTextureMemory(Texture);
        TextureInfo picture;
        picture.Texture = std::move(Texture);
        AppendItem(std::move(picture), itemkey, tooltiptext, Left, Top, Width, Height, TextureColor);
    });
}

int32_t UI_clsListView::SetItemText(const std::string& itemkey, const std::string& Text, int32_t Left, int32_t Top,
                                    int16_t TextSize, int32_t TextColor) {
    return Run([&] {
        const int16_t i = FindIndex(itemkey);
        // An unknown key, or a key with no label entry, leaves everything unchanged.
        if (i == 0 || static_cast<size_t>(i) >= labels_.size()) return;
        const ListViewItem& item = items_[static_cast<size_t>(i)];
        ListViewItem& label = labels_[static_cast<size_t>(i)];
        if (UIState.LogOn) SubTextureMemory(label.Tex.Texture);
        // label.Width and label.Height are handed to TextToTexture and then used below to place
        // the label.
        label.Tex.Texture = TextToTexture(Text, "宋体", TextSize, TextColor, label.Width, label.Height, false, false,
                                          false, false, false, kLabelRimColor);
        // A positive Left places the label at Left and Top as given, even when Top is 0. Otherwise
        // the label is tucked into the item's bottom-right corner: an item at Left 10, Top 10, 64
        // by 64, with a 20 by 12 label, puts it at Left 53, Top 60.
        if (Left > 0) {
            label.Left = Left;
            label.Top = Top;
        } else {
            label.Left = To32(int64_t{item.Left} + item.Width - label.Width - 1);
            label.Top = To32(int64_t{item.Top} + item.Height - label.Height - 2);
        }
        label.Color = TextColor;
        label.Text = Text;
        layoutValid_ = false;
    });
}

void UI_clsListView::ReplacePicture(ListViewItem& item, TextureInfo picture, int32_t Left, int32_t Top,
                                    int32_t Width, int32_t Height, int32_t TextureColor) {
    item.Tex = std::move(picture);
    // Only positive values replace the geometry, and 0 or less keeps the old value; the colour is
    // replaced in every case.
    if (Left > 0) item.Left = Left;
    if (Top > 0) item.Top = Top;
    if (Width > 0) item.Width = Width;
    if (Height > 0) item.Height = Height;
    item.Color = TextureColor;
    layoutValid_ = false;
}

int32_t UI_clsListView::SetItemTexture(const std::string& itemkey, const std::string& FilePath, int32_t Left,
                                       int32_t Top, int32_t Width, int32_t Height, int32_t TextureColor) {
    return Run([&] {
        ListViewItem* item = Keyed(itemkey);
        if (!item) return;
        ReplacePicture(*item, LoadTextureFromFile(FilePath, UIDevice, listview::kColorKey), Left, Top, Width, Height,
                       TextureColor);
    });
}

int32_t UI_clsListView::SetItemTextureEx(const std::string& itemkey, TexturePtr Texture, int32_t Left, int32_t Top,
                                         int32_t Width, int32_t Height, int32_t TextureColor) {
    return Run([&] {
        ListViewItem* item = Keyed(itemkey);
        if (!item) return;
        if (UIState.LogOn) {
            // The tally drops the old picture and adds the new one before the handle moves.
            SubTextureMemory(item->Tex.Texture);
            AddTextureMemory(Texture);
        }
        TextureInfo picture;
        picture.Texture = std::move(Texture);
        ReplacePicture(*item, std::move(picture), Left, Top, Width, Height, TextureColor);
    });
}

// Colour, tooltip text and state are not used by Clip, so these setters leave layoutValid_
// unchanged. An unknown key is ignored, and 0 is returned either way.
int32_t UI_clsListView::SetItemTextureColor(const std::string& itemkey, int32_t Color) {
    if (ListViewItem* item = Keyed(itemkey)) item->Color = Color;
    return 0;
}

int32_t UI_clsListView::SetItemToolTipText(const std::string& itemkey, const std::string& Text) {
    if (ListViewItem* item = Keyed(itemkey)) {
        item->ToolTipText = Text;
    }
    return 0;
}

TexturePtr UI_clsListView::GetItemTexture(const std::string& itemkey) const {
    const int16_t i = FindIndex(itemkey);
    return i == 0 ? nullptr : items_[static_cast<size_t>(i)].Tex.Texture;
}

int16_t UI_clsListView::GetItemState(const std::string& itemkey) const {
    const int16_t i = FindIndex(itemkey);
    // An unknown key gives 0, the same result as an item whose State is 0.
    return i == 0 ? int16_t{0} : items_[static_cast<size_t>(i)].State;
}

int32_t UI_clsListView::SetItemState(const std::string& itemkey, int16_t newState) {
    if (ListViewItem* item = Keyed(itemkey)) item->State = newState;
    return 0;
}

// Clears only the tooltip texts and the label textures. Pictures, keys, geometry and the label
// entries stay, and the layout is not marked stale.
int32_t UI_clsListView::Clear() {
    for (ListViewItem& item : items_) item.ToolTipText.clear();
    for (ListViewItem& label : labels_) Release(label.Tex);
    return 0;
}

// ---- layout and clipping ---------------------------------------------------------------------

void UI_clsListView::LayoutItems() {
    firstVisible_ = 0;
    lastVisible_ = 0;
    UI_clsScrollBar& bar = VScroll();
    // With Max of 1 or less, scrollOffset_ keeps its last value.
    if (bar.Max() > 1) scrollOffset_ = To32(int64_t{bar.Value()} * listview::kScrollStep);
    const int64_t viewBottom = int64_t{scrollOffset_} + height_;
    for (size_t i = 1; i < items_.size(); ++i) {
        const ListViewItem& item = items_[i];
        const int64_t bottom = int64_t{item.Top} + item.Height;
        // firstVisible_ is the first item whose bottom lies below the offset, and lastVisible_ is
        // the last item that overlaps the view; with the view at 100..400, an item at Top 90 with
        // Height 20 counts. Every entry between the two is clipped and drawn, overlapping or not.
        if (firstVisible_ == 0 && bottom > scrollOffset_) firstVisible_ = static_cast<int16_t>(i);
        if (item.Top < viewBottom && bottom > scrollOffset_) lastVisible_ = static_cast<int16_t>(i);
    }
    // The i > 0 test skips the loop when nothing was found, so index 0 is never clipped.
    for (int16_t i = firstVisible_; i <= lastVisible_ && i > 0; ++i) {
        Clip(At(items_, i));
        Clip(At(labels_, i));
    }
    layoutValid_ = true;
}

// The part of an entry inside the view; one cut at the top is not also cut at the bottom.
void UI_clsListView::Clip(ListViewItem& e) const {
    e.SrcX = 0;
    e.SrcY = 0;
    e.SrcW = e.Width;
    e.SrcH = e.Height;
    // By default the whole entry is drawn at its page position, moved up by the offset.
    e.DrawY = To32(int64_t{top_} + e.Top - scrollOffset_);
    const int64_t d = int64_t{scrollOffset_} - e.Top;
    // Cut at the top: offset 100 against Top 90, Height 20 gives SrcY 10, SrcH 10, drawn at top_.
    if (d > 0 && d < e.Height) {
        e.SrcY = static_cast<int32_t>(d);
        e.SrcH = static_cast<int32_t>(e.Height - d);
        e.DrawY = top_;
        return;
    }
    const int64_t over = int64_t{e.Top} + e.Height - (int64_t{scrollOffset_} + height_);
    // Cut at the bottom: offset 100 and height 300 against Top 380, Height 40 leave SrcH 20.
    if (over > 0) e.SrcH = To32(e.Height - over);
}

void UI_clsListView::PlaceItems() {
    // Re-places the bar and re-clips the range from the last layout without recomputing it, so a
    // move shifts DrawY at once.
    PlaceBar();
    for (int16_t i = firstVisible_; i <= lastVisible_ && i > 0; ++i) {
        Clip(At(items_, i));
        Clip(At(labels_, i));
    }
}

// ---- drawing ---------------------------------------------------------------------------------

int32_t UI_clsListView::Render() {
    return Run([&] {
        if (!Visible) return;
        // Pending edits are laid out here, once before drawing.
        if (!layoutValid_) LayoutItems();
        // The page is drawn from source row scrollOffset_ for the view's height, so the page and
        // the items scroll together.
        DrawSprite(background_.Texture, 0, static_cast<float>(scrollOffset_), static_cast<float>(background_.Width),
                   static_cast<float>(height_), static_cast<float>(left_), static_cast<float>(top_), 1, 1, 0,
                   static_cast<int32_t>(0xFFFFFFFFu), 0);
        // Each label is drawn after its item and so sits on top of it; the bar and the tip come
        // last.
        for (int16_t i = firstVisible_; i <= lastVisible_ && i > 0; ++i)
            for (const ListViewItem* e : {&At(items_, i), &At(labels_, i)})
                DrawSprite(e->Tex.Texture, static_cast<float>(e->SrcX), static_cast<float>(e->SrcY),
                           static_cast<float>(e->SrcW), static_cast<float>(e->SrcH),
                           static_cast<float>(int64_t{left_} + e->Left), static_cast<float>(e->DrawY), 1, 1, 0,
                           e->Color, 0);
        VScroll().Render();
        Tip().Render();
    });
}

// ---- pointer ---------------------------------------------------------------------------------

// The tooltip at the item's right edge, kept inside the scene. Setting the
// same text again after "" does not lay the tip out anew.
void UI_clsListView::ShowTip(const ListViewItem& item) {
    UI_clsToolTip& tip = Tip();
    // x is the right edge of the item's visible part.
    const int32_t x = To32(int64_t{left_} + item.Left + item.SrcW);
    tip.Left(static_cast<float>(x));
    tip.Top(static_cast<float>(item.DrawY));
    tip.text("");
    tip.Width(255);
    // Width 255 is set before the text, and the tip's width and height are read only after it.
    tip.text(item.ToolTipText);
    const float w = tip.Width(), h = tip.Height();
    // The tip is pulled back inside the scene vertically. If it runs past the right edge, it moves
    // left by its own width plus 30, to the item's other side.
    if (tip.Top() < 0) tip.Top(0);
    if (tip.Top() + h > listview::kSceneHeight) tip.Top(listview::kSceneHeight - h);
    if (tip.Left() + w > listview::kSceneWidth) tip.Left(tip.Left() - w - 30);
    tip.Visible = true;
}

int32_t UI_clsListView::MouseIn(int32_t x, int32_t y, bool MouseDown, bool IsClick) {
    // Any nonzero status from Run returns kNothing, whatever result was set.
    int32_t result = listview::kNothing;
    const int32_t status = Run([&] {
        if (!Visible || UIRenderFlag == 0) return;
        UI_clsScrollBar& bar = VScroll();
        const int16_t before = bar.Value();
        // The bar takes input only when Max exceeds 1. A changed value lays the items out at once,
        // so the hit test below uses the new positions.
        if (bar.Max() > 1) bar.MouseIn(x, y, IsClick, MouseDown);
        if (bar.Value() != before) LayoutItems();

        UI_clsToolTip& tip = Tip();
        // The test area includes the bar, and its edges count as inside. bar.MouseWheel then
        // serves as the inside flag for the item test.
        const bool outside = x < left_ || x > int64_t{left_} + width_ + bar.Width() || y < top_ ||
                             y > int64_t{top_} + height_;
        bar.MouseWheel = !outside;
        if (outside) {
            RetValue.clear();
            tip.Visible = false;
        }
        if (bar.MouseWheel) {
            for (int16_t i = firstVisible_; i <= lastVisible_ && i > 0; ++i) {
                const ListViewItem& item = At(items_, i);
                const int64_t x0 = int64_t{left_} + item.Left;
                // The comparisons are strict and use the clipped rectangle, so border pixels and
                // parts scrolled out of view do not hit. Labels are not tested.
                if (!(x0 < x && x < x0 + item.SrcW && item.DrawY < y && y < int64_t{item.DrawY} + item.SrcH)) continue;
                // MouseDown wins over IsClick when both are set, and the first item hit ends the
                // search.
                if (MouseDown || IsClick) {
                    RetValue = item.Key;
                    result = MouseDown ? listview::kPressed : listview::kClick;
                    tip.Visible = false;
                } else {
                    result = listview::kHover;
                    ShowTip(item);
                }
                break;
            }
        }
        // When nothing was hit, or the pointer is outside, the tip is hidden.
        if (result == listview::kNothing) tip.Visible = false;
    });
    return status == 0 ? result : listview::kNothing;
}

// ---- construction and teardown ---------------------------------------------------------------

void UI_clsListView::Construct(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    Visible = true;
    left_ = Left;
    top_ = Top;
    width_ = Width;
    height_ = Height;
    // The bar is placed from the new geometry.
    PlaceBar();
}

void UI_clsListView::StyleTip(FIBITMAP* background, bool ownFont) {
    UI_clsToolTip& tip = Tip();
    // ownFont is true only for CreateEx and CreateFromSkin, which also pass their own tip
    // background.
    tip.Create(nullptr, 0, 0, background);
    tip.FillColor(static_cast<int32_t>(D3DColorARGB(255, 0, 0, 0)));
    tip.SetTransparency(200);
    tip.FrameColor(static_cast<int32_t>(0xFFE5BD26u));
    tip.fontSize(9);
    if (ownFont) {
        tip.FontName("新宋体");
        tip.IsPointFont = true;
        tip.IsRimFont = false;
    }
    tip.Visible = false;
}

int32_t UI_clsListView::Create(const std::string& ScrollTop, const std::string& ScrollBot,
                               const std::string& ScrollMid, const std::string& ScrollSlot, int32_t Left, int32_t Top,
                               int32_t Width, int32_t Height) {
    return Run([&] {
        // The bar is created before Construct places it.
        VScroll().Create(ScrollTop, ScrollBot, ScrollMid, ScrollSlot, 0, false);
        Construct(Left, Top, Width, Height);
        StyleTip(nullptr, false);
    });
}

int32_t UI_clsListView::CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot,
                                 int32_t Left, int32_t Top, int32_t Width, int32_t Height, FIBITMAP* TipBackground) {
    return Run([&] {
        VScroll().CreateEx(ScrollTop, ScrollBot, ScrollMid, ScrollSlot, 0);
        Construct(Left, Top, Width, Height);
        StyleTip(TipBackground, true);
    });
}

int32_t UI_clsListView::CreateFromSkin(const std::string& SkinName, const std::string& UpName,
                                       const std::string& DownName, const std::string& RollName,
                                       const std::string& SlotName, int32_t Left, int32_t Top, int32_t Width,
                                       int32_t Height, FIBITMAP* TipBackground) {
    return Run([&] {
        VScroll().CreateFromSkin(SkinName, UpName, DownName, RollName, SlotName, 0);
        Construct(Left, Top, Width, Height);
        StyleTip(TipBackground, true);
    });
}

int32_t UI_clsListView::Delete() {
    return Run([&] {
        Release(background_);
        // The bar and the tip are deleted and dropped; VScroll and Tip make fresh ones on their
        // next use.
        if (vScroll_) vScroll_->Delete();
        vScroll_.reset();
        if (tip_) tip_->Delete();
        tip_.reset();
        for (ListViewItem& item : items_) Release(item.Tex);
        for (ListViewItem& label : labels_) Release(label.Tex);
        // Both arrays go back to a single empty entry, which FindIndex skips, so every key misses
        // afterwards.
        items_.assign(1, ListViewItem{});
        labels_.assign(1, ListViewItem{});
        // The visible range named the dropped items: nothing is visible until the next layout.
        firstVisible_ = 0;
        lastVisible_ = 0;
        layoutValid_ = false;
    });
}
