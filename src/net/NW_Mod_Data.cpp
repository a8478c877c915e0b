/*
 * Keeps the send and receive schema tables keyed by game type, big command and small command,
 * along with GBK byte-length helpers and the compiled-in schema rows. A CmdTable answers a key
 * from its single entries first, then from its range rules, newest rule first. SetRange wipes the
 * single keys inside its box, while a later Set inside a box stores a single entry that masks the
 * rule. A Net state reset empties both tables and rebuilds the network object. Compiled rows are
 * found through direct arrays built on first lookup.
 */
#include "net/NW_Mod_Data.h"

#include <algorithm>
#include <array>

#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "net/NW_clsNetWork.h"
#include "platform/CodePage.h"

CmdTable SendCmdTable;
CmdTable RecvCmdTable;

namespace {

// The connection object is made afresh here too: its own file stays free of
// test plumbing.
const bool kStateReset = RegisterStateReset(StateLayer::Net, [] {
    SendCmdTable.Clear();
    RecvCmdTable.Clear();
    RemakeInPlace(objNetWork);
});

// Every key part must lie in 0..255. Keys pack as game << 16 | big << 8 | small, as the unpacking
// in SetRange shows.
bool InByte(int v) { return v >= 0 && v <= 255; }

// A static empty text lets Get return by reference on a miss or an out-of-range key.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// ---- CmdTable -----------------------------------------------------------------

const std::string& CmdTable::Get(int g, int b, int s) const {
    if (!InByte(g) || !InByte(b) || !InByte(s)) return EmptyText();
    if (!entries_.empty()) {
        auto it = entries_.find(Key(g, b, s));
        if (it != entries_.end()) return it->second;
    }
    // Rules are scanned from the back, so where boxes overlap the rule added last wins.
    for (auto r = rules_.rbegin(); r != rules_.rend(); ++r)
        if (r->Covers(g, b, s)) return r->schema;
    return EmptyText();
}

void CmdTable::Set(int g, int b, int s, std::string_view schema) {
    if (!InByte(g) || !InByte(b) || !InByte(s)) return;
    // An empty schema normally removes the single key. Inside a rule's box it is stored as an
    // empty entry instead, so Get returns empty text there rather than the rule's schema.
    const bool ruled = std::any_of(rules_.begin(), rules_.end(), [&](const Rule& r) { return r.Covers(g, b, s); });
    if (schema.empty() && !ruled)
        entries_.erase(Key(g, b, s));
    else
        entries_[Key(g, b, s)] = std::string(schema);
}

void CmdTable::SetRange(int gameFrom, int gameTo, int bigFrom, int bigTo, int smallFrom, int smallTo,
                        std::string_view schema) {
    // Bounds are clamped to 0..255, and a box left empty after clamping adds nothing. For example,
    // games 20..300 become 20..255.
    gameFrom = std::max(gameFrom, 0), bigFrom = std::max(bigFrom, 0), smallFrom = std::max(smallFrom, 0);
    gameTo = std::min(gameTo, 255), bigTo = std::min(bigTo, 255), smallTo = std::min(smallTo, 255);
    if (gameFrom > gameTo || bigFrom > bigTo || smallFrom > smallTo) return;
    Rule rule{gameFrom, gameTo, bigFrom, bigTo, smallFrom, smallTo, std::string(schema)};
    // Single keys set earlier inside the box are overwritten by the rule.
    std::erase_if(entries_, [&](const auto& e) {
        return rule.Covers(int(e.first >> 16), int((e.first >> 8) & 0xFF), int(e.first & 0xFF));
    });
    // Appended last, so Get prefers it over any older overlapping rule.
    rules_.push_back(std::move(rule));
}

void CmdTable::Clear() {
    entries_.clear();
    rules_.clear();
}

// ---- Text lengths -------------------------------------------------------------

int16_t GetAnsiLength(std::string_view text) {
    // The count is in GBK bytes as given by platform::GbkByteLength. Anything above 32767 raises
    // overflow, because the result is a 16-bit count.
    const int n = platform::GbkByteLength(text);
    if (n > 32767) throw RuntimeError(kErrOverflow);
    return static_cast<int16_t>(n);
}

// Pads with spaces up to width bytes by the same count. Text already at or past width comes back
// unchanged, not cut.
std::string PadToWidth(std::string_view text, int width) {
    std::string out(text);
    const int n = platform::GbkByteLength(text);
    if (n < width) out.append(static_cast<size_t>(width - n), ' ');
    return out;
}

// ---- Compiled-in rows ---------------------------------------------------------

namespace {

// Each big and small pair appears once in this table. A repeated pair would leave only the later
// row findable through RowIndex.
constexpr SendSchemaRow kSendRows[] = {
    {1, 1, "40;1;4;2;32;1;4;"},
    {1, 2, "1;1;1;"}, {1, 10, "1;1;1;"}, {1, 11, "1;1;1;"}, {1, 14, "1;1;1;"}, {1, 30, "1;1;1;"},
    {1, 3, "9;1;1;1;8;"}, {1, 19, "9;1;1;1;8;"},
    {1, 15, "3;1;1;1;1;1;1;"},
    {2, 5, "4;1;4;"}, {2, 6, "4;1;4;"},
    {2, 11, "1;1;1;"},
    {3, 1, "4;1;4;"},
    {3, 2, "10;1;4;1;4;1;2;"},
    {3, 3, "8;1;4;1;4;"}, {3, 5, "8;1;4;1;4;"},
    {8, 3, "1;1;1;"},
    {8, 6, ";1;1;1;1;1;1;1;1;1;1;1;1;", 5, 6},
    {10, 1, "82;1;1;1;1;2;16;2;32;2;32;"},
    {10, 2, "32;2;32;"},
    {10, 4, "4;1;4;"}, {10, 7, "4;1;4;"}, {10, 11, "4;1;4;"}, {10, 12, "4;1;4;"},
    {10, 5, "9;1;1;1;4;1;4;"},
    {10, 14, "66;1;1;2;16;2;16;2;32;1;1;"},
    {10, 15, "8;1;4;1;4;"},
    {10, 30, "1;1;1;"},
    {11, 1, "1;1;1;"},
    {11, 2, ";1;4;1;1;", 1, 5},
};

// Short name for the count-byte source in the receive rows below.
constexpr auto B = CountSource::Byte;

// Every big command here is below 16, which RowIndex's constructor needs because it indexes by big
// unchecked. No pair repeats.
constexpr RecvSchemaRow kRecvRows[] = {
    // Fixed layouts.
    {1, 1, "1;1;"}, {1, 2, "1;1;"}, {1, 7, "1;1;"}, {1, 8, "1;1;"},
    {1, 4, "1;4;1;4;"},
    {1, 6, "1;4;1;1;2;16;1;4;1;4;1;8;1;1;"},
    {1, 9, "1;4;1;4;1;4;1;4;"},
    {1, 10, "1;1;1;1;"}, {1, 17, "1;1;1;1;"},
    {1, 11, "1;4;"},
    {1, 12, "1;4;1;4;1;4;1;4;1;4;"},
    {1, 13, "1;1;1;1;1;8;"},
    {1, 15, "1;1;1;1;1;1;"},
    {1, 16, "1;1;8;0;"},
    {2, 2, "1;4;1;4;1;1;"},
    {2, 3, "1;4;"}, {2, 11, "1;4;"},
    {2, 5, "1;1;1;4;"}, {2, 6, "1;1;1;4;"},
    {3, 2, "1;1;1;4;1;4;1;2;"},
    {3, 3, "1;4;1;4;1;1;"},
    {3, 5, "1;1;1;4;1;4;"},
    {4, 1, "1;8;"},
    {4, 2, "1;1;1;4;1;8;"},
    {8, 2, "1;1;1;1;1;1;1;1;"}, {8, 5, "1;1;1;1;1;1;1;1;"},
    {8, 3, "1;1;1;1;"},
    {10, 1, "1;1;1;4;2;32;"},
    {10, 2, "1;1;"},
    {10, 3, "2;16;1;4;1;8;1;8;1;1;"},
    {10, 4, "1;4;2;16;1;2;"},
    {10, 5, "1;1;1;4;1;4;1;1;"},
    {10, 8, "1;8;"},
    {10, 11, "1;1;1;4;"}, {10, 12, "1;1;1;4;"},
    {10, 13, "1;1;1;8;"},
    {10, 14, "1;1;1;1;1;4;"},
    {10, 15, "1;1;1;4;1;4;"},
    // Count-driven: base, unit, where N lies in the body.
    {1, 14, "1;4;1;4;1;4;", "1;4;2;16;1;4;", CountSource::UInt32, 8},
    {1, 18, "1;4;1;4;1;4;", "1;4;2;16;1;4;", CountSource::UInt32, 8},
    {2, 1, "1;1;", "1;4;", B, 0},
    {2, 4, "1;1;1;1;", "1;4;", B, 1},
    {3, 1, "1;1;", "1;4;1;4;", B, 0},
    {3, 4, "1;1;", "1;4;1;8;", B, 0},
    {8, 1, "1;1;1;1;", "1;1;1;1;", B, 1}, {8, 8, "1;1;1;1;", "1;1;1;1;", B, 1},
    {8, 4, "1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", B, 4},
    {8, 6, "1;1;1;1;1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", B, 6},
    {8, 7, "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;4;1;1;", "1;1;1;1;1;4;", B, 11},
    {10, 6, "1;1;1;1;", "1;4;1;8;", B, 1},
    {10, 7, "1;1;", "1;4;1;4;", B, 0},
    {10, 9, "1;1;1;4;1;1;1;4;1;1;", "1;4;", B, 10},
    {10, 10, "1;1;", "2;16;1;8;", B, 0},
    {11, 1, "1;1;1;4;1;1;", "1;1;1;1;", B, 5},
    {11, 2, "1;1;1;8;1;1;", "1;4;1;4;", B, 9},
};

// Direct index by (big, small) for the big commands that have rows.
template <typename Row, size_t N>
struct RowIndex {
    // 16 × 256 row pointers, all null until a row fills its slot.
    std::array<std::array<const Row*, 256>, 16> rows{};
    explicit RowIndex(const Row (&table)[N]) {
        for (const Row& r : table) rows[size_t(r.big)][size_t(r.small)] = &r;
    }
    const Row* Find(int big, int small) const {
        // Keys outside the array, including any big of 16 or more, give null just like a missing
        // row.
        if (big < 0 || big >= 16 || small < 0 || small > 255) return nullptr;
        return rows[size_t(big)][size_t(small)];
    }
};

}  // namespace

std::span<const SendSchemaRow> CompiledSendRows() { return kSendRows; }
std::span<const RecvSchemaRow> CompiledRecvRows() { return kRecvRows; }

const SendSchemaRow* FindSendRow(int big, int small) {
    // Built on the first call. Function-local static initialisation happens once, even with
    // concurrent callers.
    static const RowIndex<SendSchemaRow, std::size(kSendRows)> index(kSendRows);
    return index.Find(big, small);
}

const RecvSchemaRow* FindRecvRow(int big, int small) {
    static const RowIndex<RecvSchemaRow, std::size(kRecvRows)> index(kRecvRows);
    return index.Find(big, small);
}
