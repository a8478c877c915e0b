// Building the hall's windows from a stored layout document written with the
// layout tool: the windows and their order, missing windows, the starting
// state, the starting background and the hall map.
//
// Sections: fixture | windows | missing windows | starting state | background
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Mod_GameHall.h"
#include "app/Mod_GameStart.h"
#include "base/GameGlobals.h"
#include "base/clsIniFile.h"
#include "base/clsOperXML.h"
#include "base/mod_RAzozodOz.h"
#include "hall/windows/LayoutFixture.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "layouttool/LayoutCodec.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"
#include "ui/controls/UI_clsPicture.h"

namespace {

// ---- fixture ------------------------------------------------------------------------------------

const char* const kBuildFailed = "启动游戏UI初始化失败！";
// The first seven names are paired, in order, with the first seven window indexes in the check of
// the build order; the last four are the left, top, right and bottom strips. Each one is left out
// in turn when testing missing windows.
const char* const kAllWindows[] = {"大厅", "提示框", "商城", "仓库", "抽奖", "换肤", "左框", "上框", "右框", "下框"};

// The backgrounds 2, 3 and 4 of the picture store, one colour each.
constexpr uint32_t kBackground[] = {0, 0, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Only the X position changes with n. For example, Btn(3) is placed at X='30'. SN='S' is the skin
// name the message box's button 2 is expected to keep.
std::string Btn(int n) {
    return "<Btn" + std::to_string(n) + " X='" + std::to_string(10 * n) +
           "' Y='20' SN='S' BSN='B' Ca='b' Vi='1' FN='' FS='0' FC='0' RF='0'/>";
}
// The caption is "t" followed by the number, so Lab(4) reads 't4'. The tests compare captions
// against these to see which labels the build cleared.
std::string Lab(int n) {
    return "<Lab" + std::to_string(n) + " X='1' Y='1' W='30' H='10' Ca='t" + std::to_string(n) +
           "' FC='0' FN='宋体' FS='9' Vi='1' St='0' RF='0'/>";
}
std::string Pic(int n) { return "<Pic" + std::to_string(n) + " X='2' Y='2' W='5' H='5' Pic='\\none.png' Vi='1' CM='0' Ti=''/>"; }
const std::string kBar = " SB_Up='Up' SB_Down='Down' SB_Roll='Roll' SB_Slot='Slot'";

// Every window of the hall, shown and movable as laid out; `hallPictures`
// pictures in the hall window; the element `left` out.
std::string Layout(const std::string& left = "", int hallPictures = 3) {
    // A window is left out by returning an empty string, so the layout simply lacks that element.
    // Every window that stays is 40 by 30 at the origin, visible and movable as laid out. Its
    // count list comes before its controls.
    auto window = [&](const std::string& name, const std::string& counts, const std::string& controls) {
        // The default empty name matches no element, so by default nothing is left out.
        if (name == left) return std::string();
        return "<" + name + " X='0' Y='0' W='40' H='30' Vi='1' CM='1'>" + counts + controls + "</" + name + ">\n";
    };
    std::string hall;
    for (int i = 1; i <= 9; ++i) hall += Lab(i);
    // With hallPictures below 3, picture 3 is missing, and the build's step that hides it fails.
    for (int i = 1; i <= hallPictures; ++i) hall += Pic(i);
    hall += "<Lis1 X='1' Y='1' W='30' H='20' SN='S'" + kBar + " CBN='' CBSN='' CBT='0'/>";
    std::string xml = "<?xml version='1.0' encoding='gb2312'?>\n<界面>\n";
    // The count list matches the controls given: no buttons, nine labels, hallPictures pictures,
    // and a 1 in sixth place for the single list.
    xml += window("大厅", "0,9," + std::to_string(hallPictures) + ",0,0,1", hall);
    // The message box and the exit question are both checked against this element's three buttons
    // and its label.
    xml += window("提示框", "3,1", Btn(1) + Btn(2) + Btn(3) + Lab(1));
    xml += window("商城", "2,0", Btn(1) + Btn(2));
    xml += window("仓库", "0,0", "");
    xml += window("抽奖", "0,0", "");
    // The 1 in ninth place counts the one combo box. Its laid-out text and items are replaced by
    // the build.
    xml += window("换肤", "0,0,0,0,0,0,0,0,1",
                  "<Com1 X='1' Y='1' W='30' SN='S' CBN='C' DBN='B'" + kBar + " LBN='' Vi='1' FN='黑体' FS='11' FC='-1' "
                  "Te='laid out'/>");
    for (const char* strip : {"左框", "右框", "下框"}) xml += window(strip, "0,0", "");
    // Only the top strip has a control. The build clears this label unless the strip was built
    // beforehand.
    xml += window("上框", "0,1", Lab(1));
    return xml + "</界面>\n";
}

// Builds a layout document, stores it the way the layout tool does, and lets the hall build its
// windows from it. A fake message box, a logged engine and background pictures on disk let each
// test see what the build showed, called and drew.
class HallBuild : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        // The build gives the message box's button 2 this style. It is named and given four
        // 24-by-12 state textures so the style can be found and drawn.
        SkinButtonStyle& ok = Skins.back().Buttons[6];
        ok.Name = "确定";
        for (int k = 0; k < 4; ++k) {
            ok.Texture[k] = Solid(24, 12, 0xFF204060u);
            ok.Width[k] = 24;
            ok.Height[k] = 12;
        }
        // Message boxes are collected in box_->Texts instead of being shown.
        platform::MessageBox::Install(box_);
        // The previous picture root is restored in TearDown.
        previousRoot_ = engine::PictureRoot();
        engine::SetPictureRoot((dir_ / "pic").string());
        // Writes 2.png, 3.png and 4.png under pic/2. Each is 40 by 30 and filled with its colour
        // from kBackground, so a drawn pixel tells which background was chosen.
        for (int n = 2; n <= 4; ++n) {
            std::filesystem::create_directories(dir_ / "pic/2");
            ASSERT_TRUE(testing_support::WritePng(dir_ / "pic/2" / (std::to_string(n) + ".png"), 40, 30,
                                                  std::vector<uint32_t>(40 * 30, kBackground[n])));
        }
        ASSERT_TRUE(InitEngine(window_.Handle(), 1024, 728, 1, "log\\"));
        EndInitEngine();
        objEngineDevice = UIDevice;  // the hall draws with the engine's device, here the off-screen one
        // The expected map path and the settings file name are built from these two folders.
        strDataDir = dir_.str() + "/data/";
        strIniDir = dir_.str() + "/ini/";
        // A random value of 0.5 picks background 3, which is the hall's Tag expected after a
        // default build.
        UseRandom(0.5);
    }
    void TearDown() override {
        // The engine is shut down before the picture root it used is put back.
        ShutdownEngine();
        engine::SetPictureRoot(previousRoot_);
        LayoutFixture::TearDown();
    }

