#include "net/Mod_MsgFunc.h"

#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "net/NW_Mod_Data.h"
#include "net/NW_Mod_RecMsg.h"

namespace {

constexpr const char* kModule = "Mod_MsgFunc";

bool ValidKey(int16_t g, int16_t b, int16_t s) {
    auto ok = [](int16_t v) { return v >= 1 && v <= 255; };
    return ok(g) && ok(b) && ok(s);
}

// Placeholder receive schema: its content is never applied, it only makes a
// key arrive raw.
constexpr const char* kRawPlaceholder = "1;1;";

}  // namespace

void AddSendCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::string_view CmdString) {
    if (ValidKey(cmdGameType, cmdBType, cmdSType)) SendCmdTable.Set(cmdGameType, cmdBType, cmdSType, CmdString);
}

void AddRecvCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::string_view CmdString) {
    if (ValidKey(cmdGameType, cmdBType, cmdSType)) RecvCmdTable.Set(cmdGameType, cmdBType, cmdSType, CmdString);
}

void DecodeMsgEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::span<const uint8_t> Msg,
                 std::vector<std::string>& dcmsg, bool secretBody) {
    if (cmdSType < 0 || cmdSType > 255) throw RuntimeError(kErrOverflow);
    MsgInfo info = MsgKey(cmdGameType, cmdBType, static_cast<uint8_t>(cmdSType));
    DecodeMsg({}, info, Msg, dcmsg, secretBody);
}

void initMSG() {
    TraceEnter("initMSG", "无");
    // Hall replies that arrive raw and are decoded by the dispatcher.
    TrapStep("initMSG", kModule, [] {
        for (int16_t s : {4, 30, 16, 17, 18, 19, 20, 22, 23, 31, 1, 2, 3, 13, 32}) AddRecvCmd(19, 10, s, kRawPlaceholder);
    });
    // The hall's own send schemas.
    TrapStep("initMSG", kModule, [] {
        AddSendCmd(19, 10, 1, "86;1;1;1;1;2;16;2;32;2;32;1;4;");
        AddSendCmd(19, 10, 14, "70;1;1;2;16;2;16;2;32;1;1;1;4;");
        AddSendCmd(19, 10, 16, "6;1;4;1;2;");
        AddSendCmd(19, 10, 18, "4;1;4;");
        AddSendCmd(19, 10, 21, "90;1;1;1;1;2;16;2;32;2;32;1;4;1;4;");
        AddSendCmd(19, 10, 33, "40;1;4;1;4;2;32;");
    });
    // Every message of game types 20..100 with big commands 1..20 arrives raw
    // for the game clients: one range rule instead of 413,100 single keys.
    TrapStep("initMSG", kModule, [] { RecvCmdTable.SetRange(20, 100, 1, 20, 1, 255, kRawPlaceholder); });
}

void Get_MsgStr(std::string_view CmdString, std::span<const uint8_t> Msg, std::vector<std::string>& dcmsg,
                bool secretBody) {
    TraceEnter("Get_MsgStr", "无");
    TrapStep("Get_MsgStr", kModule, [&] { AddRecvCmd(10, 30, 199, CmdString); });
    TrapStep("Get_MsgStr", kModule, [&] { DecodeMsgEx(10, 30, 199, Msg, dcmsg, secretBody); });
}
