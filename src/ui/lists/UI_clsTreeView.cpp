// Tree view: the node table and everything that turns it into rows.
//
// Sections: helpers | node operations | node properties | relink and reorder |
//           layout pass and screen placement | text fitting and row entries
#include "ui/lists/UI_clsTreeView.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/Text.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsFont.h"
#include "ui/lists/MemberStatus.h"

using member_status::Run;
using member_status::To16;

// ---- helpers -------------------------------------------------------------------------------

namespace {

// Strips CR LF pairs, lone CRs and lone LFs, so the parts are joined with no space: "ab\r\ncd"
// becomes "abcd".
std::string WithoutLineBreaks(const std::string& s) {
    return text::Replace(text::Replace(text::Replace(s, "\r\n", ""), "\r", ""), "\n", "");
}

}  // namespace

// A negative index gives nullptr. Any other index goes to At, so index 0 reaches the placeholder
// at the head of the table, not a node.
const TreeNode* UI_clsTreeView::NodeAt(int16_t iIndex) const {
    if (iIndex < 0) return nullptr;
    return &At(nodes_, iIndex);
}

TreeNode* UI_clsTreeView::NodeAt(int16_t iIndex) {
    if (iIndex < 0) return nullptr;
    return &At(nodes_, iIndex);
}

// Stores the text's size in the view's font name and size. PlaceNode builds RowRect from these
// values and FitTexts compares them with the right edge, so the size must be measured again
// whenever Text changes.
void UI_clsTreeView::MeasureNode(TreeNode& node) {
    node.TextWidth = TextFont().Compute_X(node.Text, fontName_, fontSize_, 0, 0, 0, 0);
    node.TextHeight = TextFont().Compute_Y(node.Text, fontName_, fontSize_, 0, 0, 0, 0);
}

// ---- node operations -----------------------------------------------------------------------

int32_t UI_clsTreeView::Add_Node(const std::string& strKey_Parent, const std::string& strKey_Self,
                                 const std::string& strText, int16_t iPicture_Node, uint8_t bEffectMouse) {
    // Adds nothing, and still returns 0, when the key is empty, when the key is already in use, or
    // when the text is empty once its line breaks are removed. An empty or unknown parent key
    // makes a top-level node: ParentIndex -1 and Depth 1.
    return Run([&] {
        const std::string cleaned = WithoutLineBreaks(strText);
        if (strKey_Self.empty() || NodeKey2Index(strKey_Self) > 0 || cleaned.empty()) return;
        const int16_t parent = strKey_Parent.empty() ? 0 : NodeKey2Index(strKey_Parent);
        // The table size before push_back is the index the new node will get, so it can go into
        // the parent's child list first.
        const int16_t position = To16(static_cast<int64_t>(nodes_.size()));

        TreeNode node;
        node.ParentIndex = parent > 0 ? parent : -1;
        node.KeySelf = strKey_Self;
        node.Text = cleaned;
        node.Icon = iPicture_Node;
        node.Color = textColor_;
        node.EffectMouse = bEffectMouse;
        MeasureNode(node);
        node.State = treeview::kLeaf;
        if (parent > 0) {
            TreeNode& p = nodes_[static_cast<size_t>(parent)];
            node.Depth = To16(p.Depth + 1);
            node.KeyParent = p.KeySelf;
            p.ChildCount = To16(p.ChildCount + 1);
            p.Children.push_back(position);
            // A leaf that gets its first child becomes closed, so the new child starts hidden
            // until the parent is opened.
            if (p.State == treeview::kLeaf) p.State = treeview::kClosed;
        } else {
            node.Depth = 1;
        }
        nodes_.push_back(std::move(node));
        // No layout runs here. Rows and rects stay as they were, and dirty_ records that they are
        // out of date.
        dirty_ = true;
    });
}

