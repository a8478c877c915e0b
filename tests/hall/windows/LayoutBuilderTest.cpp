// The layout builder: value conversions, the counts string, the window
// element, working values carried between elements, and a code-page-936
// document with Chinese element names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/Mod_Game.h"
#include "base/clsOperXML.h"
#include "hall/windows/LayoutFixture.h"
#include "hall/windows/Mod_FormLayout.h"
#include "layouttool/LayoutCodec.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

// Each text goes through all four converters, and Number and Colour share one expected column.
// "12.5" gives 12 and "13.5" gives 14, so halves go to the even neighbour. Four hex digits give a
// 16-bit value ("&HFFFF" is -1), while eight digits stay 32-bit. "40000" fits 32 bits but not 16,
// so only Number16 refuses it. "abc" and "" give 0 rather than nothing, and only Flag refuses
// them.
TEST(LayoutValues, ConversionsRoundFitAndRefuse) {
    struct Case {
        const char* text;
        std::optional<int32_t> number;
        std::optional<int16_t> number16;
        std::optional<bool> flag;
    } cases[] = {
        {"12.5", 12, 12, true},
        {"13.5", 14, 14, true},
        {"&HFFFF", -1, -1, true},
        {"&HFF00FF00", static_cast<int32_t>(0xFF00FF00u), std::nullopt, true},
        {"&H0000FF00", 65280, std::nullopt, true},  // eight digits: 32-bit, a transparent colour
        {"&H00FF", 255, 255, true},
        {"1e3", 1000, 1000, true},
        {" 1 2", 12, 12, true},
        {"7px", 7, 7, std::nullopt},
        {"2147483648", std::nullopt, std::nullopt, true},  // a decimal colour above 2147483647
        {"-16777216", -16777216, std::nullopt, true},
        {"40000", 40000, std::nullopt, true},
        {"abc", 0, 0, std::nullopt},
        {"", 0, 0, std::nullopt},
        {"0", 0, 0, false},
        {"TRUE", 0, 0, true},
        {"false", 0, 0, false},
    };
    // Streaming c.text into each expectation names the failing input, since all cases share one
    // test.
    for (const Case& c : cases) {
        EXPECT_EQ(layout::Number(c.text), c.number) << c.text;
        EXPECT_EQ(layout::Colour(c.text), c.number) << c.text;
        EXPECT_EQ(layout::Number16(c.text), c.number16) << c.text;
        EXPECT_EQ(layout::Flag(c.text), c.flag) << c.text;
    }
    // Unrounded keeps the fraction that Number rounds away. StrictNumber16 refuses trailing text
    // such as "10x", where Number16 reads "7px" as 7.
    EXPECT_EQ(layout::Unrounded("37.5"), 37.5);
    EXPECT_EQ(layout::StrictNumber16("100"), 100);
    EXPECT_EQ(layout::StrictNumber16(""), std::nullopt);
    EXPECT_EQ(layout::StrictNumber16("10x"), std::nullopt);
}

using LayoutBuilder = LayoutFixture;