    // The layout as the hall reads it: stored by the layout tool, decoded, parsed.
    void Load(const std::string& readable) {
        // The readable layout is encoded, written as Lumvex.xml and read back through
        // ReadBase64Text. This way the hall's own decoding path is exercised, not just the XML
        // parser.
        const layouttool::Encoded stored = layouttool::Encode(readable);
        ASSERT_TRUE(stored.ok) << stored.error;
        testing_support::WriteFileBytes(dir_ / "Lumvex.xml", stored.stored);
        objLayoutRoot = xml_.LoadXMLString(ReadBase64Text((dir_ / "Lumvex.xml").string()));
        ASSERT_TRUE(objLayoutRoot);
    }
    // Every random draw after this returns r. The background test relies on this to pick 2, 3 or
    // 4.
    static void UseRandom(double r) { platform::Random::Install(std::make_shared<platform::FakeRandom>(std::initializer_list<double>{r})); }

    // Back to no hall windows, as before a run's first login.
    void Fresh() {
        // An index of zero means a window is not built. The guard check in the missing-window test
        // depends on that.
        EmptyTable();
        for (int16_t* index : {&FormIndexHall, &FormIndexExitQuery, &FormIndexShop, &FormIndexWarehouse, &FormIndexPrize,
                               &FormIndexMsg, &FormIndexPiFu, &FormIndexBianKuangLeft, &FormIndexBianKuangTop,
                               &FormIndexBianKuangRight, &FormIndexBianKuangBottom})
            *index = 0;
        // Clearing these means each case sees only its own messages and engine calls.
        box_->Texts.clear();
        engine::ClearCallLog();
    }