int32_t UI_clsTreeView::Remove_Node(const std::string& Parameter, uint8_t bFlag) {
    // Removes one node and its whole subtree, chosen by position or by key. The table is then
    // compacted and laid out again. An unknown bFlag marks nothing, but the relayout still runs.
    return Run([&] {
        const int16_t count = CountNode();
        std::vector<uint8_t> marks(nodes_.size(), 0);
        // Marks a node and, through the child lists, its whole subtree.
        auto markSubtree = [&](int16_t root) {
            std::vector<int16_t> stack{root};
            while (!stack.empty()) {
                const int16_t i = stack.back();
                stack.pop_back();
                // Skipping nodes already marked stops the walk from looping when edits have left a
                // cycle in the child lists.
                if (marks[static_cast<size_t>(i)]) continue;
                marks[static_cast<size_t>(i)] = 1;
                const TreeNode& n = nodes_[static_cast<size_t>(i)];
                for (int16_t c = 1; c <= n.ChildCount; ++c) {
                    const int16_t child = At(n.Children, c);
                    if (child > 0 && child <= count) stack.push_back(child);
                }
            }
        };
        if (bFlag == treeview::kByPosition) {
            // The parameter is read as a number and rounded half to even, so "2.5" removes node 2
            // and "3.5" removes node 4. Position 0 passes the check but marks nothing.
            // Out-of-range positions return before any relayout.
            const double position = num::RoundHalfEven(num::Val(Parameter));
            if (position > count || position < 0) return;
            if (position > 0) markSubtree(static_cast<int16_t>(position));
        } else if (bFlag == treeview::kByKey) {
            const int16_t i = NodeKey2Index(Parameter);
            if (i > 0) markSubtree(i);
        }
        // Survivors slide down in table order and slot 0 stays. For example, with nodes 1 to 5,
        // removing 2 and its child 3 leaves 1, 4, 5 at indices 1, 2, 3. Their child lists now hold
        // old indices, so Relink rebuilds them from the parent keys.
        size_t kept = 1;
        for (size_t i = 1; i < nodes_.size(); ++i)
            if (!marks[i]) {
                if (kept != i) nodes_[kept] = std::move(nodes_[i]);
                ++kept;
            }
        nodes_.resize(kept);
        if (selected_ > CountNode()) selected_ = CountNode();
        Relink();
        LayoutPass();
        FitTexts();
    });
}

// bState -1 opens the node and every ancestor, 0 closes it, and other values change no state. In
// every case the rows are laid out again and the window scrolls as needed.
int32_t UI_clsTreeView::Node_OpenClose(const std::string& strKey, int16_t bState) {
    return Run([&] {
        const int16_t index = NodeKey2Index(strKey);
        if (index == 0) return;
        TreeNode& node = nodes_[static_cast<size_t>(index)];
        if (bState == -1) {
            node.State = treeview::kOpen;
            std::string key = node.KeyParent;
            // A chain of parent keys is at most as long as the table, even when edits made it circular.
            for (size_t steps = 0; !key.empty() && steps < nodes_.size(); ++steps) {
                const int16_t a = NodeKey2Index(key);
                if (a == 0) break;
                nodes_[static_cast<size_t>(a)].State = treeview::kOpen;
                key = nodes_[static_cast<size_t>(a)].KeyParent;
            }
        } else if (bState == 0) {
            node.State = treeview::kClosed;
        }
        LayoutPass();

        // The window moves only as far as needed to bring the row into
        // startRow_..startRow_+screenRows_-1. With 10 screen rows and startRow_ 1, row 15 gives
        // startRow_ 6. A hidden row is 0, which sends the window to 0 and then to 1.
        const int16_t row = At(nodes_, index).Row;
        const int16_t before = startRow_;
        if (row > startRow_ + screenRows_ - 1)
            startRow_ = To16(row - screenRows_ + 1);
        else if (row < startRow_)
            startRow_ = row;
        if (startRow_ != before) {
            // The start is clamped to 1..bar maximum. Only a moved window updates the bar and
            // places the rects again.
            if (startRow_ == 0) startRow_ = 1;
            if (startRow_ > ScrollBar().Max()) startRow_ = ScrollBar().Max();
            ScrollBar().Value(startRow_);
            ScreenPlacement();
        }
        FitTexts();
    });
}

// A linear search from index 1, so the first of any duplicate keys wins. 0 means not found,
// because slot 0 is never searched.
int16_t UI_clsTreeView::NodeKey2Index(const std::string& strKey) const {
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (nodes_[i].KeySelf == strKey) return static_cast<int16_t>(i);
    return 0;
}

// Counts nodes by their stored parent key, not by the child lists. An empty key returns 0 so that
// nodes without a parent key are not counted.
int16_t UI_clsTreeView::NumChildNode(const std::string& strKey) const {
    if (strKey.empty()) return 0;
    int16_t n = 0;
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (nodes_[i].KeyParent == strKey) ++n;
    return n;
}

// Only the text entries are rebuilt, since a colour does not change any row geometry.
int32_t UI_clsTreeView::SetNodeTextColor(const std::string& strKey, int32_t lngColor) {
    return Run([&] {
        const int16_t i = NodeKey2Index(strKey);
        if (i == 0) return;
        nodes_[static_cast<size_t>(i)].Color = lngColor;
        BuildRowEntries();
    });
}

