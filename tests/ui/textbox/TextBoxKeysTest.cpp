// Typing, caret keys, deletion and the clipboard in a single-line box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "TextBoxAccess.h"
#include "TextBoxFixture.h"
#include "base/Text.h"
#include "platform/CodePage.h"

namespace {

// Markers that open a link, separate its fields and close it; tests build a link as L0, kind, SEP,
// text, L1.
const std::string L0 = "\x1E", SEP = "\x1C", L1 = "\x1F";
// The modifier value passed with C, X and V. IsPasteKey accepts 2 but not 0 or 3.
constexpr int16_t kCtrl = 2;

// The key-press value of one character: its code-page-936 code.
int16_t Code(const std::string& ch) {
    // A one-byte code-page-936 result is the code itself. A two-byte result packs the lead byte
    // high and the trail byte low, so 0xB0A1 and the bytes B0 A1 name the same character.
    const std::string b = platform::Utf8ToGbk(ch);
    if (b.size() == 1) return static_cast<unsigned char>(b[0]);
    return static_cast<int16_t>((static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]));
}

class TextBoxKeysTest : public TextBoxFixture {
protected:
    // Plays a script: "<" Left, ">" Right, "B" Backspace, "D" Delete, any
    // other character typed.
    static void Play(UI_clsTextBox& box, const std::string& script) {
        // ToChars splits the UTF-8 script into code points, so a Chinese character is one typed
        // key rather than its separate bytes.
        for (const std::u32string chars = text::ToChars(script); char32_t c : chars) {
            int32_t err = 0;
            switch (c) {
                case U'<': err = box.KeyDownChange(37, 0); break;
                case U'>': err = box.KeyDownChange(39, 0); break;
                case U'B': err = box.KeyDownChange(8, 0); break;
                case U'D': err = box.KeyDownChange(46, 0); break;
                default: err = box.KeyPressChange(Code(text::FromChar(c))); break;
            }
            // A step that reports an error ends the case at once.
            ASSERT_EQ(err, 0);
        }
    }
    // Registers an 8x8 one-frame sprite under the key. A typed or pasted run equal to the key then
    // becomes one emoticon cell.
    static void AddFace(UI_clsTextBox& box, const std::string& key) {
        box.LoadSpriteTexture(key, Sheet(8, 8, {0xFFFF0000u}), 8, 8, 8, 8, 1, 100, 0);
    }
};

}  // namespace

