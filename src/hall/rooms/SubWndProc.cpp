#include "hall/rooms/SubWndProc.h"

#include "base/ProgramState.h"

platform::WndProc lngPrevWndProc;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { lngPrevWndProc = nullptr; });

}  // namespace

int32_t SubWndProc(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    return platform::CallWindowProc(lngPrevWndProc, hWnd, msg, wParam, lParam);
}
