// Download queue and download windows.
//
//   windows   - the question and the box, the box's background frames
//   queue     - freeing a slot, the next queued game and its launcher
//   question  - loadDownQuery_ButtonClick
//   box       - LoadDownShow_ButtonClick
#include "hall/rooms/Mod_LoadDown.h"

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/mod_RAzozodOz.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_ProcessHelpers.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/SubWndProc.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_CreateForm.h"
#include "hall/windows/Mod_Form.h"
#include "platform/Clock.h"
#include "platform/ProcessService.h"
#include "platform/WindowMessageBus.h"

namespace {

constexpr const char* kModule = "Mod_Room";

int32_t boxFrame = -1;  // background frame the download box shows

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { boxFrame = -1; });

FormInfo* Existing(int16_t index) {
    if (index <= 0 || index >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return &FormTable[static_cast<size_t>(index)];
}

void Close(FormInfo& f) {
    f.Form->Visible(false);
    f.Form->Tag.clear();
}

}  // namespace

// ---- windows ------------------------------------------------------------------------------------

FormInfo* LoadDownQueryWindow(bool build) {
    if (build && Existing(FormIndexLoadDownQuery) == nullptr) Create_loadDownQuery();
    return Existing(FormIndexLoadDownQuery);
}

FormInfo* LoadDownShowWindow(bool build) {
    if (build && Existing(FormIndexLoadDownShow) == nullptr) Create_LoadDownShow();
    return Existing(FormIndexLoadDownShow);
}

void ShowLoadDownFrame(FormInfo& box, int32_t frame) {
    // Each progress report of the second phase asks again: the pictures are
    // fetched only when the frame changes.
    if (frame == boxFrame) return;
    boxFrame = frame;
    // A picture without that frame leaves the background as it was.
    EnginePicture raw = GetPictureRaw(2, 14);
    if (frame < 0 || frame >= static_cast<int32_t>(raw.Bitmaps.size())) return;
    box.Form->RenderToFormEx(raw.Bitmaps[static_cast<size_t>(frame)], 0, 0, true);
    const EnginePicture picture = GetPicture(2, 14);
    const auto f = static_cast<size_t>(frame);
    if (f >= picture.Textures.size() || f >= picture.Width.size() || f >= picture.Height.size()) return;
    box.Form->LoadPicFormTexture(picture.Textures[f], static_cast<int32_t>(picture.Width[f]),
                                 static_cast<int32_t>(picture.Height[f]), 0, 0);
}

// ---- queue --------------------------------------------------------------------------------------

void FreeLoadDown(int32_t index) {
    if (index > 0 && index < static_cast<int32_t>(myinfo.LoadDownList.size())) {
        LoadDownInfo& e = myinfo.LoadDownList[static_cast<size_t>(index)];
        e.InUse = 0;
        e.Gid = 0;
        e.LauncherPid = 0;
    }
    if (index != myinfo.CurloadDown) return;
    myinfo.CurloadDown = 0;
    myinfo.LoadDownStartTime = 0;
    myinfo.LoadDownProbeTime = 0;
}

int16_t GetNextLoaddownIndex() {
    auto& list = myinfo.LoadDownList;
    size_t candidate = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].InUse == 0) continue;
        if (list[i].Gid <= 0) {
            list[i].InUse = 0;
            continue;
        }
        if (candidate == 0 || list[i].QueueTime < list[candidate].QueueTime) candidate = i;
    }
    return static_cast<int16_t>(candidate);
}

QueuedLauncher LauncherOf(const LoadDownInfo& entry) {
    // The process is asked by its id, which stays valid for the question
    // whether or not its end has been collected; the window by its handle.
    const bool ended =
        entry.LauncherPid > 0 && !platform::ProcessService::Current().ProcessRunning(static_cast<pid_t>(entry.LauncherPid));
    if (const int32_t window = LaunchWndHandle(entry.Gid))
        return !ended && platform::WindowMessageBus::Current().WindowExists(window) ? QueuedLauncher::AtWork
                                                                                     : QueuedLauncher::Gone;
    if (entry.LauncherPid > 0) return ended ? QueuedLauncher::Gone : QueuedLauncher::Starting;
    return QueuedLauncher::None;
}

namespace {

bool DownloadCurrent() {
    const int32_t current = myinfo.CurloadDown;
    return current > 0 && current < static_cast<int32_t>(myinfo.LoadDownList.size()) &&
           myinfo.LoadDownList[static_cast<size_t>(current)].InUse != 0;
}

// Whether a queued game other than `except` has a launcher starting or at work.
bool QueuedLauncherAtWork(const LoadDownInfo* except) {
    for (const LoadDownInfo& e : myinfo.LoadDownList) {
        if (e.InUse == 0 || &e == except) continue;
        const QueuedLauncher state = LauncherOf(e);
        if (state == QueuedLauncher::Starting || state == QueuedLauncher::AtWork) return true;
    }
    return false;
}

// Frees each queued game whose launcher has ended (its window or its process
// gone), the current download too, with one log line each; the download box
// showing such a game closes.
void ForgetGamesOfGoneLaunchers(std::string_view procedure) {
    auto& list = myinfo.LoadDownList;
    for (size_t i = 1; i < list.size(); ++i) {
        const LoadDownInfo& e = list[i];
        if (e.InUse == 0 || LauncherOf(e) != QueuedLauncher::Gone) continue;
        const int32_t gid = e.Gid;
        const std::string what = static_cast<int32_t>(i) == myinfo.CurloadDown
                                     ? " ended during its download; the download is dropped"
                                 : LaunchWndHandle(gid) != 0
                                     ? " ended before its download began; the game is no longer queued"
                                     : " ended before it announced its window; the game is no longer queued";
        LogError(RuntimeError(kErrObjectNotSet, "launcher of game " + std::to_string(gid) + what), procedure, kModule);
        ForgetLaunchWnd(gid);
        FreeLoadDown(static_cast<int32_t>(i));
        FormInfo* box = LoadDownShowWindow(false);
        if (box != nullptr && box->Form->Tag == std::to_string(gid)) Close(*box);
    }
}

}  // namespace

