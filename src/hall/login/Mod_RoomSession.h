// The hall server's session replies after a login (base information, balance
// updates, ranking, rose count, pop-up texts, keep-alive probes, logged out)
// and the showing of the hall.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void BaseInfo(std::vector<std::string>& fields);
void UpdateRoomBase(std::vector<std::string>& fields);
void GoldTopTen(std::vector<std::string>& fields);
void ChangeRoseNum(std::vector<std::string>& fields);
void HallPopForm(std::vector<std::string>& fields);
void RoomOut(std::vector<std::string>& fields);
// Sends the keep-alive 19/10/30 with that byte.
void SendKeepAlive(uint8_t value);
// Shows the hall after a login.
void ShowRoom();
// Fills the hall header from myinfo.
void ShowBaseInfo();
