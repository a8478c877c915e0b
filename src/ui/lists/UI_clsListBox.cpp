// Sections: helpers | inner objects | properties | items | columns | sort |
//           clearing and deleting | construction
#include "ui/lists/UI_clsListBox.h"
#include "ui/lists/MemberStatus.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/Text.h"
#include "platform/CodePage.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"

// ---- helpers ---------------------------------------------------------------------------------

namespace {

using member_status::To16;

// All 32 bits set, so as an ARGB value this is 0xFFFFFFFF: alpha 255 with full red, green and
// blue.
constexpr int32_t kOpaqueWhite = -1;
constexpr int32_t kOpaqueBlack = D3DColorARGB(255, 0, 0, 0);
// Width and Height never go below this many pixels.
constexpr int32_t kMinSide = 48;
constexpr int32_t kCheckBoxClear = 73, kCheckBoxSet = 74;
constexpr int kButtonStyles = 165;

// Truncating integer division that raises a run-time error for a zero divisor. For example, a
// height of 60 and rows of 16 give 3, because 3.75 is cut down.
int16_t Quotient16(int32_t a, int32_t b) {
    if (b == 0) throw RuntimeError(kErrDivisionByZero);
    return To16(a / b);
}

}  // namespace

// Only the first character counts, so texts that share it get equal keys. A double-byte code is
// read big-endian and then as signed, so a lead byte of 0x80 or more gives a negative key. For
// example, bytes 0xB0 0xA1 give 0xB0A1, which is -20319. A one-byte code gives 0..255, so those
// texts sort after every negative key.
int32_t ListSortKey(const std::string& text) {
    // INT32_MIN is below every 16-bit key, so empty texts come first.
    if (text.empty()) return INT32_MIN;
    const std::string gbk = platform::Utf8ToGbk(text::FromChar(text::ToChars(text)[0]));
    if (gbk.size() >= 2)
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(gbk[0]) << 8 |
                                                          static_cast<uint8_t>(gbk[1])));
    // A conversion that yields no bytes keys as 0.
    return gbk.empty() ? 0 : static_cast<uint8_t>(gbk[0]);
}

// ---- inner objects --------------------------------------------------------------------------------

UI_clsListBox::UI_clsListBox() = default;

// Delete's status is discarded here.
UI_clsListBox::~UI_clsListBox() { Delete(); }

// Created on first use, and again after Delete has reset it. This means any member that touches
// the bar revives it.
UI_clsScrollBar& UI_clsListBox::ScrollBar() {
    if (!scrollBar_) scrollBar_ = std::make_unique<UI_clsScrollBar>();
    return *scrollBar_;
}

UI_clsFont& UI_clsListBox::ListFont() {
    if (!listFont_) listFont_ = std::make_unique<UI_clsFont>();
    return *listFont_;
}

// Asking for the name creates the scroll bar if there is none yet.
std::string UI_clsListBox::ScrollBarName() { return ScrollBar().ScrollBarName(); }

// ---- properties --------------------------------------------------------------------------------------

void UI_clsListBox::Active(bool value) {
    active_ = value;
    // Toggling the list always drops the selection, whichever way it goes.
    selectedItem_ = 0;
}

// The four corner colours go into the background vertices at the list's current position and size.
void UI_clsListBox::PlaceQuad(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    SetQuadVertices(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(width_),
                    static_cast<float>(height_), c0, c1, c2, c3, backgroundImage_.Vertex, 1, 1);
}

// The existing corner colours are read back, so moving or resizing keeps the colour set by
// AlphaColor.
void UI_clsListBox::PlaceQuadKeepingColours() {
    const UIVertex* v = backgroundImage_.Vertex;
    PlaceQuad(v[0].Color, v[1].Color, v[2].Color, v[3].Color);
}

void UI_clsListBox::CountRows() { visibleRows_ = Quotient16(height_, itemHeight_); }

// When not every item fits, the list shows its last rows and the bar can reach the first.
bool UI_clsListBox::OverflowRule() {
    // When every item fits, this returns false and leaves the bar as it was; it never hides the
    // bar. With 10 items and 4 rows, the top item index becomes 6, so the rows show items 7..10.
    if (visibleRows_ >= Count()) return false;
    ScrollBar().Visible(true);
    firstCurCount_ = To16(Count() - visibleRows_);
    ScrollBar().Max(firstCurCount_);
    return true;
}

