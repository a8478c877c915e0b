// Tree view: a table of text nodes, each known by its own key (the self key)
// and tied to its parent by the parent's key, shown as indented rows whose
// parents open and close with a box mark. A vertical scroll bar stands right
// of the row area; a row whose text had to be cut shows its whole text in a
// tooltip while the pointer rests on it.
//
// The table keeps a parent before its children: nodes are appended after
// their parent, and every layout pass rewrites the table in tree order (roots
// in table order, each followed by its subtree depth first). Positions are
// 1-based; position 0 is an empty record. The selected and hovered indexes
// are positions and are not adjusted when the table is reordered.
//
// A node whose parent key names no node, or that no root reaches, is made a
// root at depth 1 by the relink, so every node keeps a row of its own.
//
// Members that can fail return a status: 0, or the number of the run-time
// error that stopped them (what they did before stays done); they never raise.
//
// The members are split over two files:
//   UI_clsTreeView.cpp      node table, relink, reorder, layout, text fitting
//   UI_clsTreeViewDraw.cpp  construction, properties, drawing, pointer, teardown
//
// Sections: records | UI_clsTreeView: nodes | properties | how it looks and
//           takes the pointer | how it is built | private
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsFont;
class UI_clsScrollBar;
class UI_clsToolTip;
struct FIBITMAP;

// ---- records ---------------------------------------------------------------------------------

struct TreeNode {
    int16_t ParentIndex = 0;  // -1 for a root
    int16_t ChildCount = 0;
    std::vector<int16_t> Children{0};  // positions of the children from element 1
    std::string Text;
    std::string DisplayText;  // cut to fit the row
    int32_t Color = 0;
    int16_t Icon = -1;  // -1: none
    std::string KeySelf;
    std::string KeyParent;  // "" for a root
    uint8_t Visited = 0;
    uint8_t Shown = 0;  // 1 while the node has a row
    int16_t Row = 0;    // 1-based among the shown rows; 0 hidden
    int16_t Depth = 0;  // 1 for a root
    RECT MarkRect, IconRect, RowRect;
    int32_t TextWidth = 0, TextHeight = 0;
    uint8_t State = 0;       // 1 closed, 2 open, 3 leaf
    uint8_t MarkColumn = 0;  // 1: the row keeps 16 pixels for the mark column
    uint8_t Cut = 0;         // 1: DisplayText is shorter than Text
    std::string Tag;
    uint8_t EffectMouse = 0;  // non-zero: no hover or selection band
};

namespace treeview {
constexpr uint8_t kClosed = 1, kOpen = 2, kLeaf = 3;
// Remove_Node's bFlag.
constexpr uint8_t kByPosition = 1, kByKey = 2;
// MouseIn's results.
constexpr int32_t kOutside = 0;
constexpr int32_t kInside = 1;
constexpr int32_t kRowClick = 3;
}  // namespace treeview

// ---- UI_clsTreeView ---------------------------------------------------------------------------

class UI_clsTreeView {
public:
    UI_clsTreeView();
    ~UI_clsTreeView();
    UI_clsTreeView(const UI_clsTreeView&) = delete;
    UI_clsTreeView& operator=(const UI_clsTreeView&) = delete;

    // ---- nodes ----

    // Line breaks are removed from the text; an empty self key, a self key in
    // use or an empty text is refused. A parent key naming no node makes a root.
    int32_t Add_Node(const std::string& strKey_Parent, const std::string& strKey_Self, const std::string& strText,
                     int16_t iPicture_Node, uint8_t bEffectMouse);
    // bFlag 1: Parameter is a position (its leading number); 2: a self key.
    // Removes the node with its subtree, then lays the tree out again.
    int32_t Remove_Node(const std::string& Parameter, uint8_t bFlag);
    // bState -1 opens the node and every ancestor, 0 closes it; the node is
    // then brought on screen.
    int32_t Node_OpenClose(const std::string& strKey, int16_t bState);
    int16_t NodeKey2Index(const std::string& strKey) const;
    int16_t CountNode() const { return static_cast<int16_t>(nodes_.size() - 1); }
    int16_t NumChildNode(const std::string& strKey) const;
    int32_t SetNodeTextColor(const std::string& strKey, int32_t lngColor);
    int32_t GetNodeTextColor(const std::string& strKey) const;
    void SetNodeEffectMouse(const std::string& strKey, uint8_t bEffectMouse);
    uint8_t GetNodeEffectMouse(const std::string& strKey) const;
    int32_t Clear();

    // By position: a negative position makes a let do nothing and a get give
    // 0 or ""; a position above the count is error 9.
    std::string TextNode(int16_t iIndex, int32_t* status = nullptr) const;
    int32_t TextNode(int16_t iIndex, const std::string& value);  // re-measured and refitted
    std::string Tag(int16_t iIndex, int32_t* status = nullptr) const;
    int32_t Tag(int16_t iIndex, const std::string& value);
    std::string KeyNodeSelf(int16_t iIndex, int32_t* status = nullptr) const;
    int32_t KeyNodeSelf(int16_t iIndex, const std::string& value);
    std::string KeyNodeParent(int16_t iIndex, int32_t* status = nullptr) const;
    int32_t KeyNodeParent(int16_t iIndex, const std::string& value);  // takes effect at the next relink
    int16_t IconNode(int16_t iIndex, int32_t* status = nullptr) const;
    int32_t IconNode(int16_t iIndex, int16_t iIcon);
    int16_t IndexParentNode(int16_t iIndex, int32_t* status = nullptr) const;
    int32_t IndexParentNode(int16_t iIndex, int16_t iIndexParentNode);
    std::string Get_NodeSelfKey(int16_t iIndex, int32_t* status = nullptr) const;

