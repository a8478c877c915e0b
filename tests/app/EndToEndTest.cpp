// The real executable, started headless in a prepared program folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/clsIniFile.h"
#include "platform/CaptionRegistry.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Resolves the build folder from the running test binary's own link in /proc, so it works only on
// Linux; for example, /b/tests/test_app becomes /b after the two parent_path calls.
fs::path BuildDir() {
    // tests/test_app sits one folder below the build folder.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Each test gets a fresh TempDir as the program folder, holding a copy of the hall and the
// launcher, and a window namespace of its own; every forked child is recorded so TearDown can end
// the ones still alive.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The namespace is set before any child is forked, so every started program inherits it
        // through the environment that execv passes on.
        ns_ = "hall-e2e-" + std::to_string(getpid());
        setenv("HALL_WINDOW_NAMESPACE", ns_.c_str(), 1);
        // The copied hall's name carries the test's pid, and the refusal texts checked below must
        // contain this name followed by ".exe".
        hallName = "hall-" + std::to_string(getpid());
        // copy_file fails when the target already exists, which is why the folder must be fresh
        // for each test.
        fs::copy_file(BuildDir() / "hall", folder / hallName);
        fs::copy_file(BuildDir() / "tools/launch/launch.exe", folder / "launch.exe");
        fs::permissions(folder / hallName, fs::perms::owner_all, fs::perm_options::add);
        // The version 2.3.4 written here matches the "2.3.4" argument that the tests pass when
        // they start the hall directly.
        testing_support::WriteFileBytes(folder / "ver.ini", "[ver]\r\nver=2.3.4\r\n");
        testing_support::WriteFileBytes(folder / "setting.ini", "[server]\r\nnum=1\r\nip1=127.0.0.1\r\n");
        // The data folder holds no font files, which is what makes the hall report missing fonts
        // in the first test.
        fs::create_directories(folder / "data");
    }
    void TearDown() override {
        for (pid_t pid : started_) {
            // A return of 0 from WNOHANG means the child still runs, so it is killed and then
            // collected. Children that already ended are collected by this check itself. Children
            // already collected by WaitExit make waitpid return -1, and they are skipped.
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        unsetenv("HALL_WINDOW_NAMESPACE");
    }

    // Starts a program of the folder headless; its standard error goes to errFile.
    pid_t Start(const std::string& program, const std::vector<std::string>& args, const std::string& errFile) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The file is truncated on each start, so a reused name such as "a.err" holds only the
            // latest run. If the open fails, standard error stays as it was.
            const int fd = open((folder / errFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) dup2(fd, 2);
            // Status 126 (chdir failed) and 127 (execv failed, below) keep these start failures
            // apart from the 0 and 1 that the tests expect. _exit keeps the forked copy of the
            // test from running its exit handlers.
            if (chdir(folder.str().c_str()) != 0) _exit(126);
            // HOME points into the folder, so the hall's Path.ini is written under
            // folder/home/Documents, which the first test then reads.
            setenv("HOME", (folder.str() + "/home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder.str() + "/home/.config").c_str(), 1);
            unsetenv("XDG_DOCUMENTS_DIR");
            // The dummy SDL video and audio drivers, with software rendering, let the real program
            // run with no display or sound device.
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            std::vector<std::string> all{program};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            // The char pointers stay valid because `all` lives until execv replaces the process.
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv((folder / program).c_str(), argv.data());
            _exit(127);
        }
        started_.push_back(pid);
        return pid;
    }
    // Exit code, or -1 when it did not end within the time.
    int WaitExit(pid_t pid, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        for (;;) {  // looks at least once, also with no time to wait
            // A death by signal maps to 128 plus the signal number, so it can never equal a normal
            // exit of 0 or 1. A pid that an earlier call already collected is not found again, so
            // the loop runs until the time is up and returns -1.
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Polls this process's caption registry every 10 ms for the title " Lumvex" (with its leading
    // space). It returns that window's handle, or 0 when the time runs out, since a handle of 0
    // counts as not found.
    int32_t WaitForLoginWindow(int ms) {
        platform::UnixCaptionRegistry registry;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (int32_t h = registry.FindWindow(" Lumvex")) return h;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    std::string Err(const std::string& file) { return testing_support::ReadFileBytes(folder / file); }
    // Each hall run leaves one subfolder under log/Hall. The error_code makes a missing log/Hall
    // yield an empty list instead of throwing.
    std::vector<fs::path> RunFolders() {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder / "log/Hall", ec))
            if (e.is_directory()) out.push_back(e.path());
        return out;
    }

    testing_support::TempDir folder;
    std::string hallName;
    std::string ns_;
    std::vector<pid_t> started_;
};

// Here the launcher, given --hall and the copy's name, brings up the hall. The launcher's own exit
// status then shows how the hall ended.
TEST_F(EndToEnd, StartsThroughTheLauncherAndQuitsWhenTheLoginWindowCloses) {
    const pid_t launcher = Start("launch.exe", {"--hall", hallName}, "launch.err");
    const int32_t login = WaitForLoginWindow(60000);
    ASSERT_NE(login, 0) << Err("launch.err");
    // The folder holds no font files: the hall tells so, in a message box that
    // bears the program's title, after its login window shows.
    const std::string fonts = "Lumvex: 字体文件未找到！";
    // The font message may appear some time after the login window, so the launcher's error file
    // is read again every 10 ms for up to 60 s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Err("launch.err").find(fonts) == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(Err("launch.err").find(fonts), std::string::npos) << Err("launch.err");
    // A wait of 0 checks just once, so a result of -1 here means the launcher had not yet ended.
    EXPECT_EQ(WaitExit(launcher, 0), -1);  // still running

    // The close request the system sends when the player closes the window.
    platform::UnixWindowMessageBus bus;
    ASSERT_TRUE(bus.PostMessage(login, platform::WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitExit(launcher, 60000), 0) << Err("launch.err");

    const auto runs = RunFolders();
    ASSERT_EQ(runs.size(), 1u);
    // Run folder names are only required to contain an underscore.
    EXPECT_NE(runs[0].filename().string().find('_'), std::string::npos);
    clsIniFile path;
    // GamePath must name the program folder itself, and it is read from the Path.ini under the
    // fake HOME set in Start.
    path.INIFileName(folder.str() + "/home/Documents/Pellora/Path.ini");
    EXPECT_EQ(path.GetIniKey("Path", "GamePath"), folder.str());
}

// The hall is started afresh for each signal. The run-folder count rising by one each time,
// together with exit status 0 instead of 128 plus the signal, shows a normal shutdown.
TEST_F(EndToEnd, TerminationSignalClosesLikeTheWindow) {
    size_t runs = 0;
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const pid_t hall = Start(hallName, {"2.3.4"}, "hall.err");
        ASSERT_NE(WaitForLoginWindow(60000), 0) << Err("hall.err");
        // The signal is sent only once the login window exists.
        kill(hall, sig);
        EXPECT_EQ(WaitExit(hall, 60000), 0) << Err("hall.err");
        EXPECT_EQ(RunFolders().size(), ++runs);
    }
}

TEST_F(EndToEnd, ASecondInstanceIsRefused) {
    const pid_t first = Start(hallName, {"2.3.4"}, "first.err");
    const int32_t login = WaitForLoginWindow(60000);
    ASSERT_NE(login, 0) << Err("first.err");

    // The same executable: refused by the instance lock, with status 1.
    const pid_t second = Start(hallName, {"2.3.4"}, "second.err");
    EXPECT_EQ(WaitExit(second, 60000), 1);
    EXPECT_NE(Err("second.err").find("大厅 " + hallName + ".exe已启动！"), std::string::npos) << Err("second.err");

    // A copy under another name: found by its window caption.
    fs::copy_file(folder / hallName, folder / (hallName + "b"));
    const pid_t third = Start(hallName + "b", {"2.3.4"}, "third.err");
    EXPECT_EQ(WaitExit(third, 60000), 1);
    EXPECT_NE(Err("third.err").find(" Lumvex 已启动！"), std::string::npos) << Err("third.err");

    // Neither refused copy started a run; the first one is still there.
    EXPECT_EQ(RunFolders().size(), 1u);
    EXPECT_EQ(WaitExit(first, 0), -1);
    // Closing the first instance's login window must end it with status 0.
    platform::UnixWindowMessageBus().PostMessage(login, platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(first, 60000), 0);
}

// Twenty rounds give the race between two near-simultaneous starts many chances to let both copies
// run, or neither.
TEST_F(EndToEnd, OfTwoCopiesStartedTogetherExactlyOneRuns) {
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t copies[2] = {Start(hallName, {"2.3.4"}, "a.err"), Start(hallName, {"2.3.4"}, "b.err")};
        const char* errs[2] = {"a.err", "b.err"};
        // The refused copy ends with status 1; the other keeps running.
        int refused = -1, status = -1;
        // The limit counts only the 10 ms sleeps, not wall time, so the whole poll can take longer
        // than 60 s. The first copy found ended is taken as the refused one, and its status is
        // kept.
        for (int waited = 0; refused < 0 && waited < 60000; waited += 10) {
            for (int k = 0; k < 2 && refused < 0; ++k)
                if ((status = WaitExit(copies[k], 0)) != -1) refused = k;
            if (refused < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(refused, 0) << "neither copy was refused";
        EXPECT_EQ(status, 1);
        EXPECT_NE(Err(errs[refused]).find("大厅 " + hallName + ".exe已启动！"), std::string::npos) << Err(errs[refused]);
        const pid_t runner = copies[1 - refused];
        // By now the refused copy has ended, so the only login window left belongs to the runner.
        const int32_t login = WaitForLoginWindow(60000);
        ASSERT_NE(login, 0) << "no copy runs: " << Err(errs[1 - refused]);
        EXPECT_EQ(WaitExit(runner, 0), -1);
        platform::UnixWindowMessageBus().PostMessage(login, platform::WM_CLOSE, 0, 0);
        // The runner must exit before the next round starts, or its instance lock would refuse
        // both new copies. ASSERT ends the rounds at the first failure.
        ASSERT_EQ(WaitExit(runner, 60000), 0) << Err(errs[1 - refused]);
    }
}

}  // namespace
