// The last-game question's room fields, which come from the hall server's
// room-entry replies: "room id;address;port;" in the buttons' Tags and a room
// index in the window's Tag. No input may crash or raise, and only checked
// fields may reach the game start.
//
// Input: the three Tags in code page 936, separated by "\n" (yes, no, window).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "base/Text.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Form.h"
#include "platform/CodePage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bTrapError = true;
    CreateFormInfo({}, 0);
    FormIndexLastGameQuery = FormCount;
    FormInfo& query = FormTable[static_cast<size_t>(FormCount)];
    for (int i = 0; i < 3; ++i) query.Buttons.push_back(std::make_shared<UI_clsButton>());
    HallHooks.GetGameIp = [](const std::vector<std::string>& fields, bool) {
        if (fields.size() != 3 || !GameServerFieldsValid(fields)) std::abort();
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts =
        text::Split(platform::GbkToUtf8(std::string(reinterpret_cast<const char*>(data), size)), "\n");
    FormInfo& query = FormTable[static_cast<size_t>(FormIndexLastGameQuery)];
    query.Buttons[1]->Tag = parts.size() > 0 ? parts[0] : "";
    query.Buttons[3]->Tag = parts.size() > 1 ? parts[1] : "";
    query.Form->Tag = parts.size() > 2 ? parts[2] : "";
    for (int16_t button : {1, 3}) LastGameQuery_ButtonClick(button);
    return 0;
}
