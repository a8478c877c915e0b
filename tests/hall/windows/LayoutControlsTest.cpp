// The layout's control elements, kind by kind: one tiny window per case in a
// window "W" at (100, 50), 200 x 100 (LayoutFixture), checked on the window's
// record. Also background pieces painted into the window and the banners.
//
// Sections: element kinds | required create attributes | skin panels | banners | engine pictures
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "hall/windows/LayoutFixture.h"
#include "hall/windows/Mod_FormLayout.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

// The eight attributes a button needs to be created, with FN empty and FS and FC zero, so font
// defaults apply.
const std::string kBtn = " SN='S' BSN='B' Ca='ok' Vi='1' FN='' FS='0' FC='0' RF='0'";
// The window's grey as its composition leaves it.
const uint32_t kGreyPasted = skin_test::Pasted(0xFF808080u);
// The four scroll-bar part names that every kind with a scroll bar needs.
const std::string kBar = " SB_Up='Up' SB_Down='Down' SB_Roll='Roll' SB_Slot='Slot'";

// One case: a counts string, the control elements, and a check run on window 1's record.
struct Case {
    const char* name;
    std::string counts;
    std::string controls;
    std::function<void(const FormInfo&)> check;
};

using LayoutControls = LayoutFixture;

// Window 1 sits at (100, 50), so an element's X and Y show up offset: X 10 becomes Left 110.
TEST_F(LayoutControls, EachKindReadsItsElement) {
    const Case cases[] = {
        {"button from the skin style, font attributes empty", "1",
         "<Btn1 X='10' Y='5' Ti='tip'" + kBtn + "/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Buttons.size(), 2u);
             const UI_clsButton& b = *f.Buttons[1];
             EXPECT_EQ(b.Left(), 110);
             EXPECT_EQ(b.Top(), 55);
             EXPECT_EQ(b.Width(), 20);
             EXPECT_TRUE(b.Visible);
             EXPECT_EQ(b.caption(), "ok");
             EXPECT_EQ(b.tooltiptext, "tip");
             EXPECT_EQ(b.FontName(), "宋体");
             EXPECT_EQ(b.fontSize(), 10);
             EXPECT_EQ(b.fontcolor(), kCaption);
         }},
        {"button font size 12", "1", "<Btn1 SN='S' BSN='B' Ca='ok' Vi='0' FN='' FS='12' FC='0' RF='1'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Buttons.size(), 2u);
             EXPECT_EQ(f.Buttons[1]->fontSize(), 12);
             EXPECT_EQ(f.Buttons[1]->FontName(), "宋体");
             EXPECT_FALSE(f.Buttons[1]->Visible);
             EXPECT_TRUE(f.Buttons[1]->IsRimFont());
         }},
        {"button without FN: none, its En goes to the previous button", "2",
         "<Btn1" + kBtn + "/><Btn2 SN='S' BSN='B' Ca='x' Vi='1' FS='0' FC='0' RF='0' En='0'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Buttons.size(), 2u);
             EXPECT_FALSE(f.Buttons[1]->Enabled());
         }},
        {"first button fails: its En lands on element 0", "1", "<Btn1 SN='S' En='0'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Buttons.size(), 1u);
             EXPECT_FALSE(f.Buttons[0]->Enabled());
         }},
        {"button Ti carried over to the next button", "2", "<Btn1 Ti='first'" + kBtn + "/><Btn2" + kBtn + "/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Buttons.size(), 3u);
             EXPECT_EQ(f.Buttons[2]->tooltiptext, "first");
         }},
        {"label", "0,1", "<Lab1 X='3' Y='4' W='60' H='20' Ca='hi' FC='&HFF00' FN='黑体' FS='14' Vi='0' St='2' RF='1'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Labels.size(), 2u);
             const UI_clsLabel& l = *f.Labels[1];
             EXPECT_EQ(l.Left(), 103);
             EXPECT_EQ(l.Top(), 54);
             EXPECT_EQ(l.Width(), 60);
             EXPECT_EQ(l.color(), -256);
             EXPECT_EQ(l.FontName(), "黑体");
             EXPECT_EQ(l.fontSize(), 14);
             EXPECT_FALSE(l.Visible);
             EXPECT_EQ(l.Style(), 2);
             EXPECT_TRUE(l.IsRimFont);
             EXPECT_EQ(l.caption(), "hi");
         }},
        {"label without FC", "0,1", "<Lab1 FN='宋体' FS='9' Vi='1' St='0' RF='0'/>",
         [](const FormInfo& f) { EXPECT_EQ(f.Labels.size(), 1u); }},
        {"picture from a missing file: no image, its place, size and flags", "0,0,1",
         "<Pic1 X='6' Y='7' W='30' H='20' Pic='\\none.png' Vi='1' CM='1' Ti='tip'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Pictures.size(), 2u);
             const UI_clsPicture& p = *f.Pictures[1];
             EXPECT_EQ(p.texture(), nullptr);
             EXPECT_EQ(p.Left(), 106);
             EXPECT_EQ(p.Top(), 57);
             EXPECT_EQ(p.Width(), 30);
             EXPECT_EQ(p.Height(), 20);
             EXPECT_EQ(p.OriginalLeft, 6);
             EXPECT_EQ(p.OriginalTop, 7);
             EXPECT_EQ(p.OriginalWidth(), 30);
             EXPECT_TRUE(p.Visible);
             EXPECT_TRUE(p.canmove);
             EXPECT_EQ(p.tooltiptext, "tip");
         }},
        {"pictures: W and H carried over, one without Vi resizes the previous", "0,0,3",
         "<Pic1 X='6' Y='7' W='30' H='20' Vi='1' CM='0' Ti=''/><Pic2 Vi='0' CM='1' Ti='b'/>"
         "<Pic3 W='50' CM='0' Ti=''/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Pictures.size(), 3u);
             const UI_clsPicture& p = *f.Pictures[2];
             EXPECT_EQ(p.Left(), 106);
             EXPECT_EQ(p.OriginalWidth(), 30);
             EXPECT_EQ(p.Width(), 50);
             EXPECT_EQ(p.Height(), 20);
             EXPECT_FALSE(p.Visible);
             EXPECT_TRUE(p.canmove);
             EXPECT_EQ(f.Pictures[1]->Width(), 30);
         }},
        {"first picture fails: its size lands on element 0", "0,0,1", "<Pic1 W='44' H='9' CM='1' Ti=''/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Pictures.size(), 1u);
             EXPECT_EQ(f.Pictures[0]->Width(), 44);
             EXPECT_EQ(f.Pictures[0]->Height(), 9);
         }},
        {"progress bar", "0,0,0,1",
         "<Pro1 X='2' Y='3' St='1' SN='S' PBN='P' Vi='0' FS='11' FC='-65536' Te='t' Va='37.5'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.ProgressBars.size(), 2u);
             const UI_clsProgressBar& p = *f.ProgressBars[1];
             EXPECT_EQ(p.Left(), 102);
             EXPECT_EQ(p.Value(), 37.5);
             EXPECT_EQ(p.Style(), 1);
             EXPECT_EQ(p.TextType(), 0);  // no TT: no caption
             EXPECT_EQ(p.TextSize(), 11);
             EXPECT_EQ(p.TextColor(), -65536);
             EXPECT_EQ(p.text(), "t");
             EXPECT_FALSE(p.Visible);
         }},
        {"progress bar without PBN: its steps land on element 0", "0,0,0,1", "<Pro1 SN='S' TT='1' Va='20'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.ProgressBars.size(), 1u);
             EXPECT_EQ(f.ProgressBars[0]->TextType(), 1);
         }},
        {"text boxes: styles 1, 2, 3 and 1.5", "0,0,0,0,4",
         "<Tex1 X='1' Y='2' W='80' H='20' St='1' FC='-1' Pwd='1' Tra='1'/>"
         "<Tex2 St='2' SN='S'" + kBar + " SBS='2' FC='-1' Tra='2'/>"
         "<Tex3 St='3' SN='S'" + kBar + " SBS='2' FC='-1' En='0'/>"
         "<Tex4 St='1.5' FC='-1' Pwd='0' Vi='0'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.TextBoxs.size(), 4u);
             EXPECT_EQ(f.TextBoxs[1]->Style(), 1);
             EXPECT_EQ(f.TextBoxs[1]->Left(), 101);
             EXPECT_EQ(f.TextBoxs[1]->Width(), 80);
             EXPECT_EQ(f.TextBoxs[1]->Alpha(), 0);
             EXPECT_EQ(f.TextBoxs[2]->Style(), 2);
             EXPECT_EQ(f.TextBoxs[2]->Alpha(), 255);
             EXPECT_EQ(f.TextBoxs[3]->Style(), 3);
             EXPECT_EQ(f.TextBoxs[3]->Alpha(), 255);
             EXPECT_FALSE(f.TextBoxs[3]->Visible);  // St 1.5 built nothing; its Vi went here
         }},
        {"list box columns 60|120|, 60|120 and none", "0,0,0,0,0,3",
         "<Lis1 X='5' Y='6' W='90' H='60' SN='S'" + kBar + " CBN='' CBSN='' CBT='0' Col='60|120|' AS='1'/>"
         "<Lis2 SN='S'" + kBar + " CBN='' CBSN='' CBT='0' Col='60|120'/>"
         "<Lis3 SN='S'" + kBar + " CBN='' CBSN='' CBT='0' Col=''/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.ListBoxs.size(), 4u);
             EXPECT_EQ(f.ListBoxs[1]->Left(), 105);
             EXPECT_TRUE(f.ListBoxs[1]->AlwaysSelect);
             // ColumnCount counts the item text's own column too.
             EXPECT_EQ(f.ListBoxs[1]->ColumnCount(), 3);
             EXPECT_EQ(f.ListBoxs[1]->GetColumnWidth(1), 60);
             EXPECT_EQ(f.ListBoxs[1]->GetColumnWidth(2), 120);
             EXPECT_EQ(f.ListBoxs[2]->ColumnCount(), 2);
             EXPECT_EQ(f.ListBoxs[2]->GetColumnWidth(1), 60);
             EXPECT_EQ(f.ListBoxs[3]->ColumnCount(), 1);
         }},
        {"tree views: a second lacking SB_Slot changes the first", "0,0,0,0,0,0,2",
         "<Tre1 X='4' Y='5' W='90' H='60' SN='S'" + kBar + " Vi='0' FS='12'/>"
         "<Tre2 SN='S' SB_Up='Up' SB_Down='Down' SB_Roll='Roll' Vi='1' RF='1' FN='黑体' FS='14' FC='&HFF00'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.TreeViews.size(), 2u);
             UI_clsTreeView& t = *f.TreeViews[1];
             EXPECT_EQ(t.Left(), 104);
             EXPECT_EQ(t.Top(), 55);
             EXPECT_EQ(t.Width(), 90);
             EXPECT_EQ(t.Height(), 60);
             EXPECT_EQ(t.iRow_Height(), 20);
             EXPECT_EQ(t.iDistance_Shrink(), 10);
             EXPECT_TRUE(t.Visible());
             EXPECT_TRUE(t.IsRimFont());
             EXPECT_EQ(t.FontName(), "黑体");
             EXPECT_EQ(t.fontSize(), 14);
             EXPECT_EQ(t.TextColor(), -256);
         }},
        {"tree view placed beyond 16 bits: kept as far as built, its Vi applies", "0,0,0,0,0,0,1",
         "<Tre1 X='40000' W='90' H='60' SN='S'" + kBar + " Vi='0'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.TreeViews.size(), 2u);
             UI_clsTreeView& t = *f.TreeViews[1];
             EXPECT_EQ(t.Left(), 0);
             EXPECT_NE(t.Height(), 60);
             EXPECT_NE(t.iRow_Height(), 20);
             EXPECT_FALSE(t.Visible());
         }},
        {"markup views with and without content", "0,0,0,0,0,0,0,0,0,2",
         "<For1 X='4' Y='4' W='120' H='40' SN='S'" + kBar + " Vi='1' SS='1' CS='&lt;body size=12;font=宋体&gt;hello&lt;/body&gt;'/>"
         "<For2 SN='S'" + kBar + " SS='0'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.CmdFormats.size(), 3u);
             EXPECT_EQ(f.CmdFormats[1]->Left(), 104);
             EXPECT_EQ(f.CmdFormats[1]->Height(), 40);
             const auto& segments = f.CmdFormats[1]->Segments();
             EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                                     [](const CmdSegment& s) { return s.Text == "hello"; }));
             EXPECT_EQ(f.CmdFormats[1]->ShowScroll, 0);
             EXPECT_EQ(f.CmdFormats[2]->Segments().size(), 1u);
             EXPECT_EQ(f.CmdFormats[2]->ShowScroll, 2);
         }},
        {"combo box", "0,0,0,0,0,0,0,0,2",
         "<Com1 X='3' Y='4' W='60' H='99' SN='S' CBN='C' DBN='B'" + kBar +
             " LBN='' Vi='0' FN='黑体' FS='11' FC='-1' Te='10分钟'/><Com2 SN='S' CBN='C' DBN='B'" + kBar +
             " LBN='' FS='15'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.ComboBoxs.size(), 2u);  // Com2 has no Vi: no combo box, its FS lands on Com1's
             UI_clsComboBox& c = *f.ComboBoxs[1];
             EXPECT_EQ(c.Left(), 103);
             EXPECT_EQ(c.Top(), 54);
             EXPECT_EQ(c.Width(), 60);
             EXPECT_EQ(c.Height(), 12);
             EXPECT_FALSE(c.Visible);
             EXPECT_EQ(c.FontName(), "黑体");
             EXPECT_EQ(c.fontSize(), 15);
             EXPECT_EQ(c.text(), "10分钟");
         }},
        {"expandable lists keep size 9 without FS", "0,0,0,0,0,0,0,0,0,0,2",
         "<Lie1 X='9' Y='8' W='70' H='40' SN='S'" + kBar + " St='1' RF='1' Vi='1'/>"
         "<Lie2 SN='S'" + kBar + " FS='12'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.ListBoxExs.size(), 3u);
             UI_clsListBoxEx& l = *f.ListBoxExs[1];
             EXPECT_EQ(l.Left(), 109);
             EXPECT_EQ(l.Height(), 40);
             EXPECT_EQ(l.fontSize(), 9);
             EXPECT_TRUE(l.AlwaysSelect);
             EXPECT_EQ(l.Style(), 1);
             EXPECT_TRUE(l.IsRimFont);
             EXPECT_TRUE(l.Visible);
             EXPECT_EQ(f.ListBoxExs[2]->fontSize(), 12);
         }},
        {"sliders: Ma not a number keeps the skin's, Va not a number is 0", "0,0,0,0,0,0,0,0,0,0,0,0,2",
         "<Sli1 X='7' Y='8' W='90' SN='S'" + kBar + " Ma='50' Va='20'/><Sli2 SN='S'" + kBar + " Ma='x' Va='x'/>",
         [](const FormInfo& f) {
             ASSERT_EQ(f.Sliders.size(), 3u);
             EXPECT_EQ(f.ScrollBars.size(), 1u);
             const auto& first = f.Sliders[1];
             EXPECT_EQ(first->Style(), 1);
             EXPECT_EQ(first->Left(), 107);
             EXPECT_EQ(first->Max(), 50);
             EXPECT_EQ(first->Value(), 20);
             UI_clsScrollBar skinOnly;
             skinOnly.CreateFromSkin("S", "Up", "Down", "Roll", "Slot", 1);
             EXPECT_EQ(f.Sliders[2]->Max(), skinOnly.Max());
             EXPECT_EQ(f.Sliders[2]->Value(), 0);
         }},
    };
    // Each case starts from an empty table, so its window is index 1. A comma is appended because
    // a counts string without one builds nothing, so "1" becomes "1,".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyTable();
        ASSERT_EQ(BuildWindow(c.counts + ",", c.controls), 1);
        c.check(FormTable[1]);
    }
}

