// Expandable list: items of rich text (colour spans "<c:a,r,g,b>…</c>" and
// link spans "<l:data>…</l>", which may nest), optionally led by an icon, cut
// into text blocks that wrap at the text area's width. Items carry a key and
// may name a parent; in Styles 1 and 3 a root with children is led by a green
// expander ("－ " open, "＋ " closed) that opens and closes its group, and
// children are indented by that glyph's width. A vertical scroll bar stands
// one bar width to the right of the text area.
//
// A link's first data field decides its block's state: "97" closed (an
// expander not shown yet), "98" and "99" hidden data, anything else shown;
// "0" and "98" render as plain text, the others as links.
//
// The list takes the pointer in Render, which returns what happened as text:
// "2" a row click, "3" a row double click, "1;"+data a link under the
// pointer, "2;"+data a link clicked after a press in an earlier frame.
// Members that change the list return a status (0, or the run-time error that
// stopped them); they never raise.
//
// The members are split over three files:
//   UI_clsListBoxEx.cpp        items, markup, line fitting, links, layout
//   UI_clsListBoxExGroups.cpp  opening and closing groups, hiding, deleting
//   UI_clsListBoxExDraw.cpp    construction, properties, Render, CheckRect
//
// Sections: records | UI_clsListBoxEx: items and markup | groups, hiding and
//           deletion | construction and properties | drawing and pointer |
//           private
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modFuns.h"

class UI_clsFont;
class UI_clsScrollBar;
struct FIBITMAP;

// ---- records ----------------------------------------------------------------------------

struct ListBoxExItem {
    std::string Key;
    std::string ParentKey;  // empty for a root
    std::string Text;       // the markup as stored (expander prefix included)
    int16_t ChildCount = 0;
};

// A block's state; only Shown blocks are drawn, hit, counted and given a row.
namespace listboxex {
constexpr int16_t kShown = 0;
constexpr int16_t kHiddenData = 1;  // inside a link whose data begins "98" or "99"
constexpr int16_t kHidden = 2;      // hidden by HideItem
constexpr int16_t kClosed = 3;      // a child of a closed group, or an inactive expander
}  // namespace listboxex

// One laid-out piece of an item: a run of one colour and link on one line, or an icon.
struct ListTextBlock {
    int16_t Alignment = 0;  // 8 centres the block in the row
    std::string ItemKey, ParentKey;
    int32_t X = 0, Y = 0;  // in the text area; Y from the top of the content
    int32_t Color = 0;
    std::string Text;  // empty for an icon block
    std::string FontName;
    int16_t FontSize = 0;
    std::string LinkData, LinkText;
    int32_t Width = 0, Height = 0;
    int16_t Line = 0;
    std::vector<TextCell> Cells;  // 1-based, element 0 unused
    engine::FiBitmap Bitmap;      // a plain block's text until it is first drawn
    TexturePtr Texture, HoverTexture;
    int32_t ClipRows = 0, ClipTop = 0;  // rows not drawn, rows skipped at the top
    int32_t IconIndex = 0;              // IconTable index of an icon block
    int16_t State = listboxex::kShown;
};

struct ListBoxExIcon {
    int32_t IconID = 0;
    TexturePtr Texture;
    int32_t Width = 0, Height = 0;
};

// ---- UI_clsListBoxEx ---------------------------------------------------------------------------

class UI_clsListBoxEx {
public:
    UI_clsListBoxEx();
    ~UI_clsListBoxEx();
    UI_clsListBoxEx(const UI_clsListBoxEx&) = delete;
    UI_clsListBoxEx& operator=(const UI_clsListBoxEx&) = delete;

    // ---- items and markup ----

    // Appends an item, a child when Pkey names an item; empty texts or keys and
    // known keys are refused.
    int32_t AddItem(const std::string& strText, const std::string& Pkey, const std::string& itemkey,
                    int16_t Alignment, int32_t imgid);
    // As AddItem, then placed after the item ToKey (or first with bToFront).
    int32_t InsertItem(const std::string& strText, const std::string& itemkey, const std::string& ToKey,
                       int16_t Alignment, int32_t imgid, const std::string& Pkey, bool bToFront);
    int16_t FindItem(const std::string& key) const;
    std::string SelectItemKey() const;
    int32_t SetItemSelect(const std::string& itemkey);
    // Rewrites the blocks of one link of one item: new data and/or new text.
    int32_t SetLink(const std::string& itemkey, const std::string& LinkKey, const std::string& NewLinkText,
                    const std::string& NewLinkKey);
    int32_t GetCurLineNum();
    std::string ListItemKey(int16_t index, int32_t* status = nullptr) const;
    std::string ListItemText(int16_t index, int32_t* status = nullptr) const;
    std::string ListItemTextEx(const std::string& itemkey) const;
    std::string SetListItemKey(const std::string& OldKey, const std::string& NewKey);
    int16_t GetSubItemNum(int16_t index, int32_t* status = nullptr) const;
    int16_t GetParentNum() const;
    int32_t LoadIcon(int32_t IconID, TexturePtr texture, int32_t Width, int32_t Height);
    int32_t LoadItemMoveTexture(TexturePtr texture, int32_t width, int32_t height);
    int32_t LoadItemSelectTexture(TexturePtr texture, int32_t width, int32_t height);
    int32_t SetItemColor(const std::string& itemkey, int32_t NewColor);
    int32_t Delete();
    int32_t Clear();

    // ---- groups, hiding and deletion ----

    int32_t ItemExpanded(const std::string& itemkey, bool bExpanded);
    int32_t ShrinkAllItem();
    int32_t ExpandedAllItem();
    int32_t HideItem(const std::string& key);
    int32_t ShowAllItem();
    const std::string& GetHideItemKey() const { return hideItemKeys_; }
    std::string GetHideItemNum() const { return std::to_string(hideItemNum_); }
    int32_t DeleteItem(const std::string& itemkey);

