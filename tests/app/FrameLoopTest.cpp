#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "ServerBurst.h"
#include "StartFixture.h"
#include "app/Mod_EngineOperLoop.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/TcpSocket.h"
#include "platform/TerminationRequest.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowThreadPump.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

class FrameLoop : public StartFixture {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        clock = std::make_shared<platform::FakeClock>(10000000);
        platform::Clock::Install(clock);
        bTrapError = true;
        // A hall window and a skin-change window without a rotation.
        FormTable.assign(3, FormInfo{});
        FormTable[2].ComboBoxs.push_back(std::make_shared<UI_clsComboBox>());
        FormIndexHall = 1;
        FormIndexPiFu = 2;
        lngLastSecTick = lngLastTenthTick = 0;
        bExitPending = false;
        iExitAction = 0;
    }
    // Asks for quitting at `at`, with the one-second duties last run at `last`.
    void RequestQuit(int64_t requested, int64_t lastRun) {
        bExitPending = true;
        lngExitTime = requested;
        iExitAction = 1;
        lngLastSecTick = lastRun;
    }
    std::shared_ptr<platform::FakeClock> clock;
};

TEST_F(FrameLoop, LimitFpsWaitsUntil25MsOfEngineTime) {
    struct Case {
        int64_t workMs, endsAfter;
    } cases[] = {{3, 25}, {0, 25}, {24, 25}, {25, 25}, {30, 30}};
    for (const auto& c : cases) {
        const int64_t start = clock->Millis();
        clock->Advance(c.workMs);
        LimitFPS(start);
        EXPECT_EQ(clock->Millis() - start, c.endsAfter) << "work " << c.workMs;
    }
}

TEST_F(FrameLoop, LimitFpsHandsOnWaitingServerMessagesInTheFramesRest) {
    initMSG();
    auto socket = std::make_shared<platform::FakeTcpSocket>();
    objNetWork.SetSocketControl(socket);
    objNetWork.ConnectEx("127.0.0.1", 9527, 0);
    int handed = 0;
    objNetWork.ReceiveMessage = [&](int16_t, int16_t, int16_t, int32_t, std::vector<std::string>&) {
        ++handed;
        clock->Advance(2);  // each message costs 2 ms
    };
    const std::vector<uint8_t> burst = SmallReplies(200);
    ASSERT_FALSE(burst.empty());
    socket->Arrive(burst);  // the first run takes 8 ms, the rest waits
    const int firstRun = handed;
    EXPECT_EQ(firstRun, static_cast<int>(NW_clsNetWork::kRunMs / 2));
    const int64_t start = clock->Millis();
    clock->Advance(3);  // the frame's own work
    LimitFPS(start);
    // The 22 ms left go to the waiting messages, a whole run past the frame's end at most.
    EXPECT_GE(handed - firstRun, 11);
    EXPECT_GE(clock->Millis() - start, 25);
    EXPECT_LE(clock->Millis() - start, 25 + NW_clsNetWork::kRunMs);
    EXPECT_TRUE(objNetWork.RunPending());
    objNetWork.ReceiveMessage = nullptr;
    objNetWork.SetSocketControl(nullptr);
    objNetWork.ConnectEx("127.0.0.1", 9527, 0);
    objNetWork.Disconnect();
}

TEST_F(FrameLoop, OneSecondDutiesRunOnlyAfterMoreThan1000Ms) {
    const int64_t t0 = clock->Millis();
    RequestQuit(t0 - 5000, t0);
    clock->Set(t0 + 1000);
    OneSecondsTimer();
    EXPECT_FALSE(bQuitGame);
    EXPECT_EQ(lngLastSecTick, t0);
    clock->Set(t0 + 1001);
    OneSecondsTimer();
    EXPECT_TRUE(bQuitGame);
    EXPECT_EQ(lngLastSecTick, t0 + 1001);
}

TEST_F(FrameLoop, HundredMsDutiesRunOnlyAfterMoreThan100Ms) {
    const int64_t t0 = clock->Millis();
    lngLastTenthTick = t0;
    clock->Set(t0 + 100);
    HundredMillisecondTimer();
    EXPECT_EQ(lngLastTenthTick, t0);
    clock->Set(t0 + 101);
    HundredMillisecondTimer();
    EXPECT_EQ(lngLastTenthTick, t0 + 101);
}

