// Image files and in-memory images decoded with FreeImage, their size read
// from the header alone first: a picture whose side exceeds the texture limit
// is refused before a single pixel is decoded, so a damaged header cannot make
// the loader ask for gigabytes. FreeImage reads most headers on its own; GIF
// sizes (screen and first frame) are read here. Formats whose size cannot be
// read before decoding are refused as well.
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

// The size the header of an in-memory image declares, read without decoding
// pixels (the stream is read from its start); false when it cannot be read.
bool ReadImageSize(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, int64_t& width, int64_t& height);

// The decoded image of a file, read whole through the reader that refuses
// anything but a regular file; empty when it cannot be read or is refused
// (reported, a missing file excepted). The format is `fif`, or when unknown
// the one the content shows, else the one the name shows.
FiBitmap DecodeImageFile(const std::string& path, FREE_IMAGE_FORMAT fif = FIF_UNKNOWN);
// The same from memory; what names the image in a report.
FiBitmap DecodeImageMemory(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, const std::string& what);

}  // namespace engine
