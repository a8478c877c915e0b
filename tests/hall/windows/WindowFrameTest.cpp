// The main window's frame: presses on the border strips, the caption move,
// the maximise switch and the size rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hall/windows/HallEventsFixture.h"
#include "hall/windows/Mod_Function.h"
#include "platform/WindowSystem.h"

namespace {

using platform::Rect;
using platform::WindowSystem;

// Sizes passed to ChangeFormSize are in twips. The expected 19200 for a width of 1280 pixels gives
// 15 twips per pixel.
constexpr int32_t kTp = kTwipsPerPixel;

// The fixture creates a 1024 x 728 main window, which code reaches through MainWindowHook. Four
// border strips surround it: the left and right ones 10 wide, the top one 30 high and the bottom
// one 10 high. The top strip holds three 20 x 14 buttons at x 900, 930 and 960, y 8, and the
// middle one wears the 最大化 skin.
class WindowFrame : public HallEventsFixture {
protected:
    void SetUp() override {
        HallEventsFixture::SetUp();
        main_ = WindowSystem::Get().CreateWindow({"main", 1024, 728, true, true});
        ASSERT_NE(main_, nullptr);
        MainWindowHook = [this]() -> platform::Window& { return *main_; };
        Place(FormIndexBianKuangLeft, 0, 0, 10, 728);
        Place(FormIndexBianKuangTop, 0, 0, 1024, 30);
        Place(FormIndexBianKuangRight, 1014, 0, 10, 728);
        Place(FormIndexBianKuangBottom, 0, 718, 1024, 10);
        FormInfo& top = FormTable.at(static_cast<size_t>(FormIndexBianKuangTop));
        for (int i = 0; i < 3; ++i) {
            UI_clsButton& b = Add(top.Buttons);
            b.CreateFromSkin("S", i == 1 ? "最大化" : "B");
            b.Left(static_cast<float>(900 + 30 * i));
            b.Top(8);
            b.Width(20);
            b.Height(14);
        }
        // A fixed 1280 x 1024 screen with a 1280 x 984 work area makes the size and maximise
        // results independent of the machine.
        WindowSystem::Get().SetScreenSizeForTests(1280, 1024);
        WindowSystem::Get().SetWorkAreaForTests({0, 0, 1280, 984});
    }
    void TearDown() override {
        // The hook is cleared before the window is unloaded, so nothing later reaches the unloaded
        // window through it.
        MainWindowHook = nullptr;
        main_->Unload();
        HallEventsFixture::TearDown();
    }
    static void Place(int16_t index, int32_t left, int32_t top, int32_t width, int32_t height) {
        UI_clsForm& f = Form(index);
        f.Left(left);
        f.Top(top);
        f.Width(width);
        f.Height(height);
    }
    // The set edge flags are written as letters in the order L, T, R, B; for example, a top-left
    // corner gives "LT".
    static std::string Flags() {
        std::string s;
        if (bResizeLeft) s += "L";
        if (bResizeTop) s += "T";
        if (bResizeRight) s += "R";
        if (bResizeBottom) s += "B";
        return s;
    }
    static void ClearFlags() { bResizeLeft = bResizeTop = bResizeRight = bResizeBottom = false; }

