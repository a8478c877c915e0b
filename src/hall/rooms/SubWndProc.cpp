// The launcher's window messages.
//
//   launcher table - announced windows, commands
//   messages       - one handler per message
//   dispatch       - SubWndProc
#include "hall/rooms/SubWndProc.h"

#include <cstdio>
#include <functional>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_LoadDown.h"
#include "hall/rooms/Mod_ProcessHelpers.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "hall/windows/clsInterFace.h"
#include "platform/Clock.h"
#include "platform/WindowMessageBus.h"

platform::WndProc lngPrevWndProc;

namespace {

constexpr const char* kModule = "Mod_DEs";

// Limits the "table full" error to one log line per hall session; the session reset below clears
// it.
bool launchTableFullLogged = false;

// The registration runs during static initialisation, and the lambda runs at each HallSession
// reset. It forgets the previous window procedure and re-arms the one-time log.
const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    lngPrevWndProc = nullptr;
    launchTableFullLogged = false;
});

}  // namespace

// ---- launcher table -----------------------------------------------------------------------------

int32_t LaunchWndOf(int32_t gid) {
    // Entry 0 is skipped, so index 0 can mean "none". When several entries carry the same game,
    // the first match wins.
    for (size_t i = 1; i < LaunchWndList.size(); ++i)
        if (LaunchWndList[i].Gid == gid) return static_cast<int32_t>(i);
    return 0;
}

int32_t LaunchWndHandle(int32_t gid) {
    const int32_t i = LaunchWndOf(gid);
    return i > 0 ? LaunchWndList[static_cast<size_t>(i)].hWnd : 0;
}

void ForgetLaunchWnd(int32_t gid) {
    // The emptied entry is the kind that AnnounceLaunchWnd's second loop takes again for the next
    // new game.
    if (const int32_t i = LaunchWndOf(gid)) LaunchWndList[static_cast<size_t>(i)] = LaunchWndInfo{};
}

void AnnounceLaunchWnd(int32_t gid, int32_t hWnd) {
    // A game that already has an entry only has its window handle replaced, so a relaunched
    // launcher does not take a second entry.
    if (const int32_t i = LaunchWndOf(gid)) {
        LaunchWndList[static_cast<size_t>(i)].hWnd = hWnd;
        return;
    }
    for (size_t i = 1; i < LaunchWndList.size(); ++i) {
        if (LaunchWndList[i].Gid != 0 || LaunchWndList[i].hWnd != 0) continue;
        // The brace order matches the entry's fields, handle first and then game.
        LaunchWndList[i] = {hWnd, gid};
        return;
    }
    // Appending is allowed while the size is at most 256, so a full table is element 0 plus 256
    // entries. After that, announcements are dropped and only the first one is logged.
    if (LaunchWndList.size() <= kLaunchWndLimit) {
        LaunchWndList.push_back({hWnd, gid});
        return;
    }
    if (launchTableFullLogged) return;
    launchTableFullLogged = true;
    LogError(RuntimeError(kErrSubscript, "launcher table full: window of game " + std::to_string(gid) + " not kept"),
             "SubWndProc", kModule);
}

void PostLaunchCommand(int32_t hWnd, int32_t gid, int32_t command) {
    platform::WindowMessageBus::Current().PostMessage(hWnd, kLaunchCommand, gid, command);
}

// ---- messages -----------------------------------------------------------------------------------