    // Returns the arguments of every logged engine call with this name, in call order.
    static std::vector<std::string> Calls(const std::string& name) {
        std::vector<std::string> out;
        for (const engine::EngineCall& c : engine::CallLog())
            if (c.Name == name) out.push_back(c.Args);
        return out;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : box_->Texts) out.push_back(m.Text);
        return out;
    }
    // at() throws for an index the table does not hold, so reading an unbuilt window fails the
    // test instead of reading past the table.
    static FormInfo& Info(int16_t index) { return FormTable.at(static_cast<size_t>(index)); }

    testing_support::HiddenWindow window_;
    testing_support::TempDir dir_;
    std::string previousRoot_;
    clsOperXML xml_;
    std::shared_ptr<platform::FakeMessageBox> box_ = std::make_shared<platform::FakeMessageBox>();
};

// ---- windows ------------------------------------------------------------------------------------

TEST_F(HallBuild, SevenWindowsThenTheStripsOnTopAndTheMapOnce) {
    Load(Layout());
    // A different settings file is selected first, so the check further down shows that the build
    // switched to GameSetting.ini when it read the saved settings.
    objIni.INIFileName(strIniDir + "other.ini");
    ASSERT_TRUE(CreateHallForms());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(StartRefused());
    EXPECT_EQ(ErrorLog(), "");  // no step failed

    // The seven windows get indexes 1 to 7 in this order and the strips get 8 to 11. The Z order
    // lists all eleven in the order they were built.
    const int16_t windows[] = {FormIndexHall, FormIndexExitQuery, FormIndexShop,  FormIndexWarehouse,
                               FormIndexPrize, FormIndexMsg,      FormIndexPiFu};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(windows[i], i + 1) << kAllWindows[i];
    EXPECT_EQ(FormIndexBianKuangLeft, 8);
    EXPECT_EQ(FormIndexBianKuangTop, 9);
    EXPECT_EQ(FormIndexBianKuangRight, 10);
    EXPECT_EQ(FormIndexBianKuangBottom, 11);
    EXPECT_EQ(FormZOrder, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Info(FormIndexMsg).Labels[1]->caption(), "");
    EXPECT_EQ(Info(FormIndexExitQuery).Labels[1]->caption(), "t1");  // the exit question is a window of its own

    // The map is changed exactly once, with the hall map under the data folder.
    EXPECT_EQ(Calls("JE_changeMap"), std::vector<std::string>{strDataDir + "UI/dating.map,128,96"});
    EXPECT_EQ(Calls("JE_SetCameraTrack"), std::vector<std::string>{"8323156,3"});
    // The saved settings were read last: no GameSetting.ini means sound on.
    EXPECT_EQ(bSoundOn, 1);
    EXPECT_EQ(objIni.INIFileName(), strIniDir + "GameSetting.ini");

    // Later logins find the windows built and change nothing.
    Info(FormIndexHall).Form->Visible(true);
    engine::ClearCallLog();
    UseRandom(0.999);
    EXPECT_TRUE(CreateHallForms());
    EXPECT_EQ(FormCount, 11);
    EXPECT_TRUE(Info(FormIndexHall).Form->Visible());
    EXPECT_EQ(Info(FormIndexHall).Form->Tag, "3");
    EXPECT_EQ(Info(FormIndexHall).Louvers.size(), 2u);
    // The count is still four, so the periods were not added again.
    EXPECT_EQ(Info(FormIndexPiFu).ComboBoxs[1]->ListCount(), 4);
    EXPECT_TRUE(engine::CallLog().empty());
    EXPECT_TRUE(Messages().empty());
}

// A strip built before the hall is kept as it was: not built again, not shown.
TEST_F(HallBuild, AStripBuiltEarlierIsLeftAsItWas) {
    Load(Layout());
    // This strip takes index 1 before the hall exists, so the windows built afterwards are
    // numbered after it.
    create_BianKuangTop();
    ASSERT_EQ(FormIndexBianKuangTop, 1);
    ASSERT_TRUE(CreateHallForms());
    EXPECT_EQ(FormIndexBianKuangTop, 1);
    // Strips built by CreateHallForms are shown, but this one stays hidden and keeps its caption
    // "t1", which the build would otherwise clear.
    EXPECT_FALSE(Info(1).Form->Visible());
    EXPECT_EQ(Info(1).Labels[1]->caption(), "t1");
    // The count is still eleven, so the early strip is counted once and not built again.
    EXPECT_EQ(FormCount, 11);
    EXPECT_TRUE(Info(FormIndexBianKuangRight).Form->Visible());
}

