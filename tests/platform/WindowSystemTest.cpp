/*
 * Tests how the window system turns SDL events into window messages and delivers them to a
 * window's event callbacks. It also covers procedure chaining, closing, captions, size limits, the
 * work area, and WindowThreadPump's merging, holding and bounding of queued messages. The fixture
 * installs a fake message bus and caption registry, creates a real window, and writes each
 * callback into events as a text line that tests compare with expected sequences. Feed translates
 * and dispatches directly. Push puts events into SDL's own queue for the pump to collect.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/CaptionRegistry.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "platform/WindowThreadPump.h"

using namespace platform;

namespace {

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowMessageBus::Install(bus);
        CaptionRegistry::Install(captions);
        // The fakes are installed before this 320 by 200 window is created.
        window = WindowSystem::Get().CreateWindow({"test", 320, 200, true, false});
        ASSERT_NE(window, nullptr);
        Window* w = window;
        // Logged as "down 1 0 10,20": button, shift state, then the coordinates cut to whole
        // numbers.
        w->Events.MouseDown = [this](int16_t b, int16_t s, float x, float y) { Log("down", b, s, x, y); };
        w->Events.MouseUp = [this](int16_t b, int16_t s, float x, float y) { Log("up", b, s, x, y); };
        w->Events.MouseMove = [this](int16_t b, int16_t s, float x, float y) { Log("move", b, s, x, y); };
        w->Events.Click = [this] { events.push_back("click"); };
        w->Events.DblClick = [this] { events.push_back("dblclick"); };
        // Logged as "keydown 65 0": key code, then shift state.
        w->Events.KeyDown = [this](int16_t& k, int16_t s) {
            events.push_back("keydown " + std::to_string(k) + " " + std::to_string(s));
        };
        w->Events.KeyUp = [this](int16_t& k, int16_t s) {
            events.push_back("keyup " + std::to_string(k) + " " + std::to_string(s));
        };
        w->Events.KeyPress = [this](int32_t& c) { events.push_back("press " + std::to_string(c)); };
    }
    void TearDown() override {
        if (window) {
            // Callbacks are cleared before Unload so none of them runs during teardown. window is
            // null when a test has already destroyed it.
            window->Events = {};
            window->Unload();
        }
        WindowMessageBus::Install(nullptr);
        CaptionRegistry::Install(nullptr);
    }
    void Log(const char* what, int16_t b, int16_t s, float x, float y) {
        events.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                         std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    }
    // Translates the SDL events and dispatches the resulting messages.
    void Feed(std::vector<SDL_Event> sdlEvents) {
        std::vector<WindowMessage> messages;
        // All events are translated first and then dispatched in order, without SDL's queue or the
        // pump.
        for (auto& e : sdlEvents) WindowSystem::Get().TranslateEvent(e, messages);
        for (auto& m : messages) WindowSystem::Get().DispatchMessage(m);
    }
    SDL_Event Button(bool down, int button, int clicks, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // Each built event carries the fixture window's SDL id so it is routed to that window.
        // clicks 2 marks a double-click press.
        e.button.windowID = SDL_GetWindowID(window->Sdl());
        e.button.button = static_cast<Uint8>(button);
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event Key(bool down, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window->Sdl());
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    SDL_Event Motion(int x, int y, Uint32 buttons) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window->Sdl());
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // Queues the events in SDL, as the display server's input arrives.
    void Push(std::vector<SDL_Event> sdlEvents) {
        // SDL_PushEvent returns 1 when the event was queued.
        for (auto& e : sdlEvents) ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    SDL_Event Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window->Sdl());
        // The text is truncated to SDL's fixed text buffer.
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        return e;
    }

    std::shared_ptr<FakeWindowMessageBus> bus = std::make_shared<FakeWindowMessageBus>();
    std::shared_ptr<FakeCaptionRegistry> captions = std::make_shared<FakeCaptionRegistry>();
    Window* window = nullptr;
    std::vector<std::string> events;
};

TEST_F(WindowSystemTest, MouseEventsFollowTheFormEventOrder) {
    Feed({Button(true, SDL_BUTTON_LEFT, 1, 10, 20), Button(false, SDL_BUTTON_LEFT, 1, 11, 21),
          Button(true, SDL_BUTTON_LEFT, 2, 11, 21), Button(false, SDL_BUTTON_LEFT, 2, 11, 21),
          Button(true, SDL_BUTTON_RIGHT, 1, 5, 6), Button(false, SDL_BUTTON_RIGHT, 1, 5, 6)});
    // A press with clicks 2 gives DblClick instead of MouseDown. Its release gives MouseUp but no
    // Click. The right button logs as button 2.
    const std::vector<std::string> expected = {
        "down 1 0 10,20", "up 1 0 11,21", "click",
        "dblclick",       "up 1 0 11,21",  // the second press is the double click, no Click after it
        "down 2 0 5,6",   "up 2 0 5,6",    "click",  // the right button clicks too
    };
    EXPECT_EQ(events, expected);
}

TEST_F(WindowSystemTest, OnlyVerticalWheelTurnsBecomeWheelNotches) {
    struct Case {
        const char* name;
        int x, y;
        bool flipped;
        // Each notch gives a delta of 120. The sign follows y and is reversed when flipped. A
        // diagonal turn uses only y, and a purely sideways turn gives no message.
        std::vector<int> deltas;  // of the wheel messages made
    } cases[] = {
        {"one notch up", 0, 1, false, {120}},
        {"two notches down", 0, -2, false, {-240}},
        {"flipped", 0, 1, true, {-120}},
        {"diagonal", 1, -1, false, {-120}},
        {"sideways", 1, 0, false, {}},
        {"sideways the other way", -3, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(window->Sdl());
        e.wheel.x = c.x;
        e.wheel.y = c.y;
        e.wheel.direction = c.flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        std::vector<WindowMessage> messages;
        WindowSystem::Get().TranslateEvent(e, messages);
        std::vector<int> deltas;
        for (const auto& m : messages) {
            EXPECT_EQ(m.msg, WM_MOUSEWHEEL);
            // The delta is in the high 16 bits of wParam, and the int16_t cast restores its sign,
            // so -240 comes back from 0xFF10.
            deltas.push_back(static_cast<int16_t>(static_cast<uint32_t>(m.wParam) >> 16));
        }
        EXPECT_EQ(deltas, c.deltas);
    }
}

TEST_F(WindowSystemTest, SizeLimitsHoldForTheRealWindow) {
    window->SetSizeLimits(400, 300, 900, 700);
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window->Sdl(), &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{400, 300}));
    SDL_GetWindowMaximumSize(window->Sdl(), &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{900, 700}));
    // Width 100 is raised to the 400 minimum, and height 2000 is cut to the 700 maximum.
    window->Move(0, 0, 100, 2000);
    EXPECT_EQ(window->GetWindowRect().Width(), 400);
    EXPECT_EQ(window->GetWindowRect().Height(), 700);
}

TEST_F(WindowSystemTest, KeysGiveVirtualKeyCodesAndKeyPressForControlKeys) {
    Feed({Key(true, SDLK_a, KMOD_NONE), Text("a"), Key(false, SDLK_a, KMOD_NONE),
          Key(true, SDLK_BACKSPACE, KMOD_NONE), Key(true, SDLK_RETURN, KMOD_NONE), Key(true, SDLK_ESCAPE, KMOD_NONE),
          Key(true, SDLK_v, KMOD_LCTRL), Key(true, SDLK_F4, KMOD_LALT), Key(true, SDLK_LEFT, KMOD_LSHIFT),
          Text("中a")});
    // Shift states read 1 for Shift, 2 for Ctrl and 4 for Alt. Backspace, Return and Esc give a
    // KeyPress of their key code without text. Ctrl+V gives press 22. Alt+F4 and Shift+Left give
    // none. Text "中a" gives one press per character, a negative 16-bit code and then 97.
    const std::vector<std::string> expected = {
        "keydown 65 0", "press 97",     "keyup 65 0",  "keydown 8 0", "press 8",    "keydown 13 0",
        "press 13",     "keydown 27 0", "press 27",    "keydown 86 2", "press 22",  "keydown 115 4",
        "keydown 37 1", "press -10544", "press 97",
    };
    EXPECT_EQ(events, expected);
}

TEST_F(WindowSystemTest, ProcedureChainRunsOutermostFirstAndEndsInTheFormEvents) {
    std::vector<std::string> order;
    // SetWindowProc returns the procedure it replaced. Each procedure passes messages on through
    // CallWindowProc with the one it replaced.
    WndProc inner = window->SetWindowProc([&](int32_t h, uint32_t msg, int32_t w, int32_t l) {
        order.push_back("inner");
        return CallWindowProc(inner, h, msg, w, l);
    });
    ASSERT_TRUE(inner);  // the default procedure, handed back to be chained
    WndProc outer = window->SetWindowProc([&](int32_t h, uint32_t msg, int32_t w, int32_t l) {
        order.push_back("outer");
        if (msg == 0x500) return 7;  // handled here, goes no further
        return CallWindowProc(outer, h, msg, w, l);
    });
    // With a procedure installed the default is reached only through the chain.
    EXPECT_EQ(window->SendMessage(0x500, 0, 0), 7);
    Feed({Key(true, SDLK_b, KMOD_NONE)});
    // 0x500 stops in outer. The key passes outer, then inner, then the default procedure.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "outer", "inner"}));
    EXPECT_EQ(events, (std::vector<std::string>{"keydown 66 0"}));  // the default raised the event
}

TEST_F(WindowSystemTest, CloseRequestHonoursCancelAndCaptionFollowsTheWindow) {
    window->SetCaption(" Lumvex");
    // The caption is registered under the window's handle.
    EXPECT_EQ(captions->FindWindow(" Lumvex"), window->hWnd());
    int16_t answer = 1;
    int asked = 0;
    window->Events.Unload = [&](int16_t& cancel) {
        ++asked;
        // A nonzero cancel keeps the window, and 0 lets the close go ahead.
        cancel = answer;
    };
    const int32_t h = window->hWnd();
    WindowSystem::Get().DispatchMessage({h, WM_CLOSE, 0, 0});
    EXPECT_FALSE(window->Destroyed());
    answer = 0;
    WindowSystem::Get().DispatchMessage({h, WM_CLOSE, 0, 0});
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window->Destroyed());
    // The destroyed window's handle no longer resolves, and its caption is gone from the registry.
    EXPECT_EQ(WindowSystem::Get().FromHandle(h), nullptr);
    EXPECT_EQ(captions->FindWindow(" Lumvex"), 0);
    // Cleared so TearDown does not unload a window that is already destroyed.
    window = nullptr;
}

TEST_F(WindowSystemTest, RestoreCommandAndResizeEvents) {
    int resized = 0;
    window->Events.Resize = [&] { ++resized; };
    window->SetWindowState(1);
    EXPECT_EQ(window->WindowState(), 1);
    WindowSystem::Get().DispatchMessage({window->hWnd(), WM_SYSCOMMAND, SC_RESTORE, 0});
    EXPECT_EQ(window->WindowState(), 0);
    window->Move(10, 20, 400, 300);
    const Rect rc = window->GetClientRect();
    EXPECT_EQ(rc.Width(), 400);
    EXPECT_EQ(rc.Height(), 300);
    // The state change, the restore and the move together raise three Resize events.
    EXPECT_EQ(resized, 3);
}

TEST_F(WindowSystemTest, CaptionPressMovesWithThePointerAndTakesTheRelease) {
    window->Move(200, 100, 320, 200);
    const Rect before = window->GetWindowRect();
    // The scripted pointer is pressed at 500,400, moves to 520,390 and is released at 560,380. The
    // window should move by the release point minus the start point: 60 right and 20 up.
    std::vector<PointerSample> script = {{500, 400, true}, {520, 390, true}, {560, 380, false}};
    size_t next = 0;
    // Asking past the end keeps returning the last sample.
    WindowSystem::Get().CaptionPointer = [&] { return script.at(std::min(next++, script.size() - 1)); };
    Feed({Button(true, SDL_BUTTON_LEFT, 1, 10, 20)});
    SDL_Event release = Button(false, SDL_BUTTON_LEFT, 1, 70, 0);
    ASSERT_EQ(SDL_PushEvent(&release), 1);

    // The caption press runs a loop that reads pointer samples until one shows the button
    // released.
    window->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);

    EXPECT_EQ(next, script.size());  // returned only when the button was let go
    const Rect after = window->GetWindowRect();
    EXPECT_EQ(after.Left - before.Left, 60);
    EXPECT_EQ(after.Top - before.Top, -20);
    SDL_PumpEvents();
    // The queued release was taken up by the move loop, so it is no longer in SDL's queue.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP), 0);
    // A late release of the same press raises no Click either.
    events.clear();
    Feed({Button(false, SDL_BUTTON_LEFT, 1, 70, 0)});
    EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 0);
    WindowSystem::Get().CaptionPointer = nullptr;
}

TEST_F(WindowSystemTest, PumpKeepsOnlyTheLatestOfARunOfPointerMoves) {
    WindowThreadPump pump;
    SDL_PumpEvents();
    // The queue is emptied first so earlier events cannot mix into the counts.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A gaming mouse between two looks at the queue: a thousand moves.
    std::vector<SDL_Event> moves;
    for (int i = 0; i < 1000; ++i) moves.push_back(Motion(i % 300, i % 200, 0));
    Push(moves);
    pump.CollectWindowMessages();
    // A thousand moves with the same button state merge into one pending move.
    EXPECT_EQ(pump.Pending(), 1u);
    // Moves behind a waiting move merge across looks; a press or another
    // button state keeps the moves on each side of it.
    Push({Motion(7, 8, 0)});
    pump.CollectWindowMessages();
    Push({Motion(9, 10, SDL_BUTTON_LMASK), Button(true, SDL_BUTTON_LEFT, 1, 9, 10), Motion(11, 12, 0),
          Motion(13, 14, 0)});
    pump.DoEvents();
    const std::vector<std::string> expected = {"move 0 0 7,8", "move 1 0 9,10", "down 1 0 9,10", "move 0 0 13,14"};
    // 7,8 replaced the waiting move. A move with the left button held stays separate. The press
    // splits the run, so 11,12 merges into 13,14.
    EXPECT_EQ(events, expected);
    // A move that was already dispatched takes no later one.
    events.clear();
    Push({Motion(1, 1, 0)});
    pump.DoEvents();
    Push({Motion(2, 2, 0)});
    pump.DoEvents();
    // 2,2 does not replace 1,1, because 1,1 had already been dispatched.
    EXPECT_EQ(events, (std::vector<std::string>{"move 0 0 1,1", "move 0 0 2,2"}));
}

TEST_F(WindowSystemTest, AHeldMessageWaitsForTheFrameLoopsLooksOnlyWithAllBehindIt) {
    WindowThreadPump pump;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    bool hold = true;
    // Holds only left-button presses, and only while hold is true.
    window->HoldMessage = [&](uint32_t msg, int32_t, int32_t) { return hold && msg == WM_LBUTTONDOWN; };
    int later = 0;
    Push({Motion(5, 6, 0), Button(true, SDL_BUTTON_LEFT, 1, 5, 6)});
    pump.CollectWindowMessages();
    pump.Post([&] { ++later; });
    // The frame loop's looks stop before the press and keep what is behind it.
    EXPECT_EQ(pump.DispatchPending(10), 1);
    EXPECT_FALSE(pump.PeekMsg());
    EXPECT_EQ(events, std::vector<std::string>{"move 0 0 5,6"});
    EXPECT_EQ(later, 0);
    // DoEvents holds nothing.
    EXPECT_EQ(pump.DoEvents(), 2);
    EXPECT_EQ(events.back(), "down 1 0 5,6");
    EXPECT_EQ(later, 1);
    // Nor does a look made inside a message (a send waiting for its connection).
    bool inside = false;
    // The look inside the posted task is not held, so it takes the pushed press.
    pump.Post([&] { inside = pump.PeekMsg(); });
    Push({Button(true, SDL_BUTTON_LEFT, 1, 7, 8)});
    EXPECT_TRUE(pump.PeekMsg());
    EXPECT_TRUE(inside);
    EXPECT_EQ(events.back(), "down 1 0 7,8");
    // Released, the press goes at the next look.
    Push({Button(true, SDL_BUTTON_LEFT, 1, 9, 9)});
    // With hold on, the frame loop dispatches nothing.
    EXPECT_EQ(pump.DispatchPending(10), 0);
    hold = false;
    EXPECT_EQ(pump.DispatchPending(10), 1);
    window->HoldMessage = nullptr;
}

TEST_F(WindowSystemTest, AStepOfAMessageHoldsAsTheLookThatDispatchedIt) {
    WindowThreadPump pump;
    window->HoldMessage = [&](uint32_t msg, int32_t, int32_t) { return msg == WM_LBUTTONDOWN; };
    struct Case {
        const char* name;
        // When true, the stepping message runs inside a DoEvents that a message of the frame
        // loop's look dispatched.
        bool insideAWait;  // the stepping message runs in a wait inside a message
        std::function<void()> look;
        bool pressGoes;
    } cases[] = {
        {"the frame loop's look", false, [&] { pump.PeekMsg(); }, false},
        {"the frame loop's share", false, [&] { pump.DispatchPending(10); }, false},
        {"a modal window's wait", false, [&] { pump.DoEvents(); }, true},
        {"a wait inside a message of the frame loop", true, [&] { pump.PeekMsg(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        events.clear();
        int stepped = -1;
        // The first posted task runs DoEvents, and the stepping task is then dispatched inside
        // that wait.
        if (c.insideAWait) pump.Post([&] { pump.DoEvents(); });
        // stepped records whether PeekMsgBetweenSteps found the held press and let it go.
        pump.Post([&] { stepped = pump.PeekMsgBetweenSteps() ? 1 : 0; });
        Push({Button(true, SDL_BUTTON_LEFT, 1, 5, 6)});
        pump.CollectWindowMessages();
        c.look();
        EXPECT_EQ(stepped, c.pressGoes ? 1 : 0);
        EXPECT_EQ(std::count(events.begin(), events.end(), "down 1 0 5,6"), c.pressGoes ? 1 : 0);
        pump.DoEvents();  // nothing left for the next case
    }
    window->HoldMessage = nullptr;
}

TEST_F(WindowSystemTest, PumpBoundsWaitingWindowMessagesAndLeavesTheRestInTheBus) {
    WindowThreadPump pump;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<int32_t> seen;
    WndProc standard = window->SetWindowProc([&](int32_t h, uint32_t msg, int32_t w, int32_t l) {
        // Each 0x7777 message's wParam is its index, collected to check count and order. Other
        // messages pass on unchanged.
        if (msg == 0x7777) seen.push_back(w);
        return CallWindowProc(standard, h, msg, w, l);
    });
    constexpr int kFlood = 3000;
    const size_t cap = WindowThreadPump::kMaxPendingWindowMessages;
    for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(bus->PostMessage(window->hWnd(), 0x7777, i, 0));
    pump.CollectWindowMessages();
    // Collecting stops at the cap. The rest of the 3000 stay in the bus.
    EXPECT_EQ(pump.PendingWindowMessages(), cap);
    // The player's input that does not fit is dropped and counted.
    Push({Key(true, SDLK_a, KMOD_NONE), Key(false, SDLK_a, KMOD_NONE)});
    pump.CollectWindowMessages();
    EXPECT_EQ(pump.PendingWindowMessages(), cap);
    // The two key events pushed while the queue is full are dropped and counted, and never reach
    // KeyDown, so events stays empty.
    EXPECT_EQ(pump.DroppedWindowMessages(), 2u);
    // A frame's share at a time; the bus's messages all come, in order.
    int rounds = 0;
    // Each call runs at most 256 messages. The pending queue refills from the bus without passing
    // the cap, for up to 100 rounds.
    while (seen.size() < kFlood && rounds++ < 100) {
        const int ran = pump.DispatchPending(256);
        EXPECT_LE(ran, 256);
        EXPECT_LE(pump.PendingWindowMessages(), cap);
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(kFlood));
    for (int i = 0; i < kFlood; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_EQ(pump.DroppedWindowMessages(), 2u);
    EXPECT_EQ(events, std::vector<std::string>{});
}

TEST_F(WindowSystemTest, WorkAreaLiesOnTheScreenAndTestsMaySetTheirOwn) {
    WindowSystem& system = WindowSystem::Get();
    const Rect real = system.WorkArea();
    EXPECT_GT(real.Width(), 0);
    EXPECT_LE(real.Right, system.ScreenWidth());
    EXPECT_LE(real.Bottom, system.ScreenHeight());
    // A test work area replaces the real one. An empty Rect restores the real one.
    system.SetWorkAreaForTests({0, 0, 1280, 984});
    EXPECT_EQ(system.WorkArea().Bottom, 984);
    system.SetWorkAreaForTests({});
    EXPECT_EQ(system.WorkArea().Bottom, real.Bottom);
}

}  // namespace
