// Running processes and starting programs.
//
// The process list comes from /proc/*/exe; names compare without regard to
// ASCII case and with a trailing ".exe" ignored on both sides. Programs start
// with posix_spawn and an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// True when two executable names are the same program.
bool SameExeName(const std::string& a, const std::string& b);

class ProcessService {
public:
    virtual ~ProcessService() = default;
    // File names (without folder) of the executables of running processes.
    virtual std::vector<std::string> RunningExeNames() = 0;
    // Starts a program with these arguments (argv[1...]) in the folder given
    // (empty: the current one). Returns the process id, or -1.
    virtual pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workDir) = 0;

    // Number of running processes with that executable name (0 for "").
    int CountProcesses(const std::string& exeName);

    static ProcessService& Current();
    static void Install(std::shared_ptr<ProcessService> service);
};

class LinuxProcessService : public ProcessService {
public:
    std::vector<std::string> RunningExeNames() override;
    pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                const std::string& workDir) override;

private:
    void ReapChildren();
    std::vector<pid_t> children_;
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
    std::vector<std::string> Running;
    std::vector<Spawned> Starts;
    pid_t SpawnResult = 4242;
};

}  // namespace platform
