// The tree view: node tables after add, remove, open and close, key edits and
// relayout (tree order, indentation, visibility); bringing a node on screen;
// text fitting with the cut flag; MouseIn over a frame sequence (hover,
// tooltip of a cut row, select, switch by row and by mark, the wheel,
// auto-scroll on open); a frame without changes; zero row height and use
// after Delete; drawing.
//
// Sections: nodes | pointer | faults | drawing
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/AllocationCounter.h"
#include "ui/lists/ListsFixture.h"
#include "ui/lists/UI_clsTreeView.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

constexpr int kRow = 16;  // default row pitch; rows of 宋体 10 text are 10 high

class TreeViewTest : public ListsFixture {
protected:
    // A tree as the hall makes it: at (0, 0), row area 100 x 100, six screen rows.
    void Make(UI_clsTreeView& tree) { ASSERT_EQ(tree.CreateFromSkin("S", "Up", "Down", "Roll", "Slot"), 0); }

    // "key:row:left" for each node with a row, "key" for a hidden one, in table order.
    static std::string Table(const UI_clsTreeView& tree) {
        std::string out;
        for (size_t i = 1; i < tree.Nodes().size(); ++i) {
            const TreeNode& n = tree.Nodes()[i];
            if (!out.empty()) out += ' ';
            out += n.KeySelf;
            if (n.Shown) out += ":" + std::to_string(n.Row) + ":" + std::to_string(n.RowRect.left);
        }
        return out;
    }
    static int16_t Frame(UI_clsTreeView& tree, float x, float y, bool click, int32_t* result = nullptr) {
        int16_t move = 99;
        const int32_t r = tree.MouseIn(x, y, false, click, move);
        if (result) *result = r;
        return move;
    }
};

// Text-entry fields joined by the character 0.
std::string Fields(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? std::string(1, '\0') : "") + fields[i];
    return out;
}

void AddBase(UI_clsTreeView& tree) {
    tree.Add_Node("", "A", "Alpha", -1, 0);
    tree.Add_Node("", "B", "Beta", -1, 0);
    tree.Add_Node("A", "a1", "one", -1, 0);
    tree.Add_Node("a1", "x", "deep", -1, 0);
    tree.Add_Node("A", "a2", "two", -1, 0);
}

}  // namespace

// ---- nodes -------------------------------------------------------------------------------------

