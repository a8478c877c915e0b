// Receive side of the schema codec: body bytes to field texts, and the
// decode-error log lzNet.corvanalog in the program's folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/NW_MsgInfo.h"

// Decodes `body` into one UTF-8 text per type and width pair of the receive
// schema of info's key (registered in RecvCmdTable, else `CmdString`). Sets
// info.cmdSType to info.value first.
//
// Returns false without touching Msg when there is no schema. When the body
// does not fit the schema, decoding stops, the slots decoded so far keep
// their texts, one line goes to the decode-error log and the result is false.
// Reads never go outside `body`. With secretBody the log line gives the
// body's length instead of its bytes (bodies that carry a session token).
bool DecodeMsg(std::string_view CmdString, MsgInfo& info, std::span<const uint8_t> body,
               std::vector<std::string>& Msg, bool secretBody = false);

// Picks the compiled-in receive schema of (cmdBType, value), extends a
// count-driven one by the count found in the body, and calls DecodeMsg.
// Returns false with no log line when the count cannot be read or a 32-bit
// count exceeds 32767.
bool GetRecvCmdString(MsgInfo& info, std::span<const uint8_t> body, std::vector<std::string>& Msg);

// One decode-error line (UTF-8, without its CR LF); with secretBody the
// body's length stands in for its bytes.
std::string FormatDecodeErrorLine(const std::tm& local, int32_t number, std::string_view description,
                                  int32_t line, int32_t bigType, int32_t smallType, int32_t sequence,
                                  std::span<const uint8_t> body, bool secretBody = false);

// Name of the decode-error log in the program's folder.
constexpr const char* kDecodeErrorLogName = "lzNet.corvanalog";
// The decode-error log stops growing here (each line carries a whole body),
// with one last line saying it was cut; the next start deletes it.
constexpr uintmax_t kDecodeErrorLogMaxBytes = 4u << 20;
