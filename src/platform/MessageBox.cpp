#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>

namespace platform {
namespace {

std::shared_ptr<MessageBox>& Installed() {
    static std::shared_ptr<MessageBox> box;
    return box;
}

}  // namespace

MessageBox& MessageBox::Current() {
    // Never destroyed: windows may still use it while the program exits.
    static auto* real = new SdlMessageBox();
    auto& installed = Installed();
    return installed ? *installed : *real;
}

void MessageBox::Install(std::shared_ptr<MessageBox> box) { Installed() = std::move(box); }

void SdlMessageBox::Show(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    // Fails harmlessly where there is no display (dummy driver).
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

void MsgBox(const std::string& text, const std::string& title) { MessageBox::Current().Show(text, title); }

}  // namespace platform