// Each case sets text, plays the script and checks the text, the caret and that the shown cells
// sit flush. A link takes one cell per shown letter. Typing right after the link keeps it, but
// typing, Backspace or Delete inside it leaves plain letters, as in axbc.
TEST_F(TextBoxKeysTest, EditsOverTextsOfEveryKind) {
    const std::string link = L0 + "2" + SEP + "ab" + L1;
    struct Case {
        const char* name;
        std::string start, script, text;
        int cursor;
    } cases[] = {
        {"type in the middle", "abc", "<<x", "axbc", 2},
        {"backspace at the start", "abc", "<<<<B", "abc", 0},
        {"delete at the end", "abc", "D>", "abc", 3},
        {"delete in the middle", "abc", "<<D", "ac", 1},
        {"backspace chinese", "中文", "<B", "文", 0},
        {"type chinese", "中文", "<好", "中好文", 2},
        {"backspace an emoticon", "a/12b", "<B", "ab", 1},
        {"typed key becomes an emoticon", "a", "/12", "a/12", 2},
        {"type right after a link", link + "c", "<x", link + "xc", 3},
        {"type inside a link", link + "c", "<<x", "axbc", 2},
        {"backspace inside a link", link + "c", "<B", "ac", 1},
        {"delete inside a link", link, "<<D", "b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox box;
        MakeSingle(box, 100);
        AddFace(box, "/12");
        box.text(c.start);
        Play(box, c.script);
        EXPECT_EQ(box.text(), c.text);
        EXPECT_EQ(box.CursorPos(), c.cursor);
        EXPECT_TRUE(ShownFromLeftEdge(box));
        // After any edit, a cell is marked as a link exactly when its link length is above 0.
        for (size_t i = 1; i < box.Cells().size(); ++i)
            EXPECT_EQ(box.Cells()[i].IsLink, box.Cells()[i].LinkLength > 0) << i;
    }
}

// Codes 8, 9, 13, 27, 127 and 1 insert nothing, while 0 and 28 each add a cell. A two-byte code
// becomes one character.
TEST_F(TextBoxKeysTest, KeysThatInsertNothingAndBoxesThatTakeNothing) {
    UI_clsTextBox box;
    MakeSingle(box, 100);
    for (int16_t k : {8, 9, 13, 27, 127, 1}) box.KeyPressChange(k);
    EXPECT_EQ(box.Cells().size(), 1u);
    box.KeyPressChange(0);
    box.KeyPressChange(28);
    EXPECT_EQ(box.Cells().size(), 3u);  // 0 and 28 are kept as characters
    EXPECT_EQ(box.KeyPressChange(static_cast<int16_t>(0xB0A1)), 0);
    EXPECT_EQ(box.Cells().back().Text, platform::GbkToUtf8("\xB0\xA1"));

    UI_clsTextBox unfocused;
    MakeSingle(unfocused, 100);
    unfocused.text("ab");
    // Without focus, typing and Backspace change nothing, yet Left still drops the selection to
    // -1.
    unfocused.setFocus(false);
    unfocused.KeyPressChange('x');
    unfocused.KeyDownChange(8, 0);
    EXPECT_EQ(unfocused.text(), "ab");
    unfocused.SelStart(0);
    unfocused.SelLength(1);
    unfocused.KeyDownChange(37, 0);  // Left clears the selection even without focus
    EXPECT_EQ(unfocused.SelStart(), -1);

    UI_clsTextBox disabled;
    MakeSingle(disabled, 100);
    // A disabled box takes no typed key.
    disabled.Enabled(false);
    disabled.KeyPressChange('x');
    EXPECT_EQ(disabled.Cells().size(), 1u);
}

// Two of the link's four letters are selected. Typing x replaces them, and the two letters left
// over lose the link, giving plain axd with the caret after x.
TEST_F(TextBoxKeysTest, TypingReplacesTheSelection) {
    UI_clsTextBox box;
    MakeSingle(box, 100);
    box.text(L0 + "2" + SEP + "abcd" + L1);
    box.SelStart(1);
    box.SelLength(2);
    Play(box, "x");
    EXPECT_EQ(box.text(), "axd");  // the link lost cells: what is left is plain text
    EXPECT_EQ(box.CursorPos(), 2);
    EXPECT_EQ(box.SelStart(), -1);
}

// Ten 5-pixel letters need 50 pixels in a 40-pixel area, so eight fit. The window is cells 3 to
// 10, and cell 2 ends at the left edge, X 0.
TEST_F(TextBoxKeysTest, WindowFollowsTheCaretPastTheRightEdgeAndBackHome) {
    UI_clsTextBox box;
    MakeSingle(box, 40);
    Play(box, "abcdefghij");  // 50 pixels in 40
    EXPECT_EQ(box.FirstShowCell(), 3);
    EXPECT_EQ(box.LastShowCell(), 10);
    EXPECT_EQ(box.CursorPos(), 10);
    EXPECT_EQ(box.Cells()[2].X + box.Cells()[2].Width, 0);
    EXPECT_TRUE(ShownFromLeftEdge(box));

    // Eight Lefts put the caret at 2, the left edge of cell 3, so the window does not move yet.
    // Going further left pulls it back to 1..8, and Left at 0 stays at 0.
    Play(box, "<<<<<<<<");
    EXPECT_EQ(box.CursorPos(), 2);
    EXPECT_EQ(box.FirstShowCell(), 3);  // the caret stands just before the first shown cell
    Play(box, "<<<");
    EXPECT_EQ(box.CursorPos(), 0);
    EXPECT_EQ(box.FirstShowCell(), 1);
    EXPECT_EQ(box.LastShowCell(), 8);
    EXPECT_TRUE(ShownFromLeftEdge(box));
    Play(box, "<");
    EXPECT_EQ(box.CursorPos(), 0);

    // Twelve Rights stop at 10, and the window ends on the last cell again.
    Play(box, ">>>>>>>>>>>>");
    EXPECT_EQ(box.CursorPos(), 10);
    EXPECT_EQ(box.LastShowCell(), 10);
    EXPECT_TRUE(ShownFromLeftEdge(box));
}

// The selection covers a, the emoticon and b, so the clipboard gets their texts joined. ClipLines
// keeps one entry per cell after an empty slot 0. After Cut and Right, Ctrl+118 pastes at position
// 1, and the emoticon key is matched again into one face cell.
TEST_F(TextBoxKeysTest, CopyCutAndPasteThroughTheClipboard) {
    UI_clsTextBox box;
    MakeSingle(box, 100);
    AddFace(box, "/12");
    box.text("a/12bc");
    box.SelStart(0);
    box.SelLength(3);
    box.KeyDownChange('C', kCtrl);
    EXPECT_EQ(clipboard->Text, "a/12b");
    EXPECT_EQ(box.ClipLines(), (std::vector<std::string>{"", "a", "/12", "b"}));
    box.KeyDownChange('X', kCtrl);
    EXPECT_EQ(box.text(), "c");
    EXPECT_EQ(box.CursorPos(), 0);
    box.KeyDownChange(39, 0);
    box.KeyDownChange(118, kCtrl);  // F7's code pastes like 'V'
    EXPECT_EQ(box.text(), "ca/12b");
    EXPECT_EQ(box.Cells()[3].IsFace, 1);
    EXPECT_EQ(box.CursorPos(), 4);

    // A table without the key pastes its characters.
    UI_clsTextBox plain;
    // This box has no /12 sprite, so the same clipboard text becomes five single-character cells.
    MakeSingle(plain, 100);
    plain.KeyDownChange('V', kCtrl);
    EXPECT_EQ(Texts(plain), (std::vector<std::string>{"a", "/", "1", "2", "b"}));

    // Pasting over a selection replaces it and keeps the window.
    plain.SelStart(1);
    plain.SelLength(3);
    // Line breaks in the clipboard are dropped: the three selected cells become 中 and 文, leaving
    // the caret at 3.
    clipboard->Text = "中\r\n文";
    plain.KeyDownChange('V', kCtrl);
    EXPECT_EQ(plain.text(), "a中文b");
    EXPECT_EQ(plain.CursorPos(), 3);
    EXPECT_TRUE(ShownFromLeftEdge(plain));
}

TEST_F(TextBoxKeysTest, PastesThatDoNothing) {
    clipboard->Text = "keep";
    UI_clsTextBox box;
    MakeSingle(box, 100);
    box.text("ab");
    // With nothing selected, Copy leaves the clipboard untouched, and Sets stays 0.
    box.KeyDownChange('C', kCtrl);  // nothing selected
    EXPECT_EQ(clipboard->Sets, 0);
    clipboard->Text.clear();
    box.KeyDownChange('V', kCtrl);  // nothing on the clipboard, nothing copied here
    EXPECT_EQ(box.text(), "ab");

    clipboard->Text = "xy";
    UI_clsTextBox empty;
    MakeSingle(empty, 100);
    empty.KeyDownChange(118, kCtrl);  // an empty box takes only Ctrl with 86
    EXPECT_EQ(empty.text(), "");
    empty.KeyDownChange(86, kCtrl);
    EXPECT_EQ(empty.text(), "xy");

    // In a password box, Copy, Cut and Paste change nothing: the clipboard is never set and the
    // text still reads **.
    UI_clsTextBox password;
    MakeSingle(password, 100, 24, true);
    password.text("ab");
    password.SelStart(0);
    password.SelLength(2);
    password.KeyDownChange('C', kCtrl);
    password.KeyDownChange('X', kCtrl);
    password.KeyDownChange('V', kCtrl);
    EXPECT_EQ(password.text(), "**");
    EXPECT_EQ(clipboard->Sets, 0);

    UI_clsTextBox big;
    MakeSingle(big, 100);
    // A clipboard text of 32768 bytes is not pasted at all.
    clipboard->Text = std::string(32768, 'z');
    big.KeyDownChange(86, kCtrl);
    EXPECT_EQ(big.Cells().size(), 1u);

    // Only modifier 2 with 86 or 118 counts as paste.
    EXPECT_TRUE(IsPasteKey(86, kCtrl));
    EXPECT_TRUE(IsPasteKey(118, kCtrl));
    EXPECT_FALSE(IsPasteKey(86, 0));
    EXPECT_FALSE(IsPasteKey(86, 3));
    EXPECT_FALSE(IsPasteKey(67, kCtrl));
}

// text() returns the typed characters, while the cell for 中 is drawn 5 wide, like one ASCII star,
// instead of 10.
TEST_F(TextBoxKeysTest, PasswordBoxStoresTypedCharactersDrawnAsStars) {
    UI_clsTextBox box;
    MakeSingle(box, 100, 24, true);
    Play(box, "a中");
    EXPECT_EQ(box.text(), "a中");
    EXPECT_EQ(box.Cells()[2].Width, 5);  // drawn as one half-width star
}

// With no fake installed, Current() is the SDL clipboard. The test skips when that clipboard
// cannot be written, then checks that Copy writes the first two characters back to it.
TEST_F(TextBoxKeysTest, SdlClipboardCarriesTheTextUnderTheDummyDriver) {
    platform::Clipboard::Install(nullptr);
    platform::Clipboard& real = platform::Clipboard::Current();
    if (!real.SetText("剪贴板 a")) GTEST_SKIP() << "no clipboard: " << SDL_GetError();
    UI_clsTextBox box;
    MakeSingle(box, 100);
    box.KeyDownChange(86, kCtrl);
    EXPECT_EQ(box.text(), "剪贴板 a");
    box.SelStart(0);
    box.SelLength(2);
    box.KeyDownChange('C', kCtrl);
    EXPECT_EQ(real.GetText(), "剪贴");
}

// Each box is unfocused and the clock moved on by 700 before the press. The press gives the box
// focus and sets the caret time to now minus 500.
TEST_F(TextBoxKeysTest, PressPutsTheCaretByTheHalfOfTheCellPressed) {
    struct Case {
        std::string text;
        float x;
        int cursor;
    } cases[] = {
        {"abcdefghij", 0, 0},    // the text area's left edge, even when scrolled
        {"abcdefghij", 1, 2},    // left half of the first shown cell (3)
        {"abcdefghij", 4, 3},    // its right half
        {"abcdefghij", 23, 7},   // right half of cell 7 (20..25)
        {"abcdefghij", 40, 10},  // the last cell ends at the press
        {"ab", 30, 2},           // right of a short text
        {"", 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.x);
        UI_clsTextBox box;
        MakeSingle(box, 40);
        box.text(c.text);
        box.setFocus(false);
        clock->Advance(700);
        TextBoxTestAccess::Press(box, c.x, 10);
        EXPECT_EQ(box.CursorPos(), c.cursor);
        EXPECT_TRUE(box.GetFocus());
        EXPECT_EQ(box.CursorTime(), clock->Millis() - 500);
    }
}

// SelStart 10 with length 0 moves the caret to 10 while the window stays at 1..8. Ten Backspaces
// then empty the box, and it still takes a key and renders.
TEST_F(TextBoxKeysTest, BackspacesRightOfTheWindowKeepTheBoxUsable) {
    UI_clsTextBox box;
    MakeSingle(box, 40);
    box.text("abcdefghij");
    Play(box, "<<<<<<<<<<");  // window 1..8, caret home
    box.SelStart(10);
    box.SelLength(0);  // the caret jumps past the window's last cell
    Play(box, "BBBBBBBBBB");
    EXPECT_EQ(box.text(), "");
    Play(box, "x");
    EXPECT_EQ(box.text(), "x");
    EXPECT_EQ(box.CursorPos(), 1);
    EXPECT_EQ(box.Render(), 0);
}
