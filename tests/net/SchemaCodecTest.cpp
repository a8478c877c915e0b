#include <gtest/gtest.h>

#include <cctype>

#include "CodecFixture.h"
#include "net/NW_Mod_RecMsg.h"
#include "net/NW_Mod_SendMsg.h"

namespace {

using SchemaCodec = CodecTest;

MsgInfo Key(int16_t game, int16_t big, int16_t small) { return MsgKey(game, big, static_cast<uint8_t>(small)); }

Bytes Blanks(size_t n) { return Bytes(n, 0x20); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(SchemaCodec, EncodesFieldsByType) {
    const std::string text40(40, 'x');
    struct Case {
        std::string schema, msg;
        Bytes body;
    } cases[] = {
        {"16;2;16;", "abc", Cat({0x61, 0x62, 0x63, 0x00}, Blanks(12))},
        {"16;2;16;", "0123456789abcdef", Ascii("0123456789abcdef")},
        {"16;2;16;", "0123456789abcde", Cat(Ascii("0123456789abcde"), {0x00})},
        {"16;2;16;", "中文", Cat({0xD6, 0xD0, 0xCE, 0xC4, 0x00}, Blanks(11))},
        // A longer text is cut at the width in bytes, even inside a double-byte character.
        {"3;2;3;", "中文", {0xD6, 0xD0, 0xCE}},
        {"40;1;4;1;4;2;32;", Fields({"1", "2", text40}), Cat({1, 0, 0, 0, 2, 0, 0, 0}, Bytes(32, 'x'))},
        {"2;1;2;", "-1", {0xFF, 0xFF}},
        // A 4-byte field takes back what it is received as, and a signed 32-bit number.
        {"4;1;4;", "2147483648", {0x00, 0x00, 0x00, 0x80}},
        {"4;1;4;", "3000000000", {0x00, 0x5E, 0xD0, 0xB2}},
        {"4;1;4;", "4294967295", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"4;1;4;", "-1", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"4;1;4;", "-2147483648", {0x00, 0x00, 0x00, 0x80}},
        {"8;1;8;", "300", {0x2C, 0x01, 0, 0, 0, 0, 0, 0}},
        {"8;1;8;", "-300", {0xD4, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"8;1;8;", "9007199254740993", {0x01, 0, 0, 0, 0, 0, 0x20, 0}},
        {"4;4;4;", "12\\34", {0x0C, 0x00, 0x22, 0x00}},
        {"4;4;4;", "70000\\-1", {0x70, 0x11, 0xFF, 0xFF}},  // low 16 bits of each
        {"1;1;1;", "2.5", {0x02}},  // halves to even
        {"1;1;1;", "3.5abc", {0x04}},
        {"1;1;1;", "", {0x00}},
        // Pairs that write nothing use up their text: 16 in the first field is skipped.
        {"2;1;16;4;2;16;0;1;1;", Fields({"9", "8", "7", "5"}), {0x05, 0x00}},
        {"5;8;x;1;1;", Fields({"ab中", "7"}), {0x61, 0x62, 0xD6, 0xD0, 0x07}},
        // The body length counts, not the fields: bytes not written stay zero.
        {"4;1;1;", "9", {0x09, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MsgInfo info = Key(19, 10, 99);
        Bytes body;
        ASSERT_TRUE(EncodeMsg(c.schema, info, c.msg, body)) << c.schema;
        EXPECT_EQ(body, c.body) << c.schema << " " << c.msg;
        EXPECT_EQ(info.msgLength, int32_t(c.body.size()) + 16);
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(SchemaCodec, FailedEncodingSendsNothingAndLogsOneLine) {
    struct Case {
        std::string schema, msg;
    } cases[] = {
        {"2;1;1;1;1;", Fields({"1", "256"})},        // byte out of range
        {"1;1;1;", "-1"},
        {"4;1;4;", "4294967296"},                    // beyond 4 bytes
        {"4;1;4;", "-2147483649"},
        {"2;1;2;", "2147483648"},
        {"2;4;4;", "70000\\1"},                     // a pair is 2 + 2 bytes
        {"4;4;4;", "1234"},                          // pair without its separator
        {"4;4;4;", "1\\99999999999"},
        {"3;1;1;1;1;1;1;", Fields({"1", "2"})},      // too few texts
        {"2;8;x;", "abc"},                           // runs past the body
        {"3;1;1;1;4;", Fields({"1", "2"})},
        {"0;", ""},                                  // no body length
        {"8177;2;8177;", "x"},                       // more than a frame holds
        {"32751;2;32751;", "x"},
    };
    for (const Case& c : cases) {
        MsgInfo info = Key(19, 10, 99);
        Bytes body{0xEE};
        // Lines that repeat the one before are counted, not written: each case starts afresh.
        ResetErrorLog();
        const int before = Lines(ErrorLog());
        EXPECT_FALSE(EncodeMsg(c.schema, info, c.msg, body)) << c.schema;
        EXPECT_EQ(info.msgLength, 0) << c.schema;
        EXPECT_EQ(body, Bytes{0xEE}) << c.schema;
        EXPECT_EQ(Lines(ErrorLog()), before + 1) << c.schema;
    }
    EXPECT_NE(ErrorLog().find(",EncodeMsg,NW_Mod_SendMsg"), std::string::npos) << ErrorLog();
    // The largest body a frame carries is accepted.
    MsgInfo info = Key(19, 10, 99);
    Bytes body;
    EXPECT_TRUE(EncodeMsg("8176;2;8176;", info, "x", body));
    EXPECT_EQ(info.msgLength, 8192);
}

TEST_F(SchemaCodec, NoSchemaChangesNothingAndLogsNothing) {
    MsgInfo info = Key(19, 10, 99);
    Bytes body{1};
    EXPECT_FALSE(EncodeMsg("", info, "1", body));
    EXPECT_EQ(body, Bytes{1});
    EXPECT_EQ(info.msgLength, 0);
    std::vector<std::string> texts{"keep"};
    EXPECT_FALSE(DecodeMsg("", info, Bytes{1, 0}, texts));
    EXPECT_EQ(texts, std::vector<std::string>{"keep"});
    EXPECT_EQ(ErrorLog() + DecodeLog(), "");
}

TEST_F(SchemaCodec, RegisteredSchemaTakesPrecedence) {
    SendCmdTable.Set(19, 10, 99, "2;1;2;");
    RecvCmdTable.Set(19, 10, 99, "1;2;");
    MsgInfo info = Key(19, 10, 99);
    Bytes body;
    ASSERT_TRUE(EncodeMsg("1;1;1;", info, "258", body));
    EXPECT_EQ(body, (Bytes{0x02, 0x01}));
    std::vector<std::string> texts;
    MsgInfo in = Key(19, 10, 0);
    in.value = 99;  // the key's small command comes from the wire byte
    ASSERT_TRUE(DecodeMsg("1;1;", in, Bytes{0x02, 0x01, 0x00}, texts));
    EXPECT_EQ(in.cmdSType, 99);
    EXPECT_EQ(texts, std::vector<std::string>{"258"});
}

TEST_F(SchemaCodec, DecodesFieldsByType) {
    using T = std::vector<std::string>;
    struct Case {
        std::string schema;
        Bytes body;
        T texts;
    } cases[] = {
        {"4;1;", {0x85}, {"1\\5"}},
        {"4;2;", {0x01, 0x02}, {"2\\1"}},
        {"4;4;", {0x0C, 0x00, 0x22, 0x00}, {"12\\34"}},
        {"16;0;", {0x01, 0x02, 0x03, 0x04}, {"4\\3\\2\\1"}},
        {"1;4;", {0x2C, 0x01, 0x00, 0x00}, {"300"}},
        {"1;4;", {0xFF, 0xFF, 0xFF, 0xFF}, {"4294967295"}},
        {"1;2;", {0xFF, 0xFF}, {"65535"}},
        {"1;8;", {0x00, 0x80, 0xC6, 0xA4, 0x7E, 0x8D, 0x03, 0x00}, {"1E+15"}},
        {"1;8;", {0xFF, 0x7F, 0xC6, 0xA4, 0x7E, 0x8D, 0x03, 0x00}, {"999999999999999"}},
        {"1;16;", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, {"2147483647"}},
        {"1;1;8;x;", {0x00, 0x41, 0x42}, {"0", "AB"}},
        {"1;1;8;x;", {0x01, 0x00}, {"1", ""}},
        {"8;x;1;1;", {0x41, 0x00, 0x07}, {"A", "7"}},
        // A text field stops at its zero byte; blanks without one stay in the text.
        {"2;6;1;1;", {0x61, 0x00, 0x20, 0x20, 0x20, 0x20, 0x09}, {"a", "9"}},
        {"2;4;", {0x61, 0x20, 0x20, 0x20, 0x00}, {"a   "}},
        {"2;6;", {0xD6, 0xD0, 0xCE, 0xC4, 0x00, 0x20}, {"中文"}},
        // A lead byte as the field's last byte takes its trail byte beyond the field.
        {"2;3;1;1;", {0xD6, 0xD0, 0xCE, 0xC4, 0x00}, {"中文", "196"}},
        // A zero trail byte adds nothing and the pair is passed over.
        {"8;x;", {0x41, 0xD6, 0x00, 0x42, 0x00}, {"AB"}},
        // Type 3 has no meaning: no byte read and no slot used.
        {"1;1;3;3;1;1;", {0x05, 0x06}, {"5", "6", ""}},
        {"1;3;1;1;", {0x05}, {"5", ""}},
    };
    for (const Case& c : cases) {
        MsgInfo info = Key(5, 10, 99);
        T texts{"old"};
        EXPECT_TRUE(DecodeMsg(c.schema, info, c.body, texts)) << c.schema;
        EXPECT_EQ(texts, c.texts) << c.schema;
    }
    EXPECT_EQ(DecodeLog(), "");
}

TEST_F(SchemaCodec, ShortBodyWritesTheDecodeErrorLine) {
    MsgInfo info = Key(19, 10, 0);
    info.value = 7;
    info.sequence = 65535;
    std::vector<std::string> texts;
    EXPECT_FALSE(DecodeMsg("1;1;1;4;", info, Bytes{0x01, 0xFF}, texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"1", ""}));

    const std::string log = DecodeLog();
    // The line opens with its time stamp; '0' stands for any digit.
    const std::string stamp = "ErrMsg:0000-00-00 00:00:00";
    ASSERT_GE(log.size(), stamp.size()) << log;
    for (size_t i = 0; i < stamp.size(); ++i)
        ASSERT_TRUE(stamp[i] == '0' ? std::isdigit(static_cast<unsigned char>(log[i])) != 0 : log[i] == stamp[i]) << log;
    // Everything after the time stamp, byte for byte in code page 936.
    const std::string rest =
        ",9,Subscript out of range,DecodeMsg,Mod_RecMsg At Line 0,"
        "\xD6\xB8\xC1\xEE\xB4\xF3\xBA\xC5\xA3\xBA"  "10"     // 指令大号：
        "\xA3\xAC\xD6\xB8\xC1\xEE\xD0\xA1\xBA\xC5\xA3\xBA"  "7"  // ，指令小号：
        ",\xD6\xB8\xC1\xEE\xD0\xF2\xBA\xC5\xA3\xBA"  "65535"  // 指令序号：
        ",\xD6\xB8\xC1\xEE\xC4\xDA\xC8\xDD\xA3\xBA"  "-1-255\r\n";  // 指令内容：
    EXPECT_EQ(log.substr(stamp.size()), rest);

    // A second failure appends a second line; a width-16 value of 2^31 fails too.
    EXPECT_FALSE(DecodeMsg("1;16;", info, Bytes{0, 0, 0, 0x80, 0, 0, 0, 0}, texts));
    EXPECT_EQ(Lines(DecodeLog()), 2);
    EXPECT_NE(DecodeLog().find(",6,Overflow,DecodeMsg"), std::string::npos);
}

TEST_F(SchemaCodec, AFloodOfUndecodableFramesCutsTheDecodeLog) {
    // Each line spells out a whole 8,176-byte body, some 33 KB.
    const Bytes body(kMaxBodyLength, 200);
    std::vector<std::string> texts;
    MsgInfo info = Key(19, 10, 99);
    for (int i = 0; i < 160; ++i) {
        info.sequence = i;
        EXPECT_FALSE(DecodeMsg("2;8176;1;4;", info, body, texts));
    }
    const std::string log = DecodeLog();
    EXPECT_LE(log.size(), kDecodeErrorLogMaxBytes);
    EXPECT_GT(log.size(), kDecodeErrorLogMaxBytes - 40000);
    const std::string cut = "decode-error log cut at 4194304 bytes; later lines are not written\r\n";
    ASSERT_GE(log.size(), cut.size());
    EXPECT_EQ(log.substr(log.size() - cut.size()), cut);
    EXPECT_EQ(log.find("cut at"), log.rfind("cut at"));
    // A short line after the cut is not written either.
    EXPECT_FALSE(DecodeMsg("1;4;", info, Bytes{1}, texts));
    EXPECT_EQ(DecodeLog(), log);
    // Once the log is deleted (as each start does) it is written again.
    std::filesystem::remove(dir_ / "lzNet.corvanalog");
    EXPECT_FALSE(DecodeMsg("1;4;", info, Bytes{1}, texts));
    EXPECT_EQ(Lines(DecodeLog()), 1);
}

TEST_F(SchemaCodec, DoubleByteCharacterCutAtTheBodyEndFails) {
    std::vector<std::string> texts;
    MsgInfo info = Key(5, 10, 99);
    EXPECT_FALSE(DecodeMsg("8;x;", info, Bytes{0x41, 0xD6}, texts));
    EXPECT_FALSE(DecodeMsg("2;9;", info, Bytes{0xD6}, texts));
    EXPECT_EQ(Lines(DecodeLog()), 2);
}

TEST_F(SchemaCodec, FormatsTheDecodeErrorLine) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(FormatDecodeErrorLine(t, 9, "Subscript out of range", 0, 30, 199, 0, Bytes{1, 0, 255}),
              "ErrMsg:2024-03-05 07:08:09,9,Subscript out of range,DecodeMsg,Mod_RecMsg At Line 0,"
              "指令大号：30，指令小号：199,指令序号：0,指令内容：-1-0-255");
}

TEST_F(SchemaCodec, AnsiLengthAndPadding) {
    EXPECT_EQ(GetAnsiLength("中文"), 4);
    EXPECT_EQ(GetAnsiLength("a中"), 3);
    EXPECT_EQ(PadToWidth("中", 5), "中   ");
    EXPECT_EQ(PadToWidth("abcdef", 4), "abcdef");
}

}  // namespace
