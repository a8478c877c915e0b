// The 16-byte frame header of the hall server protocol and MsgInfo, the
// in-memory header of one message.
//
// Wire layout (little-endian):
//   0-1  FF FF marker          8-9  big command (byte 9 must be 0)
//   2-3  total frame length    10   game type
//   4-5  sequence              12   sequence byte (nextNum)
//   6-7  reserved (0)          13   small command (value)
//   11, 14-15 reserved (0)     16.. body
#pragma once

#include <cstdint>
#include <span>
#include <vector>

constexpr int32_t kFrameHeaderLength = 16;
constexpr int32_t kMaxFrameLength = 8192;
constexpr int32_t kMaxBodyLength = kMaxFrameLength - kFrameHeaderLength;  // 8176

struct MsgInfo {
    int32_t msgLength = 0;    // whole frame including the header
    int32_t sequence = 0;     // bytes 4-5 on receiving; 0 on sending
    int16_t cmdGameType = 0;
    int16_t cmdBType = 0;
    int16_t cmdSType = 0;     // small command as the key for the schema tables
    uint8_t nextNum = 0;
    uint8_t keyIndex = 0;     // never on the wire
    uint8_t spare = 0;
    uint8_t value = 0;        // small command exactly as carried in byte 13
};

// The key of a message: game type, big and small command (small 0..255).
inline MsgInfo MsgKey(int16_t cmdGameType, int16_t cmdBType, uint8_t cmdSType) {
    MsgInfo info;
    info.cmdGameType = cmdGameType;
    info.cmdBType = cmdBType;
    info.cmdSType = cmdSType;
    info.value = cmdSType;
    return info;
}

// Writes the 16 header bytes for info (msgLength, cmdGameType, cmdBType,
// nextNum and value are read). Returns false, writing nothing, when the game
// type lies outside 0..255, the big command is negative or msgLength lies
// outside 16..8192.
bool WriteFrameHeader(const MsgInfo& info, std::span<uint8_t, kFrameHeaderLength> out);

// Builds the whole frame: header and body. Returns false (frame left empty)
// when the header cannot be written or msgLength is not 16 + body size.
bool BuildFrame(const MsgInfo& info, std::span<const uint8_t> body, std::vector<uint8_t>& frame);

// True when the two bytes are the frame marker FF FF.
inline bool IsFrameMarker(uint8_t b0, uint8_t b1) { return b0 == 0xFF && b1 == 0xFF; }

// Total frame length announced by a header (bytes 2-3).
inline int32_t ReadFrameLength(std::span<const uint8_t, kFrameHeaderLength> header) {
    return header[2] + 256 * header[3];
}

// Reads a header whose marker has been checked: fills msgLength, sequence,
// cmdGameType, nextNum and value. Returns false for a bad header (byte 9 not
// 0, or a length outside 16..8192); otherwise also sets cmdBType to byte 8 and
// cmdSType to value. keyIndex and spare are left as they are.
bool ReadFrameHeader(std::span<const uint8_t, kFrameHeaderLength> header, MsgInfo& info);