TEST_F(FrameLoop, DelayedExitActions) {
    const int64_t t0 = clock->Millis();
    // Quit: not before 2000 ms, never with a request time of 0.
    RequestQuit(t0 - 1999, 0);
    OneSecondsTimer();
    EXPECT_FALSE(bQuitGame);
    EXPECT_TRUE(bExitPending);
    RequestQuit(0, 0);
    OneSecondsTimer();
    EXPECT_FALSE(bQuitGame);
    EXPECT_TRUE(bExitPending);
    EXPECT_EQ(iExitAction, 1);
    bEngineReady = true;
    RequestQuit(t0 - 2000, 0);
    OneSecondsTimer();
    EXPECT_TRUE(bQuitGame);
    EXPECT_FALSE(bEngineReady);
    EXPECT_FALSE(bExitPending);
    EXPECT_EQ(iExitAction, 0);

    // Back to the login window.
    bQuitGame = false;
    bHallMode = true;
    platform::Window& main = frmMain.Window();
    main.SetCaption(" Lumvex");
    main.SetVisible(true);
    frmSplash.Form().Hide();
    frmSplash.Form().SetCaption("登陆");
    RequestQuit(t0 - 3000, 0);
    iExitAction = 2;
    OneSecondsTimer();
    EXPECT_FALSE(bQuitGame);
    EXPECT_FALSE(bHallMode);
    EXPECT_FALSE(main.Visible());
    EXPECT_EQ(main.Caption(), "大厅");
    EXPECT_TRUE(frmSplash.Visible());
    EXPECT_EQ(frmSplash.Form().Caption(), " Lumvex");
    EXPECT_FALSE(bExitPending);

    // Any other action does nothing but is used up.
    RequestQuit(t0 - 3000, 0);
    iExitAction = 7;
    bHallMode = true;
    OneSecondsTimer();
    EXPECT_FALSE(bQuitGame);
    EXPECT_TRUE(bHallMode);
    EXPECT_FALSE(bExitPending);
    EXPECT_EQ(iExitAction, 0);
}

TEST_F(FrameLoop, ChosenExitRunsAfter2000MsAlsoAcrossTheSigned32BitClockLimit) {
    // The exit question; the session layer's ExitRoom notes the clock.
    FormTable.emplace_back();
    FormIndexExitQuery = 3;
    HallHooks.ExitRoom = [](const std::string&) {
        bExitPending = true;
        lngExitTime = platform::Clock::Now();
    };
    const int64_t limit = int64_t{1} << 31;
    clock->Set(limit - 1000);
    FormTable[3].Form->Tag = "ExitRoom";
    bEngineReady = true;
    ExitQuery_ButtonClick(3, 1);
    ASSERT_TRUE(bExitPending);
    clock->Advance(1999);  // past 2^31
    lngLastSecTick = 0;
    OneSecondsTimer();
    EXPECT_FALSE(bQuitGame);
    EXPECT_TRUE(bExitPending);
    clock->Advance(1);
    lngLastSecTick = 0;
    OneSecondsTimer();
    EXPECT_TRUE(bQuitGame);
    EXPECT_FALSE(bExitPending);
}

TEST_F(FrameLoop, ATerminationLeavesAShownHallAsQuitDoesAndEndsTheLoopAtOnce) {
    // The exit question, open; the session layer's services recorded.
    FormTable.emplace_back();
    FormIndexExitQuery = 3;
    std::vector<std::string> calls;
    HallHooks.CurrentGameExe = [] { return std::string("game"); };
    HallHooks.TellGameExit = [&](const std::string& exe, int16_t kind, const std::string&) {
        calls.push_back("TellGameExit " + exe + " " + std::to_string(kind));
    };
    HallHooks.SaveUserSkin = [&] { calls.push_back("SaveUserSkin"); };
    HallHooks.SessionToken = [] { return std::string("tok"); };
    HallHooks.ExitRoom = [&](const std::string& token) { calls.push_back("ExitRoom " + token); };
    platform::CatchTerminationSignals();
    const struct Case {
        const char* what;
        bool hallMode, hallShown, pending;
        bool leaves;
    } cases[] = {
        {"the hall with the exit question open", true, true, false, true},
        {"the login window after a return", false, false, false, false},
        {"a login under way after a return", true, false, false, false},
        {"a leaving already chosen", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        bQuitGame = false;
        bEngineReady = true;
        bHallMode = c.hallMode;
        HallState = 2;
        bExitPending = c.pending;
        frmMain.Window().SetVisible(c.hallShown);
        FormTable[3].Form->Visible(true);
        FormTable[3].Form->Tag = "ExitRoom";
        ASSERT_EQ(raise(SIGTERM), 0);
        EndOnTermination();
        EXPECT_TRUE(bQuitGame);
        EXPECT_FALSE(bEngineReady);
        const std::vector<std::string> leaving = {"TellGameExit game 1", "SaveUserSkin", "ExitRoom tok"};
        EXPECT_EQ(calls, c.leaves ? leaving : std::vector<std::string>{});
        EXPECT_EQ(FormTable[3].Form->Visible(), !c.leaves);
        platform::ClearTerminationRequest();
    }

    // The loop itself: a termination (a logout's SIGTERM, a closed terminal's
    // SIGHUP) while a login pass waits ends it at the top of the next pass.
    // Unseen, the loop is ended after 2000 passes.
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        bQuitGame = false;
        bHallMode = false;
        int passes = 0;
        std::function<void()> count = [&] {
            if (++passes == 2000) bQuitGame = true;
            else pump->Post(count);
        };
        pump->Post([sig] { raise(sig); });
        pump->Post(count);
        GameLoop();
        EXPECT_TRUE(platform::TerminationRequested());
        EXPECT_LT(passes, 10);
        platform::ClearTerminationRequest();
    }
}

