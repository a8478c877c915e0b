// Sections: window and layout | ready | faces and pointer | keys |
//           typing filters and the account list | buttons | notice strip
#include "hall/login/frmSplash.h"

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "crypto/Mod_DEs.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomRegist.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Function.h"
#include "platform/MessagePump.h"
#include "platform/StartupTrace.h"
#include "platform/forms/FormsRuntime.h"

// The login window: a 1024 x 728 window with account and password boxes, a saved-account list, a
// remember-password tick image, login, register and close image buttons, and a notice strip web
// view. Form() builds it on first use and Form_Load leaves the boxes and most buttons hidden and
// disabled. showText reveals and enables them, and until then most handlers return early because
// btn_login or btn_close is disabled. Button faces are resource ids kept in each image's Tag.
// Login and close only set the global flags bQuitGame, bEngineReady and bHallMode, while register
// opens frmRegist under this window.
frmSplashForm frmSplash;
// Asked by btn_login_Click after the login request starts: true enters hall mode; false, or no
// function set, sets bQuitGame instead.
std::function<bool()> BuildHallForms;

namespace {

constexpr int32_t kWidth = 1024, kHeight = 728;
constexpr int32_t kNameLeft = 496, kNameTop = 254, kBoxWidth = 97, kBoxHeight = 16, kPasswordTop = 310;
constexpr int32_t kStripTop = 533, kStripHeight = 125;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

// The bool exists only so the reset is registered at static initialisation. On a HallSession reset
// the window is unloaded, the object replaced by a default one and the hall builder dropped, so a
// new session starts with no old control pointers.
const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    frmSplash.Unload();
    frmSplash = frmSplashForm{};
    BuildHallForms = nullptr;
});

// Null-safe: a handler reached after Unload has nulled the pointers sees false and returns.
bool Enabled(const forms::Control* c) { return c && c->Enabled(); }

// A face id kept in a Tag, read as a number.
int32_t FaceOf(const forms::Image& image) { return static_cast<int32_t>(num::Val(image.Tag)); }

}  // namespace

// ---- window and layout ------------------------------------------------------------------------

forms::Form& frmSplashForm::Form() {
    if (form_) return *form_;
    // With no forms toolkit, for example when there is no display, no window can exist, and the
    // call fails as an unset object variable does.
    if (!forms::Init()) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
    platform::StartupMark("toolkit of the ordinary windows");
    form_ = std::make_unique<forms::Form>(forms::FormOptions{kWidth, kHeight, true, true, ""});
    forms::Form& f = *form_;
    f.KeyPreview = true;  // the window sees every key before its controls
    // The two boxes first: they alone make the Tab order.
    txt_username = &f.AddTextBox(kNameLeft, kNameTop, kBoxWidth, kBoxHeight);
    txt_userpwd = &f.AddTextBox(kNameLeft, kPasswordTop, kBoxWidth, kBoxHeight);
    txt_username->TabIndex = 0;
    txt_userpwd->TabIndex = 1;
    // Its place here is temporary: Form_Load moves it under the account box.
    userList = &f.AddListBox(0, 0, 113, 80);
    userList->TabStop = false;
    Img_Gou = &f.AddImage(441, 345);
    btn_login = &f.AddImage(492, 385);
    btn_Register = &f.AddImage(492, 450);
    btn_close = &f.AddImage(980, 5);
    Lbl_ver = &f.AddLabel(4, 4, 80, 16);
    Lbl_Register = &f.AddLabel(280, 176, 58, 16);
    platform::StartupMark("login window text boxes and images");
    WebBrowser1 = &f.Add<forms::WebView>(0, kStripTop, kWidth, kStripHeight);
    platform::StartupMark("notice strip web view");
    // With the images out of the Tab order, Tab only moves between the two boxes.
    for (forms::Image* b : {Img_Gou, btn_login, btn_Register, btn_close}) b->TabStop = false;

    f.SetIcon(LogoPicture(32));
    f.Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { Form_MouseMove(b, s, x, y); };
    f.Events.MouseDown = [this](int16_t b, int16_t s, float x, float y) { Form_MouseDown(b, s, x, y); };
    f.Events.KeyDown = [this](int16_t& k, int16_t s) { Form_KeyDown(k, s); };
    f.Events.KeyPress = [this](int32_t& k) { Form_KeyPress(k); };
    // The system's close request quits as the close button does, also before
    // the button is enabled; at shutdown the window just goes.
    f.Events.Unload = [](int16_t& cancel) {
        if (bExitMain) return;
        cancel = 1;
        bQuitGame = true;
        bEngineReady = false;
    };
    btn_login->Events.Click = [this] { btn_login_Click(); };
    btn_Register->Events.Click = [this] { btn_Register_Click(); };
    btn_close->Events.Click = [this] { btn_close_Click(); };
    btn_login->Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { btn_login_MouseMove(b, s, x, y); };
    btn_Register->Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) {
        btn_Register_MouseMove(b, s, x, y);
    };
    btn_close->Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { btn_close_MouseMove(b, s, x, y); };
    Img_Gou->Events.Click = [this] { Img_Gou_Click(); };
    txt_username->Events.Change = [this] { txt_username_Change(); };
    txt_username->Events.DblClick = [this] { txt_username_DblClick(); };
    txt_username->Events.LostFocus = [this] { txt_username_LostFocus(); };
    txt_userpwd->Events.Change = [this] { txt_userpwd_Change(); };
    userList->Events.Click = [this] { userList_Click(); };
    WebBrowser1->TimeoutMs = kNoticeTimeoutMs;
    WebBrowser1->StatusTextChange = [this](const std::string& t) { WebBrowser1_StatusTextChange(t); };
    WebBrowser1->DownloadComplete = [this] { WebBrowser1_DownloadComplete(); };
    WebBrowser1->DocumentComplete = [this](const std::string& u) { WebBrowser1_DocumentComplete(u); };
    WebBrowser1->NavigateError = [this](const std::string& u, int32_t s) { WebBrowser1_NavigateError(u, s); };
    WebBrowser1->ScriptDialog = [this](const std::string& kind) { WebBrowser1_ScriptDialog(kind); };
    // Runs last because it uses every control pointer assigned above.
    Form_Load();
    return f;
}

