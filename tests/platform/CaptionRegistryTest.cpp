/*
 * Tests that windows can be found and reached across processes. A caption registry maps exact
 * captions to window handles, and a message bus delivers posts to a window procedure through the
 * thread pump. A window counts as present only while a bus listens on its handle. Every test first
 * creates an OwnNamespace guard, which sets a per-test namespace in the environment. The
 * cross-process test starts a helper program that sits beside the test binary, and it judges the
 * outcome by the helper's exit status.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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
    // Builds the name from the process id and a per-process counter. For example, pid 4100 on its
    // third guard gives "hall-test-4100-3", so names differ across processes and across tests in
    // one process. The overwrite flag 1 replaces any namespace already set.
    OwnNamespace() {
        name_ = "hall-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter_);
        setenv("HALL_WINDOW_NAMESPACE", name_.c_str(), 1);
    }
    // Unsets the variable instead of restoring an earlier value, so an inner guard leaves no
    // namespace set when it ends.
    ~OwnNamespace() { unsetenv("HALL_WINDOW_NAMESPACE"); }

private:
    std::string name_;
    // Shared by every guard in the process and only ever increased, so names within one process
    // never repeat.
    static inline int counter_ = 0;
};

// Resolves the running executable through the /proc/self/exe link, so the folder is right whatever
// the working directory is; this relies on Linux procfs.
std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// Polls done every 5 ms until it holds or ms milliseconds pass. It checks once more after the
// deadline, so a condition that became true during the last sleep still counts.
bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace

// A separate bus object posts to the window's handle. WaitMsg then sees the pending message, and
// DoEvents dispatches it to the procedure set on the window.
TEST(WindowMessageBus, PostedMessageReachesTheWindowProcedureThroughThePump) {
    OwnNamespace ns;
    WindowThreadPump pump;
    Window* w = WindowSystem::Get().CreateWindow({"bus", 100, 100, true, false});
    ASSERT_NE(w, nullptr);
    std::vector<WindowMessage> got;
    // The lambda captures got by reference, so it must stop being called before got is destroyed.
    w->SetWindowProc([&](int32_t h, uint32_t msg, int32_t wp, int32_t lp) {
        got.push_back({h, msg, wp, lp});
        return 0;
    });
    UnixWindowMessageBus sender;
    EXPECT_TRUE(sender.PostMessage(w->hWnd(), 0x507, 12345, -2));
    // The handle one above the created window has no listener, so the post reports failure instead
    // of being queued.
    EXPECT_FALSE(sender.PostMessage(w->hWnd() + 1, 0x507, 1, 1));  // nobody listens there
    // Waits up to 1000 ms and returns true once a message is pending for this thread.
    EXPECT_TRUE(pump.WaitMsg(1000));
    pump.DoEvents();
    // Exactly one arrival shows that the failed post to the other handle reached no procedure
    // here.
    ASSERT_EQ(got.size(), 1u);
    // All four fields come through unchanged, including the negative lParam.
    EXPECT_EQ(got[0].hWnd, w->hWnd());
    EXPECT_EQ(got[0].msg, 0x507u);
    EXPECT_EQ(got[0].wParam, 12345);
    EXPECT_EQ(got[0].lParam, -2);
    // Clears the procedure before unloading, so no later dispatch can call into the lambda and its
    // dying vector.
    w->SetWindowProc(nullptr);
    w->Unload();
}

TEST(CaptionRegistry, FindsAWindowOfAnotherProcessAndRestoresIt) {
    OwnNamespace ns;
    UnixCaptionRegistry registry;
    // Nothing is registered yet in the fresh namespace. The leading space is part of the caption
    // being searched for.
    EXPECT_EQ(registry.FindWindow(" Lumvex"), 0);

    // The helper program sits beside this test program.
    const std::string helper = (ProgramFolder() / "caption_registry_child").string();
    LinuxProcessService processes;
    // Starts the helper with no arguments; a pid of zero or less means the start failed.
    const pid_t child = processes.Spawn(helper, {}, "");
    ASSERT_GT(child, 0);

    int32_t found = 0;
    // Waits up to ten seconds for the child to register its window. The lambda also stores the
    // handle in found, so it can be used after the wait.
    EXPECT_TRUE(WaitFor([&] { return (found = registry.FindWindow(" Lumvex")) != 0; }, 10000));
    EXPECT_EQ(registry.FindWindow("Lumvex"), 0);  // the caption must match exactly
    // Case is not folded either: a lower-case first letter finds nothing.
    EXPECT_EQ(registry.FindWindow(" lumvex"), 0);
    if (found) {
        // The handle found in the registry belongs to the child process, so this post crosses
        // processes; SC_RESTORE travels as the wParam of WM_SYSCOMMAND.
        EXPECT_TRUE(UnixWindowMessageBus().PostMessage(found, WM_SYSCOMMAND, SC_RESTORE, 0));
    } else {
        // If the window never appeared, the child is killed so waitpid cannot block forever; a
        // killed child then fails the WIFEXITED check.
        kill(child, SIGKILL);
    }
    // The child judges the restore: it exits with 0 only once its window was restored.
    int status = -1;
    // Reaps the child, which also means its process, and with it its window, is gone before the
    // final lookup.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Gone with its process.
    EXPECT_EQ(registry.FindWindow(" Lumvex"), 0);
}

// Registers handle 77 directly, without a window or process behind it.
TEST(CaptionRegistry, LongCaptionsAndRecaptioning) {
    OwnNamespace ns;
    UnixCaptionRegistry registry;
    const std::string longCaption(80, 'x');
    registry.Register(77, longCaption);
    EXPECT_EQ(registry.FindWindow(longCaption), 77);
    // This string differs from the stored caption only in its 80th character, so a match needs the
    // whole caption compared.
    EXPECT_EQ(registry.FindWindow(std::string(79, 'x') + "y"), 0);
    // Registering the same handle again replaces its caption instead of adding a second entry, so
    // the long caption no longer finds 77.
    registry.Register(77, "大厅");
    EXPECT_EQ(registry.FindWindow(longCaption), 0);
    // A multi-byte UTF-8 caption is stored and matched as given.
    EXPECT_EQ(registry.FindWindow("大厅"), 77);
    registry.Unregister(77);
    EXPECT_EQ(registry.FindWindow("大厅"), 0);
}

TEST(WindowMessageBus, DropsMessagesFromAnotherUsersProcess) {
    // Only root can switch to another uid, so the test skips itself otherwise.
    if (getuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    OwnNamespace ns;
    UnixWindowMessageBus bus;
    const int32_t hWnd = 4242;
    // Listens on a bare handle with no window. Listening has to start before the fork, so that the
    // child's post has a listener.
    bus.Listen(hWnd);
    // A child process that becomes "nobody" posts first, then we post ourselves.
    const pid_t child = fork();
    if (child == 0) {
        // The child exits 0 only if both the uid change and the post succeed. _exit skips the test
        // framework's exit handlers and destructors in the forked copy.
        const bool sent = setuid(65534) == 0 && UnixWindowMessageBus().PostMessage(hWnd, 0x507, 1, 1);
        _exit(sent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // This makes sure the other user's post really went out, so its absence below is the
    // receiver's doing and not a failed send.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's post did not go out";
    ASSERT_TRUE(UnixWindowMessageBus().PostMessage(hWnd, 0x509, 2, 2));
    std::vector<WindowMessage> got;
    // Both posts are pending by now, yet only the same-user message 0x509 is collected; the
    // earlier 0x507 post from the other uid is dropped.
    bus.Receive(got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, 0x509u);
    EXPECT_EQ(got[0].wParam, 2);
}

// WindowExists on a second bus object answers for a handle that another bus listens on. A
// neighbouring handle stays absent, and StopListening makes the handle vanish.
TEST(WindowMessageBus, AWindowExistsOnlyWhileItsSocketIsOpen) {
    OwnNamespace ns;
    UnixWindowMessageBus owner, other;
    const int32_t hWnd = 4243;
    EXPECT_FALSE(other.WindowExists(hWnd));
    owner.Listen(hWnd);
    EXPECT_TRUE(other.WindowExists(hWnd));
    EXPECT_FALSE(other.WindowExists(hWnd + 1));
    // A process that ends closes its sockets the same way.
    owner.StopListening(hWnd);
    EXPECT_FALSE(other.WindowExists(hWnd));
}
