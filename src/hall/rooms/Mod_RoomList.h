// The hall window's room lists (category buttons 1 to 5, game icons in
// pictures 5 to 16 with labels 10 to 21), its fixed buttons, and the recharge
// and exchange notices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Scheme and host of the platform's web pages (home, exchange, recharge,
// customer service, the login window's notices), without a trailing "/".
extern std::string strWebSite;
// The platform's web server as setting.ini in the program folder names it
// ("[web] url"), "http://127.0.0.1" when it names none; no trailing "/".
std::string WebAddressSetting();

// Fills category buttons 1 to 4 from RoomTopList; with fewer than four, shows
// button 5 as the activities entry.
void ShowRoomList();
// Fills the game icons with the children of the entry with that catalogue id
// (at most twelve); an unknown id or no children leaves them empty.
void ShowSubRoomList(int32_t id);
// A click on hall button 1 to 13.
void Room_ButtonClick(int16_t index);
// The recharge (kind 1) or exchange notice: fields kind and text.
void Ingot_tip(std::vector<std::string>& fields);
// Puts the room lists' handlers into the hall windows' hook table.
void InstallRoomHooks();
