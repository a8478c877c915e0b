// The rooms' tables and lists kept for the run, each with its placeholder
// element 0, and the room-side duties the frame loop calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hall/windows/HallHooks.h"

// One entry of the room catalogue: a category (pid 0 or less) or a room.
struct RoomInfo {
    int32_t id = 0;
    int64_t Roomid = 0;  // the hall server's room id (a 4-byte id); 0 or less = none
    int32_t pic = 0;     // icon picture id (engine picture kind 2)
    int32_t pid = 0;     // parent's id; 0 or less = top entry
    std::string roomName;
    int16_t order = 0;   // sort key within its list, ascending
    std::string description;
    int16_t rt = 0;
    double mins = 0;     // gold threshold; 0 or less = none
    std::string gameExeName;  // executable without ".exe", also the folder under games/
    int32_t gid = 0;          // game id known to the launcher
    int16_t childCount = 0;
    std::vector<int16_t> childList{0};  // roominfo indexes from 1, display order
    std::string parentName;
};
struct LaunchWndInfo {
    int32_t hWnd = 0;
    int32_t Gid = 0;
};
struct GameClientInfo {
    int64_t gameType = 0;  // as announced in the game's hello, 0 to 2^32 - 1
    int32_t port = 0;      // the game's UDP port on 127.0.0.1; 0 = spare element
};
// One goods of the goods lists.
struct GoodsInfo {
    int64_t GoodsID = 0;     // key into items.ini; a 4-byte id
    int64_t GoodsNum = 0;    // held count, or stack count in WarehouseStacks; 0 in shop lists
    std::string GoodsName;   // from items.ini
    double Price = 0;        // gold per unit (shop and reclaim lists)
    int32_t IconIndex = 0;   // 1-based frame of the goods icon picture (warehouse lists)
    std::string TipText;     // tooltip markup (warehouse lists)
};

extern std::vector<RoomInfo> roominfo;              // entries from 1
extern std::vector<int16_t> RoomTopList;            // top entries from 1, display order
extern int16_t RoomTopCount;
extern std::vector<LaunchWndInfo> LaunchWndList;    // entries from 1
extern std::vector<GameClientInfo> GameClientList;  // one spare element
extern std::vector<SynthesizeRecipe> SynthesizeTable;  // recipes from 1
// The goods lists, entries from 1 (element 0, when there is one, is unused).
extern std::vector<GoodsInfo> ShopGoods;       // offered by the shop, with price
extern int16_t ShopGoodsNum;
extern std::vector<GoodsInfo> WarehouseGoods;  // held, one entry per goods id
extern int16_t WarehouseGoodsNum;
extern std::vector<GoodsInfo> WarehouseStacks;  // WarehouseGoods cut into stacks of at most 999999
extern std::vector<GoodsInfo> ReclaimGoods;    // bought back by the hall, with price
extern int16_t ReclaimGoodsNum;
extern int16_t ShopPage;  // shop page on show, from 1; 9 goods a page
extern int16_t ShopPageCount, ReclaimPageCount;
// Entries of a goods list.
inline int32_t GoodsCount(const std::vector<GoodsInfo>& list) {
    return list.empty() ? 0 : static_cast<int32_t>(list.size() - 1);
}
// Kind 1: true when every character is a digit 0 to 9 (the empty text
// too). Any other kind: true.
bool JudgeInput(const std::string& text, int16_t kind);
extern int64_t JumpRoomid;

// Loads the room catalogue from room_info.xml in strIniDir into roominfo,
// RoomTopList and RoomTopCount; a missing file leaves them as they are.
void GetRoomInfo();
// The same from the file's text (any text: unreadable gives an empty catalogue).
void LoadRoomCatalogue(std::string_view xml);
// First index from 1 whose id (Roomid) equals the argument; 0 when none.
int16_t GetRoomIndexById(int32_t id);
int16_t GetRoomIndexByRoomid(int64_t Roomid);
// One 100-ms step of the lottery animation.
void UpdateCheckPrize();
