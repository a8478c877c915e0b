// Image-pack reader over arbitrary files: opening, every lookup of the first
// index entries, and the texture build. Nothing may crash, read out of bounds
// or allocate beyond what the file holds.
//
// Input: the first byte chooses the mode. Even: the rest is the pack file as
// it is. Odd: the rest is a list of (offset low, offset high, value) patches
// applied to a well-formed pack with a few pictures, so the mutations reach
// the entry heads, frame records and frame blocks early.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/ui/core/PackWriter.h"
#include "base/RuntimeError.h"
#include "ui/core/UI_clsGetImg.h"
#include "ui/core/UI_clsInit.h"

namespace {

std::string g_path;
std::string g_template;

void RemoveTempFile() {
    if (!g_path.empty()) unlink(g_path.c_str());
}

std::string MakeTemplate() {
    packtest::Pack pack;
    pack.name = "fuzz";
    const std::string colour = packtest::ColourPng(3, 2, [](int x, int y) { return 0x102030u * (x + y + 1); });
    const std::string alpha = packtest::GreyPng(3, 2, [](int x, int) { return uint8_t(80 * x); });
    pack.entries.push_back({1, 1, 1, {{packtest::FrameBlock(colour, alpha), 2, -3, 3, 2}}});
    pack.entries.push_back({2, 1, 2, {{packtest::FrameBlock(colour, alpha), 0, 0, 3, 2},
                                      {packtest::FrameBlock(alpha, colour), 0, 0, 3, 2}}});
    pack.entries.push_back({3, 1, 1, {{packtest::FrameBlock(colour, packtest::FlatGrey(2, 2, 9)), 0, 0, 3, 2}}});
    return packtest::Build(pack).bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UIDevice = Direct3DDevice8::CreateOffscreen(16, 16);
    char name[] = "/tmp/fuzz_image_pack_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || !UIDevice) std::abort();
    close(fd);
    g_path = name;
    std::atexit(RemoveTempFile);
    g_template = MakeTemplate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes;
    if ((data[0] & 1) == 0) {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        bytes = g_template;
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = (static_cast<size_t>(data[i]) | (static_cast<size_t>(data[i + 1]) << 8)) % bytes.size();
            bytes[at] = static_cast<char>(data[i + 2]);
        }
    }
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    UI_clsGetImg reader;
    try {
        reader.Init(g_path);
    } catch (const RuntimeError&) {
        return 0;
    }
    const std::vector<PackIndexEntry> index = reader.Header().Index;
    for (size_t i = 0; i < index.size() && i < 8; ++i) {
        int32_t w = 0, h = 0, tx = 0, ty = 0;
        TexturePtr t = reader.GetImgData_Ex(index[i].Key, w, h, tx, ty);
        if (t && (t->Width() < 1 || t->Height() < 1)) std::abort();
        std::vector<uint8_t> block;
        try {
            reader.GetHeadImgData(index[i].Key, block, w, h);
        } catch (const RuntimeError&) {
        }
    }
    return 0;
}