    platform::Window* main_ = nullptr;
};

TEST_F(WindowFrame, PressesOnTheStripsSetTheEdgeFlagsOfSideAndCorner) {
    int pointerReads = 0;
    // The counter shows that no case starts a caption move, since a move would read the pointer.
    WindowSystem::Get().CaptionPointer = [&] {
        ++pointerReads;
        return platform::PointerSample{0, 0, false};
    };
    struct Case {
        int16_t* window;
        int32_t x, y;
        const char* flags;
    };
    const Case cases[] = {
        {&FormIndexBianKuangLeft, 5, 30, "LT"},     {&FormIndexBianKuangLeft, 5, 718, "LB"},
        {&FormIndexBianKuangLeft, 5, 300, "L"},     {&FormIndexBianKuangRight, 1020, 0, "TR"},
        {&FormIndexBianKuangRight, 1020, 300, "R"}, {&FormIndexBianKuangRight, 1020, 728, "RB"},
        {&FormIndexBianKuangBottom, 10, 720, "LB"}, {&FormIndexBianKuangBottom, 1014, 720, "RB"},
        {&FormIndexBianKuangBottom, 500, 720, "B"}, {&FormIndexBianKuangTop, 500, 5, "T"},
        {&FormIndexBianKuangTop, 3, 5, "LT"},       {&FormIndexBianKuangTop, 1024, 0, "TR"},
        {&FormIndexBianKuangTop, 905, 10, ""},      // on a button
        {&FormIndexBianKuangTop, 960, 22, ""},      // on a button's bottom-right corner
        {&FormIndexHall, 5, 5, ""},                 // not a strip
    };
    for (const Case& c : cases) {
        ClearFlags();
        // The button-down flag is set before each press and must stay set; a caption move would
        // take the release and clear it.
        bMouseBtnDown = true;
        FormMouseDown(*c.window, c.x, c.y);
        EXPECT_EQ(Flags(), c.flags) << "window " << *c.window << " at " << c.x << "," << c.y;
        EXPECT_TRUE(bMouseBtnDown);
    }
    EXPECT_EQ(pointerReads, 0);

    // Below the edge zone a press moves the window, unless an edge flag is set.
    ClearFlags();
    // With an edge flag already set, a press at y 6, just below the top strip's edge zone, starts
    // no move.
    bResizeLeft = true;
    FormMouseDown(FormIndexBianKuangTop, 500, 6);
    EXPECT_EQ(pointerReads, 0);
    EXPECT_TRUE(bMouseBtnDown);
}

// The window starts at (100, 50) and the pointer goes from (400, 60) to (470, 90), where it is
// released. That is a shift of (70, 30), so the window ends at (170, 80) after all three samples
// are read.
TEST_F(WindowFrame, TopStripPressBelowTheEdgeMovesTheMainWindowUntilTheRelease) {
    main_->Move(100, 50, 1024, 728);
    std::vector<platform::PointerSample> script = {{400, 60, true}, {450, 70, true}, {470, 90, false}};
    size_t next = 0;
    // std::min keeps returning the last sample after the script ends, so extra reads show up in
    // the count instead of throwing from at().
    WindowSystem::Get().CaptionPointer = [&] { return script.at(std::min(next++, script.size() - 1)); };
    bMouseBtnDown = true;
    FormMouseDown(FormIndexBianKuangTop, 500, 6);
    EXPECT_EQ(next, script.size());
    EXPECT_FALSE(bMouseBtnDown);  // the move took the release
    EXPECT_EQ(Flags(), "");
    const Rect rc = main_->GetWindowRect();
    EXPECT_EQ(rc.Left, 170);
    EXPECT_EQ(rc.Top, 80);
}

// The rule keeps the 1024:728 proportion with 1024 x 728 as the minimum. For example, 1400 x 800
// pixels is capped to the 1280-pixel work width, giving 19200 twips, and the height becomes 1280 *
// 728 / 1024 = 910 pixels, or 13650 twips. With leftPanel the usable width is 1180 pixels, or
// 17700 twips, and 17700 * 728 / 1024 = 12583.6 becomes 12584.
TEST_F(WindowFrame, SizeRuleKeepsTheProportionInsideTheWorkArea) {
    struct Case {
        Rect work;
        int32_t width, height;
        uint8_t changetype;
        int32_t wantWidth, wantHeight;
    };
    // The bottom panel takes 40 pixels off the screen height, and the left panel takes 100 pixels
    // off its left side.
    const Rect bottomPanel{0, 0, 1280, 984}, leftPanel{100, 0, 1280, 1024};
    const Case cases[] = {
        {bottomPanel, 1023 * kTp, 800 * kTp, 1, 1024 * kTp, 728 * kTp},  // below the minimum
        {bottomPanel, 1400 * kTp, 800 * kTp, 1, 19200, 13650},           // 1280 x 910 pixels
        {bottomPanel, 15552, 12000, 1, 15552, 11056},                    // 11056.5 to even
        {bottomPanel, 16000, 12000, 2, 16879, 12000},                    // the height leads
        {bottomPanel, 1400 * kTp, 1100 * kTp, 2, 19200, 13650},          // too wide: the width limits
        {leftPanel, 1400 * kTp, 800 * kTp, 1, 17700, 12584},
        {{0, 0, 800, 600}, 1100 * kTp, 800 * kTp, 1, 12000, 8531},  // a small work area reduces it
    };
    for (const Case& c : cases) {
        WindowSystem::Get().SetWorkAreaForTests(c.work);
        int32_t w = c.width, h = c.height;
        ChangeFormSize(w, h, c.changetype);
        EXPECT_EQ(w, c.wantWidth) << c.width << " x " << c.height << " type " << int{c.changetype};
        EXPECT_EQ(h, c.wantHeight) << c.width << " x " << c.height << " type " << int{c.changetype};
    }
}

// When maximised, the window fills the 1280 work width and is 910 high, centred vertically: (984 -
// 910) / 2 = 37. When restored, it is 1024 x 728, centred in the work area: (1280 - 1024) / 2 =
// 128 and (984 - 728) / 2 = 128.
TEST_F(WindowFrame, DoubleClickOnTheTopStripSwitchesBetweenMaximisedAndNormal) {
    const UI_clsButton& button2 = *FormTable.at(static_cast<size_t>(FormIndexBianKuangTop)).Buttons[2];
    // In the edge zone or on a button a double click switches nothing.
    FormMouseDCLICK(FormIndexBianKuangTop, 500, 5);
    FormMouseDCLICK(FormIndexBianKuangTop, 935, 10);
    FormMouseDCLICK(FormIndexBianKuangLeft, 5, 300);
    EXPECT_EQ(lngMaxSizeState, 0);

    FormMouseDCLICK(FormIndexBianKuangTop, 500, 6);
    EXPECT_EQ(lngMaxSizeState, 2);
    EXPECT_EQ(button2.ButtonSkinName(), "还原");
    Rect rc = main_->GetWindowRect();
    EXPECT_EQ((std::vector<int32_t>{rc.Left, rc.Top, rc.Width(), rc.Height()}),
              (std::vector<int32_t>{0, 37, 1280, 910}));

    // The size-changed flag is set first to show that the restore clears it and records the
    // restored size in twips.
    bFormSizeChanged = true;
    FormMouseDCLICK(FormIndexBianKuangTop, 500, 6);
    EXPECT_EQ(lngMaxSizeState, 1);
    EXPECT_EQ(button2.ButtonSkinName(), "最大化");
    rc = main_->GetWindowRect();
    EXPECT_EQ((std::vector<int32_t>{rc.Left, rc.Top, rc.Width(), rc.Height()}),
              (std::vector<int32_t>{128, 128, 1024, 728}));
    EXPECT_FALSE(bFormSizeChanged);
    EXPECT_EQ(lngLastFormWidth, 1024 * kTp);
    EXPECT_EQ(lngLastFormHeight, 728 * kTp);

    // Minimised by the top strip's button 2: the state and the face change, the window stays.
    BianKuangTop_ButtonClick(2);
    EXPECT_EQ(main_->WindowState(), 1);
    SwitchMaxSize();
    EXPECT_EQ(lngMaxSizeState, 2);
    EXPECT_EQ(button2.ButtonSkinName(), "还原");
    rc = main_->GetWindowRect();
    EXPECT_EQ((std::vector<int32_t>{rc.Left, rc.Top, rc.Width(), rc.Height()}),
              (std::vector<int32_t>{128, 128, 1024, 728}));
}

}  // namespace
