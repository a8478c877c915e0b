// Room entry: a click on a game icon hands the game to the launcher, the
// entry request, the entry reply with its last-game question, and the start
// of the game client.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A click on hall picture index; pictures 5 to 16 are the game icons.
void Room_PictureMouseClick(int16_t index);
// Makes roominfo entry r the current game of myinfo.
void SelectCurrentGame(int16_t r);
// Whether a game folder may go into the launcher's command line: not empty,
// no blank, "-" or "/", no "..".
bool LauncherFolderAllowed(const std::string& folder);
// Starts launch.exe for a game: "<main window>-<folder>-<gid>" as its one
// argument; gives the launcher's process id. A refused folder or a failed
// start is logged under procedure (one line) and gives 0.
int32_t StartLauncher(const std::string& folder, int32_t gid, std::string_view procedure);
// Sends the room-entry request 19/10/4 for a server room id.
void SendEnterRoom(int64_t Roomid);
// The entry reply with an unfinished game (fields 0 to 6).
void chooseEnterGame(std::vector<std::string>& fields);
// The entry reply's game server: fields 0 (room id), 1 (address), 2 (port);
// starts the current game there, or answers a running game's jump.
void GetGameIp(std::vector<std::string>& fields, bool checkThreshold);
// The unfinished-game notice: room id, address, port.
void LastGameTip(std::vector<std::string>& fields);
// The game client's argument: the twelve fields joined by "-" (UTF-8).
std::string GameCommandArgument(int64_t roomId, const std::string& address, const std::string& port);
// Puts the room entry's handlers into the hall windows' hook table.
void InstallRoomEntryHooks();
