#include "hall/rooms/SubWndProc.h"

#include "base/GameGlobals.h"

int32_t SubWndProc(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    return platform::CallWindowProc(lngPrevWndProc, hWnd, msg, wParam, lParam);
}