// 0 both for an unknown key and for a node whose colour is 0.
int32_t UI_clsTreeView::GetNodeTextColor(const std::string& strKey) const {
    const int16_t i = NodeKey2Index(strKey);
    return i == 0 ? 0 : nodes_[static_cast<size_t>(i)].Color;
}

void UI_clsTreeView::SetNodeEffectMouse(const std::string& strKey, uint8_t bEffectMouse) {
    const int16_t i = NodeKey2Index(strKey);
    if (i > 0) nodes_[static_cast<size_t>(i)].EffectMouse = bEffectMouse;
}

uint8_t UI_clsTreeView::GetNodeEffectMouse(const std::string& strKey) const {
    const int16_t i = NodeKey2Index(strKey);
    return i == 0 ? 0 : nodes_[static_cast<size_t>(i)].EffectMouse;
}

// Leaves only the placeholder slot and empties the entries. startRow_ and the scroll bar are left
// as they are.
int32_t UI_clsTreeView::Clear() {
    selected_ = 0;
    nodes_.assign(1, TreeNode{});
    entryCount_ = 0;
    entries_.clear();
    return 0;
}

// ---- node properties -------------------------------------------------------------------------

std::string UI_clsTreeView::TextNode(int16_t iIndex, int32_t* status) const {
    // A negative index gives an empty text.
    return member_status::Value<std::string>(status, [&] {
        const TreeNode* n = NodeAt(iIndex);
        return n ? n->Text : std::string();
    });
}

// Unlike Add_Node, this stores the text with its line breaks and allows it to be empty. It
// measures and fits the text again but does not lay out the rows.
int32_t UI_clsTreeView::TextNode(int16_t iIndex, const std::string& value) {
    return Run([&] {
        TreeNode* n = NodeAt(iIndex);
        if (!n) return;
        n->Text = value;
        MeasureNode(*n);
        FitTexts();
    });
}

std::string UI_clsTreeView::Tag(int16_t iIndex, int32_t* status) const {
    return member_status::Value<std::string>(status, [&] {
        const TreeNode* n = NodeAt(iIndex);
        return n ? n->Tag : std::string();
    });
}

int32_t UI_clsTreeView::Tag(int16_t iIndex, const std::string& value) {
    return Run([&] {
        if (TreeNode* n = NodeAt(iIndex)) n->Tag = value;
    });
}

std::string UI_clsTreeView::KeyNodeSelf(int16_t iIndex, int32_t* status) const {
    return member_status::Value<std::string>(status, [&] {
        const TreeNode* n = NodeAt(iIndex);
        return n ? n->KeySelf : std::string();
    });
}

int32_t UI_clsTreeView::KeyNodeSelf(int16_t iIndex, const std::string& value) {
    return Run([&] {
        if (TreeNode* n = NodeAt(iIndex)) n->KeySelf = value;
    });
}

std::string UI_clsTreeView::KeyNodeParent(int16_t iIndex, int32_t* status) const {
    return member_status::Value<std::string>(status, [&] {
        const TreeNode* n = NodeAt(iIndex);
        return n ? n->KeyParent : std::string();
    });
}

// The links follow the new key only at the next Relink, which derives every parent from KeyParent.
int32_t UI_clsTreeView::KeyNodeParent(int16_t iIndex, const std::string& value) {
    return Run([&] {
        if (TreeNode* n = NodeAt(iIndex)) n->KeyParent = value;
    });
}

int16_t UI_clsTreeView::IconNode(int16_t iIndex, int32_t* status) const {
    return member_status::Value<int16_t>(status, [&] {
        const TreeNode* n = NodeAt(iIndex);
        return n ? n->Icon : int16_t{0};
    });
}

int32_t UI_clsTreeView::IconNode(int16_t iIndex, int16_t iIcon) {
    return Run([&] {
        if (TreeNode* n = NodeAt(iIndex)) n->Icon = iIcon;
    });
}

int16_t UI_clsTreeView::IndexParentNode(int16_t iIndex, int32_t* status) const {
    return member_status::Value<int16_t>(status, [&] {
        const TreeNode* n = NodeAt(iIndex);
        return n ? n->ParentIndex : int16_t{0};
    });
}