// For each kind, one build leaves out each create attribute in turn and a last build leaves out
// none. Only that last build may yield a control.
TEST_F(LayoutControls, EveryCreateAttributeIsRequired) {
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    // Scroll-bar part names shared by the kinds that need them.
    const Attributes bar = {{"SB_Up", "Up"}, {"SB_Down", "Down"}, {"SB_Roll", "Roll"}, {"SB_Slot", "Slot"}};
    // Takes a by value so the shared lists stay untouched, and returns a plus more.
    auto with = [](Attributes a, const Attributes& more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    struct Kind {
        const char* tag;
        std::string counts;  // the kind's position set to 1
        Attributes create;   // every attribute the creation step reads
        Attributes extra;    // read elsewhere (working values)
        std::function<size_t(const FormInfo&)> built;
    } kinds[] = {
        {"Btn", "1",
         {{"SN", "S"}, {"BSN", "B"}, {"Ca", "c"}, {"Vi", "1"}, {"FN", ""}, {"FS", "0"}, {"FC", "0"}, {"RF", "0"}},
         {},
         [](const FormInfo& f) { return f.Buttons.size() - 1; }},
        {"Lab", "0,1", {{"FC", "-1"}, {"FN", "宋体"}, {"FS", "9"}, {"Vi", "1"}, {"St", "0"}, {"RF", "0"}}, {},
         [](const FormInfo& f) { return f.Labels.size() - 1; }},
        {"Pic", "0,0,1", {{"Vi", "1"}, {"CM", "0"}, {"Ti", ""}}, {{"Pic", "\\none.png"}},
         [](const FormInfo& f) { return f.Pictures.size() - 1; }},
        {"Pic", "0,0,1", {{"Vi", "1"}, {"CM", "0"}, {"Ti", ""}}, {{"Pic", "UseRes:3:12"}},
         [](const FormInfo& f) { return f.Pictures.size() - 1; }},
        {"Pro", "0,0,0,1", {{"SN", "S"}, {"PBN", "P"}}, {},
         [](const FormInfo& f) { return f.ProgressBars.size() - 1; }},
        {"Tex", "0,0,0,0,1", {{"FC", "-1"}, {"Pwd", "0"}}, {{"St", "1"}},
         [](const FormInfo& f) { return f.TextBoxs.size() - 1; }},
        {"Tex", "0,0,0,0,1", with({{"SN", "S"}, {"SBS", "2"}, {"FC", "-1"}}, bar), {{"St", "3"}},
         [](const FormInfo& f) { return f.TextBoxs.size() - 1; }},
        {"Lis", "0,0,0,0,0,1", with({{"SN", "S"}, {"CBN", ""}, {"CBSN", ""}, {"CBT", "0"}}, bar), {},
         [](const FormInfo& f) { return f.ListBoxs.size() - 1; }},
        {"Tre", "0,0,0,0,0,0,1", with({{"SN", "S"}}, bar), {},
         [](const FormInfo& f) { return f.TreeViews.size() - 1; }},
        {"Com", "0,0,0,0,0,0,0,0,1",
         with({{"SN", "S"}, {"CBN", "C"}, {"DBN", "B"}, {"LBN", ""}, {"Vi", "1"}}, bar), {},
         [](const FormInfo& f) { return f.ComboBoxs.size() - 1; }},
        {"For", "0,0,0,0,0,0,0,0,0,1", with({{"SN", "S"}}, bar), {},
         [](const FormInfo& f) { return f.CmdFormats.size() - 1; }},
        {"Lie", "0,0,0,0,0,0,0,0,0,0,1", with({{"SN", "S"}}, bar), {},
         [](const FormInfo& f) { return f.ListBoxExs.size() - 1; }},
        {"Sli", "0,0,0,0,0,0,0,0,0,0,0,0,1", with({{"SN", "S"}}, bar), {},
         [](const FormInfo& f) { return f.Sliders.size() - 1; }},
    };
    for (const Kind& k : kinds) {
        for (size_t left = 0; left <= k.create.size(); ++left) {  // left == size: nothing left out
            std::string element = '<' + std::string(k.tag) + '1';
            // Writes every create attribute except the one at position left, then the extra ones,
            // which are always present.
            for (size_t i = 0; i < k.create.size(); ++i)
                if (i != left) element += " " + k.create[i].first + "='" + k.create[i].second + "'";
            for (const auto& [name, value] : k.extra) element += " " + name + "='" + value + "'";
            element += "/>";
            SCOPED_TRACE(element);
            EmptyTable();
            ASSERT_EQ(BuildWindow(k.counts + ",", element), 1);
            // For a kind with six create attributes this makes seven builds, six of which must
            // leave only slot 0.
            EXPECT_EQ(k.built(FormTable[1]), left == k.create.size() ? 1u : 0u);
        }
    }
}

// A Sub element (counts position 12) paints a 12 x 4 panel at (5, 6) into the window image. Pixel
// (6, 7) lies inside it and (4, 7) lies left of it. BLEND='0' pastes the panel and BLEND='1'
// blends it. Leaving out BLEND or SFN paints nothing.
TEST_F(LayoutControls, SkinPanelsAreBlendedOrCopiedIntoTheWindowImage) {
    struct Row {
        const char* name;
        std::string sub;
        uint32_t expected;  // pixel (6, 7) of the window image
    } rows[] = {
        {"copied", "SN='S' SFN='O' BLEND='0'", skin_test::Pasted(kPanel, kGreyPasted)},
        {"blended", "SN='S' SFN='O' BLEND='1'", 0xFFBF4040u},
        {"no BLEND paints nothing", "SN='S' SFN='O'", kGreyPasted},
        {"no SFN paints nothing", "SN='S' BLEND='1'", kGreyPasted},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EmptyTable();
        ASSERT_EQ(Build("<L><W SN='S' FSN='F' W='40' H='20'>0,0,0,0,0,0,0,0,0,0,0,1<Sub1 X='5' Y='6' W='12' H='4' " +
                        r.sub + "/></W></L>"),
                  1);
        // The window image is checked here, still pending and not yet drawn.
        FIBITMAP* image = FormTable[1].Form->PendingDib();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(Near(skin_test::PixelAt(image, 6, 7), r.expected, 2));
        EXPECT_TRUE(Near(skin_test::PixelAt(image, 4, 7), kGrey, 2));
    }
}

// CreateBanner puts a hidden banner into slot 1 of the window's Louvers. Shop and Reclaim share
// one place and font; Hall differs in place, font, rim and mode.
TEST_F(LayoutControls, BannersTakeTheirPlacesFontsAndModes) {
    struct Row {
        layout::Banner which;
        int32_t left, top, width, height;
        const char* font;
        int16_t size;
        bool rim;
        int16_t mode;
    } rows[] = {
        {layout::Banner::Shop, 319, 250, 280, 20, "黑体", 20, false, kLouverFade},
        {layout::Banner::Warehouse, 150, 161, 280, 20, "黑体", 20, false, kLouverFade},
        {layout::Banner::Hall, 430, 220, 350, 30, "宋体", 18, true, kLouverScroll},
        {layout::Banner::Reclaim, 319, 250, 280, 20, "黑体", 20, false, kLouverFade},
    };
    for (const Row& r : rows) {
        EmptyTable();
        // An empty window with no controls, so the banner takes slot 1.
        ASSERT_EQ(BuildWindow("0,0", ""), 1);
        layout::CreateBanner(r.which, 1);
        ASSERT_EQ(FormTable[1].Louvers.size(), 2u);
        const UI_clsLouver& b = *FormTable[1].Louvers[1];
        EXPECT_EQ(b.Left(), r.left);
        EXPECT_EQ(b.Top(), r.top);
        EXPECT_EQ(b.Width, r.width);
        EXPECT_EQ(b.Height, r.height);
        EXPECT_EQ(b.FontName, r.font);
        EXPECT_EQ(b.fontSize, r.size);
        EXPECT_EQ(b.IsRimFont, r.rim);
        EXPECT_FALSE(b.Visible);
        EXPECT_EQ(b.Mode(), r.mode);
    }
    // Window 1 already holds the Reclaim banner from the last row, and a further call adds none.
    // The colour checks read slot 1 after this call.
    layout::CreateBanner(layout::Banner::Hall, 1);  // the hall keeps its one banner
    EXPECT_EQ(FormTable[1].Louvers.size(), 2u);
    EXPECT_EQ(FormTable[1].Louvers[1]->fontcolor, static_cast<int32_t>(0xFFFF7000u));
    EXPECT_EQ(FormTable[1].Louvers[1]->RimColor, 0);
}

// The engine running on a hidden window with a picture store of the test's own.
class LayoutEnginePictures : public LayoutFixture {
protected:
    // Saves the picture root and points the engine at a temporary store before the engine starts
    // on a hidden window. Then it writes a 4 x 3 one-colour picture at 3/12.png, which the tests
    // name as UseRes:3:12.
    void SetUp() override {
        LayoutFixture::SetUp();
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot(dir_.str());
        ASSERT_TRUE(InitEngine(window_.Handle(), 1024, 728, 1, "log\\"));
        EndInitEngine();
        std::filesystem::create_directories(dir_ / "3");
        ASSERT_TRUE(testing_support::WritePng(dir_ / "3/12.png", 4, 3, std::vector<uint32_t>(12, 0x80FF0000u)));
    }
    // Undoes SetUp in reverse: the engine shuts down before the picture root is restored, and the
    // base is torn down last.
    void TearDown() override {
        ShutdownEngine();
        engine::SetPictureRoot(previousRoot_);
        LayoutFixture::TearDown();
    }

    testing_support::HiddenWindow window_;
    testing_support::TempDir dir_;
    std::string previousRoot_;
};

// A background named UseRes: gets a real 4 x 3 texture only for 3:12. An unknown id, a missing id
// or a refused kind all get objDefaultTexture at 1 x 1. Picture() keeps the given text in every
// case.
TEST_F(LayoutEnginePictures, WindowPictureFromTheEngine) {
    struct Row {
        const char* pic;
        int32_t width, height;
        bool standBy;
    } rows[] = {
        {"UseRes:3:12", 4, 3, false},
        {"UseRes:3:999", 1, 1, true},  // unknown picture
        {"UseRes:3", 1, 1, true},      // no id: the stand-by frame too
        {"UseRes:300:1", 1, 1, true},  // a kind the engine refuses
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pic);
        EmptyTable();
        ASSERT_EQ(Build(std::string("<L><W SN='' Pic='") + r.pic + "' W='0'>0,0</W></L>"), 1);
        const UI_clsForm& w = *FormTable[1].Form;
        EXPECT_EQ(w.Picture(), r.pic);
        ASSERT_NE(w.BackTex().Texture, nullptr);
        EXPECT_EQ(w.BackTex().Texture == objDefaultTexture, r.standBy);
        EXPECT_EQ(w.BackTex().Width, r.width);
        EXPECT_EQ(w.BackTex().Height, r.height);
    }
}

