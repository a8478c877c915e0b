// Skin description and tables: pieces cut from the skin bitmap, slot numbering
// per kind, capacities, colours, the unusable descriptions, lookup by name.
//
// Sections: a small skin generated here | pieces and slots | unusable descriptions |
//           colours | lookup and release
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "SkinBitmaps.h"
#include "base/clsOperXML.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modSkin.h"

using skin_test::MakeBitmap;
using skin_test::PixelAt;

namespace {

// ---- a small skin generated here -------------------------------------------------------

// Each skin pixel tells its own position: red x, green y.
uint32_t SkinPixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x5Au; }
// A 64 × 48 bitmap. Every coordinate fits a byte, so each pixel names its own position and cut
// pieces can be checked texel by texel.
engine::FiBitmap SkinBitmap() { return MakeBitmap(64, 48, SkinPixel); }

struct PieceXml {
    // Kept as a string so out-of-range values such as "99999" can be written.
    std::string slot;  // the slot attribute as written
    int left, top, width, height;
};
struct StyleXml {
    std::string name;
    std::vector<PieceXml> pieces;
    std::vector<std::string> colours;  // ButtonBaseColor1.. (buttons)
};
struct KindXml {
    std::string element;  // "Forms", "Buttons", ...
    // Written separately from styles, so Num can differ from the number of styles given.
    std::string num;
    std::vector<StyleXml> styles;
};

// The attribute prefix and slot attribute of each kind element.
const std::map<std::string, std::pair<std::string, std::string>> kNames = {
    {"Forms", {"FormBase", "FormBaseSplit"}},
    {"Buttons", {"ButtonBase", "ButtonBaseStyle"}},
    {"ScrollBars", {"ScrollBarBase", "ScrollBarBaseSplit"}},
    {"ToolTips", {"ToolTipBase", "ToolTipBaseSplit"}},
    {"ProgressBars", {"ProgressBarBase", "ProgressBarBaseSplit"}},
    {"ComBoxs", {"ComBoxBase", "ComBoxBaseSplit"}},
    {"Others", {"OtherBase", "OtherBaseSplit"}},
};

// Builds one kind element with Num, then children numbered from 1. Each child has Name, a piece
// count, per-piece slot, Left, Top, Width and Height attributes, then any ButtonBaseColorN values.
std::string Description(const std::vector<KindXml>& kinds) {
    std::string x = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Skin>\n";
    for (const KindXml& k : kinds) {
        const auto& [P, slotAttr] = kNames.at(k.element);
        x += " <" + k.element + " Num=\"" + k.num + "\">\n";
        for (size_t i = 0; i < k.styles.size(); ++i) {
            const StyleXml& s = k.styles[i];
            x += "  <" + k.element + std::to_string(i + 1) + " Name=\"" + s.name + "\" " + P + "Num=\"" +
                 std::to_string(s.pieces.size()) + "\"";
            for (size_t j = 0; j < s.pieces.size(); ++j) {
                const PieceXml& p = s.pieces[j];
                const std::string J = std::to_string(j + 1);
                x += " " + slotAttr + J + "=\"" + p.slot + "\" " + P + "Left" + J + "=\"" + std::to_string(p.left) +
                     "\" " + P + "Top" + J + "=\"" + std::to_string(p.top) + "\" " + P + "Width" + J + "=\"" +
                     std::to_string(p.width) + "\" " + P + "Height" + J + "=\"" + std::to_string(p.height) + "\"";
            }
            for (size_t j = 0; j < s.colours.size(); ++j)
                x += " ButtonBaseColor" + std::to_string(j + 1) + "=\"" + s.colours[j] + "\"";
            x += "/>\n";
        }
        x += " </" + k.element + ">\n";
    }
    return platform::Utf8ToGbk(x + "</Skin>\n");  // the stored description is code page 936
}

// n styles named base1..basen, each with one piece.
KindXml Styles(const std::string& element, int count, const std::string& num) {
    KindXml k{element, num, {}};
    // Each style gets one 2 × 2 piece at the origin with slot "1".
    for (int i = 1; i <= count; ++i) k.styles.push_back({element + std::to_string(i), {{"1", 0, 0, 2, 2}}, {}});
    return k;
}

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test device replaces UIDevice and is restored in TearDown. Unloading at both ends
        // leaves only element 0 between tests.
        saved_ = UIDevice;
        UIDevice = Direct3DDevice8::CreateOffscreen(32, 32);  // button pieces become textures
        ASSERT_TRUE(UIDevice);
        UnLoadSkin();
    }
    void TearDown() override {
        UnLoadSkin();
        UIDevice = saved_;
    }
    void Load(const std::string& name, const std::vector<KindXml>& kinds) {
        objUIInit.LoadSkinEx(name, Description(kinds), SkinBitmap());
    }

    DevicePtr saved_;
};

}  // namespace