// Relink recomputes ParentIndex from the keys, so this value lasts only until the next layout
// pass.
int32_t UI_clsTreeView::IndexParentNode(int16_t iIndex, int16_t iIndexParentNode) {
    return Run([&] {
        if (TreeNode* n = NodeAt(iIndex)) n->ParentIndex = iIndexParentNode;
    });
}

// Has no negative-index check and goes straight to At.
std::string UI_clsTreeView::Get_NodeSelfKey(int16_t iIndex, int32_t* status) const {
    return member_status::Value<std::string>(status, [&] { return At(nodes_, iIndex).KeySelf; });
}

// ---- relink and reorder ----------------------------------------------------------------------

void UI_clsTreeView::Relink() {
    // Each child list is reset to its head slot; the lists are 1-based, with Children[0] as a
    // placeholder.
    for (TreeNode& n : nodes_) {
        n.ChildCount = 0;
        n.Children.assign(1, 0);
    }
    const auto count = static_cast<int16_t>(nodes_.size() - 1);
    for (int16_t i = 1; i <= count; ++i) {
        TreeNode& n = nodes_[static_cast<size_t>(i)];
        // A node at depth 1 counts as top level, and its KeyParent is not looked up.
        const int16_t parent = n.Depth == 1 ? 0 : NodeKey2Index(n.KeyParent);
        if (parent == 0 || parent == i) {  // no parent to hang on: an orphan shows at the top level
            n.ParentIndex = -1;
            n.Depth = 1;
            continue;
        }
        n.ParentIndex = parent;
        TreeNode& p = nodes_[static_cast<size_t>(parent)];
        p.ChildCount = To16(p.ChildCount + 1);
        p.Children.push_back(i);
    }
    // Key edits can leave a ring of nodes that no root reaches; the first
    // node of such a ring in table order becomes a root. Depths follow the
    // links, so a node moved by a key edit is indented under its new parent.
    std::vector<uint8_t> reached(nodes_.size(), 0);
    // A depth-first walk from a root. Each child not yet reached gets its parent's depth plus 1,
    // and reached nodes are skipped so a ring cannot loop.
    auto reach = [&](int16_t root) {
        std::vector<int16_t> stack{root};
        while (!stack.empty()) {
            const int16_t i = stack.back();
            stack.pop_back();
            reached[static_cast<size_t>(i)] = 1;
            const TreeNode& n = nodes_[static_cast<size_t>(i)];
            for (int16_t c = 1; c <= n.ChildCount; ++c) {
                const int16_t child = n.Children[static_cast<size_t>(c)];
                if (reached[static_cast<size_t>(child)]) continue;
                nodes_[static_cast<size_t>(child)].Depth = To16(n.Depth + 1);
                stack.push_back(child);
            }
        }
    };
    // Roots, as IsRoot judges them, are walked first, and everything they reach gets its depth
    // from them.
    for (int16_t i = 1; i <= count; ++i)
        if (IsRoot(nodes_[static_cast<size_t>(i)])) reach(i);
    // Take a pair where A's parent is B and B's parent is A, with A first in the table. A is taken
    // out of B's child list and becomes a root at depth 1, and walking from A gives B depth 2.
    for (int16_t i = 1; i <= count; ++i) {
        if (reached[static_cast<size_t>(i)]) continue;
        TreeNode& n = nodes_[static_cast<size_t>(i)];
        TreeNode& p = nodes_[static_cast<size_t>(n.ParentIndex)];
        p.Children.erase(std::find(p.Children.begin() + 1, p.Children.end(), i));
        p.ChildCount = static_cast<int16_t>(p.ChildCount - 1);
        n.ParentIndex = -1;
        n.Depth = 1;
        reach(i);
    }
    // Only nodes left without children are forced to leaf; other states stay as they are.
    for (TreeNode& n : nodes_)
        if (n.ChildCount == 0) n.State = treeview::kLeaf;
    // The loops above also touched slot 0, so it is set back to an empty node.
    nodes_[0] = TreeNode{};
}

