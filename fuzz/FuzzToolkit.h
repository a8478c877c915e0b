// The toolkit on a small off-screen target for fuzz targets that draw:
// device, D3DX object, sprite, render flag on, scale 1.
#pragma once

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