// ---- pieces and slots ----------------------------------------------------------------------

TEST_F(SkinTest, PiecesAreCutFromTheirRectangles) {
    // Form slots "1", "2" and "3" land at indices 0, 1 and 2.
    Load("Lumvex", {{"Forms", "1", {{"主窗口", {{"1", 3, 5, 4, 2}, {"2", 10, 20, 6, 3}, {"3", 1, 1, 0, 7}}, {}}}}});
    SkinStyle* s = FindSkinStyle("Lumvex", SkinKind::Forms, "主窗口");
    ASSERT_NE(s, nullptr);
    struct Cut {
        int slot, left, top, width, height;
    } cuts[] = {{0, 3, 5, 4, 2}, {1, 10, 20, 6, 3}};
    for (const Cut& c : cuts) {
        ASSERT_TRUE(s->Piece[c.slot]) << c.slot;
        EXPECT_EQ(s->Piece[c.slot].Width(), c.width);
        EXPECT_EQ(s->Piece[c.slot].Height(), c.height);
        EXPECT_EQ(s->Width[c.slot], c.width);
        EXPECT_EQ(s->Height[c.slot], c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(PixelAt(s->Piece[c.slot].Get(), x, y), SkinPixel(c.left + x, c.top + y));
    }
    // A piece without a width is described but not cut.
    EXPECT_FALSE(s->Piece[2]);
    // The zero-width piece still records its width 0 and height 7.
    EXPECT_EQ(s->Width[2], 0);
    EXPECT_EQ(s->Height[2], 7);
    EXPECT_TRUE(FindSkin("Lumvex")->Bitmap);
}

TEST_F(SkinTest, SlotsCountFromZeroForButtonsAndScrollBarsAndFromOneElsewhere) {
    struct Case {
        std::string element;
        SkinKind kind;
        int slot;           // for a slot attribute of 3
        bool keepsTexture;  // buttons and progress bars keep textures, not pieces
    } cases[] = {
        {"Forms", SkinKind::Forms, 2, false},       {"Buttons", SkinKind::Buttons, 3, true},
        {"ScrollBars", SkinKind::ScrollBars, 3, false}, {"ToolTips", SkinKind::ToolTips, 2, false},
        {"ProgressBars", SkinKind::ProgressBars, 2, true}, {"ComBoxs", SkinKind::ComBoxs, 2, false},
        {"Others", SkinKind::Others, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        UnLoadSkin();
        Load("S", {{c.element, "1", {{"one", {{"3", 8, 4, 5, 6}}, {}}}}});
        SkinStyle* s = FindSkinStyle("S", c.kind, "one");
        ASSERT_NE(s, nullptr);
        for (int k = 0; k < kSkinSlots; ++k) {
            const bool filled = k == c.slot;
            EXPECT_EQ(s->Width[k], filled ? 5 : 0) << k;
            EXPECT_EQ(static_cast<bool>(s->Texture[k]), filled && c.keepsTexture) << k;
            EXPECT_EQ(static_cast<bool>(s->Piece[k]), filled && !c.keepsTexture) << k;
        }
        if (c.keepsTexture) {
            const TexturePtr& t = s->Texture[c.slot];
            EXPECT_EQ(t->Width(), 5);
            EXPECT_EQ(t->Height(), 6);
            EXPECT_EQ(t->Pixels()[0], SkinPixel(8, 4));  // texel row 0 is the piece's top row
            // 5 × 6 - 1 is the last texel, at (8 + 4, 4 + 5) = (12, 9).
            EXPECT_EQ(t->Pixels()[5 * 6 - 1], SkinPixel(12, 9));
        }
    }
}

TEST_F(SkinTest, KindCapacities) {
    struct Case {
        std::string element;
        SkinKind kind;
        int capacity;
    } cases[] = {
        {"Forms", SkinKind::Forms, 15},       {"Buttons", SkinKind::Buttons, 165},
        {"ScrollBars", SkinKind::ScrollBars, 5}, {"ToolTips", SkinKind::ToolTips, 1},
        {"ProgressBars", SkinKind::ProgressBars, 35}, {"ComBoxs", SkinKind::ComBoxs, 5},
        {"Others", SkinKind::Others, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        for (int extra : {0, 1}) {
            UnLoadSkin();
            // With extra set, Num is one above the capacity while exactly the capacity's styles
            // are written.
            std::vector<KindXml> kinds{Styles(c.element, c.capacity, std::to_string(c.capacity + extra))};
            // Others is appended after the kind under test, so its loss shows that reading stops
            // at the oversized kind.
            if (c.kind != SkinKind::Others) kinds.push_back(Styles("Others", 1, "1"));
            Load("S", kinds);
            ASSERT_NE(FindSkin("S"), nullptr);  // the name stays either way
            const std::string last = c.element + std::to_string(c.capacity);
            // Over capacity, none of the kind's styles are found, not only the last.
            EXPECT_EQ(FindSkinStyle("S", c.kind, last) != nullptr, extra == 0) << extra;
            EXPECT_EQ(FindSkinStyle("S", c.kind, c.element + "1") != nullptr, extra == 0) << extra;
            if (c.kind != SkinKind::Others) {  // nothing after the oversized kind is read
                EXPECT_EQ(FindSkinStyle("S", SkinKind::Others, "Others1") != nullptr, extra == 0) << extra;
            }
        }
    }
}

TEST_F(SkinTest, SlotAboveNineMakesTheSkinUnfindable) {
    // Form slot "11" is index 10, past the last slot, which leaves the skin unfindable by name.
    Load("S", {{"Forms", "2", {{"a", {{"1", 0, 0, 2, 2}}, {}}, {"b", {{"11", 0, 0, 2, 2}}, {}}}},
               Styles("Others", 1, "1")});
    EXPECT_EQ(FindSkin("S"), nullptr);
    // Element 0 plus the one loaded skin.
    ASSERT_EQ(Skins.size(), 2u);
    EXPECT_TRUE(Skins[1].Forms[1].Piece[0]);  // cut before the bad slot, kept until unloading
    EXPECT_EQ(Skins[1].Others[1].Name, "");   // never read

    // A slot of 10 is the last usable one: slot attribute 10 of a form is slot 9.
    UnLoadSkin();
    Load("S", {{"Forms", "1", {{"a", {{"10", 0, 0, 2, 2}}, {}}}}});
    ASSERT_NE(FindSkinStyle("S", SkinKind::Forms, "a"), nullptr);
    EXPECT_TRUE(FindSkinStyle("S", SkinKind::Forms, "a")->Piece[9]);
}

TEST_F(SkinTest, SlotBelowZeroIsIgnoredAndTheNextPieceRead) {
    // Form slot "0" maps to -1 and is skipped, while slot "2" goes to index 1.
    Load("S", {{"Forms", "1", {{"a", {{"0", 0, 0, 3, 3}, {"2", 4, 4, 2, 2}}, {}}}}});
    SkinStyle* s = FindSkinStyle("S", SkinKind::Forms, "a");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Piece[0]);
    EXPECT_EQ(s->Width[0], 0);
    ASSERT_TRUE(s->Piece[1]);
    EXPECT_EQ(PixelAt(s->Piece[1].Get(), 0, 0), SkinPixel(4, 4));
}

// ---- unusable descriptions -----------------------------------------------------------------

TEST_F(SkinTest, UnreadableNumbersKeepTheValuesReadBeforeThemAcrossStyles) {
    // Style b's slot (16 bits) and position (32 bits) are out of range: the
    // piece goes to the slot and position read last, in style a.
    const std::string xml =
        "<Skin><Forms Num=\"2\">"
        "<Forms1 Name=\"a\" FormBaseNum=\"1\" FormBaseSplit1=\"3\" FormBaseLeft1=\"3\" FormBaseTop1=\"5\""
        " FormBaseWidth1=\"2\" FormBaseHeight1=\"2\"/>"
        "<Forms2 Name=\"b\" FormBaseNum=\"1\" FormBaseSplit1=\"99999\" FormBaseLeft1=\"9999999999\""
        " FormBaseTop1=\"-9999999999\" FormBaseWidth1=\"4\" FormBaseHeight1=\"3\"/>"
        "</Forms></Skin>";
    objUIInit.LoadSkinEx("S", xml, SkinBitmap());
    SkinStyle* b = FindSkinStyle("S", SkinKind::Forms, "b");
    ASSERT_NE(b, nullptr);
    // b takes slot index 2 from a's "3" and its cut origin (3, 5) from a, but keeps its own 4 × 3
    // size.
    ASSERT_TRUE(b->Piece[2]);
    EXPECT_EQ(b->Width[2], 4);
    EXPECT_EQ(PixelAt(b->Piece[2].Get(), 0, 0), SkinPixel(3, 5));
    // (3, 2) in the piece is (3 + 3, 5 + 2) = (6, 7) in the skin.
    EXPECT_EQ(PixelAt(b->Piece[2].Get(), 3, 2), SkinPixel(6, 7));
}

TEST_F(SkinTest, HugePieceCountIsUnreadableAndLoadsAtOnce) {
    // Style b's count is far above the ten slots: the count read before it (2,
    // from style a) stays, and the load takes no time; styles after it and the
    // buttons are intact.
    const std::string xml =
        "<Skin><Forms Num=\"3\">"
        "<Forms1 Name=\"a\" FormBaseNum=\"2\" FormBaseSplit1=\"1\" FormBaseLeft1=\"0\" FormBaseTop1=\"0\""
        " FormBaseWidth1=\"2\" FormBaseHeight1=\"2\" FormBaseSplit2=\"2\" FormBaseLeft2=\"1\" FormBaseTop2=\"1\""
        " FormBaseWidth2=\"2\" FormBaseHeight2=\"2\"/>"
        "<Forms2 Name=\"b\" FormBaseNum=\"2000000000\" FormBaseSplit1=\"1\" FormBaseLeft1=\"4\" FormBaseTop1=\"4\""
        " FormBaseWidth1=\"3\" FormBaseHeight1=\"3\" FormBaseSplit2=\"2\" FormBaseLeft2=\"8\" FormBaseTop2=\"8\""
        " FormBaseWidth2=\"3\" FormBaseHeight2=\"3\"/>"
        "<Forms3 Name=\"c\" FormBaseNum=\"1\" FormBaseSplit1=\"1\" FormBaseLeft1=\"5\" FormBaseTop1=\"6\""
        " FormBaseWidth1=\"2\" FormBaseHeight1=\"2\"/>"
        "</Forms><Buttons Num=\"1\"><Buttons1 Name=\"ok\" ButtonBaseNum=\"11\" ButtonBaseStyle1=\"0\""
        " ButtonBaseLeft1=\"0\" ButtonBaseTop1=\"0\" ButtonBaseWidth1=\"5\" ButtonBaseHeight1=\"5\"/></Buttons>"
        "</Skin>";
    const auto start = std::chrono::steady_clock::now();
    objUIInit.LoadSkinEx("S", xml, SkinBitmap());
    // The time bound shows the huge count is not looped over.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    SkinStyle* b = FindSkinStyle("S", SkinKind::Forms, "b");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->Piece[0] && b->Piece[1]);
    // b's second piece, slot "2" at (8, 8), lands at index 1.
    EXPECT_EQ(PixelAt(b->Piece[1].Get(), 0, 0), SkinPixel(8, 8));
    EXPECT_FALSE(b->Piece[2]);
    SkinStyle* c = FindSkinStyle("S", SkinKind::Forms, "c");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->Piece[0]);
    EXPECT_EQ(PixelAt(c->Piece[0].Get(), 0, 0), SkinPixel(5, 6));
    // A button count of 11 is one too many as well: the count of 1 read before it stays.
    SkinButtonStyle* ok = FindSkinButtonStyle("S", "ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->Texture[0]);
    // The eleventh button piece, which the count 11 would ask for, is never read.
    EXPECT_EQ(ok->Width[0], 5);  // not reset by an empty eleventh piece
}

TEST_F(SkinTest, MalformedOrEmptyDescriptionGivesANamedSkinWithoutStyles) {
    // A truncated document, an empty one and plain text are each loaded.
    for (const std::string text : {"<Skin><Forms Num=\"1\"><Forms1 Name=\"a\"", "", "not xml at all"}) {
        UnLoadSkin();
        objUIInit.LoadSkinEx("Lumvex", text, SkinBitmap());
        SkinInfo* skin = FindSkin("Lumvex");
        ASSERT_NE(skin, nullptr) << text;
        EXPECT_TRUE(skin->Bitmap);
        std::vector<std::string> names;
        for (const char* kind : {"Form", "Button", "ScrollBar", "ProgressBar", "ComboBox", "Tooltip", "Other"}) {
            GetSkinInfo("Lumvex", kind, names);
            // Each kind's list holds only element 0's empty name.
            EXPECT_EQ(names, std::vector<std::string>{""}) << kind;
        }
    }
}

// ---- colours -------------------------------------------------------------------------------

TEST_F(SkinTest, ButtonColoursByPieceIndex) {
    // Colours 1 to 4 are normal, disabled, down and hover. "two" has two pieces and four colours;
    // "four" has four zero-sized pieces.
    Load("S", {{"Buttons", "2",
                {{"two", {{"0", 0, 0, 2, 2}, {"1", 2, 0, 2, 2}}, {"255,0,0", "0,128,255", "9,9,9", "7,7,7"}},
                 {"four", {{"0", 0, 0, 0, 0}, {"1", 0, 0, 0, 0}, {"2", 0, 0, 0, 0}, {"3", 0, 0, 0, 0}},
                  {"1,2,3", "4,5,6", "7,8,9", "10,11,12"}}}}});
    SkinButtonStyle* two = FindSkinButtonStyle("S", "two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->ColorNormal, static_cast<int32_t>(0xFFFF0000u));
    // 0,128,255 gives 0xFF0080FF, with alpha always 255.
    EXPECT_EQ(two->ColorDisabled, static_cast<int32_t>(0xFF0080FFu));
    EXPECT_EQ(two->ColorDown, 0);  // only as many colours as pieces
    EXPECT_EQ(two->ColorHover, 0);

    // Colours are read also for pieces without a size.
    SkinButtonStyle* four = FindSkinButtonStyle("S", "four");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->ColorNormal, static_cast<int32_t>(0xFF010203u));
    EXPECT_EQ(four->ColorDisabled, static_cast<int32_t>(0xFF040506u));
    EXPECT_EQ(four->ColorDown, static_cast<int32_t>(0xFF070809u));
    EXPECT_EQ(four->ColorHover, static_cast<int32_t>(0xFF0A0B0Cu));
}

TEST(ParseColor, Texts) {
    struct Case {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"255,0,0", 0xFFFF0000u}, {" 12, 34 ,56", 0xFF0C2238u}, {"1,2,3,4", 0xFF010203u},
        {"255,0", 0u},            {"", 0u},                     {"1,40000,3", 0u},
        {"300,-5,128", 0xFFFF0080u},  // clamped to a byte
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(ParseColor(c.text)), c.expected) << c.text;
}

// ---- lookup and release --------------------------------------------------------------------

TEST_F(SkinTest, LookupTakesTheFirstSkinOfTheNameOnly) {
    Load("S", {{"Forms", "1", {{"a", {}, {}}}}});
    // The second load of "S" becomes Skins[2]; lookups stop at Skins[1].
    Load("S", {{"Forms", "2", {{"a", {}, {}}, {"b", {}, {}}}}});
    EXPECT_EQ(FindSkinStyle("S", SkinKind::Forms, "a"), &Skins[1].Forms[1]);
    EXPECT_EQ(FindSkinStyle("S", SkinKind::Forms, "b"), nullptr);  // only the second copy has it
    EXPECT_EQ(FindSkinStyle("S", SkinKind::Forms, ""), nullptr);
    EXPECT_EQ(FindSkinStyle("s", SkinKind::Forms, "a"), nullptr);  // case counts
    EXPECT_EQ(FindSkin(""), nullptr);                              // element 0 is never a skin

    std::vector<std::string> names;
    GetSkinInfo("S", "Form", names);  // every skin of the name
    // Element 0's empty name comes first, then a from the first copy, then a and b from the
    // second.
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", "a", "b"}));
}

TEST_F(SkinTest, StyleNamesOfOneKindAndRelease) {
    Load("S", {{"ToolTips", "1", {{"tip", {{"1", 0, 0, 3, 3}}, {}}}}, {"Buttons", "1", {{"ok", {{"0", 0, 0, 3, 3}}, {}}}}});
    // The output is replaced, not appended to, so "stale" disappears.
    std::vector<std::string> names{"stale"};
    objUIInit.GetSkinInfo("S", "Tooltip", names);
    EXPECT_EQ(names, (std::vector<std::string>{"", "tip"}));
    // Kind names are case-sensitive: "ToolTip" matches no kind and leaves only element 0's entry.
    objUIInit.GetSkinInfo("S", "ToolTip", names);
    EXPECT_EQ(names, std::vector<std::string>{""});

    std::weak_ptr<Direct3DTexture8> face = FindSkinButtonStyle("S", "ok")->Texture[0];
    ASSERT_FALSE(face.expired());
    UnLoadSkin();
    // The expired weak pointer shows that unloading dropped every owner of the button texture.
    EXPECT_TRUE(face.expired());
    EXPECT_EQ(Skins.size(), 1u);
    EXPECT_EQ(FindSkin("S"), nullptr);
}
