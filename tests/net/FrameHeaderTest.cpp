/*
 * Checks the 16-byte frame header that BuildFrame writes and ReadFrameHeader reads: two 0xFF
 * marker bytes, the little-endian total length at bytes 2-3, the sequence at 4-5, the big command
 * at 8-9, the game type at 10, the next number at 12 and the small command at 13. MakeHeader
 * builds headers by hand, so the reader can be fed any length and command. The builder's refusals
 * are then checked against what the reader accepts.
 */
#include <gtest/gtest.h>

#include <array>

#include "CodecFixture.h"
#include "net/NW_Mod_SendMsg.h"
#include "net/NW_MsgInfo.h"

namespace {

using Header = std::array<uint8_t, 16>;

Header MakeHeader(int length, uint8_t big, uint8_t byte9) {
    Header h{};
    h[0] = h[1] = 0xFF;
    h[2] = uint8_t(length & 0xFF);
    h[3] = uint8_t(length >> 8);
    h[8] = big;
    h[9] = byte9;
    h[10] = 19;
    h[13] = 5;
    return h;
}

using FrameHeader = CodecTest;

TEST_F(FrameHeader, KeepAliveFrameIsTheSeventeenBytes) {
    MsgInfo info;
    info.cmdGameType = 19;
    info.cmdBType = 10;
    info.cmdSType = 30;
    info.value = 30;
    Bytes body;
    ASSERT_TRUE(GetSendCmdString(info, "0", body));
    Bytes frame;
    ASSERT_TRUE(BuildFrame(info, body, frame));
    // 0x11 is 17: the 16 header bytes plus the one body byte that the field "0" becomes; bytes
    // 4-5, the sequence, stay zero.
    EXPECT_EQ(frame, (Bytes{0xFF, 0xFF, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x13, 0x00, 0x00, 0x1E, 0x00,
                            0x00, 0x00}));
}

TEST_F(FrameHeader, ValidationByLengthAndBigCommand) {
    struct Case {
        int length;
        uint8_t big, byte9;
        bool valid;
    } cases[] = {
        {15, 10, 0, false}, {16, 10, 0, true},  {8192, 10, 0, true}, {8193, 10, 0, false},
        {5, 10, 0, false},  {65535, 10, 0, false}, {20, 10, 1, false},  {20, 255, 0, true},
    };
    // Lengths below 16 or above 8192 and a nonzero byte 9 are refused; big command 255 passes.
    for (const Case& c : cases) {
        MsgInfo info;
        const Header h = MakeHeader(c.length, c.big, c.byte9);
        EXPECT_EQ(ReadFrameHeader(h, info), c.valid) << c.length << " " << int(c.byte9);
        // msgLength is filled even from a refused header.
        EXPECT_EQ(info.msgLength, c.length);
        if (c.valid) {
            EXPECT_EQ(info.cmdBType, c.big);
            EXPECT_EQ(info.cmdSType, 5);
            EXPECT_EQ(info.value, 5);
        }
    }
}

TEST_F(FrameHeader, ReadsSequenceAndIgnoresReservedBytes) {
    Header h = MakeHeader(16, 10, 0);
    // 0xFF 0xFF reads back as sequence 65535; the 0xAB bytes leave keyIndex and spare at 0.
    h[4] = h[5] = 0xFF;
    h[6] = h[7] = h[11] = h[14] = h[15] = 0xAB;
    h[12] = 7;
    MsgInfo info;
    ASSERT_TRUE(ReadFrameHeader(h, info));
    EXPECT_EQ(info.sequence, 65535);
    EXPECT_EQ(info.cmdGameType, 19);
    EXPECT_EQ(info.nextNum, 7);
    EXPECT_EQ(info.keyIndex, 0);
    EXPECT_EQ(info.spare, 0);
}

TEST_F(FrameHeader, BuilderRefusesWhatNoHeaderCanCarry) {
    struct Case {
        int16_t game, big;
        int32_t length;
        size_t body;
    } cases[] = {
        {256, 10, 17, 1},  // game type beyond a byte
        {-1, 10, 17, 1},
        {19, -1, 17, 1},   // negative big command
        {19, 10, 18, 1},   // length disagrees with the body
        {19, 10, 8193, 8177},
    };
    for (const Case& c : cases) {
        MsgInfo info;
        info.cmdGameType = c.game;
        info.cmdBType = c.big;
        info.msgLength = c.length;
        Bytes frame{1, 2, 3};
        EXPECT_FALSE(BuildFrame(info, Bytes(c.body), frame)) << c.game << "/" << c.big << " " << c.length;
        // A refused build also empties the output.
        EXPECT_TRUE(frame.empty());
    }
    // A big command above 255 is written as it is (the receiver rejects it).
    MsgInfo info;
    info.cmdGameType = 19;
    info.cmdBType = 266;
    info.msgLength = 16;
    info.sequence = 77;  // never written by this side
    Bytes frame;
    ASSERT_TRUE(BuildFrame(info, {}, frame));
    // 266 is 0x010A: its low byte goes to 8 and its high byte to 9, and the reader refuses a
    // nonzero byte 9.
    EXPECT_EQ(frame[8], 0x0A);
    EXPECT_EQ(frame[9], 0x01);
    EXPECT_EQ(frame[4], 0);
    MsgInfo back;
    EXPECT_FALSE(ReadFrameHeader(std::span<const uint8_t, 16>(frame.data(), 16), back));
}

}  // namespace
