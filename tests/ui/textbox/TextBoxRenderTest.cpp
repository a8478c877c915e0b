// Drawing a single-line box: draw order, caret blink under the fake clock,
// emoticon frames, pixels of caret and selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextBoxFixture.h"
#include "ui/controls/ControlSkin.h"
#include "ui/core/UI_DeviceRecorder.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kRed = 0xFFFF0000u;

std::string Quad(uint32_t colour) { return "DrawPrimitiveUP(5,2," + std::to_string(static_cast<int32_t>(colour)) + ")"; }

class TextBoxRenderTest : public TextBoxFixture {
protected:
    // Frames in which the caret quad was drawn, one letter per frame.
    std::string CaretFrames(UI_clsTextBox& box, const std::vector<int>& steps) {
        std::string shown;
        for (int step : steps) {
            clock->Advance(step);
            ScopedDeviceCallLog log;
            EXPECT_EQ(box.Render(), 0);
            const auto& calls = log.Log.Calls;
            shown += std::count(calls.begin(), calls.end(), Quad(kRed)) ? 'C' : '.';
        }
        return shown;
    }
};

}  // namespace

TEST_F(TextBoxRenderTest, DrawsBackgroundTextCaretThenSelection) {
    UI_clsTextBox box;
    MakeSingle(box, 40);
    box.CursorColor = static_cast<int32_t>(kRed);
    box.text("ab");
    box.SelStart(0);
    box.SelLength(1);
    box.setFocus(true);
    ScopedDeviceCallLog log;
    ASSERT_EQ(box.Render(), 0);
    const std::vector<std::string> calls = {
        "SetTexture(0,0)", Quad(kWhite),  // background
        "SetTexture(0,0)",                // after the text
        "SetTexture(0,0)", Quad(kRed),    // caret
        Quad(0x960000FFu),                // selection
    };
    EXPECT_EQ(log.Log.Calls, calls);
    ASSERT_EQ(log.Log.SpriteDraws.size(), 2u);
    EXPECT_EQ(log.Log.SpriteDraws[0].CallIndex, 2u);  // the glyphs come between background and caret
    EXPECT_EQ(log.Log.SpriteDraws[1].Translation.x, 5);

    // Hidden: nothing at all; disabled: text only.
    box.Visible = false;
    ScopedDeviceCallLog hidden;
    box.Render();
    EXPECT_TRUE(hidden.Log.Calls.empty());
    box.Visible = true;
    box.Enabled(false);
    ScopedDeviceCallLog disabled;
    box.Render();
    EXPECT_EQ(disabled.Log.Calls, (std::vector<std::string>{"SetTexture(0,0)", Quad(kWhite), "SetTexture(0,0)"}));
    EXPECT_EQ(disabled.Log.SpriteDraws.size(), 2u);
}

TEST_F(TextBoxRenderTest, CaretBlinksHalfASecondOnAndOffAndShowsAtOnceOnFocus) {
    UI_clsTextBox box;
    MakeSingle(box, 40);
    box.CursorColor = static_cast<int32_t>(kRed);
    box.setFocus(true);
    // now - 500 at focus: shown at once, a new period after 1000 ms of it.
    EXPECT_EQ(CaretFrames(box, {0, 499, 1, 1, 498, 1, 499, 1}), "CCC..CCC");
    box.KeyPressChange('a');  // typing shows the caret at once
    EXPECT_EQ(CaretFrames(box, {0}), "C");
}

TEST_F(TextBoxRenderTest, EmoticonsOfOneEntryStepTogetherAndZeroFramesCountAsOne) {
    UI_clsTextBox box;
    MakeSingle(box, 100);
    box.LoadSpriteTexture("/1", Sheet(8, 8, {kRed, kBlack}), 8, 8, 16, 8, 2, 100, 0);
    box.LoadSpriteTexture("/0", Sheet(8, 8, {kRed}), 8, 8, 8, 8, 0, 10, 0);
    box.text("/1a/1/0");
    std::vector<std::string> frames;
    for (int step : {0, 50, 50, 100}) {
        clock->Advance(step);
        ScopedDeviceCallLog log;
        ASSERT_EQ(box.Render(), 0);
        std::string f;
        for (const SpriteDrawCall& d : log.Log.SpriteDraws)
            if (d.Src.right - d.Src.left == 8) f += std::to_string(d.Src.left / 8);
        frames.push_back(f);
    }
    // Both /1 cells show the same frame; the 0-frame entry stays on frame 0.
    EXPECT_EQ(frames, (std::vector<std::string>{"000", "110", "110", "000"}));
}

TEST_F(TextBoxRenderTest, CaretAndSelectionPixels) {
    UI_clsTextBox box;
    MakeSingle(box, 40);
    box.CursorColor = static_cast<int32_t>(kRed);
    box.text("ab");
    box.SelStart(0);
    box.SelLength(1);  // 'a' selected, caret after it
    box.setFocus(true);
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 0, 0);
    objUIInit.BeginRender();
    ASSERT_EQ(box.Render(), 0);
    objUIInit.EndRender();
    // Rows 7..16 hold the glyphs (gap 7); the box is 40 x 24 on green.
    control_test::Frame want(120, 40, 0xFF00FF00u);
    want.Fill(0, 0, 40, 24, kWhite)
        .Fill(0, 7, 5, 10, 0xFF000096u)  // 'a' under the selection
        .Fill(5, 7, 5, 10, kBlack)       // 'b'
        .Fill(5, 7, 2, 10, kRed);        // the caret over 'b'
    EXPECT_TRUE(control_test::FrameIs(want, 2));
}