// In the counts string, position 1 counts buttons and position 2 counts labels. Each control array
// keeps a slot 0 ahead of the built controls, hence the - 1 below. Per the cases, a string with no
// comma, an empty string, a negative count or text builds no window at all. A count above 32767
// builds no buttons but still lets the labels through.
TEST_F(LayoutBuilder, CountsStringChoosesKindsAndAbsentWindowsBuildNothing) {
    const std::string labels = "<Lab1 FC='-1' FN='宋体' FS='9' Vi='1' St='0' RF='0'/>"
                               "<Lab2 FC='-1' FN='宋体' FS='9' Vi='1' St='0' RF='0'/>";
    const std::string button = "<Btn1 SN='S' BSN='B' Ca='ok' Vi='1' FN='' FS='0' FC='0' RF='0'/>";
    struct Case {
        const char* name;
        std::string counts;
        int16_t index;
        size_t buttons, labels;
    } cases[] = {
        {"0,2", "0,2", 1, 0, 2},
        {"no comma", "3", 0, 0, 0},
        {"empty", "", 0, 0, 0},
        {"fourteenth number ignored", "1,0,0,0,0,0,0,0,0,0,0,0,0,7", 1, 1, 0},
        {"count above 32767", "40000,2", 1, 0, 2},
        {"negative and text", "-1,x", 1, 0, 0},
    };
    for (const Case& c : cases) {
        EmptyTable();
        // Btn2 carries only SN and BSN. It sits in every case's string, but no case announces a
        // second button, so it is never read.
        const std::string controls = std::string(labels) + button + "<Btn2 SN='S' BSN='B'/>";
        EXPECT_EQ(BuildWindow(c.counts, controls), c.index) << c.name;
        EXPECT_EQ(FormCount, c.index) << c.name;
        // A refused build leaves no record at index 1, so there is nothing more to check.
        if (c.index == 0) continue;
        EXPECT_EQ(FormTable[1].Buttons.size() - 1, c.buttons) << c.name;
        EXPECT_EQ(FormTable[1].Labels.size() - 1, c.labels) << c.name;
    }
    EmptyTable();
    // The document has no element named "W", so no window is built and 0 comes back.
    EXPECT_EQ(Build("<L><X>1,2</X></L>", "W"), 0);  // no such element
    EXPECT_EQ(CreateFormFromXML("W", pugi::xml_node(), 0), 0);  // no document
    // With FormCount at INT16_MAX there is no index left for another window. The build returns 0,
    // and the table keeps only its slot 0.
    FormCount = INT16_MAX;
    EXPECT_EQ(BuildWindow("0,2", labels), 0);  // a full table
    EXPECT_EQ(FormTable.size(), 1u);
}

// A damaged layout announcing 32767 controls of every kind once ran the
// builder for minutes into gigabytes; the counts are cut with one log line.
TEST_F(LayoutBuilder, AnnouncedControlsPastTheBoundAreCutWithOneLogLine) {
    testing_support::TempDir logs;
    // strLogDir is a global, so it points at the temporary folder here and is cleared at the end
    // of the test.
    strLogDir = logs.str();
    // Thirteen counts of 32767 make 13 × 32767 = 425971, the total the log line must report.
    std::string counts = "32767";
    for (int k = 1; k < 13; ++k) counts += ",32767";
    const std::string button = "<Btn1 SN='S' BSN='B' Ca='ok' Vi='1' FN='' FS='0' FC='0' RF='0'/>";
    const std::string label = "<Lab1 FC='-1' FN='宋体' FS='9' Vi='1' St='0' RF='0'/>";
    EmptyTable();
    // All of the bound goes to buttons, the first kind, so the labels get only slot 0.
    ASSERT_EQ(BuildWindow(counts, button + label), 1);
    const FormInfo& w = FormTable[1];
    EXPECT_EQ(w.Buttons.size() - 1, static_cast<size_t>(kMaxWindowControls));
    EXPECT_EQ(w.Labels.size(), 1u);  // nothing left for the later kinds
    const std::string log = testing_support::ReadFileBytes(logs / "log.corvanalog");
    // Exactly one newline means one line for the whole window, not one line for each kind that was
    // cut.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("announces 425971 controls"), std::string::npos) << log;

    // Counts within the bound build every control and log nothing.
    std::filesystem::remove(logs / "log.corvanalog");
    EmptyTable();
    // One Btn1 and one Lab1 element build 1000 buttons and 24 labels, because missing elements
    // repeat the last attributes read.
    ASSERT_EQ(BuildWindow("1000,24", button + label), 1);
    EXPECT_EQ(FormTable[1].Buttons.size() - 1, 1000u);
    EXPECT_EQ(FormTable[1].Labels.size() - 1, 24u);
    EXPECT_FALSE(std::filesystem::exists(logs / "log.corvanalog"));
    strLogDir.clear();
}

