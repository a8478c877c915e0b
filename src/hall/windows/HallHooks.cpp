/*
 * Defines the one hook table and empties it on each hall-windows state reset.
 */
#include "hall/windows/HallHooks.h"

#include "base/ProgramState.h"

HallServices HallHooks;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] { HallHooks = HallServices{}; });

}  // namespace