// After one Render the table is in tree order A a1 x a2 B (positions 1..5).
// Roots keep a 16-pixel mark column while any root has children; a node with
// children below a root keeps one too; indentation is 32 per level.
TEST_F(TreeViewTest, NodeTablesAfterEachOperation) {
    struct Case {
        const char* what;
        std::function<void(UI_clsTreeView&)> act;
        const char* table;
    } cases[] = {
        {"as added: children hidden under closed parents", [](UI_clsTreeView&) {},
         "A:1:16 a1 x a2 B:2:16"},
        {"open a root", [](UI_clsTreeView& t) { t.Node_OpenClose("A", -1); }, "A:1:16 a1:2:48 x a2:3:32 B:4:16"},
        {"open a deep node opens its ancestors", [](UI_clsTreeView& t) { t.Node_OpenClose("x", -1); },
         "A:1:16 a1:2:48 x:3:64 a2:4:32 B:5:16"},
        {"close hides the subtree",
         [](UI_clsTreeView& t) {
             t.Node_OpenClose("x", -1);
             t.Node_OpenClose("A", 0);
         },
         "A:1:16 a1 x a2 B:2:16"},
        {"remove a subtree by key", [](UI_clsTreeView& t) { t.Remove_Node("a1", treeview::kByKey); },
         "A:1:16 a2 B:2:16"},
        {"remove by position takes the descendants", [](UI_clsTreeView& t) { t.Remove_Node("1", treeview::kByPosition); },
         "B:1:0"},
        {"a position above the count changes nothing",
         [](UI_clsTreeView& t) { t.Remove_Node("9", treeview::kByPosition); }, "A:1:16 a1 x a2 B:2:16"},
        {"a parent key naming no node makes a root",
         [](UI_clsTreeView& t) {
             t.Add_Node("zz", "o", "orphan", -1, 0);
             t.Render();
         },
         "A:1:16 a1 x a2 B:2:16 o:3:16"},
        {"refused additions",
         [](UI_clsTreeView& t) {
             t.Add_Node("", "", "no key", -1, 0);
             t.Add_Node("", "A", "same key", -1, 0);
             t.Add_Node("", "n", "\r\n\r", -1, 0);
             t.Render();
         },
         "A:1:16 a1 x a2 B:2:16"},
        // Key edits: a parent key that names nothing, and a ring that no root
        // reaches; both nodes show at the top level and none is lost.
        {"an edited parent key naming nothing",
         [](UI_clsTreeView& t) {
             t.KeyNodeParent(4, "gone");
             t.Remove_Node("0", treeview::kByPosition);
         },
         "A:1:16 a1 x a2:2:16 B:3:16"},
        {"a ring of parent keys",
         [](UI_clsTreeView& t) {
             t.KeyNodeParent(2, "x");
             t.Remove_Node("0", treeview::kByPosition);
         },
         "A:1:16 a2 a1:2:16 x B:3:16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_clsTreeView tree;
        Make(tree);
        AddBase(tree);
        ASSERT_EQ(tree.Render(), 0);
        c.act(tree);
        EXPECT_EQ(Table(tree), c.table);
        for (size_t i = 1; i < tree.Nodes().size(); ++i) {
            const TreeNode& n = tree.Nodes()[i];
            const TreeNode& parent = n.ParentIndex == -1 ? n : tree.Nodes().at(static_cast<size_t>(n.ParentIndex));
            EXPECT_TRUE(n.ParentIndex == -1 ? n.Depth == 1 : parent.Depth == n.Depth - 1) << n.KeySelf;
        }
    }
}

TEST_F(TreeViewTest, AddingThenRenderingReordersAndPositionsStay) {
    UI_clsTreeView tree;
    Make(tree);
    tree.Add_Node("", "A", "Alpha", -1, 0);
    tree.Add_Node("", "B", "Beta", -1, 0);
    tree.Set_SelectNodeIndex(2);
    tree.Add_Node("A", "c", "child", -1, 0);
    EXPECT_EQ(tree.Nodes()[1].State, treeview::kClosed);
    EXPECT_TRUE(tree.Dirty());
    ASSERT_EQ(tree.Render(), 0);
    EXPECT_EQ(Table(tree), "A:1:16 c B:2:16");
    EXPECT_EQ(tree.Get_NodeSelfKey(tree.IndexSelectNode()), "c");  // a position, not a node

    tree.Remove_Node("A", treeview::kByKey);  // the selection above the new count follows it
    EXPECT_EQ(tree.CountNode(), 1);
    EXPECT_EQ(tree.IndexSelectNode(), 1);
    int32_t status = 0;
    EXPECT_EQ(tree.TextNode(5, &status), "");
    EXPECT_EQ(status, kErrSubscript);
    EXPECT_EQ(tree.TextNode(-1, "x"), 0);
    EXPECT_EQ(tree.TextNode(1), "Beta");
}

// Eight roots and a chain r8 > c > d: opening d shows it as the last screen row.
TEST_F(TreeViewTest, OpeningBringsTheNodeOnScreen) {
    UI_clsTreeView tree;
    Make(tree);
    for (int i = 1; i <= 8; ++i) tree.Add_Node("", 'r' + std::to_string(i), 'r' + std::to_string(i), -1, 0);
    tree.Add_Node("r8", "c", "c", -1, 0);
    tree.Add_Node("c", "d", "d", -1, 0);
    ASSERT_EQ(tree.Render(), 0);
    EXPECT_EQ(tree.Get_StartRow(), 1);

    ASSERT_EQ(tree.Node_OpenClose("d", -1), 0);
    EXPECT_EQ(tree.Get_StartRow(), 5);
    EXPECT_EQ(tree.ScrollBar().Value(), 5);
    const TreeNode& d = tree.Nodes()[tree.NodeKey2Index("d")];
    EXPECT_EQ(d.Row, 10);
    EXPECT_EQ(d.RowRect.top, 5 * kRow);
    ASSERT_EQ(tree.RowEntryCount(), 6);
    EXPECT_EQ(tree.RowEntries()[0].substr(0, 3), std::string("r5\0", 3));

    tree.Node_OpenClose("c", 0);
    tree.Node_OpenClose("d", 0);  // hidden: row 0 lies before the start row
    EXPECT_EQ(tree.Get_StartRow(), 1);
}

TEST_F(TreeViewTest, TextsAreCutToTheRowArea) {
    UI_clsTreeView tree;
    Make(tree);
    tree.Add_Node("", "long", std::string(25, 'W'), -1, 0);  // 125 pixels in a 100-pixel area
    tree.Add_Node("", "short", "ok", -1, 0);
    tree.Add_Node("", "icon", std::string(19, 'W'), 7, 0);   // 16 more for the icon: 111 pixels
    ASSERT_EQ(tree.Render(), 0);
    const TreeNode &cut = tree.Nodes()[1], &whole = tree.Nodes()[2], &icon = tree.Nodes()[3];
    EXPECT_EQ(cut.DisplayText, std::string(20, 'W'));
    EXPECT_EQ(cut.Cut, 1);
    EXPECT_EQ(cut.RowRect.right, 100);
    EXPECT_EQ(whole.DisplayText, "ok");
    EXPECT_EQ(whole.Cut, 0);
    EXPECT_EQ(whole.RowRect.right, 100);  // raised to the area's edge
    EXPECT_EQ(icon.RowRect.left, 16);
    EXPECT_EQ(icon.DisplayText, std::string(16, 'W'));

    ASSERT_EQ(tree.RowEntryCount(), 4);  // three rows and the icon's entry
    EXPECT_EQ(tree.RowEntries()[3], Fields({"7", "宋体", "99", "-1", "0", "0", "32", "0", "0"}));

    tree.Left(10);  // every rectangle moves, also those of rows off the screen
    EXPECT_EQ(tree.Nodes()[1].RowRect.left, 10);
    EXPECT_EQ(tree.Nodes()[1].RowRect.right, 110);
}

// Width counts the scroll bar; once the bar stands right of the row area the
// pointer over it is outside the tree, yet the wheel is allowed there.
TEST_F(TreeViewTest, WidthIncludesTheScrollBar) {
    UI_clsTreeView tree;
    Make(tree);
    EXPECT_EQ(tree.ScrollBar().Left(), 84);  // inside the row area after creation
    EXPECT_EQ(tree.Width(200), 0);
    EXPECT_EQ(tree.Width(), 200);
    EXPECT_EQ(tree.ScrollBar().Left(), 184);
    EXPECT_EQ(tree.Width(16), 0);  // not wider than the bar: ignored
    EXPECT_EQ(tree.Width(), 200);

    int32_t result = 0;
    EXPECT_EQ(Frame(tree, 190, 50, false, &result), 0);
    EXPECT_EQ(result, treeview::kOutside);
    EXPECT_TRUE(tree.ScrollBar().MouseWheel);
}

// ---- pointer -----------------------------------------------------------------------------------

// Roots P (children c1, c2), L (its text cut) and s, rows 16 apart, text 10
// high, every row 16 pixels in (P's mark column); the scroll bar is at x 84.
TEST_F(TreeViewTest, MouseInOverAFrameSequence) {
    UI_clsTreeView tree;
    Make(tree);
    int32_t result = 0;
    EXPECT_EQ(Frame(tree, 50, 50, false, &result), -1);  // no nodes: inside, over no row
    EXPECT_EQ(result, treeview::kInside);

    const std::string longText(20, 'W');
    tree.Add_Node("", "P", "Parent", -1, 0);
    tree.Add_Node("P", "c1", "c1", -1, 0);
    tree.Add_Node("P", "c2", "c2", -1, 0);
    tree.Add_Node("", "L", longText, -1, 0);
    tree.Add_Node("", "s", "s", -1, 0);
    ASSERT_EQ(tree.Render(), 0);
    UI_clsToolTip& tip = tree.ToolTip();

    struct Step {
        const char* what;
        float x, y;
        bool click;
        int32_t result;
        int16_t move;
        int16_t selected;
        bool tip;
        const char* table;
    } steps[] = {
        {"hover the cut row", 50, 20, false, 1, 4, 0, true, "P:1:16 c1 c2 L:2:16 s:3:16"},
        {"click it: selected, tip kept", 50, 20, true, 3, 4, 4, true, "P:1:16 c1 c2 L:2:16 s:3:16"},
        {"hover an uncut row", 50, 36, false, 1, 5, 4, false, "P:1:16 c1 c2 L:2:16 s:3:16"},
        {"hover the cut row again", 50, 20, false, 1, 4, 4, true, "P:1:16 c1 c2 L:2:16 s:3:16"},
        {"leave the area: tip stays", 130, 20, false, 0, 0, 4, true, "P:1:16 c1 c2 L:2:16 s:3:16"},
        {"click empty space", 50, 45, true, 1, -1, 0, false, "P:1:16 c1 c2 L:2:16 s:3:16"},
        {"click a parent's row: selects and opens", 50, 4, true, 3, 1, 1, false,
         "P:1:16 c1:2:32 c2:3:32 L:4:16 s:5:16"},
        {"click its mark: closes, clears the selection", 4, 4, true, 1, -1, 0, false,
         "P:1:16 c1 c2 L:2:16 s:3:16"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Frame(tree, s.x, s.y, s.click, &result), s.move);
        EXPECT_EQ(result, s.result);
        EXPECT_EQ(tree.IndexSelectNode(), s.selected);
        EXPECT_EQ(tip.Visible, s.tip);
        EXPECT_EQ(Table(tree), s.table);
    }
    Frame(tree, 50, 20, false);
    EXPECT_EQ(tip.text(), longText);
    EXPECT_EQ(tip.Left(), 16);
    EXPECT_EQ(tip.Top(), 16);

    tree.Visible(false);
    EXPECT_EQ(Frame(tree, 50, 20, false, &result), 99);  // MoveNode untouched
    EXPECT_EQ(result, treeview::kOutside);
}

// Nine roots, r6 with three children; start row 1 with the bar at 1 and Max 4.
TEST_F(TreeViewTest, OpeningByClickScrollsTheChildrenIntoView) {
    UI_clsTreeView tree;
    Make(tree);
    for (int i = 1; i <= 9; ++i) tree.Add_Node("", 'r' + std::to_string(i), 'r' + std::to_string(i), -1, 0);
    for (int i = 1; i <= 3; ++i) tree.Add_Node("r6", "k" + std::to_string(i), "k" + std::to_string(i), -1, 0);
    ASSERT_EQ(tree.Render(), 0);
    ASSERT_EQ(tree.ScrollBar().Max(), 4);
    ASSERT_TRUE(tree.ScrollBar().Visible());
    tree.ScrollBar().Value(1);

    int32_t result = 0;
    Frame(tree, 50, 5 * kRow + 4, true, &result);
    EXPECT_EQ(result, treeview::kRowClick);
    EXPECT_EQ(tree.Get_StartRow(), 4);
    const TreeNode& last = tree.Nodes()[tree.NodeKey2Index("k3")];
    EXPECT_EQ(last.Row, 9);
    EXPECT_EQ(last.RowRect.top, 5 * kRow);  // the last screen row
}

TEST_F(TreeViewTest, TheWheelScrollsOnlyWithThePointerOverTheTree) {
    UI_clsTreeView tree;
    Make(tree);
    for (int i = 1; i <= 9; ++i) tree.Add_Node("", 'r' + std::to_string(i), 'r' + std::to_string(i), -1, 0);
    ASSERT_EQ(tree.Render(), 0);
    ASSERT_EQ(tree.ScrollBar().Max(), 4);

    tree.ScrollBar().Value(2);
    UIState.WheelY = 120;  // one notch towards the user
    UIState.WheelWay = true;
    Frame(tree, 140, 50, false);  // outside: the bar may not take it
    Frame(tree, 140, 50, false);
    EXPECT_EQ(tree.Get_StartRow(), 2);
    Frame(tree, 50, 50, false);  // allowed from the next frame on
    Frame(tree, 50, 50, false);
    EXPECT_EQ(UIState.WheelY, 0);
    const int16_t start = static_cast<int16_t>(2 + tree.ScrollBar().WheelValue());
    EXPECT_EQ(tree.Get_StartRow(), start);
    EXPECT_EQ(tree.RowEntries()[0].substr(0, 3), "r" + std::to_string(start) + '\0');
}

// Resting on a cut row with its tooltip showing, frame after frame.
TEST_F(TreeViewTest, AFrameWithoutChangesAllocatesNothing) {
    UI_clsTreeView tree;
    Make(tree);
    tree.Add_Node("", "L", std::string(30, 'W'), -1, 0);
    tree.Add_Node("", "P", "Parent", -1, 0);
    tree.Add_Node("P", "c", "child", -1, 0);
    tree.Node_OpenClose("P", -1);
    auto frame = [&] {
        Frame(tree, 50, 4, false);
        tree.Render();
    };
    frame();
    ASSERT_TRUE(tree.ToolTip().Visible);
    const long before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount() - before, 0);
}

