#include "hall/rooms/Mod_RoomData.h"

std::vector<RoomInfo> roominfo(1);
std::vector<LaunchWndInfo> LaunchWndList(1);
std::vector<GameClientInfo> GameClientList(1);
std::vector<std::string> SynthesizeTable;
std::vector<GoodsInfo> ShopGoods;
std::vector<GoodsInfo> ReclaimGoods;
int32_t JumpRoomid = 0;

void GetSynthesizeInfo() {}
void UpdateCheckPrize() {}
void loadDownQuery_ButtonClick(int16_t) {}
