// The main window's pointer and key events: the pointer in scene pixels, the
// press with Shift or Ctrl alone, the sizing cursors, the border drag and the
// snap on release, the click's focus rule; the shop's and the reclaim page's
// quantity boxes, the paste filter, Alt+F4 and Esc; taps and quick clicks
// through the hall's frames.
//
// Sections: fixture | pointer | border drag and snap | click | taps | keys
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServerBurst.h"
#include "app/Mod_EngineOperLoop.h"
#include "app/frmMain.h"
#include "base/GameGlobals.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/TcpSocket.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "platform/WindowThreadPump.h"
#include "hall/windows/WindowScene.h"
#include "ui/controls/ControlFixture.h"
#include "ui/core/UI_modMouseEvents.h"
#include "ui/lists/UI_clsListBox.h"

namespace {

using namespace frmMainForm;

// ---- fixture ------------------------------------------------------------------------------------

class MainInput : public ControlFixture {
protected:
    // Each test starts with errors trapped, the main form's event handlers installed and a fake
    // clipboard in place. The scale is set to 1 so that, unless a test changes it, pointer
    // coordinates pass unchanged into scene pixels.
    void SetUp() override {
        ControlFixture::SetUp();
        bTrapError = true;
        InstallMainFormEvents();
        platform::Clipboard::Install(clipboard);
        sngScaleX = sngScaleY = 1;
    }

    // Returns the form index of a new window in the scene, as placed by window_scene at the given
    // left, top, width and height.
    static int16_t AddWindow(int32_t left, int32_t top, int32_t width, int32_t height) {
        return window_scene::AddWindow(left, top, width, height);
    }

    // A single-line box, enabled.
    static UI_clsTextBox& AddBox(int16_t w) {
        // Appends the box to the window's own list, so the new box takes the next index in that
        // window's TextBoxs.
        FormTable[static_cast<size_t>(w)].TextBoxs.push_back(std::make_shared<UI_clsTextBox>());
        UI_clsTextBox& box = *FormTable[static_cast<size_t>(w)].TextBoxs.back();
        box.Create("", "", "", "", 0, 12, 1, 60, 16, false, "", "宋体");
        box.Enabled(true);
        return box;
    }

    static UI_clsLabel& AddLabel(int16_t w) {
        FormTable[static_cast<size_t>(w)].Labels.push_back(std::make_shared<UI_clsLabel>());
        return *FormTable[static_cast<size_t>(w)].Labels.back();
    }

    // Gives the box the focus as the dispatch records it.
    static void Focus(int16_t w, int16_t box) {
        // The keyboard dispatch reads FocusFormIndex and FocusControlIndex, and the box holds its
        // own focus flag, so all three are set together.
        FocusFormIndex = w;
        FocusControlIndex = box;
        FormTable[static_cast<size_t>(w)].TextBoxs[static_cast<size_t>(box)]->setFocus(true);
    }

    static void Type(const std::string& keys) {
        for (char c : keys) {
            // Going through unsigned char keeps bytes of 0x80 and above positive where char is
            // signed. Each byte becomes a separate Form_KeyPress.
            int32_t k = static_cast<unsigned char>(c);
            Form_KeyPress(k);
        }
    }

    static void KeyDown(int16_t code, int16_t shift) { Form_KeyDown(code, shift); }

    // The fixture owns this fake clipboard, and SetUp installs it, so a test can set its Text
    // before a paste key.
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
};

// ---- pointer ------------------------------------------------------------------------------------

TEST_F(MainInput, PointerIsScaledToScenePixelsRoundingHalvesToEven) {
    // The coordinates are multiplied by the scale and rounded half to even. For example, X 3
    // becomes 1.5 and rounds to 2, and X 5 becomes 2.5 and also rounds to 2. Y 0.25 times 2 gives
    // 0.5, which rounds to 0.
    sngScaleX = 0.5f;
    sngScaleY = 2;
    struct Case {
        float X, Y;
        int32_t x, y;
    } cases[] = {{3, 1.25f, 2, 2}, {5, 1.75f, 2, 4}, {7, 0.25f, 4, 0}, {9, 3, 4, 6}};
    for (const Case& c : cases) {
        // Only the last two arguments, the pointer's X and Y, matter for the scaled position. The
        // button and shift arguments are 0.
        Form_MouseMove(0, 0, c.X, c.Y);
        EXPECT_EQ(lngMouseX, c.x) << c.X;
        EXPECT_EQ(lngMouseY, c.y) << c.Y;
    }
}

TEST_F(MainInput, PressWithShiftOrCtrlAloneSelectsNothing) {
    // The window covers the press at 10,10, so an ordinary press selects it and sets SelectName to
    // "Form" followed by its index.
    const int16_t w = AddWindow(0, 0, 40, 40);
    MenuTable.push_back(std::make_shared<UI_clsMenu>());
    struct Case {
        int16_t shift;
        bool ordinary;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, true}};
    // Shift values 1 and 2 on their own leave the selection, the held-button flag and the menu
    // alone. Combinations and other values such as 3 and 4 act as an ordinary press.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        SelectName = "old";
        SelectFormIndex = 7;
        FocusFormIndex = FocusControlIndex = 3;
        MenuTable[1]->Visible = true;
        Form_MouseDown(1, c.shift, 10, 10);
        // Both focus indices go to 0 on every press, including the presses that select nothing.
        EXPECT_EQ(FocusFormIndex, 0);
        EXPECT_EQ(FocusControlIndex, 0);
        EXPECT_EQ(iMouseShift, c.shift);
        EXPECT_EQ(bMouseBtnDown, c.ordinary);
        EXPECT_EQ(SelectName, c.ordinary ? "Form" + std::to_string(w) : "old");
        EXPECT_EQ(SelectFormIndex, c.ordinary ? w : 7);
        // An ordinary press hides the visible menu, while a press with shift 1 or 2 alone leaves
        // it shown.
        EXPECT_EQ(MenuTable[1]->Visible, !c.ordinary);
    }
}