// ---- faults ------------------------------------------------------------------------------------

TEST_F(TreeViewTest, ZeroRowHeightAndUseAfterDeleteStayInBounds) {
    UI_clsTreeView tree;
    Make(tree);
    AddBase(tree);
    EXPECT_EQ(tree.iRow_Height(0), 0);
    EXPECT_EQ(tree.ScreenRows(), 0);
    EXPECT_EQ(tree.Render(), 0);
    EXPECT_EQ(tree.RowEntryCount(), 0);
    EXPECT_EQ(tree.Node_OpenClose("A", -1), 0);
    int32_t result = 0;
    Frame(tree, 50, 5, true, &result);
    EXPECT_EQ(result, treeview::kInside);  // no row is on the screen
    EXPECT_EQ(tree.Height(0), 0);

    EXPECT_EQ(tree.iRow_Height(16), 0);
    EXPECT_EQ(tree.Height(100), 0);
    EXPECT_EQ(tree.ScreenRows(), 6);
    EXPECT_EQ(tree.Delete(), 0);
    EXPECT_EQ(tree.Render(), 0);
    EXPECT_EQ(Frame(tree, 50, 5, false, &result), 1);
    EXPECT_EQ(tree.CountNode(), 5);  // the table stays
}

// ---- drawing -----------------------------------------------------------------------------------

