// The pop-up builders against a readable layout document, and HideForm over a
// hand-made hall with recording hooks.
//
// Sections: layout | builders | leaving the hall
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/clsOperXML.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/LayoutFixture.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Function.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

// ---- layout -------------------------------------------------------------------------------------

std::string Btn(int n, const char* visible = "1") {
    // Button n sits at x = 10·n, y = 60, with caption "b<n>", skin S and face style B. The visible
    // flag is written as given, so Btn(2, "0") is a button the layout itself hides.
    return "<Btn" + std::to_string(n) + " X='" + std::to_string(10 * n) + "' Y='60' SN='S' BSN='B' Ca='b" +
           std::to_string(n) + "' Vi='" + visible + "' FN='' FS='0' FC='0' RF='0'/>";
}
// The question window's only label, at x = 5 inside its window; the builders' checks compare its
// left edge against this.
const std::string kLabel = "<Lab1 X='5' Y='5' W='100' H='20' Ca='text' FC='0' FN='宋体' FS='9' Vi='1' St='0' RF='0'/>";

// Every window movable and shown, so the builders' changes show. The general
// question's button 2 is hidden in the layout.
std::string Layout(bool withReclaim = true) {
    // Each window element opens with a count text whose numbers match the Btn and Lab elements
    // after it: three buttons and no label for 回收, three and one for 提示框. Without withReclaim the
    // document has no 回收 element, which the missing-window test relies on.
    std::string xml = "<L>";
    if (withReclaim) xml += "<回收 X='10' Y='20' W='300' H='250' Vi='1' CM='1'>3,0" + Btn(1) + Btn(2) + Btn(3) + "</回收>";
    xml += "<下载框 X='30' Y='40' W='200' H='100' Vi='1' CM='1'>1,0" + Btn(1) + "</下载框>";
    xml += "<提示框 X='100' Y='50' W='200' H='100' Vi='1' CM='1'>3,1" + Btn(1) + Btn(2, "0") + Btn(3) + kLabel +
           "</提示框>";
    for (const char* strip : {"左框", "上框", "右框", "下框"})
        xml += std::string("<") + strip + " X='0' Y='0' W='5' H='5' Vi='1' CM='1'>0,0</" + strip + ">";
    return xml + "</L>";
}

// Adds to the fixture's skin S the button styles the builders switch faces to, so ExpectButton can
// see each builder's restyling by name.
class PopupBuilders : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        // Errors go to the log instead of reaching the test, so each test can end by requiring an
        // empty ErrorLog.
        bTrapError = true;
        SkinInfo& skin = Skins.back();
        const char* styles[] = {"下载", "是", "否", "确定"};
        for (int i = 0; i < 4; ++i) {
            // The new styles take slots 6 to 9, after the five the layout fixture fills; each is
            // 24 x 12, and their faces differ only by colour.
            SkinButtonStyle& s = skin.Buttons[6 + i];
            s.Name = styles[i];
            for (int k = 0; k < 4; ++k) {
                s.Texture[k] = Solid(24, 12, 0xFF000000u | static_cast<uint32_t>(0x10 * (i + 1) + k));
                s.Width[k] = 24;
                s.Height[k] = 12;
            }
        }
    }
    // The builders read the layout from objLayoutRoot, so Load must run before any builder is
    // called.
    void Load(const std::string& xml) { objLayoutRoot = xml_.LoadXMLString(xml); }

    clsOperXML xml_;
};

// ---- builders -----------------------------------------------------------------------------------

struct Shown {
    bool visible, enabled;
    const char* style;
};
// Index i counts from 1 like the layout's Btn elements; at() throws if the builder made fewer
// buttons. Every button must still use skin S, whatever face style the builder chose.
void ExpectButton(const FormInfo& f, int i, Shown s, const char* builder) {
    const UI_clsButton& b = *f.Buttons.at(static_cast<size_t>(i));
    EXPECT_EQ(b.Visible, s.visible) << builder << " button " << i;
    EXPECT_EQ(b.Enabled(), s.enabled) << builder << " button " << i;
    EXPECT_EQ(b.ButtonSkinName(), s.style) << builder << " button " << i;
    EXPECT_EQ(b.SkinName(), "S") << builder << " button " << i;
}