// domAttached_ is cleared so the next web view gets its context-menu handler on its first
// DownloadComplete.
void frmSplashForm::Unload() {
    form_.reset();
    txt_username = txt_userpwd = nullptr;
    userList = nullptr;
    Img_Gou = btn_login = btn_Register = btn_close = nullptr;
    Lbl_ver = Lbl_Register = nullptr;
    WebBrowser1 = nullptr;
    domAttached_ = false;
}

// The id is kept in Tag so FaceOf can skip reloading a face already shown; after ShowFace(btn,
// 302) the Tag reads "302".
void frmSplashForm::ShowFace(forms::Image& target, int32_t id) {
    SaveFileFromRes(id, "GIF", target);
    target.Tag = std::to_string(id);
}

void frmSplashForm::Form_Load() {
    forms::Form& f = *form_;
    SaveFileFromRes(288, "GIF", f);
    // Register stays visible but disabled; close, login and the boxes are both hidden and disabled
    // until showText.
    for (forms::Control* c : {static_cast<forms::Control*>(btn_login), static_cast<forms::Control*>(btn_close),
                              static_cast<forms::Control*>(btn_Register)})
        c->SetEnabled(false);
    for (forms::Control* c : {static_cast<forms::Control*>(userList), static_cast<forms::Control*>(txt_username),
                              static_cast<forms::Control*>(txt_userpwd), static_cast<forms::Control*>(btn_close),
                              static_cast<forms::Control*>(btn_login), static_cast<forms::Control*>(Img_Gou)})
        c->SetVisible(false);
    for (forms::Control* c : {static_cast<forms::Control*>(txt_username), static_cast<forms::Control*>(txt_userpwd),
                              static_cast<forms::Control*>(Img_Gou)})
        c->SetEnabled(false);
    Lbl_ver->SetForeColor(kWhite);
    Lbl_ver->SetTransparent(true);
    Lbl_ver->SetCaption("v 0.0.0.1");
    Lbl_ver->Move(4, 4);
    Lbl_Register->SetTransparent(true);

    for (forms::TextBox* box : {txt_username, txt_userpwd}) {
        box->SetBorderStyle(0);
        box->SetBackColor(kWhite);
        box->SetForeColor(kBlack);
    }
    // Sixteen characters, the same bound as the account rule's 16-byte limit.
    txt_username->SetMaxLength(16);
    txt_username->Move(kNameLeft, kNameTop, kBoxWidth, kBoxHeight);
    txt_userpwd->SetPasswordChar("*");
    txt_userpwd->SetMaxLength(32);
    txt_userpwd->SetInputMethodEnabled(false);
    txt_userpwd->SetFont({"宋体", 9.75, false});
    txt_userpwd->Move(txt_username->Left(), kPasswordTop, txt_username->Width(), kBoxHeight);
    // Three pixels left of the account box and five below its bottom edge: with the box at 496,
    // 254 and 16 high, the list lands at 493, 275.
    userList->Move(txt_username->Left() - 3, txt_username->Top() + txt_username->Height() + 5, 113, 80);
    Img_Gou->Move(441, 345);
    btn_login->Move(492, 385);
    btn_Register->Move(492, 450);
    btn_close->Move(980, 5);
    // An empty Tag is the unticked state (face 314); "1" is ticked (face 311).
    Img_Gou->Tag.clear();

    SaveFileFromRes(314, "GIF", *Img_Gou);
    ShowFace(*btn_login, 303);
    ShowFace(*btn_close, 304);
    ShowFace(*btn_Register, 312);
    platform::StartupMark("login window pictures");

    WebBrowser1->SetVisible(false);
    WebBrowser1->Move(0, kStripTop, kWidth, kStripHeight);
    userList->Clear();
    // Cleared so an earlier failed load does not keep the new page hidden in DocumentComplete.
    bNavError = false;
    // The page loads once the window is on the screen: the web view's
    // processes start then, not while the window is being put up.
    f.WhenFirstOnScreen([this, url = WebAddressSetting() + "/hall/sysnotice.php?hallid=" + std::to_string(lngHallID)] {
        WebBrowser1->Navigate(url);
        platform::StartupMark("notice strip navigated");
    });
    WebBrowser1->ZOrder();
    WebBrowser1->SetVisible(true);
}

