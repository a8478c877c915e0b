/*
 * Tests for the main form on top of StartFixture. Loading it sets the caption and installs
 * SubWndProc in front of the saved default procedure. The hall's ::MainWindow() reaches the form
 * through MainWindowHook. Form_Resize rescales and sets a rounded region depending on window state
 * and engine readiness. WM_CLOSE is refused until bExitMain is set. SetUp resets the shared
 * globals that each test reads.
 */
#include "StartFixture.h"
#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "hall/windows/Mod_Form.h"
#include "platform/WindowSystem.h"

namespace {

// The resize test counts any sngScaleX other than the 0.5 set here as a recomputed scale.
class MainWindow : public StartFixture {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        bEngineReady = true;
        bFormSizeChanged = false;
        sngScaleX = sngScaleY = 0.5f;
    }
};

TEST_F(MainWindow, LoadSetsCaptionAndChainsSubWndProcBeforeTheDefault) {
    // With strCurServer empty, the loaded caption is expected to be empty too.
    strCurServer = "";
    platform::Window& w = frmMain.Window();
    EXPECT_EQ(w.Caption(), "");
    // A nonzero lngPrevWndProc shows that the procedure replaced by the subclass was kept for
    // chaining.
    ASSERT_TRUE(lngPrevWndProc);
    // A message travels SubWndProc -> the default procedure -> the form event.
    int keys = 0;
    w.Events.KeyDown = [&](int16_t& k, int16_t) { keys += k; };
    // Keys are summed, so one delivery gives 0x41; a doubled delivery would give 0x82 and fail.
    w.SendMessage(platform::WM_KEYDOWN, 0x41, 1);
    EXPECT_EQ(keys, 0x41);
}

TEST_F(MainWindow, HallReachesItThroughTheHookStartUpFills) {
    // Start-up filled the hook: the hall's first use loads frmMain itself.
    EXPECT_FALSE(frmMain.Loaded());
    // Qualified with ::, because inside the test body the plain name MainWindow refers to the
    // fixture class.
    platform::Window& reached = ::MainWindow();
    ASSERT_TRUE(frmMain.Loaded());
    EXPECT_EQ(&reached, &frmMain.Window());

    // Without the hook the hall's request is error 91, and nothing is loaded.
    frmMain.ResetForTests();
    // With the form unloaded and the hook cleared, the next call has no way to reach frmMain.
    MainWindowHook = nullptr;
    try {
        ::MainWindow();
        ADD_FAILURE() << "no error without the hook";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrObjectNotSet);
    }
    EXPECT_FALSE(frmMain.Loaded());
}

TEST_F(MainWindow, ResizeUpdatesScaleAndRecordsTheRoundedOutline) {
    platform::Window& w = frmMain.Window();
    // Window state 1 is minimised and 2 is maximised. Only the normal case is expected to rescale,
    // mark the size change and set a region.
    struct Case {
        const char* name;
        int16_t state;
        bool engineReady;
        bool scaled, marked, region;
    } cases[] = {
        {"minimised", 1, true, false, false, false},
        {"engine not ready", 0, false, false, false, false},
        {"maximised", 2, true, true, false, false},
        {"normal", 0, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts at 800 wide, so the expected scale is device width / 800: a 1024-wide
        // device gives 1.28.
        w.Move(0, 0, 800, 600);
        bEngineReady = c.engineReady;
        sngScaleX = sngScaleY = 0.5f;
        bFormSizeChanged = false;
        // TimesSet keeps counting across cases, so only growth from this snapshot counts as a new
        // region.
        const int32_t regions = w.Region().TimesSet;
        w.SetWindowState(c.state);  // raises Form_Resize
        frmMainForm::Form_Resize();
        EXPECT_EQ(sngScaleX != 0.5f, c.scaled);
        EXPECT_EQ(bFormSizeChanged, c.marked);
        EXPECT_EQ(w.Region().TimesSet > regions, c.region);
        if (c.scaled) {
            EXPECT_FLOAT_EQ(sngScaleX, static_cast<float>(JE_DeviceWidth()) / 800.0f);
        }
        if (c.region) {
            EXPECT_EQ(w.Region().Right, 800);
            // The outline is a rounded rectangle with 15 by 15 corner ellipses.
            EXPECT_EQ(w.Region().EllipseWidth, 15);
            EXPECT_EQ(w.Region().EllipseHeight, 15);
        }
        // Back to normal, so the next case's Move applies to a normal window.
        w.SetWindowState(0);
    }
}

TEST_F(MainWindow, CloseIsRefusedUntilShutdown) {
    platform::Window& w = frmMain.Window();
    struct Case {
        bool pending;
        int16_t hallState;
    } cases[] = {{true, 2}, {false, 0}, {false, 2}};
    for (const auto& c : cases) {
        bExitPending = c.pending;
        HallState = c.hallState;
        bExitMain = false;
        platform::WindowSystem::Get().DispatchMessage({w.hWnd(), platform::WM_CLOSE, 0, 0});
        EXPECT_FALSE(w.Destroyed());
    }
    // Only with bExitMain set does Unload succeed and destroy the window.
    bExitMain = true;
    EXPECT_TRUE(frmMain.Unload());
    EXPECT_TRUE(w.Destroyed());
    // The hall state and pending flag are globals, so they are cleared for later tests.
    HallState = 0;
    bExitPending = false;
}

}  // namespace
