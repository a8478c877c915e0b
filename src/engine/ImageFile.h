// Image files and in-memory images decoded with FreeImage, their size read
// from the header alone first: a picture whose side exceeds the texture limit
// is refused before a single pixel is decoded, so a damaged header cannot make
// the loader ask for gigabytes. Formats whose header FreeImage cannot read on
// its own are refused as well.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/FiBitmap.h"

namespace engine {

// The longest side of a texture, and of any picture loaded or bitmap composed.
inline constexpr int32_t kMaxTextureSide = 16384;

// True when both sides lie in 1..kMaxTextureSide.
bool FitsTexture(int64_t width, int64_t height);

// Where refusals are reported (the program's log); nothing is reported while unset.
void SetImageRefusalReport(std::function<void(const std::string& what)> report);
void ReportImageRefusal(const std::string& what);

// The decoded image; empty when it cannot be read or is refused (reported).
FiBitmap DecodeImageFile(FREE_IMAGE_FORMAT fif, const std::string& path);
// The same from memory; the stream is read from its start.
FiBitmap DecodeImageMemory(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, const std::string& what);

}  // namespace engine
