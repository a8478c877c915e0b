// Chat view: messages laid out into text, link and emoticon pieces, trimming,
// the row window, re-layout, the channel filter, link hits, and the sent-line
// history of a single-line box.
// Glyphs: ASCII 5 wide, others 10 wide, 10 high; the view shows 3 rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextBoxFixture.h"
#include "ui/controls/UI_clsScrollBar.h"

namespace {

// Opaque black in the signed form the box compares colours in. Link pieces whose key picks no
// colour end up with this value, as the link test checks.
constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000u);

// Each test starts with a chat view of the fixture's default size, 100 wide and 36 high, which
// shows three rows of 10.
class TextBoxChatTest : public TextBoxFixture {
protected:
    void SetUp() override {
        TextBoxFixture::SetUp();
        MakeChat(chat);
    }
    // Appends one message and returns AddText's result, which is 0 in every test here. The link
    // argument is a local that the call may write; its value is never read afterwards.
    static int32_t Add(UI_clsTextBox& box, std::string text, int16_t channel = 1, int32_t colour = kBlack) {
        int32_t link = 0;
        return box.AddText(text, colour, channel, false, link, 0, true);
    }
    // Slot 0 of the piece list is skipped, so these lists hold only laid-out pieces, in order.
    static std::vector<std::string> PieceTexts(const UI_clsTextBox& box) {
        std::vector<std::string> out;
        for (size_t i = 1; i < box.ChatCells().size(); ++i) out.push_back(box.ChatCells()[i].Text);
        return out;
    }
    static std::vector<int> PieceRows(const UI_clsTextBox& box) {
        std::vector<int> out;
        for (size_t i = 1; i < box.ChatCells().size(); ++i) out.push_back(box.ChatCells()[i].Row);
        return out;
    }
    UI_clsTextBox chat;
};

}  // namespace

// With MaxLine 100, trimming waits while the reader is scrolled up and starts only once the count
// passes 500. The 501st message then cuts the list to the newest 100, m402 to m501, each with one
// piece on its own row.
TEST_F(TextBoxChatTest, MessagesAccumulateWhileScrolledUpUntilThe501stThenKeepTheNewest) {
    chat.MaxLine = 100;
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(Add(chat, 'm' + std::to_string(i)), 0);
    // Five rows in a three-row window give a top row of 5 - 3 = 2.
    EXPECT_EQ(chat.ScrollBar().Value(), 2) << "the window follows the end";
    chat.ScrollBar().Value(0);  // the reader scrolls up
    for (int i = 6; i <= 500; ++i) ASSERT_EQ(Add(chat, 'm' + std::to_string(i)), 0);
    ASSERT_EQ(chat.ChatMessages().size() - 1, 500u);
    ASSERT_EQ(Add(chat, "m501"), 0);

    const auto& messages = chat.ChatMessages();
    const auto& pieces = chat.ChatCells();
    ASSERT_EQ(messages.size() - 1, 100u);
    ASSERT_EQ(pieces.size() - 1, 100u);
    for (size_t k = 1; k <= 100; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(messages[k].Text, 'm' + std::to_string(401 + k));
        EXPECT_EQ(messages[k].FirstCell, static_cast<int>(k));
        EXPECT_EQ(messages[k].LastCell, static_cast<int>(k));
        EXPECT_EQ(pieces[k].Text, messages[k].Text);
        EXPECT_EQ(pieces[k].Row, static_cast<int>(k - 1));
    }
    // 100 rows minus the 3 shown gives the largest top row, 97.
    EXPECT_EQ(chat.ScrollBar().Max(), 97);
    EXPECT_EQ(chat.ScrollBar().Value(), 0) << "the reader stays where he was";
    EXPECT_EQ(chat.TopRow(), 0);
    EXPECT_EQ(chat.BottomRow(), 2);
    EXPECT_EQ(pieces[3].Y, 24);
    EXPECT_FALSE(chat.IsShowLast());
    // ShowLast jumps back to the end, so the top row becomes that same 97.
    ASSERT_EQ(chat.ShowLast(), 0);
    EXPECT_TRUE(chat.IsShowLast());
    EXPECT_EQ(chat.TopRow(), 97);
}

// TypeRoll 2 trims on every message, not only past 500, and the kept pieces are renumbered from
// row 0.
TEST_F(TextBoxChatTest, WithTypeRoll2EveryMessageTrimsAndFollowsTheEnd) {
    chat.TypeRoll = 2;
    chat.MaxLine = 3;
    for (int i = 1; i <= 6; ++i) ASSERT_EQ(Add(chat, 'm' + std::to_string(i)), 0);
    EXPECT_EQ(PieceTexts(chat), (std::vector<std::string>{"m4", "m5", "m6"}));
    EXPECT_EQ(PieceRows(chat), (std::vector<int>{0, 1, 2}));
    // Only line-break characters, so no message is stored and the count stays at MaxLine.
    std::string breaks = "\r\n\n\r";
    EXPECT_EQ(Add(chat, breaks), 0);
    EXPECT_EQ(chat.ChatMessages().size() - 1, 3u) << "a text of line breaks adds nothing";
}

