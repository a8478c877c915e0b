/*
 * Drives the shared FrmShowTip message window through real GTK windows over an owner form. Each
 * test posts a task to the message pump, and the task runs once showTipMsg's modal display is up.
 * The task checks the window, then dismisses it there. The tests cover when nothing is shown and
 * which label colour each message type gets and when. They also cover keys, the OK image's hover
 * face and the painted frame. Finally they cover the place kept between messages, dragging, and a
 * message raised during another.
 */
#include <functional>
#include <string>
#include <vector>

#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Function.h"
#include "RealPointer.h"
#include "platform/forms/FormsFixture.h"

using namespace forms_test;

namespace {

constexpr uint32_t kTipColour = 16772574;  // red 222, green 237, blue 255

class TipWindow : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        owner = std::make_unique<forms::Form>(Size(400, 300));
        owner->Show();
        Settle();
    }
    // FrmShowTip is one shared object, so it is unloaded after every test.
    void TearDown() override { FrmShowTip.Unload(); }

    // Shows a message and runs `whileShown` inside the modal display; the
    // window must be dismissed by then (a leftover display fails the test).
    void Show(uint8_t ty, const std::string& text, std::function<void()> whileShown) {
        // The task is posted before showTipMsg, because that call blocks in its modal display
        // until the window is dismissed.
        auto& pump = platform::MessagePump::Current();
        pump.Post([whileShown] {
            Settle();
            whileShown();
            // A window left up is hidden here, so showTipMsg can return and the test fails instead
            // of hanging.
            if (FrmShowTip.Loaded() && FrmShowTip.Form().Visible()) {
                ADD_FAILURE() << "still shown";
                FrmShowTip.Form().Hide();
            }
        });
        FrmShowTip.showTipMsg(*owner, ty, text);
    }
    // Clicks at 20, 10 inside the OK image, the dismissal most tests use.
    void ClickOk() { ClickAt(FrmShowTip.Img_ok->Widget(), 20, 10); }
    GtkWidget* Background() { return gtk_bin_get_child(GTK_BIN(FrmShowTip.Form().Window())); }

    std::unique_ptr<forms::Form> owner;
};

// Empty text or a hidden owner returns before the window loads. Once the window is loaded, a
// hidden owner still leaves the caption and Tag as they were.
TEST_F(TipWindow, EmptyTextOrHiddenOwnerShowsNothing) {
    FrmShowTip.showTipMsg(*owner, 1, "");
    EXPECT_FALSE(FrmShowTip.Loaded());
    owner->Hide();
    FrmShowTip.showTipMsg(*owner, 1, "请检查密码！");
    EXPECT_FALSE(FrmShowTip.Loaded());
    // Loaded and hidden: still nothing changes.
    owner->Show();
    Show(3, "x", [this] { ClickOk(); });
    owner->Hide();
    FrmShowTip.showTipMsg(*owner, 1, "请检查密码！");
    EXPECT_EQ(FrmShowTip.Lbl_tip->Caption(), "x");
    EXPECT_EQ(FrmShowTip.Form().Tag, "");
}

TEST_F(TipWindow, ColourIsSetOncePerTypeAndTextEveryTime) {
    struct Step {
        uint8_t ty;
        std::string text;
        uint32_t colour;
    };
    // Changing the type colours between messages shows when each is applied.
    const std::vector<std::pair<Step, std::function<void()>>> steps = {
        {{3, "无类型", 0}, [] {}},
        {{1, "请检查用户名！", kTipColour}, [] { FrmShowTip.lngTipColor1 = 0x0000FF; }},
        {{1, "请检查密码！", kTipColour}, [] { FrmShowTip.lngTipColor2 = 0x00FF00; }},
        {{2, "请检查您的输入", 0x00FF00}, [] {}},
        {{7, "其他", 0x00FF00}, [] {}},
        {{1, "大厅暂时无法登陆，请稍后再试！", 0x0000FF}, [] {}},
    };
    for (const auto& entry : steps) {
        const Step& step = entry.first;
        Show(step.ty, step.text, [&] {
            EXPECT_EQ(FrmShowTip.Lbl_tip->Caption(), step.text);
            EXPECT_EQ(FrmShowTip.Lbl_tip->ForeColor(), step.colour) << step.text;
            ClickOk();
        });
        // The window must be hidden by the time showTipMsg returns, before this step's colour
        // change.
        EXPECT_FALSE(FrmShowTip.Form().Visible());
        entry.second();
    }
}

// Escape leaves the message up, which is checked while still inside. Return then dismisses it.
TEST_F(TipWindow, EnterDismissesAndEscDoesNot) {
    bool shownAfterEsc = false;
    Show(1, "请检查密码！", [&] {
        Key(FrmShowTip.Form(), GDK_KEY_Escape);
        shownAfterEsc = FrmShowTip.Form().Visible();
        Key(FrmShowTip.Form(), GDK_KEY_Return);
    });
    EXPECT_TRUE(shownAfterEsc);
    EXPECT_FALSE(FrmShowTip.Form().Visible());
}

