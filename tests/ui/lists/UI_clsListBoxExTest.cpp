// The expandable list: text blocks from item markup (spans, links, nesting,
// malformed and faulty markup) and line fitting with the fake glyphs; groups
// opened and closed, items hidden, shown and deleted; Render's hit pass for
// links and expanders; stale indexes after Clear.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "support/FrameCompare.h"
#include "ui/controls/ControlSkin.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_modSkin.h"
#include "ui/lists/UI_clsListBoxEx.h"

using listboxex::kClosed;
using listboxex::kHidden;
using listboxex::kHiddenData;
using listboxex::kShown;

namespace {

// Every bit set, the same 32-bit pattern as 0xFFFFFFFF; the expectations use it for plain text
// outside any colour span.
constexpr int32_t kWhite = -1;
// The unsigned hex literals are cast so that they keep their bit pattern and compare directly with
// the signed Color field of ListTextBlock.
constexpr int32_t kRed = static_cast<int32_t>(0xFFFF0000u), kBlue = static_cast<int32_t>(0xFF0000FFu);
constexpr int32_t kGreen = static_cast<int32_t>(0xFF00FF00u);

// What a test compares of a text block.
struct Block {
    std::string text;
    // Measured from the list's left edge. Plain text starts at 4 in every expectation, and text
    // after an 18-wide expander starts at 22.
    int32_t x;
    // Zero-based row of the list. Wrapped pieces of one item move to the next line, and each child
    // starts on its own line.
    int16_t line;
    int32_t color;
    // One of kShown, kHidden, kHiddenData or kClosed. The last marks expanders whose link starts
    // with 97 and blocks whose group is closed.
    int16_t state;
    std::string link;
    // The defaulted comparison checks all six fields memberwise, so EXPECT_EQ can compare whole
    // vectors of blocks.
    bool operator==(const Block&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failed block comparison prints
// readable fields. The stream is set back to decimal after the hex colour so that the state prints
// as a number.
void PrintTo(const Block& b, std::ostream* os) {
    *os << "{\"" << b.text << "\" x" << b.x << " line" << b.line << " colour " << std::hex << b.color << std::dec
        << " state" << b.state << " \"" << b.link << "\"}";
}

// A list made as the hall makes it, from skin "S" (scroll-bar styles 16 wide),
// 140 wide in all (a text area of 108), 100 high, at (10, 10), 宋体 12 of the
// fake glyphs: ASCII 6 pixels, other characters 12, rows 15 apart; the
// expander "－ " is 18 wide.
class ListBoxExTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        // The off-screen target has to exist before the sprite is created from it.
        UIDevice = Direct3DDevice8::CreateOffscreen(200, 140);
        UISprite = UID3DX->CreateSprite(UIDevice);
        control_test::LoadScrollBarSkin(16);
    }
    void TearDown() override {
        // The skin loaded in SetUp is released before the base fixture's teardown runs.
        UnLoadSkin();
        ToolkitFixture::TearDown();
    }

    // Creation from the skin's four scroll-bar part names has to succeed first. The setters then
    // place and size the list, and Style picks the mode: 1 gives roots expanders, 2 shows plain
    // text, and 0 and 3 make rows selectable in the render tests.
    void Make(UI_clsListBoxEx& list, int16_t style) {
        ASSERT_EQ(list.CreateFromSkin("S", "Up", "Down", "Roll", "Slot"), 0);
        list.Left(10);
        list.Top(10);
        list.Width(140);
        list.Height(100);
        list.fontSize(12);
        list.Style(style);
    }

