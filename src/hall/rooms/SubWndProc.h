// The main window's procedure for the launcher's window messages, and the
// table of the launcher windows that announced themselves.
//
// The launcher (launch.exe, one run per game) and the hall post each other
// messages whose wParam is the game id. The hall handles 0x500 to 0x509 and
// 0x600 and passes every other message to the procedure it replaced.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"

// The main window's procedure before SubWndProc took its place (start-up
// sets it when it installs SubWndProc).
extern platform::WndProc lngPrevWndProc;

// The launcher's messages (L = from the launcher, H = from the hall).
enum LaunchMessage : uint32_t {
    kLaunchWindow = 0x500,    // L: lParam is the launcher's window
    kLaunchSize = 0x501,      // L: a download starts; lParam its size
    kLaunchProgress = 0x502,  // L: lParam the amount done
    kLaunchPhase = 0x504,     // L: second phase, lParam 0 to 100
    kLaunchFinished = 0x505,  // L: first hex digit of lParam: 1 ready, other nothing
    kLaunchNeed = 0x506,      // L: the game must be downloaded
    kLaunchCommand = 0x507,   // H: lParam 1 start, 2 do not download now
    kLaunchHeartbeat = 0x509, // both: echoed to the window in lParam
    kLaunchError = 0x600,     // L: lParam the error code
};
enum LaunchCommand : int32_t { kCommandStart = 1, kCommandWait = 2 };

// Announced windows are kept in LaunchWndList (Mod_RoomData.h); a forgotten
// entry (handle and game 0) is taken again by the next new game, and the
// table holds at most this many entries after element 0.
constexpr size_t kLaunchWndLimit = 256;

// Index of the first entry serving the game; 0 when none.
int32_t LaunchWndOf(int32_t gid);
// The launcher window of the game; 0 when none.
int32_t LaunchWndHandle(int32_t gid);
// Forgets the first entry serving the game.
void ForgetLaunchWnd(int32_t gid);
// Records the window announced for a game (0x500).
void AnnounceLaunchWnd(int32_t gid, int32_t hWnd);
// Posts 0x507 with the command; the result is not looked at.
void PostLaunchCommand(int32_t hWnd, int32_t gid, int32_t command);

int32_t SubWndProc(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);
