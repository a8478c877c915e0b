#include "ui/richtext/UI_clsToolTip.h"

#include "base/ProgramState.h"

UI_clsToolTip objToolTip;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::UiControls, [] { RemakeInPlace(objToolTip); });

}  // namespace
