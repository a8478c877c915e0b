/*
 * Tests the process and documents-folder helpers. Executable names match ignoring case and one
 * trailing ".exe". Processes are counted against a fake list and against the live system, which
 * must leave out other users' processes. The per-name instance lock, Spawn without a shell,
 * reaping of ended children by the message pump alone, and ProcessRunning's view of its own
 * children are checked on real processes. The documents directory is read from user-dirs text,
 * falling back to HOME/Documents. Several tests change HALL_WINDOW_NAMESPACE, HOME or
 * XDG_CONFIG_HOME and set or unset them again before they end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/DocumentsFolder.h"
#include "platform/MessagePump.h"
#include "platform/ProcessService.h"
#include "support/TempDir.h"

using namespace platform;

// Only one ".exe" suffix is dropped, so "hall.exe.exe" stays unequal to "hall". "hall.ex" is no
// suffix at all. Two empty names compare equal.
TEST(ProcessService, ExeNamesCompareWithoutCaseAndTrailingExe) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"hall", "hall.exe", true},   {"HALL.EXE", "hall", true},  {"Launch.Exe", "launch.exe", true},
        {"hall", "hall2", false},     {"hall.ex", "hall", false},  {"hall.exe.exe", "hall", false},
        {"", "", true},
    };
    // Both names go into the failure message so a failing row can be told apart from the others.
    for (const auto& c : cases) EXPECT_EQ(SameExeName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(ProcessService, CountsRunningProcessesByExeName) {
    FakeProcessService fake;
    // "hall" and "Hall.exe" both match "hall.exe", which gives 2. "launch.exe" matches "LAUNCH"
    // regardless of case. No entry has an empty name, so "" counts none.
    fake.Running = {"hall", "Hall.exe", "launch.exe", "bash"};
    EXPECT_EQ(fake.CountProcesses("hall.exe"), 2);
    EXPECT_EQ(fake.CountProcesses("LAUNCH"), 1);
    EXPECT_EQ(fake.CountProcesses(""), 0);

    // The real list holds this test program itself.
    LinuxProcessService real;
    char self[4096];
    // readlink neither adds a terminator nor reports one, so one byte is kept spare and the string
    // is built from exactly n bytes.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string name = std::filesystem::path(std::string(self, static_cast<size_t>(n))).filename();
    // Appending an upper-case ".EXE" to the real file name checks that the live count uses the
    // same name rule as SameExeName.
    EXPECT_GE(real.CountProcesses(name + ".EXE"), 1);
}

TEST(ProcessService, OtherUsersProcessesAreNotCounted) {
    // Changing to another user's id needs root, so other runs skip.
    if (getuid() != 0) GTEST_SKIP() << "needs to start a process as another user";
    // A program another user may run, under a name nothing else has.
    const std::string name = "lumvexprobe" + std::to_string(getpid());
    const std::filesystem::path program = std::filesystem::temp_directory_path() / name;
    // A copy of sleep gives the process an executable name that no other process has.
    std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::overwrite_existing);
    // Other users need execute and read permission for uid 65534 to run the copy.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_exec |
                                              std::filesystem::perms::others_read);
    const pid_t child = fork();
    if (child == 0) {
        // The group is set before the user, because once setuid drops root, setgid would fail.
        // Status 126 marks a failed switch.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        execl(program.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
        // Reached only if execl fails.
        _exit(127);
    }
    // Waits until the child runs the program.
    bool running = false;
    // At most 200 polls of 5 ms, about a second. Before exec, comm still shows the test program's
    // name.
    for (int i = 0; i < 200 && !running; ++i) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string shown;
        std::getline(comm, shown);
        // The name is compared as a prefix because comm is cut short. For example, pid 12345 gives
        // the 16-character "lumvexprobe12345", which comm shows as "lumvexprobe1234".
        running = !shown.empty() && name.rfind(shown, 0) == 0;  // comm keeps 15 characters
        if (!running) usleep(5000);
    }
    LinuxProcessService real;
    // The count is taken first. The child and the copy are then cleaned up before any ASSERT can
    // leave the test early.
    const int counted = real.CountProcesses(name);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::filesystem::remove(program);
    ASSERT_TRUE(running);
    EXPECT_EQ(counted, 0);
}

TEST(ProcessService, InstanceLockIsHeldByOneServiceAtATimePerProgramName) {
    // A per-pid namespace keeps this lock apart from locks held by other runs.
    setenv("HALL_WINDOW_NAMESPACE", ("lock-test-" + std::to_string(getpid())).c_str(), 1);
    {
        LinuxProcessService first, second;
        EXPECT_TRUE(first.HoldInstanceLock("hall"));
        EXPECT_TRUE(first.HoldInstanceLock("hall"));  // already held
        // The lock is keyed by the same name rule, so "HALL.exe" clashes with "hall" held by
        // first.
        EXPECT_FALSE(second.HoldInstanceLock("HALL.exe"));
        EXPECT_TRUE(second.HoldInstanceLock("hallb"));  // another program name
    }
    // Leaving the scope destroys both services, and that has to release their locks for this call
    // to succeed.
    LinuxProcessService later;  // the holders are gone: free again
    EXPECT_TRUE(later.HoldInstanceLock("hall"));
    unsetenv("HALL_WINDOW_NAMESPACE");
}

TEST(ProcessService, SpawnPassesArgumentsWithoutAShell) {
    testing_support::TempDir dir;
    LinuxProcessService real;
    // A shell would split this at the space and the semicolon and run a second touch making "c".
    const std::string odd = "a b;touch c";  // a shell would split this
    // The argument is relative, so with dir as the working directory the file lands inside dir.
    const pid_t pid = real.Spawn("/usr/bin/touch", {odd}, dir.str());
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / odd));
    EXPECT_FALSE(std::filesystem::exists(dir / "c"));
    // A program that cannot be started gives -1 instead of a pid.
    EXPECT_EQ(real.Spawn("/no/such/program", {}, ""), -1);
}

// The state letter of /proc/<pid>/stat ('Z' a zombie), or 0 once the process is gone.
char ProcessState(pid_t pid) {
    // The file is unreadable once the pid is fully gone, and then 0 is returned. A zombie still
    // has it.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The command name in parentheses may itself hold spaces or ')', so the last ')' is used. The
    // state letter sits two characters later, past the space. A line too short for that gives '?'.
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : '?';
}

// Covers three children: one exiting with a status, one killed by a signal, and one still running.
TEST(ProcessService, ChildrenAreCollectedAsSoonAsTheyEndWhileRunningOnesAreLeftAlone) {
    LinuxProcessService real;
    QueuePump pump;
    const pid_t exits = real.Spawn("/bin/sh", {"-c", "exit 3"}, "");
    const pid_t killed = real.Spawn("/bin/sh", {"-c", "kill -9 $$"}, "");
    const pid_t runs = real.Spawn("/bin/sleep", {"30"}, "");
    ASSERT_GT(exits, 0);
    ASSERT_GT(killed, 0);
    ASSERT_GT(runs, 0);
    // Only the pump runs: no later start, no process list.
    for (int i = 0; i < 500 && (ProcessState(exits) || ProcessState(killed)); ++i) pump.WaitMsg(20);
    EXPECT_EQ(ProcessState(exits), 0) << "a child that exited is left unreaped";
    EXPECT_EQ(ProcessState(killed), 0) << "a child that was killed is left unreaped";
    const char running = ProcessState(runs);
    // The sleeper must still exist and must not be a zombie, so the pump did not reap or disturb
    // it.
    EXPECT_TRUE(running != 0 && running != 'Z') << "state " << running;
    kill(runs, SIGKILL);
    for (int i = 0; i < 500 && ProcessState(runs); ++i) pump.WaitMsg(20);
    EXPECT_EQ(ProcessState(runs), 0);
}

TEST(ProcessService, AStartedProgramRunsUntilItEndsWhetherItsEndIsCollectedOrNot) {
    LinuxProcessService real;
    const pid_t pid = real.Spawn("/bin/sleep", {"30"}, "");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(real.ProcessRunning(pid));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Ended, its end not yet collected: waits for it without collecting.
    siginfo_t info{};
    // WNOWAIT waits for the exit but leaves the child as a zombie, so ProcessRunning must treat an
    // unreaped end as not running.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(real.ProcessRunning(pid));
    // Collected by someone else.
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    EXPECT_FALSE(real.ProcessRunning(pid));
    // A process it did not start, and no process.
    EXPECT_FALSE(real.ProcessRunning(getppid()));
    EXPECT_FALSE(real.ProcessRunning(0));
}

TEST(DocumentsFolder, ReadsUserDirsWithHomeExpanded) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
        {"# XDG_DOCUMENTS_DIR=\"$HOME/no\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"/data/docs\"\r\n", "/data/docs"},
    };
    // "$HOME" is replaced by the given home. A commented-out line yields "". A trailing "\r" is
    // stripped.
    for (const auto& c : cases) EXPECT_EQ(DocumentsDirFromUserDirs(c.text, "/home/u"), c.expected);
}

TEST(DocumentsFolder, FallsBackToHomeDocuments) {
    testing_support::TempDir dir;
    const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    // HOME points at the temp dir, and the config dir does not exist yet, so no user-dirs file is
    // found.
    setenv("HOME", dir.str().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir.str() + "/cfg").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    XdgDocumentsFolder folder;
    EXPECT_EQ(folder.Path(), dir.str() + "/Documents");
    std::filesystem::create_directories(dir / "cfg");
    std::ofstream(dir / "cfg" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    // The same folder object now reports the file's value, so Path reads the file on each call.
    EXPECT_EQ(folder.Path(), dir.str() + "/Docs");
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}
