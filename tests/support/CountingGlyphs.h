// The fake glyph backend that counts the texts it renders, for tests that
// check a text is rendered only when it changed.
#pragma once

#include "engine/RAzozodOz.h"

namespace testing_support {

class CountingGlyphs : public engine::FakeGlyphBackend {
public:
    engine::FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                            int32_t pointFont, uint32_t rimColour) override {
        ++renders;
        return FakeGlyphBackend::Render(key, text, colour, style, rim, pointFont, rimColour);
    }
    int renders = 0;
};

}  // namespace testing_support
