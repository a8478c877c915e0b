/*
 * Defines the hall session's room catalogue, goods lists and shop paging state. It registers a
 * reset that returns each of them to its starting shape when the HallSession state layer resets.
 * After the reset every list except the recipe table holds one placeholder element at index 0,
 * every count is zero and the shop is back on page 1. The recipe table starts empty and is
 * cleared.
 */
#include "hall/rooms/Mod_RoomData.h"

#include "base/ProgramState.h"

std::vector<RoomInfo> roominfo(1);
std::vector<int16_t> RoomTopList(1);
int16_t RoomTopCount = 0;
std::vector<LaunchWndInfo> LaunchWndList(1);
std::vector<GameClientInfo> GameClientList(1);
std::vector<SynthesizeRecipe> SynthesizeTable;
std::vector<GoodsInfo> ShopGoods(1);
int16_t ShopGoodsNum = 0;
std::vector<GoodsInfo> ReclaimGoods(1);
int16_t ReclaimGoodsNum = 0;
std::vector<GoodsInfo> WarehouseGoods(1);
std::vector<GoodsInfo> WarehouseStacks(1);
int16_t WarehouseGoodsNum = 0;
int64_t JumpRoomid = 0;
int16_t ShopPage = 1;
int16_t ShopPageCount = 0, ReclaimPageCount = 0;

namespace {

// The registration runs during static initialization. kStateReset only holds its result, so the
// lambda runs on each reset of the layer.
const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    roominfo.assign(1, RoomInfo{});
    RoomTopList.assign(1, 0);
    RoomTopCount = 0;
    LaunchWndList.assign(1, LaunchWndInfo{});
    GameClientList.assign(1, GameClientInfo{});
    SynthesizeTable.clear();
    ShopGoods.assign(1, GoodsInfo{});
    ShopGoodsNum = 0;
    ReclaimGoods.assign(1, GoodsInfo{});
    ReclaimGoodsNum = 0;
    WarehouseGoods.assign(1, GoodsInfo{});
    WarehouseStacks.assign(1, GoodsInfo{});
    WarehouseGoodsNum = 0;
    ShopPageCount = 0;
    ReclaimPageCount = 0;
    JumpRoomid = 0;
    ShopPage = 1;
});

}  // namespace

// Only kind 1 is checked. For it, "12a" fails at 'a', and the empty text passes because the loop
// never runs.
bool JudgeInput(const std::string& text, int16_t kind) {
    if (kind != 1) return true;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}
