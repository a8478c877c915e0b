#include "hall/login/frmRegist.h"

#include "base/ProgramState.h"

frmRegistForm frmRegist;
std::string strFilterWords;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallSession, [] {
    frmRegist = frmRegistForm{};
    strFilterWords.clear();
});

}  // namespace

// The word filter is read with the registration window's field rules.
void frmRegistForm::ReadFuckWords() {}
