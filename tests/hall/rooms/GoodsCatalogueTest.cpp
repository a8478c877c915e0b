/*
 * Tests the goods catalogue lookups, warehouse stacking, shop and reclaim list parsing, input
 * checking and the list request, all through GoodsFixture. GoodsFixture writes items.ini from
 * UTF-8 in code page 936, and Holdings builds reply fields that go straight to RoomGoodsList.
 * Lookups follow the file as it stands at each call, so a rewrite or a removal between calls
 * changes their results. Goods, stack, shop and reclaim lists are indexed from 1, and slot 0 is an
 * extra entry that stays even when a reply is empty.
 */
#include <gtest/gtest.h>

#include "hall/rooms/GoodsFixture.h"

namespace {

class GoodsCatalogue : public GoodsFixture {};

TEST_F(GoodsCatalogue, LookupFollowsTheEntryAndQualityRules) {
    // Entry fields are id|name|icon|quality key|x|tip text. Only q1, whose value has exactly two
    // parts, gives its own colour tag. q2 with no bar, q3 with three parts and the empty q4 all
    // fall back to the white tag.
    Catalogue(
        "[道具]\nnum=6\n"
        "1=7|木剑|3|q1|x|一把|木|剑\n"
        "2=8|短弓|4|q2|x|弓\n"
        "3=9|盾|5|q3|x|盾\n"
        "4=10|五段|1|q1|x\n"
        "5=7|第二把|1|q1|x|后\n"
        "6=11|空品质|2|q4|x|d\n"
        "[品质]\nq1=普通|<c:1,2,3,4>\nq2=无竖线\nq3=a|b|c\nq4=\n");
    const std::string white = "</c:255,255,255,255>";
    // The tip is the quality's colour tag, then "<s:10>name</s></c>", then the entry from its
    // sixth field on. For example, entry 1 gives "<c:1,2,3,4>" + "<s:10>木剑</s></c>" + "一把|木|剑".
    struct Case {
        int32_t id;
        std::string name, icon, quality, tip;
    } cases[] = {
        // "|" inside the description survives; the first matching entry wins.
        {7, "木剑", "3", "q1", "<c:1,2,3,4><s:10>木剑</s></c>一把|木|剑"},
        {8, "短弓", "4", "q2", white + "<s:10>短弓</s></c>弓"},
        {9, "盾", "5", "q3", white + "<s:10>盾</s></c>盾"},
        {11, "空品质", "2", "q4", white + "<s:10>空品质</s></c>d"},
        {10, "未知", "", "", ""},  // five fields
        {99, "未知", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetGoodsName(c.id), c.name);
        // Every slot from 1 to 5 starts as "old", so each check proves the lookup overwrote it,
        // including for unknown ids.
        std::vector<std::string> texts{"old", "old", "old", "old", "old", "old"};
        GetGoodsInfo(c.id, texts);
        // GetGoodsName reports 未知 for an unknown id, while GetGoodsInfo leaves the name slot
        // empty.
        EXPECT_EQ(texts[1], c.name == "未知" ? "" : c.name);
        EXPECT_EQ(texts[2], c.icon);
        EXPECT_EQ(texts[3], c.quality);
        EXPECT_EQ(texts[4], c.tip);
        EXPECT_EQ(texts[5], "");
    }
    // Too short an array is only emptied.
    std::vector<std::string> four{"a", "b", "c", "d"};
    // With fewer than six slots, even the known id 7 fills nothing.
    GetGoodsInfo(7, four);
    EXPECT_EQ(four, std::vector<std::string>(4));
}

TEST_F(GoodsCatalogue, EmptyKeyOrMissingFileEndsTheSearch) {
    Catalogue("[道具]\nnum=3\n1=1|a|1|q|x|d\n3=3|c|1|q|x|d\n");
    EXPECT_EQ(GetGoodsName(1), "a");
    // Key 2 is missing, so the search stops there and never reaches key 3, although num=3.
    EXPECT_EQ(GetGoodsName(3), "未知");
    std::filesystem::remove(dir / "items.ini");
    // With items.ini gone, the same id that just resolved now reads 未知.
    EXPECT_EQ(GetGoodsName(1), "未知");

    // CR LF lines, blanks about names and values, the first of a repeated key.
    Catalogue("[道具]\r\n NUM = 2 \r\n1 =\t 4|d|1|q|x|e \r\n1=5|f|1|q|x|g\r\n2=5|h|1|q|x|i\r\n");
    // Key 1 appears twice. Its first value, trimmed of the blanks and tab, wins, and the
    // upper-case NUM is still read as the count.
    EXPECT_EQ(GetGoodsName(4), "d");
    // Id 5 resolves through key 2, because the repeated key 1 line is ignored entirely.
    EXPECT_EQ(GetGoodsName(5), "h");

    // Keys stop at 32767: a count past 16 bits searches them all.
    Catalogue("[道具]\nnum=4294967295\n1=1|a|1|q|x|d\n2=2|b|1|q|x|d\n");
    EXPECT_EQ(GetGoodsName(2), "b");
    EXPECT_EQ(GetGoodsName(3), "未知");
}

TEST_F(GoodsCatalogue, HoldingsAreCutIntoStacksOfAtMost999999) {
    Catalogue("[道具]\nnum=1\n1=5|金|2|q|x|d\n");
    // 2000000 = 2 × 999999 + 2 gives three stacks. 1999998 = 2 × 999999 gives two, with no empty
    // remainder. A count of 0 gives none.
    Holdings({{5, 2000000}, {6, 1999998}, {7, 0}, {8, 3}});
    std::vector<std::pair<int64_t, int64_t>> stacks;
    for (size_t i = 1; i < WarehouseStacks.size(); ++i)
        stacks.emplace_back(WarehouseStacks[i].GoodsID, WarehouseStacks[i].GoodsNum);
    const std::vector<std::pair<int64_t, int64_t>> want{{5, 999999}, {5, 999999}, {5, 2},
                                                        {6, 999999}, {6, 999999}, {8, 3}};
    EXPECT_EQ(stacks, want);
    // The goods count includes goods 7, although it has no stack.
    EXPECT_EQ(WarehouseGoodsNum, 4);
    EXPECT_EQ(WarehouseGoods[1].GoodsName, "金");
    EXPECT_EQ(WarehouseGoods[1].IconIndex, 2);
    // Goods 6 is not in the catalogue, so its icon reads 0.
    EXPECT_EQ(WarehouseGoods[2].IconIndex, 0);
    // Splitting again rebuilds the stacks rather than appending to them.
    SplitGoodsStacks();
    EXPECT_EQ(WarehouseStacks.size(), want.size() + 1);

    // A new reply replaces both lists whole.
    Holdings({});
    EXPECT_EQ(WarehouseGoodsNum, 0);
    EXPECT_EQ(WarehouseGoods.size(), 1u);
    EXPECT_EQ(WarehouseStacks.size(), 1u);
    EXPECT_EQ(Win(FormIndexWarehouse).Labels[1]->caption(), "1/0");
}

TEST_F(GoodsCatalogue, ListsOfTheLargestCountsStopAtTheStackBoundWithOneLogLine) {
    Catalogue("[道具]\nnum=1\n1=1|金|2|q|x|d\n");
    // 255 goods of 2^32 - 1 would make 1,095,225 stacks.
    std::vector<std::pair<int64_t, int64_t>> largest;
    // 4294967295 = 4294 × 999999 + 971589, so each goods takes 4295 stacks, and 255 of them take
    // 1,095,225.
    for (int32_t id = 1; id <= 255; ++id) largest.emplace_back(id, UINT32_MAX);
    Holdings(largest);
    // The same over-long list sent twice still leaves only one log line.
    Holdings(largest);
    EXPECT_EQ(WarehouseGoodsNum, 255);
    EXPECT_EQ(getMyNum(255), UINT32_MAX);
    ASSERT_EQ(WarehouseStacks.size(), kStackLimit + 1);
    // Whole goods first: the first goods keeps its 4,295 stacks, the last one its remainder.
    EXPECT_EQ(WarehouseStacks[4294].GoodsNum, kStackSize);
    // Index 4295 holds goods 1's remainder of 971589.
    EXPECT_EQ(WarehouseStacks[4295].GoodsID, 1);
    EXPECT_EQ(WarehouseStacks[4295].GoodsNum, UINT32_MAX % kStackSize);
    // kStackLimit therefore falls past the 8590 stacks of goods 1 and 2, inside goods 3's stacks.
    EXPECT_EQ(WarehouseStacks[kStackLimit].GoodsID, 3);
    EXPECT_EQ(Win(FormIndexWarehouse).Labels[1]->caption(), "1/1000");
    EXPECT_EQ(LogLinesWith("are not shown"), 1);

    // A list that fits ends the cut: the next one is logged again.
    Holdings({{1, 5}});
    EXPECT_EQ(WarehouseStacks.size(), 2u);
    // Only this list, coming after one that fit, adds a second log line.
    Holdings(largest);
    EXPECT_EQ(LogLinesWith("are not shown"), 2);
}

// Ids and counts are 4-byte fields, received as 0 to 2^32 - 1: each is kept
// whole, with its name from the catalogue and its stacks. A value no 4-byte
// field holds (no reply gives one) reads 0 and keeps the rest of its entry.
TEST_F(GoodsCatalogue, FourByteIdsAndCountsAreKeptWhole) {
    Catalogue("[道具]\nnum=3\n1=2147483648|甲|1|q|x|d\n2=3000000000|乙|1|q|x|d\n3=4294967295|丙|1|q|x|d\n");
    const struct {
        std::string id, count;
        int64_t wantId, wantCount;
        const char* name;
    } cases[] = {
        {"2147483648", "2147483648", 2147483648, 2147483648, "甲"},
        {"3000000000", "3000000000", 3000000000, 3000000000, "乙"},
        {"4294967295", "4294967295", 4294967295, 4294967295, "丙"},
        {"4294967296", "7", 0, 7, ""},
        {"5", "4294967296", 5, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.count);
        // The fields are a count of 2, then id/count pairs: the case's pair and (5, 9).
        std::vector<std::string> held{"2", c.id, c.count, "5", "9"};
        RoomGoodsList(held);
        ASSERT_EQ(WarehouseGoods.size(), 3u);
        EXPECT_EQ(WarehouseGoods[1].GoodsID, c.wantId);
        EXPECT_EQ(WarehouseGoods[1].GoodsNum, c.wantCount);
        EXPECT_EQ(WarehouseGoods[1].GoodsName, c.name);
        EXPECT_EQ(getMyNum(c.wantId), c.wantCount);
        EXPECT_EQ(WarehouseGoods[2].GoodsNum, 9);
        // Stacks of 999999 and the last one's remainder, then goods 5's.
        const size_t stacks = static_cast<size_t>((c.wantCount + kStackSize - 1) / kStackSize);
        ASSERT_EQ(WarehouseStacks.size(), 1 + stacks + 1);
        if (stacks > 0) {
            EXPECT_EQ(WarehouseStacks[stacks].GoodsID, c.wantId);
        }
        EXPECT_EQ(WarehouseStacks[stacks + 1].GoodsID, WarehouseGoods[2].GoodsID);

        // The fields are kind 1 (shop), a count of 2, then id/price pairs, with prices that keep
        // their fractions.
        std::vector<std::string> shop{"1", "2", c.id, "3.5", "101", "2.5"};
        RoomShopGoodsList(shop);
        ASSERT_EQ(ShopGoods.size(), 3u);
        EXPECT_EQ(ShopGoods[1].GoodsID, c.wantId);
        EXPECT_EQ(ShopGoods[1].Price, 3.5);
        EXPECT_EQ(ShopGoods[2].GoodsID, 101);
    }
}

TEST_F(GoodsCatalogue, MyNumTakesTheFirstEntry) {
    Holdings({{4, 10}, {5, 20}, {4, 30}});
    // Id 4 appears twice. getMyNum returns the first count, 10, not the sum 40, and an absent id
    // reads 0.
    EXPECT_EQ(getMyNum(4), 10);
    EXPECT_EQ(getMyNum(5), 20);
    EXPECT_EQ(getMyNum(6), 0);
}

TEST_F(GoodsCatalogue, ShopAndReclaimListsSetTheirPageCounts) {
    struct Case {
        std::string kind;
        int n;
        int16_t pages;
    } cases[] = {{"1", 9, 1}, {"1", 10, 2}, {"1", 0, 0}, {"2", 0, 1}, {"2", 7, 2}, {"2", 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.n));
        // ShopPage starts at 3, so the check below shows that a shop list resets it to 1.
        ShopPage = 3;
        std::vector<std::string> f{c.kind, std::to_string(c.n)};
        for (int i = 1; i <= c.n; ++i) {
            f.push_back(std::to_string(100 + i));
            f.push_back("2.5");
        }
        RoomShopGoodsList(f);
        const bool shop = c.kind == "1";
        EXPECT_EQ(shop ? ShopPageCount : ReclaimPageCount, c.pages);
        EXPECT_EQ(shop ? ShopGoodsNum : ReclaimGoodsNum, c.n);
        const std::vector<GoodsInfo>& list = shop ? ShopGoods : ReclaimGoods;
        ASSERT_EQ(list.size(), static_cast<size_t>(c.n) + 1);
        if (c.n > 0) {
            EXPECT_EQ(list.back().GoodsID, 100 + c.n);
            EXPECT_EQ(list.back().Price, 2.5);
        }
        if (shop) {
            EXPECT_EQ(ShopPage, 1);
        }
    }
    // Another kind changes nothing.
    std::vector<std::string> other{"3", "1", "5", "1"};
    RoomShopGoodsList(other);
    EXPECT_EQ(ReclaimGoodsNum, 6);
    EXPECT_EQ(ShopGoodsNum, 0);
}

TEST_F(GoodsCatalogue, JudgeInputAcceptsDigitsOnlyForKindOne) {
    struct Case {
        std::string text;
        int16_t kind;
        bool ok;
    } cases[] = {{"12a", 1, false}, {"", 1, true}, {"0123456789", 1, true}, {"١", 1, false},
                 {"12a", 0, true},  {" ", 2, true}};
    for (const Case& c : cases) EXPECT_EQ(JudgeInput(c.text, c.kind), c.ok) << c.text << " " << c.kind;
}

TEST_F(GoodsCatalogue, ListRequestCarriesTheUserId) {
    SendGoodsListRequest(4321);
    const auto sent = SentFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, "19/10/7");
    // The user id 4321 = 0x10E1, sent as four little-endian bytes.
    EXPECT_EQ(sent[0].body, (std::vector<uint8_t>{0xE1, 0x10, 0, 0}));
    // Sending the request also sets the keep-alive time to the fake clock's current milliseconds.
    EXPECT_EQ(KeepAliveCurrTime, clock->Millis());
}

}  // namespace
