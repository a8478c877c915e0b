// Small 32-bit bitmaps for the skin tests, built from pixel functions.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "engine/FiBitmap.h"

namespace skin_test {

// A w x h bitmap whose pixel (x, y), counted from the top, is argb(x, y) (0xAARRGGBB).
inline engine::FiBitmap MakeBitmap(int w, int h, const std::function<uint32_t(int, int)>& argb) {
    engine::FiBitmap bmp(FreeImage_Allocate(w, h, 32, 0, 0, 0));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bmp.Get(), h - 1 - y));
        for (int x = 0; x < w; ++x) row[x] = argb(x, y);
    }
    return bmp;
}

inline engine::FiBitmap Solid(int w, int h, uint32_t argb) {
    return MakeBitmap(w, h, [argb](int, int) { return argb; });
}

// Pixel (x, y) counted from the top, as 0xAARRGGBB.
inline uint32_t PixelAt(FIBITMAP* bmp, int x, int y) {
    const int h = static_cast<int>(FreeImage_GetHeight(bmp));
    uint32_t v;
    std::memcpy(&v, FreeImage_GetScanLine(bmp, h - 1 - y) + x * 4, 4);
    return v;
}

// What FreeImage_Paste with alpha 255 leaves when it puts src over dst: every
// byte becomes (255 * s + d) >> 8, so it is no exact copy.
inline uint32_t Pasted(uint32_t src, uint32_t dst = 0) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((255 * s + d) >> 8) << shift;
    }
    return out;
}

// Pastes of several pieces over one pixel, first to last, onto an empty target.
inline uint32_t PastedInTurn(std::initializer_list<uint32_t> pieces) {
    uint32_t v = 0;
    for (uint32_t p : pieces) v = Pasted(p, v);
    return v;
}

}  // namespace skin_test