// The pictures Form_Load shows, plus 301, the login button's normal face that Form_MouseMove puts
// back.
void frmSplashForm::PrefetchPictures() {
    // Form_Load's background and faces, the logo, and the login button's face shown first.
    PrefetchResPictures({"ICON/logo32", "GIF/288", "GIF/314", "GIF/303", "GIF/304", "GIF/312", "GIF/301"});
}

// ---- ready ----------------------------------------------------------------------------------------

bool frmSplashForm::showText() {
    // Loads the window if needed; the DoEvents call lets pending events run before the controls
    // appear. Always returns true.
    Form();
    platform::MessagePump::Current().DoEvents();
    txt_username->SetVisible(true);
    txt_userpwd->SetVisible(true);
    for (forms::Image* b : {btn_close, btn_login, btn_Register, Img_Gou}) b->SetVisible(true);
    txt_username->SetEnabled(true);
    txt_userpwd->SetEnabled(true);
    for (forms::Image* b : {btn_close, btn_login, btn_Register, Img_Gou}) b->SetEnabled(true);
    Lbl_ver->SetVisible(true);
    return true;
}

// ---- faces and pointer ------------------------------------------------------------------------------

void frmSplashForm::btn_login_MouseMove(int16_t, int16_t, float, float) {
    // Hover faces: 302 for login, 313 for register, 305 for close. Each is loaded only when the
    // button is enabled and not already showing it.
    if (btn_login->Enabled() && FaceOf(*btn_login) != 302) ShowFace(*btn_login, 302);
}

void frmSplashForm::btn_Register_MouseMove(int16_t, int16_t, float, float) {
    if (btn_Register->Enabled() && FaceOf(*btn_Register) != 313) ShowFace(*btn_Register, 313);
}

void frmSplashForm::btn_close_MouseMove(int16_t, int16_t, float, float) {
    if (btn_close->Enabled() && FaceOf(*btn_close) != 305) ShowFace(*btn_close, 305);
}

// Moving over the bare window restores the normal faces 301, 304 and 312. Nothing happens before
// showText, while close is still disabled.
void frmSplashForm::Form_MouseMove(int16_t, int16_t, float, float) {
    if (!btn_close->Enabled()) return;
    if (btn_login->Enabled() && FaceOf(*btn_login) != 301) ShowFace(*btn_login, 301);
    if (FaceOf(*btn_close) != 304) ShowFace(*btn_close, 304);
    if (FaceOf(*btn_Register) != 312) ShowFace(*btn_Register, 312);
}

void frmSplashForm::Form_MouseDown(int16_t button, int16_t, float, float) {
    if (!btn_close->Enabled()) return;
    // Only the left button drags; any press on the window also closes the account list.
    if (button == platform::vbLeftButton) form_->DragByCaption();
    userList->SetVisible(false);
}

// ---- keys ------------------------------------------------------------------------------------------------

