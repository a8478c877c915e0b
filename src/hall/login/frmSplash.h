// The login window.
//
// For now: the window itself with its caption, its user-name box, its login
// button's face and tag, and its close button; its layout, controls and the
// login road come with the login window proper.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowSystem.h"

class frmSplashForm {
public:
    // The window, loaded now if it is not yet (hidden), with the 32 x 32 logo.
    platform::Window& Window();
    bool Loaded() const { return window_ != nullptr && !window_->Destroyed(); }
    void Unload();

    // Enables and shows the window's controls.
    bool showText();
    // The close button: the program quits.
    void btn_close_Click();

    struct TextBox {
        bool Enabled = false;
        bool Focused = false;
        std::string text;
        void SetFocus() { Focused = true; }
    };
    struct ImageButton {
        std::string Tag;
        platform::PictureSlot Picture;  // the face shown
    };

    std::string Tag;
    TextBox txt_username;
    TextBox txt_password;
    ImageButton btn_login;

private:
    platform::Window* window_ = nullptr;
};

extern frmSplashForm frmSplash;
