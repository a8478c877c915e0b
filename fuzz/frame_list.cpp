// frames.txt texts of arbitrary bytes: every frame the parse gives has a
// file name without blanks that is not a comment, finite offsets, and there
// are never more frames than lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/RAzozodOz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto frames = engine::ParseFrameList(text);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    if (frames.size() > lines) std::abort();
    for (const engine::FrameLine& f : frames) {
        if (f.file.empty() || f.file[0] == '#') std::abort();
        if (f.file.find_first_of(" \t\r\n\v\f") != std::string::npos) std::abort();
        if (!std::isfinite(f.tranX) || !std::isfinite(f.tranY)) std::abort();
    }
    return 0;
}
