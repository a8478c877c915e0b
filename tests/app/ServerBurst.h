// A burst of small server replies, for the network object on a fake socket.
#pragma once

#include <cstdint>
#include <vector>

#include "net/NW_MsgInfo.h"

// n copies of one 21-byte reply 19/10/11 back to back; empty when the frame
// cannot be built.
inline std::vector<uint8_t> SmallReplies(int n) {
    MsgInfo info;
    info.cmdGameType = 19;
    info.cmdBType = 10;
    info.value = 11;
    info.msgLength = 21;
    std::vector<uint8_t> frame, burst;
    if (!BuildFrame(info, std::vector<uint8_t>{1, 0x2C, 0x01, 0, 0}, frame)) return burst;
    for (int i = 0; i < n; ++i) burst.insert(burst.end(), frame.begin(), frame.end());
    return burst;
}
