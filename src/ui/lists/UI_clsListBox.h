// List box: one-line text items drawn row by row in a rectangle, with a
// vertical scroll bar at its right edge. Each item has a text, a key, a text
// colour, an optional resource icon with its colour, a check mark and, once
// columns are set, one text and colour per further column. Every item is drawn
// from one pre-rendered image of its texts, built when the item changes or
// lazily (about three rows a frame) when its row is drawn without one.
//
// Rows: row r (1 at the top) shows item FirstCurCount + r and is drawn from
// Top + 4 + (r - 1) x ItemHeight; the pointer's row is counted from Top, 4
// pixels above.
//
// Members that change the list return a status: 0, or the number of the
// run-time error that stopped them (what they did before stays done); they
// never raise. Getters with an index take an optional status pointer.
// Properties whose let side does more than store are accessor pairs; plain
// stored properties are public fields.
//
// The members are split over two files:
//   UI_clsListBox.cpp      items, columns, sort, properties, construction
//   UI_clsListBoxDraw.cpp  drawing, item images, pointer, keys, idle release
//
// Sections: records | UI_clsListBox: state and input | items and columns |
//           how it looks | how it is built | private
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsFont;
class UI_clsScrollBar;
struct FIBITMAP;

// ---- records ---------------------------------------------------------------------------------

struct ListItemInfo {
    std::vector<int32_t> ColumnColors;    // 0: the item text's colour
    std::vector<std::string> ColumnTexts;  // 0: the item text
    int16_t Icon = 0;                      // ResTextures index; 0 none
    int32_t IconColor = 0;                 // tint of the icon and the check box
    std::string Key;
    int16_t Checked = 0;
    int16_t BuildDelay = 0;  // frames still to wait before the item image is built
};

struct StripIconInfo {
    TexturePtr Texture;
    int16_t Left = 0;  // from the list's Left
    int16_t Width = 0, Height = 0;
};

// MouseIn's results.
namespace listbox {
constexpr int32_t kNothing = 0;
constexpr int32_t kRested = 1;    // the pointer rested 500 ms on one row
constexpr int32_t kHeld = 2;
constexpr int32_t kClick = 3;
constexpr int32_t kDoubleClick = 4;
constexpr int32_t kStripClick = 99;  // a click on the scroll-bar strip
}  // namespace listbox

// ---- UI_clsListBox ---------------------------------------------------------------------------------

class UI_clsListBox {
public:
    UI_clsListBox();
    ~UI_clsListBox();
    UI_clsListBox(const UI_clsListBox&) = delete;
    UI_clsListBox& operator=(const UI_clsListBox&) = delete;

    // ---- state and input ----

    bool Active() const { return active_; }
    void Active(bool value);  // also clears the selection

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Left(int32_t value);
    int32_t Top(int32_t value);
    int32_t Width(int32_t value);   // at least 48
    int32_t Height(int32_t value);  // at least 48; rows recounted

    int16_t ItemHeight() const { return itemHeight_; }
    int32_t ItemHeight(int16_t value);
    const std::string& FontName() const { return fontName_; }
    int32_t FontName(const std::string& value);
    int16_t fontSize() const { return fontSize_; }
    int32_t fontSize(int16_t value);

    int16_t FirstCurCount() const { return firstCurCount_; }
    int32_t FirstCurCount(int16_t value);  // only 0..Count
    int32_t AlphaColor() const { return alphaColor_; }
    int32_t AlphaColor(int32_t value);
    bool Sort() const { return sort_; }
    int32_t Sort(bool value);  // true sorts now
    int16_t Count() const { return static_cast<int16_t>(itemTexts_.size()); }

    const std::string& SkinName() const { return skinName_; }
    const std::string& BackGroundName() const { return backGroundName_; }
    const std::string& CheckBoxName() const { return checkBoxName_; }
    const std::string& CheckBoxSelectName() const { return checkBoxSelectName_; }
    std::string ScrollBarName();

    int32_t SetTransparency(int16_t value);

