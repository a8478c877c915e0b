/*
 * Sends the fishing requests as hall messages under code 11, subcode 1 or 2, each after a trace
 * line. SendMsgObject hands out one function-local static instance.
 */
#include "hall/rooms/cls_sendMsg.h"

#include "base/Mod_Game.h"
#include "hall/login/Mod_RoomLogin.h"

void cls_sendMsg::SendStartFish(uint8_t flag) {
    WriteTrace("SendStartFish");
    // The uint8_t is promoted to int, so flag 1 is sent as the text "1".
    SendHallMessage(11, 1, std::to_string(flag));
}

void cls_sendMsg::SendGetFishResult(const std::string& text) {
    WriteTrace("SendGetFishResult");
    SendHallMessage(11, 2, text);
}

cls_sendMsg& SendMsgObject() {
    static cls_sendMsg object;
    return object;
}