TEST_F(FrameLoop, HallBackgroundRotation) {
    lngBackgroundPeriod = 600000;
    UI_clsForm& hall = *FormTable[1].Form;
    UI_clsComboBox& combo = *FormTable[2].ComboBoxs[1];
    struct Case {
        std::string tag;
        int64_t sinceChange;
        std::string next;  // "" = unchanged
    } cases[] = {
        {"4", 600001, "2"}, {"2", 600001, "3"}, {"", 600001, "1"}, {"3", 600000, ""}, {"3", 10, ""},
    };
    for (const auto& c : cases) {
        hall.Tag = c.tag;
        combo.Tag = std::to_string(clock->Millis() - c.sinceChange);
        lngLastSecTick = 0;
        OneSecondsTimer();
        if (c.next.empty()) {
            EXPECT_EQ(hall.Tag, c.tag);
        } else {
            EXPECT_EQ(hall.Tag, c.next) << "after " << c.tag;
            EXPECT_EQ(combo.Tag, std::to_string(clock->Millis()));
        }
    }
    // No rotation chosen: the combo box's Tag is not above 0.
    hall.Tag = "2";
    combo.Tag = "";
    lngLastSecTick = 0;
    OneSecondsTimer();
    EXPECT_EQ(hall.Tag, "2");
}

TEST_F(FrameLoop, HallFrameTakesMessagesBetweenItsStepsAndAFrameShareAtItsEnd) {
    strDataDir = folder.str() + "/data/";
    ASSERT_TRUE(StartEngine());
    ASSERT_TRUE(engine::Device());
    // Each message notes what the frame has done so far; a quit asked long
    // ago shows that the one-second duties ran.
    RequestQuit(clock->Millis() - 5000, 0);
    objToolTip.text("tip");
    objToolTip.Visible = true;
    bMouseClick = true;
    struct Seen {
        bool tipShown, quitSet, clickLatched;
        int64_t frames;
    };
    std::vector<Seen> seen;
    const auto look = [&] { seen.push_back({objToolTip.Visible, bQuitGame, bMouseClick, engine::FramesPresented()}); };
    // More than a frame takes: the rest waits for the next frame.
    const int posted = kFrameMessageBudget + 50;
    for (int i = 0; i < posted; ++i) pump->Post(look);
    const int64_t frames = engine::FramesPresented();
    const int64_t start = clock->Millis();

    HallFrame();

    ASSERT_EQ(seen.size(), static_cast<size_t>(4 + kFrameMessageBudget));
    EXPECT_EQ(pump->Pending(), static_cast<size_t>(posted - 4 - kFrameMessageBudget));
    // First: before the tooltip reset and the duties.
    EXPECT_TRUE(seen[0].tipShown);
    EXPECT_FALSE(seen[0].quitSet);
    // Second: after the duties, before the render pass.
    EXPECT_FALSE(seen[1].tipShown);
    EXPECT_TRUE(seen[1].quitSet);
    EXPECT_TRUE(seen[1].clickLatched);
    // Third and fourth: inside the render pass, in the hall windows' dispatch.
    for (size_t k : {2u, 3u}) {
        EXPECT_TRUE(seen[k].clickLatched);
        EXPECT_EQ(seen[k].frames, frames);
    }
    // The frame's share: after the render pass, before the end of the frame.
    for (size_t k = 4; k < seen.size(); ++k) {
        ASSERT_FALSE(seen[k].clickLatched);
        ASSERT_EQ(seen[k].frames, frames);
    }
    EXPECT_EQ(engine::FramesPresented(), frames + 1);
    EXPECT_GE(clock->Millis() - start, kFrameMs);  // then the frame limit
    EXPECT_TRUE(objToolTip.text().empty());

    HallFrame();
    EXPECT_EQ(seen.size(), static_cast<size_t>(posted));
    EXPECT_EQ(engine::FramesPresented(), frames + 2);
    ShutdownEngine();
}

