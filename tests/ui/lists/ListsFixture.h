// A toolkit on a 160 x 120 off-screen target with skin "S" (four square
// scroll-bar styles 16 wide) and the counting fake glyphs (ASCII 5 x 10 at size 10),
// shared by the tree view and list view tests; a render pass is open
// throughout each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/controls/ControlFixture.h"

class ListsFixture : public ControlFixture {
protected:
    static constexpr int kTargetWidth = 160, kTargetHeight = 120;

    void SetUp() override {
        ControlFixture::SetUp();
        UIDevice = Direct3DDevice8::CreateOffscreen(kTargetWidth, kTargetHeight);
        UISprite = UID3DX->CreateSprite(UIDevice);
        control_test::LoadScrollBarSkin(16, 0xFF306030u);
        objUIInit.BeginRender();  // the vertex format and blending the controls' quads rely on
    }
    void TearDown() override {
        objUIInit.EndRender();
        ControlFixture::TearDown();
    }

    // One frame on a black target inside the fixture's render pass.
    static void Paint(const std::function<void()>& draw) {
        UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
        draw();
    }

    // The whole frame against tests/ui/lists/references/<name>.png.
    static ::testing::AssertionResult MatchesListsReference(const std::string& name, int tolerance) {
        return testing_support::FrameMatchesReference(*UIDevice, "ui/lists/references/" + name + ".png", tolerance);
    }
};
