// The login window: an ordinary borderless 1024 x 728 window with the painted
// background, the user-name and password boxes, the saved-account list, the
// remember tick, the login, register and close buttons, the version label
// and the notice strip along the bottom (a web page).
//
// The image buttons keep the id of the face they show in their Tag ("301",
// "302", ...); Img_Gou's Tag is "1" while ticked; Lbl_Register's Tag is "1"
// once the register button was used. The close button's enabled state is the
// window's readiness, the login button's that it is not busy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/Form.h"
#include "platform/forms/WebView.h"

class frmSplashForm {
public:
    frmSplashForm() = default;
    frmSplashForm& operator=(frmSplashForm&&) = default;
    // A window still loaded when the program ends is left to the system: the
    // tables it would leave may be gone by then.
    ~frmSplashForm() { (void)form_.release(); }

    // The window, loaded now (Form_Load, hidden) if it is not yet.
    // RuntimeError 91 when no window can be made (no display).
    forms::Form& Form();
    bool Loaded() const { return form_ != nullptr; }
    bool Visible() const { return form_ && form_->Visible(); }
    void Unload();

    void Form_Load();
    // Shows and enables the login controls.
    bool showText();
    // Starts decoding the pictures the window shows when it first appears.
    static void PrefetchPictures();

    void btn_login_Click();
    void btn_Register_Click();
    void btn_close_Click();
    void btn_login_MouseMove(int16_t button, int16_t shift, float x, float y);
    void btn_Register_MouseMove(int16_t button, int16_t shift, float x, float y);
    void btn_close_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Form_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
    void Form_KeyDown(int16_t& keyCode, int16_t shift);
    void Form_KeyPress(int32_t& keyAscii);
    void Img_Gou_Click();
    void txt_username_Change();
    void txt_username_DblClick();
    void txt_username_KeyDown(int16_t& keyCode, int16_t shift);
    void txt_username_LostFocus();
    void txt_userpwd_Change();
    void txt_userpwd_KeyDown(int16_t& keyCode, int16_t shift);
    // The chosen saved account fills the two boxes and the remember tick.
    void userList_Click();
    bool M_Dom_2_oncontextmenu();
    void WebBrowser1_StatusTextChange(const std::string& text);
    void WebBrowser1_DownloadComplete();
    void WebBrowser1_DocumentComplete(const std::string& url);
    void WebBrowser1_NavigateError(const std::string& url, int32_t status);
    // The notice page asked for a dialog, which the strip dismissed unseen.
    void WebBrowser1_ScriptDialog(const std::string& kind);

    // Shows face id on one of the window's image controls and notes it in its Tag.
    void ShowFace(forms::Image& target, int32_t id);

    std::string Tag;
    forms::TextBox* txt_username = nullptr;
    forms::TextBox* txt_userpwd = nullptr;
    forms::ListBox* userList = nullptr;
    forms::Image* Img_Gou = nullptr;
    forms::Image* btn_login = nullptr;
    forms::Image* btn_Register = nullptr;
    forms::Image* btn_close = nullptr;
    forms::Label* Lbl_ver = nullptr;
    forms::Label* Lbl_Register = nullptr;
    forms::WebView* WebBrowser1 = nullptr;
    // A load of the notice page failed in this window's life.
    bool bNavError = false;
    // The notice page counts as failed when it has not loaded in this time.
    static constexpr int32_t kNoticeTimeoutMs = 15000;

private:
    std::unique_ptr<forms::Form> form_;
    bool domAttached_ = false;
};

extern frmSplashForm frmSplash;

// Builds the hall's windows for the login button (filled at start-up with
// the hall construction); false when they could not be built.
extern std::function<bool()> BuildHallForms;