int32_t UI_clsListBox::Left(int32_t value) {
    return member_status::Run([&] {
        // An unchanged value skips rebuilding the quad.
        if (value == left_) return;
        left_ = value;
        PlaceQuadKeepingColours();
        // The bar sits flush against the right edge: its left is left + width - bar width.
        ScrollBar().Left(left_ + width_ - ScrollBar().Width());
    });
}

int32_t UI_clsListBox::Top(int32_t value) {
    return member_status::Run([&] {
        if (value == top_) return;
        top_ = value;
        PlaceQuadKeepingColours();
        // The 4-pixel offset pairs with the bar height of Height - 8, leaving a 4-pixel margin
        // above and below.
        ScrollBar().Top(top_ + 4);
    });
}

int32_t UI_clsListBox::Width(int32_t value) {
    return member_status::Run([&] {
        // This compares before clamping, unlike Height. Setting 30 twice therefore reruns the
        // placement both times, because the stored value is 48.
        if (value == width_) return;
        width_ = std::max(value, kMinSide);
        PlaceQuadKeepingColours();
        ScrollBar().Left(left_ + width_ - ScrollBar().Width());
    });
}

int32_t UI_clsListBox::Height(int32_t value) {
    return member_status::Run([&] {
        // Clamping comes first, so a repeated too-small value returns early.
        value = std::max(value, kMinSide);
        if (value == height_) return;
        height_ = value;
        // Rows are recounted before the overflow rule, which needs the new row count.
        CountRows();
        PlaceQuadKeepingColours();
        ScrollBar().Height(height_ - 8);
        OverflowRule();
    });
}

int32_t UI_clsListBox::ItemHeight(int16_t value) {
    return member_status::Run([&] {
        // A zero is stored, and then CountRows raises division by zero. Run reports that as the
        // status, and the rows keep their old count.
        itemHeight_ = value;
        CountRows();
        OverflowRule();
    });
}

// Row height and sample glyph size from "我" in the item font.
void UI_clsListBox::MeasureFont() {
    // The row height is the sample glyph's height plus 4. For example, a 12-pixel glyph gives
    // 16-pixel rows.
    charHeight_ = ListFont().Compute_Y("我", fontName_, fontSize_, 0, 0, 0, 0);
    charWidth_ = ListFont().Compute_X("我", fontName_, fontSize_, 0, 0, 0, 0);
    itemHeight_ = To16(int32_t{charHeight_} + 4);
}

// After a font change: rows measured and counted again, then the overflow rule.
bool UI_clsListBox::Remeasure() {
    // Measuring must come first: CountRows divides by the new item height.
    MeasureFont();
    CountRows();
    return OverflowRule();
}

int32_t UI_clsListBox::FontName(const std::string& value) {
    return member_status::Run([&] {
        fontName_ = value;
        // The overflow result is ignored here. fontSize uses it to move the bar.
        Remeasure();
    });
}

int32_t UI_clsListBox::fontSize(int16_t value) {
    return member_status::Run([&] {
        fontSize_ = value;
        // After a font change that overflows, the thumb goes to the end. This matches
        // OverflowRule, which showed the last rows.
        if (Remeasure()) ScrollBar().Value(ScrollBar().Max());
    });
}

int32_t UI_clsListBox::FirstCurCount(int16_t value) {
    // An index outside 0..Count is silently ignored, and the status is always 0. The scroll bar is
    // not moved.
    if (value >= 0 && value <= Count()) firstCurCount_ = value;
    return 0;
}

int32_t UI_clsListBox::AlphaColor(int32_t value) {
    return member_status::Run([&] {
        alphaColor_ = value;
        // Transparency is mixed into the stored colour, and all four corners get the same result.
        const int32_t c = MakeARGB(transparency_, alphaColor_);
        PlaceQuad(c, c, c, c);
    });
}

int32_t UI_clsListBox::Sort(bool value) {
    return member_status::Run([&] {
        sort_ = value;
        // Turning sorting off leaves the current order as it is.
        if (value) SortTexts();
    });
}

