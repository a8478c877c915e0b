/*
 * Drives the program from GameLoop until bQuitGame. Each pass first checks for a termination
 * request, then runs either a hall frame or a login pass according to bHallMode. Every step is
 * wrapped in TrapStep, so a failing step is logged and the pass goes on with the next step. The
 * one-second and 100-ms duties gate themselves on lngLastSecTick and lngLastTenthTick, measured on
 * the platform clock. Frame length is measured in engine time, rounded to whole units.
 */
#include "app/Mod_EngineOperLoop.h"

#include <cmath>

#include "app/Mod_ConnWatch.h"
#include "app/Mod_ControlRender.h"
#include "app/Mod_DownloadWatch.h"
#include "app/frmMain.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomRegist.h"
#include "hall/login/frmSplash.h"
#include "hall/rooms/Mod_LoadDown.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/windows/HallBackground.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/MessagePump.h"
#include "platform/TerminationRequest.h"
#include "ui/core/UI_clsInit.h"
#include "ui/richtext/UI_clsToolTip.h"

int64_t lngLastSecTick = 0;
int64_t lngLastTenthTick = 0;

namespace {

// Registered during static initialisation; an app-layer reset zeroes both gates, so each duty's
// interval is measured from zero again.
const bool kStateReset = RegisterStateReset(StateLayer::App, [] { lngLastSecTick = lngLastTenthTick = 0; });

constexpr const char* kModule = "Mod_EngineOper";

// Rounds half to even: 1234.5 gives 1234 and 1235.5 gives 1236.
int64_t EngineNow() { return static_cast<int64_t>(num::RoundHalfEven(JE_GetEngineTime())); }

}  // namespace

void GameLoop() {
    TrapStep("GameLoop", kModule, [] {
        platform::Window& main = frmMain.Window();
        if (main.Visible()) main.SetForeground();
        if (frmSplash.Visible()) {
            frmSplash.Tag.assign(1, '1');
            frmSplash.Form().SetForeground();
        }
    });
    for (;;) {
        // Checked before bQuitGame because EndOnTermination sets that flag, so a request seen here
        // ends the loop in this same pass.
        if (platform::TerminationRequested()) EndOnTermination();
        if (bQuitGame) return;
        if (bHallMode) HallFrame();
        else LoginPass();
    }
}

void EndOnTermination() {
    // Not when the hall is hidden (the login window's turn) or already left.
    if (bHallMode && HallState == 2 && !bExitPending && frmMain.Window().Visible())
        TrapStep("EndOnTermination", kModule, LeaveHallWithoutAsking);
    bQuitGame = true;
    bEngineReady = false;
}

void HallFrame() {
    auto step = [](FunctionRef<void()> fn) { TrapStep("GameLoop", kModule, fn); };
    int64_t frameStart = 0;
    step(PeekMsg);
    step([&] { frameStart = EngineNow(); });
    step([] {
        // The tooltip starts each frame empty and hidden; UIRender draws it only if something made
        // it visible again in between.
        objToolTip.text("");
        objToolTip.Visible = false;
    });
    step(OneSecondsTimer);
    step(HundredMillisecondTimer);
    step(ConnectRoom);
    step(PeekMsg);
    step(UIRender);
    step(PumpFrameMessages);
    step([] { JE_EndRender(); });
    step([&] { LimitFPS(frameStart); });
}

void LoginPass() {
    auto step = [](FunctionRef<void()> fn) { TrapStep("GameLoop", kModule, fn); };
    step(RegistConnectRoom);
    step(LoginModeConnectionWatch);
    step([] {
        auto& pump = platform::MessagePump::Current();
        // Nothing pending: wait for the next message, but not for long, so
        // the registration connection keeps its pace.
        pump.WaitMsg(kLoginIdleWaitMs);
        pump.DoEvents();
    });
}

void PeekMsg() { platform::MessagePump::Current().PeekMsg(); }

