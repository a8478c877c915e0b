// The main window's procedure for the launcher's window messages.
//
// For now it passes every message on to the procedure it replaced; the
// launcher protocol comes with the download queue.
#pragma once

#include <cstdint>

int32_t SubWndProc(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);