bool StartQueuedLauncher(int32_t index, std::string_view procedure) {
    if (index <= 0 || index >= static_cast<int32_t>(myinfo.LoadDownList.size())) return false;
    LoadDownInfo& e = myinfo.LoadDownList[static_cast<size_t>(index)];
    e.LauncherPid = StartLauncher(e.GameDir, e.Gid, procedure);
    if (e.LauncherPid > 0) return true;
    // Its place goes to the next game; StartLauncher logged why.
    FreeLoadDown(index);
    return false;
}

void MoveQueueOn(std::string_view procedure) {
    ForgetGamesOfGoneLaunchers(procedure);
    // One download at a time: the current one, or a queued game whose
    // launcher is starting or at work, keeps the queue waiting.
    if (DownloadCurrent() || QueuedLauncherAtWork(nullptr) || !Is_File_Exist(strLaunchExe, "launch.exe")) return;
    for (int16_t index = GetNextLoaddownIndex(); index > 0; index = GetNextLoaddownIndex())
        if (StartQueuedLauncher(index, procedure)) return;
}

void StartNextLoadDown() { MoveQueueOn("StartNextLoadDown"); }

// ---- question -----------------------------------------------------------------------------------

namespace {

// Takes the first free slot, or a new one at the end.
LoadDownInfo& TakeSlot() {
    auto& list = myinfo.LoadDownList;
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].InUse == 0) return list[i];
    list.emplace_back();
    return list.back();
}

void Queue(const std::vector<std::string>& parts) {
    LoadDownInfo& e = TakeSlot();
    e.InUse = -1;
    e.LoadType = static_cast<uint8_t>(num::ValLong(parts[0]));
    e.Gid = num::ValLong(parts[1]);
    e.GameName = parts[2];
    e.Roomid = num::ValField4(parts[3]);
    e.GameDir = parts[4];
    e.QueueTime = platform::Clock::Now();
    e.LauncherPid = 0;
    const int32_t gid = e.Gid;
    const int32_t window = LaunchWndHandle(gid);
    if (window == 0) return;
    if ((!Exitproc("launch.exe") || myinfo.CurloadDown == 0) && !QueuedLauncherAtWork(&e)) {
        PostLaunchCommand(window, gid, kCommandStart);
        return;
    }
    // Another download runs, or another queued game's launcher is at work:
    // this launcher ends, and a new one starts the game when its turn comes.
    PostLaunchCommand(window, gid, kCommandWait);
    ForgetLaunchWnd(gid);
}

void Decline(int32_t gid) {
    const int32_t window = LaunchWndHandle(gid);
    if (window == 0) return;
    if (Exitproc("launch.exe")) PostLaunchCommand(window, gid, kCommandWait);
    ForgetLaunchWnd(gid);
}

}  // namespace

void loadDownQuery_ButtonClick(int16_t bindex) {
    TrapStep("loadDownQuery_ButtonClick", kModule, [&] {
        FormInfo* query = LoadDownQueryWindow(false);
        if (query == nullptr) return;
        const std::string tag = query->Form->Tag;
        if (!tag.empty()) {
            const std::vector<std::string> parts = text::Split(tag, ":");
            if (parts.size() >= 5 && bindex == 1) Queue(parts);
            else if (parts.size() >= 5 && bindex == 3) Decline(num::ValLong(parts[1]));
        }
        Close(*query);
        At(query->Buttons, 1)->Tag.clear();
    });
}

// ---- box ----------------------------------------------------------------------------------------

void LoadDownShow_ButtonClick(int16_t bindex) {
    TrapStep("LoadDownShow_ButtonClick", kModule, [&] {
        FormInfo* box = LoadDownShowWindow(false);
        if (box == nullptr) return;
        const int32_t gid = num::ValLong(box->Form->Tag);
        if (gid <= 0) return Close(*box);
        if (bindex != 1) return;
        ForgetLaunchWnd(gid);
        for (size_t i = 1; i < myinfo.LoadDownList.size(); ++i) {
            if (myinfo.LoadDownList[i].Gid != gid) continue;
            FreeLoadDown(static_cast<int32_t>(i));
            break;
        }
        const int32_t window = num::ValLong(At(box->Buttons, 1)->Tag);
        if (window > 0) PostLaunchCommand(window, gid, kCommandWait);
        Close(*box);
        if (!bExitPending) StartNextLoadDown();
    });
}

void InstallLoadDownHooks() {
    HallHooks.loadDownQuery_ButtonClick = loadDownQuery_ButtonClick;
    HallHooks.LoadDownShow_ButtonClick = LoadDownShow_ButtonClick;
}