TEST_F(MainInput, BorderStripsChooseTheSizingCursor) {
    // The four border windows are 5-pixel strips on each side, except the top one, which is 20
    // high. The cases show that the top zone still ends at y 5, and that the left zone reaches x
    // 5, one pixel past the strip.
    FormIndexBianKuangLeft = AddWindow(0, 0, 5, 64);
    FormIndexBianKuangTop = AddWindow(0, 0, 64, 20);
    FormIndexBianKuangRight = AddWindow(59, 0, 5, 64);
    FormIndexBianKuangBottom = AddWindow(0, 59, 64, 5);
    struct Case {
        float x, y;
        int16_t cursor;
    } cases[] = {
        {2, 2, 8},   {2, 5, 8},   {2, 30, 9},  {2, 60, 6},  {5, 30, 9},  {6, 30, 0},  {30, 0, 7},  {30, 5, 7},
        {30, 6, 0},  {30, 15, 0}, {61, 3, 6},  {61, 30, 9}, {61, 61, 8}, {30, 61, 7}, {30, 30, 0},
    };
    platform::Window& main = ::MainWindow();
    for (const Case& c : cases) {
        // The cursor is reset before each move, so a case that expects 0 shows that the move
        // itself chose the plain cursor rather than leaving the old one.
        main.SetMousePointer(5);
        Form_MouseMove(0, 0, c.x, c.y);
        EXPECT_EQ(main.MousePointer(), c.cursor) << c.x << "," << c.y;
    }
}

// ---- border drag and snap -----------------------------------------------------------------------