// Two trees side by side: on the left a hovered leaf with the filled band and
// the selected open parent with its minus; on the right the hover drawn as an
// underline and a closed parent with its plus; each with its scroll bar.
TEST_F(TreeViewTest, TreesMatchTheirReference) {
    UI_clsTreeView left, right;
    for (UI_clsTreeView* t : {&left, &right}) {
        Make(*t);
        t->Height(64);
        t->Width(76);
        t->iDistance_Shrink(10);
        t->Add_Node("", "p", "Open", -1, 0);
        t->Add_Node("p", "a", "leaf a", -1, 0);
        t->Add_Node("p", "b", "a long leaf b", -1, 0);
        t->Add_Node("", "q", "Shut", -1, 0);
        t->Add_Node("q", "z", "z", -1, 0);
        t->Add_Node("", "r", "r", -1, 0);
        t->Add_Node("", "s", "s", -1, 0);
        t->Render();
        t->Node_OpenClose("p", -1);
    }
    right.Left(80);
    right.Top(8);
    right.Set_Effect(1);
    right.SetNodeTextColor("q", static_cast<int32_t>(0xFFFF8000u));

    Frame(left, 30, 4, true);   // selects p (already open: the click closes it, so open it again)
    left.Node_OpenClose("p", -1);
    Frame(left, 40, 20, false);  // hover leaf a
    Frame(right, 120, 8 + 36, false);

    Paint([&] {
        EXPECT_EQ(left.Render(), 0);
        EXPECT_EQ(right.Render(), 0);
    });
    EXPECT_TRUE(MatchesListsReference("trees", 0));
}
