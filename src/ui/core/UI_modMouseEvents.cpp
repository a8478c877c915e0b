/*
 * Sits in a window's message path as UIWindowProc: it records Enter, Esc and wheel input in
 * UIState, answers size requests from the stored limits, and passes every other message to the
 * saved previous procedure. Hooking swaps the window's procedure and keeps the old one in UIState
 * so that unhooking can put it back. Message parameters are 32-bit integers, so size-request
 * records travel as numbered ids in a process-wide map: MinMaxInfoParam creates an id, the
 * procedure looks it up, and the caller releases it. The map holds pointers it does not own and is
 * cleared on a UiCore state reset.
 */
#include "ui/core/UI_modMouseEvents.h"

#include <SDL.h>

#include <map>

#include "base/ProgramState.h"
#include "ui/core/UI_clsInit.h"

using platform::WindowSystem;

// ---- size-request records ----------------------------------------------------------

namespace {

std::map<int32_t, MINMAXINFO*>& MinMaxRecords() {
    static std::map<int32_t, MINMAXINFO*> records;
    return records;
}

const bool kStateReset = RegisterStateReset(StateLayer::UiCore, [] { MinMaxRecords().clear(); });

int32_t PassOn(int32_t hWnd, uint32_t message, int32_t wParam, int32_t lParam) {
    // Messages go to UIState.PrevProc, the procedure saved by HookWindow.
    return platform::CallWindowProc(UIState.PrevProc, hWnd, message, wParam, lParam);
}

}  // namespace

int32_t MinMaxInfoParam(MINMAXINFO* info) {
    static int32_t next = 0;
    // Ids count 1, 2 and so on and wrap from 0x7FFFFFFF back to 1, so 0 and negative ids are never
    // issued; a wrapped id replaces any record still stored under it.
    next = next >= 0x7FFFFFFF ? 1 : next + 1;
    MinMaxRecords()[next] = info;
    return next;
}

MINMAXINFO* MinMaxInfoFromParam(int32_t lParam) {
    auto it = MinMaxRecords().find(lParam);
    // An unknown id gives nullptr, which the procedure treats as having no record to fill.
    return it == MinMaxRecords().end() ? nullptr : it->second;
}

// The caller releases each id once the message is handled; erasing an unknown id does nothing.
void ReleaseMinMaxInfoParam(int32_t lParam) { MinMaxRecords().erase(lParam); }

// ---- hook ------------------------------------------------------------------------------

void HookWindow(int32_t hWnd) {
    // An unknown handle is ignored and PrevProc keeps its value.
    if (platform::Window* w = WindowSystem::Get().FromHandle(hWnd)) UIState.PrevProc = w->SetWindowProc(UIWindowProc);
}

void UnhookWindow(int32_t hWnd) {
    if (platform::Window* w = WindowSystem::Get().FromHandle(hWnd)) w->SetWindowProc(UIState.PrevProc);
}

