// The demo server's goods: the player's gold and holdings, the shop and
// reclaim price lists and the synthesis recipes, with the hall frames that
// show them and the answers to trades and syntheses. It lives on the server
// thread; frames are built with the frame header of src/net/ and a plain
// little-endian body, without the codec's schema tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace hallserver {

struct GoodsBook {
    struct Recipe {
        int32_t id = 0;
        int32_t material = 0, count = 0;  // count of material used per synthesis
        int32_t product = 0, made = 1;    // count of product made per synthesis
    };
    using Price = std::pair<int32_t, int64_t>;  // goods id, gold per unit

    int64_t gold = 0;
    std::vector<Price> shop, reclaim;
    std::vector<std::pair<int32_t, int64_t>> held;  // goods id, count, in the order first held
    std::vector<Recipe> recipes;

    int64_t Held(int32_t id) const;
    // Adds (or, negative, takes away) goods; counts stay within 0..2^31-1.
    void Add(int32_t id, int64_t count);

    // 19/10/7: the held goods with a count above 0, at most 255.
    std::vector<uint8_t> WarehouseFrame() const;
    // 19/10/6 of kind 1 (the shop list) or 2 (the reclaim list), at most 255 entries.
    std::vector<uint8_t> PriceListFrame(int kind) const;
    // Carries out a trade request (19/10/5 body: kind, goods id, quantity) and
    // returns its reply. A buy is result 0, 1 for too little gold, 2 for goods
    // the shop does not offer; a sale is result 0, else 1.
    std::vector<uint8_t> Trade(const std::vector<uint8_t>& body);
    // Carries out a synthesis request (19/10/15 body: recipe id, quantity) and
    // returns its reply: result 0, 2 for an unknown recipe, 7 for too little material.
    std::vector<uint8_t> Synthesize(const std::vector<uint8_t>& body);
};

// A little-endian number of `width` bytes at `at` in `bytes`; 0 beyond the end.
uint64_t ReadNumber(const std::vector<uint8_t>& bytes, size_t at, size_t width);
// Writes the low `width` bytes of v little-endian at `at`.
void WriteNumber(std::vector<uint8_t>& bytes, size_t at, size_t width, uint64_t v);
// A whole frame of game type 19, big command 10, with this small command and body.
std::vector<uint8_t> HallFrame(int small, const std::vector<uint8_t>& body);

}  // namespace hallserver
