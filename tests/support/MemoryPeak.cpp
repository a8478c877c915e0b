#include "support/MemoryPeak.h"

#include <FreeImage.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace testing_support {

namespace {

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> crcInput(type, type + 4);
    crcInput.insert(crcInput.end(), data.begin(), data.end());
    out.insert(out.end(), crcInput.begin(), crcInput.end());
    PutBig32(out, FreeImage_ZLibCRC32(0, crcInput.data(), static_cast<DWORD>(crcInput.size())));
}

}  // namespace

long PeakGrowthKb(const std::function<void()>& fn) {
    {
        std::ofstream reset("/proc/self/clear_refs");
        if (!(reset << "5" << std::flush)) return -1;
    }
    const long before = StatusKb("VmRSS");
    fn();
    const long peak = StatusKb("VmHWM");
    if (before < 0 || peak < 0) return -1;
    // The kernel folds each thread's page counts in lazily, so the peak can
    // read a few pages below the size read just before: no growth.
    return std::max(0L, peak - before);
}

std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    // A few rows of zeros (filter byte 0 and the pixels), compressed.
    std::vector<uint8_t> rows((1 + size_t{width} * 4) * std::min<uint32_t>(height, 16), 0);
    std::vector<uint8_t> packed(rows.size() / 100 + 1024);
    const DWORD n = FreeImage_ZLibCompress(packed.data(), static_cast<DWORD>(packed.size()), rows.data(),
                                           static_cast<DWORD>(rows.size()));
    packed.resize(n);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace testing_support