// A control the layout lacks fails its own step only: it is logged and the build goes on.
TEST_F(HallBuild, AMissingControlIsLoggedAndTheBuildGoesOn) {
    bTrapError = false;  // the build guards its steps whatever the switch
    Load(Layout("", 2));
    ASSERT_TRUE(CreateHallForms());
    // The window name in the log is in the program's code page, so the log is converted to UTF-8
    // before searching.
    const std::string log = platform::GbkToUtf8(ErrorLog());
    EXPECT_NE(log.find("大厅 picture 3"), std::string::npos) << log;
    EXPECT_NE(log.find("CreateHallForms"), std::string::npos) << log;
    EXPECT_NE(log.find("Mod_Game"), std::string::npos) << log;
    // The steps after the failing one still ran: the list alignment, the periods and the camera
    // track.
    EXPECT_EQ(Info(FormIndexHall).ListBoxs[1]->Alignment, 1);
    EXPECT_EQ(Info(FormIndexPiFu).ComboBoxs[1]->ListCount(), 4);
    EXPECT_EQ(Calls("JE_SetCameraTrack").size(), 1u);
}

// ---- missing windows ----------------------------------------------------------------------------

TEST_F(HallBuild, AMissingWindowIsToldAndRefused) {
    // Each name is left out once. Fresh resets the table and indexes so each case starts unbuilt.
    for (const char* missing : kAllWindows) {
        SCOPED_TRACE(missing);
        Fresh();
        Load(Layout(missing));
        // The build reports failure, shows exactly one message, and stops before the map is
        // changed.
        EXPECT_FALSE(CreateHallForms());
        EXPECT_EQ(Messages(), std::vector<std::string>{kBuildFailed});
        EXPECT_TRUE(StartRefused());  // the program exits with a failure status
        EXPECT_TRUE(Calls("JE_changeMap").empty());

        // Once the five windows the guard looks at exist, a second call stops there.
        const bool guarded = FormIndexHall > 0 && FormIndexExitQuery > 0 && FormIndexShop > 0 &&
                             FormIndexPrize > 0 && FormIndexMsg > 0;
        EXPECT_EQ(guarded, std::string(missing) != "大厅" && std::string(missing) != "提示框" &&
                               std::string(missing) != "商城" && std::string(missing) != "抽奖");
        // Whether or not the guard indexes are set, the second call returns true, adds no window,
        // shows no message and leaves the map alone.
        const int16_t count = FormCount;
        box_->Texts.clear();
        EXPECT_TRUE(CreateHallForms());
        EXPECT_EQ(FormCount, count);
        EXPECT_TRUE(Messages().empty());
        EXPECT_TRUE(Calls("JE_changeMap").empty());
    }
}

// ---- starting state -----------------------------------------------------------------------------

