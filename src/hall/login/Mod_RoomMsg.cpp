#include "hall/login/Mod_RoomMsg.h"

#include "base/GameGlobals.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/Mod_Form.h"
#include "platform/Clock.h"

namespace {

UI_clsForm* FormAt(int16_t index) {
    if (index <= 0 || index >= static_cast<int32_t>(FormTable.size())) return nullptr;
    return FormTable[static_cast<size_t>(index)].Form.get();
}

bool FatalTag(const std::string& tag) { return tag == "被挤下线" || tag == "重连失败"; }

}  // namespace

void ShowRoomMsg(const std::string& text) {
    (void)text;
    const bool loginShown = frmSplash.Loaded() && frmSplash.Window().Visible();
    if (loginShown || FormIndexHall <= 0) return;
    UI_clsForm* box = FormAt(FormIndexMsg);
    if (box == nullptr) return;
    if (box->Visible() && FatalTag(box->Tag)) return;
    box->Visible(true);
    box->Tag.clear();
    box->canmove = true;
}

void SetRoomMsgTag(const std::string& tag) {
    if (UI_clsForm* box = FormAt(FormIndexMsg)) box->Tag = tag;
}

void RoomMsg_ButtonClick(int16_t index) {
    if (index != 2) return;
    UI_clsForm* box = FormAt(FormIndexMsg);
    if (box == nullptr) return;
    box->Visible(false);
    if (box->Tag == "抽奖") {
        if (UI_clsForm* prize = FormAt(FormIndexPrize)) prize->Visible(false);
    }
}

void ExitRoom(const std::string& token) {
    if (bExitPending) return;
    bExitPending = true;
    lngExitTime = platform::Clock::Now();
    SendExitRoom(token);
}

void SendExitRoom(const std::string& token) { SendHallMessage(10, 2, token); }