    void Set_SelectNodeIndex(int16_t iIndex) { selected_ = iIndex; }
    int16_t Get_SelectNodeIndex() const { return selected_; }
    int16_t IndexSelectNode() const { return selected_; }

    // ---- properties ----

    bool Visible() const { return visible_; }
    void Visible(bool value) { visible_ = value; }
    int16_t Left() const { return left_; }
    int32_t Left(int16_t value);
    int16_t Top() const { return top_; }
    int32_t Top(int16_t value);
    // The row area's width plus the scroll bar's.
    int16_t Width();
    int32_t Width(int16_t value);
    int16_t Height() const { return height_; }
    int32_t Height(int16_t value);
    float iRow_Height() const { return rowHeight_; }
    int32_t iRow_Height(float value);
    float iDistance_Shrink() const { return shrink_; }
    int32_t iDistance_Shrink(float value);
    int32_t TextColor() const { return textColor_; }
    int32_t TextColor(int32_t vNewValue);
    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value) { fontName_ = value; }
    int16_t fontSize() const { return fontSize_; }
    void fontSize(int16_t value) { fontSize_ = value; }
    bool IsRimFont() const { return isRimFont_; }
    void IsRimFont(bool value) { isRimFont_ = value; }
    void Set_Effect(uint8_t beffect) { effect_ = beffect; }
    uint8_t Get_Effect() const { return effect_; }
    void Set_StartRow(int16_t iRow) { startRow_ = iRow; }
    int16_t Get_StartRow() const { return startRow_; }
    void Set_ScreenRow(int16_t iNumRow) { screenRows_ = iNumRow; }
    int16_t Get_ScreenRow() const { return screenRows_; }
    void Set_ColorMoveNode(int32_t lngLeftColor, int32_t lngRightColor);
    void Set_ColorSelectNode(int32_t lngLeftColor, int32_t lngRightColor);
    std::string ScrollBarName();
    std::string SkinName();

    // ---- how it looks and takes the pointer ----

    int32_t Render();
    // Pointer in scene pixels; MoveNode gets the hovered position. The result
    // is one of treeview:: (also kOutside when a run-time error stopped it).
    int32_t MouseIn(float sigX, float sigY, bool MouseDown, bool iClick, int16_t& MoveNode);

    // ---- how it is built ----

    // Texture_Array is not used; the four images are the scroll bar's up,
    // down, thumb and track.
    int32_t Create(const std::string& Texture_Array, const std::string& TexScrollTop,
                   const std::string& TexScrollBot, const std::string& TexScrollMid,
                   const std::string& TexScrollSlot);
    // The four bitmaps stay the caller's.
    int32_t CreateEx(const std::string& Texture_Array, FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot,
                     FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot);
    int32_t CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                           const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                           const std::string& SB_ButtonSlotName);
    // Releases the text object, the tooltip and the scroll bar; the nodes stay.
    int32_t Delete();

    // ---- read-only views (owners and tests) ----

    // Element n is the node at position n.
    const std::vector<TreeNode>& Nodes() const { return nodes_; }
    int16_t HoveredIndex() const { return hovered_; }
    int16_t ScreenRows() const { return screenRows_; }
    // The row entries handed to the text object last (count from RowEntryCount).
    const std::vector<std::string>& RowEntries() const { return entries_; }
    int16_t RowEntryCount() const { return entryCount_; }
    bool Dirty() const { return dirty_; }
    UI_clsScrollBar& ScrollBar();
    UI_clsToolTip& ToolTip();
    UI_clsFont& TextFont();

private:
    // A node by position for a property: nullptr for a negative position, error 9 above the count.
    const TreeNode* NodeAt(int16_t iIndex) const;
    TreeNode* NodeAt(int16_t iIndex);
    bool IsRoot(const TreeNode& n) const { return n.ParentIndex == -1; }
    void MeasureNode(TreeNode& node);
    void Relink();
    void Reorder();
    void MarkVisibility();
    void LayoutPass();
    void PlaceNode(TreeNode& node, int32_t y);
    void ClearRects();
    void ShiftRects(int32_t dx, int32_t dy);
    void ScreenPlacement();
    void FitTexts();
    void BuildRowEntries();
    int16_t RowsThatFit(int16_t height) const;
    void Construct();
    void PlaceBarAfterCreate();
    void DrawBand(const TreeNode& node, int32_t edge, int32_t centre, bool underline);
    void DrawMark(const TreeNode& node);

    std::vector<TreeNode> nodes_ = std::vector<TreeNode>(1);
    int16_t selected_ = 0, hovered_ = 0, startRow_ = 0, screenRows_ = 0;
    int16_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t rowHeight_ = 0, shrink_ = 0;
    std::string fontName_;
    int16_t fontSize_ = 0;
    int32_t textColor_ = 0;
    bool isRimFont_ = false;
    bool dirty_ = false;
    std::vector<std::string> entries_;
    std::vector<std::string> scratchEntries_;
    int16_t entryCount_ = 0;
    uint8_t effect_ = 0;
    int32_t moveColors_[2] = {};
    int32_t selectColors_[2] = {};
    bool visible_ = false;
    UIVertex scratch_[4] = {};
    std::unique_ptr<UI_clsFont> font_;
    std::unique_ptr<UI_clsScrollBar> scrollBar_;
    std::unique_ptr<UI_clsToolTip> toolTip_;
};
