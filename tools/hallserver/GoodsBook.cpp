/*
 * Keeps the demo player's gold and goods, and answers the goods requests with frames of game type
 * 19, big command 10. ReadNumber and WriteNumber move little-endian numbers in and out of bodies,
 * Append grows a body by one such field, and HallFrame puts the header in front. Held and Add keep
 * one entry per goods id in held. Trade and Synthesize decode a request body, change gold and
 * holdings through Add, and reply with the outcome, while the two list frames only read the state.
 */
#include "hallserver/GoodsBook.h"

#include <algorithm>
#include <limits>

#include "net/NW_MsgInfo.h"

namespace hallserver {

namespace {

// Counts stop here so they fit the four-byte count fields of the warehouse and synthesis replies.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();
constexpr size_t kMaxEntries = 255;  // the lists' counts are one byte

// Grows the body by `width` zero bytes and writes v into them, so Append(body, 0x0102, 4) adds 02
// 01 00 00.
void Append(std::vector<uint8_t>& body, uint64_t v, size_t width) {
    body.resize(body.size() + width);
    WriteNumber(body, body.size() - width, width, v);
}

// Only the first entry with the id is found, so a later duplicate price is never used.
const GoodsBook::Price* FindPrice(const std::vector<GoodsBook::Price>& list, int32_t id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const GoodsBook::Price& p) { return p.first == id; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

uint64_t ReadNumber(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
    uint64_t v = 0;
    // Walks from the highest byte down, shifting left each time, so bytes 34 12 at width 2 give
    // 0x1234. A width above 8 reads only the first 8 bytes, and bytes past the end count as 0.
    for (size_t i = std::min(width, size_t{8}); i-- > 0;) v = (v << 8) | (at + i < bytes.size() ? bytes[at + i] : 0);
    return v;
}

void WriteNumber(std::vector<uint8_t>& bytes, size_t at, size_t width, uint64_t v) {
    // The vector never grows: bytes past its end are skipped, and bytes after the eighth are
    // written as 0.
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0;
}

// The small command goes into both the command field and the value byte, and the length counts the
// header as well as the body.
std::vector<uint8_t> HallFrame(int small, const std::vector<uint8_t>& body) {
    MsgInfo info;
    info.cmdGameType = 19;
    info.cmdBType = 10;
    info.cmdSType = static_cast<int16_t>(small);
    info.value = static_cast<uint8_t>(small);
    info.msgLength = static_cast<int32_t>(body.size()) + kFrameHeaderLength;
    std::vector<uint8_t> frame;
    BuildFrame(info, body, frame);
    return frame;
}

int64_t GoodsBook::Held(int32_t id) const {
    for (const auto& [goods, count] : held)
        if (goods == id) return count;
    return 0;
}

void GoodsBook::Add(int32_t id, int64_t count) {
    for (auto& [goods, n] : held) {
        if (goods == id) {
            // The entry stays even when it reaches 0; for example, taking 8 from 5 leaves 0, and
            // WarehouseFrame then skips it.
            n = std::clamp<int64_t>(n + count, 0, kMaxCount);
            return;
        }
    }
    if (count > 0) held.emplace_back(id, std::min(count, kMaxCount));
}

std::vector<uint8_t> GoodsBook::WarehouseFrame() const {
    // Byte 0 counts the entries written; once it reaches 255 the rest are left out, so the
    // one-byte count cannot wrap.
    std::vector<uint8_t> body(1, 0);
    for (const auto& [goods, count] : held) {
        if (count <= 0 || body[0] == kMaxEntries) continue;
        ++body[0];
        Append(body, static_cast<uint32_t>(goods), 4);
        Append(body, static_cast<uint64_t>(count), 4);
    }
    return HallFrame(7, body);
}

std::vector<uint8_t> GoodsBook::PriceListFrame(int kind) const {
    // Any kind other than 1 picks the reclaim list, though the kind byte echoes the value given.
    const std::vector<Price>& list = kind == 1 ? shop : reclaim;
    const size_t n = std::min(list.size(), kMaxEntries);
    std::vector<uint8_t> body{static_cast<uint8_t>(kind), static_cast<uint8_t>(n)};
    for (size_t i = 0; i < n; ++i) {
        Append(body, static_cast<uint32_t>(list[i].first), 4);
        Append(body, static_cast<uint64_t>(list[i].second), 8);
    }
    return HallFrame(6, body);
}

std::vector<uint8_t> GoodsBook::Trade(const std::vector<uint8_t>& body) {
    const int kind = static_cast<int>(ReadNumber(body, 0, 1));
    const auto id = static_cast<int32_t>(ReadNumber(body, 1, 4));
    const auto quantity = static_cast<int32_t>(ReadNumber(body, 5, 4));
    // A buy that finds no offer, or has a quantity of 0 or less, answers 2; a failed sale or any
    // other kind answers 1.
    int result = kind == 1 ? 2 : 1;
    if (kind == 1) {
        const Price* p = FindPrice(shop, id);
        if (p && quantity > 0) {
            // With a price of 50 and a quantity of 3 the cost is 150; with only 100 gold the
            // result is 1 and nothing changes.
            const int64_t cost = p->second * quantity;
            if (cost > gold) {
                result = 1;
            } else {
                gold -= cost;
                Add(id, quantity);
                result = 0;
            }
        }
    } else if (kind == 2) {
        const Price* p = FindPrice(reclaim, id);
        if (p && quantity > 0 && quantity <= Held(id)) {
            Add(id, -int64_t{quantity});
            gold += p->second * quantity;
            result = 0;
        }
    }
    std::vector<uint8_t> reply;
    Append(reply, static_cast<uint64_t>(kind), 1);
    Append(reply, static_cast<uint32_t>(id), 4);
    Append(reply, static_cast<uint32_t>(quantity), 4);
    Append(reply, static_cast<uint64_t>(result), 1);
    return HallFrame(5, reply);
}

std::vector<uint8_t> GoodsBook::Synthesize(const std::vector<uint8_t>& body) {
    const auto id = static_cast<int32_t>(ReadNumber(body, 0, 4));
    const auto times = static_cast<int32_t>(ReadNumber(body, 4, 4));
    const auto recipe = std::find_if(recipes.begin(), recipes.end(), [&](const Recipe& r) { return r.id == id; });
    int result = 2;
    int32_t product = 0, made = 0;
    if (recipe != recipes.end() && times > 0) {
        // Both products are taken in 64 bits. A recipe using 3 material, done 4 times, needs 12;
        // holding only 10 answers 7 and changes nothing.
        const int64_t need = int64_t{recipe->count} * times;
        result = 7;
        if (Held(recipe->material) >= need) {
            Add(recipe->material, -need);
            const int64_t total = int64_t{recipe->made} * times;
            Add(recipe->product, total);
            product = recipe->product;
            // The reply's count field is four bytes, so the reported count is capped at the same
            // bound as holdings.
            made = static_cast<int32_t>(std::min(total, kMaxCount));
            result = 0;
        }
    }
    std::vector<uint8_t> reply;
    Append(reply, static_cast<uint64_t>(result), 1);
    Append(reply, static_cast<uint32_t>(product), 4);
    Append(reply, static_cast<uint32_t>(made), 4);
    return HallFrame(15, reply);
}

}  // namespace hallserver
