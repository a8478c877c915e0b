#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/CaptionRegistry.h"
#include "platform/ProcessService.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "platform/WindowThreadPump.h"

using namespace platform;

namespace {

// Each test works in a namespace of its own, so parallel runs never meet.
class OwnNamespace {
public:
    OwnNamespace() {
        name_ = "hall-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter_);
        setenv("HALL_WINDOW_NAMESPACE", name_.c_str(), 1);
    }
    ~OwnNamespace() { unsetenv("HALL_WINDOW_NAMESPACE"); }

private:
    std::string name_;
    static inline int counter_ = 0;
};

bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace

TEST(WindowMessageBus, PostedMessageReachesTheWindowProcedureThroughThePump) {
    OwnNamespace ns;
    WindowThreadPump pump;
    Window* w = WindowSystem::Get().CreateWindow({"bus", 100, 100, true, false});
    ASSERT_NE(w, nullptr);
    std::vector<WindowMessage> got;
    w->SetWindowProc([&](int32_t h, uint32_t msg, int32_t wp, int32_t lp) {
        got.push_back({h, msg, wp, lp});
        return 0;
    });
    UnixWindowMessageBus sender;
    EXPECT_TRUE(sender.PostMessage(w->hWnd(), 0x507, 12345, -2));
    EXPECT_FALSE(sender.PostMessage(w->hWnd() + 1, 0x507, 1, 1));  // nobody listens there
    EXPECT_TRUE(pump.WaitMsg(1000));
    pump.DoEvents();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hWnd, w->hWnd());
    EXPECT_EQ(got[0].msg, 0x507u);
    EXPECT_EQ(got[0].wParam, 12345);
    EXPECT_EQ(got[0].lParam, -2);
    w->SetWindowProc(nullptr);
    w->Unload();
}

// The other process of the test below: shows a minimised " Lumvex" window and
// passes once something restored it.
TEST(CaptionRegistryChild, WaitsToBeRestored) {
    if (!std::getenv("HALL_CAPTION_CHILD")) GTEST_SKIP() << "runs only as the child of the test below";
    WindowThreadPump pump;
    Window* w = WindowSystem::Get().CreateWindow({"", 200, 100, true, false});
    ASSERT_NE(w, nullptr);
    w->SetVisible(true);
    w->SetWindowState(1);
    w->SetCaption(" Lumvex");  // findable only once minimised
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (w->WindowState() == 1 && std::chrono::steady_clock::now() < end) {
        pump.WaitMsg(20);
        pump.DoEvents();
    }
    EXPECT_EQ(w->WindowState(), 0);
}

TEST(CaptionRegistry, FindsAWindowOfAnotherProcessAndRestoresIt) {
    OwnNamespace ns;
    UnixCaptionRegistry registry;
    EXPECT_EQ(registry.FindWindow(" Lumvex"), 0);

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    setenv("HALL_CAPTION_CHILD", "1", 1);
    LinuxProcessService processes;
    const pid_t child = processes.Spawn(std::string(self, static_cast<size_t>(n)),
                                        {"--gtest_filter=CaptionRegistryChild.WaitsToBeRestored"}, "");
    unsetenv("HALL_CAPTION_CHILD");
    ASSERT_GT(child, 0);

    int32_t found = 0;
    EXPECT_TRUE(WaitFor([&] { return (found = registry.FindWindow(" Lumvex")) != 0; }, 10000));
    EXPECT_EQ(registry.FindWindow("Lumvex"), 0);  // the caption must match exactly
    EXPECT_EQ(registry.FindWindow(" lumvex"), 0);
    if (found) {
        UnixWindowMessageBus bus;
        EXPECT_TRUE(bus.PostMessage(found, WM_SYSCOMMAND, SC_RESTORE, 0));
        EXPECT_TRUE(SetForegroundWindow(found));
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Gone with its process.
    EXPECT_EQ(registry.FindWindow(" Lumvex"), 0);
}

TEST(CaptionRegistry, LongCaptionsAndRecaptioning) {
    OwnNamespace ns;
    UnixCaptionRegistry registry;
    const std::string longCaption(80, 'x');
    registry.Register(77, longCaption);
    EXPECT_EQ(registry.FindWindow(longCaption), 77);
    EXPECT_EQ(registry.FindWindow(std::string(79, 'x') + "y"), 0);
    registry.Register(77, "大厅");
    EXPECT_EQ(registry.FindWindow(longCaption), 0);
    EXPECT_EQ(registry.FindWindow("大厅"), 77);
    registry.Unregister(77);
    EXPECT_EQ(registry.FindWindow("大厅"), 0);
}

TEST(WindowMessageBus, DropsMessagesFromAnotherUsersProcess) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    OwnNamespace ns;
    UnixWindowMessageBus bus;
    const int32_t hWnd = 4242;
    bus.Listen(hWnd);
    // A child process that becomes "nobody" posts first, then we post ourselves.
    const pid_t child = fork();
    if (child == 0) {
        const bool sent = setuid(65534) == 0 && UnixWindowMessageBus().PostMessage(hWnd, 0x507, 1, 1);
        _exit(sent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's post did not go out";
    ASSERT_TRUE(UnixWindowMessageBus().PostMessage(hWnd, 0x509, 2, 2));
    std::vector<WindowMessage> got;
    bus.Receive(got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, 0x509u);
    EXPECT_EQ(got[0].wParam, 2);
}