// A file picture reports the element's 10 x 8 as its original size and the image's width 5 in
// PicInfo. The "\\" in the path comes back as "/". An engine picture reports its 4 x 3. Unknown
// pictures get the 1 x 1 stand-by; without an id the path is empty too. A path outside the folder
// builds nothing.
TEST_F(LayoutEnginePictures, PicturesFromFilesAndEnginePictures) {
    testing_support::TempDir app;
    ASSERT_TRUE(testing_support::WritePng(app / "pic.png", 5, 2, std::vector<uint32_t>(10, kGrey)));
    strAppPath = app.str();
    enum Source { None, File, Engine, StandBy };
    struct Row {
        const char* pic;
        Source source;
        int32_t originalWidth, originalHeight;  // the element is 10 x 8
        std::string path;
    } rows[] = {
        {"\\pic.png", File, 10, 8, app.str() + "/pic.png"},
        {"UseRes:3:12", Engine, 4, 3, "UseRes:3:12"},
        {"UseRes:3:999", StandBy, 1, 1, "UseRes:3:999"},
        {"UseRes:3", StandBy, 1, 1, ""},       // no id: the stand-by frame, no path
        {"\\..\\pic.png", None, 0, 0, ""},  // outside the program's folder
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pic);
        EmptyTable();
        ASSERT_EQ(BuildWindow("0,0,1", std::string("<Pic1 X='2' Y='3' W='10' H='8' Vi='1' CM='0' Ti='' Pic='") +
                                           r.pic + "'/>"),
                  1);
        const auto& pictures = FormTable[1].Pictures;
        // A refused picture leaves only slot 0, so there is nothing more to check.
        ASSERT_EQ(pictures.size(), r.source == None ? 1u : 2u);
        if (r.source == None) continue;
        const UI_clsPicture& p = *pictures[1];
        EXPECT_EQ(p.Left(), 102);
        EXPECT_EQ(p.Top(), 53);
        EXPECT_EQ(p.Width(), 10);
        EXPECT_EQ(p.Height(), 8);
        EXPECT_EQ(p.OriginalWidth(), r.originalWidth);
        EXPECT_EQ(p.OriginalHeight(), r.originalHeight);
        EXPECT_EQ(p.PicturePath, r.path);
        ASSERT_NE(p.texture(), nullptr);
        EXPECT_EQ(p.texture() == objDefaultTexture, r.source == StandBy);
        if (r.source == File) {
            EXPECT_EQ(p.PicInfo().Width, 5);  // loaded from the image
        }
    }
    strAppPath.clear();
}

