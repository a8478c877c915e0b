// The markup view's object: creation with its scroll bar, moving and sizing,
// accepting a text once, and the scroll range set by every layout.
#include <gtest/gtest.h>

#include "CmdFormatFixture.h"
#include "base/RuntimeError.h"

namespace {

using UI_clsCmdFormatTest = CmdFormatFixture;

TEST_F(UI_clsCmdFormatTest, CreationPlacesTheScrollBarAtTheTextAreasRightEdge) {
    EXPECT_TRUE(view.Visible);
    EXPECT_EQ(view.GapRow, 3);
    EXPECT_EQ(view.TextWidth(), 200);
    EXPECT_EQ(view.Width(), 216);  // text area plus the 16-pixel bar
    UI_clsScrollBar& bar = view.ScrollBar();
    EXPECT_EQ(bar.Left(), 200);
    EXPECT_EQ(bar.Top(), 0);
    EXPECT_EQ(bar.Height(), 200);
    // The fixture's view has no text yet; scrolling moves one line per step.
    EXPECT_EQ(bar.Max(), 6);
    EXPECT_EQ(view.ScrollStep(), 1);
    EXPECT_EQ(view.SkinName(), "S");
}

TEST_F(UI_clsCmdFormatTest, MovingShiftsSegmentsCaptionSlotsAndTheBar) {
    Show("ab<en><empty;width=40>x</empty>");
    view.Render();
    // Copies taken before the move, so every offset can be compared with them.
    const CmdSegmentList before = view.Segments();
    const CaptionSlot slot = view.CaptionSlots()[1];
    const int32_t height = view.GetTextHeight();

    view.Top(30);
    view.Left(10);
    EXPECT_EQ(view.ScrollBar().Top(), 30);
    EXPECT_EQ(view.ScrollBar().Left(), 210);
    ASSERT_EQ(view.Segments().size(), before.size());
    for (size_t i = 1; i < before.size(); ++i) {
        const CmdSegment& s = view.Segments()[i];
        EXPECT_EQ(s.Top, before[i].Top + 30);
        EXPECT_EQ(s.Bottom, before[i].Bottom + 30);
        EXPECT_EQ(s.Left, before[i].Left + 10);
        EXPECT_EQ(s.Right, before[i].Right + 10);
    }
    const CaptionSlot& moved = view.CaptionSlots()[1];
    EXPECT_EQ(moved.Top, slot.Top + 30);
    EXPECT_EQ(moved.DrawY, slot.DrawY + 30);
    EXPECT_EQ(moved.Left, slot.Left + 10);
    EXPECT_EQ(moved.DrawX, slot.DrawX + 10);
    EXPECT_EQ(view.GetTextHeight(), height);

    // The same position again leaves even the bar alone.
    view.ScrollBar().Top(77);
    view.Top(30);
    EXPECT_EQ(view.ScrollBar().Top(), 77);

    // An empty view keeps its empty record 0 in place: the text height reads minus Top.
    std::string noBlock = "no block";
    // Text without a block leaves only the empty record 0.
    view.CmdFormat(noBlock);
    ASSERT_EQ(view.Segments().size(), 1u);
    view.Top(50);
    view.Left(20);
    EXPECT_EQ(view.GetTextHeight(), -50);
    // Record 0 is not shifted by Left.
    EXPECT_EQ(view.Segments()[0].Left, 0);
}

TEST_F(UI_clsCmdFormatTest, ANewSizeMarksTheLayoutDirty) {
    // The same size as created leaves the layout clean.
    view.Width(216);
    view.Height(200);
    EXPECT_EQ(view.LayoutDirty, 0);
    view.Width(116);
    EXPECT_EQ(view.LayoutDirty, 1);
    // The text area is the width less the 16 px bar, and the bar moves to its new edge.
    EXPECT_EQ(view.TextWidth(), 100);
    EXPECT_EQ(view.ScrollBar().Left(), 100);
    EXPECT_EQ(view.Width(), 116);
    // Reset by hand to show a new height also marks the layout dirty.
    view.LayoutDirty = 0;
    view.Height(150);
    EXPECT_EQ(view.LayoutDirty, 1);
    EXPECT_EQ(view.ScrollBar().Height(), 150);
}

TEST_F(UI_clsCmdFormatTest, ATextIsAcceptedOnceAndLeftCleaned) {
    UI_clsCmdFormat fresh;
    std::string empty;
    fresh.CmdFormat(empty);
    // An empty text on a fresh object is not taken as a change.
    EXPECT_EQ(fresh.HtmlChange, 0);

    const std::string original = "  <body size=12;font=宋体>a\r\nb</body>  ";
    std::string text = original;
    view.CmdFormat(text);
    // The text is trimmed and CR and LF are removed in the caller's string.
    EXPECT_EQ(text, "<body size=12;font=宋体>ab</body>");
    EXPECT_EQ(view.HtmlChange, 1);
    ASSERT_EQ(view.Segments().size(), 2u);
    EXPECT_EQ(view.Segments()[1].Text, "ab");

    view.HtmlChange = 2;
    view.SelectPicture("p");
    std::string again = original;
    view.CmdFormat(again);
    EXPECT_EQ(view.HtmlChange, 2);  // not parsed again
    // The repeated text is not parsed, but the picture selection is still cleared.
    EXPECT_EQ(view.SelectedPictureId(), "");

    view.CmdFormat(text);  // the cleaned form is another text
    EXPECT_EQ(view.HtmlChange, 1);
}

TEST_F(UI_clsCmdFormatTest, EveryLayoutSetsTheScrollRangeAndScrollsToTheTop) {
    // 500 characters of 6 px in 200: 16 lines 15 apart, the last ending at 237.
    view.ScrollBar().Max(20);
    // Nonzero range and value, to show the layout resets both.
    view.ScrollBar().Value(3);
    Show(std::string(500, 'a'));
    EXPECT_EQ(view.GetTextHeight(), 237);
    EXPECT_EQ(view.ScrollBar().Max(), 6);  // (237 - 200 + 60) / 16 = 6.06
    EXPECT_EQ(view.ScrollBar().Value(), 0);

    std::string noBlock = "no block";
    view.CmdFormat(noBlock);
    EXPECT_EQ(view.Segments().size(), 1u);
    // With no text the range is 1 and the height 0.
    EXPECT_EQ(view.ScrollBar().Max(), 1);
    EXPECT_EQ(view.GetTextHeight(), 0);
}

TEST_F(UI_clsCmdFormatTest, AScrollGapOfZeroFailsAfterTheLayout) {
    view.ScrollGap = 0;
    try {
        Show("abc");
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrDivisionByZero);
    }
    ASSERT_EQ(view.Segments().size(), 2u);
    // The segments exist before the division fails: "abc" is three 6 px characters ending at 18.
    EXPECT_EQ(view.Segments()[1].Right, 18);  // laid out
}

TEST_F(UI_clsCmdFormatTest, AParseErrorKeepsWhatWasDone) {
    EXPECT_THROW(Show("ok<size=99999>x</size>"), RuntimeError);
    // The change mark is set before parsing, so it stays after the error.
    EXPECT_EQ(view.HtmlChange, 1);
    // The same text again is taken as already shown.
    std::string again = "<body size=12;font=宋体>ok<size=99999>x</size></body>";
    // Show wraps its text in this body tag, so this equals the text that failed and is not parsed
    // again.
    EXPECT_NO_THROW(view.CmdFormat(again));
}

}  // namespace
