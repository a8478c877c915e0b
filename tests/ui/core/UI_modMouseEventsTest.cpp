// The main-window hook: Enter and Esc key-ups only after their key-down,
// wheel notches into UIState (never passed on), and size requests.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CaptionRegistry.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modMouseEvents.h"

using namespace platform;

namespace {

// Each test starts with a cleared UIState, fake message bus and caption registry, a 320 × 200
// window, and the hook in front of the window's procedure.
class WindowHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        UIState = UIStateType{};
        WindowMessageBus::Install(std::make_shared<FakeWindowMessageBus>());
        CaptionRegistry::Install(std::make_shared<FakeCaptionRegistry>());
        window = WindowSystem::Get().CreateWindow({"main", 320, 200, true, false});
        ASSERT_NE(window, nullptr);
        // The window's own procedure, which the hook goes in front of.
        window->SetWindowProc([this](int32_t, uint32_t msg, int32_t wParam, int32_t) {
            seen.push_back(Name(msg, wParam));
            return 7;
        });
        // The hook is installed after the procedure, so it sits in front of it.
        HookWindow(window->hWnd());
    }
    void TearDown() override {
        if (window) {
            // The hook is removed before the procedure is cleared and the window unloaded.
            UnhookWindow(window->hWnd());
            window->SetWindowProc(nullptr);
            window->Unload();
        }
        WindowMessageBus::Install(nullptr);
        CaptionRegistry::Install(nullptr);
        UIState = UIStateType{};
    }
    // Renders a message as "down N", "up N" or "msg N" for comparison with the expected lists.
    static std::string Name(uint32_t msg, int32_t wParam) {
        const char* kind = msg == WM_KEYDOWN ? "down " : msg == WM_KEYUP ? "up " : "msg ";
        return kind + std::to_string(wParam);
    }
    int32_t Send(uint32_t msg, int32_t wParam, int32_t lParam = 0) { return window->SendMessage(msg, wParam, lParam); }

    Window* window = nullptr;
    std::vector<std::string> seen;
};

