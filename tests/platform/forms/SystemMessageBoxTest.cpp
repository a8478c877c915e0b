// The system message box closes on a termination request as OK would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/TerminationRequest.h"
#include "support/TempDir.h"

namespace {

// Processes any thread of this one started (the library shows the box from one).
std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> pids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (long pid = 0; children >> pid;) pids.push_back(static_cast<pid_t>(pid));
    }
    return pids;
}

TEST(SystemMessageBox, ATerminationRequestClosesTheBoxAsOkWould) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs an X display";
    // Where the X server has no core fonts the library's own X11 box fails
    // and it runs the desktop's dialog program instead: a stand-in for it
    // that stays up until killed, as a box stays up until OK.
    testing_support::TempDir dir;
    testing_support::WriteFileBytes(dir / "zenity", "#!/bin/sh\nexec sleep 600\n");
    ASSERT_EQ(chmod((dir / "zenity").c_str(), 0755), 0);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir.str() + ":" + path).c_str(), 1);
    struct RestorePath {
        std::string Path;
        ~RestorePath() { setenv("PATH", Path.c_str(), 1); }
    } restore{path};

    platform::CatchTerminationSignals();
    platform::ClearTerminationRequest();
    const auto before = ChildProcesses();
    const auto boxProcesses = [&before] {
        std::vector<pid_t> pids;
        for (const pid_t pid : ChildProcesses())
            if (std::find(before.begin(), before.end(), pid) == before.end()) pids.push_back(pid);
        return pids;
    };
    auto shown = std::async(std::launch::async, [] { platform::SdlMessageBox().Show("图片文件未找到！", "box"); });

    for (int i = 0; i < 1000 && boxProcesses().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(boxProcesses().empty()) << "no box came up";
    // Until the request the box stays.
    EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

    std::thread([] { kill(getpid(), SIGTERM); }).join();
    const bool returned = shown.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the box held the program after SIGTERM";
    EXPECT_TRUE(boxProcesses().empty()) << "box left open";
    // Without the mend: close the box as OK would, so the test ends.
    while (shown.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const pid_t pid : boxProcesses()) kill(pid, SIGKILL);
    platform::ClearTerminationRequest();
}

}  // namespace
