// Arbitrary launcher messages, with the download buttons and the download
// watch in between, through the main window's procedure on a fake bus, fake
// processes and a fake clock started beyond 2^32 ms.
//
// Input: steps of 6 bytes: the message (byte 0, by its low 4 bits), the game
// id (byte 1 % 8), lParam (bytes 2 to 5, little-endian). Messages 10 to 15
// are not sent: 10 and 11 press download or decline, 12 presses cancel, 13
// advances the clock by lParam % 20000 ms and runs the watch.
// Checked after every step: the launcher table stays within its limit, the
// current download names a slot of the queue or none, and every launcher
// started has a folder its command line can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/Mod_DownloadWatch.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_LoadDown.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/SubWndProc.h"
#include "hall/windows/Mod_Form.h"
#include "platform/Clock.h"
#include "platform/ProcessService.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"

namespace {

platform::Window* mainWindow = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("HALL_WINDOW_NAMESPACE", "fuzz-launcher", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetProgramState();
    bTrapError = true;
    strAppPath = "/dev/null";  // log lines go nowhere
    auto clock = std::make_shared<platform::FakeClock>((int64_t{1} << 32) + 1);
    platform::ScopedClock scopedClock(clock);
    auto procs = std::make_shared<platform::FakeProcessService>();
    procs->Running = {"launch.exe"};
    platform::ScopedService<platform::ProcessService> scopedProcs(procs);
    auto bus = std::make_shared<platform::FakeWindowMessageBus>();
    platform::ScopedService<platform::WindowMessageBus> scopedBus(bus);
    if (mainWindow == nullptr) mainWindow = platform::WindowSystem::Get().CreateWindow({"main", 64, 64, true, false});
    if (mainWindow == nullptr) std::abort();
    MainWindowHook = []() -> platform::Window& { return *mainWindow; };
    strLaunchExe = "/proc/self/exe";  // a file that exists; starts are fake
    FormTable.resize(6);
    FormIndexHall = 1;
    FormIndexMsg = 2;
    FormIndexLoadDownQuery = 4;
    FormIndexLoadDownShow = 5;
    FormTable[1].Form->Visible(true);
    for (int i = 1; i <= 2; ++i) {
        FormTable[static_cast<size_t>(i + 3)].Buttons.push_back(std::make_shared<UI_clsButton>());
        FormTable[static_cast<size_t>(i + 3)].Labels.push_back(std::make_shared<UI_clsLabel>());
    }
    FormTable[5].ProgressBars.push_back(std::make_shared<UI_clsProgressBar>());
    myinfo.GameId = 1;
    myinfo.GameFolder = "g1";
    myinfo.GameExe = "g1.exe";
    myinfo.GameRoomName = "r:1";
    myinfo.GameRoomid = 5;

    for (size_t at = 0; at + 6 <= size; at += 6) {
        const int kind = data[at] & 15;
        const int32_t gid = data[at + 1] % 8;
        const int32_t lParam = static_cast<int32_t>(data[at + 2] | data[at + 3] << 8 | data[at + 4] << 16 |
                                                    static_cast<uint32_t>(data[at + 5]) << 24);
        if (kind < 10) {
            static const uint32_t kMessages[10] = {0x500, 0x501, 0x502, 0x503, 0x504,
                                                   0x505, 0x506, 0x507, 0x509, 0x600};
            SubWndProc(mainWindow->hWnd(), kMessages[kind], gid, lParam);
        } else if (kind == 10 || kind == 11) {
            loadDownQuery_ButtonClick(kind == 10 ? 1 : 3);
        } else if (kind == 12) {
            LoadDownShow_ButtonClick(1);
        } else if (kind == 13) {
            clock->Advance(static_cast<uint32_t>(lParam) % 20000);
            CheckLoadDown();
        }
        if (LaunchWndList.size() > kLaunchWndLimit + 1) std::abort();
        if (myinfo.CurloadDown < 0 || myinfo.CurloadDown >= static_cast<int32_t>(myinfo.LoadDownList.size()))
            std::abort();
        for (const auto& s : procs->Starts) {
            const std::string& arg = s.Args.at(0);
            const size_t a = arg.find('-'), b = arg.rfind('-');
            if (a == b || !LauncherFolderAllowed(arg.substr(a + 1, b - a - 1))) std::abort();
        }
    }
    MainWindowHook = nullptr;
    return 0;
}
