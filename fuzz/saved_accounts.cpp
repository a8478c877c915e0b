// userinfo.ini as found on disk (any bytes): loading, cleaning and recording a
// login must neither crash nor raise, and the list must stay well formed:
// accounts packed from entry 1, each under its own slot 1..10.
//
// Input: the file's bytes.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmSplash.h"
#include "platform/IniProfile.h"

namespace {

void CheckList() {
    std::set<int> slots;
    bool ended = false;
    for (size_t i = 1; i < SavedUsers.size(); ++i) {
        const SavedUserInfo& e = SavedUsers[i];
        if (e.UserName.empty()) {
            ended = true;
            continue;
        }
        if (ended || e.Slot < 1 || e.Slot > 10 || !slots.insert(e.Slot).second) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bTrapError = true;
    char folder[] = "/tmp/fuzz_accountsXXXXXX";
    if (!mkdtemp(folder)) std::abort();
    strUserDir = std::string(folder) + "/";
    strLogDir = folder;
    myinfo.MachineId = "FP";
    // Each login refreshes the login window's account list. The window is loaded
    // here, once: its first load decodes its pictures, which on a busy machine
    // can take longer than one input's time limit.
    frmSplash.Form();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = strUserDir + "userinfo.ini";
    if (!platform::ReplaceFileAtomically(file, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    GetUserinfo();
    CheckList();
    UpdateUserinfo("fuzzer01", "pw", "1.2.3.4", "1", "无");
    CheckList();
    GetUserinfo();
    CheckList();
    if (SavedUsers[1].UserName.empty()) std::abort();  // the login just recorded is there
    return 0;
}
