// The rooms' tables and lists kept for the run, and the room-side duties the
// frame loop calls.
//
// For now the tables are plain lists with their placeholder element 0 and
// the duties do nothing; rooms, goods, the lottery and the download question
// come with their own work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hall/windows/HallHooks.h"

struct RoomInfo {
    int32_t id = 0;
    std::string na;
    int32_t Roomid = 0;  // the hall server's room id
};
struct LaunchWndInfo {
    int32_t hWnd = 0;
    int32_t Gid = 0;
};
struct GameClientInfo {
    int32_t gameType = 0;  // as announced in the game's hello
    int32_t port = 0;      // the game's UDP port on 127.0.0.1; 0 = spare element
};
// One goods of the goods lists.
struct GoodsInfo {
    int32_t GoodsID = 0;     // key into items.ini
    int32_t GoodsNum = 0;    // held count, or stack count in WarehouseStacks; 0 in shop lists
    std::string GoodsName;   // from items.ini
    double Price = 0;        // gold per unit (shop and reclaim lists)
    int32_t IconIndex = 0;   // 1-based frame of the goods icon picture (warehouse lists)
    std::string TipText;     // tooltip markup (warehouse lists)
};

extern std::vector<RoomInfo> roominfo;              // entries from 1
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
extern int32_t JumpRoomid;

// Loads the room catalogue from room_info.xml into roominfo (not yet read:
// the catalogue comes with the rooms work).
void GetRoomInfo();
// Fills the hall window's category buttons from the catalogue (not yet: comes
// with the room lists).
void ShowRoomList();
// One 100-ms step of the lottery animation.
void UpdateCheckPrize();
// The download question's buttons (3 is the automatic answer).
void loadDownQuery_ButtonClick(int16_t index);
