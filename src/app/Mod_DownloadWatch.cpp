/*
 * Watches the current download once it has a start time and a current index. After more than
 * kSilenceMs without activity, it posts a heartbeat probe to that game's launcher window and
 * stamps LoadDownProbeTime. While that stamp is set, later calls wait up to kProbeAnswerMs. After
 * that they free the download and start the next queued one.
 */
#include "app/Mod_DownloadWatch.h"

#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_LoadDown.h"
#include "hall/rooms/SubWndProc.h"
#include "hall/windows/Mod_Form.h"
#include "platform/Clock.h"
#include "platform/WindowMessageBus.h"

namespace {

constexpr int64_t kSilenceMs = 15000;
constexpr int64_t kProbeAnswerMs = 3000;

}  // namespace

void CheckLoadDown() {
    if (myinfo.LoadDownStartTime <= 0 || myinfo.CurloadDown <= 0) return;
    const int64_t t = platform::Clock::Now();
    const int16_t c = myinfo.CurloadDown;
    if (myinfo.LoadDownProbeTime > 0) {
        if (t - myinfo.LoadDownProbeTime <= kProbeAnswerMs) return;
        // Nothing is shown: the launcher stays known and the box as it is.
        FreeLoadDown(c);
        StartNextLoadDown();
        return;
    }
    if (t - myinfo.LoadDownActiveTime <= kSilenceMs) return;
    // An index past the list's end means there is nothing to probe. The call returns and leaves
    // both stamps unchanged.
    if (c >= static_cast<int16_t>(myinfo.LoadDownList.size())) return;
    const int32_t gid = myinfo.LoadDownList[static_cast<size_t>(c)].Gid;
    const int32_t window = LaunchWndHandle(gid);
    // With no launcher window the silence stamp is not renewed, so every later call tries again.
    if (window == 0) return;
    myinfo.LoadDownActiveTime = t;
    platform::WindowMessageBus::Current().PostMessage(window, kLaunchHeartbeat, gid, MainWindow().hWnd());
    myinfo.LoadDownProbeTime = t;
}