TEST_F(LayoutEnginePictures, AnimationsFromFilesAndEnginePictures) {
    // Engine picture 3/20: eight frames of 5 x 6; 3/12 has one frame.
    std::filesystem::create_directories(dir_ / "3/20");
    std::ofstream frames(dir_ / "3/20/frames.txt");
    for (int i = 0; i < 8; ++i) {
        const std::string name = "f" + std::to_string(i) + ".png";
        ASSERT_TRUE(testing_support::WritePng(dir_ / "3/20" / name, 5, 6, std::vector<uint32_t>(30, kGrey)));
        frames << name << " 1 2\n";
    }
    // Closing flushes frames.txt before the build below reads the store.
    frames.close();
    testing_support::TempDir app;
    ASSERT_TRUE(testing_support::WritePng(app / "sheet.png", 40, 10, std::vector<uint32_t>(400, kGrey)));
    strAppPath = app.str();

    struct Row {
        const char* name;
        std::string element;
        size_t built;  // animations in the window afterwards
        bool visible, engine;
        int16_t frames;
    } rows[] = {
        {"file sheet", "Pic='\\sheet.png' PicW='40' PicH='10' FC='4' SP='100' Ti=''", 1, true, false, 4},
        {"file sheet without SP", "Pic='\\sheet.png' PicW='40' PicH='10' FC='4' SP=''", 0, false, false, 0},
        {"eight engine frames, FC 10", "Pic='UseRes:3:20' FC='10' SP='100'", 0, false, true, 0},
        {"eight engine frames, FC 8", "Pic='UseRes:3:20' FC='8' SP='100'", 1, false, true, 8},
        {"eight engine frames, FC 8, shown", "Pic='UseRes:3:20' FC='8' SP='100' Vi='1'", 1, true, true, 8},
        {"one engine frame as a sheet", "Pic='UseRes:3:12' PicW='4' PicH='3' FC='1' SP='50'", 1, true, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EmptyTable();
        ASSERT_EQ(BuildWindow("0,0,0,0,0,0,0,1", "<Ani1 X='2' Y='3' W='10' H='10' " + r.element + "/>"), 1);
        const auto& animations = FormTable[1].Animations;
        // Slot 0 plus the animations built.
        ASSERT_EQ(animations.size(), 1 + r.built);
        if (r.built == 0) continue;
        const UI_clsAnimation& a = *animations[1];
        EXPECT_EQ(a.Left(), 102);
        EXPECT_EQ(a.Top(), 53);
        EXPECT_EQ(a.Visible(), r.visible);
        EXPECT_EQ(a.FromEngine(), r.engine);
        EXPECT_EQ(a.FrameCount(), r.frames);
        // Every built animation starts at frame 1.
        EXPECT_EQ(a.CurFrame(), 1);
        EXPECT_FALSE(a.Picture.empty());
    }
    strAppPath.clear();
}

// A Sub with RES pastes engine picture 3/12 at (5, 6) under the same BLEND rules as skin panels.
// The picture is 4 wide, so (8, 8) is inside it and (9, 8) keeps the grey despite W='99'.
TEST_F(LayoutEnginePictures, EnginePictureIsPastedIntoTheWindowImage) {
    struct Row {
        const char* blend;
        uint32_t expected;
    } rows[] = {
        {" BLEND='0'", skin_test::Pasted(0x80FF0000u, kGreyPasted)},
        {" BLEND='1'", 0xFFBF4040u},
        {"", kGreyPasted},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.blend);
        EmptyTable();
        ASSERT_EQ(Build(std::string("<L><W SN='S' FSN='F' W='40' H='20'>0,0,0,0,0,0,0,0,0,0,0,1"
                                    "<Sub1 X='5' Y='6' W='99' H='99' RES='UseRes:3:12'") +
                        r.blend + "/></W></L>"),
                  1);
        FIBITMAP* image = FormTable[1].Form->PendingDib();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(Near(skin_test::PixelAt(image, 8, 8), r.expected, 2));
        EXPECT_TRUE(Near(skin_test::PixelAt(image, 9, 8), kGrey, 2));  // the picture is 4 wide
    }
}

}  // namespace