    static std::vector<Block> Blocks(const UI_clsListBoxEx& list) {
        std::vector<Block> out;
        // Starts at 1 because slot 0 never appears in an expectation. Every block index in these
        // tests is counted from 1 as well.
        for (size_t i = 1; i < list.Blocks().size(); ++i) {
            const ListTextBlock& b = list.Blocks()[i];
            out.push_back({b.Text, b.X, b.Line, b.Color, b.State, b.LinkData});
        }
        return out;
    }
    // One frame of the list inside the toolkit's render pass.
    static std::string RenderFrame(UI_clsListBoxEx& list, int32_t x, int32_t y, bool click, bool down, bool dbl,
                                   int32_t* status = nullptr) {
        // Render needs the toolkit's render pass, so each call is bracketed by BeginRender and
        // EndRender.
        objUIInit.BeginRender();
        std::string result = list.Render(x, y, click, down, dbl, status);
        objUIInit.EndRender();
        return result;
    }
    // The pointer over the middle of block i's band.
    static std::pair<int32_t, int32_t> Over(UI_clsListBoxEx& list, size_t i) {
        const ListTextBlock& b = list.Blocks()[i];
        // The scroll offset in pixels is the bar's value times its step. For example, a value of 2
        // with a step of 4 shifts every block 8 pixels up the screen.
        const int32_t offset = list.ScrollBar().Value() * list.ScrollBar().ChangePerClick;
        // The block's centre in screen coordinates: the list's origin plus the block's own
        // position, less the scroll offset.
        return {list.Left() + b.X + b.Width / 2, list.Top() + b.Y - offset + b.Height / 2};
    }

    // Swaps in the fake glyph backend for the fixture's lifetime. All widths below are therefore
    // counted in 6-pixel ASCII and 12-pixel other characters.
    engine::ScopedGlyphBackend glyphs_{std::make_shared<engine::FakeGlyphBackend>()};
};

}  // namespace

// ---- markup -------------------------------------------------------------------------------------------

TEST_F(ListBoxExTest, BlocksFromItemMarkup) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Block> blocks;
    } cases[] = {
        {"a colour span between plain texts", "a<c:255,255,0,0>b</c>c",
         {{"a", 4, 0, kWhite, kShown, ""}, {"b", 10, 0, kRed, kShown, ""}, {"c", 16, 0, kWhite, kShown, ""}}},
        {"a link nested in a colour span", "<c:255,0,0,255>p<l:1;go>q</l>r</c>s",
         {{"p", 4, 0, kBlue, kShown, ""},
          {"q", 10, 0, kBlue, kShown, "1;go"},
          {"r", 16, 0, kBlue, kShown, ""},
          {"s", 22, 0, kWhite, kShown, ""}}},
        {"hidden data keeps its width", "x<l:98;data>y</l>z",
         {{"x", 4, 0, kWhite, kShown, ""}, {"y", 10, 0, kWhite, kHiddenData, "98;data"}, {"z", 16, 0, kWhite, kShown, ""}}},
        {"an unclosed span shows the whole text after its leading text", "ab<c:1,2,3,4>c",
         {{"ab", 4, 0, kWhite, kShown, ""}, {"ab<c:1,2,3,4>c", 16, 0, kWhite, kShown, ""}}},
        {"text after an opening last tag is not shown", "<l:1;x>ab<c:255,0,0,9>cd",
         {{"ab", 4, 0, kWhite, kShown, "1;x"}}},
        {"an opening tag without > ends at position 0", "ab<c:1<l:2",
         {{"ab", 4, 0, kWhite, kShown, ""}, {"ab<c:1", 16, 0, kWhite, kShown, ""}}},
        {"a lone < is text", "a<b</c>",
         {{"a<b</c>", 4, 0, kWhite, kShown, ""}}},
        // Mended: a closing tag with only the list's colour left is ignored.
        {"three numbers push nothing; their </c> pops nothing", "<c:255,0,0>b</c>c",
         {{"b", 4, 0, kWhite, kShown, ""}, {"c", 10, 0, kWhite, kShown, ""}}},
        // Mended: overlapping tags give the text between them no length.
        {"overlapping tags", "<l:<c:255,0,0,255>x</l>y",
         {{"x", 4, 0, kBlue, kShown, "<c:255,0,0,255"}, {"y", 10, 0, kBlue, kShown, ""}}},
    };
    // Each case gets a fresh Style 2 list, which has no expanders. The blocks then come from the
    // markup alone, and the first block starts at x 4.
    for (const Case& k : cases) {
        UI_clsListBoxEx list;
        Make(list, 2);
        // The raw markup is kept unchanged as the item's text. Only the blocks reflect the parsed
        // spans; for example, "a", "b" and "c" sit at 4, 10 and 16, 6 pixels apart.
        EXPECT_EQ(list.AddItem(k.text, "", "K", 0, 0), 0) << k.what;
        EXPECT_EQ(Blocks(list), k.blocks) << k.what;
        EXPECT_EQ(list.ListItemText(1), k.text) << k.what;
    }
}