    // ---- construction and properties ----

    // The scroll bar from four bitmaps, which stay the caller's.
    int32_t Create(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* track);
    int32_t CreateFromSkin(const std::string& SkinName, const std::string& up, const std::string& down,
                           const std::string& roll, const std::string& slot);

    bool Visible = false;
    bool IsRimFont = false, IsPointFont = false;
    bool AlwaysSelect = false;  // a click outside the rows keeps the selection
    int32_t fontcolor = 0, RimColor = 0, MoveColor = 0, SelectColor = 0;
    int16_t ItemHeight = 0;  // row pitch; stored without a new layout

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Left(int32_t value);
    int32_t Top(int32_t value);
    // The text area's width, plus the gap and the bar while the bar is shown or skinned.
    int32_t Width();
    int32_t Width(int32_t value);
    int32_t Height() const { return height_; }
    int32_t Height(int32_t value);
    const std::string& FontName() const { return fontName_; }
    int32_t FontName(const std::string& value);
    int16_t fontSize() const { return fontSize_; }
    int32_t fontSize(int16_t value);
    int16_t Style() const { return style_; }
    int32_t Style(int16_t value);  // 0 also sets AlwaysSelect
    int16_t selectitem() const { return selectItem_; }
    int32_t selectitem(int32_t value);
    int16_t Count() const { return static_cast<int16_t>(items_.size() - 1); }
    std::string SkinName();
    std::string ScrollBarName();

    // ---- drawing and pointer ----

    // One frame: highlights, the hit pass, the blocks, the bar. "" also when a
    // run-time error stopped it (its number in *status when asked).
    std::string Render(int32_t x, int32_t y, bool IsClick, bool MouseDown, bool Dclick, int32_t* status = nullptr);
    // True on a link (not of a "0" first field) or, outside links, on the shown bar.
    bool CheckRect(int16_t x, int16_t y);

    // ---- read-only views (owners and tests) ----

    UI_clsScrollBar& ScrollBar();
    const std::vector<ListBoxExItem>& Items() const { return items_; }
    const std::vector<ListTextBlock>& Blocks() const { return blocks_; }
    int16_t HoverBlock() const { return hoverBlock_; }
    int16_t FirstBlock() const { return firstBlock_; }
    int16_t LastBlock() const { return lastBlock_; }
    int32_t CurLineNum() const { return curLineNum_; }
    int16_t HideLineNum() const { return hideLineNum_; }
    bool PressLatch() const { return pressLatch_; }
    const TextureInfo& SelectQuad() const { return selectTexture_; }
    const TextureInfo& MoveQuad() const { return moveTexture_; }

private:
    struct Tag {
        char kind = 0;  // 'c' "<c:", 'l' "<l:", 'C' "</c>", 'L' "</l>"; 0 none
        int32_t pos = 0;  // 1-based character position
    };
    enum class Refresh { Adding, Changing };

    UI_clsFont& Font();
    int32_t ExpanderWidth();
    int16_t LastIndex() const { return static_cast<int16_t>(blocks_.size() - 1); }
    bool AddCore(const std::string& strText, const std::string& Pkey, const std::string& itemkey,
                 int16_t Alignment, int32_t imgid, int16_t& oldEnd);
    void BuildTagList(const std::u32string& text);
    void SplitTextBlocks(const std::u32string& text, int32_t imgid);
    void SplitLeadingText(const std::u32string& text, int32_t p);
    void TextStep(const std::u32string& text, size_t i, int32_t from, int32_t to, bool last);
    ListTextBlock& AppendBlock();
    void FitBlock();
    void RenderBlock(int16_t index, int32_t colour);
    void ReleaseBlockTextures(ListTextBlock& b);
    int16_t LastBlockOf(const std::string& key, int16_t end) const;
    void MoveNewBlocksAfter(int16_t t, int16_t oldEnd);
    void MoveNewItemAfter(const std::string& key, bool toFirstWhenNone);
    void RefreshExpander();
    void UpdateViewRange(int32_t lines);
    void ScrollRefresh(Refresh form);
    int16_t BarMaxFor(int32_t lines);
    int32_t FindIcon(int32_t id) const;
    void Flip(int16_t block, bool open);
    void PropertyScrollUpdate();
    void RowHeight();
    void RepairIndexes();
    void UploadBlockTextures(int16_t i);
    float BandTop(const ListTextBlock& b);
    void Trace(const std::string& line);
    int32_t Construct();

    TextureInfo moveTexture_, selectTexture_;
    std::vector<ListBoxExIcon> iconTable_ = std::vector<ListBoxExIcon>(1);
    std::unique_ptr<UI_clsFont> font_;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string fontName_;
    int16_t fontSize_ = 0;
    int16_t style_ = 0;
    std::vector<ListBoxExItem> items_ = std::vector<ListBoxExItem>(1);
    int16_t selectItem_ = 0, hoverBlock_ = 0;
    std::unique_ptr<UI_clsScrollBar> scrollBar_;
    std::vector<ListTextBlock> blocks_ = std::vector<ListTextBlock>(1);
    std::vector<Tag> tagList_ = std::vector<Tag>(1);
    std::string curParentKey_;
    int32_t penX_ = 0;
    std::vector<int32_t> colorStack_ = std::vector<int32_t>(1);
    int16_t curAlignment_ = 0;
    int16_t firstBlock_ = 0, lastBlock_ = 0;
    int16_t hideLineNum_ = 0;
    std::string hideItemKeys_;
    int16_t hideItemNum_ = 0;
    int32_t curLineNum_ = 0;
    bool pressLatch_ = false;
};