int32_t UI_clsListBox::SetTransparency(int16_t value) {
    return member_status::Run([&] {
        // The C++ remainder keeps the dividend's sign: 300 becomes 44, while -1 stays -1.
        transparency_ = static_cast<int16_t>(value % 256);
        // The inner call's status is raised again, so this outer call returns it instead of 0. The
        // stored alpha colour becomes the mixed value.
        const int32_t status = AlphaColor(MakeARGB(transparency_, alphaColor_));
        if (status != 0) throw RuntimeError(status);
    });
}

// ---- items -------------------------------------------------------------------------------------------

int32_t UI_clsListBox::add(const std::string& ItemText, int32_t IconResID, const std::string& Key, int32_t color) {
    return member_status::Run([&] {
        // Count is an int16_t taken from the text vector's size, so 32767 is the last count it can
        // hold.
        if (Count() == 32767) throw RuntimeError(kErrOverflow);
        // An icon index outside the resource table gives the item no icon.
        const int32_t icon =
            IconResID > 0 && static_cast<size_t>(IconResID) < ResTextures.size() ? IconResID : 0;
        // The text is pushed first. Count() below therefore already includes the new item, and n
        // is its 1-based index.
        itemTexts_.push_back(ItemText);
        if (icon > 0) LoadImageEntry(icon);
        // Rows grow to fit the tallest icon and never shrink here. Icon 0 is compared too.
        if (itemHeight_ < ResTextures.at(static_cast<size_t>(icon)).Height)
            itemHeight_ = To16(ResTextures[static_cast<size_t>(icon)].Height);
        const int16_t n = Count();
        // Element 0 is the column template, so item n needs n + 1 entries. The image for item n
        // sits at n - 1.
        itemData_.resize(static_cast<size_t>(n) + 1);
        itemImages_.resize(static_cast<size_t>(n));
        // Unless ShowItemNum has fixed a limit, the shown count follows the item count.
        if (!limitSet_) showLimit_ = n;
        // Other columns, the check mark and the build delay keep what this position held.
        ListItemInfo& item = itemData_[static_cast<size_t>(n)];
        item.ColumnColors.resize(static_cast<size_t>(columnCount_));
        item.ColumnTexts.resize(static_cast<size_t>(columnCount_));
        At(item.ColumnTexts, 0) = ItemText;
        At(item.ColumnColors, 0) = color;
        item.Key = Key;
        item.IconColor = kOpaqueWhite;
        item.Icon = To16(icon);
        // The bar first appears when the item count exceeds the visible rows. For example, the 5th
        // item with 4 rows sets Max to 1.
        if (n > visibleRows_) {
            ScrollBar().Visible(true);
            ScrollBar().Max(To16(n - visibleRows_));
            IsShowScrollBar = true;
        }
        // Each add scrolls back to the top, unlike OverflowRule, which shows the last rows.
        ScrollBar().Value(0);
        firstCurCount_ = 0;
        // A sorted list rebuilds every image through SortTexts. An unsorted list without columns
        // builds only the new item's image.
        if (sort_)
            SortTexts();
        else if (!hasColumns_)
            BuildItemImage(n);
    });
}

// The list emptied by a removal or a limit: its lines and texts start afresh.
void UI_clsListBox::ResetWhenEmpty() {
    // This runs whenever all items fit in the rows. Only a truly empty list loses its texts and
    // lines; otherwise only the top row resets.
    ScrollBar().Value(0);
    if (Count() == 0) {
        textLines_.assign(1, "");
        itemTexts_.clear();
    } else {
        firstCurCount_ = 0;
    }
}

int32_t UI_clsListBox::ReMove(int16_t Index) {
    return member_status::Run([&] {
        const int16_t count = Count();
        // An index outside 1..Count skips the removal, but the limit and scroll updates below
        // still run.
        if (Index >= 1 && Index <= count) {
            // Texts, colours, icon and key move up; check marks and build delays stay with their position.
            for (int16_t i = Index; i < count; ++i) {
                // Each slot takes the next one's data, and the last slot is then dropped. Removing
                // item 2 of 5 makes slots 2..4 take items 3..5, and slot 5 goes.
                ListItemInfo &to = At(itemData_, i), &from = At(itemData_, i + 1);
                to.ColumnTexts = from.ColumnTexts;
                to.ColumnColors = from.ColumnColors;
                to.IconColor = from.IconColor;
                to.Icon = from.Icon;
                to.Key = from.Key;
            }
            itemData_.pop_back();
            // The text vector is 0-based, unlike item indexes.
            itemTexts_.erase(itemTexts_.begin() + (Index - 1));
            RemoveItemImage(Index);
            selectedItem_ = 0;
        }
        // A fixed limit is pulled down so it never exceeds the count.
        if (Count() < showLimit_) showLimit_ = Count();
        if (Count() < visibleRows_) {
            ResetWhenEmpty();
        } else {
            ScrollBar().Max(To16(Count() - visibleRows_));
            // Max has shrunk by one, so the top row steps back too. With 10 items, 4 rows and top
            // 6, a removal gives Max 5 and top 5.
            if (firstCurCount_ > 0) --firstCurCount_;
        }
    });
}