TEST_F(HallBuild, StartingStateOfWindowsAndControls) {
    Load(Layout());
    ASSERT_TRUE(CreateHallForms());
    // Each check runs under SCOPED_TRACE with its description, so a failure names the case.
    struct Case {
        const char* what;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"only the strips shown",
         [&] {
             // Windows at or above the left strip's index are exactly the four strips, since the
             // strips are built last.
             for (int16_t i = 1; i <= FormCount; ++i)
                 EXPECT_EQ(Info(i).Form->Visible(), i >= FormIndexBianKuangLeft) << "window " << i;
             // The hall window cannot be moved, even though the layout marks it movable.
             EXPECT_FALSE(Info(FormIndexHall).Form->canmove);
             EXPECT_EQ(Info(FormIndexBianKuangTop).Labels[1]->caption(), "");
         }},
        {"message box: button 2 alone, in the skin's 确定 style",
         [&] {
             const FormInfo& f = Info(FormIndexMsg);
             // Buttons 1 and 3 are both hidden and disabled, leaving button 2 as the only answer.
             for (int i : {1, 3}) {
                 EXPECT_FALSE(f.Buttons[i]->Visible) << i;
                 EXPECT_FALSE(f.Buttons[i]->Enabled()) << i;
             }
             EXPECT_TRUE(f.Buttons[2]->Visible);
             EXPECT_TRUE(f.Buttons[2]->Enabled());
             EXPECT_EQ(f.Buttons[2]->SkinName(), "S");
             // The button skin is the fixture's 确定 style, not the 'B' given in the layout.
             EXPECT_EQ(f.Buttons[2]->ButtonSkinName(), "确定");
             EXPECT_EQ(f.Labels[1]->caption(), "");
             EXPECT_TRUE(Info(FormIndexExitQuery).Buttons[1]->Visible);
         }},
        {"shop button 2 drawn pressed",
         [&] {
             // Of the shop's two buttons, only button 2 starts latched.
             EXPECT_EQ(Info(FormIndexShop).Buttons[2]->State(), kButtonLatched);
             EXPECT_EQ(Info(FormIndexShop).Buttons[1]->State(), 0);
         }},
        {"hall labels, picture 3 and list",
         [&] {
             const FormInfo& f = Info(FormIndexHall);
             // Labels 3, 5, 7 and 9 are cleared and the rest keep their laid-out text. For
             // example, label 1 stays "t1" while label 3 becomes "".
             for (int i = 1; i <= 9; ++i)
                 EXPECT_EQ(f.Labels[i]->caption(), i % 2 == 1 && i > 1 ? "" : "t" + std::to_string(i)) << i;
             // Picture 2 stays visible while picture 3 is hidden.
             EXPECT_TRUE(f.Pictures[2]->Visible);
             EXPECT_FALSE(f.Pictures[3]->Visible);
             EXPECT_EQ(f.ListBoxs[1]->Alignment, 1);
         }},
        {"notice lines hidden; the hall's scrolls in 黑体",
         [&] {
             // Each of these windows ends with two banners, and the one at index 1 is hidden. The
             // warehouse has no laid-out controls, so the build creates its banner itself.
             for (int16_t w : {FormIndexShop, FormIndexWarehouse, FormIndexHall}) {
                 ASSERT_EQ(Info(w).Louvers.size(), 2u) << w;
                 EXPECT_FALSE(Info(w).Louvers[1]->Visible) << w;
             }
             EXPECT_EQ(Info(FormIndexShop).Louvers[1]->Mode(), kLouverFade);
             EXPECT_EQ(Info(FormIndexWarehouse).Louvers[1]->Mode(), kLouverFade);
             EXPECT_EQ(Info(FormIndexWarehouse).Louvers[1]->Left(), 50);
             const UI_clsLouver& hall = *Info(FormIndexHall).Louvers[1];
             EXPECT_EQ(hall.Mode(), kLouverScroll);
             EXPECT_EQ(hall.FontName, "黑体");
             EXPECT_EQ(hall.fontSize, 18);
             EXPECT_TRUE(hall.IsRimFont);
         }},
        {"skin window's periods",
         [&] {
             // The combo box's laid-out text is cleared, and exactly four periods are listed in
             // this order.
             UI_clsComboBox& periods = *Info(FormIndexPiFu).ComboBoxs[1];
             EXPECT_EQ(periods.text(), "");
             ASSERT_EQ(periods.ListCount(), 4);
             const char* items[] = {"10分钟", "30分钟", "60分钟", "无"};
             for (int16_t i = 1; i <= 4; ++i) EXPECT_EQ(periods.list(i), items[i - 1]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// ---- background ---------------------------------------------------------------------------------

TEST_F(HallBuild, StartingBackgroundIsTwoThreeOrFour) {
    const struct {
        double r;
        int n;
    } rows[] = {{0, 2}, {0.5, 3}, {0.999, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.r);
        Fresh();
        Load(Layout());
        // The random value is installed after loading but before the build, which is when the
        // background is chosen.
        UseRandom(row.r);
        ASSERT_TRUE(CreateHallForms());
        const FormInfo& hall = Info(FormIndexHall);
        // The chosen number appears both in the hall's Tag and in its first animation's Tag.
        EXPECT_EQ(hall.Form->Tag, std::to_string(row.n));
        EXPECT_EQ(hall.Animations[0]->Tag, std::to_string(row.n));
        // The build leaves the hall hidden, so it is shown here before being drawn.
        hall.Form->Visible(true);
        DrawFrame([&] { hall.Form->Render(); });
        // The pixel at (20, 25) lies inside the 40-by-30 background, so its colour must be within
        // 3 of the chosen background's colour.
        EXPECT_TRUE(Near(UIDevice->ReadPixel(20, 25), kBackground[row.n], 3));
    }
}

}  // namespace
