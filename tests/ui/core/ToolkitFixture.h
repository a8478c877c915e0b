// A toolkit with an off-screen device, its D3DX object and sprite, the render
// flag on and scale 1; everything toolkit-wide is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "ui/core/UI_clsInit.h"

class ToolkitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UIState = UIStateType{};
        UIDevice = Direct3DDevice8::CreateOffscreen(64, 64);
        ASSERT_TRUE(UIDevice);
        UID3DX = std::make_shared<D3DX8>();
        UISprite = UID3DX->CreateSprite(UIDevice);
        UIRenderFlag = -1;
        UIScaleX = UIScaleY = 1;
        UIOffsetX = UIOffsetY = 0;
    }
    void TearDown() override {
        UISprite.reset();
        UID3DX.reset();
        UIDevice.reset();
        UIIme.reset();
        UIRenderFlag = 0;
        UIScaleX = UIScaleY = 0;
        UIState = UIStateType{};
    }
};
