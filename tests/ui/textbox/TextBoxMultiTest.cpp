// Multi-line text box: flow into rows, typing, Backspace and Delete, deleting
// a selection, paste, the scroll position that keeps the caret's row shown,
// emoticon keys, links, re-flow on resize and the caret keys.
// Glyphs: ASCII 5 wide, others 10 wide, all 10 high; rows stand 12 apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextBoxFixture.h"
#include "base/Text.h"
#include "ui/controls/UI_clsScrollBar.h"

namespace {

class TextBoxMultiTest : public TextBoxFixture {
protected:
    void SetUp() override {
        TextBoxFixture::SetUp();
        MakeMulti(box);
    }
    void Type(const std::string& ascii) {
        for (char c : ascii) ASSERT_EQ(box.KeyPressChange(c), 0);
    }
    void Key(int16_t code, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_EQ(box.KeyDownChange(code, 0), 0);
    }
    UI_clsTextBox box;
};

constexpr int16_t kLeft = 37, kRight = 39, kBack = 8, kDelete = 46;

}  // namespace

TEST_F(TextBoxMultiTest, TextFlowsIntoRowsAtTheWidth) {
    struct Case {
        int16_t width;
        std::string text;
        std::vector<int> rows, x, y;
    } cases[] = {
        {20, "abcde", {0, 0, 0, 0, 1}, {0, 5, 10, 15, 0}, {0, 0, 0, 0, 12}},  // d ends on the edge: still fits
        {19, "abcd", {0, 0, 0, 1}, {0, 5, 10, 0}, {0, 0, 0, 12}},
        {8, "中a", {1, 2}, {0, 0}, {2, 14}},  // wider than the area: row 0 stays empty
        {20, "a\nb", {0, 0, 0}, {0, 5, 10}, {0, 0, 0}},  // a line feed is a cell like any other
        {20, "a/b", {0, 0, 0}, {0, 5, 10}, {0, 0, 0}},   // no emoticons: "/" is a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UI_clsTextBox b;
        MakeMulti(b, c.width, 60);
        b.text(c.text);
        EXPECT_EQ(Rows(b), c.rows);
        std::vector<int> x, y;
        for (size_t i = 1; i < b.Cells().size(); ++i) x.push_back(b.Cells()[i].X), y.push_back(b.Cells()[i].Y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(b.CursorPosMulti(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(b.text(), c.text);
    }
}

TEST_F(TextBoxMultiTest, SettingTextSetsScrollRangeAndShownRows) {
    struct Case {
        std::string text;
        int16_t max, showRows, column;
    } cases[] = {
        {"", 1, 2, 0},                  // anchor alone
        {"abcdef", 1, 2, 2},            // two rows fit the 24 pixels
        {"abcdefghijklmn", 2, 2, 2},    // four rows, two shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        box.text(c.text);
        EXPECT_EQ(box.ScrollBar().Max(), c.max);
        EXPECT_EQ(box.ScrollBar().Value(), 0);
        EXPECT_EQ(box.ShowRows(), c.showRows);
        EXPECT_EQ(box.CursorPos(), c.column);
    }
}

TEST_F(TextBoxMultiTest, TypingWrapsAndScrollsOneRowWhenTheWindowIsFull) {
    Type("abcdefgh");  // two full rows
    EXPECT_EQ(box.ScrollBar().Value(), 0);
    Type("i");
    EXPECT_EQ(Rows(box).back(), 2);
    EXPECT_EQ(box.ScrollBar().Value(), 1);
    EXPECT_EQ(box.Cells()[5].Y, 0) << "row 1 is now the top row";
    EXPECT_EQ(box.Cells()[9].Y, 12);
    EXPECT_EQ(box.CursorPosMulti(), 9);
    EXPECT_EQ(box.CursorPos(), 1);

    // Control codes insert nothing; typing inside the text that pushes the last
    // character onto a row below the window does not scroll.
    for (int16_t code : {8, 9, 13, 27}) ASSERT_EQ(box.KeyPressChange(code), 0);
    EXPECT_EQ(Joined(box), "abcdefghi");
    Key(kLeft, 6);  // caret after d, at the start of row 1 (a row end and the next row's start are two stops)
    EXPECT_EQ(box.CursorPosMulti(), 4);
    Type("xyzw");
    EXPECT_EQ(Joined(box), "abcdxyzwefghi");
    EXPECT_EQ(Rows(box).back(), 3);
    EXPECT_EQ(box.ScrollBar().Value(), 1);
}

TEST_F(TextBoxMultiTest, BackspaceAndDelete) {
    struct Case {
        const char* name;
        int lefts;
        int16_t key;
        std::string text;
        int16_t cell, column;
    } cases[] = {
        {"backspace at a row start takes the row above's last character", 2, kBack, "abcef", 3, 3},
        {"backspace inside a row", 1, kBack, "abcdf", 4, 0},
        {"backspace before the first character", 7, kBack, "abcdef", 0, 0},
        {"delete inside a row", 2, kDelete, "abcdf", 4, 0},
        {"delete behind the last character", 0, kDelete, "abcdef", 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.text("abcdef");  // abcd / ef, caret behind f
        Key(kLeft, c.lefts);
        Key(c.key);
        EXPECT_EQ(Joined(box), c.text);
        EXPECT_EQ(box.CursorPosMulti(), c.cell);
        EXPECT_EQ(box.CursorPos(), c.column);
        EXPECT_EQ(box.ScrollBar().Max(), 1) << "Delete never changes the scroll range";
    }
}

TEST_F(TextBoxMultiTest, DeletingASelectionAcrossRows) {
    struct Case {
        const char* name;
        int16_t value, selStart, selLength;
        std::string text;
        int16_t newValue, cell, column;
        int yOfLastRowCell;
    } cases[] = {
        {"at the top", 0, 2, 5, "abhijklmn", 0, 2, 2, 24},
        {"the lower rows empty: the last row goes to the bottom", 2, 8, 4, "abcdefghmn", 1, 8, 4, 12},
        {"everything below the window: back to the last row", 2, 4, 10, "abcd", 0, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.text("abcdefghijklmn");  // abcd / efgh / ijkl / mn
        box.ScrollBar().Value(c.value);
        box.SelStart(c.selStart);
        box.SelLength(c.selLength);
        Key(kDelete);
        EXPECT_EQ(Joined(box), c.text);
        EXPECT_EQ(box.ScrollBar().Value(), c.newValue);
        EXPECT_EQ(box.CursorPosMulti(), c.cell);
        EXPECT_EQ(box.CursorPos(), c.column);
        EXPECT_EQ(box.SelStart(), -1);
        EXPECT_EQ(box.Cells().back().Y, c.yOfLastRowCell);
    }
}

TEST_F(TextBoxMultiTest, TypingOverASelectionKeepsLinksAndDeletingItBreaksThem) {
    const std::string link = "\x1E" "2\x1C" "key\x1C" "lnk\x1F";
    box.text("ab" + link);
    box.SelStart(0);
    box.SelLength(2);
    Type("x");
    EXPECT_EQ(box.text(), "x" + link);
    box.SelStart(0);
    box.SelLength(2);  // x and the link's first cell
    Key(kBack);
    EXPECT_EQ(box.text(), "nk");
    EXPECT_FALSE(box.Cells()[1].IsLink);
}

TEST_F(TextBoxMultiTest, PasteOfSeveralLinesScrollsTheCaretRowToTheBottom) {
    clipboard->Text = "abcd\r\nefgh\r\nijkl";
    ASSERT_EQ(box.KeyDownChange(86, 2), 0);
    EXPECT_EQ(Joined(box), "abcdefghijkl");
    EXPECT_EQ(box.CursorPosMulti(), 12);
    EXPECT_EQ(box.ScrollBar().Value(), 1);
    EXPECT_EQ(box.Cells()[12].Y, 12);

    // A pasted selection replaces it; the clipboard equal to the box's own copy
    // pastes the copied units again.
    box.SelStart(0);
    box.SelLength(2);
    ASSERT_EQ(box.KeyDownChange('C', 2), 0);
    box.SelStart(2);
    box.SelLength(10);
    ASSERT_EQ(box.KeyDownChange(86, 2), 0);
    EXPECT_EQ(Joined(box), "abab");
    EXPECT_EQ(box.CursorPosMulti(), 4);
    EXPECT_EQ(box.SelStart(), -1);
}

TEST_F(TextBoxMultiTest, TypedKeysBecomeEmoticonsInTableOrder) {
    box.LoadSpriteTexture("/1", Sheet(8, 8, {0xFFFF0000u}), 8, 8, 8, 8, 1, 100, 0);
    box.LoadSpriteTexture("/12", Sheet(8, 8, {0xFF00FF00u}), 8, 8, 8, 8, 1, 100, 0);
    Type("a/12");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"a", "/1", "2"}));
    EXPECT_EQ(box.Cells()[2].IsFace, 1);
    EXPECT_EQ(box.Cells()[2].Width, 8);
    EXPECT_EQ(box.Cells()[3].X, 13);
    EXPECT_EQ(box.CursorPosMulti(), 3);

    box.InsertPicture("/12");  // the first entry in table order that begins it
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"a", "/1", "2", "/1"}));
    EXPECT_EQ(box.CursorPosMulti(), 4);
    EXPECT_EQ(Rows(box), (std::vector<int>{0, 0, 0, 1}));
    box.InsertPicture("/9");
    EXPECT_EQ(box.Cells().size(), 5u);

    // Put in the middle, it pushes the cells behind it onto the next row.
    box.text("abcd");
    Key(kLeft, 3);
    box.InsertPicture("/1");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"a", "/1", "b", "c", "d"}));
    EXPECT_EQ(Rows(box), (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(box.Cells()[4].Y, 12);

    UI_clsTextBox single;
    MakeSingle(single);
    single.LoadSpriteTexture("/1", Sheet(8, 8, {0xFFFF0000u}), 8, 8, 8, 8, 1, 100, 0);
    single.InsertPicture("/1");
    EXPECT_EQ(single.Cells().size(), 1u);
}

TEST_F(TextBoxMultiTest, SetTextReadsLinksAndKeepsMalformedMarkupAsCharacters) {
    const std::string key = "2\x1C" "a\x1C" "b";
    box.text("\x1E" + key + "\x1C" "xyz\x1F" "q");
    ASSERT_EQ(Texts(box), (std::vector<std::string>{"x", "y", "z", "q"}));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(box.Cells()[i].IsLink);
        EXPECT_EQ(box.Cells()[i].LinkKey, key);
        EXPECT_EQ(box.Cells()[i].LinkLength, 3);
        EXPECT_EQ(box.Cells()[i].IsLinkStart, i == 1);
    }
    box.text("\x1E" "2\x1C" "\x1F" "q");  // empty link text: no cell
    EXPECT_EQ(Texts(box), std::vector<std::string>{"q"});
    box.text("\x1E" "abc");  // no end marker
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"\x1E", "a", "b", "c"}));
    // A channel that does not fit 16 bits: characters, and the rest of the text is kept.
    const std::string channel = "\x1E" "1\x1C" "a\x1C" "b\x1C" "c\x1C" "1e5\x1C" "e\x1C" "f\x1C" "g\x1C" "h\x1F" "q";
    box.text(channel);
    EXPECT_EQ(text::Join(Texts(box), ""), channel);
    EXPECT_FALSE(box.Cells()[1].IsLink);
}

