// The per-frame choice of the active window and the keyboard focus, and the
// controls of window-table entry 0, which belong to no window.
#pragma once

#include <cstdint>

// Runs inside the render pass before the hall's dispatch: keeps the focus on
// one text box (the first focused one of an active window, from the top),
// marks the shown window under the pointer active (the captured one while a
// press lasts), and hit-tests and draws entry 0's controls. Each step traps
// its own failure and the next runs.
void ControlRender(int32_t& x, int32_t& y, bool& IsClick, bool& MouseDown);
