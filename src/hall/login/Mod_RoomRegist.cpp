/*
 * Runs user registration over the hall-server connection. BeginRegistRoom greys the submit button
 * and opens the connection. RegistConnectRoom is then polled until the connection reaches state 7
 * or the attempts run out, and either way it makes the submit usable again. SendRegister sends the
 * 19/10/14 body, and RevRegister routes each reply by its kind to the submit handler or to the
 * availability handler. These handlers write their results back into frmRegist's controls: button
 * tags hold asked names and cached answers, text-box tags hold each row's state, and Labels[12]'s
 * tag names the row a pending submit is waiting on.
 */
#include "hall/login/Mod_RoomRegist.h"

#include "base/GameGlobals.h"
#include "base/Numbers.h"
#include "base/Text.h"
#include "crypto/Mod_MD5.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/frmRegist.h"
#include "hall/windows/FrmShowTip.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/TcpSocket.h"

namespace {

constexpr uint32_t kMessage = 0x0017FF;  // red 255, green 23
constexpr const char* kTooFrequent = "您的操作太频繁，请稍后再试";

// Called on every reply and at both ends of the connection step, so a submit greyed while waiting
// becomes usable again whatever the outcome.
void EnableSubmit() {
    frmRegist.Form();  // loaded on first use, as a control reference loads its window
    frmRegist.ShowPicture(*frmRegist.Buttons[4], 401);
    frmRegist.Buttons[4]->SetEnabled(true);
}

void Tip(const std::string& text) { FrmShowTip.showTipMsg(frmRegist.Form(), 2, text); }

// Kind 1: the answer to a submit.
void SubmitAnswered(const std::vector<std::string>& fields) {
    switch (static_cast<int32_t>(FieldValue(fields, 1))) {
        case 0: {
            const auto number = static_cast<uint32_t>(FieldValue(fields, 2));
            Tip("恭喜您成为本游戏第" + std::to_string(number) + "位用户");
            frmRegist.Form().Hide();
            frmRegist.InitData();
            // strRegistInfo holds the trimmed account and password that SubmitJudged stored when
            // it sent the submit, so the new account is handed to the login window as it was sent.
            if (HandAccountToLogin) HandAccountToLogin(strRegistInfo[0], strRegistInfo[1]);
            break;
        }
        case 1: Tip("该账号已被注册"); break;
        case 10: Tip(kTooFrequent); break;
        default: Tip("注册失败"); break;
    }
}

// Kinds 2 and 3: an availability answer for the account (row 1) or nickname (row 2).
void AvailabilityAnswered(int16_t row, int32_t code) {
    const bool account = row == 1;
    forms::Image& mark = *frmRegist.Pictures[row];
    forms::Label& tip = *frmRegist.Labels[9 + row];
    // Each answer is appended as "name;code/", for example "abc123;0/", so IsIdChecked can answer
    // the same name again without a new question. The asked name comes from the button tag that
    // TextBoxs_LostFocus set just before sending.
    std::string& answers = frmRegist.Buttons[account ? 1 : 2]->Tag;
    const std::string& asked = frmRegist.Buttons[account ? 4 : 3]->Tag;
    std::string& state = frmRegist.TextBoxs[row]->Tag;
    // Labels[12]'s tag is set by StopField to the row that held up a submit. When the answer is
    // for that row, a tick lets SubmitJudged finish the submit, and a refusal shows the tip and
    // focuses the row.
    const bool waitingHere = num::Val(frmRegist.Labels[12]->Tag) == row;

    const char* refusal = nullptr;
    int32_t recorded = -1;
    switch (code) {
        case 0:
            frmRegist.ShowPicture(mark, 408);
            mark.SetVisible(true);
            tip.SetCaption("");
            answers += asked + ";0/";
            state.assign(1, '1');
            if (waitingHere) frmRegist.SubmitJudged();
            return;
        case 10: refusal = kTooFrequent; break;
        // Code 10 leaves recorded at -1, so a "too frequent" refusal is not cached and the name is
        // asked again next time.
        case 1: refusal = account ? "该账号已注册" : "该昵称已注册", recorded = 1; break;
        case 2:
            // Code 2 only applies to nicknames. For the account row it changes nothing.
            if (account) return;
            refusal = "该昵称中包含敏感词", recorded = 2;
            break;
        case 3: refusal = account ? "账号长度不够" : "昵称长度不够", recorded = 1; break;
        // Any other code leaves the mark, the tip and the row state as they were.
        default: return;
    }
    frmRegist.ShowPicture(mark, 409);
    mark.SetVisible(true);
    tip.SetForeColor(kMessage);
    tip.SetCaption(refusal);
    if (recorded >= 0) answers += asked + ";" + std::to_string(recorded) + "/";
    state.assign(1, '2');
    if (waitingHere) {
        Tip("请检查您的输入");
        frmRegist.FocusField(row);
    }
}

}  // namespace