TEST_F(ListBoxExTest, TextsOfAnItemAndRefusedAdds) {
    UI_clsListBoxEx list;
    Make(list, 2);
    // ListItemTextEx looks the item up by key and returns its text with every tag stripped. The
    // hidden-data "y" still counts, so the result is "xyz".
    list.AddItem("x<l:98;data>y</l>z", "", "K", 0, 0);
    EXPECT_EQ(list.ListItemTextEx("K"), "xyz");
    const auto before = Blocks(list);
    // A duplicate key, an empty text and an empty key are each refused. Every call still returns
    // 0, but neither the count nor the blocks change.
    for (auto [text, key] : {std::pair<std::string, std::string>{"again", "K"}, {"", "L"}, {"t", ""}})
        EXPECT_EQ(list.AddItem(text, "", key, 0, 0), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Blocks(list), before);
    int32_t status = 0;
    // A negative index sets kErrSubscript, while index 2, one past the single item, gives an empty
    // key with status 0.
    EXPECT_EQ(list.ListItemKey(-1, &status), "");
    EXPECT_EQ(status, kErrSubscript);
    EXPECT_EQ(list.ListItemKey(2, &status), "");
    EXPECT_EQ(status, 0);
}

TEST_F(ListBoxExTest, LinesWrapAtTheWidthAndChildrenContinueAtTheirIndent) {
    UI_clsListBoxEx plain;
    Make(plain, 2);
    plain.AddItem("abcdefghijklmnopqrst", "", "K", 0, 0);  // 4 + 18 x 6 = 112 reaches 108
    EXPECT_EQ(Blocks(plain), (std::vector<Block>{{"abcdefghijklmnopqr", 4, 0, kWhite, kShown, ""},
                                                 {"st", 4, 1, kWhite, kShown, ""}}));

    UI_clsListBoxEx tree;
    Make(tree, 1);
    tree.AddItem("R", "", "R", 0, 0);
    tree.AddItem("abcdefghijklmnopqrst", "R", "C", 0, 0);  // from 22: 15 characters reach 112
    const auto& b = tree.Blocks();
    // Slot 0, the root's expander, "R", and the child's two wrapped pieces. Children get no
    // expander of their own.
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[3].Text, "abcdefghijklmno");
    EXPECT_EQ(b[3].X, 22);
    EXPECT_EQ(b[4].Text, "pqrst");
    EXPECT_EQ(b[4].X, 22);
    EXPECT_EQ(b[4].Line, 2);
}

TEST_F(ListBoxExTest, RootsGetExpandersThatChildrenActivate) {
    UI_clsListBoxEx list;
    Make(list, 1);
    list.AddItem("abc", "", "K", 0, 0);
    // The expander is stored as markup prepended to the item's own text, so ListItemText returns
    // it too.
    EXPECT_EQ(list.ListItemText(1), "<c:255,0,255,0><l:97;Expande;K;1>－ </l></c>abc");
    // While the root has no children, its expander link begins with 97 and its state is kClosed.
    // The text follows at 4 + 18 = 22.
    EXPECT_EQ(Blocks(list), (std::vector<Block>{{"－ ", 4, 0, kGreen, kClosed, "97;Expande;K;1"},
                                                {"abc", 22, 0, kWhite, kShown, ""}}));
    list.AddItem("b", "K", "B", 0, 0);
    list.AddItem("c", "K", "C", 0, 0);
    // The first child switches the expander's link prefix from 97 to 1 and its state from kClosed
    // to kShown.
    EXPECT_EQ(list.Blocks()[1].LinkData, "1;Expande;K;1");
    EXPECT_EQ(list.Blocks()[1].State, kShown);
    EXPECT_EQ(list.GetSubItemNum(1), 2);
    // Each new child first among its siblings in the items, last in the blocks.
    EXPECT_EQ(list.ListItemKey(2), "C");
    EXPECT_EQ(list.ListItemKey(3), "B");
    EXPECT_EQ(list.Blocks()[3].Text, "b");
    EXPECT_EQ(list.Blocks()[4].Text, "c");
    // Only roots are counted, so the two children add nothing.
    EXPECT_EQ(list.GetParentNum(), 1);
}