std::string UI_clsListBox::list(int16_t Index) const {
    // Count and the item data size are checked separately, because the text and data vectors are
    // sized on their own.
    if (Index < 1 || Index > Count() || static_cast<size_t>(Index) >= itemData_.size()) return "";
    const auto& texts = itemData_[static_cast<size_t>(Index)].ColumnTexts;
    // This reads column 0 of the item data, not the text vector.
    return texts.empty() ? std::string() : texts[0];
}

int32_t UI_clsListBox::Selected(int16_t Index) {
    return member_status::Run([&] {
        // Only indexes above Count are refused, so 0 clears the selection.
        if (Index > Count()) return;
        selectedItem_ = Index;
        if (Index > visibleRows_) {
            // An item below the visible rows becomes the bottom row. With 4 rows, selecting 7 sets
            // the bar to 3, and the rows show items 4..7.
            ScrollBar().Value(To16(Index - visibleRows_));
            // The value is read back from the bar, so any limit the bar applies also applies to
            // the view.
            firstCurCount_ = ScrollBar().Value();
        } else {
            ScrollBar().Value(0);
            firstCurCount_ = 0;
        }
    });
}

// The hover row is 1-based. Row 2 with a top of 6 gives item 8.
int16_t UI_clsListBox::MoveItem() const { return hoverRow_ >= 1 ? To16(hoverRow_ + firstCurCount_) : 0; }


std::string UI_clsListBox::GetItemKey(int16_t Index, int32_t* status) const {
    // Index 0 reaches the column template in element 0.
    return member_status::Value<std::string>(status, [&] { return At(itemData_, Index).Key; });
}

int32_t UI_clsListBox::SetItemKey(int16_t Index, const std::string& NewString) {
    return member_status::Run([&] { At(itemData_, Index).Key = NewString; });
}

int16_t UI_clsListBox::GetCheckBoxValue(int16_t Index, int32_t* status) const {
    // Check marks belong to positions: removal and sorting leave them where they are.
    return member_status::Value<int16_t>(status, [&] { return At(itemData_, Index).Checked; });
}

int32_t UI_clsListBox::SetCheckBoxValue(int16_t Index, int16_t Value) {
    return member_status::Run([&] { At(itemData_, Index).Checked = Value; });
}

int32_t UI_clsListBox::SetIconColor(int16_t itemIndex, int32_t color) {
    return member_status::Run([&] { At(itemData_, itemIndex).IconColor = color; });
}

int32_t UI_clsListBox::SwitchItem(int16_t Item1, int16_t Item2) {
    return member_status::Run([&] {
        // Images, icon colour, icon, key and column texts are swapped. Column colours, check marks
        // and the plain text vector stay, so ItemTexts does not follow the swap.
        ListItemInfo &a = At(itemData_, Item1), &b = At(itemData_, Item2);
        TextureInfo &ia = At(itemImages_, Item1 - 1), &ib = At(itemImages_, Item2 - 1);
        std::swap(ia, ib);
        std::swap(a.IconColor, b.IconColor);
        std::swap(a.Icon, b.Icon);
        std::swap(a.Key, b.Key);
        for (size_t k = 0; k < a.ColumnColors.size(); ++k) std::swap(At(a.ColumnTexts, k), At(b.ColumnTexts, k));
    });
}

int32_t UI_clsListBox::ShowItemNum(int16_t itemnum) {
    return member_status::Run([&] {
        if (itemnum < 0 || itemnum > Count()) return;
        showLimit_ = itemnum;
        // Once a limit is set, add no longer moves it.
        limitSet_ = true;
        if (itemnum < visibleRows_) {
            // When the limit fits in the rows, a nonempty list only scrolls back to its top.
            ResetWhenEmpty();
        } else {
            ScrollBar().Visible(true);
            ScrollBar().Max(To16(itemnum - visibleRows_));
        }
    });
}

