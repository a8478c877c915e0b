// The compiled-in schema tables: every row against the shapes written out
// here, the built send schemas, the count-driven receive schemas.
//
// Sections: expected shapes | tests
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "CodecFixture.h"
#include "net/NW_Mod_RecMsg.h"
#include "net/NW_Mod_SendMsg.h"
#include "net/SchemaReader.h"

namespace {

// ---- expected shapes -----------------------------------------------------------------------

using SchemaTables = CodecTest;
using Texts = std::vector<std::string>;

// The small command is narrowed to 8 bits before MsgKey sees it, so a value such as 256 would
// arrive as 0.
MsgInfo Key(int16_t game, int16_t big, int16_t small) { return MsgKey(game, big, static_cast<uint8_t>(small)); }

// Pairs of a receive schema and the bytes they read from a body of zeros.
struct Shape {
    // pairs counts type;width pairs read by SchemaReader, and bytes is the sum of what each pair
    // consumes from a body of zeros.
    size_t pairs = 0, bytes = 0;
    bool endsWithText = false;  // a text field reads up to the body's end without failing
};
// Only a schema without the leading body length is expected here; send rows have it stripped by
// the caller first.
Shape ShapeOf(std::string_view schema) {
    Shape s;
    SchemaReader r(schema);
    std::string_view t, w;
    while (r.NextPair(t, w)) {
        ++s.pairs;
        const int type = std::stoi(std::string(t));
        // Only types 1 and 2 use their second number as a width; every other type ignores it.
        const int width = type == 2 || type == 1 ? std::stoi(std::string(w)) : 0;
        // Type 1 of width 16 reads 8 bytes, type 8 reads just its zero terminator, and any
        // unlisted type counts 4. For example, "1;4;2;16;1;2;" gives 3 pairs and 4 + 16 + 2 = 22
        // bytes.
        s.bytes += type == 1 ? (width == 16 ? 8 : width) : type == 2 ? width : type == 4 ? 4 : type == 8 ? 1 : 4;
        // Overwritten on each pair, so only the last pair decides whether the truncation check is
        // skipped.
        s.endsWithText = type == 8 || type == 2;
    }
    return s;
}

// The compiled-in rows as the protocol defines them, keyed by big * 256 + small.
std::map<int, std::string> ExpectedSendRows() {
    // A schema of "built" marks rows whose schema is built from a count field rather than stored,
    // so it is never compared as text.
    const struct {
        int big;
        std::vector<int> smalls;
        const char* schema;
    } rows[] = {
        {1, {1}, "40;1;4;2;32;1;4;"},
        {1, {2, 10, 11, 14, 30}, "1;1;1;"},
        {1, {3, 19}, "9;1;1;1;8;"},
        {1, {15}, "3;1;1;1;1;1;1;"},
        {2, {5, 6}, "4;1;4;"},
        {2, {11}, "1;1;1;"},
        {3, {1}, "4;1;4;"},
        {3, {2}, "10;1;4;1;4;1;2;"},
        {3, {3, 5}, "8;1;4;1;4;"},
        {8, {3}, "1;1;1;"},
        {8, {6}, "built"},
        {10, {1}, "82;1;1;1;1;2;16;2;32;2;32;"},
        {10, {2}, "32;2;32;"},
        {10, {4, 7, 11, 12}, "4;1;4;"},
        {10, {5}, "9;1;1;1;4;1;4;"},
        {10, {14}, "66;1;1;2;16;2;16;2;32;1;1;"},
        {10, {15}, "8;1;4;1;4;"},
        {10, {30}, "1;1;1;"},
        {11, {1}, "1;1;1;"},
        {11, {2}, "built"},
    };
    // Keys are big * 256 + small and stay unique while small is at most 255; for example, 10/14
    // gives 2574.
    std::map<int, std::string> out;
    for (const auto& r : rows)
        for (int s : r.smalls) out[r.big * 256 + s] = r.schema;
    return out;
}

struct RecvExpect {
    RecvExpect() = default;
    // Brace-initialising with one string yields a fixed row: unit stays empty and countAt stays
    // -1.
    RecvExpect(std::string b, std::string u = {}, int at = -1) : base(std::move(b)), unit(std::move(u)), countAt(at) {}
    std::string base, unit;  // unit empty for fixed rows
    int countAt = -1;        // body byte of the count; 8 for the 32-bit counts
};

// Fixed rows come first; the rows with three values add a repeated unit whose count sits at
// countAt.
std::map<int, RecvExpect> ExpectedRecvRows() {
    const struct {
        int big;
        std::vector<int> smalls;
        RecvExpect row;
    } rows[] = {
        {1, {1, 2, 7, 8}, {"1;1;"}},
        {1, {4}, {"1;4;1;4;"}},
        {1, {6}, {"1;4;1;1;2;16;1;4;1;4;1;8;1;1;"}},
        {1, {9}, {"1;4;1;4;1;4;1;4;"}},
        {1, {10, 17}, {"1;1;1;1;"}},
        {1, {11}, {"1;4;"}},
        {1, {12}, {"1;4;1;4;1;4;1;4;1;4;"}},
        {1, {13}, {"1;1;1;1;1;8;"}},
        {1, {15}, {"1;1;1;1;1;1;"}},
        {1, {16}, {"1;1;8;0;"}},
        {2, {2}, {"1;4;1;4;1;1;"}},
        {2, {3, 11}, {"1;4;"}},
        {2, {5, 6}, {"1;1;1;4;"}},
        {3, {2}, {"1;1;1;4;1;4;1;2;"}},
        {3, {3}, {"1;4;1;4;1;1;"}},
        {3, {5}, {"1;1;1;4;1;4;"}},
        {4, {1}, {"1;8;"}},
        {4, {2}, {"1;1;1;4;1;8;"}},
        {8, {2, 5}, {"1;1;1;1;1;1;1;1;"}},
        {8, {3}, {"1;1;1;1;"}},
        {10, {1}, {"1;1;1;4;2;32;"}},
        {10, {2}, {"1;1;"}},
        {10, {3}, {"2;16;1;4;1;8;1;8;1;1;"}},
        {10, {4}, {"1;4;2;16;1;2;"}},
        {10, {5}, {"1;1;1;4;1;4;1;1;"}},
        {10, {8}, {"1;8;"}},
        {10, {11, 12}, {"1;1;1;4;"}},
        {10, {13}, {"1;1;1;8;"}},
        {10, {14}, {"1;1;1;1;1;4;"}},
        {10, {15}, {"1;1;1;4;1;4;"}},
        {1, {14, 18}, {"1;4;1;4;1;4;", "1;4;2;16;1;4;", 8}},
        {2, {1}, {"1;1;", "1;4;", 0}},
        {2, {4}, {"1;1;1;1;", "1;4;", 1}},
        {3, {1}, {"1;1;", "1;4;1;4;", 0}},
        {3, {4}, {"1;1;", "1;4;1;8;", 0}},
        {8, {1, 8}, {"1;1;1;1;", "1;1;1;1;", 1}},
        {8, {4}, {"1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", 4}},
        {8, {6}, {"1;1;1;1;1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", 6}},
        {8, {7}, {"1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;4;1;1;", "1;1;1;1;1;4;", 11}},
        {10, {6}, {"1;1;1;1;", "1;4;1;8;", 1}},
        {10, {7}, {"1;1;", "1;4;1;4;", 0}},
        {10, {9}, {"1;1;1;4;1;1;1;4;1;1;", "1;4;", 10}},
        {10, {10}, {"1;1;", "2;16;1;8;", 0}},
        {11, {1}, {"1;1;1;4;1;1;", "1;1;1;1;", 5}},
        {11, {2}, {"1;1;1;8;1;1;", "1;4;1;4;", 9}},
    };
    std::map<int, RecvExpect> out;
    for (const auto& r : rows)
        for (int s : r.smalls) out[r.big * 256 + s] = r.row;
    return out;
}

// ---- tests ---------------------------------------------------------------------------------

TEST_F(SchemaTables, EveryCompiledInRow) {
    // Every big from 0 to 20 is paired with every small from 0 to 255, so absent keys must also
    // have no compiled-in row.
    const auto sends = ExpectedSendRows();
    const auto recvs = ExpectedRecvRows();
    for (int big = 0; big <= 20; ++big) {
        for (int small = 0; small <= 255; ++small) {
            SCOPED_TRACE(std::to_string(big) + "/" + std::to_string(small));
            const int key = big * 256 + small;

            // Send rows: the schema, and that a fixed one encodes a body of its stated length.
            const SendSchemaRow* send = FindSendRow(big, small);
            auto s = sends.find(key);
            // Presence must match both ways; an unexpected table row fails as surely as a missing
            // one.
            ASSERT_EQ(send != nullptr, s != sends.end());
            if (send != nullptr && s->second != "built") {
                EXPECT_EQ(send->countField, -1);
                EXPECT_EQ(send->schema, s->second);
                // Drops the leading body length; for example, "40;1;4;2;32;1;4;" leaves three
                // pairs worth 4 + 32 + 4 = 40 bytes, matching the stated length.
                const Shape shape = ShapeOf(s->second.substr(s->second.find(';') + 1));
                std::string msg = "1";
                // One "1" per pair, joined by zero characters, so each field gets a text to
                // encode.
                for (size_t i = 1; i < shape.pairs; ++i) msg += std::string(1, '\0') + "1";
                MsgInfo info = Key(5, int16_t(big), int16_t(small));
                Bytes body;
                ASSERT_TRUE(GetSendCmdString(info, msg, body));
                EXPECT_EQ(body.size(), shape.bytes);
                // The stored length is the body plus a 16-byte header.
                EXPECT_EQ(info.msgLength, int(shape.bytes) + 16);
            } else if (send != nullptr) {
                EXPECT_GE(send->countField, 0);
            }

            // Receive rows: the schema, and that a body of exactly its size decodes.
            const RecvSchemaRow* recv = FindRecvRow(big, small);
            auto r = recvs.find(key);
            ASSERT_EQ(recv != nullptr, r != recvs.end());
            if (recv == nullptr) continue;
            EXPECT_EQ(recv->schema, r->second.base);
            // A null unit pointer compares as the empty string of a fixed row.
            EXPECT_EQ(recv->unit ? std::string(recv->unit) : "", r->second.unit);
            Shape shape = ShapeOf(r->second.base);
            Bytes body(shape.bytes, 0);
            size_t texts = shape.pairs;
            if (!r->second.unit.empty()) {
                const Shape unit = ShapeOf(r->second.unit);
                body.resize(shape.bytes + 2 * unit.bytes, 0);
                // Two repeats are requested by writing 2 at the count byte. For 2/1, base "1;1;"
                // and unit "1;4;" give a 1 + 8 = 9-byte body and 3 texts.
                body[size_t(r->second.countAt)] = 2;
                texts += 2 * unit.pairs;
                // Forces the one-byte-short check for every count-driven row, since the second
                // unit can no longer fit.
                shape.endsWithText = false;
            }
            MsgInfo info = Key(5, int16_t(big), int16_t(small));
            Texts out;
            ASSERT_TRUE(GetRecvCmdString(info, body, out));
            EXPECT_EQ(out.size(), texts);
            if (!shape.endsWithText) {
                // Removing the final byte must make a body that was exactly full fail to decode.
                body.pop_back();
                EXPECT_FALSE(GetRecvCmdString(info, body, out));
            }
        }
    }
}

TEST_F(SchemaTables, BuiltSendSchemas) {
    MsgInfo info = Key(19, 8, 6);
    Bytes body;
    ASSERT_TRUE(GetSendCmdString(info, Fields({"1", "2", "3", "4", "5", "2", "7", "8", "9", "10"}), body));
    // Ten one-byte fields give a 10-byte body and a length of 26.
    EXPECT_EQ(body, (Bytes{1, 2, 3, 4, 5, 2, 7, 8, 9, 10}));
    EXPECT_EQ(info.msgLength, 26);

    info = Key(19, 11, 2);
    ASSERT_TRUE(GetSendCmdString(info, Fields({"100000", "0"}), body));
    // 100000 is written as a 4-byte little-endian value, and the count 0 adds nothing further.
    EXPECT_EQ(body, (Bytes{0xA0, 0x86, 0x01, 0x00, 0x00}));

    info = Key(19, 11, 2);
    ASSERT_TRUE(GetSendCmdString(info, Fields({"7", "1", "3", "4"}), body));
    // A count of 1 pulls in the two further texts 3 and 4 as single bytes after it.
    EXPECT_EQ(body, (Bytes{7, 0, 0, 0, 1, 3, 4}));

    // Too few texts for the count, or a count beyond 16 bits: nothing sent, nothing logged.
    for (const std::string& msg : {Fields({"1", "2", "3", "4", "5"}), Fields({"1", "2", "3", "4", "5", "40000"})}) {
        MsgInfo bad = Key(19, 8, 6);
        Bytes none;
        EXPECT_FALSE(GetSendCmdString(bad, msg, none));
        // A rejected send leaves the length at zero.
        EXPECT_EQ(bad.msgLength, 0);
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(SchemaTables, CountDrivenReceiveSchemas) {
    Texts out;
    MsgInfo info = Key(19, 10, 10);
    // Count 3 at byte 0, then each entry is a blank-padded 16-byte text and an 8-byte value 100 +
    // i.
    Bytes body{3};
    for (int i = 0; i < 3; ++i) {
        Bytes entry = {'n', 'a', 'm', 'e', uint8_t('0' + i), 0};
        entry.resize(16, ' ');
        body.insert(body.end(), entry.begin(), entry.end());
        for (int b = 0; b < 8; ++b) body.push_back(b == 0 ? uint8_t(100 + i) : 0);
    }
    body.push_back(0);
    ASSERT_TRUE(GetRecvCmdString(info, body, out));
    EXPECT_EQ(out, (Texts{"3", "name0", "100", "name1", "101", "name2", "102"}));

    // The count cannot be read, or a 32-bit count above 32767: false, no log line.
    info = Key(19, 10, 6);
    // 10/6 keeps its count at byte 1, which an empty body cannot supply.
    EXPECT_FALSE(GetRecvCmdString(info, {}, out));
    info = Key(19, 1, 14);
    // Row 1/14 reads a 32-bit count at byte 8; 0x00008000 is 32768, one past the limit, so it is
    // refused before any log line.
    EXPECT_FALSE(GetRecvCmdString(info, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80, 0x00, 0x00, 0}, out));
    EXPECT_EQ(DecodeLog(), "");
    // 32767 is accepted; the body then cannot hold the entries.
    EXPECT_FALSE(GetRecvCmdString(info, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F, 0x00, 0x00, 0}, out));
    EXPECT_EQ(Lines(DecodeLog()), 1);
}

TEST_F(SchemaTables, GameTypePlaysNoPart) {
    Texts out;
    for (int small : {16, 20}) {
        MsgInfo info = Key(5, 10, int16_t(small));
        // Neither 10/16 nor 10/20 has a receive row, so decoding fails even with a game type of 5.
        EXPECT_FALSE(GetRecvCmdString(info, Bytes{1, 2, 3, 0}, out));
    }
    MsgInfo info = Key(5, 10, 3);
    Bytes body = {'h', 'o', 's', 't', 0};
    body.resize(16, ' ');
    // 300 as 4 bytes, 9 and 8 as 8-byte values, then the one-byte 1, and a trailing zero.
    for (uint8_t b : {0x2C, 0x01, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1, 0}) body.push_back(b);
    ASSERT_TRUE(GetRecvCmdString(info, body, out));
    EXPECT_EQ(out, (Texts{"host", "300", "9", "8", "1"}));
}

}  // namespace
