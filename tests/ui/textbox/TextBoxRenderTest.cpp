// Drawing a single-line box: draw order, caret blink under the fake clock,
// emoticon frames, pixels of caret and selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextBoxAccess.h"
#include "TextBoxFixture.h"
#include "platform/InputMethod.h"
#include "ui/controls/ControlSkin.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/textbox/UI_clsIME.h"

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

TEST_F(TextBoxRenderTest, CaretBeforeTheWindowAfterAPasteThatScrolledStandsAtTheLeftEdge) {
    UI_clsTextBox box;
    MakeSingle(box, 40);  // eight ASCII cells wide
    box.text("abcdef");
    clipboard->Text = "ghij";
    box.KeyDownChange('V', 2);
    ASSERT_EQ(box.FirstShowCell(), 3);  // c to j shown
    TextBoxTestAccess::Press(box, box.TextLeft() + 1, 10);  // the left half of c
    ASSERT_EQ(box.CursorPos(), 2);
    ASSERT_EQ(box.Render(), 0);
    const float caret = TextBoxTestAccess::CursorVertices(box)[0].X;
    EXPECT_EQ(caret, box.TextLeft());
    box.KeyPressChange('z');  // typing inserts where the caret was drawn
    ASSERT_EQ(box.Cells()[3].Text, "z");
    EXPECT_EQ(box.Cells()[3].X, caret);
}

// ---- multi-line and chat view -----------------------------------------------------------------------------

namespace {

// A multi-line box 10 x 60 holding ab / cd / ef on rows 0, 1 and 2 (rows 12 apart).
class MultiLineRenderTest : public TextBoxFixture {
protected:
    void SetUp() override {
        TextBoxFixture::SetUp();
        UIDevice = Direct3DDevice8::CreateOffscreen(120, 64);
        UISprite = UID3DX->CreateSprite(UIDevice);
        UIDevice->SetVertexShader(D3DFVF_TLVERTEX);
        platform::InputMethod::Install(std::make_shared<platform::FakeInputMethod>());
        box.Create("", "", "", "", 0, 10, 2, 10, 60, false, "", "宋体");
        box.CursorColor = static_cast<int32_t>(kRed);
        box.text("abcdef");
    }
    void TearDown() override {
        UIImeFactory = nullptr;
        platform::InputMethod::Install(nullptr);
        TextBoxFixture::TearDown();
    }
    UI_clsTextBox box;
};

}  // namespace

TEST_F(MultiLineRenderTest, CaretStandsByTheCellBeforeItOrAtTheNextRowStart) {
    struct Case {
        int16_t column, cell, firstRow;
        bool drawn;
        float x, y;
        int imeX, imeY;
    } cases[] = {
        {1, 3, 0, true, 5, 12, 5, 12},     // after c
        {0, 2, 0, true, 0, 12, 0, 12},     // start of row 1, after b
        {0, 6, 0, true, 0, 34, 0, 24},     // after the last cell, next row
        {0, 0, 0, true, 0, 0, 0, 0},       // before the first cell
        {1, 3, 2, false, 0, 0, 5, 12},     // row 1 scrolled away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "/" << c.cell << " from row " << c.firstRow);
        UIIme.reset();
        UIImeFactory = [] { return std::make_shared<UI_clsIME>(); };
        box.ScrollBar().Max(10);
        box.ScrollBar().Value(c.firstRow);
        TextBoxTestAccess::Caret(box, c.column, c.cell);
        box.setFocus(true);
        ScopedDeviceCallLog log;
        ASSERT_EQ(box.Render(), 0);
        const auto& calls = log.Log.Calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Quad(kRed)), c.drawn ? 1 : 0);
        if (c.drawn) {
            EXPECT_EQ(TextBoxTestAccess::CursorVertices(box)[0].X, c.x);
            EXPECT_EQ(TextBoxTestAccess::CursorVertices(box)[0].Y, c.y);
        }
        const auto& ime = dynamic_cast<const UI_clsIME&>(Ime());
        EXPECT_EQ(ime.Left(), c.imeX);
        EXPECT_EQ(ime.Top(), c.imeY);
        EXPECT_EQ(log.Log.SpriteDraws.size(), c.firstRow == 0 ? 6u : 2u);
    }
}

TEST_F(MultiLineRenderTest, EmptyBoxPutsCaretAndInputMethodWindowOnItsFirstRow) {
    for (int16_t height : {20, 60}) {  // one shown row, five shown rows
        SCOPED_TRACE(height);
        UIIme.reset();
        UIImeFactory = [] { return std::make_shared<UI_clsIME>(); };
        UI_clsTextBox empty;
        empty.Create("", "", "", "", 0, 10, 2, 40, height, false, "", "宋体");
        empty.setFocus(true);
        ASSERT_EQ(empty.Render(), 0);
        EXPECT_EQ(TextBoxTestAccess::CursorVertices(empty)[0].X, 0);
        EXPECT_EQ(TextBoxTestAccess::CursorVertices(empty)[0].Y, 0);
        const auto& ime = dynamic_cast<const UI_clsIME&>(Ime());
        EXPECT_EQ(ime.Left(), 0);
        EXPECT_EQ(ime.Top(), 0);
    }
}

