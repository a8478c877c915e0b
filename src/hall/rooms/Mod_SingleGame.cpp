#include "hall/rooms/Mod_SingleGame.h"

#include "base/ProgramState.h"

platform::UdpSocketControl WinsockGoldS;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { RemakeInPlace(WinsockGoldS); });

}  // namespace
