// Helpers for tests that need the engine: a hidden main window with a handle,
// and small image files written from pixel rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct SDL_Window;

namespace testing_support {

// A hidden SDL window registered with a window handle (needs SDL_VIDEODRIVER=dummy
// or a display); destroyed with the object.
class HiddenWindow {
public:
    explicit HiddenWindow(int width = 1024, int height = 728);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    SDL_Window* Window() const { return window_; }
    int32_t Handle() const { return handle_; }

private:
    SDL_Window* window_ = nullptr;
    int32_t handle_ = 0;
};

// Writes a 32-bit PNG from 0xAARRGGBB pixels, rows top-down. False on failure.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace testing_support
