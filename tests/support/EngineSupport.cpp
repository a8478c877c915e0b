/*
 * Wraps SDL and FreeImage for tests. HiddenWindow starts the video subsystem, makes a hidden
 * window and registers it for a handle, and its destructor undoes these in reverse order. WritePng
 * turns top-down 0xAARRGGBB rows into a PNG file.
 */
#include "support/EngineSupport.h"

#include <FreeImage.h>
#include <SDL.h>

#include <cstring>

#include "platform/WindowHandles.h"

namespace testing_support {

HiddenWindow::HiddenWindow(int width, int height) {
    // If the video subsystem cannot start, window_ and handle_ keep their null and zero values, so
    // the destructor neither unregisters nor destroys a window.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window_ = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_HIDDEN);
    if (window_) handle_ = platform::RegisterWindow(window_);
}

HiddenWindow::~HiddenWindow() {
    // The handle is unregistered before its window is destroyed, the reverse of the order the
    // constructor set them up in.
    if (handle_) platform::UnregisterWindow(handle_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
    FIBITMAP* bmp = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!bmp) return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(bmp, height - 1 - y), &pixels[static_cast<size_t>(y) * width],
                    static_cast<size_t>(width) * 4);
    const bool ok = FreeImage_Save(FIF_PNG, bmp, file.string().c_str(), 0) != 0;
    FreeImage_Unload(bmp);
    return ok;
}

}  // namespace testing_support
