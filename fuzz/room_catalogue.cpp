// room_info.xml, the room catalogue data file: any text must load without a
// crash, and every list must hold valid indexes to entries that link back.
//
// Input: the file's bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Mod_Game.h"
#include "hall/rooms/Mod_RoomData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadRoomCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto valid = [](int16_t i) { return i >= 1 && static_cast<size_t>(i) < roominfo.size(); };
    if (RoomTopList.size() != static_cast<size_t>(RoomTopCount) + 1) std::abort();
    for (int k = 1; k <= RoomTopCount; ++k)
        if (!valid(RoomTopList[static_cast<size_t>(k)]) || roominfo[static_cast<size_t>(RoomTopList[static_cast<size_t>(k)])].pid > 0)
            std::abort();
    for (const RoomInfo& room : roominfo) {
        if (room.childList.size() != static_cast<size_t>(room.childCount) + 1) std::abort();
        for (int k = 1; k <= room.childCount; ++k)
            if (!valid(room.childList[static_cast<size_t>(k)]) ||
                roominfo[static_cast<size_t>(room.childList[static_cast<size_t>(k)])].pid != room.id)
                std::abort();
    }
    return 0;
}