TEST_F(ListBoxExTest, InsertedItemsGoFirstOrAfterTheirTarget) {
    struct Case {
        std::string toKey;
        bool toFront;
        std::vector<std::string> keys, texts;
    } cases[] = {
        {"", true, {"N", "A", "B"}, {"n", "a", "b"}},
        {"", false, {"A", "B", "N"}, {"a", "b", "n"}},
        {"A", false, {"A", "N", "B"}, {"a", "n", "b"}},
    };
    for (const Case& k : cases) {
        UI_clsListBoxEx list;
        Make(list, 2);
        list.AddItem("a", "", "A", 0, 0);
        list.AddItem("b", "", "B", 0, 0);
        // An empty target with toFront puts the item first, and without toFront puts it last.
        // Target "A" without toFront places it right after A. The item order and the block order
        // must both follow.
        EXPECT_EQ(list.InsertItem("n", "N", k.toKey, 0, 0, "", k.toFront), 0);
        std::vector<std::string> keys, texts;
        for (int16_t i = 1; i <= list.Count(); ++i) keys.push_back(list.ListItemKey(i));
        for (size_t i = 1; i < list.Blocks().size(); ++i) texts.push_back(list.Blocks()[i].Text);
        EXPECT_EQ(keys, k.keys) << k.toKey << k.toFront;
        EXPECT_EQ(texts, k.texts) << k.toKey << k.toFront;
    }
}

TEST_F(ListBoxExTest, SetLinkRewritesAWrappedLinkOnce) {
    UI_clsListBoxEx list;
    Make(list, 2);
    list.AddItem("<l:5;k>abcdefghijklmnopqrst</l>", "", "K", 0, 0);
    // The 20 characters wrap into two blocks, and both carry the link data "5;k".
    ASSERT_EQ(list.Blocks().size(), 3u);
    // SetLink puts the new text and data into the first piece only. The second piece is emptied
    // and loses its texture, so the link is drawn once.
    EXPECT_EQ(list.SetLink("K", "5;k", "new", "6;k"), 0);
    EXPECT_EQ(list.Blocks()[1].Text, "new");
    EXPECT_EQ(list.Blocks()[1].LinkData, "6;k");
    EXPECT_EQ(list.Blocks()[2].Text, "");
    EXPECT_FALSE(list.Blocks()[2].Texture);
}

// ---- groups, hiding, deleting ----------------------------------------------------------------------

class ListBoxExGroups : public ListBoxExTest {
protected:
    // Root A with children A1, A2, then root B: rows A, a1, a2, B.
    void Fill(UI_clsListBoxEx& list) {
        // With Style 1 the four items lie on rows 0 to 3: A, a1, a2, B.
        Make(list, 1);
        list.AddItem("A", "", "A", 0, 0);
        list.AddItem("a1", "A", "A1", 0, 0);
        list.AddItem("a2", "A", "A2", 0, 0);
        list.AddItem("B", "", "B", 0, 0);
    }
    // Returns the Y of the first block with that text, or -1 if none matches.
    static int32_t YOf(const UI_clsListBoxEx& list, const std::string& text) {
        for (const ListTextBlock& b : list.Blocks())
            if (b.Text == text) return b.Y;
        return -1;
    }
};