int32_t UIWindowProc(int32_t hWnd, uint32_t message, int32_t wParam, int32_t lParam) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            // A MinTrackWidth of 0 means no limits are set; the request is then answered with 0
            // and the record is left untouched.
            if (UIState.MinTrackWidth != 0) {
                if (MINMAXINFO* info = MinMaxInfoFromParam(lParam)) {
                    info->MinTrackSizeX = UIState.MinTrackWidth;
                    info->MinTrackSizeY = UIState.MinTrackHeight;
                    info->MaxTrackSizeX = UIState.MaxTrackWidth;
                    info->MaxTrackSizeY = UIState.MaxTrackHeight;
                }
            }
            // Size requests are not forwarded, so the previous procedure never sees them.
            return 0;
        }
        case platform::WM_KEYDOWN:
            // 13 and 27 are the key codes for Enter and Esc.
            if (wParam == 13) UIState.EnterDown = true;
            if (wParam == 27) UIState.EscDown = true;
            return PassOn(hWnd, message, wParam, lParam);
        case platform::WM_KEYUP:
            // An Enter or Esc whose key-down went to another window is dropped.
            if ((wParam == 13 && !UIState.EnterDown) || (wParam == 27 && !UIState.EscDown)) return 0;
            // Any key-up that gets through clears both flags, so after Enter down and another
            // key's key-up, the later Enter key-up is dropped.
            UIState.EnterDown = false;
            UIState.EscDown = false;
            return PassOn(hWnd, message, wParam, lParam);
        case platform::WM_MOUSEWHEEL: {
            // The high word of wParam is the signed wheel delta, and the low word holds the
            // held-key flags.
            const int16_t delta = GetHiWord(wParam);
            const int16_t keys = GetLoWord(wParam);
            int32_t x = GetLoWord(lParam), y = GetHiWord(lParam);
            // WheelWay is true for a negative delta, e.g. wParam 0xFF880000 gives a delta of -120.
            UIState.WheelWay = delta < 0;
            // Wheel positions arrive in screen coordinates and are stored relative to the window.
            ScreenToClient(hWnd, x, y);
            UIState.WheelX = static_cast<float>(x);
            UIState.WheelY = static_cast<float>(y);
            UIState.WheelKeys = keys;
            UIState.MouseWheel = true;
            // The wheel message is consumed and not forwarded.
            return 0;
        }
        default:
            return PassOn(hWnd, message, wParam, lParam);
    }
}

// ---- size limits ----------------------------------------------------------------------------

void HookSizeLimits(int32_t hWnd) {
    if (platform::Window* w = WindowSystem::Get().FromHandle(hWnd)) {
        UIState.PrevProcLimits = w->SetWindowProc(UIWindowProc);
        UIState.HasPrevProcLimits = true;
    }
}

void UnhookSizeLimits(int32_t hWnd) {
    if (!UIState.HasPrevProcLimits) return;
    if (platform::Window* w = WindowSystem::Get().FromHandle(hWnd)) w->SetWindowProc(UIState.PrevProcLimits);
    UIState.PrevProcLimits = nullptr;
    UIState.HasPrevProcLimits = false;
}

void SetWindowSizeLimits(int32_t hWnd, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    // The window is hooked only while no limits are stored, so repeated calls do not hook twice; a
    // minWidth of 0 leaves MinTrackWidth at 0, and the next call hooks again.
    if (UIState.MinTrackWidth == 0) HookSizeLimits(hWnd);
    UIState.MinTrackWidth = minWidth;
    UIState.MinTrackHeight = minHeight;
    // A maximum of 0 stands for the screen size.
    UIState.MaxTrackWidth = maxWidth != 0 ? maxWidth : WindowSystem::Get().ScreenWidth();
    UIState.MaxTrackHeight = maxHeight != 0 ? maxHeight : WindowSystem::Get().ScreenHeight();
    // The window itself keeps to the limits the size request answers with.
    if (platform::Window* w = WindowSystem::Get().FromHandle(hWnd))
        w->SetSizeLimits(UIState.MinTrackWidth, UIState.MinTrackHeight, UIState.MaxTrackWidth,
                         UIState.MaxTrackHeight);
}

// Only the window procedure is restored; the limits stored in UIState stay as they are.
void ClearWindowSizeLimits(int32_t hWnd) { UnhookSizeLimits(hWnd); }

// ---- words and coordinates -------------------------------------------------------------------

int16_t GetHiWord(int32_t v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }
// The result is sign-extended: 0x0000FFFF gives -1.
int16_t GetLoWord(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }

void ScreenToClient(int32_t hWnd, int32_t& x, int32_t& y) {
    platform::Window* w = WindowSystem::Get().FromHandle(hWnd);
    // Without a known window or its SDL window, the coordinates stay unchanged.
    if (!w || !w->Sdl()) return;
    int left = 0, top = 0;
    SDL_GetWindowPosition(w->Sdl(), &left, &top);
    // Subtracts the window position SDL reports: a point at (300, 200) in a window at (100, 50)
    // becomes (200, 150).
    x -= left;
    y -= top;
}
