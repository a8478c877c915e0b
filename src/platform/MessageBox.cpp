#include "platform/MessageBox.h"

#include "platform/Injectable.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

MessageBox& MessageBox::Current() { return CurrentService<MessageBox, SdlMessageBox>(); }

void MessageBox::Install(std::shared_ptr<MessageBox> service) { InstalledService<MessageBox>() = std::move(service); }

void SdlMessageBox::Show(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    // Fails harmlessly where there is no display (dummy driver).
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

namespace {
std::string& ProgramTitle() {
    static std::string title;
    return title;
}
}  // namespace

void MsgBox(const std::string& text, const std::string& title) {
    MessageBox::Current().Show(text, title.empty() ? ProgramTitle() : title);
}

void SetProgramTitle(const std::string& title) { ProgramTitle() = title; }

}  // namespace platform
