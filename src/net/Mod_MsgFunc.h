// Schema registration and the helpers that decode raw hall messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Registers a send (receive) schema for a key whose three parts each lie in
// 1..255, replacing any earlier one; the empty text removes it. Any other key
// is ignored silently.
void AddSendCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::string_view CmdString);
void AddRecvCmd(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::string_view CmdString);

// Decodes a raw body by the receive schema registered for the key. With no
// registered schema dcmsg is left as it was. cmdSType outside 0..255 raises
// error 6.
void DecodeMsgEx(int16_t cmdGameType, int16_t cmdBType, int16_t cmdSType, std::span<const uint8_t> Msg,
                 std::vector<std::string>& dcmsg, bool secretBody = false);

// Registers the hall's own send schemas and the receive entries that make
// messages arrive raw (the hall replies of game type 19 and every message of
// game types 20..100 with big commands 1..20). Called once at start.
void initMSG();

// Decodes a raw message body by the given receive schema (kept in the
// scratch entry 10/30/199 of RecvCmdTable). With secretBody a decode-error
// line gives the body's length only.
void Get_MsgStr(std::string_view CmdString, std::span<const uint8_t> Msg, std::vector<std::string>& dcmsg,
                bool secretBody = false);