// Two windows are built, then window 1 is rebuilt from the fixture's doc_. The expired weak
// pointer shows the old label object was released. FormCount and the z-order stay the same, and
// index 3 is refused because no such window exists.
TEST_F(LayoutBuilder, PositiveIndexRebuildsThatWindowInPlace) {
    const std::string lab = "<Lab1 FC='-1' FN='宋体' FS='9' Vi='1' St='0' RF='0'/>";
    ASSERT_EQ(BuildWindow("0,1", lab), 1);
    ASSERT_EQ(BuildWindow("0,1", lab), 2);
    const std::weak_ptr<UI_clsLabel> before = FormTable[1].Labels[1];
    EXPECT_EQ(CreateFormFromXML("W", doc_.document_element(), 1), 1);
    EXPECT_EQ(FormCount, 2);
    EXPECT_EQ(FormZOrder, (std::vector<int16_t>{1, 2}));
    ASSERT_EQ(FormTable[1].Labels.size(), 2u);
    EXPECT_TRUE(before.expired());
    EXPECT_EQ(CreateFormFromXML("W", doc_.document_element(), 3), 0);  // no window 3
    EXPECT_EQ(FormCount, 2);
}

// Each case builds one window from its attributes. The defaults are (0, 0), 1 x 1, shown, movable,
// caption "Form1". Vi='yes' is no flag, so the window stays shown. X='3000000000' overflows and is
// skipped, while Y='&H10' gives 16.
TEST_F(LayoutBuilder, WindowElementSetsItsWindow) {
    struct Case {
        const char* name;
        std::string attributes;
        int32_t left, top, width, height;
        bool visible, movable;
        std::string caption;
    } cases[] = {
        {"defaults", "", 0, 0, 1, 1, true, true, "Form1"},
        {"half to even down", "X='12.5' Y='13.5' W='30' H='40' Vi='1' CM='0' Ca='标题'", 12, 14, 30, 40, true,
         false, "标题"},
        {"hidden, flag words", "Vi='0' CM='True'", 0, 0, 1, 1, false, true, "Form1"},
        {"bad flag leaves it shown", "Vi='yes' CM='x'", 0, 0, 1, 1, true, true, "Form1"},
        {"overflowing X is skipped", "X='3000000000' Y='&H10'", 0, 16, 1, 1, true, true, "Form1"},
    };
    for (const Case& c : cases) {
        EmptyTable();
        // Each case starts from an empty table, so the window always lands at index 1, and "0,0"
        // announces no controls.
        ASSERT_EQ(Build("<L><W " + c.attributes + ">0,0</W></L>"), 1) << c.name;
        const FormInfo& f = FormTable[1];
        EXPECT_EQ(f.Form->Left(), c.left) << c.name;
        EXPECT_EQ(f.Form->Top(), c.top) << c.name;
        EXPECT_EQ(f.LayoutLeft, c.left) << c.name;
        EXPECT_EQ(f.LayoutTop, c.top) << c.name;
        EXPECT_EQ(f.Form->Width(), c.width) << c.name;
        EXPECT_EQ(f.Form->Height(), c.height) << c.name;
        EXPECT_EQ(f.Form->OriginalWidth, c.width) << c.name;
        EXPECT_EQ(f.Form->Visible(), c.visible) << c.name;
        EXPECT_EQ(f.Form->canmove, c.movable) << c.name;
        EXPECT_EQ(f.Form->caption, c.caption) << c.name;
    }
}

// The windows accumulate at indexes 1 to 4 because the table is never emptied. With SN, FSN names
// the form skin and an image is pending. Without SN, Pic is ignored. With an empty SN, Pic names a
// file under strAppPath.
TEST_F(LayoutBuilder, BackgroundComesFromTheSkinOrThePictureOnlyAsSnSays) {
    ASSERT_EQ(Build("<L><W SN='S' FSN='F' W='40' H='20' Pic='\\a.png'>0,0</W></L>"), 1);
    EXPECT_EQ(FormTable[1].Form->FormSkinName(), "F");
    ASSERT_NE(FormTable[1].Form->PendingDib(), nullptr);

    ASSERT_EQ(Build("<L><W Pic='UseRes:2:5'>0,0</W></L>"), 2);  // no SN: no background at all
    EXPECT_EQ(FormTable[2].Form->Picture(), "");
    EXPECT_EQ(FormTable[2].Form->PendingDib(), nullptr);

    // An empty SN takes a file picture from the program's folder.
    testing_support::TempDir app;
    // A 3 x 2 grey file in a temporary program folder. The window still takes 50 x 60 from its
    // element, not from the image.
    ASSERT_TRUE(testing_support::WritePng(app / "bg.png", 3, 2, std::vector<uint32_t>(6, kGrey)));
    strAppPath = app.str();
    ASSERT_EQ(Build("<L><W SN='' Pic='\\bg.png' W='50' H='60'>0,0</W></L>"), 3);
    EXPECT_EQ(FormTable[3].Form->Picture(), (app / "bg.png").string());
    EXPECT_EQ(FormTable[3].Form->Width(), 50);
    // The path climbs out of strAppPath, so the picture stays empty.
    ASSERT_EQ(Build("<L><W SN='' Pic='\\..\\secret.png'>0,0</W></L>"), 4);  // never out of the folder
    EXPECT_EQ(FormTable[4].Form->Picture(), "");
    strAppPath.clear();
}

