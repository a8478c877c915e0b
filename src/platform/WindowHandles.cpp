/*
 * Keeps one process-wide map from window handles to SDL windows, with each function taking the
 * lock around its map access. Handles come from MakeHandle through NewHandle, and a reserved
 * handle maps to null.
 */
#include "platform/WindowHandles.h"

#include <unistd.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex gMutex;
std::map<int32_t, SDL_Window*> gWindows;
uint32_t gNext = 0;

// Process id in the upper bits, a per-process sequence in the low 8 bits.
int32_t MakeHandle(uint32_t seq) {
    // With process id 1234 and sequence 3, the handle is (1234 << 8) | 3 = 315907. The id is cut
    // to 22 bits and the result to 31, so handles are never negative.
    const uint32_t pid = static_cast<uint32_t>(getpid()) & 0x3FFFFFu;
    return static_cast<int32_t>(((pid << 8) | (seq & 0xFFu)) & 0x7FFFFFFFu);
}

// Called with the lock held.
int32_t NewHandle(SDL_Window* window) {
    // 256 tries cover every low-byte value once. gNext keeps counting, so its low byte wraps past
    // 255 to 0.
    for (int tries = 0; tries < 256; ++tries) {
        const int32_t handle = MakeHandle(++gNext);
        // handle > 0 skips 0, the value that means failure.
        if (handle > 0 && !gWindows.count(handle)) {
            gWindows[handle] = window;
            return handle;
        }
    }
    return 0;  // 255 live windows in one process: none left
}

}  // namespace

int32_t RegisterWindow(SDL_Window* window) {
    if (window == nullptr) return 0;
    std::lock_guard lock(gMutex);
    // A window already in the map gets its existing handle back.
    for (const auto& [handle, w] : gWindows)
        if (w == window) return handle;
    return NewHandle(window);
}

int32_t ReserveHandle() {
    std::lock_guard lock(gMutex);
    return NewHandle(nullptr);
}

void UnregisterWindow(int32_t handle) {
    std::lock_guard lock(gMutex);
    gWindows.erase(handle);
}

SDL_Window* WindowFromHandle(int32_t handle) {
    std::lock_guard lock(gMutex);
    auto it = gWindows.find(handle);
    return it == gWindows.end() ? nullptr : it->second;
}

int32_t HandleFromWindow(SDL_Window* window) {
    if (window == nullptr) return 0;
    std::lock_guard lock(gMutex);
    for (const auto& [handle, w] : gWindows)
        if (w == window) return handle;
    return 0;
}

}  // namespace platform
