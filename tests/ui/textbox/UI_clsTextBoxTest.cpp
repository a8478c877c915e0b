// The text box's cells from text, construction with and without a bar, the
// property lets, link keys, the emoticon table and the single-line window.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TextBoxFixture.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"
#include "ui/controls/ControlSkin.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_modSkin.h"

namespace {

// In these texts L0 opens a link, SEP separates its key fields and the link text, and L1 closes
// it.
const std::string L0 = "\x1E", SEP = "\x1C", L1 = "\x1F";

struct Rect {
    float x, y, w, h;
    bool operator==(const Rect&) const = default;
};
// Vertex 0 is taken as the quad's top-left corner and vertex 3 as its bottom-right corner.
Rect QuadRect(const UIVertex* v) { return {v[0].X, v[0].Y, v[3].X - v[0].X, v[3].Y - v[0].Y}; }
// The printer lets gtest show a mismatching Rect as its four numbers.
std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.x << "," << r.y << "," << r.w << "," << r.h << ")";
}

class TextBoxTest : public TextBoxFixture {};

}  // namespace

// ---- cells from text -----------------------------------------------------------------------------

TEST_F(TextBoxTest, TextLetBuildsOneCellPerCharacterEmoticonAndLinkCharacter) {
    // Each case gives the cells expected after the first, the kind of each cell, and what the text
    // getter reads back. A link whose kind is not a number, lacks fields, has no end mark or has a
    // colour field that does not fit becomes plain characters, and reading back still returns the
    // original text.
    struct Case {
        const char* name;
        std::string text;
        bool password;
        std::vector<std::string> cells;
        std::string kinds;  // per cell: . character, F emoticon, S link start, L link
        std::string readBack;
    } cases[] = {
        {"plain", "ab", false, {"a", "b"}, "..", "ab"},
        {"chinese", "中文", false, {"中", "文"}, "..", "中文"},
        {"emoticon", "x/12y", false, {"x", "/12", "y"}, ".F.", "x/12y"},
        {"link", L0 + "2" + SEP + "ab" + L1 + "c", false, {"a", "b", "c"}, "SL.", L0 + "2" + SEP + "ab" + L1 + "c"},
        {"kind not a number", L0 + "x" + SEP + "ab" + L1 + "c", false,
         {L0, "x", SEP, "a", "b", L1, "c"}, ".......", L0 + "x" + SEP + "ab" + L1 + "c"},
        {"kind 1 short of fields", L0 + "1" + SEP + "2" + SEP + "ab" + L1, false,
         {L0, "1", SEP, "2", SEP, "a", "b", L1}, "........", L0 + "1" + SEP + "2" + SEP + "ab" + L1},
        {"no end mark", L0 + "2" + SEP + "ab", false, {L0, "2", SEP, "a", "b"}, ".....", L0 + "2" + SEP + "ab"},
        {"colour field overflowing", "a" + L0 + "0" + SEP + "q" + SEP + "r" + SEP + "1e10" + SEP + "b" + L1 + "c",
         false, {"a", L0, "0", SEP, "q", SEP, "r", SEP, "1", "e", "1", "0", SEP, "b", L1, "c"}, std::string(16, '.'),
         "a" + L0 + "0" + SEP + "q" + SEP + "r" + SEP + "1e10" + SEP + "b" + L1 + "c"},
        {"password", "a中b", true, {"*", "*", "*"}, "...", "***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox box;
        MakeSingle(box, 100, 24, c.password);
        // "/12" is registered as an emoticon key, so that three-character sequence becomes a
        // single F cell.
        box.LoadSpriteTexture("/12", Sheet(8, 8, {0xFFFF0000u, 0xFF00FF00u}), 8, 8, 16, 8, 2, 100, 0);
        box.text(c.text);
        EXPECT_EQ(Texts(box), c.cells);
        std::string kinds;
        // The loop starts at 1 because cell 0 is the row's anchor, not a character.
        for (size_t i = 1; i < box.Cells().size(); ++i) {
            const CharCell& cell = box.Cells()[i];
            kinds += cell.IsFace ? 'F' : cell.IsLinkStart ? 'S' : cell.IsLink ? 'L' : '.';
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(box.text(), c.readBack);
        // The caret ends after the last cell. Example: the "link" case yields three cells, so the
        // caret is at 3.
        EXPECT_EQ(box.CursorPos(), static_cast<int>(c.cells.size()));
        EXPECT_TRUE(ShownFromLeftEdge(box));
    }
}

TEST_F(TextBoxTest, LinkAndEmoticonCellsCarryTheirKeyLengthAndPlace) {
    UI_clsTextBox box;
    MakeSingle(box, 100, 24);
    box.LoadSpriteTexture("/12", Sheet(8, 8, {0xFFFF0000u}), 8, 8, 8, 8, 1, 100, 0);
    box.LoadSpriteTexture("/9", Sheet(30, 30, {0xFFFF0000u}), 30, 30, 30, 30, 1, 100, 0);
    const std::string key = "1" + SEP + "a" + SEP + "b" + SEP + "c" + SEP + "4" + SEP + "e" + SEP + "f" + SEP + "g";
    box.text(L0 + key + SEP + "文本" + L1 + "/12/9");
    const auto& c = box.Cells();
    // The five cells are the anchor, the two link characters "文" and "本", and the emoticons "/12"
    // and "/9".
    ASSERT_EQ(c.size(), 5u);
    for (int i : {1, 2}) {
        // Every link cell carries the full key, without the link text, and the link's length in
        // characters.
        EXPECT_EQ(c[i].LinkKey, key);
        EXPECT_EQ(c[i].LinkLength, 2);
    }
    // Gap (24 - 10) \ 2 = 7: an 8-high emoticon stands on the row's bottom,
    // a 30-high one is shrunk into the text area from its top.
    EXPECT_EQ(c[3].Y, 24 - 7 - 8);
    EXPECT_FLOAT_EQ(c[3].Scale, 1.0f);
    EXPECT_EQ(c[4].Y, 0);
    EXPECT_FLOAT_EQ(c[4].Scale, (24.0f - 7) / 30);
    // The second emoticon starts where the first one ends: 20 for the two link glyphs, plus the
    // first emoticon's width of 8.
    EXPECT_EQ(c[4].X, 20 + 8);
    EXPECT_EQ(c[1].Y, 7);  // glyph rows at the gap
}

TEST_F(TextBoxTest, ParseLinkHeaderGivesColourStyleAndWellFormedness) {
    struct Case {
        std::vector<std::string> fields;
        int32_t color;
        bool style, wellFormed;
    } cases[] = {
        {{"1", "a", "b", "c", "4", "e", "f", "g"}, static_cast<int32_t>(0xFF00FF00u), true, true},
        {{"1", "a", "b", "c", "x", "e", "f", "g"}, 0x11, false, true},
        {{"1", "a", "b", "c", "40000", "e", "f", "g"}, 0x11, false, false},  // channel does not fit 16 bits
        {{"1", "a", "b"}, 0x11, false, false},
        {{"0", "a", "b"}, 0x22, false, true},
        {{"0", "a", "b", "255"}, 255, false, true},
        {{"0", "a", "b", "3000000000"}, 0x11, false, false},  // colour does not fit 32 bits
        {{"0", "a"}, 0x11, false, false},
        {{"2"}, 0x22, true, true},
        {{"7", "z"}, 0x11, false, true},
        {{"x", "a", "b"}, 0x11, false, false},
        {{}, 0x11, false, true},
    };
    UI_clsTextBox box;
    MakeSingle(box);
    // TextColor 0x11 is the colour expected when the header yields none. 0x22 is passed as the
    // second argument and is expected for kinds 0 and 2 when no colour field is given.
    box.TextColor = 0x11;
    for (const Case& c : cases) {
        const std::string key = text::Join(c.fields, SEP);
        SCOPED_TRACE(key);
        // From the cases: kind 1 needs all eight fields, and a fifth field that is not a number
        // gives no colour but still counts as well formed. An empty key is well formed and gives
        // TextColor.
        const LinkHeader h = box.ParseLinkHeader(key, 0x22);
        EXPECT_EQ(h.Color, c.color);
        EXPECT_EQ(h.LinkStyle, c.style);
        EXPECT_EQ(h.WellFormed, c.wellFormed);
    }
}

// ---- construction ----------------------------------------------------------------------------------------

class TextBoxBarTest : public TextBoxFixture {
protected:
    // The scroll-bar skin is loaded at 15, and four 15x15 images serve as the bar parts for
    // CreateEx.
    void SetUp() override {
        TextBoxFixture::SetUp();
        control_test::LoadScrollBarSkin(15);
        for (FIBITMAP*& b : images) b = FreeImage_Allocate(15, 15, 32);
    }
    void TearDown() override {
        // The images are freed before the skin is unloaded, then the base fixture is torn down.
        for (FIBITMAP* b : images) FreeImage_Unload(b);
        UnLoadSkin();
        TextBoxFixture::TearDown();
    }
    FIBITMAP* images[4] = {};
};

TEST_F(TextBoxBarTest, BarSideSetsTextAreaAndFrameEdges) {
    enum How { Plain, Ex, Skin };
    struct Case {
        const char* name;
        How how;
        int16_t side, style;
        int barLeft, barSpace, barStyle, widthFrame;
        Rect text, top, sideEdge, bottom;
        int anchorY;
    } cases[] = {
        {"no bar", Plain, 0, 1, -1, 0, 3, 2, {0, 0, 200, 100}, {}, {}, {}, 45},
        {"images, right", Ex, 2, 2, 185, 17, 2, 2, {2, 2, 181, 96}, {0, 0, 183, 2}, {0, 0, 2, 100}, {0, 98, 183, 2}, 2},
        {"images, left", Ex, 1, 2, 0, 17, 1, 2, {17, 2, 181, 96}, {17, 0, 183, 2}, {198, 0, 2, 100},
         {17, 98, 183, 2}, 2},
        {"skin, right", Skin, 2, 3, 185, 17, 2, 0, {0, 0, 183, 100}, {0, 0, 183, 0}, {0, 0, 0, 100}, {0, 100, 183, 0},
         0},
        {"skin, single line", Skin, 2, 1, -1, 0, 3, 0, {0, 0, 200, 100}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox box;
        if (c.how == Plain) box.Create("", "", "", "", c.side, 10, c.style, 200, 100, false, "", "宋体");
        if (c.how == Ex)
            box.CreateEx(images[0], images[1], images[2], images[3], c.side, 10, c.style, 200, 100, false, "宋体");
        if (c.how == Skin) box.CreateFromSkin("S", "Up", "Down", "Roll", "Slot", c.side, 10, c.style, 200, 100, false, "宋体");
        EXPECT_EQ(box.ScrollBarStyle, c.barStyle);
        EXPECT_EQ(box.WidthFrame(), c.widthFrame);
        // Example for "images, right": the bar takes 200 - 183 = 17. The text area runs from frame
        // 2 to 183, giving width 181, and its height is 100 - 2 * 2 = 96.
        EXPECT_EQ((Rect{box.TextLeft(), box.TextTop(), box.TextWidth(), box.TextHeight()}), c.text);
        EXPECT_EQ(box.Cells()[0].Y, c.anchorY);
        // One row is 12 high. Example: the 96-high text area with image bars holds 96 / 12 = 8
        // rows.
        EXPECT_EQ(box.ShowRows(), static_cast<int>(c.text.h) / 12);
        // Cases without a scroll bar stop here, because they have no bar position or frame edges
        // to check.
        if (c.barLeft < 0) continue;
        EXPECT_EQ(box.ScrollBar().Left(), c.barLeft);
        EXPECT_EQ(box.ScrollBarSpace(), c.barSpace);
        EXPECT_EQ(box.ScrollBar().Height(), 100);
        EXPECT_EQ(QuadRect(box.FrameTopVertices()), c.top);
        EXPECT_EQ(QuadRect(box.FrameSideVertices()), c.sideEdge);
        EXPECT_EQ(QuadRect(box.FrameBottomVertices()), c.bottom);
        EXPECT_EQ(box.FrameTopVertices()[0].Color, static_cast<int32_t>(0xFF149CA5u));
    }
}

TEST_F(TextBoxBarTest, WidthFrameLetRebuildsTextAreaForTheBarSide) {
    UI_clsTextBox box;
    box.CreateEx(images[0], images[1], images[2], images[3], 2, 10, 2, 200, 100, false, "宋体");
    box.WidthFrame(5);
    // With frame 5 and the bar on the right, the text area starts at 5 and is 183 - 5 = 178 wide
    // and 100 - 2 * 5 = 90 high. The bottom frame edge sits at 100 - 5 = 95.
    EXPECT_EQ((Rect{box.TextLeft(), box.TextTop(), box.TextWidth(), box.TextHeight()}), (Rect{5, 5, 178, 90}));
    EXPECT_EQ(QuadRect(box.FrameBottomVertices()), (Rect{0, 95, 183, 5}));
}

// ---- properties ------------------------------------------------------------------------------------------

TEST_F(TextBoxTest, SelectionLetsStayWithinTheCells) {
    // Six cells: a start beyond them is clamped to 6, an end beyond them is clamped to 6, and -1
    // means no selection. The caret follows the selection's end.
    struct Case {
        int16_t start, length;
        int selStart, selEnd, cursor, length2;
    } cases[] = {
        {2, 3, 2, 5, 5, 3},   // within six cells
        {-1, 3, -1, 2, 2, 3},  // from "no selection"
        {50, 1, 6, 6, 6, 0},   // start beyond the cells
        {2, 100, 2, 6, 6, 4},  // end beyond the cells
        {-1, 0, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.length);
        UI_clsTextBox box;
        MakeSingle(box, 100);
        box.text("abcdef");
        box.SelStart(c.start);
        box.SelLength(c.length);
        EXPECT_EQ(box.SelStart(), c.selStart);
        EXPECT_EQ(box.SelEnd(), c.selEnd);
        EXPECT_EQ(box.CursorPos(), c.cursor);
        EXPECT_EQ(box.SelLength(), c.length2);
    }
}

TEST_F(TextBoxTest, WidthLetReplacesCellsAndMovesTheCaretToTheLastShownCell) {
    UI_clsTextBox box;
    MakeSingle(box, 40);
    box.text("abcdefghij");  // 50 pixels in 40: the end shows
    // Ten 5-pixel cells make 50 pixels in a 40-pixel box. Cells 1 and 2 sit left of the view, and
    // cell 2's right edge lands on 0.
    EXPECT_EQ(box.FirstShowCell(), 3);
    EXPECT_EQ(box.LastShowCell(), 10);
    EXPECT_EQ(box.Cells()[2].X + box.Cells()[2].Width, 0);
    EXPECT_TRUE(ShownFromLeftEdge(box));

    box.Width(60);
    EXPECT_EQ(box.FirstShowCell(), 1);
    EXPECT_EQ(box.LastShowCell(), 10);
    EXPECT_EQ(box.CursorPos(), 10);
    EXPECT_TRUE(ShownFromLeftEdge(box));

    // At width 30 only 30 / 5 = 6 cells fit from the left, so the last shown cell and the caret
    // both become 6.
    box.Width(30);
    EXPECT_EQ(box.LastShowCell(), 6);
    EXPECT_EQ(box.CursorPos(), 6);
    EXPECT_TRUE(ShownFromLeftEdge(box));

    box.Left(7);
    box.Top(3);
    EXPECT_EQ(box.Cells()[1].X, 7);
    // Cells move with the box. Y is the new top plus the 7-pixel gap above glyph rows.
    EXPECT_EQ(box.Cells()[1].Y, 3 + 7);
    EXPECT_EQ(box.BackVertices()[0].X, 7);
}

TEST_F(TextBoxTest, FontLetsMeasureRowsButLayNothingOut) {
    UI_clsTextBox box;
    MakeSingle(box, 100);
    box.text("ab");
    const TexturePtr glyph = box.Cells()[1].Texture;
    const int x2 = box.Cells()[2].X;
    box.fontSize(12);
    // fontSize remeasures the row height. The RowHeight let then overrides it until the font name
    // actually changes.
    EXPECT_EQ(box.RowHeight(), 12);
    box.RowHeight(3);
    box.FontName("宋体");  // same name: not measured again
    EXPECT_EQ(box.RowHeight(), 3);
    box.FontName("黑体");
    EXPECT_EQ(box.RowHeight(), 12);
    // Changing the font keeps the existing glyph textures and cell positions; nothing is laid out
    // again.
    EXPECT_EQ(box.Cells()[1].Texture, glyph);
    EXPECT_EQ(box.Cells()[2].X, x2);
    EXPECT_EQ(box.Cells()[1].Width, 5);
}

TEST_F(TextBoxTest, FocusTransparencyAndEnabled) {
    UI_clsTextBox box;
    MakeSingle(box);
    box.Enabled(false);
    EXPECT_FALSE(box.GetFocus());
    clock->Advance(5000);
    box.setFocus(true);
    EXPECT_FALSE(box.GetFocus());
    // A disabled box refuses focus, yet setFocus still sets the caret time to 500 ms before now.
    EXPECT_EQ(box.CursorTime(), clock->Millis() - 500);
    box.Enabled(true);
    box.setFocus(true);
    EXPECT_TRUE(box.GetFocus());

    UI_clsTextBox chat;
    // Style 3 makes a box that starts disabled and still refuses focus after being enabled.
    chat.Create("", "", "", "", 0, 10, 3, 40, 24, false, "", "宋体");
    EXPECT_FALSE(chat.Enabled());
    chat.Enabled(true);
    chat.setFocus(true);
    EXPECT_FALSE(chat.GetFocus());

    box.FrameColor(static_cast<int32_t>(0xFF123456u));
    // A transparency of 256 comes out as alpha 0 in both the Alpha getter and the background
    // vertex colour.
    box.SetTransparency(256);
    EXPECT_EQ(box.Alpha(), 0);
    EXPECT_EQ(static_cast<uint32_t>(box.BackVertices()[3].Color), 0x00123456u);
    box.SetTransparency(255);
    EXPECT_EQ(static_cast<uint32_t>(box.BackVertices()[0].Color), 0xFF123456u);
}

// ---- emoticon table -----------------------------------------------------------------------------------------

TEST_F(TextBoxTest, EmoticonLookupTakesTheFirstKeyInTableOrderAndNeverAnEmptyOne) {
    const TexturePtr sheet = Sheet(8, 8, {0xFFFF0000u});
    struct Case {
        std::vector<std::string> keys;
        std::string text;
        std::vector<std::string> cells;
    } cases[] = {
        {{"/1", "/12"}, "/12", {"/1", "2"}},
        {{"/12", "/1"}, "/12", {"/12"}},
        {{"", "/1"}, "a/1", {"a", "/1"}},
        {{""}, "ab", {"a", "b"}},
    };
    // Lookup takes the first registered key that matches at the current position. With "/1" before
    // "/12", "/12" splits into "/1" and "2", and an empty key never matches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UI_clsTextBox box;
        MakeSingle(box, 100);
        for (const std::string& k : c.keys) box.LoadSpriteTexture(k, sheet, 8, 8, 8, 8, 1, 100, 0);
        box.text(c.text);
        EXPECT_EQ(Texts(box), c.cells);
    }
    UI_clsTextBox box;
    box.LoadSpriteTexture("/1", sheet, 8, 8, 8, 8, 1, 100, 0);
    // GetTextFaceNum counts registered keys in the text: "/1" twice in the first string, while
    // "/2" is not registered in the second.
    EXPECT_EQ(box.GetTextFaceNum("//1x/1"), 2);
    EXPECT_EQ(box.GetTextFaceNum("中/1文/2"), 1);
}

TEST_F(TextBoxTest, EmoticonLoadsAppendOnlyEntriesThatLoaded) {
    testing_support::TempDir dir;
    UI_clsTextBox box;
    // A missing file throws and adds nothing; the table keeps its single initial entry.
    EXPECT_ANY_THROW(box.LoadSprite("/1", (dir / "missing.png").string(), 8, 8, 8, 8, 1, 100, 0));
    EXPECT_EQ(box.PictureInfo().size(), 1u);

    std::ofstream(dir / "faces.xml")
        << "<root><facenum>3</facenum>"
           "<face1 facekey='a' spritewidth='24' spriteheight='24' textwidth='96' textheight='24' speed='80' facepath='7'/>"
           "<face2 facekey='b' spritewidth='0' spriteheight='24' textwidth='96' textheight='24' speed='80' facepath='8'/>"
           "<face3 facekey='c' spritewidth='24' spriteheight='24' textwidth='20' textheight='24' speed='90' facepath='x'/>"
           "</root>";
    // With type 1, face2 is skipped for its zero sprite width. Frames is textwidth / spritewidth,
    // so 96 / 24 = 4 and 20 / 24 = 0. A facepath that is not a number gives ResId 0.
    box.LoadKeyWordRes((dir / "faces.xml").string(), 1);
    ASSERT_EQ(box.PictureInfo().size(), 3u);  // the zero-width entry is left out
    EXPECT_EQ(box.PictureInfo()[1].Key, "/a");
    EXPECT_EQ(box.PictureInfo()[1].Frames, 4);
    EXPECT_EQ(box.PictureInfo()[1].ResId, 7);
    EXPECT_EQ(box.PictureInfo()[2].Key, "/c");
    EXPECT_EQ(box.PictureInfo()[2].Frames, 0);
    EXPECT_EQ(box.PictureInfo()[2].Speed, 90);
    EXPECT_EQ(box.PictureInfo()[2].ResId, 0);
    box.LoadKeyWordRes((dir / "faces.xml").string(), 3);  // neither emoticons nor channels
    EXPECT_EQ(box.PictureInfo().size(), 3u);

    // Sheets from a game folder: a data-file path with '\\' loads; one that climbs
    // out of the folder with ".." loads nothing and ends the load there, as a missing file.
    std::filesystem::create_directories(dir / "game/faces");
    ASSERT_TRUE(testing_support::WritePng(dir / "game/faces/s.png", 24, 24, std::vector<uint32_t>(576, 0xFF00FF00u)));
    ASSERT_TRUE(testing_support::WritePng(dir / "outside.png", 24, 24, std::vector<uint32_t>(576, 0xFF00FF00u)));
    const std::string size = " spritewidth='24' spriteheight='24' textwidth='24' textheight='24'";
    std::ofstream(dir / "sheets.xml") << "<root><facenum>3</facenum>"
                                      << "<face1 facekey='s'" << size << " facepath='faces\\s.png'/>"
                                      << "<face2 facekey='o'" << size << " facepath='../outside.png'/>"
                                      << "<face3 facekey='t'" << size << " facepath='faces/s.png'/>"
                                      << "</root>";
    UI_clsTextBox sheets;
    // The load throws at face2 after face1 is stored, so face3 is never reached and the table has
    // two entries.
    EXPECT_ANY_THROW(sheets.LoadKeyWord((dir / "sheets.xml").string(), (dir / "game").string() + "/", 1));
    ASSERT_EQ(sheets.PictureInfo().size(), 2u);
    EXPECT_EQ(sheets.PictureInfo()[1].Key, "/s");
    EXPECT_TRUE(sheets.PictureInfo()[1].Texture);

    FaceInfo global;
    global.Key = "/g";
    global.ColorKey = 42;
    FaceTable.push_back(global);
    // Each PictureInfoCopy appends the global FaceTable. Two calls take the table from 3 to 5,
    // with "/g" at index 4.
    box.PictureInfoCopy();
    box.PictureInfoCopy();
    ASSERT_EQ(box.PictureInfo().size(), 5u);
    EXPECT_EQ(box.PictureInfo()[4].Key, "/g");
    EXPECT_EQ(box.PictureInfo()[4].ColorKey, 42);
}
