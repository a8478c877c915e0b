#include "platform/InputMethod.h"

#include "platform/Injectable.h"

#include <SDL.h>

namespace platform {

InputMethod& InputMethod::Current() { return CurrentService<InputMethod, SdlInputMethod>(); }

void InputMethod::Install(std::shared_ptr<InputMethod> service) {
    InstalledService<InputMethod>() = std::move(service);
}

void SdlInputMethod::SetCompositionWindow(int32_t, int32_t x, int32_t y) {
    // SDL places the composition window of the window that has the keyboard focus.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Rect rect{x, y, 1, 1};
    SDL_SetTextInputRect(&rect);
}

}  // namespace platform
