// Room entry: the entry request and the entry reply's game server.
//
// For now the reply only answers a running game's pending jump; the checks
// and the start of a game client come with the room-entry work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sends the room-entry request 19/10/4 for a server room id.
void SendEnterRoom(int32_t Roomid);
// The entry reply's game server: fields 0 (room id), 1 (address), 2 (port).
void GetGameIp(std::vector<std::string>& fields, bool checkThreshold);