TEST_F(FrameLoop, AFloodOnTheWindowBusLeavesFramesComingAndTheHallAnswering) {
    // The real bus and window pump, in a namespace of this test's own.
    setenv("HALL_WINDOW_NAMESPACE", ("hall-flood-" + std::to_string(getpid())).c_str(), 1);
    auto realBus = std::make_shared<platform::UnixWindowMessageBus>();
    auto windowPump = std::make_shared<platform::WindowThreadPump>();
    platform::WindowMessageBus::Install(realBus);
    platform::MessagePump::Install(windowPump);
    strDataDir = folder.str() + "/data/";
    ASSERT_TRUE(StartEngine());
    const int32_t hall = frmMain.hWnd();
    constexpr uint32_t kProbe = 0x7FF0;
    int handled = 0;
    bool answered = false;
    platform::WndProc inner = frmMain.Window().SetWindowProc([&](int32_t h, uint32_t msg, int32_t w, int32_t l) {
        ++handled;
        answered = answered || msg == kProbe;
        return platform::CallWindowProc(inner, h, msg, w, l);
    });
    // Another process posts as fast as the bus takes it: heartbeats naming an
    // unknown window, progress of an unknown game, moves, unknown numbers.
    constexpr int kFlood = 20000;
    std::atomic<int> sent{0};
    std::atomic<bool> over{false};
    std::thread flooder([&] {
        platform::UnixWindowMessageBus out;
        const uint32_t kinds[] = {0x509, 0x502, platform::WM_MOUSEMOVE, 0x7777};
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i < kFlood && std::chrono::steady_clock::now() < giveUp; ++i) {
            const uint32_t msg = kinds[i % 4];
            const int32_t l = msg == platform::WM_MOUSEMOVE ? platform::MakeLParam(i % 500, i % 300) : 999999;
            while (!out.PostMessage(hall, msg, 4242, l) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            ++sent;
        }
        over = true;
    });
    int64_t floodFrames = 0;
    int most = 0;
    while (!over) {
        const int before = handled;
        const int64_t presented = engine::FramesPresented();
        HallFrame();
        ASSERT_EQ(engine::FramesPresented(), presented + 1);
        most = std::max(most, handled - before);
        ++floodFrames;
    }
    flooder.join();
    ASSERT_EQ(sent.load(), kFlood);
    EXPECT_LE(most, kFrameMessageBudget + 4);
    EXPECT_GT(floodFrames, 0);
    // After the flood a message waits only behind what the bounded queue held.
    ASSERT_TRUE(realBus->PostMessage(hall, kProbe, 0, 0));
    int frames = 0;
    while (!answered && frames < 1000) {
        HallFrame();
        ++frames;
    }
    EXPECT_TRUE(answered);
    EXPECT_LE(frames, static_cast<int>(platform::WindowThreadPump::kMaxPendingWindowMessages) / kFrameMessageBudget + 2);
    ShutdownEngine();
    unsetenv("HALL_WINDOW_NAMESPACE");
}

TEST_F(FrameLoop, UIRenderClearsTheClickLatchesEveryPass) {
    bMouseClick = bMouseDblClick = true;
    bMouseBtnDown = true;
    UIRender();
    EXPECT_FALSE(bMouseClick);
    EXPECT_FALSE(bMouseDblClick);
    EXPECT_TRUE(bMouseBtnDown);
}

TEST_F(FrameLoop, LoginPassWaitsBrieflyWhenNothingIsPending) {
    // The fake clock stands still; the pass's wait is real time.
    platform::Clock::Install(nullptr);
    // Nothing pending. Windows of earlier tests may still be torn down (their
    // web pages in other processes), whose traffic wakes a wait: the toolkit
    // first gets quiet for 50 ms, then of a few passes one waits the whole
    // time, and none long.
    for (int quiet = 0, rounds = 0; quiet < 10 && rounds < 200; ++rounds) {
        quiet = g_main_context_pending(nullptr) ? 0 : quiet + 1;
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
        g_usleep(5000);
    }
    int ran = 0;
    auto longest = std::chrono::steady_clock::duration::zero();
    for (int pass = 0; pass < 5 && longest < std::chrono::milliseconds(kLoginIdleWaitMs - 1); ++pass) {
        const auto t0 = std::chrono::steady_clock::now();
        LoginPass();
        const auto idle = std::chrono::steady_clock::now() - t0;
        EXPECT_LT(idle, std::chrono::milliseconds(500));
        longest = std::max(longest, idle);
    }
    EXPECT_GE(longest, std::chrono::milliseconds(kLoginIdleWaitMs - 1));
    pump->Post([&] { ++ran; });
    pump->Post([&] { ++ran; });
    LoginPass();
    EXPECT_EQ(ran, 2);  // every pending message, in one pass
}

}  // namespace
