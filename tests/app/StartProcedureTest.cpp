/*
 * Tests the start procedure in separate parts: the refusals that stop a start before anything is
 * created, the reading of the configuration files, the removal of temporary files left by
 * interrupted ini writes, and the engine start's window placement. Each suite derives from
 * StartFixture, so every test gets fresh fake services and temporary folders. Cases sit in tables
 * that are looped over, with SCOPED_TRACE or a streamed value naming the failing case. Tests set
 * the program's globals directly before calling a procedure, and some put back what later tests
 * would notice: the environment variable, strLogDir and the test screen size.
 */
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "StartFixture.h"
#include "base/clsIniFile.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "platform/WindowSystem.h"

namespace fs = std::filesystem;

namespace {

class StartRefusals : public StartFixture {};

// Nothing after the refusal ran: no engine, no log folder, no Path.ini.
void ExpectNothingStarted(const StartFixture& f, const std::string& appPath) {
    EXPECT_FALSE(bEngineReady);
    EXPECT_FALSE(fs::exists(appPath + "/log"));
    EXPECT_FALSE(fs::exists(appPath + "/user"));
    // This only holds because engine::ClearCallLog runs before each Main call; otherwise an engine
    // start from an earlier case or test would show up here.
    for (const auto& call : engine::CallNames()) EXPECT_NE(call, "JE_BeginInitializeEx");
    (void)f;
}

TEST_F(StartRefusals, EachRefusalShowsItsMessageAndStartsNothing) {
    // Each row sets one condition that makes Main refuse. In "case differs", the command " V1.0.A
    // " and ver.ini's "v1.0.a" count as the same version, so the refusal comes only from the other
    // copy holding the lock.
    struct Case {
        const char* name;
        std::string command;
        bool launcher;
        const char* verIni;  // nullptr: no ver.ini
        bool otherCopy;  // another copy holds the instance lock
        int32_t captionWindow;
        std::string message;
    } cases[] = {
        {"empty", "", true, "[ver]\nver=1.0.0\n", false, 0, "请从launch.exe启动游戏！"},
        {"blanks", "   ", true, "[ver]\nver=1.0.0\n", false, 0, "请从launch.exe启动游戏！"},
        {"no launch.exe", "1.0.0", false, "[ver]\nver=1.0.0\n", false, 0, "launch.exe丢失，启动游戏失败！"},
        {"no ver.ini", "1.0.0", true, nullptr, false, 0, "缺少配置文件，无法启动Lumvex！"},
        {"no ver key", "1.0.0", true, "[ver]\nother=1\n", false, 0, "请从launch.exe启动游戏！"},
        {"other version", "1.0.1", true, "[ver]\nver=1.0.0\n", false, 0, "请从launch.exe启动游戏！"},
        // Accepted (same version in other letter case), then stopped by the
        // running copy: the version check let it through.
        {"case differs", " V1.0.A ", true, "[ver]\nver=v1.0.a\n", true, 0, "大厅 hall.exe已启动！"},
        {"second process", "1.0.0", true, "[ver]\nver=1.0.0\n", true, 0,
         "大厅 hall.exe已启动！"},
        {"caption found", "1.0.0", true, "[ver]\nver=1.0.0\n", false, 4711, " Lumvex 已启动！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps one case's launch.exe or ver.ini from deciding the next
        // case; the fixture's folder is not used here.
        testing_support::TempDir dir;
        strAppPath = dir.str();
        strCommand = c.command;
        if (c.launcher) testing_support::WriteFileBytes(dir / "launch.exe", "");
        if (c.verIni) testing_support::WriteFileBytes(dir / "ver.ini", c.verIni);
        // The fakes are shared by every pass of the loop, so each one is reset before Main runs.
        processes->OtherInstance = c.otherCopy;
        captions->captions.clear();
        // A window with this caption stands for a running copy found by its title; its handle is
        // where the restore and activate messages must go.
        if (c.captionWindow) captions->captions[c.captionWindow] = " Lumvex";
        box->Texts.clear();
        bus->Posted.clear();
        engine::ClearCallLog();

        Main();

        EXPECT_TRUE(StartRefused());
        ASSERT_EQ(box->Texts.size(), 1u);
        EXPECT_EQ(box->Texts[0].Text, c.message);
        EXPECT_EQ(box->Texts[0].Title, "Lumvex");
        ExpectNothingStarted(*this, dir.str());
        // Path.ini lives under the fixture's home, which all cases share, so its absence shows
        // that no case wrote it.
        EXPECT_FALSE(fs::exists(home / "Documents/Pellora/Path.ini"));
        if (c.captionWindow) {
            // The running copy is asked to restore itself and come to the front.
            ASSERT_EQ(bus->Posted.size(), 2u);
            EXPECT_EQ(bus->Posted[0].hWnd, c.captionWindow);
            EXPECT_EQ(bus->Posted[0].msg, platform::WM_SYSCOMMAND);
            EXPECT_EQ(bus->Posted[0].wParam, platform::SC_RESTORE);
            EXPECT_EQ(bus->Posted[1].msg, platform::WM_ACTIVATE);
        } else {
            EXPECT_TRUE(bus->Posted.empty());
        }
    }
}

class ConfigurationFiles : public StartFixture {};

TEST_F(ConfigurationFiles, ServerListAndHallIdReadTheirFiles) {
    unsetenv("HALL_DEFAULT_SERVER");
    struct Case {
        const char* setting;  // nullptr: no setting.ini
        std::vector<std::string> list;
        std::string current;
    } cases[] = {
        {nullptr, {"127.0.0.1"}, "127.0.0.1"},
        {"[server]\nnum=0\nip1=10.0.0.1\n", {"127.0.0.1"}, "127.0.0.1"},
        {"[server]\nnum=-1\n", {"127.0.0.1"}, "127.0.0.1"},
        {"[server]\nnum=2\nip1=10.0.0.1\n", {"10.0.0.1", ""}, "10.0.0.1"},
        {"[SERVER]\nNUM=2.5\nip1=a\nip2=b\n", {"a", "b"}, "a"},  // 2.5 rounds to 2
        {"[server]\nnum=99999\n", {"127.0.0.1"}, "127.0.0.1"},   // not a 16-bit count
        {"[server]\nnum=2147483647\nip1=10.0.0.1\n", {"127.0.0.1"}, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        // Without this, the previous case's file would still be read by the nullptr case.
        fs::remove(folder / "setting.ini");
        if (c.setting) Write("setting.ini", c.setting);
        LoadServerList();
        // A count of 0, a negative count or a count too large gives the one-entry fallback list;
        // num=2 with only ip1 gives an empty second entry; section and key names match in any
        // letter case.
        EXPECT_EQ(strServerList, c.list) << (c.setting ? c.setting : "(none)");
        EXPECT_EQ(strCurServer, c.current);
    }
    setenv("HALL_DEFAULT_SERVER", "192.0.2.7", 1);
    fs::remove(folder / "setting.ini");
    LoadServerList();
    EXPECT_EQ(strCurServer, "192.0.2.7");
    unsetenv("HALL_DEFAULT_SERVER");

    // Hall.ini is absent here, so the id is 0; "12abc" then reads as 12 and " 7" as 7.
    GetHallId();
    EXPECT_EQ(lngHallID, 0);
    Write("Hall.ini", "[Hall]\nID=12abc\n");
    GetHallId();
    EXPECT_EQ(lngHallID, 12);
    Write("remark.ini", "[mark]\nseq= 7\n");
    EXPECT_EQ(GetRemarkSeq(), 7);
    // Both go out in 4-byte fields: every value such a field holds is kept,
    // and one it cannot hold counts as none.
    for (const auto& [text, want] : std::vector<std::pair<std::string, int64_t>>{
             {"2147483648", 2147483648}, {"4294967295", 4294967295}, {"4294967296", 0}, {"-1", -1}}) {
        Write("Hall.ini", "[Hall]\nID=" + text + "\n");
        GetHallId();
        EXPECT_EQ(lngHallID, want) << text;
        Write("remark.ini", "[mark]\nseq=" + text + "\n");
        EXPECT_EQ(GetRemarkSeq(), want) << text;
    }
}

TEST_F(ConfigurationFiles, PathIniIsWrittenEveryStart) {
    strAppPath = folder.str();
    // The second call overwrites a value changed in between, so the file is written on every call,
    // not only when it is missing.
    WriteGamePath();
    clsIniFile ini;
    ini.INIFileName(home.str() + "/Documents/Pellora/Path.ini");
    EXPECT_EQ(ini.GetIniKey("Path", "GamePath"), folder.str());
    ini.WriteIniKey("Path", "GamePath", "/elsewhere");
    WriteGamePath();
    EXPECT_EQ(ini.GetIniKey("Path", "GamePath"), folder.str());

    // No documents folder known: nothing is written and nothing fails.
    platform::DocumentsFolder::Install(std::make_shared<platform::FakeDocumentsFolder>(""));
    EXPECT_NO_THROW(WriteGamePath());
}

// Only names of the form .<name>.ini.<eight lowercase letters or digits> that are older than the
// start are removed. Near misses stay: seven characters, capital letters, no leading dot or a
// non-ini name. Newer files also stay, and so does a directory with a matching name.
TEST_F(ConfigurationFiles, LeftoversOfKilledIniWritesAreRemovedWithOneLine) {
    testing_support::TempDir logs;
    strLogDir = logs.str();
    strIniDir = folder.str() + "/ini/";
    strUserDir = folder.str() + "/user/";
    const fs::path pellora = home / "Documents/Pellora";
    fs::create_directories(pellora);
    const auto started = fs::file_time_type::clock::now();
    struct Case {
        fs::path file;
        bool old;
        bool removed;
    } cases[] = {
        {folder / "ini/.GameSetting.ini.a1b2c3d4", true, true},
        {folder / "user/.userinfo.ini.zz09zz09", true, true},
        {folder / ".setting.ini.abcdefgh", true, true},
        {pellora / ".Path.ini.00000000", true, true},
        {folder / "ini/.GameSetting.ini.k2j3h4g5", false, false},  // a write of this run or another process
        {folder / "ini/.GameSetting.ini.a1b2c3d", true, false},    // not the writer's own name
        {folder / "ini/.GameSetting.ini.A1B2C3D4", true, false},
        {folder / "ini/GameSetting.ini.a1b2c3d4", true, false},
        {folder / "ini/.notes.txt.a1b2c3d4", true, false},
        {folder / "ini/GameSetting.ini", true, false},
    };
    for (const Case& c : cases) {
        testing_support::WriteFileBytes(c.file, "[a]\r\nb=1\r\n");
        // Times are set 30 s either side of the start, so each file's age is set by the test, not
        // by how long the writes took.
        fs::last_write_time(c.file, started + (c.old ? -std::chrono::seconds(30) : std::chrono::seconds(30)));
    }
    fs::create_directories(folder / "ini/.Dir.ini.abcdefgh");
    fs::last_write_time(folder / "ini/.Dir.ini.abcdefgh", started - std::chrono::seconds(30));

    RemoveWriteLeftovers(std::time(nullptr));

    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
    EXPECT_TRUE(fs::is_directory(folder / "ini/.Dir.ini.abcdefgh"));
    const std::string log = testing_support::ReadFileBytes(logs / "log.corvanalog");
    // All removed paths go into a single log line, not one line per file.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    for (const Case& c : cases) {
        if (c.removed) {
            EXPECT_NE(log.find(c.file.string()), std::string::npos) << log;
        }
    }

    // Nothing left: nothing logged.
    fs::remove(logs / "log.corvanalog");
    // With nothing left to remove, no log file is created at all.
    RemoveWriteLeftovers(std::time(nullptr));
    EXPECT_FALSE(fs::exists(logs / "log.corvanalog"));
    // Cleared so later code does not log into this test's temporary folder.
    strLogDir.clear();
}

class EngineStart : public StartFixture {};

TEST_F(EngineStart, CentresTheWindowAndMaximisesOnSmallScreens) {
    // An engine left up by an earlier test, and its calls, are not this test's.
    ShutdownEngine();
    engine::ClearCallLog();
    strDataDir = folder.str() + "/data/";
    struct Case {
        int32_t w, h;
        int16_t state;
    } cases[] = {{1024, 768, 2}, {1280, 1024, 0}, {1600, 728, 2}};
    for (const auto& c : cases) {
        platform::WindowSystem::Get().SetScreenSizeForTests(c.w, c.h);
        // The state is reset each pass so the expected value comes from this start and not the
        // previous one.
        frmMain.Window().SetWindowState(0);
        // Set true by an earlier run would make StartEngine refuse, as the end of the test shows.
        bQuitGame = false;
        ASSERT_TRUE(StartEngine());
        EXPECT_TRUE(bEngineReady);
        EXPECT_EQ(frmMain.Window().WindowState(), c.state) << c.w << "x" << c.h;
        EXPECT_EQ(lngClientWidth, 1024);
        EXPECT_EQ(lngClientHeight, 728);
        if (c.state == 0) {
            // Centred: the borderless window's outer size is the client size.
            const platform::Rect rc = frmMain.Window().GetWindowRect();
            EXPECT_EQ(rc.Left, (c.w - 1024) / 2);
            EXPECT_EQ(rc.Top, (c.h - 728) / 2);
        }
    }
    // Registered in order the first time the engine came up.
    const auto names = engine::CallNames();
    // Finds the first occurrence of a name, so the order checks look at the first start; the count
    // of JE_SetNpcTag covers the whole log of all three starts.
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("JE_BeginInitializeEx"), at("JE_SetNpcTag"));
    EXPECT_LT(at("JE_SetNpcTag"), at("JE_SetCursorTag"));
    EXPECT_LT(at("JE_SetCursorTag"), at("JE_MinMapInit"));
    EXPECT_LT(at("JE_MinMapInit"), at("JE_SetCursorType"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "JE_SetNpcTag"), 15);
    // Clears the test screen size so later tests do not keep this one.
    platform::WindowSystem::Get().SetScreenSizeForTests(0, 0);

    // Quitting before the engine starts: nothing is done.
    bQuitGame = true;
    EXPECT_FALSE(StartEngine());
    ShutdownEngine();
}

}  // namespace
