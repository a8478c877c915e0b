// Window handles: positive 31-bit numbers that stand for the program's SDL
// windows. Handles are unique across processes (the process id is part of
// them), so a handle can name a window in a message sent by another program.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace platform {

// Gives the window a new handle. A window registered twice keeps its handle.
int32_t RegisterWindow(SDL_Window* window);
// A new handle for a window that is not an SDL window (0 when none is left).
int32_t ReserveHandle();
// Forgets the handle; unknown handles are ignored.
void UnregisterWindow(int32_t handle);
// The window behind a handle, nullptr when the handle is unknown.
SDL_Window* WindowFromHandle(int32_t handle);
// The handle of a registered window, 0 when it has none.
int32_t HandleFromWindow(SDL_Window* window);

}  // namespace platform