int32_t UI_clsListBox::AddItemIcon(TexturePtr iconTexture, int16_t Left, int16_t Width, int16_t Height) {
    return member_status::Run([&] {
        // Element 0 of the strip icons is a placeholder, so the first icon added becomes element
        // 1.
        stripIcons_.push_back(StripIconInfo{std::move(iconTexture), Left, Width, Height});
        hasStripIcons_ = true;
    });
}

int32_t UI_clsListBox::ClearItemIcon() {
    return member_status::Run([&] {
        // Texture memory is accounted only while UIState.LogOn. Element 0 is skipped, and
        // resize(1) then keeps only the placeholder.
        for (size_t k = 1; k < stripIcons_.size(); ++k)
            if (UIState.LogOn) SubTextureMemory(stripIcons_[k].Texture);
        stripIcons_.resize(1);
        hasStripIcons_ = false;
    });
}

// ---- columns -----------------------------------------------------------------------------------------

int32_t UI_clsListBox::ColumnsWidth() const {
    int32_t sum = 0;
    // Column 0 is left out, because its width is derived from the rest.
    for (int16_t k = 1; k < columnCount_; ++k) sum += At(columnWidths_, k);
    return sum;
}

void UI_clsListBox::RecomputeFirstColumnWidth() {
    // For example, a width of 200, a 16-pixel bar and columns of 60 and 40 give 84. The arithmetic
    // is done in 64 bits before narrowing.
    firstColumnWidth_ = To16(int64_t{width_} - ScrollBar().Width() - ColumnsWidth());
}

// Columns count up once per call whatever the index. Calling with 1, 2, … in order keeps the count
// one above the highest index. Only the template gains the new slots, and items added later copy
// them. The alignment argument is not read here.
int32_t UI_clsListBox::SetColumn(int16_t ColumnIndex, int16_t ColumnWidth, int16_t) {
    return member_status::Run([&] {
        if (ColumnIndex < 0) throw RuntimeError(kErrSubscript);
        hasColumns_ = true;
        const auto size = static_cast<size_t>(ColumnIndex) + 1;
        // Resizing to the index plus one can also shrink the widths.
        columnWidths_.resize(size);
        columnWidths_[size - 1] = ColumnWidth;
        ListItemInfo& tmpl = At(itemData_, 0);
        tmpl.ColumnColors.resize(size);
        tmpl.ColumnTexts.resize(size);
        columnCount_ = To16(columnCount_ + 1);
        RecomputeFirstColumnWidth();
    });
}

int32_t UI_clsListBox::AddColumnText(int16_t listindex, int16_t ColumnIndex, const std::string& ItemText,
                                     int32_t color) {
    return member_status::Run([&] {
        ListItemInfo& item = At(itemData_, listindex);
        At(item.ColumnTexts, ColumnIndex) = ItemText;
        // A colour of 0 means fontcolor. Unlike SetColumnText, the item's image is not rebuilt.
        At(item.ColumnColors, ColumnIndex) = color == 0 ? fontcolor : color;
    });
}

std::string UI_clsListBox::GetColumnText(int16_t listindex, int16_t ColumnIndex, int32_t* status) const {
    return member_status::Value<std::string>(status, [&] { return At(At(itemData_, listindex).ColumnTexts, ColumnIndex); });
}

int32_t UI_clsListBox::SetColumnText(int16_t listindex, int16_t ColumnIndex, const std::string& NewText) {
    return member_status::Run([&] {
        At(At(itemData_, listindex).ColumnTexts, ColumnIndex) = NewText;
        BuildItemImage(listindex);
    });
}

int32_t UI_clsListBox::SetColumnColor(int16_t listindex, int16_t ColumnIndex, int32_t color) {
    return member_status::Run([&] {
        At(At(itemData_, listindex).ColumnColors, ColumnIndex) = color;
        BuildItemImage(listindex);
    });
}

// The icon is stored as given, without the range check that add applies.
int32_t UI_clsListBox::SetColumnIcon(int16_t listindex, int16_t IconKey) {
    return member_status::Run([&] {
        At(itemData_, listindex).Icon = IconKey;
        BuildItemImage(listindex);
    });
}

