// Top-level windows of other processes on the display of $DISPLAY, seen and
// closed as a window manager does.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace app_test {

struct XWindow {
    unsigned long id = 0;
    std::string caption;  // _NET_WM_NAME (UTF-8)
};

// A mapped top-level window of process pid (its _NET_WM_PID); none when there
// is no such window or no display.
std::optional<XWindow> WindowOfProcess(pid_t pid);

// Sends WM_DELETE_WINDOW, as a window manager's close button does; false
// without a display.
bool AskWindowToClose(unsigned long id);

}  // namespace app_test
