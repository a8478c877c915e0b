// The per-frame choice of the active window and the keyboard focus, and the
// window-less controls. For now it settles nothing: no hall window exists
// before the hall is built.
#pragma once

#include <cstdint>

void ControlRender(int32_t& x, int32_t& y, bool& click, bool& buttonDown);