// Rebuilds the table in preorder: each root, then its subtree, with children in list order. They
// are pushed in reverse so the first child comes out first. With 1 A as a root, 2 B as a child of
// C and 3 C as a root, the order becomes A, C, B. Child indices refer to the old table until
// Relink runs, and LayoutPass runs it next.
void UI_clsTreeView::Reorder() {
    std::vector<TreeNode> ordered;
    ordered.reserve(nodes_.size());
    ordered.emplace_back();
    std::vector<uint8_t> taken(nodes_.size(), 0);
    auto take = [&](int16_t root) {
        std::vector<int16_t> stack{root};
        while (!stack.empty()) {
            const int16_t i = stack.back();
            stack.pop_back();
            if (taken[static_cast<size_t>(i)]) continue;
            taken[static_cast<size_t>(i)] = 1;
            const TreeNode& n = nodes_[static_cast<size_t>(i)];
            for (int16_t c = n.ChildCount; c >= 1; --c) {
                const int16_t child = At(n.Children, c);
                if (child > 0 && static_cast<size_t>(child) < nodes_.size()) stack.push_back(child);
            }
            ordered.push_back(n);
        }
    };
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (IsRoot(nodes_[i])) take(static_cast<int16_t>(i));
    // Nodes no root reaches keep their rows after the trees, in table order.
    for (size_t i = 1; i < nodes_.size(); ++i)
        if (!taken[i]) take(static_cast<int16_t>(i));
    nodes_ = std::move(ordered);
}

// ---- layout pass and screen placement --------------------------------------------------------

void UI_clsTreeView::MarkVisibility() {
    // Goes through the table in order, so it needs parents to come before their children, as
    // Reorder leaves them. Roots are shown, an open node shows its direct children, and a node
    // that is not open hides its whole subtree. A node's first decision stands because of Visited.
    for (TreeNode& n : nodes_) n.Visited = n.Shown = 0;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        TreeNode& n = nodes_[i];
        if (!IsRoot(n) && !n.Shown) continue;
        if (IsRoot(n) && !n.Visited) n.Visited = n.Shown = 1;
        if (n.State == treeview::kOpen) {
            for (int16_t c = 1; c <= n.ChildCount; ++c) {
                TreeNode& child = At(nodes_, At(n.Children, c));
                if (!child.Visited) child.Visited = child.Shown = 1;
            }
            continue;
        }
        std::vector<int16_t> stack(n.Children.begin() + 1, n.Children.end());
        while (!stack.empty()) {
            TreeNode& d = At(nodes_, stack.back());
            stack.pop_back();
            if (d.Visited) continue;
            d.Visited = 1;
            d.Shown = 0;
            stack.insert(stack.end(), d.Children.begin() + 1, d.Children.end());
        }
        if (n.State == treeview::kLeaf && !n.Visited) n.Visited = 1;
    }
}

// Whole rows only: height 100 with 18-pixel rows gives 5. A row height of 0 gives 0 rows instead
// of dividing by zero.
int16_t UI_clsTreeView::RowsThatFit(int16_t height) const {
    return rowHeight_ == 0 ? int16_t{0} : static_cast<int16_t>(height / rowHeight_);
}

// Nodes outside the window keep zero rects, so they cannot be hit or drawn at a stale place.
void UI_clsTreeView::ClearRects() {
    for (TreeNode& n : nodes_) n.MarkRect = n.IconRect = n.RowRect = RECT{};
}

// The indent is (Depth-1)*shrink_ from the left edge. For left 10, shrink 12 and depth 3, the mark
// is at 34. With the mark column and an icon, the text starts at 66. The icon rect holds only its
// top-left corner, and the row rect reaches at least to the view's right edge.
void UI_clsTreeView::PlaceNode(TreeNode& node, int32_t y) {
    int16_t x = To16(left_ + static_cast<int32_t>(node.Depth - 1) * shrink_);
    if (node.ChildCount > 0) node.MarkRect = RECT{x, y, To16(x + 16), To16(y + 16)};
    if (node.MarkColumn) x = To16(x + 16);
    if (node.Icon != -1) {
        node.IconRect = RECT{x, y, 0, 0};
        x = To16(x + 16);
    }
    node.RowRect = RECT{x, y, x + node.TextWidth, y + node.TextHeight};
    if (node.RowRect.right < left_ + width_) node.RowRect.right = left_ + width_;
}

