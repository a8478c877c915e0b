// The toolkit on a small off-screen target for fuzz targets that draw:
// device, D3DX object, sprite, render flag on, scale 1; fixed-metric glyphs
// and solid textures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/RAzozodOz.h"
#include "ui/core/UI_clsInit.h"

inline void StartOffscreenToolkit(int32_t side) {
    UIDevice = Direct3DDevice8::CreateOffscreen(side, side);
    if (!UIDevice) std::abort();
    UID3DX = std::make_shared<D3DX8>();
    UISprite = UID3DX->CreateSprite(UIDevice);
    UIRenderFlag = -1;
    UIScaleX = UIScaleY = 1;
}

// Fixed-metric glyphs for the sizes the engine registers; other sizes have no font.
class SmallFonts : public engine::FakeGlyphBackend {
public:
    int32_t Measure(std::string_view key, std::string_view text, int32_t style, int32_t rim, int32_t pointFont,
                    int32_t& width, int32_t& height) override {
        if (!Registered(key)) return -1;
        return FakeGlyphBackend::Measure(key, text, style, rim, pointFont, width, height);
    }
    engine::FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                            int32_t pointFont, uint32_t rimColour) override {
        if (!Registered(key)) return {};
        return FakeGlyphBackend::Render(key, text, colour, style, rim, pointFont, rimColour);
    }

private:
    static bool Registered(std::string_view key) {
        size_t i = key.size();
        while (i > 0 && key[i - 1] >= '0' && key[i - 1] <= '9') --i;
        if (i == key.size() || key.size() - i > 2) return false;
        const int size = std::stoi(std::string(key.substr(i)));
        return size >= 9 && size <= 24;
    }
};

// A w x h texture of one opaque colour.
inline TexturePtr SolidTexture(int w, int h) {
    TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    std::fill(t->MutablePixels().begin(), t->MutablePixels().end(), 0xFF336699u);
    return t;
}
