// The shop and reclaim pages: drawing, their buttons and the trade exchange.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Draws shop page ShopPage.
void ShowRoomShopGoodsList();
// Draws the reclaim page named by the reclaim window's Tag (building the window first).
void ShowReclaimGoodsList();
void RoomShop_ButtonClick(int16_t index);
void RoomReclaim_ButtonClick(int16_t index);
// How many units of `price` the gold buys, as the shop's quantity box is held
// to it: both rounded to whole gold, the quotient cut towards 0; nothing for
// a price that rounds to 0. Exact in 64 bits; gold or a price beyond them is
// worked in doubles.
std::optional<double> UnitsGoldBuys(double gold, double price);
// Sends a trade request (19/10/5); kind "1" buys, "2" sells.
void SendTradeGoods(int64_t goodsId, int64_t quantity, const std::string& kind);
// Reply 19/10/5: the result of a trade.
void BugRoomShopGoods(std::vector<std::string>& fields);
// Fills the hall's hooks for goods, recipes and the goods pages.
void InstallGoodsHooks();
