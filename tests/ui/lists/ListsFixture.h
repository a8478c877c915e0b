// A toolkit on a 160 x 120 off-screen target with skin "S" (four scroll-bar
// styles 16 wide) and the counting fake glyphs (ASCII 5 x 10 at size 10),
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
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "S";
        const char* names[] = {"Up", "Down", "Roll", "Slot"};
        for (int i = 1; i <= 4; ++i) {
            skin.Buttons[i].Name = names[i - 1];
            for (int k = 0; k < 4; ++k)
                control_test::SetPiece(skin.Buttons[i], k, 16, i == 3 ? 20 : 16,
                                       0xFF000000u | static_cast<uint32_t>(i * 50) << 8 | static_cast<uint32_t>(k * 40));
        }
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
