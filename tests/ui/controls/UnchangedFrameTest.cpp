// A frame that changes nothing but the clock allocates nothing: the label,
// the button, the menu, the banner (scrolling and rising) and the graph cell,
// each drawn and hit-tested once more after a first frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/controls/UI_clsGraphCell.h"
#include "ui/controls/UI_clsLouver.h"
#include "ui/controls/UI_clsMenu.h"
#include "ui/core/AllocationCounter.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

class UnchangedFrameTest : public ControlFixture {
protected:
    // Loads a 6 x 4 texture resource and adds skin T with button style b, made of four 24 x 12
    // pieces. It then opens a render pass that TearDown closes, so every frame in a test runs
    // inside it.
    void SetUp() override {
        ControlFixture::SetUp();
        LoadResFromTexture({nullptr, Solid(6, 4, 0xFF0000FFu)}, {0, 6}, {0, 4});
        SkinButtonStyle& style = Skins.emplace_back().Buttons[1];
        Skins.back().Name.assign(1, 'T');
        style.Name.assign(1, 'b');
        for (int k = 0; k < 4; ++k) control_test::SetPiece(style, k, 24, 12, 0xFF404040u + static_cast<uint32_t>(k));
        objUIInit.BeginRender();
    }
    void TearDown() override {
        objUIInit.EndRender();
        ControlFixture::TearDown();
    }

    // Allocations of one more frame after a first one.
    long SecondFrame(const std::function<void()>& frame) {
        // The first call is not counted, so work a control does only once is left out and only the
        // repeat is measured.
        frame();
        const long before = AllocationCount();
        frame();
        return AllocationCount() - before;
    }

    // Starts at 5000. It is declared before scopedClock, so it is already built when scopedClock
    // is constructed from it.
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(5000);
    platform::ScopedClock scopedClock{clock};
};

}  // namespace

TEST_F(UnchangedFrameTest, ControlsAllocateNothingInAFrameWithoutChanges) {
    UI_clsLabel label;
    label.Create();
    label.Width(100);
    label.caption("a<c:255,255,0,0>bc</c><img:1><n>d");
    EXPECT_EQ(SecondFrame([&] {
                  label.MouseIn(5, 5, false, false, false);
                  label.Render();
              }),
              0);

    UI_clsButton button;
    button.CreateFromSkin("T", "b");
    button.Visible = true;
    button.caption("ok");
    EXPECT_EQ(SecondFrame([&] {
                  button.MouseIn(5, 5);
                  button.Render();
              }),
              0);

    UI_clsMenu menu;
    menu.Create("", 0, 0, 40, 30, 2, 2, 1, "宋体", 10, -1);
    menu.AddMenuItem("one", 30, 10);
    menu.Visible = true;
    EXPECT_EQ(SecondFrame([&] {
                  menu.MouseIn(5, 5);
                  menu.Render();
              }),
              0);

    UI_clsLouver scroll;
    scroll.Create(0, 0, 40, 20, true);
    scroll.Srcoll(1);
    scroll.OpenLouver("a notice that scrolls");
    scroll.Render(false);  // the strip is built
    EXPECT_EQ(SecondFrame([&] {
                  // The clock advances every frame, so the banner moves while it is measured.
                  clock->Advance(10);
                  scroll.Render(false);
              }),
              0);

    UI_clsLouver push;
    push.Create(0, 30, 40, 20, false);
    push.Push(1000);
    push.OpenLouver("up");
    EXPECT_EQ(SecondFrame([&] {
                  // Each frame advances the clock by 30 while the rising banner is drawn.
                  clock->Advance(30);
                  push.Render(false);
              }),
              0);

    UI_clsGraphCell cell;
    cell.CreateCell(0, 0, 20, 20, -1, kCellCircle);
    cell.text("c");
    EXPECT_EQ(SecondFrame([&] { cell.Render(); }), 0);
}