void PumpFrameMessages() { platform::MessagePump::Current().DispatchPending(kFrameMessageBudget); }

void LimitFPS(int64_t frameStart) {
    // Server messages still waiting take what is left of the frame, a bounded
    // run at a time; otherwise it is slept in one wait: a wait per millisecond
    // woke the processor a thousand times a second in a hall at rest.
    for (int64_t elapsed = EngineNow() - frameStart; elapsed < kFrameMs; elapsed = EngineNow() - frameStart) {
        if (!objNetWork.ContinueReceive()) platform::Clock::Current().SleepMillis(kFrameMs - elapsed);
    }
}

void UIRender() {
    auto step = [](FunctionRef<void()> fn) { TrapStep("UIRender", kModule, fn); };
    // The pointer as the handlers left it (the dispatch clamps it in place).
    const int32_t x = lngMouseX, y = lngMouseY;
    step([] { objUIInit.BeginRender(); });
    step([] { ControlRender(lngMouseX, lngMouseY, bMouseClick, bMouseBtnDown); });
    step([] { DispatchUIEvents(lngMouseX, lngMouseY); });
    step([] {
        if (objToolTip.Visible) objToolTip.Render();
    });
    step([] { objUIInit.EndRender(); });
    // Click and double-click last one frame only. They are cleared even when a step above threw,
    // since TrapStep catches it.
    bMouseClick = false;
    bMouseDblClick = false;
    frmMainForm::PassesSawPointer(x, y);
}

void SceneClick(float, float, int16_t, int16_t) {}

void OneSecondsTimer() {
    const int64_t t = platform::Clock::Now();
    // Runs strictly after 1000 ms. The gate is stamped at the end with the time read here at the
    // start, so a slow run does not push the next run later.
    if (t - lngLastSecTick <= 1000) return;
    auto step = [](FunctionRef<void()> fn) { TrapStep("OneSecondsTimer", kModule, fn); };

    step(TimedBackgroundChange);
    step(CheckLoadDown);
    step([] {
        // A pending exit acts once lngExitTime is set and 2000 ms have passed since it. Action 1
        // ends the loop, action 2 hides the hall and returns to the login window, and any other
        // value just clears the request.
        if (!(bExitPending && platform::Clock::Now() - lngExitTime >= 2000 && lngExitTime > 0)) return;
        switch (iExitAction) {
            case 1:
                bQuitGame = true;
                bEngineReady = false;
                break;
            case 2: {
                platform::Window& main = frmMain.Window();
                main.SetVisible(false);
                main.SetCaption("大厅");
                forms::Form& splash = frmSplash.Form();
                splash.Show();
                splash.SetCaption(" Lumvex");
                bHallMode = false;
                break;
            }
            default:
                break;
        }
        iExitAction = 0;
        bExitPending = false;
    });
    lngLastSecTick = t;
}

void HundredMillisecondTimer() {
    // Unlike the one-second gate, this gate is stamped with a fresh clock read after the duties,
    // so the next 100 ms count from their end.
    if (platform::Clock::Now() - lngLastTenthTick <= 100) return;
    auto step = [](FunctionRef<void()> fn) { TrapStep("HundredMillisecondTimer", kModule, fn); };
    step(UpdateCheckPrize);
    step([] {
        // The download question answers itself after 10 seconds.
        if (FormIndexLoadDownQuery <= 0) return;
        const FormInfo& query = At(FormTable, FormIndexLoadDownQuery);
        if (!query.Form->Visible()) return;
        // Button 1's Tag holds the clock time the question was shown, and 0 means no timer.
        // Example: shown at 50000, the question is answered with 3 on the first tick at or after
        // 60000.
        const double shown = num::Val(At(query.Buttons, 1)->Tag);
        if (shown > 0 && static_cast<double>(platform::Clock::Now()) - shown >= 10000) loadDownQuery_ButtonClick(3);
    });
    step(HallConnectionWatch);
    lngLastTenthTick = platform::Clock::Now();
}