TEST_F(LayoutBuilder, MissingAttributesAndElementsCarryEarlierValues) {
    // Lab1 has no W: it takes the window's width; Lab2 takes Lab1's Y.
    // Lab3 is missing: Lab2's attributes build it again.
    const std::string lab = " FC='-1' FN='宋体' FS='9' Vi='1' St='0' RF='0'";
    ASSERT_EQ(BuildWindow("0,3", "<Lab1 X='1' Y='2'" + lab + "/><Lab2 X='5' W='30'" + lab + " Ca='b'/>"), 1);
    const auto& labels = FormTable[1].Labels;
    // Slot 0 plus three labels. The window's origin is (100, 50): Lab1's X 1 gives 101 and Y 2
    // gives 52. Lab3's Left of 105 repeats Lab2's X of 5.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[1]->Width(), 200);
    EXPECT_EQ(labels[1]->Left(), 101);
    EXPECT_EQ(labels[1]->Top(), 52);
    EXPECT_EQ(labels[2]->Top(), 52);
    EXPECT_EQ(labels[2]->Width(), 30);
    EXPECT_EQ(labels[3]->Left(), 105);
    EXPECT_EQ(labels[3]->caption(), "b");

    // Lab1 missing: the window element's attributes have no FC, so no label;
    // Lab2 becomes label 1.
    ASSERT_EQ(BuildWindow("0,2", "<Lab2 Ca='second'" + lab + "/>"), 2);
    ASSERT_EQ(FormTable[2].Labels.size(), 2u);
    EXPECT_EQ(FormTable[2].Labels[1]->caption(), "second");
}

TEST_F(LayoutBuilder, ChineseNamesFromAStoredCodePage936Document) {
    // Encode produces the stored bytes of a gb2312 document whose element names are Chinese, with
    // ok and error reporting the result. The bytes go to a file and are read back through
    // ReadBase64Text and LoadXMLString.
    const layouttool::Encoded stored = layouttool::Encode(
        "<?xml version='1.0' encoding='gb2312'?>\n<界面>\n<大厅 X='7' Ca='大厅'>\n0,1\n"
        "<Lab1 FC='-1' FN='黑体' FS='12' Vi='1' St='0' RF='1' Ca='欢迎'/>\n</大厅>\n</界面>\n");
    ASSERT_TRUE(stored.ok) << stored.error;
    testing_support::TempDir dir;
    testing_support::WriteFileBytes(dir / "Lumvex.xml", stored.stored);
    clsOperXML xml;
    const XmlNode root = xml.LoadXMLString(ReadBase64Text((dir / "Lumvex.xml").string()));
    // The window name passed in must match the Chinese element name read from the file. The window
    // element's X='7' gives Left 7 with no offset.
    ASSERT_EQ(CreateFormFromXML("大厅", root, 0), 1);
    EXPECT_EQ(FormTable[1].Form->caption, "大厅");
    EXPECT_EQ(FormTable[1].Form->Left(), 7);
    ASSERT_EQ(FormTable[1].Labels.size(), 2u);
    EXPECT_EQ(FormTable[1].Labels[1]->caption(), "欢迎");
    EXPECT_EQ(FormTable[1].Labels[1]->FontName(), "黑体");
    EXPECT_TRUE(FormTable[1].Labels[1]->IsRimFont);
}

}  // namespace