namespace {

LoadDownInfo* Slot(int32_t index) {
    // Index 0 (no current download), negative indices and indices past the end all give null.
    if (index <= 0 || index >= static_cast<int32_t>(myinfo.LoadDownList.size())) return nullptr;
    return &myinfo.LoadDownList[static_cast<size_t>(index)];
}

// The first in-use slot of the game; 0 when none.
int32_t QueuedSlot(int32_t gid) {
    for (size_t i = 1; i < myinfo.LoadDownList.size(); ++i)
        if (myinfo.LoadDownList[i].InUse != 0 && myinfo.LoadDownList[i].Gid == gid) return static_cast<int32_t>(i);
    return 0;
}

// Tells the game's launcher to start, or starts one for slot index when none
// announced itself; a launcher that cannot be started hands the queue on.
void StartOrCommand(int32_t gid, int32_t index) {
    // A launcher that has already announced itself gets the start command. Otherwise one is
    // started for the slot, and while the hall is exiting (bExitPending) a failure does not move
    // the queue on.
    if (const int32_t window = LaunchWndHandle(gid)) return PostLaunchCommand(window, gid, kCommandStart);
    if (!StartQueuedLauncher(index, "SubWndProc") && !bExitPending) StartNextLoadDown();
}

// Frees every slot of the game; the name of the last one freed ("" when none).
std::string FreeGame(int32_t gid) {
    std::string name;
    // Every slot of the game is freed, not just the first; the name returned is read from the last
    // match.
    for (size_t i = 1; i < myinfo.LoadDownList.size(); ++i) {
        if (myinfo.LoadDownList[i].Gid != gid) continue;
        FreeLoadDown(static_cast<int32_t>(i));
        name = myinfo.LoadDownList[i].GameName;
    }
    return name;
}

// The box, when it exists and its Tag is this game's id.
FormInfo* BoxOf(int32_t gid, bool mustBeVisible) {
    FormInfo* box = LoadDownShowWindow(false);
    // The box's Tag holds the game id as decimal text (OnSize writes it), so this comparison is
    // textual.
    if (box == nullptr || box->Form->Tag != std::to_string(gid)) return nullptr;
    if (mustBeVisible && !box->Form->Visible()) return nullptr;
    return box;
}

void Raise(int16_t index, const FormInfo& f) {
    // Moves the form to its stored layout position and records "Form<index>" as the selected name.
    objInterFace.ControlMove(index, f.LayoutLeft, f.LayoutTop);
    SelectName = "Form" + std::to_string(index);
}

void AskToDownload(int32_t gid) {
    FormInfo* query = LoadDownQueryWindow(true);
    if (query == nullptr) return;
    // The query's Tag packs its context as "1:gid:room name:room id:folder", separated by colons.
    query->Form->Tag = "1:" + std::to_string(gid) + ":" + myinfo.GameRoomName + ":" +
                       std::to_string(myinfo.GameRoomid) + ":" + myinfo.GameFolder;
    query->Form->Visible(true);
    const bool present = Is_File_Exist(strGamesDir + myinfo.GameFolder + "/" + myinfo.GameExe, myinfo.GameExe);
    // Says the game "needs updating" when its exe already exists in the game folder, and "is not
    // installed" otherwise.
    At(query->Labels, 1)->caption(myinfo.GameRoomName + (present ? "需要更新，是否下载？" : "未安装，是否下载？"));
    // Button 1's Tag records the time at which the query was shown.
    At(query->Buttons, 1)->Tag = std::to_string(platform::Clock::Now());
    Raise(FormIndexLoadDownQuery, *query);
    FormInfo* box = LoadDownShowWindow(false);
    // The progress box is hidden only when it shows this game; here the id is compared as a
    // number.
    if (box != nullptr && box->Form->Visible() && num::ValLong(box->Form->Tag) == gid) {
        box->Form->Visible(false);
        box->Form->Tag.clear();
    }
}

void OnNeed(int32_t gid) {
    const int32_t current = myinfo.CurloadDown;
    // When the current slot already belongs to this game, the download goes ahead there.
    if (current > 0) {
        if (const LoadDownInfo* e = Slot(current); e != nullptr && e->InUse != 0 && e->Gid == gid)
            return StartOrCommand(gid, current);
    }
    // For example, with current slot 3 holding game 5 and game 8 queued at slot 6, slot 3 is freed
    // and slot 6 is started.
    if (const int32_t found = QueuedSlot(gid)) {
        // A download registered for another game (or a freed slot) gives way.
        if (current != 0) FreeLoadDown(current);
        return StartOrCommand(gid, found);
    }
    // A game with no queued slot leads to a download prompt only if it is the game being entered;
    // other games are ignored.
    if (gid == myinfo.GameId) AskToDownload(gid);
}

std::string ErrorText(int32_t code) {
    // In order: bad parameters, network connection failed, repeated attempts failed, blocked from
    // the network by a firewall, not enough disk space, file in use. Any other code reads as
    // unknown.
    switch (code) {
        case 0: return "参数错误";
        case 1: return "网络连接失败";
        case 2: return "多次尝试失败";
        case 3: return "自身被防火墙类软件阻止访问网络";
        case 4: return "硬盘空间不足";
        case 5: return "文件对象正在运行中";
        default: return "未知";
    }
}

void OnError(int32_t gid, int32_t code) {
    ForgetLaunchWnd(gid);
    const std::string name = FreeGame(gid);
    // With no slot for the game, the name is empty and the message starts with "download error".
    ShowRoomMsg(name + "下载出错：" + ErrorText(code));
    if (!bExitPending) StartNextLoadDown();
}

void OnSize(int32_t gid, int64_t size) {
    int32_t found = 0;
    const int64_t now = platform::Clock::Now();
    // Each in-use slot of the game takes the size and becomes current, so the last match wins. The
    // activity and start times are set to now, and the probe time is cleared.
    for (size_t i = 1; i < myinfo.LoadDownList.size(); ++i) {
        LoadDownInfo& e = myinfo.LoadDownList[i];
        if (e.InUse == 0 || e.Gid != gid) continue;
        e.FileSize = size;
        found = static_cast<int32_t>(i);
        myinfo.CurloadDown = static_cast<int16_t>(i);
        myinfo.LoadDownActiveTime = now;
        myinfo.LoadDownProbeTime = 0;
        myinfo.LoadDownStartTime = now;
    }
    if (found == 0) return;
    FormInfo* box = LoadDownShowWindow(true);
    if (box == nullptr) return;
    const LoadDownInfo& e = myinfo.LoadDownList[static_cast<size_t>(found)];
    ShowLoadDownFrame(*box, 0);
    box->Form->Tag = std::to_string(gid);
    At(box->Labels, 1)->caption(e.GameName);
    UI_clsProgressBar& bar = *At(box->ProgressBars, 1);
    bar.Max(e.FileSize);
    bar.Value(0);
    UI_clsButton& cancel = *At(box->Buttons, 1);
    cancel.Visible = true;
    const int32_t window = LaunchWndHandle(gid);
    // With no announced launcher, the function stops here: the box is filled in, but it is not
    // made visible and the cancel button's Tag stays unset.
    if (window == 0) return;
    // The cancel button keeps the launcher's window handle.
    cancel.Tag = std::to_string(window);
    box->Form->Visible(true);
    Raise(FormIndexLoadDownShow, *box);
}

void OnProgress(int32_t gid, int64_t amount) {
    // Activity is refreshed even when no box shows this game.
    myinfo.LoadDownActiveTime = platform::Clock::Now();
    if (FormInfo* box = BoxOf(gid, true)) At(box->ProgressBars, 1)->Value(amount);
}

void OnPhase(int32_t gid, int32_t percent) {
    myinfo.LoadDownActiveTime = platform::Clock::Now();
    FormInfo* box = BoxOf(gid, true);
    if (box == nullptr) return;
    // The second phase shows frame 1 with a 0..100 bar and no cancel button.
    ShowLoadDownFrame(*box, 1);
    UI_clsProgressBar& bar = *At(box->ProgressBars, 1);
    bar.Max(100);
    bar.Value(percent);
    At(box->Buttons, 1)->Visible = false;
}

void OnHeartbeat(int32_t gid, int32_t window) {
    // The echo is skipped when the window given is the main window itself, so the hall never posts
    // the heartbeat back to itself.
    if (window != MainWindow().hWnd())
        platform::WindowMessageBus::Current().PostMessage(window, kLaunchHeartbeat, gid, window);
    const LoadDownInfo* e = Slot(myinfo.CurloadDown);
    // Only a heartbeat from the game of the current download counts as activity.
    if (e == nullptr || e->Gid != gid) return;
    // An answer, to the probe too, keeps the download alive.
    myinfo.LoadDownActiveTime = platform::Clock::Now();
    myinfo.LoadDownProbeTime = 0;
}

// The first hexadecimal digit of the result, upper case.
char ResultDigit(int32_t lParam) {
    char digits[16];
    // The value is printed as unsigned hex: 0x1A gives "1A" and 1 gives "1", both '1'; 0x21 gives
    // '2'. Sixteen bytes hold all eight digits plus the terminator.
    std::snprintf(digits, sizeof digits, "%X", static_cast<uint32_t>(lParam));
    return digits[0];
}

void OnFinished(int32_t gid, int32_t result) {
    ForgetLaunchWnd(gid);
    // The box is hidden whether or not it is visible, as long as it belongs to this game.
    if (FormInfo* box = BoxOf(gid, false)) {
        box->Form->Visible(false);
        box->Form->Tag.clear();
    }
    const std::string name = FreeGame(gid);
    if (bExitPending) return;
    // For another game, the result is only reported. For the game being entered, the room is
    // entered, unless Exitproc returns true for its exe, in which case the player is told to leave
    // the running game first.
    if (ResultDigit(result) == '1') {
        if (gid != myinfo.GameId) ShowRoomMsg(name + "下载完毕");
        else if (!myinfo.GameExe.empty() && Exitproc(myinfo.GameExe))
            ShowRoomMsg("您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！！");
        else if (!myinfo.GameExe.empty()) SendEnterRoom(myinfo.GameRoomid);
    }
    // The next queued download starts whatever the result was; only a pending exit stops it.
    StartNextLoadDown();
}

}  // namespace