TEST_F(MainInput, DraggedEdgesKeepTheSmallestSize) {
    platform::Window& main = ::MainWindow();
    platform::PointerSample pointer;
    // The drag reads the pointer's screen position from this hook, not from the move's own
    // coordinates, so each case only sets pointer.X and pointer.Y.
    platform::WindowSystem::Get().CursorPosition = [&] { return pointer; };
    struct Case {
        const char* name;
        bool top, left, right, bottom;
        int32_t cx, cy;
        platform::Rect after;  // left, top, right, bottom
    } cases[] = {
        {"top up", true, false, false, false, 0, 50, {100, 50, 1200, 900}},
        {"top below the minimum", true, false, false, false, 0, 200, {100, 100, 1200, 828}},
        {"left out", false, true, false, false, 50, 0, {50, 100, 1200, 900}},
        {"left to exactly 1024", false, true, false, false, 176, 0, {100, 100, 1124, 900}},
        {"right to exactly 1024", false, false, true, false, 1124, 0, {100, 100, 1124, 900}},
        {"right below the minimum", false, false, true, false, 1000, 0, {100, 100, 1124, 900}},
        {"bottom down", false, false, false, true, 0, 1000, {100, 100, 1200, 1000}},
        {"pointer on the edge", false, false, false, true, 0, 900, {100, 100, 1200, 900}},
        {"top-left corner", true, true, false, false, 80, 90, {80, 90, 1200, 900}},
        {"button not held", true, false, false, false, 0, 50, {100, 100, 1200, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window starts each case at left 100 and top 100 with size 1100 x 800, which gives
        // the rect 100,100,1200,900.
        main.Move(100, 100, 1100, 800);
        bResizeTop = c.top;
        bResizeLeft = c.left;
        bResizeRight = c.right;
        bResizeBottom = c.bottom;
        // A border drag acts only while the button is held. With the flag off, the "button not
        // held" case leaves the rect unchanged.
        bMouseBtnDown = std::string(c.name) != "button not held";
        pointer.X = c.cx;
        pointer.Y = c.cy;
        // A drag that would go below 1024 x 728 keeps the top and left where they are and sets the
        // size to the minimum. For example, a top pulled to 200 would leave a height of 700, so
        // the top stays at 100 and the bottom becomes 828. A left pulled to 176, which gives
        // exactly 1024, is still clamped back to 100.
        Form_MouseMove(1, 0, 10, 10);
        const platform::Rect r = main.GetWindowRect();
        EXPECT_EQ(r.Left, c.after.Left);
        EXPECT_EQ(r.Top, c.after.Top);
        EXPECT_EQ(r.Right, c.after.Right);
        EXPECT_EQ(r.Bottom, c.after.Bottom);
    }
}

TEST_F(MainInput, ReleaseSnapsTheSizeLedByTheLargerChange) {
    platform::WindowSystem::Get().SetScreenSizeForTests(1920, 1080);
    platform::WindowSystem::Get().SetWorkAreaForTests({0, 0, 1920, 1080});
    platform::Window& main = ::MainWindow();
    // The remembered size is held in twips, so the pixel sizes are multiplied by kTwipsPerPixel
    // before they are stored and compared.
    constexpr int32_t kTp = kTwipsPerPixel;
    struct Case {
        const char* name;
        int32_t w, h;  // size after the drag (the remembered one is 1024 x 728)
        bool changed;
        int32_t snappedW, snappedH;
    } cases[] = {
        {"width changed more", 1300, 800, true, 1300, 924},
        {"a tie lets the height lead", 1100, 804, true, 1131, 804},
        {"height changed more", 1050, 900, true, 1266, 900},
        {"no size change marked", 1300, 800, false, 1300, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The release keeps the side that changed more from 1024 x 728 and derives the other side
        // from the 1024:728 ratio. For 1300 x 800, the width changed by 276 against 72, so the
        // height becomes 1300 x 728 / 1024, which is 924.2 and rounds to 924. For 1100 x 804, both
        // changed by 76, and the tie goes to the height, so the width is 804 x 1024 / 728, which
        // rounds to 1131.
        main.Move(10, 10, c.w, c.h);
        lngLastFormWidth = 1024 * kTp;
        lngLastFormHeight = 728 * kTp;
        bFormSizeChanged = c.changed;
        bResizeRight = true;
        // The release clears bFormSizeChanged and every resize flag, whether or not a snap
        // happened.
        Form_MouseUp(2, 0, 5, 5);
        const platform::Rect r = main.GetWindowRect();
        EXPECT_EQ(r.Width(), c.snappedW);
        EXPECT_EQ(r.Height(), c.snappedH);
        EXPECT_FALSE(bFormSizeChanged);
        EXPECT_FALSE(bResizeRight);
        if (c.changed) {
            // After a snap, the snapped width in twips becomes the remembered width for the next
            // release.
            EXPECT_EQ(lngLastFormWidth, c.snappedW * kTp);
        }
    }
    // A maximised window is not snapped.
    main.SetWindowState(2);
    const platform::Rect maximised = main.GetWindowRect();
    // ResizeFormat is called directly on the maximised window, and its rect must come out
    // unchanged.
    ResizeFormat(1);
    EXPECT_EQ(main.GetWindowRect().Width(), maximised.Width());
    EXPECT_EQ(main.GetWindowRect().Height(), maximised.Height());
}

// ---- click --------------------------------------------------------------------------------------

TEST_F(MainInput, ClickTakesTheFocusFromABoxOfAnInactiveWindowOnly) {
    const int16_t active = AddWindow(0, 0, 40, 40);
    const int16_t inactive = AddWindow(0, 0, 40, 40);
    UI_clsTextBox& kept = AddBox(active);
    UI_clsTextBox& lost = AddBox(inactive);
    // Only the first window is active. The second window's box still holds a focus flag, which the
    // click may clear.
    FormTable[active].Form->Active = true;
    FormTable[inactive].Form->Active = false;
    ActiveFormIndex = active;
    struct Case {
        int16_t select;
        bool takesFocus;
    } cases[] = {{active, true}, {-1, true}, {inactive, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        kept.setFocus(true);
        lost.setFocus(true);
        SelectFormIndex = c.select;
        // The click always sets bMouseClick and resets SelectFormIndex to -1. A box in the active
        // window keeps its focus in every case.
        Form_Click();
        EXPECT_TRUE(bMouseClick);
        EXPECT_TRUE(kept.GetFocus());
        // The inactive window's box loses focus unless the click's selected window is that window.
        // A selection of -1 counts as not that window.
        EXPECT_EQ(lost.GetFocus(), !c.takesFocus);
        EXPECT_EQ(SelectFormIndex, -1);
    }
}

// ---- taps ---------------------------------------------------------------------------------------

// Whole hall frames over the main window's own pump: SDL's pointer events
// become window messages, the main window's events and then the passes'
// hover, press and click. Scene pixels are client pixels here. Each test runs
// on a quiet connection and again during a server burst, where a receive run
// waits in the pump at every frame and looks at the queue between its frames.
std::string BurstName(const testing::TestParamInfo<bool>& p) { return p.param ? "DuringABurst" : "Quiet"; }

// Taps runs every test twice: GetParam() false for a quiet connection and true during a server
// burst.
class Taps : public MainInput, public testing::WithParamInterface<bool> {
protected:
    // The fake clock, message bus and pump are installed before anything posts to them. TearDown
    // removes them in the reverse order.
    void SetUp() override {
        MainInput::SetUp();
        platform::Clock::Install(clock);
        platform::WindowMessageBus::Install(bus);
        platform::MessagePump::Install(pump);
        sngDesignWidth = 1024;
        sngDesignHeight = 728;
        bHallMode = true;
        // The hall window is 64 x 40 at the origin. Its buttons B, at x 2, and A, at x 34, sit
        // side by side on the row y 2..13.
        FormIndexHall = AddWindow(0, 0, 64, 40);
        FormTable[FormIndexHall].Form->canmove = false;  // as the hall's own window
        // B is added first, so its click reports index 1 and A's click reports index 2.
        B = &window_scene::AddControl(FormTable[FormIndexHall].Buttons, 2, 2, 20, 12);
        A = &window_scene::AddControl(FormTable[FormIndexHall].Buttons, 34, 2, 20, 12);
        other = AddWindow(0, 44, 64, 20);
        HookWindow(::MainWindow().hWnd());
        // Any SDL events left from setup are pumped and dropped, so each test sees only the events
        // that Arrive pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Every button click is recorded as window/index. A's state is copied at the moment of the
        // click to check that A's hover or pressed look had already been cleared.
        UIEvents.ButtonClick = [this](int16_t w, int16_t i) {
            clicks.push_back(std::to_string(w) + "/" + std::to_string(i));
            lookOfA = A->State();
        };
        // A double click on a window's free part is recorded with its scene coordinates, which
        // match client pixels here.
        UIEvents.FormMouseDCLICK = [this](int16_t w, int32_t x, int32_t y) {
            clicks.push_back("double " + std::to_string(w) + " at " + std::to_string(x) + "," + std::to_string(y));
        };
        // The burst starts last, after the hooks and the window, so the first frame of the test
        // already finds a receive run waiting.
        if (GetParam()) StartBurst();
    }
    void TearDown() override {
        // With 20,000 messages at 3 ms each, the frames of one test cannot drain the burst, so a
        // run must still be pending at the end.
        if (GetParam()) {
            // The burst lasted the whole test: a run still waits.
            EXPECT_TRUE(objNetWork.RunPending());
            // The handler and socket are detached before the reconnect and disconnect, so nothing
            // left over reaches a test or the fixture's fake socket.
            objNetWork.ReceiveMessage = nullptr;
            objNetWork.SetSocketControl(nullptr);
            objNetWork.ConnectEx("127.0.0.1", 9527, 0);
            objNetWork.Disconnect();
        }
        UnhookWindow(::MainWindow().hWnd());
        platform::MessagePump::Install(nullptr);
        platform::WindowMessageBus::Install(nullptr);
        platform::Clock::Install(nullptr);
        MainInput::TearDown();
    }

    static SDL_Event Motion(int x, int y, Uint32 held = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // The window ID routes the event to the main window's SDL window, and from there into its
        // pump as window messages.
        e.motion.windowID = SDL_GetWindowID(::MainWindow().Sdl());
        e.motion.state = held;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event Press(bool down, int x, int y, int clicks = 1) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(::MainWindow().Sdl());
        e.button.button = SDL_BUTTON_LEFT;
        // The clicks field holds SDL's click count. A value of 2 marks the second press of a
        // double click.
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Everything arrives between two frames, as a touch screen gives it.
    static void Arrive(std::vector<SDL_Event> events) {
        // If the push fails, ASSERT_EQ returns from Arrive only, and the calling test carries on
        // with the assertion recorded as failed.
        for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) HallFrame();
    }
    // 20,000 small server messages of 3 ms each: a run hands on two or three
    // of them, and the frames of a test work off a few hundred.
    void StartBurst() {
        // The message tables are initialised before the connection opens, then the fake socket is
        // attached so that Arrive can feed the reply bytes to it.
        initMSG();
        objNetWork.SetSocketControl(socket);
        objNetWork.ConnectEx("127.0.0.1", 9527, 0);
        // Every handled message moves the fake clock on 3 ms, which is what ends a run after a few
        // messages.
        objNetWork.ReceiveMessage = [this](int16_t, int16_t, int16_t, int32_t, std::vector<std::string>&) {
            clock->Advance(3);
        };
        const std::vector<uint8_t> burst = SmallReplies(20000);
        ASSERT_FALSE(burst.empty());
        socket->Arrive(burst);
        // The run must already be waiting before the test's first frame.
        ASSERT_TRUE(objNetWork.RunPending());
    }

    // The fake clock starts at a fixed large count, and only the burst's handler moves it.
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(10000000);
    std::shared_ptr<platform::FakeWindowMessageBus> bus = std::make_shared<platform::FakeWindowMessageBus>();
    std::shared_ptr<platform::WindowThreadPump> pump = std::make_shared<platform::WindowThreadPump>();
    std::shared_ptr<platform::FakeTcpSocket> socket = std::make_shared<platform::FakeTcpSocket>();
    UI_clsButton* A = nullptr;  // under the pointer before the tap
    UI_clsButton* B = nullptr;  // where the tap lands, passed before A
    // The window under the hall. Its free part receives double clicks and wheel notches.
    int16_t other = 0;
    std::vector<std::string> clicks;
    // Stays -1 until B's click records A's state, so the check after a case is skipped when no
    // button click happened.
    int32_t lookOfA = -1;
};

TEST_P(Taps, APressReleaseOrDoubleClickActsAtItsOwnPlace) {
    // onB is hall window index/1, the string the ButtonClick handler records for B.
    const std::string onB = std::to_string(FormIndexHall) + "/1", onA = std::to_string(FormIndexHall) + "/2";
    struct Case {
        const char* name;
        bool holdOnA;  // the button is held on A before the events arrive
        std::vector<SDL_Event> events;
        std::vector<std::string> clicks;
    } cases[] = {
        {"a tap: move, press and release together", false,
         {Motion(10, 8), Press(true, 10, 8), Press(false, 10, 8)}, {onB}},
        {"a press and release away from the pointer, without a move", false,
         {Press(true, 10, 8), Press(false, 10, 8)}, {onB}},
        {"a release that jumps off the held button", true, {Press(false, 10, 8)}, {onB}},
        {"a double tap", false,
         {Motion(10, 8), Press(true, 10, 8), Press(false, 10, 8), Press(true, 10, 8, 2), Press(false, 10, 8, 2)},
         {onB}},
        {"a double tap on a window's free part", false,
         {Motion(30, 54), Press(true, 30, 54), Press(false, 30, 54), Press(true, 30, 54, 2), Press(false, 30, 54, 2)},
         {"double " + std::to_string(other) + " at 30,54"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer rests on A, which shows its hover (and its pressed look when held).
        Arrive({Motion(44, 8)});
        // When holdOnA is set, the button is pressed on A in an earlier frame, so only the release
        // arrives with the case's events.
        if (c.holdOnA) Arrive({Press(true, 44, 8)});
        Frames(3);
        // Checks the starting state: A must show hover or pressed before the case's events,
        // otherwise the check on lookOfA would prove nothing.
        ASSERT_NE(A->State() & (kButtonHover | kButtonPressed), 0);
        clicks.clear();
        lookOfA = -1;
        // The whole batch is pushed before a single frame runs. Each release must still act at its
        // own place, B at 10,8, and a release that lands off the held A clicks B.
        Arrive(c.events);
        Frames(4);
        EXPECT_EQ(clicks, c.clicks);
        // What B's click saw of A: neither hover nor pressed.
        if (lookOfA >= 0) {
            EXPECT_EQ(lookOfA, kButtonNormal);
        }
        // No case may leave the button held, including the double taps, where the second press
        // reports two clicks.
        EXPECT_FALSE(bMouseBtnDown);
        Arrive({Press(false, 44, 8)});  // nothing held into the next case
        Frames(2);
    }
}

TEST_P(Taps, AClickAfterAMoveSeenInAnEarlierFrameActsAtOnce) {
    Arrive({Motion(44, 8)});
    Frames(2);
    // The move onto B is handled in a frame of its own. By then A must have dropped its hover.
    Arrive({Motion(10, 8)});
    Frames(1);
    EXPECT_EQ(A->State(), kButtonNormal);
    // Press and release arrive together right after, and B is clicked within two frames.
    Arrive({Press(true, 10, 8), Press(false, 10, 8)});
    Frames(2);
    EXPECT_EQ(clicks, std::vector<std::string>{std::to_string(FormIndexHall) + "/1"});
}

TEST_P(Taps, AWheelNotchGoesToTheBoxUnderItsOwnPlace) {
    // Two multi-line boxes with scroll bars and more rows than they show.
    control_test::LoadScrollBarSkin(6);
    // Both boxes go in the window under the hall, 32 pixels apart, and each holds more text than
    // its 18-pixel height shows, so each has a scroll range.
    UI_clsTextBox* boxes[2] = {};
    for (int k = 0; k < 2; ++k) {
        UI_clsTextBox& box = AddBox(other);
        box.CreateFromSkin("S", "Up", "Down", "Roll", "Slot", 2, 12, 2, 28, 18, false, "宋体");
        box.Left(static_cast<float>(2 + 32 * k));
        box.Top(46);
        box.text("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
        boxes[k] = &box;
    }
    // A second box with a Max of 0 could not scroll, and the check on its Value would prove
    // nothing.
    ASSERT_GT(boxes[1]->ScrollBar().Max(), 0);
    Arrive({Motion(10, 50)});
    Frames(3);
    // A jump to the second box and a notch towards the user there.
    int left = 0, top = 0;
    // The wheel message's lParam carries screen coordinates, so the window's screen position is
    // added to the client point 40,50.
    SDL_GetWindowPosition(::MainWindow().Sdl(), &left, &top);
    Arrive({Motion(40, 50)});
    // The wParam's high word is -120, one notch. It is posted to the bus after the move onto the
    // second box, in the same gap between frames.
    bus->PostMessage(::MainWindow().hWnd(), platform::WM_MOUSEWHEEL, platform::MakeLParam(0, -120),
                     platform::MakeLParam(left + 40, top + 50));
    Frames(4);
    // The first box was under the pointer before the jump and must not scroll. Only the box at the
    // notch's own place scrolls.
    EXPECT_EQ(boxes[0]->ScrollBar().Value(), 0);
    EXPECT_GT(boxes[1]->ScrollBar().Value(), 0);
}

TEST_P(Taps, AReleaseOrDoubleClickActsWhereItWasMadeWhateverMovesComeAfter) {
    const std::string onB = std::to_string(FormIndexHall) + "/1";
    struct Case {
        const char* name;
        std::vector<SDL_Event> before;  // handled, with frames, before the batch
        std::vector<SDL_Event> batch;   // arrives between two frames
        std::vector<std::string> clicks;
    } cases[] = {
        {"a release on B and a move onto A", {Motion(10, 8), Press(true, 10, 8)}, {Press(false, 10, 8), Motion(44, 8)},
         {onB}},
        {"a release on B and a move onto empty space", {Motion(10, 8), Press(true, 10, 8)},
         {Press(false, 10, 8), Motion(28, 30)}, {onB}},
        {"a tap on B and a move onto A", {}, {Motion(10, 8), Press(true, 10, 8), Press(false, 10, 8), Motion(44, 8)},
         {onB}},
        {"a double tap on a window's free part and a move onto A", {},
         {Motion(30, 54), Press(true, 30, 54), Press(false, 30, 54), Press(true, 30, 54, 2), Press(false, 30, 54, 2),
          Motion(44, 8)},
         {"double " + std::to_string(other) + " at 30,54"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrive({Motion(44, 8)});
        Frames(3);
        // The button is pressed on B in frames before the batch, so the batch's release is the
        // only thing that can click it.
        Arrive(c.before);
        Frames(3);
        clicks.clear();
        Arrive(c.batch);
        // Eight frames give the batch time to be worked off during a burst as well.
        Frames(8);
        EXPECT_EQ(clicks, c.clicks);
        // Each batch ends with a move, and lngMouseX must show that move's x: the click acted at
        // the release's place, and the later move was still handled.
        EXPECT_EQ(lngMouseX, c.batch.back().motion.x);  // the move came through after
        EXPECT_FALSE(bMouseBtnDown);
    }
}

// A list box, a combo box with its list open and a text box in a window of
// their own; skin "S" (LoadScrollBarSkin) with the combo's style and button.
class QuickTaps : public Taps {
protected:
    void SetUp() override {
        Taps::SetUp();
        SkinInfo& skin = control_test::LoadScrollBarSkin(16);
        // Combo style 1 is named "box", and button style 5 is named "Drop". The combo's
        // CreateFromSkin call refers to them by these names.
        SkinStyle& style = skin.ComBoxs[1];
        style.Name = "box";
        for (int k = 0; k < 6; ++k) control_test::SetPiece(style, k, 4, 16, 0xFF606060u);
        skin.Buttons[5].Name = "Drop";
        for (int k = 0; k < 4; ++k) control_test::SetPiece(skin.Buttons[5], k, 16, 16, 0xFF2050D0u);
        // The lists window sits right of the hall, from x 70. It covers the list at 72,4, the
        // combo at 200,4 and the box at 72,96.
        lists = AddWindow(70, 0, 300, 120);
        FormTable[lists].Form->canmove = false;
        FormInfo& f = FormTable[lists];
        f.ListBoxs.push_back(std::make_shared<UI_clsListBox>());
        list = f.ListBoxs.back().get();
        // A return of 0 from CreateFromSkin and from add is checked as success before the list is
        // used.
        ASSERT_EQ(list->CreateFromSkin("S", "Up", "Down", "Roll", "Slot", 120, 73, "", "", "", 0), 0);
        list->Left(72);
        list->Top(4);
        f.ComboBoxs.push_back(std::make_shared<UI_clsComboBox>());
        combo = f.ComboBoxs.back().get();
        combo->CreateFromSkin("S", "box", "Drop", "Up", "Down", "Roll", "Slot", "", 100);
        combo->Left(200);
        combo->Top(4);
        // The combo's list opens below its 16-high box and is 60 high, enough to show the three
        // items.
        combo->ListHeight(60);
        for (const char* item : {"one", "two", "three"}) {
            ASSERT_EQ(list->add(item, 0, "", 0), 0);
            combo->AddItem(item);
        }
        // The text box is placed at 72,96 inside the lists window, below the list, which is 73
        // high from 4.
        box = &AddBox(lists);
        box->Left(72);
        box->Top(96);
        UIEvents.ListBoxClick = [this](int16_t w, int16_t i) {
            clicks.push_back("list " + std::to_string(w) + "/" + std::to_string(i));
        };
        // The combo click handler is a no-op, which leaves clicks holding only list and button
        // clicks.
        UIEvents.Combo_Click = [](int16_t, int16_t) {};
    }

    int16_t lists = 0;
    UI_clsListBox* list = nullptr;
    UI_clsComboBox* combo = nullptr;
    UI_clsTextBox* box = nullptr;
};

TEST_P(QuickTaps, APressAndReleaseTogetherClickListItemsComboListsAndBoxes) {
    // Rows are 13 high from a list's top; the combo's list starts below its 16-high box.
    const int rowTwo = 4 + 13 + 6, comboRowTwo = 4 + 16 + 13 + 6;
    // rowTwo is 23, which is 6 pixels into the second 13-high row of the list, rows 17..29.
    // comboRowTwo is 39, the same spot in the combo's list, which starts 16 lower.
    struct Case {
        const char* name;
        int x, y;
        std::function<void()> before;
        std::function<void()> check;
    } cases[] = {
        {"a list box's second row", 100, rowTwo, [] {},
         [&] {
             // selectitem reports the second row as 2, while the click reports the list's own
             // index 1 in its window.
             EXPECT_EQ(list->selectitem(), 2);
             EXPECT_EQ(clicks, std::vector<std::string>{"list " + std::to_string(lists) + "/1"});
         }},
        {"the second item of a combo box's open list", 240, comboRowTwo,
         [&] {
             // Opened with a click on its drop button, slowly.
             Arrive({Motion(292, 12)});
             // The drop button is the 16-wide piece at the combo's right, x 284..299, so 292,12
             // falls on it. Press and release come in separate frames here.
             Frames(2);
             Arrive({Press(true, 292, 12)});
             Frames(2);
             Arrive({Press(false, 292, 12)});
             Frames(2);
             ASSERT_TRUE(combo->List().Visible);
         },
         [&] {
             // Choosing the item sets the combo's text and closes its list, and both happen within
             // the six frames.
             EXPECT_EQ(combo->text(), "two");
             EXPECT_FALSE(combo->List().Visible);
         }},
        {"a text box", 80, 100, [] {}, [&] { EXPECT_TRUE(box->GetFocus()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is first parked on A in the hall, away from the lists window, so each tap
        // arrives as a jump.
        Arrive({Motion(44, 8)});
        Frames(3);
        c.before();
        clicks.clear();
        // Move, press and release come in one batch, as with the hall's buttons.
        Arrive({Motion(c.x, c.y), Press(true, c.x, c.y), Press(false, c.x, c.y)});
        Frames(6);
        c.check();
    }
}

TEST_P(Taps, AHeldNotchGoesOnWithinTwoFramesWhateverItsPlace) {
    platform::Window& main = ::MainWindow();
    // The window is moved off the screen's origin, so a place left of or above it gives negative
    // client coordinates.
    main.Move(100, 120, 400, 300);
    int left = 0, top = 0;
    SDL_GetWindowPosition(main.Sdl(), &left, &top);
    ASSERT_GT(top, 0);  // a screen place far up lies past what a move's lParam carries
    struct Case {
        const char* name;
        int32_t lParam;  // screen pixels
    } cases[] = {
        {"the lowest word values", static_cast<int32_t>(0x80000000u)},
        {"both at the lowest", platform::MakeLParam(-32768, -32768)},
        {"both at the highest", platform::MakeLParam(32767, 32767)},
        {"left of and above the window", platform::MakeLParam(left - 50, top - 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pump for each case, so a message left waiting by one case cannot satisfy the
        // next.
        pump = std::make_shared<platform::WindowThreadPump>();  // nothing left from another case
        platform::MessagePump::Install(pump);
        Arrive({Motion(44, 8)});
        Frames(3);
        // The notch, then a move onto B behind it.
        bus->PostMessage(main.hWnd(), platform::WM_MOUSEWHEEL, platform::MakeLParam(0, -120), c.lParam);
        bus->PostMessage(main.hWnd(), platform::WM_MOUSEMOVE, 0, platform::MakeLParam(10, 8));
        Frames(3);
        // Nothing waits but a burst's next run.
        EXPECT_EQ(pump->Pending(), objNetWork.RunPending() ? 1u : 0u);
        // The move onto B came through within the three frames: lngMouseX is 10 and B shows hover.
        EXPECT_EQ(lngMouseX, 10);
        EXPECT_NE(B->State() & kButtonHover, 0);
    }
}
// Both suites are instantiated with false and true for the connection, named Quiet and
// DuringABurst.
INSTANTIATE_TEST_SUITE_P(Connection, Taps, testing::Bool(), BurstName);
INSTANTIATE_TEST_SUITE_P(Connection, QuickTaps, testing::Bool(), BurstName);

// ---- keys ---------------------------------------------------------------------------------------

class QuantityBoxes : public MainInput {
protected:
    // The shop, the reclaim page and an unrelated window each get boxes. The quantity box tested
    // is index 1, or index 2 on reclaim page 2.
    void SetUp() override {
        MainInput::SetUp();
        FormIndexShop = AddWindow(0, 0, 64, 64);
        FormIndexReclaim = AddWindow(0, 0, 64, 64);
        other = AddWindow(0, 0, 64, 64);
        // Each pass adds one box to the shop and one to the reclaim page, one label to the shop
        // and two to the reclaim page.
        for (int i = 0; i < 2; ++i) {
            AddBox(FormIndexShop);
            AddBox(FormIndexReclaim);
            AddLabel(FormIndexShop);
            AddLabel(FormIndexReclaim);
            AddLabel(FormIndexReclaim);
        }
        AddBox(other);
        // The shop's louver 1 is the banner where a message such as "not enough gold" is written.
        FormTable[FormIndexShop].Louvers.push_back(std::make_shared<UI_clsLouver>());
        FormTable[FormIndexShop].Louvers[1]->Create(0, 0, 64, 10, false);
        // Entries 1 and 2 of each list cost 100. Entry 0 is left empty, and the shop and reclaim
        // boxes read entry 1.
        const auto priced = [](int32_t id) {
            GoodsInfo g;
            g.GoodsID = id;
            g.Price = 100;
            return g;
        };
        ShopGoods = {GoodsInfo{}, priced(11), priced(12)};
        ReclaimGoods = {GoodsInfo{}, priced(21), priced(22)};
        // The reclaim window's Tag "1" picks page 1, where box 1 is bounded by the goods held.
        FormTable[FormIndexReclaim].Form->Tag = "1";
        // Holds 3 of item 21, reclaim entry 1, and 0 of everything else.
        HallHooks.getMyNum = [](int32_t id) { return id == 21 ? 3 : 0; };
    }
    // Box and Label index the window's vectors directly, without a bounds check.
    UI_clsTextBox& Box(int16_t w, int16_t i) { return *FormTable[w].TextBoxs[static_cast<size_t>(i)]; }
    UI_clsLabel& Label(int16_t w, int16_t i) { return *FormTable[w].Labels[static_cast<size_t>(i)]; }

    int16_t other = 0;
};

TEST_F(QuantityBoxes, ShopBoxStaysWithinTheGoldAnd999) {
    struct Case {
        const char* name;
        double gold;
        std::string start;
        bool selected;
        std::string keys, box, label;
        bool banner;
        double price = 100;
    } cases[] = {
        {"more than the gold", 250, "", false, "5", "2", "价格:200金币", false},
        {"a box at 999 takes no digit", 1e9, "999", false, "1", "999", "", false},
        {"a selected 999 is replaced", 1e9, "999", true, "7", "7", "价格:700金币", false},
        {"letters never arrive", 1e9, "", false, "a4b", "4", "价格:400金币", false},
        {"gold past 2^31-1", 3e9, "", false, "4", "3", "价格:3000000000金币", false, 1e9},
        {"gold past 2^63", 1e19, "", false, "200", "100", "价格:1E+19金币", false, 1e17},
        {"not even one", 50, "", false, "3", "0", "价格:0金币", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is the gold divided by the price, taken whole, and 999 at most. With 250 gold
        // at 100 each, typing "5" gives 2, and the label shows 2 x 100 = 200.
        myinfo.Gold = c.gold;
        ShopGoods[1].Price = c.price;
        // Start text, label and focus are reset for each case. The banner's write position is read
        // before typing, so any message the typing adds can be detected.
        Box(FormIndexShop, 1).text(c.start);
        Label(FormIndexShop, 1).caption("");
        Focus(FormIndexShop, 1);
        // With the three digits of 999 selected, a typed digit replaces them rather than being
        // refused at the 999 limit.
        if (c.selected) {
            Box(FormIndexShop, 1).SelStart(0);
            Box(FormIndexShop, 1).SelLength(3);
        }
        const int16_t ring = FormTable[FormIndexShop].Louvers[1]->RingWrite();
        // Gold past 2^63 with a price of 1e17 allows 100: "200" is clamped to 100 on its last
        // digit, and the label prints 1e19 as 1E+19.
        Type(c.keys);
        EXPECT_EQ(Box(FormIndexShop, 1).text(), c.box);
        EXPECT_EQ(Label(FormIndexShop, 1).caption(), c.label);
        const UI_clsLouver& banner = *FormTable[FormIndexShop].Louvers[1];
        // Only the "not even one" case, 50 gold against 100, writes to the banner. It leaves the
        // box at 0 and the price at 0.
        EXPECT_EQ(banner.RingWrite() != ring, c.banner);
        if (c.banner) {
            // The message that was written last sits just before the ring's write position.
            EXPECT_EQ(banner.Ring()[static_cast<size_t>(banner.RingWrite() - 1)], "您的金币不足以购买1个该道具！");
        }
    }
    // A box left at 0 is emptied by the next key-down.
    KeyDown(37, 0);
    EXPECT_EQ(Box(FormIndexShop, 1).text(), "");
}

TEST_F(QuantityBoxes, ReclaimBoxStaysWithinTheGoodsHeld) {
    // The reclaim label 2 starts as "old", so a typed key that changes nothing can be seen to
    // leave the label unchanged.
    Focus(FormIndexReclaim, 1);
    Label(FormIndexReclaim, 2).caption("old");
    // A leading 0 is refused and the price label is left alone.
    Type("0");
    EXPECT_EQ(Box(FormIndexReclaim, 1).text(), "");
    EXPECT_EQ(Label(FormIndexReclaim, 2).caption(), "old");
    // Typing 7 is clamped to the 3 held, and label 2 shows 3 x 100 = 300.
    Type("7");
    EXPECT_EQ(Box(FormIndexReclaim, 1).text(), "3");
    EXPECT_EQ(Label(FormIndexReclaim, 2).caption(), "300金币");
    // A holding past 2^31 - 1 (a 4-byte count) bounds the box as it is.
    HallHooks.getMyNum = [](int64_t id) -> int64_t { return id == 21 ? 3000000000 : 0; };
    // The box is cleared first so that the eleven nines build up digit by digit against a holding
    // of 3000000000.
    Box(FormIndexReclaim, 1).text("");
    // The box is clamped to 3000000000, and the price 3000000000 x 100 is shown as 300000000000.
    Type("99999999999");
    EXPECT_EQ(Box(FormIndexReclaim, 1).text(), "3000000000");
    EXPECT_EQ(Label(FormIndexReclaim, 2).caption(), "300000000000金币");
    // Page 2 has no second entry: the box is held to digits, nothing more.
    FormTable[FormIndexReclaim].Form->Tag = "2";
    // On page 2 only box 2 takes focus here. Letters are dropped from it, and it has no upper
    // bound.
    Focus(FormIndexReclaim, 2);
    Type("x55");
    EXPECT_EQ(Box(FormIndexReclaim, 2).text(), "55");
    // Any other box takes every character.
    Focus(other, 1);
    // The unrelated window's box takes both the letter and the digit.
    Type("a1");
    EXPECT_EQ(Box(other, 1).text(), "a1");
}

TEST_F(QuantityBoxes, PasteKeysInAQuantityBoxTakeOnlyDigits) {
    myinfo.Gold = 1e9;
    struct Case {
        std::string clip;
        int16_t key;
        std::string box;
    } cases[] = {{"12a", 86, "5"}, {"12a", 118, "5"}, {"12", 86, "512"}, {"12", 118, "512"}};
    // Each case is run on the shop box and on the reclaim box, both holding "5" before the paste.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip + " " + std::to_string(c.key));
        clipboard->Text = c.clip;
        for (int16_t w : {FormIndexShop, FormIndexReclaim}) {
            Box(w, 1).text("");
            Focus(w, 1);
            // With 1000 held and 1e9 gold, 512 stays within every bound, so only the clipboard's
            // characters decide the outcome.
            HallHooks.getMyNum = [](int32_t) { return 1000; };
            Type("5");
            // With shift 2, either key code pastes. A clipboard with any non-digit is refused as a
            // whole, and "12" is appended to make "512".
            KeyDown(c.key, 2);
            EXPECT_EQ(Box(w, 1).text(), c.box) << w;
        }
    }
    // Elsewhere a paste is the box's own business.
    clipboard->Text = "12a";
    Focus(other, 1);
    // The same paste in the unrelated box takes "12a" as it is.
    KeyDown(86, 2);
    EXPECT_EQ(Box(other, 1).text(), "12a");
}

TEST_F(QuantityBoxes, AltF4AsksToLeaveUnlessAnExitIsPendingAndEscNeedsNoShift) {
    FormIndexExitQuery = AddWindow(0, 0, 64, 64);
    // The exit query window starts hidden, so becoming visible is what shows the query was raised.
    FormTable[FormIndexExitQuery].Form->Visible(false);
    AddLabel(FormIndexExitQuery);
    bExitPending = true;
    // This is the Alt+F4 key-down with code 115 and shift 4. While an exit is pending, it does not
    // show the query.
    KeyDown(115, 4);
    EXPECT_FALSE(FormTable[FormIndexExitQuery].Form->Visible());
    bExitPending = false;
    // With no exit pending, the same key-down shows the query.
    KeyDown(115, 4);
    EXPECT_TRUE(FormTable[FormIndexExitQuery].Form->Visible());

    FormTable[FormIndexExitQuery].Form->Visible(false);
    int shopClosed = 0;
    // Counts only calls for button 1, which is the button that closes the shop.
    HallHooks.RoomShop_ButtonClick = [&](int16_t button) { shopClosed += button == 1; };
    int16_t esc = 27;
    // Esc's key-up with shift 1 does not close the shop, and the same key-up with shift 0 closes
    // it once.
    Form_KeyUp(esc, 1);
    EXPECT_EQ(shopClosed, 0);
    Form_KeyUp(esc, 0);
    EXPECT_EQ(shopClosed, 1);
}

}  // namespace
