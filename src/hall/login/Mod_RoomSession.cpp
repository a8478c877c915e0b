/*
 * Handles the hall server's session replies after a login, and shows the hall. ShowRoom makes the
 * hall visible and fills the user number. BaseInfo stores the nickname, gold, head kind and
 * balance into myinfo, and ShowBaseInfo draws them into the hall's labels and head picture.
 * UpdateRoomBase changes one balance at a time. RoomOut ends the session through EndSession, which
 * tags the message box so its notice stays and its button leaves the hall. Every label write goes
 * through Hall(), so nothing is drawn while the hall's form index is outside FormTable.
 */
#include "hall/login/Mod_RoomSession.h"

#include "hall/login/Mod_FunctionSettings.h"

#include <cstdio>

#include "base/GameGlobals.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/mod_RAzozodOz.h"
#include "base/Text.h"
#include "hall/login/Mod_FunctionSettings.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "net/NW_clsNetWork.h"

namespace {

FormInfo* Hall() {
    if (FormIndexHall <= 0 || FormIndexHall >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return &FormTable[static_cast<size_t>(FormIndexHall)];
}

void SetHallLabel(size_t index, const std::string& caption) {
    FormInfo* hall = Hall();
    if (hall != nullptr && index < hall->Labels.size()) hall->Labels[index]->caption(caption);
}

// A whole number as plain decimal text: no decimal point, no separators, no exponent.
std::string WholeText(double v) {
    // "%.0f" rounds to the nearest whole number and never uses an exponent. For example, 1234567.6
    // becomes "1234568", where std::to_string would give "1234567.600000".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// Ends the session's connection for good: no keep-alive, no reconnection.
void EndSession() {
    // RoomOut shows its notice first, because ShowRoomMsg clears the tag. Tagging afterwards keeps
    // later notices from replacing this one, and makes the box's button call
    // LeaveHallWithoutAsking.
    SetRoomMsgTag("被挤下线");
    EndConnectionWatch();
    objNetWork.Disconnect();
}

}  // namespace

void ShowRoom() {
    HallState = 2;
    if (FormInfo* hall = Hall()) hall->Form->Visible(true);
    // Zero marks "in no room" for the session that is starting.
    myinfo.CurRoomId = 0;
    SetHallLabel(9, std::to_string(myinfo.UserId));
    ShowSoundSetting();
}

void ShowBaseInfo() {
    SetHallLabel(1, myinfo.NickName);
    SetHallLabel(5, WholeText(myinfo.Gold));
    SetHallLabel(7, WholeText(myinfo.Balance2));
    // The head picture: frame 0 of picture 2/15 for head kind 1, frame 1 otherwise.
    FormInfo* hall = Hall();
    if (hall == nullptr || hall->Pictures.size() < 4) return;
    // Head kind 1 shows frame 0 and any other value shows frame 1. For example, head kind 3 shows
    // frame 1.
    const size_t frame = myinfo.HeadKind == 1 ? 0 : 1;
    const EnginePicture pic = GetPicture(2, 15);
    // A picture with too few frames or textures leaves the head image unchanged instead of
    // indexing past its end.
    if (static_cast<size_t>(pic.FrameCount) <= frame || pic.Textures.size() <= frame) return;
    hall->Pictures[3]->LoadFromTexture(pic.Textures[frame], num::CLng(At(pic.Width, frame)),
                                       num::CLng(At(pic.Height, frame)));
}

void BaseInfo(std::vector<std::string>& fields) {
    // Fields 1 and 2 are not read here. A missing field makes the matching value 0 through
    // FieldValue.
    myinfo.NickName = fields.empty() ? std::string() : fields[0];
    myinfo.Gold = FieldValue(fields, 3);
    myinfo.HeadKind = num::CLng(FieldValue(fields, 4));
    myinfo.Balance2 = FieldValue(fields, 5);
    ShowBaseInfo();
    TellGameAboutGold(myinfo.GameExe);
}

void UpdateRoomBase(std::vector<std::string>& fields) {
    const double kind = FieldValue(fields, 0);
    // Kind 1 updates gold and tells the running game; kind 2 updates the second balance only.
    // Other kinds are ignored.
    if (kind == 1) {
        myinfo.Gold = FieldValue(fields, 1);
        SetHallLabel(5, WholeText(myinfo.Gold));
        TellGameAboutGold(myinfo.GameExe);
    } else if (kind == 2) {
        myinfo.Balance2 = FieldValue(fields, 1);
        SetHallLabel(7, WholeText(myinfo.Balance2));
    }
}

void GoldTopTen(std::vector<std::string>& fields) {
    FormInfo* hall = Hall();
    if (hall == nullptr || hall->ListBoxs.size() < 2) return;
    UI_clsListBox& list = *hall->ListBoxs[1];
    list.Clear();
    // Count, then a name and a gold per entry; the decoder delivers all of them.
    const int32_t n = num::CLng(FieldValue(fields, 0));
    // Entry i takes its name from field 2i-1 and its gold from field 2i. For example, a count of 3
    // needs fields 1 to 6; with only 5 fields, the loop lists two entries.
    for (int32_t i = 1; i <= n && static_cast<size_t>(2 * i) < fields.size(); ++i) {
        list.add(std::to_string(i), 0, "", -1);
        list.AddColumnText(static_cast<int16_t>(i), 1, fields[static_cast<size_t>(2 * i - 1)], 0);
        list.AddColumnText(static_cast<int16_t>(i), 2, fields[static_cast<size_t>(2 * i)], 0);
    }
}

// The rose count reply is accepted and ignored.
void ChangeRoseNum(std::vector<std::string>&) {}

void HallPopForm(std::vector<std::string>& fields) {
    if (!fields.empty() && !text::Trim(fields[0]).empty()) ShowRoomMsg(fields[0]);
}

void RoomOut(std::vector<std::string>& fields) {
    const double result = FieldValue(fields, 0);
    const std::string text = fields.size() > 1 ? fields[1] : std::string();
    // Result 1 tells the game to exit with code 2 and shows the fixed notice. Result 99 shows the
    // server's own text and passes it on with code 3. Any other result is ignored.
    if (result == 1) {
        if (!myinfo.GameExe.empty()) HallHooks.TellGameExit(myinfo.GameExe, 2, "");
        ShowRoomMsg("您的账号在其它地方登陆了！");
        EndSession();
    } else if (result == 99) {
        ShowRoomMsg(text);
        if (!myinfo.GameExe.empty()) HallHooks.TellGameExit(myinfo.GameExe, 3, text);
        EndSession();
    }
}

void SendKeepAlive(uint8_t value) { SendHallMessage(10, 30, std::to_string(value)); }
