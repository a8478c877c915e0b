#include "hall/login/Mod_RoomSession.h"

#include "base/GameGlobals.h"
#include "base/Numbers.h"
#include "base/Text.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/windows/Mod_Form.h"
#include "net/NW_clsNetWork.h"

namespace {

// Ends the session's connection for good: no keep-alive, no reconnection.
void EndSession() {
    SetRoomMsgTag("被挤下线");
    KeepAliveCurrTime = 0;
    bConnWatch = false;
    bReconnecting = false;
    objNetWork.Disconnect();
}

}  // namespace

void ShowRoom() {
    HallState = 2;
    if (FormIndexHall > 0 && FormIndexHall < static_cast<int32_t>(FormTable.size()))
        FormTable[static_cast<size_t>(FormIndexHall)].Form->Visible(true);
    myinfo.CurRoomId = 0;
}

void ShowBaseInfo() {}

void BaseInfo(std::vector<std::string>& fields) {
    myinfo.NickName = fields.empty() ? std::string() : fields[0];
    myinfo.Gold = FieldValue(fields, 3);
    myinfo.HeadKind = num::CLng(FieldValue(fields, 4));
    myinfo.Balance2 = FieldValue(fields, 5);
    ShowBaseInfo();
    TellGameAboutGold(myinfo.GameExe);
}

void UpdateRoomBase(std::vector<std::string>& fields) {
    const double kind = FieldValue(fields, 0);
    if (kind == 1) {
        myinfo.Gold = FieldValue(fields, 1);
        TellGameAboutGold(myinfo.GameExe);
    } else if (kind == 2) myinfo.Balance2 = FieldValue(fields, 1);
}

void GoldTopTen(std::vector<std::string>&) {}

void ChangeRoseNum(std::vector<std::string>&) {}

void HallPopForm(std::vector<std::string>& fields) {
    if (!fields.empty() && !text::Trim(fields[0]).empty()) ShowRoomMsg(fields[0]);
}

void RoomOut(std::vector<std::string>& fields) {
    const double result = FieldValue(fields, 0);
    if (result == 1) {
        if (!myinfo.GameExe.empty()) TellGameExit(myinfo.GameExe, 2, "");
        ShowRoomMsg("您的账号在其它地方登陆了！");
        EndSession();
    } else if (result == 99) {
        const std::string text = fields.size() > 1 ? fields[1] : std::string();
        ShowRoomMsg(text);
        if (!myinfo.GameExe.empty()) TellGameExit(myinfo.GameExe, 3, text);
        EndSession();
    }
}

void SendKeepAlive(uint8_t value) { SendHallMessage(10, 30, std::to_string(value)); }