TEST_F(MultiLineRenderTest, SelectionOverSeveralRowsIsThreeBands) {
    box.SelStart(1);
    box.SelLength(4);  // b, c, d and e
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 0, 0);
    objUIInit.BeginRender();
    ASSERT_EQ(box.Render(), 0);
    objUIInit.EndRender();
    const uint32_t onWhite = 0xFF6969FFu, onBlack = 0xFF000096u;
    control_test::Frame want(120, 64, 0xFF00FF00u);
    want.Fill(0, 0, 10, 60, kWhite)
        .Fill(0, 0, 5, 10, kBlack)
        .Fill(5, 0, 5, 12, onWhite)  // row 0 from after a to the right edge
        .Fill(5, 0, 5, 10, onBlack)
        .Fill(0, 12, 10, 12, onWhite)  // row 1 whole
        .Fill(0, 12, 10, 10, onBlack)
        .Fill(0, 24, 5, 12, onWhite)  // row 2 up to e
        .Fill(0, 24, 5, 10, onBlack)
        .Fill(5, 24, 5, 10, kBlack);
    EXPECT_TRUE(control_test::FrameIs(want, 2));

    box.ScrollBar().Max(10);
    box.ScrollBar().Value(3);  // all of it above the shown rows
    ScopedDeviceCallLog log;
    box.Render();
    EXPECT_EQ(std::count(log.Log.Calls.begin(), log.Log.Calls.end(), Quad(0x960000FFu)), 0);
}

TEST_F(TextBoxRenderTest, ChatViewDrawsItsShownRowsAndFrameEdgesAndStepsEveryEmoticon) {
    UI_clsTextBox chat;
    chat.Create("", "", "", "", 0, 10, 3, 100, 16, false, "", "宋体");
    chat.LoadSpriteTexture("/1", Sheet(8, 16, {kRed, kBlack}), 8, 16, 16, 16, 2, 100, 0);
    chat.Top(5);  // text area from y 7, one row shown
    for (int i = 0; i < 3; ++i) {
        std::string line = "a/1";  // the emoticon takes two rows: a strip 6 high, then 10
        int32_t link = 0;
        ASSERT_EQ(chat.AddText(line, static_cast<int32_t>(kBlack), 1, false, link, 0, true), 0);
    }
    chat.ScrollBar().Value(3);
    ASSERT_EQ(chat.FilterShow({}, -1), 0);
    ASSERT_EQ(chat.TopRow(), 3);
    ScopedDeviceCallLog log;
    ASSERT_EQ(chat.Render(), 0);
    ASSERT_EQ(log.Log.SpriteDraws.size(), 2u);  // the second line's "a" and lower strip
    EXPECT_EQ(log.Log.SpriteDraws[0].Translation.y, 7);
    EXPECT_EQ(log.Log.SpriteDraws[1].Translation.y, 7);
    EXPECT_EQ(log.Log.SpriteDraws[1].Src.top, 6);
    EXPECT_EQ(log.Log.SpriteDraws[1].Src.left, 0);
    EXPECT_EQ(std::count_if(log.Log.Calls.begin(), log.Log.Calls.end(),
                            [](const std::string& c) { return c.starts_with("DrawPrimitiveUP"); }),
              4);  // background and the three frame edges
    for (const ChatCell& p : chat.ChatCells()) {
        if (p.FaceIndex != 0) {
            EXPECT_EQ(p.Frame, 1) << "hidden rows step too";
        }
    }
}

TEST_F(TextBoxRenderTest, UnchangedFramesAllocateNothing) {
    UI_clsTextBox box;
    MakeSingle(box, 100);
    box.LoadSpriteTexture("/1", Sheet(8, 8, {kRed, kBlack}), 8, 8, 16, 8, 2, 100, 0);
    box.text("ab/1");
    box.SelStart(0);
    box.SelLength(1);
    box.Render();
    const long before = AllocationCount();
    for (int frame = 0; frame < 3; ++frame) {
        clock->Advance(400);  // caret on and off, emoticon stepping
        box.Render();
    }
    EXPECT_EQ(AllocationCount(), before);
}

TEST_F(TextBoxRenderTest, UnchangedPointerFramesOfMultiLineAndChatBoxesAllocateNothing) {
    UI_clsTextBox multi, chat;
    MakeMulti(multi, 40, 36);
    MakeChat(chat, 100, 36);
    for (UI_clsTextBox* box : {&multi, &chat}) {
        box->LoadSpriteTexture("/1", Sheet(8, 8, {kRed, kBlack}), 8, 8, 16, 8, 2, 100, 0);
        box->text("abcdefgh/1ijklmnop\x1E" "2\x1C" "k\x1C" "link\x1F");
    }
    multi.SelStart(2);
    multi.SelLength(9);
    for (UI_clsTextBox* box : {&multi, &chat}) {
        SCOPED_TRACE(box->Style());
        box->MouseIn(20, 10, false, false);
        box->Render();
        const long before = AllocationCount();
        for (int frame = 0; frame < 3; ++frame) {
            clock->Advance(400);
            box->MouseIn(20, 10, false, false);
            box->Render();
        }
        EXPECT_EQ(AllocationCount(), before);
    }
}
