// The goods catalogue (items.ini), the goods list replies, the display
// stacks and the warehouse list request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GoodsInfo;

// The name of a goods from items.ini, or "未知".
std::string GetGoodsName(int32_t goodsId);
// Empties every entry of `texts`; when it has at least five entries and the
// goods is found, fills 0 id, 1 name, 2 icon number, 3 quality key, 4 tooltip.
void GetGoodsInfo(int32_t goodsId, std::vector<std::string>& texts);
// GoodsNum of the first WarehouseGoods entry with that id, 0 when none.
int32_t getMyNum(int32_t goodsId);
// Entries of WarehouseGoods in use: WarehouseGoodsNum, bounded by the list.
size_t HeldEntries();
// Fills a held goods' name, icon number and tooltip from the catalogue.
void DescribeHeldGoods(GoodsInfo& goods);
// Rebuilds WarehouseStacks from WarehouseGoods.
void SplitGoodsStacks();
// Adds the stacks of the last held goods behind those of the others (all
// stacks are cut again when they are not the others' stacks).
void AddLastGoodsStacks();
// Asks the server for the user's goods (19/10/7).
void SendGoodsListRequest(int32_t userId);
// Reply 19/10/7: the goods the user holds.
void RoomGoodsList(std::vector<std::string>& fields);
// Reply 19/10/6: the shop list (kind 1) or the reclaim list (kind 2).
void RoomShopGoodsList(std::vector<std::string>& fields);

// Largest count one display stack holds.
constexpr int32_t kStackSize = 999999;

struct EnginePicture;
class UI_clsPicture;
// The goods icon picture, loaded once for the engine's device in use.
const EnginePicture& GoodsIcons();
// Puts frame iconIndex - 1 of the icons on the slot; a number below 1 or
// beyond the picture leaves the slot's image as it is.
void LoadGoodsIcon(UI_clsPicture& slot, const EnginePicture& icons, int32_t iconIndex);
