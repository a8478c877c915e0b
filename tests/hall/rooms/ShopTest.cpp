/*
 * Tests the hall's shop, reclaim and warehouse pages. The fixture loads a two-goods catalogue,
 * lists goods 11 in the shop at 100 gold and goods 21 in reclaim at 10. Tests click page buttons
 * through RoomShop_ButtonClick and RoomReclaim_ButtonClick, or feed trade replies to
 * BugRoomShopGoods. They then check box text, price labels, banners, frames sent on the fake
 * socket, and the warehouse goods and stacks. A fake clock advanced by hand decides which requests
 * the per-button throttle lets through. Two tests also bound allocations and peak memory under
 * bursts of replies.
 */
#include <gtest/gtest.h>

#include "engine/RAzozodOz.h"
#include "hall/rooms/GoodsFixture.h"
#include "hall/windows/Mod_Function.h"
#include "hall/windows/clsInterFace.h"
#include "support/MemoryPeak.h"
#include "ui/core/AllocationCounter.h"

namespace {

class ShopPages : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        // Each catalogue line is an id, a name, three fields, then the description. 11 is the
        // sword and 21 the shield.
        Catalogue("[道具]\nnum=2\n1=11|剑|1|q|x|d\n2=21|盾|1|q|x|d\n");
        // List fields: kind (1 shop, 2 reclaim), entry count, then id and price for each entry.
        auto shop = Fields({"1", "1", "11", "100"});
        RoomShopGoodsList(shop);
        auto reclaim = Fields({"2", "1", "21", "10"});
        RoomShopGoodsList(reclaim);
    }
    static UI_clsTextBox& Box(int16_t w, int16_t k) { return *Win(w).TextBoxs[static_cast<size_t>(k)]; }
    static std::string Label(int16_t w, int16_t k) { return Win(w).Labels[static_cast<size_t>(k)]->caption(); }
    // The goods held, as (id, count).
    static std::vector<std::pair<int64_t, int64_t>> Held() {
        std::vector<std::pair<int64_t, int64_t>> held;
        // Held goods are indexed from 1 up to HeldEntries().
        for (size_t i = 1; i <= HeldEntries(); ++i) held.emplace_back(WarehouseGoods[i].GoodsID, WarehouseGoods[i].GoodsNum);
        return held;
    }
};

// Button 4 adds one and button 5 takes one away. The box stays within 0 to 999 and within what the
// gold buys. Gold 250 at price 100 leaves 2 in place, since 3 would cost 300. Gold 1e19 at 1e17
// caps 200 down to 100. A box that does not change leaves the label untouched, as at 999 and at 0.
TEST_F(ShopPages, PlusAndMinusKeepTheShopBoxWithinGoldAnd999) {
    struct Case {
        const char* name;
        double gold, price;
        std::string box;
        int16_t button;
        std::string after, label, banner;
    } cases[] = {
        {"998 plus", 1e9, 100, "998", 4, "999", "价格:99900金币", ""},
        {"999 plus", 1e9, 100, "999", 4, "999", "old", ""},
        {"bounded by gold", 250, 100, "2", 4, "2", "价格:200金币", ""},
        {"not even one", 50, 100, "1", 4, "0", "价格:0金币", "您的金币不足以购买1个该道具！"},
        {"price rounding to 0", 0.1, 0.4, "1", 4, "2", "价格:0.8金币", ""},
        {"no number counts 0", 1e9, 100, "x", 4, "1", "价格:100金币", ""},
        {"minus", 1e9, 100, "3", 5, "2", "价格:200金币", ""},
        {"minus at 0", 1e9, 100, "0", 5, "0", "old", ""},
        // Gold and prices past 2^31-1, and gold past 64 bits.
        {"gold past 2^31-1", 3e9, 1e9, "2", 4, "3", "价格:3000000000金币", ""},
        {"gold past 2^31-1, bounded", 3e9, 1e9, "3", 4, "3", "价格:3000000000金币", ""},
        {"a price past 2^31-1", 5e9, 3e9, "1", 4, "1", "价格:3000000000金币", ""},
        {"a price past 2^31-1, not even one", 2e9, 3e9, "0", 4, "0", "价格:0金币", "您的金币不足以购买1个该道具！"},
        {"gold past 2^63", 1e19, 1e17, "200", 4, "100", "价格:1E+19金币", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.Gold = c.gold;
        ShopGoods[1].Price = c.price;
        Box(FormIndexShop, 1).text(c.box);
        Win(FormIndexShop).Labels[1]->caption("old");
        // The banner is compared only when the louver's ring write index moved, which means a new
        // banner was written.
        const int16_t ring = Win(FormIndexShop).Louvers[1]->RingWrite();
        RoomShop_ButtonClick(c.button);
        EXPECT_EQ(Box(FormIndexShop, 1).text(), c.after);
        EXPECT_EQ(Label(FormIndexShop, 1), c.label);
        EXPECT_EQ(Win(FormIndexShop).Louvers[1]->RingWrite() != ring ? LastBanner(FormIndexShop) : "", c.banner);
    }
}

// Button 6 buys. Three swords cost 300 against gold 250, so the click is refused and nothing is
// sent.
TEST_F(ShopPages, BuyIsLimitedToOneRequestASecondPerButton) {
    myinfo.Gold = 250;
    Box(FormIndexShop, 1).text("3");
    RoomShop_ButtonClick(6);
    EXPECT_EQ(LastBanner(FormIndexShop), "金币不够！！");
    EXPECT_TRUE(SentFrames().empty());

    // The refused click started no clock.
    Box(FormIndexShop, 1).text("2");
    RoomShop_ButtonClick(6);
    auto sent = SentFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, "19/10/5");
    // The body is kind 1, then id 11 and quantity 2, each as four little-endian bytes.
    EXPECT_EQ(sent[0].body, (std::vector<uint8_t>{1, 11, 0, 0, 0, 2, 0, 0, 0}));

    // The clock counts from the last request sent. 500 ms is refused, and 500 + 501 = 1001 ms goes
    // through.
    clock->Advance(500);
    RoomShop_ButtonClick(6);
    EXPECT_EQ(LastBanner(FormIndexShop), "操作太频繁！！");
    clock->Advance(501);
    RoomShop_ButtonClick(6);
    EXPECT_EQ(SentFrames().size(), 2u);

    // A clock past 2^31 ms keeps counting.
    clock->Advance(int64_t{1} << 32);
    RoomShop_ButtonClick(6);
    EXPECT_EQ(SentFrames().size(), 3u);
}