TEST_F(WindowHookTest, EnterAndEscKeyUpsPassOnlyAfterTheirKeyDown) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int32_t>> sent;
        std::vector<std::string> passed;
    };
    // A key-up of 13 or 27 passes only when its own key-down was seen first. A key-up of any other
    // key passes and clears both latches, so the later release of 13 is swallowed.
    const Case cases[] = {
        {"Enter pressed elsewhere, released here", {{WM_KEYUP, 13}}, {}},
        {"Esc pressed elsewhere, released here", {{WM_KEYUP, 27}}, {}},
        {"Esc down and up", {{WM_KEYDOWN, 27}, {WM_KEYUP, 27}}, {"down 27", "up 27"}},
        {"another key-up clears both latches",
         {{WM_KEYDOWN, 13}, {WM_KEYDOWN, 65}, {WM_KEYUP, 65}, {WM_KEYUP, 13}},
         {"down 13", "down 65", "up 65"}},
        {"other key-ups always pass", {{WM_KEYUP, 65}}, {"up 65"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        // The latches are cleared before each case so no case inherits another's key-down.
        UIState.EnterDown = UIState.EscDown = false;
        for (auto [msg, key] : c.sent) Send(msg, key);
        EXPECT_EQ(seen, c.passed);
        EXPECT_FALSE(UIState.EnterDown);
        EXPECT_FALSE(UIState.EscDown);
    }
    // A passed message returns the window's result, a swallowed one 0.
    EXPECT_EQ(Send(WM_KEYDOWN, 13), 7);
    EXPECT_EQ(Send(WM_KEYUP, 13), 7);
    EXPECT_EQ(Send(WM_KEYUP, 13), 0);
}

TEST_F(WindowHookTest, WheelNotchesSetTheWheelFieldsAndAreNotPassedOn) {
    window->Move(0, 0, 320, 200);
    int left = 0, top = 0;
    SDL_GetWindowPosition(window->Sdl(), &left, &top);
    // The window position is read so the test can send screen coordinates that the hook makes
    // window-relative: (left - 5, top + 100) gives (-5, 100).
    seen.clear();  // the move's own messages

    // Towards the user, Shift held, at screen (left - 5, top + 100).
    EXPECT_EQ(Send(WM_MOUSEWHEEL, MakeLParam(MK_SHIFT, -120), MakeLParam(left - 5, top + 100)), 0);
    EXPECT_TRUE(UIState.MouseWheel);
    EXPECT_TRUE(UIState.WheelWay);
    EXPECT_EQ(UIState.WheelX, -5);
    EXPECT_EQ(UIState.WheelY, 100);
    EXPECT_EQ(UIState.WheelKeys, MK_SHIFT);

    // Away from the user: only the direction of the last notch is kept.
    Send(WM_MOUSEWHEEL, MakeLParam(0, 240), MakeLParam(left + 3, top + 4));
    EXPECT_FALSE(UIState.WheelWay);
    EXPECT_EQ(UIState.WheelX, 3);
    EXPECT_TRUE(seen.empty());

    // The notch lasts until the end of the frame.
    UIDevice = Direct3DDevice8::CreateOffscreen(8, 8);
    objUIInit.BeginRender();
    objUIInit.EndRender();
    UIDevice.reset();
    EXPECT_FALSE(objUIInit.bMouseWheel());
    EXPECT_EQ(UIState.WheelY, 0);
    EXPECT_EQ(UIState.WheelX, 3);
}

TEST_F(WindowHookTest, SizeRequestsGetTheLimitsOnceSetAndAreNeverPassedOn) {
    MINMAXINFO info;
    info.MinTrackSizeX = 11;
    info.MaxTrackSizeX = 22;
    // The MINMAXINFO is passed through a 32-bit parameter; the handle is released once the test is
    // done with it.
    const int32_t param = MinMaxInfoParam(&info);
    // With no limits set, the request is answered with 0 and its fields are left alone.
    EXPECT_EQ(Send(WM_GETMINMAXINFO, 0, param), 0);
    EXPECT_EQ(info.MinTrackSizeX, 11);
    EXPECT_EQ(info.MaxTrackSizeX, 22);

    WindowSystem::Get().SetScreenSizeForTests(1920, 1080);
    // The zero maximums are answered with the screen size, 1920 × 1080.
    SetWindowSizeLimits(window->hWnd(), 800, 600, 0, 0);
    EXPECT_EQ(Send(WM_GETMINMAXINFO, 0, param), 0);
    EXPECT_EQ(info.MinTrackSizeX, 800);
    EXPECT_EQ(info.MinTrackSizeY, 600);
    EXPECT_EQ(info.MaxTrackSizeX, 1920);
    EXPECT_EQ(info.MaxTrackSizeY, 1080);
    // The window itself keeps to them.
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window->Sdl(), &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{800, 600}));
    SDL_GetWindowMaximumSize(window->Sdl(), &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{1920, 1080}));

    // Clearing puts back the procedure the second hook replaced (the hook
    // itself), so the limits stay in force.
    ClearWindowSizeLimits(window->hWnd());
    info = MINMAXINFO{};
    Send(WM_GETMINMAXINFO, 0, param);
    EXPECT_EQ(info.MinTrackSizeX, 800);
    EXPECT_TRUE(seen.empty());
    ReleaseMinMaxInfoParam(param);
    // The screen size set for the test is put back.
    WindowSystem::Get().SetScreenSizeForTests(0, 0);
}

TEST_F(WindowHookTest, UnhookingGivesTheWindowItsOwnProcedureBack) {
    UnhookWindow(window->hWnd());
    // Without the hook, a key-up of 13 with no key-down reaches the window.
    EXPECT_EQ(Send(WM_KEYUP, 13), 7);
    // The wheel message reaches the window instead of setting MouseWheel.
    EXPECT_EQ(Send(WM_MOUSEWHEEL, MakeLParam(0, -120), 0), 7);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(UIState.MouseWheel);
    // Re-hooking gives TearDown's unhook a hook to remove.
    HookWindow(window->hWnd());
}

TEST(WordTest, HighAndLowWordsAreSigned) {
    // The words are read as signed 16-bit values, so -120 and -5 come back negative.
    EXPECT_EQ(GetHiWord(MakeLParam(5, -120)), -120);
    EXPECT_EQ(GetLoWord(MakeLParam(-5, 100)), -5);
    // 0x7FFF is the largest positive high word.
    EXPECT_EQ(GetHiWord(static_cast<int32_t>(0x7FFF0000)), 32767);
}

}  // namespace
