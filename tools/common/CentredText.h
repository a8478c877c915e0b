// Text for the picture generators: a line drawn with FreeType centred on
// (cx, cy), handed out pixel by pixel as plot(x, y, coverage 0..1).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string_view>

namespace toolsupport {

template <typename Plot>
void DrawCentredText(FT_Face face, std::u32string_view text, int size, double cx, double cy, Plot plot) {
    FT_Set_Pixel_Sizes(face, 0, size);
    int width = 0;
    for (char32_t ch : text)
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
    int pen = static_cast<int>(std::lround(cx - width / 2.0));
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    const int baseline = static_cast<int>(std::lround(cy + (ascent - descent) / 2.0));
    for (char32_t ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x)
                plot(pen + g->bitmap_left + int(x), baseline - g->bitmap_top + int(y),
                     g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0);
        pen += static_cast<int>(g->advance.x >> 6);
    }
}

}  // namespace toolsupport
