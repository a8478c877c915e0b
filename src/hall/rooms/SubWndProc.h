// The main window's procedure for the launcher's window messages.
//
// For now it passes every message on to the procedure it replaced; the
// launcher protocol comes with the download queue.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"

// The main window's procedure before SubWndProc took its place (start-up
// sets it when it installs SubWndProc).
extern platform::WndProc lngPrevWndProc;

int32_t SubWndProc(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);
