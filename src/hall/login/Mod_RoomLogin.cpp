/*
 * Logs the player into the hall server. BeginLoginRoom starts a connection and sets bLoginPending;
 * ConnectRoom is polled to send the login request once the connection state reaches 7, or to
 * retry; RoomLogin then applies the server's reply. Every sender joins its fields with NUL bytes
 * and sends them as game type 19. The pending flag, try counter and try time are shared by these
 * steps, and both EndLoginRoom and a hall-session reset clear them. An accepted reply stores the
 * user id and token, records the account, applies its skin period and shows the rooms.
 */
#include "hall/login/Mod_RoomLogin.h"

#include <cstdlib>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "crypto/Mod_MD5.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/login/frmSplash.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/HallBackground.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"

std::array<std::string, 2> strRegistInfo;
bool bLoginPending = false;
int16_t iLoginTries = 0;
int64_t lngLoginTryTime = 0;

namespace {

// During static initialisation this registers the lambda that returns the login globals to their
// starting values whenever the hall-session state layer is reset.
const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    strRegistInfo = {};
    bLoginPending = false;
    iLoginTries = 0;
    lngLoginTryTime = 0;
});

constexpr const char* kCannotLogin = "大厅暂时无法登陆，请稍后再试！";

bool LoginWindowVisible() { return frmSplash.Visible(); }

// face is a button image number kept as text in the button's Tag, so the image is redrawn only
// when it changes: 303 while locked, 301 once unlocked.
void SetLoginControls(bool enabled, int32_t face) {
    frmSplash.Form();  // loaded on first use, as a control reference loads its window
    frmSplash.txt_username->SetEnabled(enabled);
    frmSplash.txt_userpwd->SetEnabled(enabled);
    frmSplash.btn_login->SetEnabled(enabled);
    if (frmSplash.btn_login->Tag != std::to_string(face)) frmSplash.ShowFace(*frmSplash.btn_login, face);
}

}  // namespace

// An unset variable, or a value outside 1..65535, falls back to 9527. "8080" gives 8080, "80.9" is
// truncated to 80, and "0" or "70000" give 9527.
int32_t HallServerPort() {
    const char* v = std::getenv("HALL_SERVER_PORT");
    if (v && *v) {
        const double port = num::Val(v);
        if (port >= 1 && port <= 65535) return static_cast<int32_t>(port);
    }
    return 9527;
}

// ---- shared by the hall's senders ----------------------------------------------------------

std::string JoinFields(const std::vector<std::string>& fields) { return text::Join(fields, std::string_view("\0", 1)); }

// Sets game type 19 before each send and resets KeepAliveCurrTime to now, so every hall send
// refreshes it.
void SendHallMessage(int16_t big, int16_t small, const std::string& body) {
    objNetWork.GameType(19);
    objNetWork.SendMessage(19, big, small, 0, body, 0);
    KeepAliveCurrTime = platform::Clock::Now();
}

// A missing field reads as 0, so a reply that is too short behaves as though that field held 0.
double FieldValue(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? num::Val(fields[i]) : 0.0;
}

// ---- name rule ---------------------------------------------------------------------------------

int16_t all_char(int32_t code) {
    // Maps a character code to a position from 1 to 63: 'A' is 1, 'a' is 27, '0' is 53, '_' is 63.
    // Any other code gives -1.
    if (code >= 'A' && code <= 'Z') return static_cast<int16_t>(code - 'A' + 1);
    if (code >= 'a' && code <= 'z') return static_cast<int16_t>(code - 'a' + 27);
    if (code >= '0' && code <= '9') return static_cast<int16_t>(code - '0' + 53);
    if (code == '_') return 63;
    return -1;
}

// A name passes when it has 6 to 16 characters, starts with a letter (position 1..52), continues
// with letters, digits or underscores, and is not sys_email. "ab_123" passes; "1abcde" fails at
// its first character.
bool check_id(const std::string& name) {
    const std::u32string chars = text::ToChars(name);
    if (chars.size() < 6 || chars.size() > 16) return false;
    // A character beyond ASCII is double-byte in code page 936: refused anywhere.
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == 0 || c > 0x7F) return false;
        const int16_t pos = all_char(static_cast<int32_t>(c));
        if (i == 0 ? (pos < 1 || pos > 52) : pos == -1) return false;
    }
    return name != "sys_email";
}

// ---- connection step -----------------------------------------------------------------------------