// Entering the OK image shows picture 413, and a second move inside keeps the very same object.
// Leaving it for the background restores 412, and a further move outside keeps it. The face is
// replaced only when the pointer crosses the image's edge.
TEST_F(TipWindow, OkFaceSwitchesOncePerEntry) {
    std::vector<platform::PicturePtr> faces;
    Show(1, "确定", [&] {
        auto face = [&] { faces.push_back(FrmShowTip.Img_ok->GetPicture()); };
        face();
        Mouse(FrmShowTip.Img_ok->Widget(), GDK_MOTION_NOTIFY, 5, 5);
        face();
        Mouse(FrmShowTip.Img_ok->Widget(), GDK_MOTION_NOTIFY, 30, 8);
        face();
        Mouse(Background(), GDK_MOTION_NOTIFY, 10, 10);
        face();
        Mouse(Background(), GDK_MOTION_NOTIFY, 20, 20);
        face();
        ClickOk();
    });
    ASSERT_EQ(faces.size(), 5u);
    const auto normal = LoadResPicture(412, "GIF"), hover = LoadResPicture(413, "GIF");
    auto same = [](const platform::PicturePtr& a, const platform::PicturePtr& b) { return a && b && a->Argb == b->Argb; };
    EXPECT_TRUE(same(faces[0], normal));
    EXPECT_TRUE(same(faces[1], hover));
    EXPECT_EQ(faces[2], faces[1]);  // not loaded again
    EXPECT_TRUE(same(faces[3], normal));  // (a picture is decoded once for the run: the same one again)
    EXPECT_EQ(faces[4], faces[3]);
}

// The window must measure 343 by 195, and its sample points must match resource 411 exactly. The
// text band from y 80 to 112 must hold over 20 pixels near the tip colour as an opaque ARGB value.
// The OK image at 117, 145 must show 412, and 413 while hovered.
TEST_F(TipWindow, FrameShowsBackgroundTextColourAndFaces) {
    const auto background = LoadResPicture(411, "GIF");
    const auto normal = LoadResPicture(412, "GIF"), hover = LoadResPicture(413, "GIF");
    Shot plain, hovered;
    Show(1, "确定确定确定", [&] {
        plain = Snapshot(GTK_WIDGET(FrmShowTip.Form().Window()));
        Mouse(FrmShowTip.Img_ok->Widget(), GDK_MOTION_NOTIFY, 5, 5);
        Settle();
        hovered = Snapshot(GTK_WIDGET(FrmShowTip.Form().Window()));
        ClickOk();
    });
    ASSERT_EQ(plain.Width, 343);
    ASSERT_EQ(plain.Height, 195);
    for (auto [x, y] : {std::pair{5, 20}, {170, 60}, {300, 180}, {4, 100}})
        EXPECT_TRUE(Near(plain.At(x, y), background->Pixel(x, y), 0)) << x << "," << y;
    int textPixels = 0;
    for (int y = 80; y < 113; ++y)
        for (int x = 8; x < 344 && x < 343; ++x) textPixels += Near(plain.At(x, y), 0xFFDEEDFF, 24);
    EXPECT_GT(textPixels, 20);
    for (auto [x, y] : {std::pair{54, 13}, {10, 5}, {100, 20}}) {
        EXPECT_TRUE(Near(plain.At(117 + x, 145 + y), normal->Pixel(x, y), 0)) << x << "," << y;
        EXPECT_TRUE(Near(hovered.At(117 + x, 145 + y), hover->Pixel(x, y), 0)) << x << "," << y;
    }
}

// Moving the window while it is shown is remembered. The next message opens at 40, 50, both in
// Left and Top and in the GDK window origin.
TEST_F(TipWindow, PlaceIsKeptForTheNextMessage) {
    int32_t x = 0, y = 0;
    Show(1, "一", [&] {
        FrmShowTip.Form().Move(40, 50);  // where the player dragged it
        ClickOk();
    });
    Show(1, "二", [&] {
        x = FrmShowTip.Form().Left(), y = FrmShowTip.Form().Top();
        gint ox = 0, oy = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(FrmShowTip.Form().Window())), &ox, &oy);
        EXPECT_EQ(ox, 40);
        EXPECT_EQ(oy, 50);
        ClickOk();
    });
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
}

// Moves the real pointer, with press +1 and -1 as the drag test uses them, then lets GTK handle
// the events.
void Pointer(int x, int y, int press = 0) {
    RealPointer(x, y, press);
    Settle();
}

// Pressing the background at +20, +40 and releasing it at +70, +20 moves the window 50 right and
// 20 up, so 880, 760 becomes 930, 740. The next message opens there too.
TEST_F(TipWindow, DragOnTheBackgroundMovesItForTheNextMessageToo) {
    gint before[2] = {0, 0}, after[2] = {0, 0}, next[2] = {0, 0};
    auto origin = [](gint* xy) {
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(FrmShowTip.Form().Window())), &xy[0], &xy[1]);
    };
    FrmShowTip.Form().Move(880, 760);
    Show(1, "拖动", [&] {
        origin(before);
        Pointer(before[0] + 20, before[1] + 40);
        Pointer(before[0] + 20, before[1] + 40, +1);
        Pointer(before[0] + 50, before[1] + 30);
        Pointer(before[0] + 70, before[1] + 20);
        Pointer(before[0] + 70, before[1] + 20, -1);
        origin(after);
        ClickOk();
    });
    Show(1, "再次", [&] {
        origin(next);
        ClickOk();
    });
    EXPECT_EQ(before[0], 880);
    EXPECT_EQ(before[1], 760);
    EXPECT_EQ(after[0], 930);
    EXPECT_EQ(after[1], 740);
    EXPECT_EQ(next[0], 930);
    EXPECT_EQ(next[1], 740);
}

// A second message raised inside the first replaces its text. One OK click ends both displays, the
// inner one returning first, and the outer task then finds nothing left shown.
TEST_F(TipWindow, MessageDuringAMessageReplacesItAndOneDismissalEndsBoth) {
    std::vector<std::string> log;
    Show(2, "第一", [&] {
        Show(2, "第二", [&] {
            log.push_back(FrmShowTip.Lbl_tip->Caption());
            ClickOk();
        });
        log.push_back("inner returned");
    });
    log.push_back("outer returned");
    EXPECT_EQ(log, (std::vector<std::string>{"第二", "inner returned", "outer returned"}));
}

}  // namespace
