// Schema tables of the network layer: the registered send and receive
// schemas (SendCmdTable, RecvCmdTable), the compiled-in schema rows, and the
// code-page-936 length helpers.
//
// A schema is a run of decimal numbers each followed by ";". A send schema is
// the body length followed by one type and one width per field; a receive
// schema is the type and width pairs alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One schema text per key (game type, big command, small command), each part
// 0..255; the empty text means "no schema". Besides explicit entries the
// table holds range rules: a rule answers for every key of a box of key
// ranges as if each key had been set one by one, so later sets and removals
// of single keys still win over it.
class CmdTable {
public:
    // The schema of a key; "" when none (also for any part outside 0..255).
    const std::string& Get(int gameType, int bigType, int smallType) const;
    bool Has(int gameType, int bigType, int smallType) const { return !Get(gameType, bigType, smallType).empty(); }
    // Sets one key; the empty text removes its schema. Parts outside 0..255 are ignored.
    void Set(int gameType, int bigType, int smallType, std::string_view schema);
    // Sets every key with parts in the given inclusive ranges (each within 0..255).
    void SetRange(int gameFrom, int gameTo, int bigFrom, int bigTo, int smallFrom, int smallTo,
                  std::string_view schema);
    // Empties the table.
    void Clear();

private:
    struct Rule {
        int gameFrom, gameTo, bigFrom, bigTo, smallFrom, smallTo;
        std::string schema;
        bool Covers(int g, int b, int s) const {
            return g >= gameFrom && g <= gameTo && b >= bigFrom && b <= bigTo && s >= smallFrom && s <= smallTo;
        }
    };
    static uint32_t Key(int g, int b, int s) { return (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(s); }

    std::unordered_map<uint32_t, std::string> entries_;  // may hold "" to mask a rule
    std::vector<Rule> rules_;                            // later rules win
};

// The registered schemas for the whole run (written only by AddSendCmd and AddRecvCmd).
extern CmdTable SendCmdTable;
extern CmdTable RecvCmdTable;

// Length of a UTF-8 text in code page 936 bytes; raises error 6 above 32767.
int16_t GetAnsiLength(std::string_view text);
// The text followed by blanks up to `width` code-page bytes; a text already
// that long comes back unchanged.
std::string PadToWidth(std::string_view text, int width);

// ---- Compiled-in schema rows ------------------------------------------------

// A send row. Built rows take N from a field text and make the schema
// "<2N + lengthBase>" + fixed + N times unit.
struct SendSchemaRow {
    int16_t big;
    int16_t small;
    const char* schema;      // fixed schema, or the fixed part of a built one
    int8_t countField = -1;  // built rows: index of the field text holding N
    int8_t lengthBase = 0;   // built rows: body length is 2N + lengthBase
};

// How a count-driven receive row finds N in the body.
enum class CountSource : uint8_t { None, Byte, UInt32 };

// A receive row: the base schema, then (count-driven rows) the unit N times.
struct RecvSchemaRow {
    int16_t big;
    int16_t small;
    const char* schema;
    const char* unit = nullptr;
    CountSource countSource = CountSource::None;
    int8_t countOffset = 0;  // body byte where N starts
};

constexpr const char* kSendUnit = "1;1;1;1;";  // unit of the built send rows
constexpr uint32_t kMaxRecvCount32 = 32767;    // largest 32-bit count accepted

std::span<const SendSchemaRow> CompiledSendRows();
std::span<const RecvSchemaRow> CompiledRecvRows();
// The row of a (big, small) pair, or nullptr. The game type plays no part.
const SendSchemaRow* FindSendRow(int big, int small);
const RecvSchemaRow* FindRecvRow(int big, int small);