void BeginLoginRoom() {
    // A non-empty tag means a connection was already started. Only the attempt counters restart,
    // and ConnectRoom's timed retries issue the next ConnectEx.
    if (!frmRegist.Tag.empty()) {
        bLoginPending = true;
        lngLoginTryTime = platform::Clock::Now();
        iLoginTries = 1;
        return;
    }
    // The server and port go into globals so that each retry in ConnectRoom reconnects to the same
    // address.
    strConnectServer = strCurServer;
    iConnectPort = static_cast<int16_t>(HallServerPort());
    objNetWork.ConnectEx(strConnectServer, static_cast<uint16_t>(iConnectPort), 0);
    lngLoginTryTime = platform::Clock::Now();
    iLoginTries = 1;
    frmRegist.Tag.assign(1, '1');  // not the literal form GCC 12's Release optimiser warns about
    bLoginPending = true;
    KeepAliveCurrTime = platform::Clock::Now();
}

void EndLoginRoom() {
    bLoginPending = false;
    iLoginTries = 0;
    lngLoginTryTime = 0;
}

void LockLoginForm() { SetLoginControls(false, 303); }
void UnLockLoginForm() { SetLoginControls(true, 301); }

// Meant to be polled while a login is pending. State 7 sends the login; more than 10 tries gives
// up with a message; otherwise a new ConnectEx is issued once over 1000 platform::Clock units have
// passed since the last try.
void ConnectRoom() {
    if (!bLoginPending) return;
    if (objNetWork.GetConnectState() == 7) {
        EndLoginRoom();
        UnLockLoginForm();
        // The name and password are read from the login boxes when the connection is ready, not
        // when the attempt began.
        myinfo.UserName = frmSplash.txt_username->Text();
        myinfo.UserPwd = frmSplash.txt_userpwd->Text();
        // A positive RemarkSeq selects the sequence form (message 10/21), which carries that
        // number; otherwise the plain form (10/1) is sent.
        if (myinfo.RemarkSeq > 0)
            SendLoginSeqRequest(1, 1, myinfo.UserName, myinfo.UserPwd, myinfo.MachineId, myinfo.RemarkSeq);
        else
            SendLoginRequest(1, 1, myinfo.UserName, myinfo.UserPwd, myinfo.MachineId);
    } else if (iLoginTries > 10) {
        // iLoginTries counts ConnectEx calls: the first in BeginLoginRoom sets it to 1, and each
        // retry adds one. The eleventh call reaches 11 and ends the attempt here.
        EndLoginRoom();
        UnLockLoginForm();
        objNetWork.Disconnect();
        ShowRoomMsg(kCannotLogin);
    } else if (platform::Clock::Now() - lngLoginTryTime > 1000) {
        objNetWork.ConnectEx(strConnectServer, static_cast<uint16_t>(iConnectPort), 0);
        lngLoginTryTime = platform::Clock::Now();
        ++iLoginTries;
    }
}

// ---- senders ------------------------------------------------------------------------------------------

namespace {

std::vector<std::string> LoginFields(int32_t marker1, int32_t marker2, const std::string& name,
                                     const std::string& password, const std::string& machineId) {
    // The password is never sent as typed. It is hashed with MD5Hex, and the resulting hex text is
    // hashed again.
    return {std::to_string(marker1), std::to_string(marker2), name, MD5Hex(MD5Hex(password)), machineId};
}

}  // namespace

void SendLoginRequest(int32_t marker1, int32_t marker2, const std::string& name, const std::string& password,
                      const std::string& machineId) {
    std::vector<std::string> f = LoginFields(marker1, marker2, name, password, machineId);
    // The hall id is always the last field; the sequence form puts seq just before it.
    f.push_back(std::to_string(lngHallID));
    SendHallMessage(10, 1, JoinFields(f));
}

void SendLoginSeqRequest(int32_t marker1, int32_t marker2, const std::string& name, const std::string& password,
                         const std::string& machineId, int64_t seq) {
    std::vector<std::string> f = LoginFields(marker1, marker2, name, password, machineId);
    f.push_back(std::to_string(seq));
    f.push_back(std::to_string(lngHallID));
    SendHallMessage(10, 21, JoinFields(f));
}

void SendLoginReport(int64_t userId, const std::string& macList, int64_t hallId) {
    // The field holds 32 bytes: a longer list is cut, never sent whole.
    SendHallMessage(10, 33, JoinFields({std::to_string(userId), std::to_string(hallId), macList}));
}

// ---- reply ----------------------------------------------------------------------------------------------

namespace {
void ApplyLoginReply(std::vector<std::string>& fields);
}  // namespace

// Turns the reply's first field into the text shown to the player. Code 99 carries its own text in
// the second field (empty when that field is absent), and unknown codes fall back to kCannotLogin.
std::string LoginRefusalText(const std::vector<std::string>& fields) {
    switch (static_cast<int32_t>(FieldValue(fields, 0))) {
        case 1: return "登陆失败，服务器人满";
        case 2: return "登陆失败，服务器忙";
        case 3: return "用户名或者密码错误";
        case 4: return "登陆失败，用户已登陆";
        case 5: return "登陆失败，您的账号被封";
        case 99: return fields.size() > 1 ? fields[1] : std::string();
        default: return kCannotLogin;
    }
}

