#include "hall/windows/FrmShowTip.h"

#include "base/ProgramState.h"

FrmShowTipForm FrmShowTip;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] { FrmShowTip = FrmShowTipForm{}; });

}  // namespace
