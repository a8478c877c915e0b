// A markup view created from a generated skin (scroll-bar parts 16 px wide)
// on an off-screen target, with the fake glyphs (宋体 12: ASCII 6 x 12) and a
// fake clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../controls/ControlSkin.h"
#include "../controls/CountingGlyphs.h"
#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_modSkin.h"
#include "ui/richtext/UI_clsCmdFormat.h"

// Each test gets a fresh markup view on a 256 x 256 off-screen device, built from a skin named "S"
// whose four parts are made in code.
class CmdFormatFixture : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        UIDevice = Direct3DDevice8::CreateOffscreen(256, 256);
        UISprite = UID3DX->CreateSprite(UIDevice);
        // After the clear, an empty first entry is pushed, so the skin named "S" sits at index 1.
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "S";
        const struct {
            const char* name;
            int w, h;
        } parts[] = {{"Up", 16, 16}, {"Down", 16, 16}, {"Roll", 16, 20}, {"Slot", 16, 10}};
        // Buttons 1 to 4 take the parts in order; each gets four pieces of that part's size,
        // tinted by the button index. Button 0 is left untouched.
        for (int i = 1; i <= 4; ++i) {
            skin.Buttons[i].Name = parts[i - 1].name;
            for (int k = 0; k < 4; ++k)
                control_test::SetPiece(skin.Buttons[i], k, parts[i - 1].w, parts[i - 1].h, 0xFF202020u + i);
        }
        // CreateFromSkin looks up "S" and its parts by name, so it must come after the skin is
        // filled in.
        view.CreateFromSkin("S", "Up", "Down", "Roll", "Slot");
    }
    void TearDown() override {
        // The view is deleted before the skin is unloaded and before the base teardown runs.
        view.Delete();
        UnLoadSkin();
        ToolkitFixture::TearDown();
    }

    // Shows a body block in 宋体 12.
    void Show(const std::string& body) {
        std::string text = "<body size=12;font=宋体>" + body + "</body>";
        view.CmdFormat(text);
    }

    std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>(5000);
    platform::ScopedClock scopedClock_{clock_};
    std::shared_ptr<CountingGlyphs> glyphs_ = std::make_shared<CountingGlyphs>();
    engine::ScopedGlyphBackend scopedGlyphs_{glyphs_};
    // Declared last, so the view is built after the fake clock and the glyphs are installed, and
    // destroyed before they are removed.
    UI_clsCmdFormat view;
};
