// The hall's side of the launcher messages on fakes: the message bus, the
// process service, a clock started beyond 2^32 ms, the download question and
// box as bare window-table entries, the message box and a connected fake
// socket for the room entry.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "hall/login/SessionFixture.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_LoadDown.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/SubWndProc.h"
#include "platform/ProcessService.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "support/TempDir.h"

class LaunchFixture : public SessionFixture {
protected:
    // Cut to 32 bits, this start reads 5000, so a time kept whole can be told apart from a
    // truncated one.
    static constexpr int64_t kStart = (int64_t{1} << 32) + 5000;
    // These are window-table indexes. FormTable is sized to 6 so both exist.
    static constexpr int16_t kQuery = 4, kBox = 5;

    void SetUp() override {
        // Resetting both here and at the end of TearDown means each test starts and ends with the
        // program globals at their defaults.
        ResetProgramState();
        SessionFixture::SetUp();
        // This is virtual and runs before the main window is created, so a derived fixture can
        // install other services first.
        InstallServices();
        platform::Clock::Install(clock);
        clock->Set(kStart);
        strAppPath = dir.str();
        std::tm day{};
        day.tm_year = 126, day.tm_mon = 4, day.tm_mday = 10;
        InitLogFolder(day, 4242);
        FormTable.resize(6);
        // Message reads Labels[1] of window 2, and Bar and Cancel read index 1 of window kBox's
        // vectors.
        FormCount = 5;
        FormIndexLoadDownQuery = kQuery;
        FormIndexLoadDownShow = kBox;
        FormTable[2].Labels.push_back(std::make_shared<UI_clsLabel>());
        for (int i = 1; i <= 3; ++i) FormTable[kQuery].Buttons.push_back(std::make_shared<UI_clsButton>());
        FormTable[kQuery].Labels.push_back(std::make_shared<UI_clsLabel>());
        FormTable[kBox].Buttons.push_back(std::make_shared<UI_clsButton>());
        FormTable[kBox].Labels.push_back(std::make_shared<UI_clsLabel>());
        FormTable[kBox].ProgressBars.push_back(std::make_shared<UI_clsProgressBar>());
        main = platform::WindowSystem::Get().CreateWindow({"main", 320, 200, true, false});
        // A failed window creation stops SetUp here, before the hook could refer to a null window.
        ASSERT_NE(main, nullptr);
        MainWindowHook = [this]() -> platform::Window& { return *main; };
        strLaunchExe = (dir / "launch.exe").string();
        // An empty file is enough for the launcher path to exist. LauncherArgs checks that each
        // start used this program.
        testing_support::WriteFileBytes(dir / "launch.exe", "");
        strGamesDir = dir.str() + "/games/";
        myinfo.GameId = 12;
        myinfo.GameRoomName = "斗地主";
        myinfo.GameRoomid = 88;
        myinfo.GameFolder = "ddz";
        myinfo.GameExe = "ddz.exe";
        Connect();
    }
    void TearDown() override {
        // The hook is cleared before the window is unloaded, so nothing can reach the window
        // afterwards.
        MainWindowHook = nullptr;
        if (main != nullptr) main->Unload();
        SessionFixture::TearDown();
        strAppPath.clear();
        strLogDir.clear();
        ResetProgramState();
    }

    // The process service and message bus, before the main window exists.
    virtual void InstallServices() {
        platform::ProcessService::Install(procs);
        platform::WindowMessageBus::Install(bus);
    }

    int32_t Hall() const { return main->hWnd(); }
    // This calls SubWndProc directly with the hall's handle and returns its result, with no
    // message bus in between.
    int32_t Post(uint32_t msg, int32_t wParam, int32_t lParam) { return SubWndProc(Hall(), msg, wParam, lParam); }
    static UI_clsForm& Query() { return *FormTable[kQuery].Form; }
    static UI_clsForm& Box() { return *FormTable[kBox].Form; }
    static UI_clsProgressBar& Bar() { return *FormTable[kBox].ProgressBars[1]; }
    static UI_clsButton& Cancel() { return *FormTable[kBox].Buttons[1]; }
    static std::string Message() { return FormTable[2].Labels[1]->caption(); }
    static std::string Shown(const std::string& text) { return "<c:255,255,255,0>" + text + "</c>"; }
    std::string ErrorLog() const {
        return testing_support::ReadFileBytes(std::filesystem::path(strLogDir) / "log.corvanalog");
    }

    // Puts a game into slot `slot` of the queue, growing it as needed.
    static void Queue(size_t slot, int32_t gid, const std::string& folder, const std::string& name, int64_t time) {
        // The list only grows, so queuing into a lower slot keeps the later ones.
        if (myinfo.LoadDownList.size() <= slot) myinfo.LoadDownList.resize(slot + 1);
        LoadDownInfo& e = myinfo.LoadDownList[slot];
        e.InUse = -1;
        e.Gid = gid;
        e.GameDir = folder;
        e.GameName = name;
        e.QueueTime = time;
    }
    // Makes slot `slot` the current download, as its 0x501 does.
    void Current(int16_t slot) {
        myinfo.CurloadDown = slot;
        // The start and active times are set to now and the probe time to 0.
        myinfo.LoadDownStartTime = myinfo.LoadDownActiveTime = clock->Millis();
        myinfo.LoadDownProbeTime = 0;
    }
    // The argument of each launcher started.
    std::vector<std::string> LauncherArgs() const {
        std::vector<std::string> out;
        for (const auto& s : procs->Starts) {
            EXPECT_EQ(s.Program, strLaunchExe);
            // "?" marks a start that did not carry exactly one argument.
            out.push_back(s.Args.size() == 1 ? s.Args[0] : "?");
        }
        return out;
    }
    std::string LauncherArg(const std::string& folder, int32_t gid) const {
        // The launcher argument is the hall's handle, the folder and the game id, joined by
        // dashes.
        return std::to_string(main->hWnd()) + "-" + folder + "-" + std::to_string(gid);
    }
    // The messages posted, as "handle msg wParam lParam" in hex for msg.
    std::vector<std::string> Posted() const {
        std::vector<std::string> out;
        for (const auto& m : bus->Posted) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "%d %X %d %d", m.hWnd, m.msg, m.wParam, m.lParam);
            out.emplace_back(buf);
        }
        return out;
    }
    static std::string PostText(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%d %X %d %d", hWnd, msg, wParam, lParam);
        return buf;
    }
    int EnterRequests() const {
        int n = 0;
        // This counts only frames with key 19/10/4, the room entry request.
        for (const auto& f : SentFrames()) n += f.key == "19/10/4";
        return n;
    }

    testing_support::TempDir dir;
    platform::Window* main = nullptr;
    // Each fixture instance gets its own fakes. InstallServices hands the same objects to the
    // platform, so the tests read what the code under test did.
    std::shared_ptr<platform::FakeProcessService> procs = std::make_shared<platform::FakeProcessService>();
    std::shared_ptr<platform::FakeWindowMessageBus> bus = std::make_shared<platform::FakeWindowMessageBus>();
};
