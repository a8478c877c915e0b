/*
 * Backs the clipboard service with SDL, bringing up SDL's video subsystem on first use; when that
 * fails, Clear does nothing, SetText returns false and GetText returns an empty string.
 */
#include "platform/Clipboard.h"

#include "platform/Injectable.h"

#include <SDL.h>

namespace platform {

namespace {

// The clipboard belongs to SDL's video subsystem.
bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

}  // namespace

Clipboard& Clipboard::Current() { return CurrentService<Clipboard, SdlClipboard>(); }

void Clipboard::Install(std::shared_ptr<Clipboard> clipboard) {
    InstalledService<Clipboard>() = std::move(clipboard);
}

void SdlClipboard::Clear() {
    if (VideoUp()) SDL_SetClipboardText("");
}

bool SdlClipboard::SetText(const std::string& text) { return VideoUp() && SDL_SetClipboardText(text.c_str()) == 0; }

std::string SdlClipboard::GetText() {
    if (!VideoUp() || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    // The text is copied before SDL_free releases SDL's allocation.
    std::string out = text;
    SDL_free(text);
    return out;
}

}  // namespace platform