// A sprite taller than the 12-pixel row is cut into strips. In both tall cases the last strip is
// 12 high, the one above it 14, and the first takes the remainder: 40 gives 14, 14, 12 and 30
// gives 4, 14, 12, with SrcY summing the heights above. A sprite no taller than the row stays one
// piece of kind 4.
TEST_F(TextBoxChatTest, TallEmoticonsAreCutIntoStripsOverRows) {
    struct Case {
        int16_t height;
        std::vector<int> kinds, heights, srcY, rows;
        int textRow;
    } cases[] = {
        {40, {1, 2, 3}, {14, 14, 12}, {0, 14, 28}, {0, 1, 2}, 2},
        {30, {1, 2, 3}, {4, 14, 12}, {0, 4, 18}, {0, 1, 2}, 2},
        {12, {4}, {12}, {0}, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        UI_clsTextBox view;
        MakeChat(view);
        view.RowHeight(12);
        view.LoadSpriteTexture("/1", Sheet(8, c.height, {0xFFFF0000u}), 8, c.height, 8, c.height, 1, 100, 0);
        ASSERT_EQ(Add(view, "ab/1cd"), 0);
        std::vector<int> kinds, heights, srcY, rows;
        for (size_t i = 1; i < view.ChatCells().size(); ++i) {
            const ChatCell& p = view.ChatCells()[i];
            if (p.FaceIndex == 0) {
                EXPECT_EQ(p.Row, c.textRow) << p.Text << ": text stands on the line's last row";
                continue;
            }
            // The emoticon follows "ab", 2 x 5 = 10 pixels in, and "cd" follows the emoticon's
            // 8-pixel width at 18.
            kinds.push_back(p.StripKind), heights.push_back(p.Height), srcY.push_back(p.SrcY), rows.push_back(p.Row);
            EXPECT_EQ(p.X, 10);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(srcY, c.srcY);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(view.ChatCells().back().Text, "cd");
        EXPECT_EQ(view.ChatCells().back().X, 18);
    }

    // A whole emoticon stands on the row's bottom, text is centred in the row.
    UI_clsTextBox view;
    MakeChat(view);
    view.RowHeight(12);
    view.LoadSpriteTexture("/1", Sheet(8, 8, {0xFFFF0000u}), 8, 8, 8, 8, 1, 100, 0);
    ASSERT_EQ(Add(view, "a/1"), 0);
    // Row 12 minus glyph height 10, halved, puts the text at 1. Row 12 minus the sprite's 8 puts
    // the emoticon at 4.
    EXPECT_EQ(view.ChatCells()[1].Y, 1);
    EXPECT_EQ(view.ChatCells()[2].Y, 4);
}

// At width 30, six 5-pixel letters fit per row. A glyph or emoticon wider than the view still
// takes a row of its own, so layout finishes.
TEST_F(TextBoxChatTest, RunsSplitAtTheRightEdgeAndAlwaysFinish) {
    struct Case {
        const char* name;
        int16_t width;
        std::string text;
        std::vector<std::string> texts;
        std::vector<int> rows;
    } cases[] = {
        {"split between characters", 30, "abcdefghij", {"abcdef", "ghij"}, {0, 1}},
        {"glyphs wider than the view stand one per row", 8, "中中a", {"中", "中", "a"}, {0, 1, 2}},
        {"an emoticon wider than the view, then an empty link", 20, "/1\x1E" "abcd\x1F", {"", ""}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox view;
        MakeChat(view, c.width);
        view.LoadSpriteTexture("/1", Sheet(30, 10, {0xFFFF0000u}), 30, 10, 30, 10, 1, 100, 0);
        ASSERT_EQ(Add(view, c.text), 0);
        EXPECT_EQ(PieceTexts(view), c.texts);
        EXPECT_EQ(PieceRows(view), c.rows);
        for (size_t i = 1; i < view.ChatCells().size(); ++i) {
            // Every piece that is not an emoticon starts at the row's left edge, X 0.
            if (view.ChatCells()[i].FaceIndex == 0) {
                EXPECT_EQ(view.ChatCells()[i].X, 0);
            }
        }
    }
}

// A message that places no piece keeps FirstCell 0 and is still counted and trimmed by MaxLine.
// Trimming the "a" message removes its piece too.
TEST_F(TextBoxChatTest, MessagesWithoutPiecesAreTrimmedLikeOthers) {
    chat.Width(-5);  // narrower than nothing: a run of control characters places no piece
    chat.TypeRoll = 2;
    chat.MaxLine = 1;
    ASSERT_EQ(Add(chat, "\t"), 0);
    ASSERT_EQ(chat.ChatCells().size(), 1u);
    EXPECT_EQ(chat.ChatMessages()[1].FirstCell, 0);
    ASSERT_EQ(Add(chat, "a"), 0);
    ASSERT_EQ(chat.ChatMessages().size() - 1, 1u);
    EXPECT_EQ(chat.ChatMessages()[1].FirstCell, 1);
    EXPECT_EQ(PieceTexts(chat), std::vector<std::string>{"a"});
    ASSERT_EQ(Add(chat, "\t"), 0);
    ASSERT_EQ(chat.ChatMessages().size() - 1, 1u);
    EXPECT_EQ(chat.ChatCells().size(), 1u) << "the piece went with its message";
    EXPECT_EQ(chat.ChatMessages()[1].FirstCell, 0);
    EXPECT_EQ(chat.ChatMessages()[1].LastCell, 0);
}

// The last field of a link is its shown text; the fields before it decide the colour. Only the
// first case gets the special colour: kind 1 with eight fields before the text and 8 in field 4,
// counted from 0. Seven fields, a non-numeric kind or a field 4 of 1e9 all give kBlack, not the
// message's blue.
TEST_F(TextBoxChatTest, LinkKeysChooseColourAndEveryLinkIsLaidOut) {
    const std::string eight = "1\x1C" "a\x1C" "b\x1C" "c\x1C" "8\x1C" "x\x1C" "y\x1C" "z";
    struct Case {
        const char* name;
        std::string content;
        int32_t colour;
    } cases[] = {
        {"kind 1, field 4 = 8", eight + "\x1C" "lnk", static_cast<int32_t>(0xFFFB7803u)},
        {"kind 1 with seven fields", "1\x1C" "a\x1C" "b\x1C" "c\x1C" "8\x1C" "x\x1C" "y\x1C" "lnk", kBlack},
        {"a kind that is no number", "x\x1C" "y\x1C" "lnk", kBlack},
        {"a colour field too large for a channel code", "1\x1C" "a\x1C" "b\x1C" "c\x1C" "1e9\x1C" "x\x1C" "y\x1C" "z\x1C" "lnk", kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox view;
        MakeChat(view);
        view.TypeRoll = 2;
        view.MaxLine = 1;
        ASSERT_EQ(Add(view, "s\x1E" + c.content + "\x1F", 1, static_cast<int32_t>(0xFF0000FFu)), 0);
        ASSERT_EQ(Add(view, "t\x1E" + c.content + "\x1F", 1, static_cast<int32_t>(0xFF0000FFu)), 0);
        // MaxLine 1 with TypeRoll 2 drops the first message, so the pieces checked below belong to
        // the second.
        ASSERT_EQ(view.ChatMessages().size() - 1, 1u) << "trimming goes on";
        ASSERT_EQ(PieceTexts(view), (std::vector<std::string>{"t", "lnk"}));
        // The link piece starts at X 5, just after the single 5-pixel letter t.
        const ChatCell& link = view.ChatCells()[2];
        EXPECT_EQ(link.Color, c.colour);
        EXPECT_EQ(link.LinkKey, c.content);
        EXPECT_EQ(link.X, 5);
    }
}

// "see " is 4 x 5 = 20 pixels wide, so x 25 falls on the link and x 10 on plain text. A hit
// returns the link's full key, and only when the click flag is set.
TEST_F(TextBoxChatTest, AClickOnAShownLinkReturnsItsWholeContent) {
    const std::string content = "2\x1C" "item\x1C" "abc";
    ASSERT_EQ(Add(chat, "see \x1E" + content + "\x1F"), 0);
    EXPECT_EQ(chat.MouseIn(25, 5, true, false), content);
    EXPECT_EQ(chat.MouseIn(10, 5, true, false), "") << "plain text";
    EXPECT_EQ(chat.MouseIn(25, 5, false, false), "") << "no click";
    EXPECT_TRUE(chat.IsMouseDownLink(25, 5, true));
    EXPECT_FALSE(chat.IsMouseDownLink(25, 5, false));

    // Three more rows push the link's row out of the window. Its piece keeps Y 0 from its last
    // placement, yet presses there no longer find it, so a hit depends on the row being shown, not
    // just on stored coordinates.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(chat, "more"), 0);  // the link's row leaves the window
    ASSERT_EQ(chat.ChatCells()[2].Y, 0) << "its last place stays";
    EXPECT_EQ(chat.MouseIn(25, 5, true, false), "");
    EXPECT_FALSE(chat.IsMouseDownLink(25, 5, true));
}

// Each message has its own channel. One listed code can bring in more than one channel: {0, 2}
// shows 2 and 52, and {0, 60} shows 100 and 60. Shown pieces are renumbered from row 0 in order.
// An empty list with all = -1 shows every message, and all = 1 hides every one.
TEST_F(TextBoxChatTest, FilterShowsListedChannelsAndRenumbersRows) {
    const int16_t channels[] = {2, 52, 100, 60, 3};
    for (int16_t ch : channels) ASSERT_EQ(Add(chat, 'c' + std::to_string(ch), ch), 0);
    struct Case {
        std::vector<int16_t> list;
        int16_t all;
        std::vector<int> rows;  // hidden: -1
    } cases[] = {
        {{0, 2}, 0, {0, 1, -1, -1, -1}},
        {{0, 60}, 0, {-1, -1, 0, 1, -1}},
        {{0, 3, 2}, 0, {0, 1, -1, -1, 2}},
        {{}, -1, {0, 1, 2, 3, 4}},
        {{0, 2}, 1, {-1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chat.FilterShow(c.list, c.all), 0);
        std::vector<int> rows;
        // Hidden pieces get a row below -9999; folding those to -1 keeps the expected table short.
        for (int r : PieceRows(chat)) rows.push_back(r < -9999 ? -1 : r);
        EXPECT_EQ(rows, c.rows);
    }
}

// text() stores one message on channel 100 in colour 0x190000FF. Width 30 splits it into six and
// four letters, so message 1 ends at piece 2 and message 2 starts at 3. Left(10) then moves those
// pieces from X 0 to X 10.
TEST_F(TextBoxChatTest, WidthChangeLaysEveryMessageOutAgainAndMovesFollowTheBox) {
    chat.text("abcdefghij");
    EXPECT_EQ(chat.ChatMessages()[1].Channel, 100);
    EXPECT_EQ(chat.ChatCells()[1].Color, static_cast<int32_t>(0x190000FFu));
    ASSERT_EQ(Add(chat, "k"), 0);
    chat.Width(30);
    EXPECT_EQ(PieceTexts(chat), (std::vector<std::string>{"abcdef", "ghij", "k"}));
    EXPECT_EQ(PieceRows(chat), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(chat.ChatMessages()[1].LastCell, 2);
    EXPECT_EQ(chat.ChatMessages()[2].FirstCell, 3);
    chat.Left(10);
    EXPECT_EQ(chat.ChatCells()[1].X, 10);
    EXPECT_EQ(chat.ChatCells()[2].X, 10);
    // Clear leaves only the unused slot 0 and resets the row count to 0.
    ASSERT_EQ(chat.Clear(), 0);
    EXPECT_EQ(chat.ChatCells().size(), 1u);
    EXPECT_EQ(chat.MaxRowTextBox3(), 0);
}

// Up and down each move one step through a single-line box's sent lines and wrap. From the end, up
// gives c, b, a, then wraps to c; down from there gives a, b, c, then wraps to a. An empty history
// yields empty text, and the first down after sending yields the newest line.
TEST_F(TextBoxChatTest, SentLineHistoryWalksBothWaysAndWraps) {
    UI_clsTextBox box;
    MakeSingle(box);
    EXPECT_EQ(box.CrossUpText(), "");
    for (const char* s : {"a", "b", "c"}) ASSERT_EQ(box.AddSelfSpeak(s), 0);
    EXPECT_EQ(box.CrossDownText(), "c");

    UI_clsTextBox walk;
    MakeSingle(walk);
    for (const char* s : {"a", "b", "c"}) ASSERT_EQ(walk.AddSelfSpeak(s), 0);
    std::string ups, downs;
    for (int i = 0; i < 4; ++i) ups += walk.CrossUpText();
    for (int i = 0; i < 4; ++i) downs += walk.CrossDownText();
    EXPECT_EQ(ups, "cbac");
    EXPECT_EQ(downs, "abca");

    UI_clsTextBox full;
    MakeSingle(full);
    // Eleven lines in a ten-line history drop the oldest, so slot 1 holds 2 and slot 10 holds 11.
    for (int i = 1; i <= 11; ++i) ASSERT_EQ(full.AddSelfSpeak(std::to_string(i)), 0);
    ASSERT_EQ(full.SpeakHistory().size() - 1, 10u);
    EXPECT_EQ(full.SpeakHistory()[1], "2");
    EXPECT_EQ(full.SpeakHistory()[10], "11");
    // The chat view is not a single-line box, so AddSelfSpeak leaves its history at slot 0 only.
    ASSERT_EQ(chat.AddSelfSpeak("x"), 0);
    EXPECT_EQ(chat.SpeakHistory().size(), 1u) << "only single-line boxes keep a history";
}