void BeginRegistRoom() {
    frmRegist.Form();
    frmRegist.ShowPicture(*frmRegist.Buttons[4], 403);
    frmRegist.Buttons[4]->SetEnabled(false);
    strConnectServer = strCurServer;
    iConnectPort = static_cast<int16_t>(HallServerPort());
    objNetWork.ConnectEx(strConnectServer, static_cast<uint16_t>(iConnectPort), 0);
    bRegistPending = true;
    lngRegistTryTime = platform::Clock::Now();
    // The count starts at 1 for this first attempt, so RegistConnectRoom's test "more than 10"
    // gives up after 11 attempts in all.
    iRegistTries = 1;
    // A tag of "1" on the registration window tells the login step that a connection is already
    // open; ResetUserInfo clears it.
    frmRegist.Tag.assign(1, '1');
    iRegistWatchState = 0;
    bRegistConnected = false;
    KeepAliveCurrTime = platform::Clock::Now();
}

void RegistConnectRoom() {
    if (!bRegistPending) return;
    // Connection state 7 is taken as connected. The step stops polling and makes the submit
    // usable.
    if (objNetWork.GetConnectState() == 7) {
        bRegistConnected = true;
        bRegistPending = false;
        iRegistTries = 0;
        lngRegistTryTime = 0;
        EnableSubmit();
    } else if (iRegistTries > 10) {
        bRegistConnected = false;
        bRegistPending = false;
        iRegistTries = 0;
        lngRegistTryTime = 0;
        EnableSubmit();
        // The half-open connection is dropped, and the tip only shows while the registration
        // window is on screen.
        objNetWork.Disconnect();
        if (frmRegist.Visible()) Tip(kRegistNoServer);
    } else if (platform::Clock::Now() - lngRegistTryTime > 1000) {
        objNetWork.ConnectEx(strConnectServer, static_cast<uint16_t>(iConnectPort), 0);
        lngRegistTryTime = platform::Clock::Now();
        ++iRegistTries;
    }
}

bool SendRegister(uint8_t kind, const std::string& account, const std::string& nickname,
                  const std::string& password, uint8_t gender) {
    // The body fields are kind, account, nickname, double digest of the password, gender and hall
    // id, joined by JoinFields. The unused name fields go out empty.
    const std::string body = JoinFields({std::to_string(kind), account, nickname, MD5Hex(MD5Hex(password)),
                                         std::to_string(gender), std::to_string(lngHallID)});
    // A registration request does not count as activity for the keep-alive.
    objNetWork.GameType(19);
    // Only a send that reports kSckConnected counts as sent. The callers treat false as "no answer
    // will come" and reopen the field or show NoServer.
    return objNetWork.SendMessage(19, 10, 14, 0, body, 0) == platform::kSckConnected;
}

void RevRegister(std::vector<std::string>& fields) {
    // The submit is made usable before the kind is read, so a reply of unknown kind also releases
    // it.
    EnableSubmit();
    switch (static_cast<int32_t>(FieldValue(fields, 0))) {
        case 1: SubmitAnswered(fields); break;
        case 2: AvailabilityAnswered(1, static_cast<int32_t>(FieldValue(fields, 1))); break;
        case 3: AvailabilityAnswered(2, static_cast<int32_t>(FieldValue(fields, 1))); break;
        default: break;
    }
}
