// The per-frame choice of the active window and the focused text box, and a
// failing dispatch inside the render step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Mod_ControlRender.h"
#include "app/Mod_EngineOperLoop.h"
#include "base/GameGlobals.h"
#include "hall/windows/Mod_Events.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "hall/windows/WindowScene.h"
#include "ui/controls/ControlFixture.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

// Adds bTrapError and a 1024 by 728 design size to ControlFixture. Each test builds windows with
// AddWindow, whose returned value is used as the window's FormTable index.
class ActiveWindow : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        bTrapError = true;
        sngDesignWidth = 1024;
        sngDesignHeight = 728;
    }

    // A shown window; `transparentLeft` makes the left half of its picture transparent.
    static int16_t AddWindow(int32_t left, int32_t top, int32_t width, int32_t height, bool transparentLeft = false) {
        TexturePtr picture = Solid(width, height, 0xFF00FF00u);
        // Pixels are row-major at y * width + x, and a zero pixel is transparent against the
        // opaque 0xFF00FF00 fill. For a 40-wide picture, columns 0 to 19 become transparent.
        if (transparentLeft)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width / 2; ++x) picture->MutablePixels()[static_cast<size_t>(y * width + x)] = 0;
        return window_scene::AddWindow(left, top, width, height, picture);
    }

    static void Run(int32_t x, int32_t y, bool click, bool down) {
        DrawFrame([&] { ControlRender(x, y, click, down); });
    }

    static std::string Flags() {
        std::string s;
        // One character per FormTable entry, entry 0 first, with '1' for an active flag.
        for (size_t w = 0; w < FormTable.size(); ++w) s += FormTable[w].Form->Active ? '1' : '0';
        return s;
    }
};