// Puts period into the skin window's second combo box. Nothing happens when that window's index is
// 0 or out of range, or when it has fewer than two combo boxes.
void ApplySkinPeriod(const std::string& period) {
    if (FormIndexPiFu <= 0 || FormIndexPiFu >= static_cast<int32_t>(FormTable.size())) return;
    auto& combos = FormTable[static_cast<size_t>(FormIndexPiFu)].ComboBoxs;
    if (combos.size() < 2) return;
    combos[1]->text(period);
    // Applied as the skin window applies a choice, but always: the interval
    // starts or stops, and the text is remembered as the one applied.
    ApplyBackgroundInterval(false);
}

void RoomLogin(std::vector<std::string>& fields) {
    // Runs the reply under TrapStep, as GetSetting does, so an error while applying it is logged
    // under these names and does not escape.
    TrapStep("RoomLogin", "Mod_RoomLogin", [&] { ApplyLoginReply(fields); });
}

namespace {

void ApplyLoginReply(std::vector<std::string>& fields) {
    // A non-zero first field is a refusal. It is handled in order: as a re-login, then as an
    // unprompted refusal while the hall is shown, then at the login window.
    if (FieldValue(fields, 0) != 0) {
        if (bReLogin) {
            // A refused re-login: the hall stays, the player is told, and
            // nothing reconnects; the box leads out of the hall.
            bReLogin = false;
            ShowRoomMsg(LoginRefusalText(fields));
            SetRoomMsgTag("重连失败");
            return;
        }
        if (HallState == 2 && !LoginWindowVisible()) {
            // A refusal nobody asked for while the hall is on screen: the
            // player is told in the hall, which keeps drawing and its session.
            ShowRoomMsg(LoginRefusalText(fields));
            return;
        }
        // At the login window the refusal appears as a tip and bHallMode is cleared. The caret
        // moves to the end of the password box, which gets focus only when the window is visible
        // and not minimized.
        if (LoginWindowVisible()) FrmShowTip.showTipMsg(frmSplash.Form(), 1, LoginRefusalText(fields));
        bHallMode = false;
        if (frmSplash.Loaded()) {
            forms::TextBox& box = *frmSplash.txt_userpwd;
            if (LoginWindowVisible() && !frmSplash.Form().Minimized()) box.SetFocus();
            box.SetSelStart(text::Len(box.Text()));
        }
        return;
    }
    // bReLogin is copied here because it is cleared below, and the token step further down still
    // needs to know this was a re-login.
    const bool reLogin = bReLogin;
    // A 4-byte field: kept whole, it goes back as the same 4 bytes.
    myinfo.UserId = num::CField4(FieldValue(fields, 1));
    // Field 2 is the session token; it is empty when the reply has only two fields.
    myinfo.Token = fields.size() > 2 ? fields[2] : std::string();
    HallState = 2;
    if (frmSplash.Loaded()) {
        frmSplash.Form().Hide();
        frmSplash.Form().SetCaption("登陆");
    }
    bConnWatch = true;
    // The saved account gives its background period, then records this login.
    const std::string period = SavedSkinPeriod(myinfo.UserName);
    ApplySkinPeriod(period);
    // Img_Gou's Tag holds the remember choice, where "1" keeps the password. An unloaded login
    // window passes an empty string.
    const std::string remember = frmSplash.Loaded() ? frmSplash.Img_Gou->Tag : std::string();
    UpdateUserinfo(myinfo.UserName, myinfo.UserPwd, strConnectServer, remember, period);
    // Read after UpdateUserinfo, so the lookup sees the slot just written for this name.
    myinfo.LastGameId = getLGameid(myinfo.UserName);
    // The running game learns the new token here, whatever the later steps do.
    if (reLogin && !myinfo.GameExe.empty())
        TrapStep("RoomLogin", "Mod_RoomLogin", [] { TellGameToken(myinfo.GameExe); });
    iReconnectCount = 0;  // a re-login's attempts end here
    bReLogin = false;
    platform::Window& main = MainWindow();
    main.SetCaption(" Lumvex");
    main.SetVisible(true);
    ShowRoom();
    HallHooks.Room_ButtonClick(1);  // the first room category
    PlaySound("背景", 0, -1, 1);
    // The MAC report is sent only when the list holds more than blanks.
    if (!text::Trim(myinfo.strMacList).empty()) SendLoginReport(myinfo.UserId, myinfo.strMacList, lngHallID);
}

}  // namespace