// ---- dispatch -----------------------------------------------------------------------------------

int32_t SubWndProc(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    // Each handled message runs inside TrapStep and returns 0.
    auto handle = [](const std::function<void()>& handler) {
        TrapStep("SubWndProc", kModule, handler);
        return 0;
    };
    switch (msg) {
        case kLaunchWindow: return handle([&] { AnnounceLaunchWnd(wParam, lParam); });
        // 0x507 is the hall's own command to launchers: it is consumed here and not passed to the
        // previous procedure.
        case kLaunchCommand: return 0;
        case kLaunchNeed: return handle([&] { OnNeed(wParam); });
        case kLaunchError: return handle([&] { OnError(wParam, lParam); });
        // A size and an amount are counts: lParam's 32 bits read unsigned.
        case kLaunchSize: return handle([&] { OnSize(wParam, static_cast<uint32_t>(lParam)); });
        case kLaunchProgress: return handle([&] { OnProgress(wParam, static_cast<uint32_t>(lParam)); });
        case kLaunchPhase: return handle([&] { OnPhase(wParam, lParam); });
        case kLaunchHeartbeat: return handle([&] { OnHeartbeat(wParam, lParam); });
        case kLaunchFinished: return handle([&] { OnFinished(wParam, lParam); });
        // Any message without a case here, including 0x503 and 0x508, goes to the procedure that
        // SubWndProc replaced.
        default: return platform::CallWindowProc(lngPrevWndProc, hWnd, msg, wParam, lParam);
    }
}