    // One frame of pointer input; see listbox:: for the results (0 also when
    // a run-time error stopped it).
    int32_t MouseIn(int32_t x, int32_t y, bool click, bool down, bool dblClick);
    // 40 Down and 38 Up move the selection; other keys jump by pinyin initial.
    int32_t CheckKey(int16_t KeyCode);
    // Releases the item images after 60 s of calls without bRender.
    int32_t CheckAutoRelease(bool bRender);

    // ---- items and columns ----

    int32_t add(const std::string& ItemText, int32_t IconResID, const std::string& Key, int32_t color);
    int32_t ReMove(int16_t Index);
    std::string list(int16_t Index) const;  // "" outside 1..Count
    int32_t Selected(int16_t Index);
    int16_t selectitem() const { return selectedItem_; }
    void UnSelectItem() { selectedItem_ = 0; }
    int16_t MoveItem() const;  // the item under the pointer, 0 none
    std::string GetItemKey(int16_t Index, int32_t* status = nullptr) const;
    int32_t SetItemKey(int16_t Index, const std::string& NewString);
    int16_t GetCheckBoxValue(int16_t Index, int32_t* status = nullptr) const;
    int32_t SetCheckBoxValue(int16_t Index, int16_t Value);
    int32_t SetIconColor(int16_t itemIndex, int32_t color);
    int32_t SwitchItem(int16_t Item1, int16_t Item2);
    int32_t ShowItemNum(int16_t itemnum);  // only the first itemnum items are shown
    int32_t AddItemIcon(TexturePtr iconTexture, int16_t Left, int16_t Width, int16_t Height);
    int32_t ClearItemIcon();
    int32_t Clear();
    int32_t Delete();

    int32_t SetColumn(int16_t ColumnIndex, int16_t ColumnWidth, int16_t Alignment);
    int32_t AddColumnText(int16_t listindex, int16_t ColumnIndex, const std::string& ItemText, int32_t color);
    std::string GetColumnText(int16_t listindex, int16_t ColumnIndex, int32_t* status = nullptr) const;
    int32_t SetColumnText(int16_t listindex, int16_t ColumnIndex, const std::string& NewText);
    int32_t SetColumnColor(int16_t listindex, int16_t ColumnIndex, int32_t color);
    int32_t SetColumnIcon(int16_t listindex, int16_t IconKey);
    int16_t GetColumnWidth(int16_t Index, int32_t* status = nullptr) const;

    // ---- how it looks ----

    int32_t Render();

    // ---- how it is built ----

    int32_t Create(const std::string& TexScrollTop, const std::string& TexScrollBot, const std::string& TexScrollMid,
                   const std::string& TexScrollSlot, const std::string& TexList, int32_t AlphaColor,
                   int16_t checkBox);
    // The scroll bar from four bitmaps (which stay the caller's), the
    // background from a ready texture (may be empty).
    int32_t CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot,
                     TexturePtr TexList, int32_t AlphaColor, int16_t checkBox);
    int32_t CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                           const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                           const std::string& SB_ButtonSlotName, int32_t Width, int32_t Height,
                           const std::string& BackGroundName, const std::string& CheckBoxName,
                           const std::string& CheckBoxSelectName, int16_t CheckBoxType);

    // ---- plain stored properties ----

    int16_t Alignment = 0;  // columns 1 and up: 1 at the column's left edge, else centred
    bool Visible = false;
    bool IsShowScrollBar = false;
    bool AlwaysSelect = false;  // keep the selection when the button goes down outside
    int16_t CheckBoxType = 0;   // 0 none, 1 at the left of each row, 2 at the right
    int32_t MoveColor = 0, MoveColor1 = 0;      // hover bar: ends, middle
    int32_t SelectColor = 0, SelectColor1 = 0;  // selection bar: ends, middle
    int32_t fontcolor = 0;                      // AddColumnText's colour for 0
    int16_t Zorder = 0;
    std::string ColumnInfo;

    // ---- read-only views (owners and tests) ----

    UI_clsScrollBar& ScrollBar();
    const TextureInfo& Background() const { return backgroundImage_; }
    int16_t Transparency() const { return transparency_; }
    int16_t VisibleRows() const { return visibleRows_; }
    int16_t HoverRow() const { return hoverRow_; }
    int16_t ShowLimit() const { return showLimit_; }
    int16_t FirstColumnWidth() const { return firstColumnWidth_; }
    int16_t CheckBoxState() const { return checkBoxState_; }
    int32_t CheckBoxLeftReserve() const { return checkBoxLeftReserve_; }
    int16_t ColumnCount() const { return columnCount_; }
    // Element n belongs to item n; element 0 is the column template.
    const std::vector<ListItemInfo>& ItemData() const { return itemData_; }
    // Element n - 1 holds the image of item n.
    const std::vector<TextureInfo>& ItemImages() const { return itemImages_; }
    const std::vector<std::string>& ItemTexts() const { return itemTexts_; }