void frmSplashForm::Form_KeyDown(int16_t& keyCode, int16_t shift) {
    // KeyPreview brings every key here first, and only the two boxes have key handling.
    const forms::Control* active = form_->ActiveControl();
    if (active == txt_username) txt_username_KeyDown(keyCode, shift);
    else if (active == txt_userpwd) txt_userpwd_KeyDown(keyCode, shift);
}

void frmSplashForm::Form_KeyPress(int32_t& keyAscii) {
    // Enter logs in and Esc closes; both targets ignore the key until their buttons are enabled.
    if (keyAscii == 13) btn_login_Click();
    else if (keyAscii == 27) btn_close_Click();
}

void frmSplashForm::txt_username_KeyDown(int16_t& keyCode, int16_t) {
    // Tab from either box jumps to the other. Setting keyCode to 0 swallows the key so the default
    // focus move does not also happen.
    if (keyCode != 9 || !btn_login->Enabled()) return;
    keyCode = 0;  // the box decides where the focus goes
    txt_userpwd->SetFocus();
}

void frmSplashForm::txt_userpwd_KeyDown(int16_t& keyCode, int16_t) {
    if (keyCode != 9 || !btn_login->Enabled()) return;
    keyCode = 0;
    txt_username->SetFocus();
}

// ---- typing filters and the account list ------------------------------------------------------------------

namespace {

// SetText can move the caret, so the caret position taken before filtering is put back afterwards.
// The text is replaced only when the filter changed it, which avoids another Change event for text
// that was already accepted.
void Filter(forms::TextBox& box, const std::function<std::string(const std::string&)>& check) {
    const int32_t caret = box.SelStart();
    const std::string now = box.Text();
    const std::string kept = check(now);
    if (kept != now) box.SetText(kept);
    box.SetSelStart(caret);
}

void CaretToEnd(forms::TextBox& box) { box.SetSelStart(text::Len(box.Text())); }

}  // namespace

void frmSplashForm::txt_username_Change() {
    // No filtering before showText.
    if (!Enabled(btn_login)) return;
    Filter(*txt_username, [](const std::string& s) { return frmRegist.UserIdCheck(s); });
}

void frmSplashForm::txt_userpwd_Change() {
    if (!Enabled(btn_login)) return;
    Filter(*txt_userpwd, [](const std::string& s) { return frmRegist.PWDCheck(s); });
}

void frmSplashForm::txt_username_DblClick() {
    if (btn_login->Enabled()) userList->SetVisible(true);
}

void frmSplashForm::txt_username_LostFocus() {
    // The list closes once the press that took the focus is handled, so a
    // click on one of its entries is taken first.
    platform::MessagePump::Current().Post([this] {
        if (userList) userList->SetVisible(false);
    });
}

// ListIndex is -1 with nothing chosen. ItemData holds the entry's slot in SavedUsers. An
// out-of-range slot fills in only the name and leaves the password and tick as they were.
void frmSplashForm::userList_Click() {
    const int32_t index = userList->ListIndex();
    if (index < 0) return;
    txt_username->SetText(userList->List(index));
    CaretToEnd(*txt_username);
    const int32_t slot = userList->ItemData(index);
    if (slot < 0 || slot >= static_cast<int32_t>(SavedUsers.size())) return;
    const SavedUserInfo& account = SavedUsers[static_cast<size_t>(slot)];
    // A stored password is decrypted with this machine's id and ticks the remember box. An entry
    // without one empties the password box and unticks it.
    if (!account.UserPwd.empty()) {
        txt_userpwd->SetText(DecryptString(account.UserPwd, myinfo.MachineId));
        Img_Gou->Tag.assign(1, '1');
        SaveFileFromRes(311, "GIF", *Img_Gou);
        CaretToEnd(*txt_userpwd);
    } else {
        txt_userpwd->SetText("");
        Img_Gou->Tag.clear();
        SaveFileFromRes(314, "GIF", *Img_Gou);
    }
}

void frmSplashForm::Img_Gou_Click() {
    // Val turns the empty Tag into 0, so the first click ticks (Tag "1", face 311) and the next
    // one unticks.
    if (num::Val(Img_Gou->Tag) != 0) {
        Img_Gou->Tag.clear();
        SaveFileFromRes(314, "GIF", *Img_Gou);
    } else {
        Img_Gou->Tag.assign(1, '1');
        SaveFileFromRes(311, "GIF", *Img_Gou);
    }
}

// ---- buttons ------------------------------------------------------------------------------------------------

