#include "hall/login/UserInfo.h"

#include "base/ProgramState.h"

UserInfo myinfo;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] { myinfo = UserInfo{}; });

}  // namespace