int16_t UI_clsListBox::GetColumnWidth(int16_t Index, int32_t* status) const {
    return member_status::Value<int16_t>(status, [&]() -> int16_t {
        // An index at or past the stored widths gives 0.
        if (Index >= 0 && static_cast<size_t>(Index) >= columnWidths_.size()) return 0;
        // Column 0 is the width minus the other columns. This differs from the stored first-column
        // width, which also subtracts the scroll bar.
        if (Index == 0) return To16(int64_t{width_} - ColumnsWidth());
        return At(columnWidths_, Index);
    });
}

// ---- sort ------------------------------------------------------------------------------------------

namespace {

// In place over [low, high] by the first character's key; not stable.
void QuickSort(std::vector<std::string>& a, int32_t low, int32_t high) {
    if (high <= low) return;
    int32_t i = low, j = high;
    // The pivot is the middle element's key. Texts are compared only by key, so texts with the
    // same first character may trade places.
    const int32_t pivot = ListSortKey(a[static_cast<size_t>((low + high) / 2)]);
    while (i <= j) {
        while (ListSortKey(a[static_cast<size_t>(i)]) < pivot && i < high) ++i;
        while (ListSortKey(a[static_cast<size_t>(j)]) > pivot && j > low) --j;
        if (i <= j) {
            std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    if (low < j) QuickSort(a, low, j);
    if (i < high) QuickSort(a, i, high);
}

}  // namespace

// Sorts the texts only: keys, colours, icons and check marks stay with their position.
void UI_clsListBox::SortTexts() {
    const int16_t count = Count();
    // Lists with columns and empty lists are left as they are.
    if (count == 0 || hasColumns_) return;
    std::vector<std::string> texts = itemTexts_;
    QuickSort(texts, 0, count - 1);
    // Clear empties the text vector, frees the item images and drops the selection and hover. The
    // sorted copy then refills the texts.
    const int32_t status = Clear();
    if (status != 0) throw RuntimeError(status);
    for (int16_t i = 0; i < count; ++i) {
        itemTexts_.push_back(texts[static_cast<size_t>(i)]);
        // Only column 0 is rewritten, and each image is rebuilt from it.
        At(At(itemData_, i + 1).ColumnTexts, 0) = texts[static_cast<size_t>(i)];
        BuildItemImage(To16(i + 1));
    }
    if (count > visibleRows_) {
        ScrollBar().Visible(true);
        ScrollBar().Max(To16(count - visibleRows_));
    }
    // The sorted list is shown from its top.
    ScrollBar().Value(0);
    firstCurCount_ = 0;
}

// ---- clearing and deleting ------------------------------------------------------------------------------

void UI_clsListBox::ReleaseImage(TextureInfo& image) {
    // Memory is accounted only while logged on, but the texture is always dropped. Width and
    // height stay as they were.
    if (UIState.LogOn) SubTextureMemory(image.Texture);
    image.Texture.reset();
}

int32_t UI_clsListBox::Clear() {
    return member_status::Run([&] {
        // Count reads the text vector, so the list is empty from here on. Item data and image
        // slots stay, with their textures freed.
        itemTexts_.clear();
        textLines_.assign(1, "");
        selectedItem_ = 0;
        hoverRow_ = 0;
        ListFont().DrawText(textLines_, -1, 0, 0);
        for (TextureInfo& image : itemImages_) ReleaseImage(image);
    });
}

int32_t UI_clsListBox::Delete() {
    return member_status::Run([&] {
        textLines_.assign(1, "");
        jumpMatches_.assign(1, 0);
        // The font and scroll bar are reset after their own Delete, so the next use creates fresh
        // ones. Item data is kept.
        ReleaseImage(backgroundImage_);
        if (listFont_) listFont_->Delete();
        listFont_.reset();
        if (scrollBar_) scrollBar_->Delete();
        scrollBar_.reset();
        for (TextureInfo& image : itemImages_) ReleaseImage(image);
        // The strip icons keep their entries, but every texture past the placeholder is freed.
        for (size_t k = 1; k < stripIcons_.size(); ++k) {
            if (UIState.LogOn) SubTextureMemory(stripIcons_[k].Texture);
            stripIcons_[k].Texture.reset();
        }
    });
}

// ---- construction --------------------------------------------------------------------------------------------

// Resource pictures 73 (clear) and 74 (set) as the check boxes of a list
// made from files or textures.
void UI_clsListBox::LoadResourceCheckBoxes(int16_t checkBox) {
    LoadImageEntry(kCheckBoxClear);
    LoadImageEntry(kCheckBoxSet);
    // Type 1 reserves space at the left equal to picture 73's width. Type 2 only records that
    // width. Other values load the pictures and set nothing more.
    if (checkBox == 1) checkBoxLeftReserve_ = checkBoxWidth_ = At(ResTextures, kCheckBoxClear).Width;
    if (checkBox == 2) checkBoxWidth_ = At(ResTextures, kCheckBoxClear).Width;
}

// What every constructor sets once its scroll bar exists and its font, size
// and rows are known.
void UI_clsListBox::Construct(int16_t checkBox) {
    // The scroll bar's top and height below come from top_ and height_, so those must already be
    // set.
    active_ = true;
    Visible = true;
    firstCurCount_ = 0;
    hoverRow_ = 0;
    MoveColor = D3DColorARGB(32, 255, 200, 64);
    MoveColor1 = D3DColorARGB(255, 255, 200, 64);
    SelectColor = D3DColorARGB(32, 255, 150, 128);
    SelectColor1 = D3DColorARGB(255, 255, 150, 128);
    // Full opacity is used for later AlphaColor mixes.
    transparency_ = 255;
    ScrollBar().Top(top_ + 4);
    ScrollBar().Height(height_ - 8);
    ScrollBar().Value(0);
    // One column goes with two zero widths, at index 0 and index 1, ready for SetColumn(1, ...).
    // The item data shrinks to the template alone, while the text vector is left to the caller.
    columnCount_ = 1;
    ListItemInfo tmpl;
    tmpl.ColumnColors.resize(1);
    tmpl.ColumnTexts.resize(1);
    itemData_.assign(1, tmpl);
    columnWidths_.assign(2, 0);
    // A list built again starts without item images: none of them shows an item any more.
    for (TextureInfo& image : itemImages_) ReleaseImage(image);
    // The image vector returns to one empty slot.
    itemImages_.assign(1, TextureInfo{});
    CheckBoxType = checkBox;
}

// The rest of Create and CreateEx once the scroll bar exists: 宋体 at the
// given size (the rows measured at size 12 in both), a side x side list at
// (0, 0), resource check boxes.
void UI_clsListBox::ConstructPlain(int16_t size, int32_t side, int32_t AlphaColor, int16_t checkBox) {
    fontName_ = "宋体";
    fontSize_ = size;
    MeasureFont();
    // The row height is remeasured at size 12 and replaces MeasureFont's result. If that glyph is
    // 12 pixels tall, rows are 16, and a 60-pixel list shows 3.
    itemHeight_ = To16(int32_t{ListFont().Compute_Y("我", "宋体", 12, 0, 0, 0, 0)} + 4);
    left_ = top_ = 0;
    width_ = height_ = side;
    // Rows are counted only after the side and row height are known.
    CountRows();
    fontcolor = kOpaqueBlack;
    alphaColor_ = AlphaColor;
    Construct(checkBox);
    // The bar's left needs both its own width and the list's width.
    ScrollBar().Left(left_ + width_ - ScrollBar().Width());
    LoadResourceCheckBoxes(checkBox);
}

int32_t UI_clsListBox::Create(const std::string& TexScrollTop, const std::string& TexScrollBot,
                              const std::string& TexScrollMid, const std::string& TexScrollSlot,
                              const std::string& TexList, int32_t AlphaColor, int16_t checkBox) {
    return member_status::Run([&] {
        // The bar is built first, because ConstructPlain places it using its width.
        ScrollBar().Create(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0, false);
        ConstructPlain(12, 60, AlphaColor, checkBox);
        if (!TexList.empty()) {
            const TextureInfo loaded = LoadTextureFromFile(TexList, UIDevice, D3DColorARGB(255, 255, 0, 255));
            // Only the texture and its size are copied. The vertices are filled by the PlaceQuad
            // below.
            backgroundImage_.Texture = loaded.Texture;
            backgroundImage_.Width = loaded.Width;
            backgroundImage_.Height = loaded.Height;
        }
        PlaceQuad(alphaColor_, alphaColor_, alphaColor_, alphaColor_);
    });
}

int32_t UI_clsListBox::CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid,
                                FIBITMAP* TexScrollSlot, TexturePtr TexList, int32_t AlphaColor, int16_t checkBox) {
    return member_status::Run([&] {
        ScrollBar().CreateEx(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0);
        ConstructPlain(10, 48, AlphaColor, checkBox);
        // An empty texture keeps whatever background was there before.
        if (TexList) backgroundImage_.Texture = std::move(TexList);
        PlaceQuad(alphaColor_, alphaColor_, alphaColor_, alphaColor_);
    });
}

int32_t UI_clsListBox::CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                                      const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                                      const std::string& SB_ButtonSlotName, int32_t Width, int32_t Height,
                                      const std::string& BackGroundName, const std::string& CheckBoxName,
                                      const std::string& CheckBoxSelectName, int16_t CheckBoxType) {
    return member_status::Run([&] {
        skinName_ = SkinName;
        backGroundName_ = BackGroundName;
        checkBoxName_ = CheckBoxName;
        checkBoxSelectName_ = CheckBoxSelectName;
        ScrollBar().CreateFromSkin(SkinName, SB_ButtonUpName, SB_ButtonDownName, SB_ButtonRollName,
                                   SB_ButtonSlotName, 0);
        // A font or size set before this call is kept. The defaults apply only when unset.
        if (fontName_.empty()) fontName_ = "宋体";
        if (fontSize_ == 0) fontSize_ = 9;
        MeasureFont();
        // Width and height are not clamped to 48 here.
        width_ = Width;
        height_ = Height;
        // Without a background, 8 pixels are held back. A height of 100 with 16-pixel rows gives 5
        // rows without a background and 6 with one.
        visibleRows_ = Quotient16(BackGroundName.empty() ? height_ - 8 : height_, itemHeight_);
        if (fontcolor == 0) fontcolor = kOpaqueBlack;
        alphaColor_ = kOpaqueWhite;
        // The texts are cleared here, because Construct resets the item data but not the texts.
        itemTexts_.clear();
        Construct(CheckBoxType);
        // The bar sits one pixel further left than in the plain constructors.
        ScrollBar().Left(left_ + width_ - ScrollBar().Width() - 1);
        if (!BackGroundName.empty() || !CheckBoxName.empty()) {
            // Every skin of the name is visited; the last one wins.
            for (size_t s = 0; s < Skins.size(); ++s) {
                if (Skins[s].Name != SkinName) continue;
                skinIndex_ = To16(static_cast<int64_t>(s));
                SkinInfo& skin = Skins[s];
                // Entry 0 of the skin's other pictures is not searched.
                for (size_t i = 1; i < skin.Others.size(); ++i) {
                    if (BackGroundName.empty() || skin.Others[i].Name != BackGroundName) continue;
                    engine::FiBitmap composed = ComposeNineSlice(skin.Others[i], width_, height_);
                    // The old background's memory is released before it is replaced.
                    ReleaseImage(backgroundImage_);
                    backgroundImage_.Texture =
                        DibToTexture(composed.Get(), backgroundImage_.Width, backgroundImage_.Height);
                }
                // Indices 0 through kButtonStyles inclusive are checked, and the last matching
                // style wins.
                for (int i = 0; i <= kButtonStyles; ++i) {
                    const std::string& name = skin.Buttons[static_cast<size_t>(i)].Name;
                    if (!CheckBoxName.empty() && name == CheckBoxName) checkBoxStyle_ = static_cast<int16_t>(i);
                    if (!CheckBoxSelectName.empty() && name == CheckBoxSelectName)
                        checkBoxSelectStyle_ = static_cast<int16_t>(i);
                }
            }
        }
        if (CheckBoxType == 1 || CheckBoxType == 2) {
            // If no skin or name matched, the skin index and style keep their earlier values.
            const int32_t w = At(At(Skins, skinIndex_).Buttons, checkBoxStyle_).Width[0];
            checkBoxWidth_ = w;
            if (CheckBoxType == 1) checkBoxLeftReserve_ = w;
        }
        PlaceQuad(alphaColor_, alphaColor_, alphaColor_, alphaColor_);
    });
}
