// The other process of the caption-registry test: shows a minimised " Lumvex"
// window and exits with 0 once something restored it, 1 when nothing did
// within 20 seconds or no window could be made.
#include <chrono>

#include "platform/WindowSystem.h"
#include "platform/WindowThreadPump.h"

int main() {
    using namespace platform;
    WindowThreadPump pump;
    Window* w = WindowSystem::Get().CreateWindow({"", 200, 100, true, false});
    if (!w) return 1;
    w->SetVisible(true);
    w->SetWindowState(1);
    w->SetCaption(" Lumvex");  // findable only once minimised
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (w->WindowState() == 1 && std::chrono::steady_clock::now() < end) {
        pump.WaitMsg(20);
        pump.DoEvents();
    }
    return w->WindowState() == 0 ? 0 : 1;
}
