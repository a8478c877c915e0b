// The pointer over text boxes: caret placement by a press, drag selection in
// single- and multi-line boxes with scrolling past the edges, and a press
// that began outside locking the box out until the release.
// Glyphs: ASCII 5 wide and 10 high; multi-line rows stand 12 apart.
#include <gtest/gtest.h>

#include <string>

#include "TextBoxFixture.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"

namespace {

class TextBoxMouseTest : public TextBoxFixture {
protected:
    // A frame with the button held at the point.
    static void Hold(UI_clsTextBox& box, int x, int y) { EXPECT_EQ(box.MouseIn(x, y, false, true), ""); }
    static void Release(UI_clsTextBox& box, int x, int y) { EXPECT_EQ(box.MouseIn(x, y, true, false), ""); }
};

}  // namespace

TEST_F(TextBoxMouseTest, PressPutsTheCaretByWhichHalfOfACellWasHit) {
    struct Case {
        int x, y;
        int16_t cell;
    } cases[] = {
        {7, 5, 1},    // left part of b
        {8, 5, 2},    // half of b's width (rounded down) left of its edge: after it
        {7, 11, 5},   // the bands are the row heights without gaps: y 11 is row 1
        {7, 20, 5},   // ... and so is y 20, drawn in row 1's gap
        {7, 21, 9},
        {7, 35, 12},  // below the last band: end of the text
    };
    UI_clsTextBox box;
    MakeMulti(box, 20, 60);
    box.text("abcdefghijkl");  // abcd / efgh / ijkl
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Hold(box, c.x, c.y);
        Release(box, c.x, c.y);
        EXPECT_EQ(box.CursorPosMulti(), c.cell);
        EXPECT_TRUE(box.GetFocus());
        EXPECT_EQ(box.SelLength(), 0) << "a press without a drag selects nothing";
    }

    UI_clsTextBox single;
    MakeSingle(single);
    single.text("abcdefgh");
    for (const Case& c : {Case{7, 5, 1}, Case{8, 5, 2}, Case{22, 5, 4}, Case{23, 5, 5}}) {
        SCOPED_TRACE(c.x);
        Hold(single, c.x, c.y);
        Release(single, c.x, c.y);
        EXPECT_EQ(single.CursorPos(), c.cell);
    }
}

TEST_F(TextBoxMouseTest, SingleLineDragSelectsAndScrollsPastEitherEdge) {
    UI_clsTextBox box;
    MakeSingle(box);  // 40 wide: eight letters
    box.text("abcdefghijkl");
    ASSERT_EQ(box.FirstShowCell(), 5);
    Hold(box, 7, 12);  // before f
    EXPECT_EQ(box.SelStart(), 5);
    Hold(box, 23, 12);
    EXPECT_EQ(box.SelEnd(), 9);
    Hold(box, -5, 12);  // left of the box
    EXPECT_EQ(box.SelEnd(), 0);
    EXPECT_EQ(box.FirstShowCell(), 1);
    EXPECT_EQ(box.LastShowCell(), 8);
    EXPECT_TRUE(ShownFromLeftEdge(box));
    Hold(box, 60, 12);  // right of it
    EXPECT_EQ(box.SelEnd(), 12);
    EXPECT_EQ(box.FirstShowCell(), 5);
    EXPECT_TRUE(ShownFromLeftEdge(box));
    EXPECT_TRUE(box.GetFocus()) << "a drag outside keeps the focus";
    Release(box, 60, 12);
    EXPECT_EQ(box.MouseSelect(), 0);
    EXPECT_EQ(box.SelStart(), 5);
    EXPECT_EQ(box.SelEnd(), 12);
    ASSERT_EQ(box.KeyDownChange(8, 0), 0);
    EXPECT_EQ(box.text(), "abcde");
}

TEST_F(TextBoxMouseTest, MultiLineDragScrollsBelowAndAboveAndTakesWholeRowsBeside) {
    UI_clsTextBox box;
    MakeMulti(box);  // 20 x 24: two rows shown
    box.text("abcdefghijklmn");  // abcd / efgh / ijkl / mn
    Hold(box, 7, 5);
    EXPECT_EQ(box.SelStart(), 1);
    Hold(box, 7, 30);  // below: into the last row, scrolled to the end
    EXPECT_EQ(box.ScrollBar().Value(), 2);
    EXPECT_EQ(box.SelEnd(), 13);
    EXPECT_EQ(box.Cells()[13].Y, 12);
    Hold(box, 7, -5);  // above: into row 0, scrolled to the top
    EXPECT_EQ(box.ScrollBar().Value(), 0);
    EXPECT_EQ(box.SelEnd(), 1);
    Hold(box, 30, 15);  // beside row 1, below the anchor's row: to its end
    EXPECT_EQ(box.SelEnd(), 8);
    Hold(box, 30, -5);  // above and right: the end of row 0
    EXPECT_EQ(box.SelEnd(), 4);
    Hold(box, -5, 30);  // below and left: the start of the last row
    EXPECT_EQ(box.SelEnd(), 12);
    EXPECT_EQ(box.CursorPos(), 0);
    Release(box, -5, 30);
    EXPECT_EQ(box.MouseSelect(), 0);
    ASSERT_EQ(box.KeyDownChange(46, 0), 0);
    EXPECT_EQ(box.text(), "amn");
}

TEST_F(TextBoxMouseTest, APressThatBeganOutsideLocksTheBoxOutUntilTheRelease) {
    for (int16_t style : {1, 2}) {
        SCOPED_TRACE(style);
        UI_clsTextBox box;
        box.Create("", "", "", "", 0, 10, style, 40, 24, false, "", "宋体");
        box.text("abcdefgh");
        Hold(box, 100, 100);
        EXPECT_EQ(box.MouseState(), 2);
        EXPECT_FALSE(box.ScrollBar().MouseWheel);
        const int16_t caret = style == 1 ? box.CursorPos() : box.CursorPosMulti();
        Hold(box, 7, 5);
        Hold(box, 23, 5);
        EXPECT_FALSE(box.GetFocus());
        EXPECT_EQ(box.SelStart(), -1);
        EXPECT_EQ(style == 1 ? box.CursorPos() : box.CursorPosMulti(), caret);
        EXPECT_FALSE(box.ScrollBar().MouseWheel) << "no wheel while locked out";
        Release(box, 7, 5);
        EXPECT_EQ(box.MouseState(), 0);
        EXPECT_TRUE(box.ScrollBar().MouseWheel) << "the wheel follows the pointer from the next frame";
        Hold(box, 7, 5);
        EXPECT_TRUE(box.GetFocus());
        EXPECT_EQ(style == 1 ? box.CursorPos() : box.CursorPosMulti(), 1);
    }
}

TEST_F(TextBoxMouseTest, NothingHappensWithRenderingOff) {
    UI_clsTextBox box;
    MakeMulti(box);
    box.setFocus(false);
    box.text("abc");
    UIRenderFlag = 0;
    Hold(box, 7, 5);
    EXPECT_EQ(box.MouseState(), 0);
    EXPECT_FALSE(box.GetFocus());
    EXPECT_EQ(box.CursorPosMulti(), 3);
}
