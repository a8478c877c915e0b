/*
 * Exercises the command tables keyed by game, big and small command: single registrations through
 * AddSendCmd and AddRecvCmd, the entries and ranges that initMSG installs, encoding a login body
 * from fields, and decoding bytes by a schema string. Receive entries registered as "1;1;" mark
 * replies that are handed on raw. Get_MsgStr and DecodeMsgEx turn bytes into text fields.
 */
#include <gtest/gtest.h>

#include "CodecFixture.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_Mod_RecMsg.h"
#include "net/NW_Mod_SendMsg.h"

namespace {

using MsgFunc = CodecTest;
using Texts = std::vector<std::string>;

TEST_F(MsgFunc, RegistrationIgnoresKeysOutsideOneTo255) {
    // Game 0, big 256, small 0 and game -1 each fall outside 1 to 255, so none of these four
    // registrations is stored.
    AddSendCmd(0, 10, 1, "1;1;1;");
    AddSendCmd(19, 256, 1, "1;1;1;");
    AddRecvCmd(19, 10, 0, "1;1;");
    AddRecvCmd(-1, 10, 1, "1;1;");
    EXPECT_FALSE(SendCmdTable.Has(0, 10, 1));
    EXPECT_FALSE(SendCmdTable.Has(19, 0, 1));  // 256 is not folded into a byte
    EXPECT_FALSE(RecvCmdTable.Has(19, 10, 0));
    EXPECT_FALSE(RecvCmdTable.Has(255, 10, 1));

    AddSendCmd(19, 10, 5, "4;1;4;");
    // A second registration replaces the first, and registering an empty schema removes the key.
    AddSendCmd(19, 10, 5, "1;1;1;");
    EXPECT_EQ(SendCmdTable.Get(19, 10, 5), "1;1;1;");
    AddSendCmd(19, 10, 5, "");
    EXPECT_FALSE(SendCmdTable.Has(19, 10, 5));
}

TEST_F(MsgFunc, InitMsgRegistersRawRepliesAndGameRanges) {
    initMSG();
    struct Case {
        int g, b, s;
        bool raw;
    } cases[] = {
        {19, 10, 4, true},    {19, 10, 30, true},  {19, 10, 32, true},  {20, 1, 1, true},
        {100, 20, 255, true}, {57, 13, 128, true}, {19, 10, 5, false},  {101, 1, 1, false},
        {50, 21, 1, false},   {19, 11, 1, false},  {20, 1, 0, false},   {19, 0, 0, false},
        {10, 30, 199, false},
    };
    // Cases sit on both sides of the range edges: 20/1/1 and 100/20/255 are raw, while 101/1/1,
    // 50/21/1 and 20/1/0 are not.
    for (const Case& c : cases)
        EXPECT_EQ(RecvCmdTable.Get(c.g, c.b, c.s), c.raw ? "1;1;" : "") << c.g << "/" << c.b << "/" << c.s;
    EXPECT_EQ(SendCmdTable.Get(19, 10, 14), "70;1;1;2;16;2;16;2;32;1;1;1;4;");
    EXPECT_EQ(SendCmdTable.Get(19, 10, 33), "40;1;4;1;4;2;32;");

    // Later single registrations inside the ranges replace and remove entries as usual.
    AddRecvCmd(25, 3, 7, "1;4;");
    AddRecvCmd(25, 3, 8, "");
    EXPECT_EQ(RecvCmdTable.Get(25, 3, 7), "1;4;");
    EXPECT_FALSE(RecvCmdTable.Has(25, 3, 8));
    EXPECT_TRUE(RecvCmdTable.Has(25, 3, 9));
    // A range set afterwards covers keys set one by one before it.
    RecvCmdTable.SetRange(25, 25, 3, 3, 1, 255, "2;8;");
    EXPECT_EQ(RecvCmdTable.Get(25, 3, 7), "2;8;");
    EXPECT_EQ(RecvCmdTable.Get(25, 3, 8), "2;8;");
}

TEST_F(MsgFunc, LoginRequestUsesTheRegistered86ByteSchema) {
    initMSG();
    const std::string hash(32, 'a'), fingerprint = "0123456789ABCDEF0123456789ABCDEF";
    MsgInfo info;
    info.cmdGameType = 19;
    info.cmdBType = 10;
    info.cmdSType = 1;
    info.value = 1;
    Bytes body;
    ASSERT_TRUE(GetSendCmdString(info, Fields({"0", "1", "玩家", hash, fingerprint, "7"}), body));
    // Seven bytes, blanks up to 18, the hash, the fingerprint and a 4-byte 7.
    std::string text("\0\1\xCD\xE6\xBC\xD2\0", 7);
    // The name field spans body bytes 2 to 17: its encoded bytes and a terminating 0, then spaces.
    // 2 + 16 + 32 + 32 + 4 gives the 86 bytes.
    text.resize(18, ' ');
    text.append(hash).append(fingerprint).append("\7\0\0\0", 4);
    const Bytes expected(text.begin(), text.end());
    EXPECT_EQ(body.size(), 86u);
    EXPECT_EQ(body, expected);
    // GetSendCmdString also sets msgLength to the body size plus the 16-byte header: 86 + 16 =
    // 102.
    EXPECT_EQ(info.msgLength, 102);
}

TEST_F(MsgFunc, GetMsgStrDecodesByTheGivenSchema) {
    Texts out;
    // 0x012C read little-endian is 300.
    Get_MsgStr("1;4;", Bytes{0x2C, 0x01, 0x00, 0x00}, out);
    EXPECT_EQ(out, Texts{"300"});
    // Decoding through Get_MsgStr leaves its schema registered under 10/30/199, a key that initMSG
    // leaves empty.
    EXPECT_EQ(RecvCmdTable.Get(10, 30, 199), "1;4;");

    // A body too short: fields so far are kept, the rest stay empty, one log line for 30/199.
    Get_MsgStr("1;1;1;4;2;32;", Bytes{0x00, 0x01, 0x00}, out);
    // The 1-byte field reads 0. The 4-byte field finds only two bytes left, so it and the 32-byte
    // text stay empty.
    EXPECT_EQ(out, (Texts{"0", "", ""}));
    EXPECT_NE(DecodeLog().find("30\xA3\xAC\xD6\xB8\xC1\xEE\xD0\xA1\xBA\xC5\xA3\xBA" "199"), std::string::npos);
    EXPECT_EQ(Lines(DecodeLog()), 1);
}

TEST_F(MsgFunc, DecodeMsgExNeedsARegisteredSchema) {
    Texts out{"left", "alone"};
    DecodeMsgEx(19, 10, 5, Bytes{1, 0}, out);
    EXPECT_EQ(out, (Texts{"left", "alone"}));
    AddRecvCmd(19, 10, 5, "1;1;");
    DecodeMsgEx(19, 10, 5, Bytes{1, 0}, out);
    EXPECT_EQ(out, Texts{"1"});
    // A small command of 256 does not fit a key and throws instead of being ignored.
    EXPECT_THROW(DecodeMsgEx(19, 10, 256, Bytes{1, 0}, out), RuntimeError);
}

}  // namespace
