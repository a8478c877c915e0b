// The toolkit on a 64 x 64 off-screen target for control tests: the counting
// fake glyphs, the error log in a temporary folder, solid textures, and frames
// compared with reference pictures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "engine/RAzozodOz.h"
#include "ui/controls/ControlSkin.h"
#include "ui/controls/CountingGlyphs.h"
#include "support/FrameCompare.h"
#include "support/TempDir.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"

class ControlFixture : public ToolkitFixture {
protected:
    static constexpr int kSide = 64;
    static constexpr uint32_t kBlack = 0xFF000000u;

    void SetUp() override {
        ToolkitFixture::SetUp();
        glyphs_ = std::make_shared<CountingGlyphs>();
        engine::InstallGlyphBackend(glyphs_);
        strLogDir = logDir_.str();
    }
    void TearDown() override {
        strLogDir.clear();
        ResetResTables();
        UnLoadSkin();
        engine::InstallGlyphBackend(nullptr);
        ToolkitFixture::TearDown();
    }

    std::string ErrorLog() const { return testing_support::ReadFileBytes(logDir_ / "log.corvanalog"); }
    void ClearErrorLog() const { std::filesystem::remove(logDir_ / "log.corvanalog"); }

    static TexturePtr Solid(int w, int h, uint32_t argb) { return control_test::SolidTexture(w, h, argb); }

    // One frame on a black target: the render pass around draw.
    static void DrawFrame(const std::function<void()>& draw) {
        UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
        objUIInit.BeginRender();
        draw();
        objUIInit.EndRender();
    }

    // Whether two colours agree in red, green and blue within tolerance (the
    // target's own alpha is not shown).
    static ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - e) > tolerance)
                return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
        }
        return ::testing::AssertionSuccess();
    }

    // The whole frame against tests/ui/controls/references/<name>.png.
    static ::testing::AssertionResult MatchesReference(const std::string& name, int tolerance) {
        return testing_support::FrameMatchesReference(*UIDevice, "ui/controls/references/" + name + ".png",
                                                      tolerance);
    }

    // src over dst with src's alpha, as the render pass blends.
    static uint32_t Over(uint32_t src, uint32_t dst) {
        const double a = static_cast<double>(src >> 24) / 255;
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const double s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
            out |= static_cast<uint32_t>(s * a + d * (1 - a) + 0.5) << shift;
        }
        return out;
    }

    std::shared_ptr<CountingGlyphs> glyphs_;
    testing_support::TempDir logDir_;
};