TEST_F(TextBoxMultiTest, ResizeReflowsButKeepsTheScrollRangeUntilTheNextEdit) {
    box.text("abcdefghij");  // abcd / efgh / ij
    const int16_t max = box.ScrollBar().Max();
    box.Width(10);
    EXPECT_EQ(Rows(box), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(box.ScrollBar().Max(), max);
    box.Left(30);
    EXPECT_EQ(box.Cells()[1].X, 30);
    EXPECT_EQ(box.Cells()[2].X, 35);
}

TEST_F(TextBoxMultiTest, CaretKeysWalkRowsAndScroll) {
    box.text("abcdefghijkl");  // abcd / efgh / ijkl; rows 0 and 1 shown
    Key(kLeft, 14);  // twelve cells and two row ends
    EXPECT_EQ(box.CursorPosMulti(), 0);
    Key(kRight, 4);
    EXPECT_EQ(box.CursorPos(), 4);
    Key(kRight);  // end of row 0 to the start of row 1
    EXPECT_EQ(box.CursorPos(), 0);
    EXPECT_EQ(box.CursorPosMulti(), 4);
    Key(kRight, 4);
    Key(kRight);  // end of the last shown row: scrolls
    EXPECT_EQ(box.ScrollBar().Value(), 1);
    EXPECT_EQ(box.CursorPos(), 0);
    EXPECT_EQ(box.Cells()[9].Y, 12);
    Key(kLeft);  // start of row 2 back to the end of row 1
    EXPECT_EQ(box.CursorPos(), 4);
    EXPECT_EQ(box.CursorPosMulti(), 8);
}

TEST_F(TextBoxMultiTest, AppendTextTypesALinkAtTheCaret) {
    box.text("ab");
    bool link = true;
    const std::string key = "2\x1C" "k";
    ASSERT_EQ(box.AppendText("x\r\ny", link, key), 0);
    EXPECT_TRUE(link);
    EXPECT_EQ(box.text(), "ab\x1E" + key + "\x1C" "xy\x1F");
    link = true;
    ASSERT_EQ(box.AppendText("中", link, "x\x1C" "y"), 0);
    EXPECT_FALSE(link) << "a kind that is no number is not a link key";
    EXPECT_EQ(box.Cells().back().Text, "中");
    EXPECT_FALSE(box.Cells().back().IsLink);
}