// MarkVisibility runs on the current order, and Reorder and Relink then give the preorder and
// repair the indices. Rows are numbered after that.
void UI_clsTreeView::LayoutPass() {
    MarkVisibility();
    Reorder();
    Relink();

    bool rootWithChildren = false;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        TreeNode& n = nodes_[i];
        // A non-root with children reserves the 16-pixel mark column.
        n.MarkColumn = !IsRoot(n) && n.ChildCount > 0 ? 1 : 0;
        if (IsRoot(n) && n.ChildCount > 0) rootWithChildren = true;
    }
    // If any root has children, every root reserves the column, so the top-level texts line up.
    if (rootWithChildren)
        for (TreeNode& n : nodes_)
            if (IsRoot(n)) n.MarkColumn = 1;

    ClearRects();
    // Shown nodes are numbered from 1 in table order. The rects placed here cover the whole page,
    // and ScreenPlacement replaces them for the window.
    for (TreeNode& n : nodes_) n.Row = 0;
    int16_t rows = 0;
    int16_t y = top_;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        TreeNode& n = nodes_[i];
        if (!n.Shown) continue;
        PlaceNode(n, y);
        n.Row = ++rows;
        y = To16(y + rowHeight_);
    }

    UI_clsScrollBar& bar = ScrollBar();
    // With 25 rows and 10 screen rows the maximum is 16, so start row 16 shows rows 16 to 25.
    bar.Max(To16(rows - screenRows_ + 1));
    // When every row fits, the bar goes back to 0 and startRow_ copies it; ScreenPlacement then
    // raises startRow_ to 1.
    if (RowsThatFit(height_) < rows) {
        bar.Visible(true);
    } else {
        bar.Value(0);
        bar.Max(0);
        startRow_ = bar.Value();
    }
    ScreenPlacement();
}

// Rows are 1-based. Only rows startRow_..startRow_+screenRows_-1 get rects, stacked down from
// top_, so with startRow_ 6 row 6 sits at top_.
void UI_clsTreeView::ScreenPlacement() {
    if (startRow_ == 0) startRow_ = 1;
    ClearRects();
    const int32_t last = startRow_ + screenRows_ - 1;
    int16_t y = top_;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        TreeNode& n = nodes_[i];
        if (!n.Shown || n.Row < startRow_ || n.Row > last) continue;
        PlaceNode(n, y);
        y = To16(y + rowHeight_);
    }
}

// ---- text fitting and row entries ------------------------------------------------------------

void UI_clsTreeView::FitTexts() {
    // Rows that are too wide show the longest prefix that fits before the view's right edge, found
    // by measuring one more character at a time. With the left edge at 150, a limit of 200 and
    // prefix widths 20, 40 and 55, two characters fit.
    if (startRow_ == 0) startRow_ = 1;
    const int16_t limit = To16(left_ + width_);
    for (size_t i = 1; i < nodes_.size(); ++i) {
        TreeNode& n = nodes_[i];
        n.Cut = 0;
        n.RowRect.right = n.RowRect.left + n.TextWidth;
        if (n.RowRect.right > limit) {
            const int length = text::Len(n.Text);
            int fits = 0;
            for (int k = 1; k <= length; ++k) {
                const int16_t w = TextFont().Compute_X(text::Left(n.Text, k), fontName_, fontSize_, 0, 0, 0, 0);
                if (n.RowRect.left + w > limit) break;
                fits = k;
            }
            n.DisplayText = text::Left(n.Text, fits);
            n.Cut = 1;
            n.RowRect.right = limit;
        } else {
            n.DisplayText = n.Text;
        }
        // Narrow rows are stretched so every row rect reaches the right edge.
        if (n.RowRect.right < limit) n.RowRect.right = limit;
    }
    BuildRowEntries();
}

void UI_clsTreeView::BuildRowEntries() {
    // Builds the draw entries for the window's rows: each row's text, and for rows with an icon,
    // the icon number as text at size 99 and colour -1 at the icon's corner.
    if (startRow_ == 0) startRow_ = 1;
    const int32_t last = startRow_ + screenRows_ - 1;
    scratchEntries_.clear();
    for (size_t i = 1; i < nodes_.size(); ++i) {
        const TreeNode& n = nodes_[i];
        if (!n.Shown || n.Row < startRow_ || n.Row > last) continue;
        scratchEntries_.push_back(MakeTextKey(n.DisplayText, fontName_, fontSize_, n.Color, 0, n.RowRect));
        if (n.Icon != -1)
            scratchEntries_.push_back(MakeTextKey(num::CStr(static_cast<int32_t>(n.Icon)), fontName_, 99, -1, 0,
                                                  RECT{n.IconRect.left, n.IconRect.top, 0, 0}));
    }
    entryCount_ = To16(static_cast<int64_t>(scratchEntries_.size()));
    // The buffers are swapped, so the next call reuses the old ones. When nothing is built,
    // entries_ keeps its previous contents while entryCount_ becomes 0.
    if (entryCount_ > 0) entries_.swap(scratchEntries_);
    TextFont().DrawText(entries_, -1, isRimFont_ ? -1 : 0, 0);
}
