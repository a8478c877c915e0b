// The fixed-metric fake glyphs (ASCII size / 2 wide, others size wide, size
// high, each cell filled with the text colour), counting and recording the
// texts the engine is asked to render.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RAzozodOz.h"

class CountingGlyphs : public engine::FakeGlyphBackend {
public:
    engine::FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                            int32_t pointFont, uint32_t rimColour) override {
        ++Renders;
        Texts.emplace_back(text);
        Rims.push_back(rim);
        return FakeGlyphBackend::Render(key, text, colour, style, rim, pointFont, rimColour);
    }
    int Renders = 0;
    std::vector<std::string> Texts;  // in the order rendered
    std::vector<int32_t> Rims;
};
