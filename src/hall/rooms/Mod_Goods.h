// The goods catalogue (items.ini), the goods list replies, the display
// stacks and the warehouse list request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GoodsInfo;

// The name of a goods from items.ini, or "未知".
std::string GetGoodsName(int64_t goodsId);
// Empties every entry of `texts`; when it has at least five entries and the
// goods is found, fills 0 id, 1 name, 2 icon number, 3 quality key, 4 tooltip.
void GetGoodsInfo(int64_t goodsId, std::vector<std::string>& texts);
// GoodsNum of the first WarehouseGoods entry with that id, 0 when none.
int64_t getMyNum(int64_t goodsId);
// Entries of WarehouseGoods in use: WarehouseGoodsNum, bounded by the list.
size_t HeldEntries();
// Fills a held goods' name, icon number and tooltip from the catalogue.
void DescribeHeldGoods(GoodsInfo& goods);
// Rebuilds WarehouseStacks from WarehouseGoods.
void SplitGoodsStacks();
// Adds the stacks of the last held goods behind those of the others (all
// stacks are cut again when they are not the others' stacks).
void AddLastGoodsStacks();
// Holds a new goods as the last entry of WarehouseGoods, described from the
// catalogue; false (and nothing held) when kHeldGoodsLimit goods are held.
bool HoldNewGoods(int64_t goodsId, int64_t count);
// Asks the server for the user's goods (19/10/7).
void SendGoodsListRequest(int64_t userId);
// Reply 19/10/7: the goods the user holds.
void RoomGoodsList(std::vector<std::string>& fields);
// Reply 19/10/6: the shop list (kind 1) or the reclaim list (kind 2).
void RoomShopGoodsList(std::vector<std::string>& fields);

// Largest count one display stack holds.
constexpr int32_t kStackSize = 999999;

// What is kept of the goods held is bounded far above any real holding: a
// goods list names at most 255 goods, a shop list offers at most 255, and a
// goods of the largest count a list gives (2^32 - 1) makes 4,295 stacks. A goods bought
// beyond kHeldGoodsLimit held goods is not kept, and no stack is cut beyond
// kStackLimit (1,000 warehouse pages of 12), so a burst of unsolicited
// purchases costs the same for every reply. The first cut writes one log
// line; later cuts write none until a goods list that fits replaces the
// holdings.
constexpr size_t kHeldGoodsLimit = 1000;
constexpr size_t kStackLimit = 12000;

struct EnginePicture;
class UI_clsPicture;
// The goods icon picture, loaded once for the engine's device in use.
const EnginePicture& GoodsIcons();
// Puts frame iconIndex - 1 of the icons on the slot; a number below 1 or
// beyond the picture leaves the slot's image as it is.
void LoadGoodsIcon(UI_clsPicture& slot, const EnginePicture& icons, int32_t iconIndex);
