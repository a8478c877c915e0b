#include "hall/login/Mod_RoomLogin.h"

#include "base/ProgramState.h"

std::array<std::string, 2> strRegistInfo;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { strRegistInfo = {}; });

}  // namespace

void GetUserinfo() {}
void ShowUserinfo() {}
void ConnectRoom() {}
void RegistConnectRoom() {}
