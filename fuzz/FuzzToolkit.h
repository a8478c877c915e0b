// The toolkit the control fuzz targets draw with: a small off-screen device,
// its D3DX object and sprite, the render flag on and scale 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ui/core/UI_clsInit.h"

inline void StartFuzzToolkit() {
    UIDevice = Direct3DDevice8::CreateOffscreen(32, 32);
    if (!UIDevice) std::abort();
    UID3DX = std::make_shared<D3DX8>();
    UISprite = UID3DX->CreateSprite(UIDevice);
    UIRenderFlag = -1;
    UIScaleX = UIScaleY = 1;
}

// A w x h texture of one opaque colour.
inline TexturePtr FuzzSolid(int w, int h) {
    TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    std::fill(t->MutablePixels().begin(), t->MutablePixels().end(), 0xFF336699u);
    return t;
}
