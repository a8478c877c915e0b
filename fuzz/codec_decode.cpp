// Fuzz target for the schema decoder: arbitrary bodies under arbitrary
// schemas, and under the compiled-in receive rows. No input may crash, hang
// or read outside the body (the body gets its own exact-size allocation).
//
// Input: byte 0 mode, byte 1 schema length n, then n schema bytes, the rest
// is the body. The key is game type 19, big command (first schema byte) % 16
// and small command (second schema byte). Mode bit 0: decode through the
// compiled-in rows; bit 1: register the schema for the key first, so that it
// takes precedence.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Mod_Game.h"
#include "net/NW_Mod_Data.h"
#include "net/NW_Mod_RecMsg.h"

namespace {

// Decode-error lines go to a scratch program folder that is emptied now and then.
void PrepareLogFolder() {
    static bool ready = false;
    static unsigned runs = 0;
    if (!ready) {
        char templ[] = "/tmp/fuzz_codec_XXXXXX";
        if (mkdtemp(templ) != nullptr) {
            strAppPath = templ;
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(strAppPath, ec);
            });
        }
        ready = true;
    }
    if (++runs % 512 == 0) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(strAppPath) / kDecodeErrorLogName, ec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareLogFolder();
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    const size_t schemaLength = data[1];
    if (size < 2 + schemaLength) return 0;
    const std::string schema(reinterpret_cast<const char*>(data + 2), schemaLength);
    const size_t bodySize = size - 2 - schemaLength;
    std::unique_ptr<uint8_t[]> body(new uint8_t[bodySize == 0 ? 1 : bodySize]);
    std::copy(data + 2 + schemaLength, data + size, body.get());
    const std::span<const uint8_t> bytes(body.get(), bodySize);

    MsgInfo info;
    info.cmdGameType = 19;
    info.cmdBType = static_cast<int16_t>(schemaLength >= 1 ? uint8_t(schema[0]) % 16 : 10);
    info.value = schemaLength >= 2 ? uint8_t(schema[1]) : 1;
    info.sequence = 1;

    RecvCmdTable.Clear();
    if (mode & 2) RecvCmdTable.Set(info.cmdGameType, info.cmdBType, info.value, schema);

    std::vector<std::string> texts;
    if (mode & 1)
        GetRecvCmdString(info, bytes, texts);
    else
        DecodeMsg(schema, info, bytes, texts);
    return 0;
}
