#include "hall/login/frmSplash.h"

#include <SDL.h>

#include "base/GameGlobals.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "crypto/Mod_DEs.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/UserInfo.h"
#include "hall/windows/Mod_Function.h"

frmSplashForm frmSplash;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    if (frmSplash.Loaded()) {
        frmSplash.Window().Events.Unload = nullptr;
        frmSplash.Unload();
    }
    RemakeInPlace(frmSplash);
});

void PaintBackground(platform::Window& w) {
    SDL_Surface* surface = w.Sdl() ? SDL_GetWindowSurface(w.Sdl()) : nullptr;
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x2B, 0x4A, 0x6F));
    SDL_UpdateWindowSurface(w.Sdl());
}

}  // namespace

platform::Window& frmSplashForm::Window() {
    if (!Loaded()) {
        window_ = platform::WindowSystem::Get().CreateWindow({"", 480, 320, true, false});
        if (!window_) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
        platform::Window* w = window_;
        w->SetIcon(LogoPicture(32));
        w->Events.Paint = [w] { PaintBackground(*w); };
        // Closing the window is its close button.
        w->Events.Unload = [this](int16_t& cancel) {
            if (bExitMain) return;
            cancel = 1;
            btn_close_Click();
        };
    }
    return *window_;
}

void frmSplashForm::Unload() {
    if (Loaded()) window_->Unload();
}

bool frmSplashForm::showText() {
    txt_username.Enabled = true;
    txt_password.Enabled = true;
    return true;
}

void frmSplashForm::btn_close_Click() {
    bQuitGame = true;
    bEngineReady = false;
}

void frmSplashForm::userList_Click() {
    if (userList.ListIndex < 0 || userList.ListIndex >= static_cast<int32_t>(userList.items.size())) return;
    const auto& item = userList.items[static_cast<size_t>(userList.ListIndex)];
    txt_username.text = item.text;
    if (item.ItemData < 0 || item.ItemData >= static_cast<int32_t>(SavedUsers.size())) return;
    const SavedUserInfo& account = SavedUsers[static_cast<size_t>(item.ItemData)];
    if (!account.UserPwd.empty()) {
        txt_password.text = DecryptString(account.UserPwd, myinfo.MachineId);
        Img_Gou.Tag = "1";
    } else {
        txt_password.text.clear();
        Img_Gou.Tag.clear();
    }
}
