#include "engine/ImageFile.h"

#include <utility>

namespace engine {

namespace {

std::function<void(const std::string&)>& Report() {
    static std::function<void(const std::string&)> report;
    return report;
}

// Empty unless the header names a size within the limit; reports a refusal.
bool HeaderFits(FIBITMAP* header, FREE_IMAGE_FORMAT fif, const std::string& what) {
    if (!FreeImage_FIFSupportsNoPixels(fif)) {
        ReportImageRefusal(what + ": the size of a " + FreeImage_GetFormatFromFIF(fif) +
                           " image cannot be read before decoding; refused");
        return false;
    }
    if (header == nullptr) return false;
    const int64_t w = FreeImage_GetWidth(header);
    const int64_t h = FreeImage_GetHeight(header);
    if (FitsTexture(w, h)) return true;
    ReportImageRefusal(what + ": " + std::to_string(w) + " x " + std::to_string(h) +
                       " exceeds the texture limit of " + std::to_string(kMaxTextureSide) + "; refused");
    return false;
}

}  // namespace

bool FitsTexture(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide;
}

void SetImageRefusalReport(std::function<void(const std::string& what)> report) { Report() = std::move(report); }

void ReportImageRefusal(const std::string& what) {
    if (Report()) Report()(what);
}

FiBitmap DecodeImageFile(FREE_IMAGE_FORMAT fif, const std::string& path) {
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return {};
    FiBitmap header(FreeImage_FIFSupportsNoPixels(fif) ? FreeImage_Load(fif, path.c_str(), FIF_LOAD_NOPIXELS)
                                                       : nullptr);
    if (!HeaderFits(header.Get(), fif, path)) return {};
    return FiBitmap(FreeImage_Load(fif, path.c_str(), 0));
}

FiBitmap DecodeImageMemory(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, const std::string& what) {
    if (memory == nullptr || fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return {};
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    FiBitmap header(FreeImage_FIFSupportsNoPixels(fif) ? FreeImage_LoadFromMemory(fif, memory, FIF_LOAD_NOPIXELS)
                                                       : nullptr);
    if (!HeaderFits(header.Get(), fif, what)) return {};
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    return FiBitmap(FreeImage_LoadFromMemory(fif, memory, 0));
}

}  // namespace engine
