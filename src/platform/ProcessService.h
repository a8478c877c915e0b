// Running processes and starting programs.
//
// The process list comes from /proc/*/exe and holds the user's own processes
// only; names compare without regard to ASCII case and with a trailing ".exe"
// ignored on both sides. Programs start with posix_spawn and an argument
// vector, never through a shell.
//
// Every program started is collected as soon as it ends: each child's pidfd
// is watched by every message pump of the thread, so none stays a zombie
// until the next start, and none that still runs is waited on.
//
// The single-instance lock is an abstract Unix socket name, per user and per
// program name, bound by the holder: binding is atomic, so of two copies
// started at the same instant exactly one gets it, and the system frees it
// when the holder ends, however it ends.
#pragma once

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/MessagePump.h"

namespace platform {

// True when two executable names are the same program.
bool SameExeName(const std::string& a, const std::string& b);

class ProcessService {
public:
    virtual ~ProcessService() = default;
    // File names (without folder) of the executables of the user's running processes.
    virtual std::vector<std::string> RunningExeNames() = 0;
    // Starts a program with these arguments (argv[1...]) in the folder given
    // (empty: the current one). Returns the process id, or -1.
    virtual pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workDir) = 0;
    // Whether a program this service started (Spawn's process id) still runs:
    // false once it has ended, whether or not its end has been collected.
    virtual bool ProcessRunning(pid_t pid) = 0;

    // Number of running processes with that executable name (0 for "").
    int CountProcesses(const std::string& exeName);
    // Takes this user's single-instance lock of the program exeName for the
    // life of the service (true also when it holds it already); false when
    // another process holds it.
    virtual bool HoldInstanceLock(const std::string& exeName) = 0;

    static ProcessService& Current();
    static void Install(std::shared_ptr<ProcessService> service);
};

class LinuxProcessService : public ProcessService {
public:
    LinuxProcessService() = default;
    ~LinuxProcessService() override;
    LinuxProcessService(const LinuxProcessService&) = delete;
    LinuxProcessService& operator=(const LinuxProcessService&) = delete;

    std::vector<std::string> RunningExeNames() override;
    pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                const std::string& workDir) override;
    bool ProcessRunning(pid_t pid) override;
    bool HoldInstanceLock(const std::string& exeName) override;

    // The abstract socket name of the lock (exposed for tests).
    static std::string InstanceLockName(const std::string& exeName);

private:
    // Watches the children's pidfds from every pump of the thread.
    class ChildWatch : public PollGroup {
    public:
        explicit ChildWatch(LinuxProcessService& owner) : owner_(owner) {}
        void Prepare(std::vector<pollfd>& fds, int& timeoutMs) override;
        void Dispatch(pollfd* fds, size_t count) override;

    private:
        LinuxProcessService& owner_;
    };
    struct Child {
        pid_t Pid;
        int PidFd;  // -1 where the system gives none: looked at after every poll instead
    };
    // Collects every child that has ended; never waits on one that runs.
    void ReapChildren();
    std::vector<Child> children_;
    ChildWatch watch_{*this};
    int lockFd_ = -1;
};

class FakeProcessService : public ProcessService {
public:
    struct Spawned {
        std::string Program;
        std::vector<std::string> Args;
        std::string WorkDir;
    };
    std::vector<std::string> RunningExeNames() override { return Running; }
    pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                const std::string& workDir) override {
        Starts.push_back({program, args, workDir});
        return SpawnResult;
    }
    bool ProcessRunning(pid_t pid) override { return pid > 0 && !Ended.count(pid); }
    bool HoldInstanceLock(const std::string& /*exeName*/) override { return !OtherInstance; }
    std::vector<std::string> Running;
    bool OtherInstance = false;  // another copy holds the lock
    std::vector<Spawned> Starts;
    pid_t SpawnResult = 4242;
    std::set<pid_t> Ended;  // started programs that have ended
};

}  // namespace platform
