// Send side of the schema codec: field texts to body bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "net/NW_MsgInfo.h"

// Encodes the field texts `Msg` (UTF-8 texts joined by the character of
// code 0, in schema order) by the send schema of info's key: the one
// registered in SendCmdTable when there is one, else `CmdString`.
//
// On success body holds exactly L bytes, info.msgLength is L + 16 and the
// result is true. Without a schema, or when encoding fails (a value out of
// range for its field, a pair field without its "\", too few texts, a field
// running past L, or an L outside 1..8176 that no frame can carry), body and
// msgLength are left untouched and the result is false; a failure (not a
// missing schema) writes one line to the error log.
bool EncodeMsg(std::string_view CmdString, MsgInfo& info, std::string_view Msg, std::vector<uint8_t>& body);

// Picks the compiled-in send schema of (cmdBType, cmdSType), building the
// count-dependent ones from the field texts, and calls EncodeMsg. Returns
// EncodeMsg's result; false also when a built schema lacks its count text or
// its count lies outside the 16-bit range (nothing logged then).
bool GetSendCmdString(MsgInfo& info, std::string_view Msg, std::vector<uint8_t>& body);
