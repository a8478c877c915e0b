// A prize value of draw.ini ("name|picture number"), as the INI reader hands
// it over. No input may crash or raise; a value is taken only with exactly
// one "|", its name is the text before it, and its picture number is never
// negative (it becomes a frame index).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Mod_Game.h"
#include "hall/rooms/Mod_RoomCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bTrapError = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto goods = ParseDrawGoods(value);
    const auto bars = std::count(value.begin(), value.end(), '|');
    if (goods.has_value() != (bars == 1)) std::abort();
    if (goods) {
        if (goods->name != value.substr(0, value.find('|'))) std::abort();
        if (goods->picture < 0) std::abort();
    }
    return 0;
}