TEST_F(ActiveWindow, TopmostShownWindowUnderThePointerIsActive) {
    // Window 1 spans 0 to 40 and window 2 spans 20 to 50 on top of it, while window 3 is hidden.
    // At (50, 50) only window 2 holds the point, because its right and bottom edges count. At (41,
    // 10) neither window holds it, so entry 0 becomes active.
    AddWindow(0, 0, 40, 40);
    AddWindow(20, 20, 30, 30);
    const int16_t hidden = AddWindow(0, 0, 60, 60);
    FormTable[hidden].Form->Visible(false);
    struct Case {
        const char* name;
        int32_t x, y;
        std::string flags;  // entry 0, then windows 1 to 3
        int16_t active;
    } cases[] = {
        {"both under the pointer: the upper one", 30, 30, "0011", 2},
        {"only the lower one", 10, 10, "0101", 1},
        {"right and bottom edges count", 50, 50, "0011", 2},
        {"beyond the edge of the lower", 41, 10, "1001", 0},
        {"over no window: entry 0", 60, 60, "1001", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SelectFormIndex -1 means no captured press, so the active window is recomputed. Every
        // flag is set first so that each case shows which flags get cleared.
        SelectFormIndex = -1;
        SelectName.clear();
        for (FormInfo& f : FormTable) f.Form->Active = true;
        Run(c.x, c.y, false, false);
        EXPECT_EQ(Flags(), c.flags);  // the hidden window keeps its flag
        EXPECT_EQ(ActiveFormIndex, c.active);
    }
}

TEST_F(ActiveWindow, AClickOnATransparentPixelGoesToTheLowestWindowTakingIt) {
    AddWindow(0, 0, 64, 64);
    AddWindow(0, 0, 40, 40);
    // Window 3's transparent half covers x 10 to 29, and (15, 30) lies there as well as over
    // windows 1 and 2. With a click, the expected flags name the lowest window, 1, rather than
    // window 2 just beneath. Without a click, window 3 stays active.
    AddWindow(10, 10, 40, 40, true);
    SelectFormIndex = -1;
    Run(15, 30, true, false);
    EXPECT_EQ(Flags(), "0100");
    EXPECT_EQ(ActiveFormIndex, 1);
    // Without a click the transparent part still holds the pointer.
    SelectFormIndex = -1;
    Run(15, 30, false, false);
    EXPECT_EQ(Flags(), "0001");
}

TEST_F(ActiveWindow, APressIsCapturedWhileTheButtonIsHeld) {
    AddWindow(0, 0, 30, 30);
    AddWindow(40, 40, 20, 20);
    SelectFormIndex = -1;
    Run(10, 10, false, true);
    EXPECT_EQ(SelectFormIndex, 1);
    // Dragged off over the other window: the captured one stays active.
    Run(50, 50, false, true);
    EXPECT_EQ(ActiveFormIndex, 1);
    EXPECT_EQ(Flags(), "010");
    // Before the first press of a run nothing is recomputed.
    SelectFormIndex = 0;
    FormTable[2].Form->Active = true;
    Run(10, 10, false, false);
    EXPECT_EQ(Flags(), "111");
}

TEST_F(ActiveWindow, OneTextBoxKeepsTheFocusTheUpperActiveWindowsFirst) {
    AddWindow(0, 0, 30, 30);
    AddWindow(0, 0, 30, 30);
    AddWindow(0, 0, 30, 30);
    for (size_t w = 1; w <= 3; ++w)
        for (int k = 0; k < 2; ++k) {
            FormTable[w].TextBoxs.push_back(std::make_shared<UI_clsTextBox>());
            FormTable[w].TextBoxs.back()->Create("", "", "", "", 0, 12, 1, 10, 10, false, "", "宋体");
            FormTable[w].TextBoxs.back()->Enabled(true);
        }
    const auto focus = [](size_t w, size_t i) -> UI_clsTextBox& { return *FormTable[w].TextBoxs[i]; };
    struct Case {
        const char* name;
        bool active3;
        std::string kept;  // which of 1.1, 2.2 and 3.1 keep the focus
    } cases[] = {
        {"the upper active window's box wins", true, "001"},
        {"inactive windows own nothing", false, "010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus is set on all three boxes in each case because the previous case cleared some. The
        // box of the upper active window keeps focus; with window 3 inactive, window 2's box keeps
        // it, and window 1, being inactive, always loses it.
        focus(1, 1).setFocus(true);
        focus(2, 2).setFocus(true);
        focus(3, 1).setFocus(true);
        FormTable[1].Form->Active = false;
        FormTable[2].Form->Active = true;
        FormTable[3].Form->Active = c.active3;
        SelectFormIndex = 5;  // a captured press: the active flags stay as set
        Run(10, 10, false, false);
        const std::string kept = std::string(1, focus(1, 1).GetFocus() ? '1' : '0') +
                                 (focus(2, 2).GetFocus() ? '1' : '0') + (focus(3, 1).GetFocus() ? '1' : '0');
        EXPECT_EQ(kept, c.kept);
    }
    // With no owner among the active windows no focus changes.
    FormTable[2].Form->Active = false;
    FormTable[3].Form->Active = false;
    focus(1, 1).setFocus(true);
    Run(10, 10, false, false);
    EXPECT_TRUE(focus(1, 1).GetFocus());
}

TEST_F(ActiveWindow, AFailingDispatchIsLoggedUnderTheRenderStepAndTheTooltipIsStillDrawn) {
    const int16_t w = AddWindow(0, 0, 40, 40);
    for (int k = 0; k < 2; ++k) window_scene::AddControl(FormTable[w].Buttons, 5, 5, 20, 20);
    // The first click handler drops the window's controls under the pass.
    UIEvents.ButtonClick = [w](int16_t, int16_t) { FormTable[w].ClearControls(); };
    // The tooltip at (45, 45) lies outside the 40 by 40 window, so its drawing can be checked
    // apart from the failing button pass.
    CreatelzTooltip();
    objToolTip.Left(45);
    objToolTip.Top(45);
    objToolTip.text("tip");
    objToolTip.Visible = true;
    lngMouseX = lngMouseY = 10;
    bMouseClick = true;
    SelectFormIndex = -1;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // The target is cleared to white so that any drawn pixel differs. The log must contain both
    // names, the click flag must be spent, and the pixel at (52, 44) must show the tooltip's frame
    // even though the dispatch failed.
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 0, 0);
    UIRender();
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("UIRender"), std::string::npos) << log;
    EXPECT_NE(log.find("Mod_EngineOper"), std::string::npos) << log;
    EXPECT_FALSE(bMouseClick);
    EXPECT_FALSE(Near(UIDevice->ReadPixel(52, 44), kWhite, 8));  // the tooltip's frame
}

}  // namespace