TEST_F(ListBoxExGroups, ClosingAGroupMovesTheRowsAfterIt) {
    UI_clsListBoxEx list;
    Fill(list);
    EXPECT_EQ(YOf(list, "B"), 46);  // row 3, centred: (15 - 12) / 2
    // CurLineNum is the index of the last visible row, not a count of rows.
    EXPECT_EQ(list.CurLineNum(), 3);
    EXPECT_EQ(list.ItemExpanded("A", false), 0);
    EXPECT_EQ(list.Blocks()[3].State, kClosed);
    // Closing A hides a1 and a2, so B rises to row 1: 15 + (15 - 12) / 2 = 16.
    EXPECT_EQ(YOf(list, "B"), 16);
    EXPECT_EQ(list.CurLineNum(), 1);
    EXPECT_EQ(list.ItemExpanded("A", true), 0);
    EXPECT_EQ(YOf(list, "B"), 46);
    EXPECT_EQ(list.CurLineNum(), 3);
    // Four rows of 15 take 60 of the 100 pixels, so the scroll bar stays hidden.
    EXPECT_FALSE(list.ScrollBar().Visible());

    // ShrinkAllItem closes every group. The expander's glyph becomes "＋ " and its link's last
    // field becomes 0; ExpandedAllItem restores "－ " and 1.
    EXPECT_EQ(list.ShrinkAllItem(), 0);
    EXPECT_EQ(list.Blocks()[1].LinkData, "1;Expande;A;0");
    EXPECT_EQ(list.Blocks()[1].Text, "＋ ");
    EXPECT_EQ(YOf(list, "B"), 16);
    EXPECT_EQ(list.ExpandedAllItem(), 0);
    EXPECT_EQ(list.Blocks()[1].LinkData, "1;Expande;A;1");
    EXPECT_EQ(list.Blocks()[1].Text, "－ ");
    EXPECT_EQ(YOf(list, "B"), 46);
}

TEST_F(ListBoxExGroups, ScrollStaysInRangeWhileAGroupInTheMiddleOpensAndCloses) {
    UI_clsListBoxEx list;
    Make(list, 1);
    // Four roots with three children each make 16 rows.
    for (int r = 0; r < 4; ++r) {
        const std::string root = "R" + std::to_string(r);
        list.AddItem(root, "", root, 0, 0);
        for (int c = 0; c < 3; ++c) list.AddItem("c", root, root + "c" + std::to_string(c), 0, 0);
    }
    UI_clsScrollBar& bar = list.ScrollBar();
    ASSERT_TRUE(bar.Visible());  // 16 rows of 15 in 100 pixels
    // Adding rows keeps the view scrolled to the bottom.
    EXPECT_EQ(bar.Value(), bar.Max());
    EXPECT_EQ(list.ItemExpanded("R1", false), 0);
    EXPECT_LE(bar.Value(), bar.Max());
    EXPECT_EQ(list.CurLineNum(), 12);
    // With 13 rows left after closing R1, the expected maximum is (14 x 15 - 100) / 4 = 27, using
    // integer division.
    EXPECT_EQ(bar.Max(), ((12 + 2) * 15 - 100) / 4);
    // The first and last visible block indexes have to stay within the blocks that remain after
    // the rows move.
    EXPECT_GE(list.FirstBlock(), 1);
    EXPECT_LE(list.LastBlock(), static_cast<int16_t>(list.Blocks().size() - 1));
    EXPECT_EQ(list.ItemExpanded("R1", true), 0);
    EXPECT_EQ(list.CurLineNum(), 15);
    EXPECT_LE(bar.Value(), bar.Max());
}

