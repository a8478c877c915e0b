// The login window.
//
// For now: the window itself with its caption, its user-name box, its login
// button's face and tag, and its close button; its layout, controls and the
// login road come with the login window proper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // The saved-account list; each item's data is its index in SavedUsers.
    struct ListBox {
        struct Item {
            std::string text;
            int32_t ItemData = 0;
        };
        std::vector<Item> items;
        int32_t ListIndex = -1;
        std::string text;
        bool Visible = false;
        void Clear() { items.clear(), ListIndex = -1, text.clear(); }
        void AddItem(std::string t, int32_t data) { items.push_back({std::move(t), data}); }
    };
    // The chosen saved account fills the two boxes and the remember tick.
    void userList_Click();

    std::string Tag;
    ListBox userList;
    ImageButton Img_Gou;  // remember tick: Tag "1" ticked
    TextBox txt_username;
    TextBox txt_password;
    ImageButton btn_login;

private:
    platform::Window* window_ = nullptr;
};

extern frmSplashForm frmSplash;
