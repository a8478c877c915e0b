/*
 * Lists this user's running executables from /proc, starts programs with posix_spawn, and takes a
 * single-instance lock by binding a socket name. Spawn records each child with its pidfd in
 * children_ and adds watch_ to QueuePump. Before each poll the watch's Prepare adds the pidfds,
 * and Dispatch calls ReapChildren once one becomes readable. RunningExeNames and Spawn also reap
 * first. ProcessRunning answers only for children still listed, so it relies on ReapChildren
 * removing the ones that ended.
 */
#include "platform/ProcessService.h"

#include "platform/AbstractSocket.h"
#include "platform/Injectable.h"
#include "platform/WindowMessageBus.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace platform {

namespace {

// Only ASCII letters are lowered, and other bytes pass through. The ".exe" test runs after
// lowering, so "Game.EXE" and "game" both fold to "game", and ".exe" alone folds to "".
std::string FoldName(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (s.size() >= 4 && s.compare(s.size() - 4, 4, ".exe") == 0) s.resize(s.size() - 4);
    return s;
}

// Returns the whole string when it has no slash, and "" for a path ending in '/'.
std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool SameExeName(const std::string& a, const std::string& b) { return FoldName(a) == FoldName(b); }

// Counts every matching entry, so two running copies give 2.
int ProcessService::CountProcesses(const std::string& exeName) {
    if (exeName.empty()) return 0;
    const auto names = RunningExeNames();
    return static_cast<int>(
        std::count_if(names.begin(), names.end(), [&](const std::string& n) { return SameExeName(n, exeName); }));
}

ProcessService& ProcessService::Current() { return CurrentService<ProcessService, LinuxProcessService>(); }

void ProcessService::Install(std::shared_ptr<ProcessService> service) { InstalledService<ProcessService>() = std::move(service); }

std::vector<std::string> LinuxProcessService::RunningExeNames() {
    ReapChildren();
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        // Only all-digit entries are process directories, so entries such as "self" are skipped.
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat info {};
        // The directory's owner is the process's user. A process that ends between listing and
        // stat is skipped.
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid()) continue;  // another user's
        char buf[4096];
        // readlink adds no terminator, so the length comes from n, which is at most sizeof buf -
        // 1.
        const ssize_t n = readlink((entry.path() / "exe").c_str(), buf, sizeof buf - 1);
        std::string path;
        if (n > 0) {
            path.assign(buf, static_cast<size_t>(n));
            const std::string deleted = " (deleted)";
            // The kernel appends " (deleted)" once the executable file is removed, so "/opt/x/app
            // (deleted)" becomes "/opt/x/app" and still compares by name.
            if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
                path.resize(path.size() - deleted.size());
        } else {
            // An exe link closed to us (a process that changed its identity):
            // the command line names the program.
            std::ifstream cmd(entry.path() / "cmdline", std::ios::binary);
            // cmdline is nul-separated, so reading to the first '\0' yields argv[0]. An empty
            // cmdline leaves path empty, and the process is not listed.
            std::getline(cmd, path, '\0');
        }
        if (!path.empty()) names.push_back(BaseName(path));
    }
    return names;
}

// Removes watch_ from the pumps before its pidfds close. Closing lockFd_ frees the lock name.
LinuxProcessService::~LinuxProcessService() {
    QueuePump::RemoveGroup(&watch_);
    for (const Child& c : children_)
        if (c.PidFd >= 0) ::close(c.PidFd);
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::string LinuxProcessService::InstanceLockName(const std::string& exeName) {
    // For uid 1000 and "/usr/bin/Hall.exe" this gives WindowNamespace() + ".instance.1000.hall",
    // so names differing only in case or ".exe" share one lock.
    return WindowNamespace() + ".instance." + std::to_string(::getuid()) + "." + FoldName(BaseName(exeName));
}

bool LinuxProcessService::HoldInstanceLock(const std::string& exeName) {
    // Repeat calls return true without binding again.
    if (lockFd_ >= 0) return true;
    // Close-on-exec: the programs we start must not inherit the lock.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;  // no lock to be had: the caption check still guards
    sockaddr_un addr{};
    const socklen_t len = AbstractAddress(InstanceLockName(exeName), addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        // errno is read before close can change it. Only EADDRINUSE means another holder; any
        // other bind error returns true, as a socket failure does.
        const bool taken = errno == EADDRINUSE;
        ::close(fd);
        return !taken;
    }
    // Kept open for the service's life; closing it frees the name.
    lockFd_ = fd;
    return true;
}

pid_t LinuxProcessService::Spawn(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workDir) {
    ReapChildren();
    // argv points into the strings argv0 owns, so argv0 must outlive posix_spawn.
    std::vector<std::string> argv0;
    argv0.push_back(program);
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The chdir happens in the child before exec; an empty workDir keeps the current folder.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = -1;
    // posix_spawn does no PATH search, so program must be a path. rc is an error number, and on
    // failure nothing is recorded.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // Readable once the child has ended; close-on-exec, so later children do not hold it.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    children_.push_back(Child{pid, pidFd});
    QueuePump::AddGroup(&watch_);
    return pid;
}

bool LinuxProcessService::ProcessRunning(pid_t pid) {
    // Only a child not yet collected here can run: a process id once collected
    // may already name another process.
    if (pid <= 0 || std::none_of(children_.begin(), children_.end(), [pid](const Child& c) { return c.Pid == pid; }))
        return false;
    // Looks without collecting: a child that has ended is seen as ended both
    // before and after whoever collects it does so.
    siginfo_t info{};
    // WNOWAIT leaves the child collectable for ReapChildren. info is zeroed, so si_pid stays 0
    // while the child has not ended. A waitid error counts as not running.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

void LinuxProcessService::ReapChildren() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](const Child& c) {
                                       // waitpid gives 0 for a running child. Both a collected pid
                                       // and -1 (no longer our child) remove the entry and close
                                       // its pidfd.
                                       if (waitpid(c.Pid, nullptr, WNOHANG) == 0) return false;
                                       if (c.PidFd >= 0) ::close(c.PidFd);
                                       return true;
                                   }),
                    children_.end());
}

// The timeout is left as the pump set it.
void LinuxProcessService::ChildWatch::Prepare(std::vector<pollfd>& fds, int& /*timeoutMs*/) {
    for (const Child& c : owner_.children_)
        if (c.PidFd >= 0) fds.push_back(pollfd{c.PidFd, POLLIN, 0});
}

void LinuxProcessService::ChildWatch::Dispatch(pollfd* fds, size_t count) {
    // A child without a pidfd cannot signal its end, so any such child forces a reap after every
    // poll.
    bool ended = std::any_of(owner_.children_.begin(), owner_.children_.end(),
                             [](const Child& c) { return c.PidFd < 0; });
    // Any nonzero revents, including POLLHUP or POLLERR, triggers one reap of all ended children;
    // WNOHANG keeps that from blocking.
    for (size_t i = 0; i < count && !ended; ++i) ended = fds[i].revents != 0;
    if (ended) owner_.ReapChildren();
}

}  // namespace platform
