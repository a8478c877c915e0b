/*
 * Decodes images from files or FreeImage memory streams only after the size their header declares
 * has passed the texture limit. DecodeImageFile reads the file whole, wraps the bytes in a
 * MemoryStream, settles the format from the argument, the content or the name, and passes on to
 * DecodeImageMemory. That checks reading support, then HeaderFits, which gets the size from
 * SizeFromHeader (GifSize for GIF, a no-pixels load otherwise). Refusals go to the callback kept
 * by Report(). The stream is rewound before each FreeImage load because an earlier load may have
 * moved its position.
 */
#include "engine/ImageFile.h"

#include <algorithm>
#include <utility>

#include "platform/IniProfile.h"

namespace engine {

namespace {

// The one refusal callback, a function-local static built on first call; while nothing has been
// assigned through SetImageRefusalReport it is empty and ReportImageRefusal stays silent.
std::function<void(const std::string&)>& Report() {
    static std::function<void(const std::string&)> report;
    return report;
}

// Little-endian 16-bit value: bytes {0x10, 0x02} give 0x0210 = 528, so the result lies in
// 0..65535.
int64_t Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// A GIF's logical screen and the first frame's size, whichever is larger on
// each side (FreeImage allocates one or the other); false when truncated.
bool GifSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height) {
    // The signature and logical screen descriptor take 13 bytes: screen width at 6, height at 8,
    // packed flags at 10.
    if (size < 13) return false;
    width = Le16(data + 6);
    height = Le16(data + 8);
    size_t at = 13;
    // With the table flag set, the table holds 2^(n+1) three-byte entries, n being the low three
    // bits: n = 7 skips 3 << 8 = 768 bytes.
    if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);  // global colour table
    while (at < size) {
        if (data[at] == 0x2C) {  // image descriptor: left, top, width, height
            // The descriptor's width and height end at at + 9.
            if (at + 9 > size) return false;
            width = std::max(width, Le16(data + at + 5));
            height = std::max(height, Le16(data + at + 7));
            return true;
        }
        // An extension is 0x21 and a label byte, then sub-blocks each led by its length and ended
        // by a zero byte; a trailer or any other byte ends the search with false.
        if (data[at] != 0x21 || at + 2 > size) return false;  // anything but an extension
        at += 2;
        while (at < size && data[at] != 0) at += 1 + data[at];  // its sub-blocks
        ++at;
    }
    return false;
}

// The declared size; false when it cannot be read without decoding.
bool SizeFromHeader(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, int64_t& width, int64_t& height) {
    if (fif == FIF_GIF) {
        BYTE* data = nullptr;
        DWORD size = 0;
        // Only the stream's whole buffer is needed, not its read position.
        return FreeImage_AcquireMemory(memory, &data, &size) && GifSize(data, size, width, height);
    }
    if (!FreeImage_FIFSupportsNoPixels(fif)) return false;
    // The position may be anywhere after earlier reads; the no-pixels load must start at the
    // signature.
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    // The header-only bitmap is unloaded by FiBitmap when this function returns.
    FiBitmap header(FreeImage_LoadFromMemory(fif, memory, FIF_LOAD_NOPIXELS));
    if (!header) return false;
    width = FreeImage_GetWidth(header.Get());
    height = FreeImage_GetHeight(header.Get());
    return true;
}

// True when a declared size is within the limit; reports a refusal.
bool SizeFits(int64_t w, int64_t h, const std::string& what) {
    if (FitsTexture(w, h)) return true;
    // For example "x.png: 20000 x 100 exceeds the texture limit of 16384; refused".
    ReportImageRefusal(what + ": " + std::to_string(w) + " x " + std::to_string(h) +
                       " exceeds the texture limit of " + std::to_string(kMaxTextureSide) + "; refused");
    return false;
}

void ReportUnreadableSize(FREE_IMAGE_FORMAT fif, const std::string& what) {
    ReportImageRefusal(what + ": the size of a " + FreeImage_GetFormatFromFIF(fif) +
                       " image cannot be read before decoding; refused");
}

// True when the header names a size within the limit; reports a refusal.
bool HeaderFits(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, const std::string& what) {
    int64_t w = 0, h = 0;
    if (SizeFromHeader(fif, memory, w, h)) return SizeFits(w, h, what);
    // Only formats without no-pixels support are reported here; a truncated GIF or a failed header
    // load is refused without a report.
    if (fif != FIF_GIF && !FreeImage_FIFSupportsNoPixels(fif)) ReportUnreadableSize(fif, what);
    return false;
}

// A FreeImage memory stream over bytes, closed with the object.
struct MemoryStream {
    FIMEMORY* memory;
    // The stream borrows the bytes: they must outlive it, and memory stays null when opening
    // fails.
    MemoryStream(BYTE* data, DWORD size) : memory(FreeImage_OpenMemory(data, size)) {}
    ~MemoryStream() {
        if (memory) FreeImage_CloseMemory(memory);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
};

}  // namespace

bool FitsTexture(int64_t width, int64_t height) {
    // Both bounds inclusive: 16384 x 16384 fits, 16385 or 0 on either side does not.
    return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide;
}

void SetImageRefusalReport(std::function<void(const std::string& what)> report) { Report() = std::move(report); }

void ReportImageRefusal(const std::string& what) {
    if (Report()) Report()(what);
}

bool ReadImageSize(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, int64_t& width, int64_t& height) {
    // On false the outputs may still have been written, since GifSize sets the screen size before
    // finding a truncation.
    return memory != nullptr && fif != FIF_UNKNOWN && SizeFromHeader(fif, memory, width, height);
}

FiBitmap DecodeImageFile(const std::string& path, FREE_IMAGE_FORMAT fif) {
    std::string bytes, failure;
    switch (platform::ReadWholeFile(path, bytes, &failure)) {
        case platform::FileRead::kOk: break;
        // A missing file yields an empty bitmap without a report; an unreadable one is reported.
        case platform::FileRead::kMissing: return {};
        case platform::FileRead::kFailed: ReportImageRefusal("cannot read " + path + ": " + failure); return {};
    }
    // The length must fit the DWORD passed to FreeImage_OpenMemory; empty content has nothing to
    // decode.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFFu) return {};
    // bytes is declared before stream, so it is destroyed after the stream that points into it.
    MemoryStream stream(reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    if (!stream.memory) return {};
    // The content's signature is tried first; the name's extension only when the content gives no
    // format.
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFileTypeFromMemory(stream.memory, 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(path.c_str());
    return DecodeImageMemory(fif, stream.memory, path);
}

FiBitmap DecodeImageMemory(FREE_IMAGE_FORMAT fif, FIMEMORY* memory, const std::string& what) {
    if (memory == nullptr || fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return {};
    if (!HeaderFits(fif, memory, what)) return {};
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    return FiBitmap(FreeImage_LoadFromMemory(fif, memory, 0));
}

}  // namespace engine