TEST_F(ListBoxExGroups, HidingAndShowingAgain) {
    UI_clsListBoxEx list;
    Fill(list);
    // Hiding a root hides its expander and its children too, so all four blocks become kHidden.
    EXPECT_EQ(list.HideItem("A"), 0);
    for (size_t i : {1u, 2u, 3u, 4u}) EXPECT_EQ(list.Blocks()[i].State, kHidden) << i;
    EXPECT_EQ(list.HideLineNum(), 3);
    EXPECT_EQ(list.HideItem("A"), 0);  // nothing left to hide
    // The count comes back as a string. Hiding A a second time did not raise it.
    EXPECT_EQ(list.GetHideItemNum(), "1");
    EXPECT_EQ(list.HideItem("B"), 0);
    // Each hidden key is recorded, followed by its own ';'.
    EXPECT_EQ(list.GetHideItemKey(), "A;B;");
    // Showing everything empties the record and puts B back on row 3.
    EXPECT_EQ(list.ShowAllItem(), 0);
    EXPECT_EQ(list.GetHideItemKey(), "");
    EXPECT_EQ(list.GetHideItemNum(), "0");
    EXPECT_EQ(list.Blocks()[3].State, kShown);
    EXPECT_EQ(YOf(list, "B"), 46);

    // A hidden child shows again when its closed group opens, still listed as hidden.
    list.ItemExpanded("A", false);
    list.HideItem("A1");
    list.ItemExpanded("A", true);
    EXPECT_EQ(list.Blocks()[3].State, kShown);
    EXPECT_EQ(list.GetHideItemKey(), "A1;");
}

TEST_F(ListBoxExGroups, DeletingItemsWithTheirChildren) {
    UI_clsListBoxEx list;
    Fill(list);
    // One child remains, so the expander keeps its active 1 prefix and the group stays open.
    EXPECT_EQ(list.DeleteItem("A1"), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetSubItemNum(1), 1);
    EXPECT_EQ(list.Blocks()[1].LinkData, "1;Expande;A;1");
    EXPECT_EQ(list.DeleteItem("A2"), 0);  // the last child: the expander goes inactive, still open
    EXPECT_EQ(list.Blocks()[1].LinkData, "97;Expande;A;1");
    EXPECT_EQ(list.Blocks()[1].State, kClosed);
    // With both children gone, B rises to row 1.
    EXPECT_EQ(YOf(list, "B"), 16);

    UI_clsListBoxEx roots;
    Fill(roots);
    roots.HideItem("A1");
    EXPECT_EQ(roots.DeleteItem("A1"), 0);  // a hidden item leaves the hiding record
    EXPECT_EQ(roots.GetHideItemKey(), "");
    EXPECT_EQ(roots.GetHideItemNum(), "0");
    EXPECT_EQ(roots.HideLineNum(), 0);
    EXPECT_EQ(roots.DeleteItem("A"), 0);  // its children go with it
    EXPECT_EQ(roots.Count(), 1);
    EXPECT_EQ(roots.ListItemKey(1), "B");
    // Slot 0, B's expander and "B".
    EXPECT_EQ(roots.Blocks().size(), 3u);
    EXPECT_EQ(roots.Blocks()[2].Line, 0);
    // An unknown key changes nothing and still returns 0.
    EXPECT_EQ(roots.DeleteItem("none"), 0);
}

// ---- Render and CheckRect ---------------------------------------------------------------------------

