// Writes image packs for tests and fuzzing: header, index, entry heads with
// their frame records and the frame blocks, plus small PNG and BMP images.
//
// Layout of a written pack: header and index, then for each entry its head
// and frame records, then the frame blocks of all entries in entry order.
// The returned offsets (0-based) let a test damage one field afterwards.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace packtest {

// ---- little-endian fields ---------------------------------------------------

inline void PutLong(std::string& bytes, size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
inline void PutShort(std::string& bytes, size_t offset, int16_t v) {
    bytes[offset] = static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
    bytes[offset + 1] = static_cast<char>(static_cast<uint16_t>(v) >> 8);
}
inline std::string Long(int32_t v) {
    std::string s(4, '\0');
    PutLong(s, 0, v);
    return s;
}

// ---- images -------------------------------------------------------------------

// An image file in memory; pixel(x, y) gives 0x00RRGGBB (colour) or the grey
// level (greyscale), rows top-down.
inline std::string SaveImage(FIBITMAP* dib, FREE_IMAGE_FORMAT fif) {
    std::string out;
    FIMEMORY* mem = FreeImage_OpenMemory(nullptr, 0);
    if (FreeImage_SaveToMemory(fif, dib, mem, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(mem, &data, &size);
        out.assign(reinterpret_cast<const char*>(data), size);
    }
    FreeImage_CloseMemory(mem);
    FreeImage_Unload(dib);
    return out;
}

inline std::string ColourPng(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>(c >> 16);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(c >> 8);
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(c);
        }
    }
    return SaveImage(dib, FIF_PNG);
}

inline std::string GreyPng(int w, int h, const std::function<uint8_t(int, int)>& level) {
    FIBITMAP* dib = FreeImage_Allocate(w, h, 8);
    RGBQUAD* pal = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i) pal[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) row[x] = level(x, y);
    }
    return SaveImage(dib, FIF_PNG);
}

inline std::string SolidPng(int w, int h, uint32_t rgb) {
    return ColourPng(w, h, [rgb](int, int) { return rgb; });
}
inline std::string FlatGrey(int w, int h, uint8_t level) {
    return GreyPng(w, h, [level](int, int) { return level; });
}

// A BMP header declaring width × height 24-bit pixels, without the pixels.
inline std::string HugeBmpHeader(int32_t width, int32_t height) {
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    PutLong(s, 2, 54);        // file size (as a truncated file would claim)
    PutLong(s, 10, 54);       // pixel data offset
    PutLong(s, 14, 40);       // info header size
    PutLong(s, 18, width);
    PutLong(s, 22, height);
    PutShort(s, 26, 1);       // planes
    PutShort(s, 28, 24);      // bits per pixel
    return s;
}

// ---- packs ------------------------------------------------------------------------

// Frame block: one ignored byte, L1, L2, the colour and the alpha image.
// Negative l1/l2 mean "the real length".
inline std::string FrameBlock(const std::string& colour, const std::string& alpha, int32_t l1 = -1,
                              int32_t l2 = -1) {
    return std::string(1, '\x07') + Long(l1 < 0 ? static_cast<int32_t>(colour.size()) : l1) +
           Long(l2 < 0 ? static_cast<int32_t>(alpha.size()) : l2) + colour + alpha;
}

struct Frame {
    std::string block;
    int16_t tranX = 0, tranY = 0, width = 0, height = 0;
};

struct Entry {
    int32_t key = 0;
    uint8_t rows = 1, cols = 1;
    std::vector<Frame> frames;  // rows × cols records are written; missing ones are zero
};

struct Pack {
    std::string id = "PACKTEST-ID-0001";  // 16 bytes
    std::string name;                     // raw name field bytes (at most 128)
    std::vector<Entry> entries;
};

struct Built {
    std::string bytes;
    std::vector<size_t> head;    // offset of each entry head
    std::vector<size_t> block;   // offset of each entry's frame-0 block (0 when it has none)
    size_t Index(size_t i) const { return 148 + 8 * i; }      // index entry i
    size_t Frame0(size_t i) const { return head[i] + 31; }    // entry i's first frame record
};

inline Built Build(const Pack& pack) {
    Built out;
    std::string& b = out.bytes;
    b.assign(148 + 8 * pack.entries.size(), '\0');
    std::memcpy(b.data(), pack.id.data(), std::min<size_t>(16, pack.id.size()));
    std::memcpy(b.data() + 16, pack.name.data(), std::min<size_t>(128, pack.name.size()));
    PutLong(b, 144, static_cast<int32_t>(pack.entries.size()));

    std::vector<std::vector<size_t>> recordAt(pack.entries.size());
    for (size_t i = 0; i < pack.entries.size(); ++i) {
        const Entry& e = pack.entries[i];
        out.head.push_back(b.size());
        PutLong(b, out.Index(i), e.key);
        PutLong(b, out.Index(i) + 4, static_cast<int32_t>(b.size() + 1));
        std::string head(31, '\0');
        head[0] = static_cast<char>(e.rows);
        head[1] = static_cast<char>(e.cols);
        std::memcpy(head.data() + 6, "entry", 5);
        b += head;
        for (int f = 0; f < e.rows * e.cols; ++f) {
            recordAt[i].push_back(b.size());
            b.append(18, '\0');
        }
    }
    for (size_t i = 0; i < pack.entries.size(); ++i) {
        const Entry& e = pack.entries[i];
        out.block.push_back(0);
        for (size_t f = 0; f < e.frames.size() && f < recordAt[i].size(); ++f) {
            const Frame& fr = e.frames[f];
            const size_t rec = recordAt[i][f];
            if (f == 0) out.block.back() = b.size();
            PutLong(b, rec, static_cast<int32_t>(b.size() + 1));
            PutLong(b, rec + 4, static_cast<int32_t>(fr.block.size()));
            PutShort(b, rec + 8, fr.tranX);
            PutShort(b, rec + 10, fr.tranY);
            PutShort(b, rec + 12, fr.width);
            PutShort(b, rec + 14, fr.height);
            b += fr.block;
        }
    }
    return out;
}

// A header and index alone: count entries, keys 1..count, positions 0.
inline std::string IndexOnly(int32_t count) {
    std::string b(148 + 8 * static_cast<size_t>(count), '\0');
    PutLong(b, 144, count);
    for (int32_t i = 0; i < count; ++i) PutLong(b, 148 + 8 * static_cast<size_t>(i), i + 1);
    return b;
}

}  // namespace packtest
