#include "hall/login/Mod_RoomLogin.h"

std::array<std::string, 2> strRegistInfo;

void GetUserinfo() {}
void ShowUserinfo() {}
void ConnectRoom() {}
void RegistConnectRoom() {}
