// userinfo.ini as found on disk (any bytes): loading, cleaning and recording a
// login must neither crash nor raise, and the list must stay well formed:
// accounts packed from entry 1, each under its own slot 1..10.
//
// The input's first line is also read directly as a stored login time: it
// must give none, or a time within the years it can name that reads back the
// same from the form the program writes.
//
// Input: the file's bytes.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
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

void CheckLoginTime(const std::string& bytes) {
    std::tm today{};
    today.tm_year = 2026 - 1900;
    today.tm_mday = 1;
    int64_t seconds = 0;
    const std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (!ReadLoginTime(line, seconds, today)) return;
    // Years 100 to 9999, and the time reads back the same in the written form.
    if (seconds < -59011459200LL || seconds > 253402300799LL) std::abort();
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields{};
    int64_t again = 0;
    if (!gmtime_r(&t, &fields) || !ReadLoginTime(FormatLogTime(fields), again, today) || again != seconds)
        std::abort();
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
    CheckLoginTime(std::string(reinterpret_cast<const char*>(data), size));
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
