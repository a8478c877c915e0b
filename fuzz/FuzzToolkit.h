// The toolkit on a small off-screen target for fuzz targets that draw:
// device, D3DX object, sprite, render flag on, scale 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ui/core/UI_clsInit.h"

inline void StartOffscreenToolkit(int32_t side) {
    UIDevice = Direct3DDevice8::CreateOffscreen(side, side);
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