TEST_F(PopupBuilders, EachBuilderLeavesItsWindowHiddenAndAdjusted) {
    Load(Layout());
    struct Case {
        const char* name;
        void (*build)();
        int16_t* index;
        std::function<void(const FormInfo&)> check;
    };
    // asLaidOut is a button the builder left as the layout put it; gone is one the builder both
    // hid and disabled without changing its face.
    const Shown asLaidOut{true, true, "B"}, gone{false, false, "B"};
    const Case cases[] = {
        {"Create_RoomReclaim", Create_RoomReclaim, &FormIndexReclaim,
         [](const FormInfo& f) {
             EXPECT_EQ(f.Buttons[3]->State(), kButtonLatched);
             EXPECT_EQ(f.Buttons[2]->State(), 0);
             EXPECT_EQ(f.Form->Tag, "1");
             ASSERT_EQ(f.Louvers.size(), 2u);
             const UI_clsLouver& banner = *f.Louvers[1];
             // The window is laid out at X 10, Y 20, so a left of 229 and a top of 220 put the
             // banner 219 and 200 in from the window's corner. Louvers keeps an unused slot 0, so
             // a size of 2 means the builder added exactly one banner.
             EXPECT_EQ(banner.Left(), 10 + 219);
             EXPECT_EQ(banner.Top(), 20 + 200);
             EXPECT_EQ(banner.Width, 280);
             EXPECT_EQ(banner.FontName, "黑体");
             EXPECT_EQ(banner.fontSize, 20);
             EXPECT_EQ(banner.fontcolor, D3DColorARGB(255, 255, 112, 0));
             EXPECT_FALSE(banner.Visible);
             EXPECT_EQ(banner.Mode(), kLouverFade);
         }},
        {"Create_LoadDownShow", Create_LoadDownShow, &FormIndexLoadDownShow,
         [&](const FormInfo& f) {
             ExpectButton(f, 1, asLaidOut, "Create_LoadDownShow");
             EXPECT_TRUE(f.Form->canmove);
         }},
        {"Create_loadDownQuery", Create_loadDownQuery, &FormIndexLoadDownQuery,
         [&](const FormInfo& f) {
             EXPECT_EQ(f.Labels[1]->caption(), "");
             // 105 is the window's X 100 plus the label's laid-out X 5, so this builder keeps the
             // label where the layout put it.
             EXPECT_EQ(f.Labels[1]->Left(), 105);
             ExpectButton(f, 1, {true, true, "下载"}, "Create_loadDownQuery");
             ExpectButton(f, 2, gone, "Create_loadDownQuery");
             ExpectButton(f, 3, asLaidOut, "Create_loadDownQuery");
         }},
        {"Create_LastGameQuery", Create_LastGameQuery, &FormIndexLastGameQuery,
         [&](const FormInfo& f) {
             EXPECT_EQ(f.Labels[1]->caption(), "");
             // This builder instead moves the label to 16 in from the window's left edge and
             // widens it to 260.
             EXPECT_EQ(f.Labels[1]->Left(), 116);
             EXPECT_EQ(f.Labels[1]->Width(), 260);
             ExpectButton(f, 1, {true, true, "是"}, "Create_LastGameQuery");
             ExpectButton(f, 2, gone, "Create_LastGameQuery");
             ExpectButton(f, 3, {true, true, "否"}, "Create_LastGameQuery");
         }},
        {"create_chongzhi", create_chongzhi, &FormIndexChongzhi,
         [&](const FormInfo& f) {
             EXPECT_EQ(f.Labels[1]->caption(), "");
             ExpectButton(f, 1, gone, "create_chongzhi");
             ExpectButton(f, 2, {false, true, "确定"}, "create_chongzhi");  // hidden as laid out
             ExpectButton(f, 3, gone, "create_chongzhi");
         }},
        {"create_duihuan", create_duihuan, &FormIndexDuihuan,
         [&](const FormInfo& f) { ExpectButton(f, 2, {false, true, "确定"}, "create_duihuan"); }},
        {"create_BianKuangLeft", create_BianKuangLeft, &FormIndexBianKuangLeft,
         [](const FormInfo& f) { EXPECT_FALSE(f.Form->canmove); }},
        {"create_BianKuangTop", create_BianKuangTop, &FormIndexBianKuangTop,
         [](const FormInfo& f) { EXPECT_FALSE(f.Form->canmove); }},
        {"create_BianKuangRight", create_BianKuangRight, &FormIndexBianKuangRight,
         [](const FormInfo& f) { EXPECT_FALSE(f.Form->canmove); }},
        {"create_BianKuangBottom", create_BianKuangBottom, &FormIndexBianKuangBottom,
         [](const FormInfo& f) { EXPECT_FALSE(f.Form->canmove); }},
    };
    // The builders run in this order against one table, each appending its window. The check on
    // *c.index shows that each builder recorded the index of the window it just made, which is the
    // newest entry.
    for (const Case& c : cases) {
        c.build();
        ASSERT_EQ(*c.index, FormCount) << c.name;
        const FormInfo& f = FormTable[static_cast<size_t>(FormCount)];
        EXPECT_FALSE(f.Form->Visible()) << c.name;
        c.check(f);
    }
    // A second call builds a second window.
    const int16_t before = FormCount;
    create_chongzhi();
    EXPECT_EQ(FormIndexChongzhi, before + 1);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(PopupBuilders, AWindowTheLayoutLacksLeavesTheIndexAtZeroAndEntryZeroAlone) {
    Load(Layout(false));
    // Entry zero is made visible first, so a builder that wrongly hid it would show. With no 回收
    // element, the index and count stay 0, and entry zero keeps its single empty louver slot.
    FormTable[0].Form->Visible(true);
    Create_RoomReclaim();
    EXPECT_EQ(FormIndexReclaim, 0);
    EXPECT_EQ(FormCount, 0);
    EXPECT_EQ(FormTable[0].Louvers.size(), 1u);
    EXPECT_TRUE(FormTable[0].Form->Visible());
}

// ---- leaving the hall ---------------------------------------------------------------------------

template <typename C>
C& Add(ControlArray<C>& controls) {
    controls.push_back(std::make_shared<C>());
    return *controls.back();
}

// Appends a window entry without any layout; the new entry's index is FormCount after the call.
int16_t ShownWindow() {
    CreateFormInfo({}, 0);
    return FormCount;
}

enum class Optional { None, Hidden, Shown };

class LeavingTheHall : public PopupBuilders {
protected:
    // The windows built with the hall, the optional ones as asked.
    void BuildHall(Optional optional) {
        // The indices 1 to 6 follow from the order of these calls, which is why FormTable[1], [3]
        // and [4] are used directly. This holds only when the table has just entry zero, as
        // EmptyTable leaves it.
        FormIndexHall = ShownWindow();
        // Eight hall buttons tagged "room" fill slots 1 to 8 after the unused slot 0; HideForm
        // must clear only the eighth tag.
        for (int i = 0; i < 8; ++i) Add(FormTable[1].Buttons).Tag = "room";
        FormIndexExitQuery = ShownWindow();
        FormIndexShop = ShownWindow();
        for (int i = 0; i < 2; ++i) Add(FormTable[3].Buttons);
        FormIndexWarehouse = ShownWindow();
        for (int i = 0; i < 13; ++i) {
            // Thirteen goods pictures fill slots 1 to 13 with Goods_ID 100 to 112.
            UI_clsPicture& p = Add(FormTable[4].Pictures);
            p.Goods_ID = 100 + i;
            p.tooltiptext = "goods";
            p.Visible = true;
        }
        FormIndexPrize = ShownWindow();
        FormIndexMsg = ShownWindow();
        if (optional == Optional::None) return;
        for (int16_t* index : {&FormIndexReclaim, &FormIndexLoadDownQuery, &FormIndexLoadDownShow}) {
            *index = ShownWindow();
            // With Optional::Hidden, the reclaim and download windows exist but are hidden, and
            // HideForm must then not press any of their buttons.
            FormTable[static_cast<size_t>(*index)].Form->Visible(optional == Optional::Shown);
        }
        FormIndexPiFu = ShownWindow();
        // The skin window's combo box is given text so the test can see HideForm empty it.
        Add(FormTable[static_cast<size_t>(FormIndexPiFu)].ComboBoxs).text("10分钟");
    }
};

TEST_F(LeavingTheHall, PopupsAreHiddenAndEmptiedWithOrWithoutTheOptionalWindows) {
    for (const Optional optional : {Optional::None, Optional::Hidden, Optional::Shown}) {
        EmptyTable();
        // Zeroing the optional indices marks those windows as absent for the None round, since an
        // earlier round may have set them.
        FormIndexReclaim = FormIndexLoadDownQuery = FormIndexLoadDownShow = FormIndexPiFu = 0;
        std::vector<std::pair<std::string, int16_t>> calls;
        // The hooks are set again each round so they record into this round's calls vector.
        HallHooks.loadDownQuery_ButtonClick = [&](int16_t b) { calls.emplace_back("loadDownQuery", b); };
        HallHooks.LoadDownShow_ButtonClick = [&](int16_t b) { calls.emplace_back("LoadDownShow", b); };
        BuildHall(optional);
        HideForm();
        // The value is 0, 1 or 2 for None, Hidden and Shown, and is used only to label failures.
        const int shown = static_cast<int>(optional);
        EXPECT_EQ(FormTable[1].Buttons[8]->Tag, "") << shown;
        EXPECT_EQ(FormTable[1].Buttons[7]->Tag, "room") << shown;
        EXPECT_EQ(FormTable[3].Buttons[2]->State(), kButtonLatched) << shown;
        for (int16_t w : {FormIndexExitQuery, FormIndexShop, FormIndexWarehouse, FormIndexPrize, FormIndexMsg})
            EXPECT_FALSE(FormTable[static_cast<size_t>(w)].Form->Visible()) << shown << " window " << w;
        EXPECT_TRUE(FormTable[1].Form->Visible()) << shown;
        const auto& slots = FormTable[4].Pictures;
        for (size_t i = 1; i <= 12; ++i) {
            EXPECT_EQ(slots[i]->Goods_ID, -1) << i;
            EXPECT_EQ(slots[i]->tooltiptext, "") << i;
            EXPECT_FALSE(slots[i]->Visible) << i;
        }
        // Slot 13 holds the thirteenth picture (100 + 12) and is left as it was; only slots 1 to
        // 12 are emptied.
        EXPECT_EQ(slots[13]->Goods_ID, 112);
        EXPECT_TRUE(slots[13]->Visible);
        using Calls = std::vector<std::pair<std::string, int16_t>>;
        if (optional == Optional::Shown) {
            EXPECT_FALSE(FormTable[static_cast<size_t>(FormIndexReclaim)].Form->Visible());
            // With the windows shown, HideForm goes through the hooks: first it presses button 3
            // of the download question, then button 1 of the download window.
            EXPECT_EQ(calls, (Calls{{"loadDownQuery", 3}, {"LoadDownShow", 1}}));
        } else {
            EXPECT_EQ(calls, Calls{}) << shown;
        }
        if (optional != Optional::None) {
            EXPECT_EQ(FormTable[static_cast<size_t>(FormIndexPiFu)].ComboBoxs[1]->text(), "") << shown;
        }
        EXPECT_EQ(ErrorLog(), "") << shown;
    }
}

// Hooks that no service has filled must still be callable and give empty results, with nothing
// logged.
TEST_F(LeavingTheHall, EmptyHooksDoNothing) {
    BuildHall(Optional::Shown);
    HideForm();  // no service filled the hooks
    EXPECT_EQ(HallHooks.getMyNum(7), 0);
    EXPECT_EQ(HallHooks.SessionToken(), "");
    EXPECT_TRUE(HallHooks.SynthesizeRecipes().empty());
    EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
