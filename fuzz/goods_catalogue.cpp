// Goods catalogues (items.ini) of arbitrary content looked up by name and by
// full record, and a warehouse list reply built on them. No input may crash or
// hang, and a name found must agree with the record's name.
//
// Input: bytes 0..3 give the goods id looked up (little-endian); the rest is
// the file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomData.h"

namespace {

std::string g_dir;

void RemoveDir() {
    unlink((g_dir + "items.ini").c_str());
    rmdir(g_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char path[] = "/tmp/fuzz-items-XXXXXX";
    if (!mkdtemp(path)) std::abort();
    g_dir = std::string(path) + "/";
    std::atexit(RemoveDir);
    bTrapError = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int32_t id = 0;
    std::memcpy(&id, data, 4);
    {
        std::ofstream out(g_dir + "items.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 4), static_cast<std::streamsize>(size - 4));
    }
    strIniDir = g_dir;
    const std::string name = GetGoodsName(id);
    std::vector<std::string> texts(5);
    GetGoodsInfo(id, texts);
    if (name != "未知" && texts[1] != name) std::abort();
    return 0;
}