TEST_F(ListBoxExTest, LinkClickCountsAfterAPressInAnEarlierFrame) {
    UI_clsListBoxEx list;
    Make(list, 1);
    list.AddItem("go <l:5;shop>buy</l>", "", "K", 0, 0);
    const size_t link = 3;  // expander, "go ", "buy"
    ASSERT_EQ(list.Blocks()[link].Text, "buy");
    const auto [x, y] = Over(list, link);
    // Each frame renders with the pointer over "buy". The result's first field changes from 1 to 2
    // only on a click whose press was latched in an earlier frame.
    struct Frame {
        bool click, down;
        const char* result;
        bool latch;
    } frames[] = {
        {false, false, "1;5;shop", false},
        {true, true, "1;5;shop", true},  // pressed and clicked at once: the latch was not yet set
        {false, true, "1;5;shop", true},
        {true, false, "2;5;shop", true},
    };
    for (const Frame& f : frames) {
        EXPECT_EQ(RenderFrame(list, x, y, f.click, f.down, false), f.result);
        EXPECT_EQ(list.PressLatch(), f.latch);
    }
    // With AlwaysSelect, a press and then a click on the link select that block, and through it
    // the item's key.
    list.AlwaysSelect = true;
    RenderFrame(list, x, y, false, true, false);
    RenderFrame(list, x, y, true, false, false);
    EXPECT_EQ(list.selectitem(), static_cast<int16_t>(link));
    EXPECT_EQ(list.SelectItemKey(), "K");
    EXPECT_TRUE(list.CheckRect(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    // y 90 lies inside the list's 10 to 110 span but below its only row, and CheckRect reports
    // false there.
    EXPECT_FALSE(list.CheckRect(static_cast<int16_t>(x), 90));
}

TEST_F(ListBoxExTest, ExpanderClickFlipsItsGroupWithoutALinkResult) {
    UI_clsListBoxEx list;
    Make(list, 1);
    list.AddItem("A", "", "A", 0, 0);
    list.AddItem("a1", "A", "A1", 0, 0);
    list.AddItem("B", "", "B", 0, 0);
    // The pointer is over block 1, the expander of A.
    const auto [x, y] = Over(list, 1);
    struct Step {
        const char* glyph;
        const char* data;
        int16_t childState;
    } steps[] = {{"＋ ", "1;Expande;A;0", kClosed}, {"－ ", "1;Expande;A;1", kShown}};
    // Each press-then-click returns no link result and flips the group: first closed, then open
    // again. Block 3 is a1, which follows the group's state.
    for (const Step& s : steps) {
        RenderFrame(list, x, y, false, true, false);
        EXPECT_EQ(RenderFrame(list, x, y, true, false, false), "");
        EXPECT_EQ(list.Blocks()[1].Text, s.glyph);
        EXPECT_EQ(list.Blocks()[1].LinkData, s.data);
        EXPECT_EQ(list.Blocks()[3].State, s.childState);
    }
}

TEST_F(ListBoxExTest, RowsSelectAndClickInStylesZeroAndThree) {
    struct Case {
        int16_t style;
        const char* row;
        bool selects;
        const char* result;
    } cases[] = {
        {0, "a1", true, "2"},
        {3, "a1", true, "2"},
        {3, "A", false, "2"},  // a root row is hovered, never selected
        {2, "a1", false, ""},
    };
    for (const Case& k : cases) {
        UI_clsListBoxEx list;
        Make(list, k.style);
        list.AddItem("A", "", "A", 0, 0);
        list.AddItem("a1", "A", "A1", 0, 0);
        size_t at = 0;
        for (size_t i = 0; i < list.Blocks().size(); ++i)
            if (list.Blocks()[i].Text == k.row) at = i;
        const auto [x, y] = Over(list, at);
        // Pressed and clicked in the same frame. In styles 0 and 3 the click returns "2"; in Style
        // 2 it returns nothing.
        EXPECT_EQ(RenderFrame(list, x, y, true, true, false), k.result) << k.style << k.row;
        EXPECT_EQ(list.selectitem(), k.selects ? static_cast<int16_t>(at) : 0) << k.style << k.row;
        // In Style 2 no block is hovered. In the other styles the hovered block is the row under
        // the pointer, even when a Style 3 root is not selected.
        EXPECT_EQ(list.HoverBlock(), k.style == 2 ? 0 : static_cast<int16_t>(at)) << k.style << k.row;
    }
}

// Mended: indexes left beyond the blocks by Clear are repaired in every style
// and ignored by CheckRect; a scroll step of 0 divides nothing.
TEST_F(ListBoxExTest, StaleIndexesAndAZeroScrollStep) {
    for (int16_t style : {0, 1, 2, 3}) {
        UI_clsListBoxEx list;
        Make(list, style);
        // The step is set to 0 before any items are added, so layout and Render run with a zero
        // scroll step.
        list.ScrollBar().ChangePerClick = 0;
        // Twelve rows of 15 need 180 pixels, more than the 100 available, so the scroll bar
        // appears.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(list.AddItem("<l:1;x>item</l>", "", 'K' + std::to_string(i), 0, 0), 0) << style;
        EXPECT_TRUE(list.ScrollBar().Visible());
        // Selects block 12, near the end. After Clear this index and the frame's hover point past
        // every block.
        list.selectitem(12);
        RenderFrame(list, 20, 20, false, false, false);
        EXPECT_EQ(list.Clear(), 0);
        int32_t status = -1;
        // The first render after Clear must return no result and set status to 0 in every style.
        EXPECT_EQ(RenderFrame(list, 20, 20, true, false, false, &status), "") << style;
        EXPECT_EQ(status, 0) << style;
        EXPECT_FALSE(list.CheckRect(20, 20));
        EXPECT_EQ(list.SelectItemKey(), "");
    }
}

TEST_F(ListBoxExTest, ConstructionAndWidth) {
    UI_clsListBoxEx skinned;
    ASSERT_EQ(skinned.CreateFromSkin("S", "Up", "Down", "Roll", "Slot"), 0);
    EXPECT_EQ(skinned.ItemHeight, 13);  // "鹰" at 10 plus 3
    skinned.Width(200);
    EXPECT_EQ(skinned.Width(), 200);
    // The scroll bar's left edge moves when the width changes.
    EXPECT_EQ(skinned.ScrollBar().Left(), 168 + 16);
    skinned.Style(0);
    // Style 0 switches AlwaysSelect on.
    EXPECT_TRUE(skinned.AlwaysSelect);
    // 40000 is above 32767, the top of int16_t, and selectitem reports kErrOverflow.
    EXPECT_EQ(skinned.selectitem(40000), kErrOverflow);
}

// A Style 3 list with an open and a closed group, a coloured span, a link
// under the pointer, a selected child and the hovered row, against its reference.
TEST_F(ListBoxExTest, ListMatchesItsReference) {
    UI_clsListBoxEx list;
    Make(list, 3);
    list.AddItem("组A", "", "A", 0, 0);
    list.AddItem("a <c:255,255,0,0>red</c>", "A", "A1", 0, 0);
    list.AddItem("<l:5;buy>link</l>", "A", "A2", 0, 0);
    list.AddItem("组B", "", "B", 0, 0);
    list.AddItem("hidden", "B", "B1", 0, 0);
    list.ItemExpanded("B", false);  // the last group: the view must stay at the top
    EXPECT_EQ(list.ScrollBar().Value(), 0);
    size_t child = 0, link = 0;
    for (size_t i = 0; i < list.Blocks().size(); ++i) {
        if (list.Blocks()[i].Text == "a ") child = i;
        if (list.Blocks()[i].Text == "link") link = i;
    }
    const auto [cx, cy] = Over(list, child);
    // A press with no click is enough to select the child in Style 3.
    RenderFrame(list, cx, cy, false, true, false);  // selects the child
    const auto [lx, ly] = Over(list, link);
    RenderFrame(list, lx, ly, false, false, false);  // hovers the link's row
    // The target is cleared to black before the last frame, so the reference holds one frame drawn
    // from the state the earlier frames built.
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    RenderFrame(list, lx, ly, false, false, false);
    // A tolerance of 0 requires an exact pixel match.
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "ui/lists/references/expandable_list.png", 0));
}

TEST_F(ListBoxExTest, SteadyFrameAllocatesNothing) {
    UI_clsListBoxEx list;
    Make(list, 3);
    // Ten roots, each with a link whose data is longer than its text.
    for (int i = 0; i < 10; ++i) list.AddItem("row <l:5;a long link data text>link</l>", "", 'K' + std::to_string(i), 0, 0);
    list.AddItem("child", "K9", "C", 0, 0);
    list.selectitem(3);
    // Three warm-up frames draw the same scene first. The measured frame then shows the steady
    // state, with nothing left to create.
    for (int i = 0; i < 3; ++i) RenderFrame(list, 20, 40, false, false, false);
    const long before = AllocationCount();
    RenderFrame(list, 20, 40, false, false, false);
    // No allocation may happen between the two counts, so Render has to reuse its buffers and
    // strings.
    EXPECT_EQ(AllocationCount() - before, 0);
}
