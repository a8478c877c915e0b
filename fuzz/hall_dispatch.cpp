// Raw hall-server messages through the main window's dispatcher and the
// hall's reply handlers (no socket: sends go nowhere).
//
// Input: byte 0 the small command, byte 1 odd for game type 19 and even for
// another, byte 2 the big command; the rest is the body. No exception may
// leave the dispatcher.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frmMain.h"
#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/Mod_Form.h"
#include "net/Mod_MsgFunc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An accepted login loads the login window. Its first load starts WebKit and
    // its GL context, once for the process; on a busy machine under the
    // sanitizers that took longer than one input's time limit, so it is done
    // here, before the inputs.
    frmSplash.Form();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    ResetProgramState();
    // As in the running program, handlers trap and log their failures; log
    // lines go nowhere (the log's folder cannot be a folder). There is no
    // main window, so an accepted login is such a failure.
    bTrapError = true;
    strAppPath = "/dev/null";
    initMSG();
    // The hall window and its message box, so notices reach the box.
    FormTable.resize(3);
    FormIndexHall = 1;
    FormIndexMsg = 2;
    FormTable[1].Form->Visible(true);

    const int16_t game = (data[1] & 1) ? 19 : static_cast<int16_t>(20 + data[1] % 81);
    const int16_t big = (data[1] & 1) ? static_cast<int16_t>(data[2] % 12) : static_cast<int16_t>(data[2] % 21);
    std::vector<uint8_t> body(data + 3, data + size);
    body.push_back(0);
    frmMainForm::MsgRecvEx_ReceiveMessageEx(game, big, data[0], 0, body);
    return 0;
}