void frmSplashForm::btn_login_Click() {
    if (!Enabled(btn_login)) return;
    // A registration window opened from here (Lbl_Register.Tag "1") and still showing is reset and
    // hidden before the login goes ahead.
    if (Lbl_Register->Tag == "1" && frmRegist.Visible()) {
        frmRegist.InitData();
        frmRegist.Form().Hide();
    }
    // Each failing check shows a tip, puts the caret at the end of the offending box and stops. A
    // password made only of spaces counts as empty.
    if (!check_id(txt_username->Text())) {
        FrmShowTip.showTipMsg(*form_, 1, "请检查用户名！");
        txt_username->SetFocus();
        CaretToEnd(*txt_username);
        return;
    }
    if (text::Trim(txt_userpwd->Text()).empty()) {
        FrmShowTip.showTipMsg(*form_, 1, "请检查密码！");
        txt_userpwd->SetFocus();
        CaretToEnd(*txt_userpwd);
        return;
    }
    // BeginLoginRoom starts the login and LockLoginForm locks this window; after that,
    // BuildHallForms alone decides between hall mode and quitting.
    BeginLoginRoom();
    LockLoginForm();
    if (BuildHallForms && BuildHallForms()) bHallMode = true;
    else bQuitGame = true;
}

void frmSplashForm::btn_Register_Click() {
    if (!Enabled(btn_login)) return;
    // Marks that registration was opened, which btn_login_Click checks later.
    Lbl_Register->Tag.assign(1, '1');
    forms::Form& regist = frmRegist.Form();
    // A second click while the window is showing hides it, so the button toggles.
    if (regist.Visible()) {
        regist.Hide();
        return;
    }
    // Centred across the login window with its bottom edge on the login window's bottom edge. A
    // 343 x 374 window under this 1024 x 728 one goes 340 right of its left edge and 354 below its
    // top.
    regist.Move(form_->Left() + (form_->Width() - regist.Width()) / 2,
                form_->Top() + form_->Height() - regist.Height());
    regist.SetOwner(form_.get());
    regist.Show();
    frmRegist.InitData();
    // frmRegist.Tag stays empty until a hall-server connection has been opened, so the
    // registration exchange is started only once.
    if (frmRegist.Tag.empty()) BeginRegistRoom();
    frmRegist.TextBoxs[1]->SetFocus();
}

void frmSplashForm::btn_close_Click() {
    // While the window exists but close is still disabled, the call is ignored; with no window
    // loaded, it quits at once.
    if (form_ && !btn_close->Enabled()) return;
    bQuitGame = true;
    bEngineReady = false;
}

// ---- notice strip ------------------------------------------------------------------------------------------------

void frmSplashForm::WebBrowser1_StatusTextChange(const std::string&) {
    // Each step alone: there may be no document or body yet.
    WebBrowser1->RunScript("try{document.body.style.border='0px';}catch(e){}");
    // Run on every status change because the body may appear only after a later step; each script
    // has its own try block, so one failure does not skip the others.
    WebBrowser1->RunScript("try{document.body.style.margin='0px';}catch(e){}");
    WebBrowser1->RunScript("try{document.body.scroll='no';document.body.style.overflow='hidden';}catch(e){}");
}

void frmSplashForm::WebBrowser1_DownloadComplete() {
    // Attached once per web view; Unload clears the flag for the next one.
    if (domAttached_) return;
    domAttached_ = true;
    WebBrowser1->ContextMenu = [this] { return M_Dom_2_oncontextmenu(); };
}

// Answers false to each context-menu request of the notice page.
bool frmSplashForm::M_Dom_2_oncontextmenu() { return false; }

void frmSplashForm::WebBrowser1_NavigateError(const std::string&, int32_t) {
    WebBrowser1->SetVisible(false);
    // The flag makes a later DocumentComplete keep the strip hidden instead of showing an error
    // page.
    bNavError = true;
}

void frmSplashForm::WebBrowser1_ScriptDialog(const std::string& kind) {
    // A script dialog is recorded as an error at code 0 with its kind, and nothing is shown to the
    // user.
    LogError(RuntimeError(0, "the notice page's " + kind + " was dismissed without being shown"),
             "WebBrowser1_ScriptDialog", "frmSplash");
}

void frmSplashForm::WebBrowser1_DocumentComplete(const std::string&) {
    if (bNavError) {
        WebBrowser1->SetVisible(false);
        return;
    }
    // Shown and brought to the front only when no navigation error has happened since Form_Load.
    WebBrowser1->SetVisible(true);
    WebBrowser1->ZOrder();
}
