/*
 * Packs and unpacks the 16-byte frame header. WriteFrameHeader validates before writing anything,
 * and BuildFrame also requires msgLength to equal 16 plus the body size, assigning the frame only
 * on success. ReadFrameHeader fills fields before validating.
 */
#include "net/NW_MsgInfo.h"

#include <algorithm>

bool WriteFrameHeader(const MsgInfo& info, std::span<uint8_t, kFrameHeaderLength> out) {
    if (info.cmdGameType < 0 || info.cmdGameType > 255) return false;
    if (info.cmdBType < 0) return false;
    if (info.msgLength < kFrameHeaderLength || info.msgLength > kMaxFrameLength) return false;
    // Reserved bytes must be zero.
    std::fill(out.begin(), out.end(), uint8_t{0});
    out[0] = 0xFF;
    out[1] = 0xFF;
    // Little-endian: a length of 36 gives 24 00.
    out[2] = static_cast<uint8_t>(info.msgLength % 256);
    out[3] = static_cast<uint8_t>(info.msgLength / 256);
    out[8] = static_cast<uint8_t>(info.cmdBType % 256);
    // Receivers reject a nonzero byte 9, so a big command above 255 cannot be read back.
    out[9] = static_cast<uint8_t>(info.cmdBType / 256);
    out[10] = static_cast<uint8_t>(info.cmdGameType);
    out[12] = info.nextNum;
    out[13] = info.value;
    return true;
}

bool BuildFrame(const MsgInfo& info, std::span<const uint8_t> body, std::vector<uint8_t>& frame) {
    frame.clear();
    if (static_cast<int64_t>(body.size()) + kFrameHeaderLength != info.msgLength) return false;
    std::vector<uint8_t> out(static_cast<size_t>(info.msgLength));
    if (!WriteFrameHeader(info, std::span<uint8_t, kFrameHeaderLength>(out.data(), kFrameHeaderLength)))
        return false;
    std::copy(body.begin(), body.end(), out.begin() + kFrameHeaderLength);
    frame = std::move(out);
    return true;
}

bool ReadFrameHeader(std::span<const uint8_t, kFrameHeaderLength> header, MsgInfo& info) {
    // These fields are set even when the header is then rejected.
    info.msgLength = ReadFrameLength(header);
    info.sequence = header[4] + 256 * header[5];
    info.cmdGameType = header[10];
    info.nextNum = header[12];
    info.value = header[13];
    const int32_t big = header[8] + 256 * header[9];
    // A big value above 255 means byte 9 is not zero.
    if (big > 255 || info.msgLength > kMaxFrameLength || info.msgLength < kFrameHeaderLength) return false;
    info.cmdBType = static_cast<int16_t>(big);
    info.cmdSType = info.value;
    return true;
}