private:
    UI_clsFont& ListFont();
    void Construct(int16_t checkBox);
    void ConstructPlain(int16_t size, int32_t side, int32_t AlphaColor, int16_t checkBox);
    void CountRows();
    bool OverflowRule();
    void PlaceQuad(int32_t c0, int32_t c1, int32_t c2, int32_t c3);
    void PlaceQuadKeepingColours();
    void MeasureFont();
    bool Remeasure();
    void LoadResourceCheckBoxes(int16_t checkBox);
    void ResetWhenEmpty();
    void SortTexts();
    void ReleaseImage(TextureInfo& image);
    void RecomputeFirstColumnWidth();
    int32_t ColumnsWidth() const;
    void BuildItemImage(int16_t n);
    void RemoveItemImage(int16_t n);
    void DrawItems();
    void DrawCheckBox(const ListItemInfo& item, int16_t n, int32_t rowTop);
    void DrawBar(UIVertex (&left)[4], UIVertex (&right)[4], int32_t row, float rightWidth, int32_t ends,
                 int32_t middle);
    void FindByInitial(int16_t KeyCode);
    void ResetJump();

    TextureInfo backgroundImage_;  // its vertices are the plain background quad
    UIVertex hoverLeft_[4] = {}, hoverRight_[4] = {}, selectLeft_[4] = {}, selectRight_[4] = {};
    bool active_ = false;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::vector<std::string> itemTexts_;
    int16_t visibleRows_ = 0, firstCurCount_ = 0, selectedItem_ = 0, hoverRow_ = 0;
    std::string fontName_;
    int16_t fontSize_ = 0, itemHeight_ = 0;
    int32_t alphaColor_ = 0;
    bool hasColumns_ = false;
    std::vector<ListItemInfo> itemData_;
    std::vector<int16_t> columnWidths_;
    bool sort_ = false;
    std::string skinName_, backGroundName_, checkBoxName_, checkBoxSelectName_;
    std::unique_ptr<UI_clsScrollBar> scrollBar_;
    std::unique_ptr<UI_clsFont> listFont_;
    std::vector<std::string> textLines_{""};
    std::vector<TextureInfo> itemImages_ = std::vector<TextureInfo>(1);
    std::vector<StripIconInfo> stripIcons_ = std::vector<StripIconInfo>(1);
    std::vector<int16_t> jumpMatches_{0};
    int16_t jumpLastKey_ = 0, jumpCursor_ = 0;
    int16_t charHeight_ = 0, charWidth_ = 0, firstColumnWidth_ = 0, columnCount_ = 0;
    bool pressLatch_ = false;
    int16_t transparency_ = 0;
    int64_t hoverStart_ = 0;
    int16_t hoverMemo_ = 0;
    int16_t showLimit_ = 0;
    bool limitSet_ = false;
    bool hasStripIcons_ = false;
    int32_t checkBoxLeftReserve_ = 0, checkBoxWidth_ = 0;
    int16_t skinIndex_ = 0, checkBoxStyle_ = 0, checkBoxSelectStyle_ = 0, checkBoxState_ = 0;
    int64_t idleSince_ = 0;
    bool released_ = false;
};

// The pinyin initial ('A'..'Z') of a text's first character by its code-page
// code, for the GB2312 ranges; 0 for any other character and for an empty text.
char PinyinInitial(const std::string& text);
// The sort key of a text: the code-page code of its first character as a
// signed 16-bit number (Chinese characters negative); an empty text sorts first.
int32_t ListSortKey(const std::string& text);
