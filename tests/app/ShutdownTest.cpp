#include <filesystem>

#include "StartFixture.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "ui/core/UI_clsInit.h"

namespace {

class WholeRun : public StartFixture {};

// One whole run in this process: start, one login pass, quit, shutdown.
TEST_F(WholeRun, StartsRunsAndShutsDownInOrder) {
    PrepareFolder();
    testing_support::WriteFileBytes(folder / "data/placeholder", "");
    std::vector<std::string> record;
    pShutdownRecord = &record;
    // The start processes messages twice before the engine starts (the login
    // window's showText, then the start itself); the login window's close
    // button is pressed from inside the loop. Before that, two
    // keys show the main window's procedure chain: the toolkit's hook drops an
    // Enter key-up without its key-down before SubWndProc would see it.
    std::vector<int32_t> pastSubWndProc;
    platform::PicturePtr mainIcon, loginIcon;
    std::string loginFace, loginTag;
    int32_t loginFaceWidth = 0;
    // The loop's first pass runs the third message posted here.
    const auto inLoop = [&] {
        mainIcon = frmMain.Window().Icon();
        loginIcon = frmSplash.Form().Icon();
        loginFace = frmSplash.btn_login->Tag;
        loginFaceWidth = frmSplash.btn_login->Width();
        loginTag = frmSplash.Tag;
        const platform::WndProc standard = lngPrevWndProc;
        lngPrevWndProc = [&](int32_t h, uint32_t msg, int32_t wp, int32_t lp) {
            pastSubWndProc.push_back(wp);
            return platform::CallWindowProc(standard, h, msg, wp, lp);
        };
        UIState.EnterDown = false;
        frmMain.Window().SendMessage(platform::WM_KEYUP, 13, 0);
        frmMain.Window().SendMessage(platform::WM_KEYDOWN, 65, 0);
        lngPrevWndProc = standard;
        frmSplash.btn_close_Click();
    };
    pump->Post([&] { pump->Post([&] { pump->Post(inLoop); }); });

    Main();
    pShutdownRecord = nullptr;

    EXPECT_TRUE(bQuitGame);
    EXPECT_TRUE(bExitMain);
    EXPECT_FALSE(StartRefused());
    EXPECT_TRUE(bTrapError);
    const std::vector<std::string> expected = {
        "Unload frmMain",    "Unload frmRegist",  "Unload FrmShowTip",   "Unload frmSplash",
        "ShutdownEngine",    "UI_clsInit.Unload", "Release FormZOrder", "Release objD3DDevice",
    };
    EXPECT_EQ(record, expected);
    EXPECT_EQ(pastSubWndProc, std::vector<int32_t>{65});
    EXPECT_FALSE(frmMain.Loaded());
    EXPECT_FALSE(objD3DDevice);
    // The engine came up, and went down during the shutdown.
    const auto names = engine::CallNames();
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), "JE_BeginInitializeEx"), names.end());
    EXPECT_EQ(names.back(), "JE_EndEngine");
    // Folders, the run's log folder and Path.ini.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "user"));
    EXPECT_TRUE(std::filesystem::is_directory(strLogDir));
    // A picture refused for its size leaves a line in the run's log.
    engine::ReportImageRefusal("probe.png: 60000 x 60000 exceeds the texture limit of 16384; refused");
    const std::string log = testing_support::ReadFileBytes(std::filesystem::path(strLogDir) / "log.corvanalog");
    EXPECT_NE(log.find("probe.png: 60000 x 60000"), std::string::npos) << log;
    EXPECT_EQ(std::filesystem::path(strLogDir).parent_path(), folder / "log/Hall");
    EXPECT_TRUE(std::filesystem::exists(home / "Documents/Pellora/Path.ini"));
    EXPECT_EQ(strDataDir, folder.str() + "/data/");
    EXPECT_EQ(loginFace, "301");
    EXPECT_EQ(loginFaceWidth, 88);
    // Both windows show the login window's 32 x 32 logo.
    EXPECT_EQ(loginIcon, LogoPicture(32));
    EXPECT_EQ(mainIcon, LogoPicture(32));
    EXPECT_EQ(loginTag, "1");  // the loop's first pass
    EXPECT_FALSE(frmSplash.Loaded());
}

// A program folder where nothing can be created: a plain file stands where
// the log folder goes (which stops root too), and the folder is read-only.
TEST_F(WholeRun, RunsWithoutALogFolderWhenNoneCanBeMade) {
    PrepareFolder();
    testing_support::WriteFileBytes(folder / "data/placeholder", "");
    testing_support::WriteFileBytes(folder / "log", "");
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0555));
    pump->Post([&] { pump->Post([&] { pump->Post([&] { frmSplash.btn_close_Click(); }); }); });

    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Main());
    const std::string said = testing::internal::GetCapturedStderr();
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));

    // No system message (only the toolkit's note on the folder's missing
    // font): the run went through the loop and the whole shutdown.
    ASSERT_EQ(box->Texts.size(), 1u);
    EXPECT_EQ(box->Texts[0].Text, "字体文件未找到！路径-" + folder.str() + "/data/fonts/simsun.ttc");
    EXPECT_TRUE(bExitMain);
    const auto names = engine::CallNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "JE_BeginInitializeEx"), names.end());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "JE_EndEngine");
    EXPECT_EQ(strLogDir, "");
    // Said once on standard error, in the program's words.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("hall: cannot create the log folder " + folder.str() + "/log/Hall/", 0), 0u) << said;
    EXPECT_NE(said.find("this run keeps no error log"), std::string::npos) << said;
    frmSplash.Unload();

    // Lines held in memory go to the next folder that can be made.
    std::filesystem::remove(folder / "log");
    InitLogFolder();
}

}  // namespace
