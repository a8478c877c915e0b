// The toolkit's hook in front of the main window's procedure: size limits,
// Enter and Esc key-ups passed on only after their key-down, and mouse-wheel
// notches turned into the wheel fields of UIState.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"

constexpr uint32_t WM_GETMINMAXINFO = 36;

// The size record of a WM_GETMINMAXINFO request.
struct MINMAXINFO {
    int32_t ReservedX = 0, ReservedY = 0;
    int32_t MaxSizeX = 0, MaxSizeY = 0;
    int32_t MaxPositionX = 0, MaxPositionY = 0;
    int32_t MinTrackSizeX = 0, MinTrackSizeY = 0;
    int32_t MaxTrackSizeX = 0, MaxTrackSizeY = 0;
};

// lParam is 32-bit, too narrow for an address: a size request carries a
// number registered for its record until released.
int32_t MinMaxInfoParam(MINMAXINFO* info);
MINMAXINFO* MinMaxInfoFromParam(int32_t lParam);
void ReleaseMinMaxInfoParam(int32_t lParam);

// Installs UIWindowProc as the window's outermost procedure; the replaced one
// is kept and receives every message passed on.
void HookWindow(int32_t hWnd);
// Puts the replaced procedure back.
void UnhookWindow(int32_t hWnd);
int32_t UIWindowProc(int32_t hWnd, uint32_t message, int32_t wParam, int32_t lParam);

// Minimum and maximum window sizes (0 for a maximum: the screen's size),
// answered to size requests and applied to the window.
void SetWindowSizeLimits(int32_t hWnd, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
void HookSizeLimits(int32_t hWnd);
void ClearWindowSizeLimits(int32_t hWnd);
void UnhookSizeLimits(int32_t hWnd);

int16_t GetHiWord(int32_t v);
int16_t GetLoWord(int32_t v);

// Screen to client coordinates of a window (its client area's screen origin
// subtracted); unchanged for an unknown window.
void ScreenToClient(int32_t hWnd, int32_t& x, int32_t& y);