// The reclaim box is bounded by the goods held, a holding past 2^31 - 1 (a
// 4-byte count) as it is; a sale goes out with the quantity's 4 bytes.
TEST_F(ShopPages, ReclaimBoxFollowsTheGoodsHeld) {
    struct Step {
        int16_t button;
        std::string box, label;
    };
    const struct {
        int64_t held;
        std::string start;
        std::vector<Step> steps;
        std::string tooMany, sold;
        std::vector<uint8_t> quantity;
    } cases[] = {
        {2, "1", {{6, "2", "20金币"}, {6, "2", "20金币"}, {7, "1", "10金币"}, {7, "0", "10金币"}, {7, "0", "10金币"}},
         "3", "2", {2, 0, 0, 0}},
        {3000000000,
         "2999999999",
         {{6, "3000000000", "30000000000金币"}, {6, "3000000000", "30000000000金币"},
          {7, "2999999999", "29999999990金币"}},
         "3000000001",
         "3000000000",
         {0x00, 0x5E, 0xD0, 0xB2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        // Two seconds per case clear the throttle left by the previous case's sale. The socket log
        // is emptied so each case counts only its own frames.
        clock->Advance(2000);
        socket->sent.clear();
        Holdings({{21, c.held}});
        EXPECT_EQ(Win(FormIndexReclaim).Pictures[1]->Goods_ID, 21);
        EXPECT_EQ(Win(FormIndexReclaim).Pictures[1]->text(), std::to_string(c.held));
        EXPECT_EQ(Box(FormIndexReclaim, 1).text(), "1");
        Box(FormIndexReclaim, 1).text(c.start);
        for (const auto& s : c.steps) {
            RoomReclaim_ButtonClick(s.button);
            EXPECT_EQ(Box(FormIndexReclaim, 1).text(), s.box);
            EXPECT_EQ(Label(FormIndexReclaim, 2), s.label);
        }
        Box(FormIndexReclaim, 1).text(c.tooMany);
        // Button 18 sells. A count above the holding is refused before any frame is sent.
        RoomReclaim_ButtonClick(18);
        EXPECT_EQ(LastBanner(FormIndexReclaim), "您没有该物品！");
        EXPECT_TRUE(SentFrames().empty());
        Box(FormIndexReclaim, 1).text(c.sold);
        RoomReclaim_ButtonClick(18);
        // An immediate second sale hits the one-second throttle, with its own banner text.
        RoomReclaim_ButtonClick(18);
        EXPECT_EQ(LastBanner(FormIndexReclaim), "操作太频繁!！");
        const auto sent = SentFrames();
        ASSERT_EQ(sent.size(), 1u);
        std::vector<uint8_t> body{2, 21, 0, 0, 0};
        body.insert(body.end(), c.quantity.begin(), c.quantity.end());
        EXPECT_EQ(sent[0].body, body);
    }
}

// Reply fields are kind, id, count and result code. Result 0 adds to purchases (3, then 4, giving
// 7) and takes from sales. Selling 9 of 5 floors the shield at 0. Codes 1 and 2 only change the
// banner. An id missing from the catalogue is named 未知 and changes no holding.
TEST_F(ShopPages, TradeResultsChangeTheWarehouse) {
    Holdings({{21, 5}});
    const struct {
        std::vector<std::string> reply;
        std::vector<std::pair<int64_t, int64_t>> held;
        int16_t window;
        std::string banner;
    } cases[] = {
        {{"1", "11", "3", "0"}, {{21, 5}, {11, 3}}, FormIndexShop, "购买剑成功"},
        {{"1", "11", "4", "0"}, {{21, 5}, {11, 7}}, FormIndexShop, "购买剑成功"},
        {{"1", "11", "4", "1"}, {{21, 5}, {11, 7}}, FormIndexShop, "金币不足"},
        {{"1", "11", "4", "2"}, {{21, 5}, {11, 7}}, FormIndexShop, "服务器繁忙"},
        {{"2", "21", "9", "0"}, {{21, 0}, {11, 7}}, FormIndexReclaim, "卖出盾成功"},
        {{"2", "99", "1", "0"}, {{21, 0}, {11, 7}}, FormIndexReclaim, "卖出未知成功"},
        {{"2", "11", "1", "3"}, {{21, 0}, {11, 7}}, FormIndexReclaim, "卖出失败。。。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply[0] + "/" + c.reply[1] + "/" + c.reply[3]);
        std::vector<std::string> f = c.reply;
        BugRoomShopGoods(f);
        EXPECT_EQ(Held(), c.held);
        EXPECT_EQ(LastBanner(c.window), c.banner);
    }
    // The goods sold out is no longer shown; the one bought is, on page 1.
    EXPECT_EQ(Win(FormIndexWarehouse).Pictures[1]->Goods_ID, 11);
    EXPECT_EQ(Win(FormIndexWarehouse).Pictures[1]->tooltiptext, "</c:255,255,255,255><s:10>剑</s></c>d");
    EXPECT_FALSE(Win(FormIndexWarehouse).Pictures[2]->Visible);
}

// Ids and quantities are 4-byte fields: kept whole, and counts add up past
// 2^31 - 1 and 2^32 - 1. A value no 4-byte field holds (no reply gives one)
// fails its own step only: the rest of the reply still takes effect.
TEST_F(ShopPages, TradeRepliesKeepFourByteIdsAndQuantitiesWhole) {
    const struct {
        std::vector<std::string> reply;
        std::vector<std::pair<int64_t, int64_t>> held;
        int16_t window;
        std::string banner;
        int logged;
    } cases[] = {
        {{"1", "2147483648", "3", "0"}, {{21, 5}, {11, INT32_MAX}, {2147483648, 3}}, FormIndexShop, "购买未知成功", 0},
        {{"1", "4294967295", "3000000000", "0"}, {{21, 5}, {11, INT32_MAX}, {4294967295, 3000000000}}, FormIndexShop,
         "购买未知成功", 0},
        {{"1", "11", "1", "0"}, {{21, 5}, {11, 2147483648}}, FormIndexShop, "购买剑成功", 0},
        {{"1", "11", "4294967295", "0"}, {{21, 5}, {11, 6442450942}}, FormIndexShop, "购买剑成功", 0},
        {{"2", "11", "2147483647", "0"}, {{21, 5}, {11, 0}}, FormIndexReclaim, "卖出剑成功", 0},
        {{"2", "21", "4294967295", "0"}, {{21, 0}, {11, INT32_MAX}}, FormIndexReclaim, "卖出盾成功", 0},
        {{"1", "4294967296", "3", "0"}, {{21, 5}, {11, INT32_MAX}, {0, 3}}, FormIndexShop, "购买未知成功", 1},
        {{"1", "21", "4294967296", "0"}, {{21, 5}, {11, INT32_MAX}}, FormIndexShop, "购买盾成功", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply[1] + " " + c.reply[2]);
        // Each case restarts from the same two holdings, so the cases do not add up.
        Holdings({{21, 5}, {11, INT32_MAX}});
        const int before = LogLinesWith("BugRoomShopGoods");
        std::vector<std::string> f = c.reply;
        BugRoomShopGoods(f);
        EXPECT_EQ(Held(), c.held);
        EXPECT_EQ(LastBanner(c.window), c.banner);
        EXPECT_EQ(LogLinesWith("BugRoomShopGoods"), before + c.logged);
        // The stacks follow the goods held.
        size_t stacks = 0;
        // Each goods needs ceil(n / kStackSize) stacks, so a count of 0 needs none. Index 0 of
        // WarehouseStacks is unused, hence the + 1.
        for (const auto& [id, n] : c.held) stacks += static_cast<size_t>((n + kStackSize - 1) / kStackSize);
        EXPECT_EQ(WarehouseStacks.size(), stacks + 1);
    }
}

// The burst offers kHeldGoodsLimit + 200 new goods, each bought at INT32_MAX.
TEST_F(ShopPages, ABurstOfTheLargestPurchasesIsBoundedAndCostsTheSameEveryReply) {
    // Every goods of the burst has a tooltip too long to copy without allocating.
    const int burst = static_cast<int>(kHeldGoodsLimit) + 200;
    std::string items = "[道具]\nnum=" + std::to_string(burst + 1) + "\n";
    for (int k = 0; k <= burst; ++k)
        items += std::to_string(k + 1) + "=" + std::to_string(99999 + k) + "|道具|1|q|x|一件说明很长的道具\n";
    Catalogue(items);
    // What one purchase of 7 of a new goods allocates, pages and banner included.
    auto ordinaryReply = Fields({"1", "99999", "7", "0"});
    // The baseline is the allocations of one ordinary reply of 7 of goods 99999.
    const long start = AllocationCount();
    BugRoomShopGoods(ordinaryReply);
    const long ordinary = AllocationCount() - start;

    // Each reply alone would make 2,148 stacks of a new goods.
    long most = 0;
    const long growthKb = testing_support::PeakGrowthKb([&] {
        for (int i = 0; i < burst; ++i) {
            auto f = Fields({"1", std::to_string(100000 + i), "2147483647", "0"});
            // Only replies that arrive once the stacks are already past the limit are measured.
            const bool full = WarehouseStacks.size() > kStackLimit;
            const long before = AllocationCount();
            BugRoomShopGoods(f);
            if (full) most = std::max(most, AllocationCount() - before);
        }
    });
    EXPECT_EQ(static_cast<size_t>(WarehouseGoodsNum), kHeldGoodsLimit);
    EXPECT_EQ(WarehouseStacks.size(), kStackLimit + 1);
    // Goods 99999 already takes one entry, so ids from 100000 fill the remaining kHeldGoodsLimit -
    // 1 entries. The last one kept is therefore 100000 + kHeldGoodsLimit - 2, and the next one is
    // not held.
    const int32_t lastKept = 100000 + static_cast<int32_t>(kHeldGoodsLimit) - 2;
    EXPECT_EQ(getMyNum(lastKept), INT32_MAX);
    EXPECT_EQ(getMyNum(lastKept + 1), 0);
    EXPECT_EQ(LastBanner(FormIndexShop), "购买道具成功");
    EXPECT_EQ(Win(FormIndexWarehouse).Labels[1]->caption(), "1/1000");
    // Once the stacks are full, a reply costs about what the ordinary one
    // did, far below the thousands of stack copies it would otherwise make.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 2 * ordinary);
    // Dropping stacks from the pages is logged once for the whole burst.
    EXPECT_EQ(LogLinesWith("are not shown"), 1);
    EXPECT_EQ(LogLinesWith("are not kept"), 0);
#ifndef HALL_ADDRESS_SANITIZER
    // A negative growth means the resident peak could not be reset, so the memory bound cannot be
    // measured. The check is skipped under the address sanitizer.
    ASSERT_GE(growthKb, 0) << "the resident peak cannot be reset here";
    EXPECT_LT(growthKb, 50 * 1024);
#endif
}

TEST_F(ShopPages, ABurstOfGoodsRepliesLoadsTheIconsOnceAndAddsStacksInPlace) {
    engine::ClearCallLog();
    // Unsolicited purchases of new goods, each shown on the pages at once.
    constexpr int kBurst = 40;
    // Each new goods appends one stack in reply order, so goods 500 + i sits at index i + 1.
    for (int i = 0; i < kBurst; ++i) {
        auto f = Fields({"1", std::to_string(500 + i), "7", "0"});
        BugRoomShopGoods(f);
    }
    ASSERT_EQ(WarehouseStacks.size(), static_cast<size_t>(kBurst + 1));
    for (int i = 0; i < kBurst; ++i) {
        EXPECT_EQ(WarehouseStacks[static_cast<size_t>(i + 1)].GoodsID, 500 + i);
        EXPECT_EQ(WarehouseStacks[static_cast<size_t>(i + 1)].GoodsNum, 7);
    }
    // A count beyond one stack still cuts the goods into stacks.
    auto more = Fields({"1", "500", "999999", "0"});
    BugRoomShopGoods(more);
    EXPECT_EQ(WarehouseStacks.size(), static_cast<size_t>(kBurst + 2));
    EXPECT_EQ(WarehouseStacks[2].GoodsID, 500);
    EXPECT_EQ(WarehouseStacks[1].GoodsNum, 999999);
    EXPECT_EQ(WarehouseStacks[2].GoodsNum, 7);
    // One-entry goods lists, each one a new list.
    for (int i = 0; i < kBurst; ++i) Holdings({{21, i + 1}});
    // The icon picture is decoded once (the pages of the set-up may have done
    // so already), not for every page shown.
    int loads = 0;
    for (const engine::EngineCall& c : engine::CallLog()) loads += c.Name == "JE_GetPicture";
    EXPECT_LE(loads, 1);
}

TEST_F(ShopPages, TabsSwapAtTheSamePlaceAndAreRemembered) {
    // Button 3 swaps to reclaim at the shop's place and records tag "2" on hall button 8. The next
    // shop click then opens reclaim.
    RoomShop_ButtonClick(3);
    EXPECT_FALSE(Win(FormIndexShop).Form->Visible());
    EXPECT_TRUE(Win(FormIndexReclaim).Form->Visible());
    EXPECT_EQ(Win(FormIndexReclaim).Form->Left(), 100);
    EXPECT_EQ(Win(FormIndexReclaim).Form->Top(), 50);
    EXPECT_EQ(Win(FormIndexHall).Buttons[8]->Tag, "2");
    EXPECT_EQ(SelectName, "Form" + std::to_string(FormIndexReclaim));

    // Reclaim's button 2 swaps back at reclaim's current position and resets the tag to "1".
    objInterFace.ControlMove(FormIndexReclaim, 30, 40);
    RoomReclaim_ButtonClick(2);
    EXPECT_TRUE(Win(FormIndexShop).Form->Visible());
    EXPECT_FALSE(Win(FormIndexReclaim).Form->Visible());
    EXPECT_EQ(Win(FormIndexShop).Form->Left(), 30);
    EXPECT_EQ(Win(FormIndexHall).Buttons[8]->Tag, "1");
}

TEST_F(ShopPages, PagesShowTheirShareOfTheList) {
    std::vector<std::string> shop{"1", "10"};
    for (int i = 1; i <= 10; ++i) {
        shop.push_back(std::to_string(i));
        shop.push_back("1");
    }
    RoomShopGoodsList(shop);
    // Button 32 turns the page forward. Ten goods make two pages, and page 2 shows only one, so a
    // page holds nine. A second click stays on page 2.
    RoomShop_ButtonClick(32);
    EXPECT_EQ(Label(FormIndexShop, 10), "2/2");
    EXPECT_TRUE(Win(FormIndexShop).Pictures[1]->Visible);
    EXPECT_FALSE(Win(FormIndexShop).Pictures[2]->Visible);
    RoomShop_ButtonClick(32);
    EXPECT_EQ(ShopPage, 2);

    // A reclaim window left on page 3 draws an empty page for a short list.
    Win(FormIndexReclaim).Form->Tag = "3";
    auto reclaim = Fields({"2", "2", "21", "1", "22", "1"});
    RoomShopGoodsList(reclaim);
    EXPECT_EQ(Win(FormIndexReclaim).Form->Tag, "3");
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(Win(FormIndexReclaim).Pictures[static_cast<size_t>(k)]->Visible);
    RoomReclaim_ButtonClick(4);
    EXPECT_EQ(Win(FormIndexReclaim).Form->Tag, "2");
}

}  // namespace
