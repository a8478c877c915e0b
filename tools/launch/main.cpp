// launch.exe double, in two modes.
//
//   launch.exe [--hall NAME]        hand-off: starts the hall (default "hall")
//                                   in its own folder with the version text of
//                                   ver.ini ([ver] ver), waits for it and
//                                   returns its exit code
//   launch.exe HWND-FOLDER-GID      per-game launcher for the hall's window
//                                   HWND (see README.md beside this file)
//
// Sections: hand-off | per-game launcher: bus, script, run | main
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/clsIniFile.h"
#include "platform/ProcessService.h"
#include "platform/WindowMessageBus.h"

namespace {

namespace fs = std::filesystem;

// ---- hand-off -----------------------------------------------------------------------------------

int HandOff(const fs::path& folder, const std::string& hallName) {
    clsIniFile ver;
    ver.INIFileName((folder / "ver.ini").string());
    const std::string version = ver.GetIniKey("ver", "ver");
    if (version.empty()) {
        std::fprintf(stderr, "launch.exe: no [ver] ver in %s\n", (folder / "ver.ini").c_str());
        return 2;
    }
    platform::LinuxProcessService processes;
    const pid_t hall = processes.Spawn((folder / hallName).string(), {version}, folder.string());
    if (hall < 0) {
        std::fprintf(stderr, "launch.exe: cannot start %s\n", (folder / hallName).c_str());
        return 2;
    }
    int status = 0;
    if (waitpid(hall, &status, 0) < 0) return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---- per-game launcher: bus ---------------------------------------------------------------------

constexpr uint32_t kWindow = 0x500, kSize = 0x501, kProgress = 0x502, kPhase = 0x504, kFinished = 0x505,
                   kNeed = 0x506, kCommand = 0x507, kHeartbeat = 0x509, kError = 0x600;
// How long a launcher waits for the hall's command before it gives up.
constexpr int kCommandWaitMs = 120000;

class Launcher {
public:
    Launcher(fs::path folder, int32_t hall, std::string game, int32_t gid)
        : folder_(std::move(folder)), hall_(hall), game_(std::move(game)), gid_(gid),
          log_(folder_ / ("launch." + game_ + ".log"), std::ios::app) {}

    // Takes a handle of our own: the first free socket name of a few tried.
    bool Open() {
        for (int32_t k = 0; k < 64 && bus_.Descriptors().empty(); ++k) {
            self_ = 0x50000000 + ((getpid() * 64 + k) & 0x0FFFFFFF);
            bus_.Listen(self_);
        }
        return !bus_.Descriptors().empty();
    }
    int32_t Self() const { return self_; }

    void Post(uint32_t msg, int32_t lParam) { bus_.PostMessage(hall_, msg, gid_, lParam); }

    // Handles what arrives for up to ms; stops early once a command came.
    // False when the hall told us not to download (we end without a word).
    bool Wait(int ms, bool untilCommand) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            std::vector<platform::WindowMessage> in;
            bus_.Receive(in);
            for (const auto& m : in) {
                log_ << "got 0x" << std::hex << m.msg << std::dec << " " << m.wParam << " " << m.lParam << std::endl;
                if (m.msg == kHeartbeat && m.lParam != self_) bus_.PostMessage(m.lParam, kHeartbeat, m.wParam, m.lParam);
                if (m.msg != kCommand) continue;
                if (m.lParam == 2) return false;
                if (untilCommand && m.lParam == 1) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return !untilCommand;
            std::vector<pollfd> fds;
            for (int fd : bus_.Descriptors()) fds.push_back({fd, POLLIN, 0});
            poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left.count(), 50)));
        }
    }

    // ---- per-game launcher: script --------------------------------------------------------------

    bool GameInstalled() const { return fs::exists(folder_ / "games" / game_ / (game_ + ".exe")); }

    std::vector<std::string> Script() const {
        std::ifstream file(folder_ / ("launch." + game_ + ".txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] != '#') lines.push_back(line);
        }
        if (!lines.empty() || file.is_open()) return lines;
        if (GameInstalled()) return {"ready"};
        return {"need 1", "size 1000", "progress 500", "progress 1000", "phase 100", "install", "finish 1"};
    }

    bool Install() {
        std::error_code ec;
        fs::create_directories(folder_ / "games" / game_, ec);
        const fs::path target = folder_ / "games" / game_ / (game_ + ".exe");
        fs::copy_file(folder_ / "gameclient", target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            log_ << "install failed: " << ec.message() << std::endl;
            return false;
        }
        fs::permissions(target, fs::perms::owner_all, fs::perm_options::add, ec);
        return true;
    }

    // ---- per-game launcher: run -----------------------------------------------------------------

    int Run() {
        log_ << "pid " << getpid() << std::endl;
        const std::vector<std::string> script = Script();
        // A crash as the first step comes before the window is announced.
        if (script.empty() || script[0] != "crash") Post(kWindow, self_);
        for (const std::string& line : script) {
            std::istringstream words(line);
            std::string verb, word;
            words >> verb >> word;
            const auto v = static_cast<int32_t>(std::atoll(word.c_str()));
            log_ << "do " << line << std::endl;
            if (verb == "crash") {
                ::kill(getpid(), SIGKILL);
            } else if (verb == "await") {
                if (!Await(word)) return 0;
            } else if (verb == "ready") {
                Post(kFinished, 1);
                return Linger();
            } else if (verb == "need") {
                Post(kNeed, v);
                if (!Wait(kCommandWaitMs, true)) return 0;
            } else if (verb == "size") {
                Post(kSize, v);
            } else if (verb == "progress") {
                Post(kProgress, v);
            } else if (verb == "phase") {
                Post(kPhase, v);
            } else if (verb == "heartbeat") {
                Post(kHeartbeat, self_);
            } else if (verb == "silent") {
                if (!Wait(v, false)) return 0;
            } else if (verb == "install") {
                if (!Install()) return 3;
            } else if (verb == "finish") {
                Post(kFinished, v);
                return Linger();
            } else if (verb == "error") {
                Post(kError, v);
                return Linger();
            } else {
                log_ << "unknown verb " << verb << std::endl;
                return 2;
            }
            // Lets what the hall posted in between arrive in order.
            if (!Wait(20, false)) return 0;
        }
        return 0;
    }

private:
    // Handles what arrives until the file beside the program exists, for up
    // to the command wait; false when the hall told us not to download.
    bool Await(const std::string& name) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandWaitMs);
        while (!name.empty() && !fs::exists(folder_ / name) && std::chrono::steady_clock::now() < end)
            if (!Wait(50, false)) return false;
        return true;
    }

    // A moment for late messages to be logged before the launcher ends.
    int Linger() { return Wait(100, false), 0; }

    fs::path folder_;
    int32_t hall_;
    std::string game_;
    int32_t gid_;
    std::ofstream log_;
    platform::UnixWindowMessageBus bus_;
    int32_t self_ = 0;
};

// "HWND-FOLDER-GID": both numbers decimal digits, the folder without "-".
bool ParseGameArgument(const std::string& arg, int32_t& hall, std::string& game, int32_t& gid) {
    const size_t a = arg.find('-'), b = arg.rfind('-');
    if (a == std::string::npos || a == b) return false;
    const std::string h = arg.substr(0, a), g = arg.substr(b + 1);
    game = arg.substr(a + 1, b - a - 1);
    auto digits = [](const std::string& s) { return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos; };
    if (!digits(h) || !digits(g) || game.empty() || game.find('-') != std::string::npos) return false;
    hall = static_cast<int32_t>(std::stoll(h));
    gid = static_cast<int32_t>(std::stoll(g));
    return true;
}

}  // namespace

// ---- main ---------------------------------------------------------------------------------------

int main(int argc, char** argv) {
    std::error_code ec;
    const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return 2;
    int32_t hall = 0, gid = 0;
    std::string game;
    if (argc == 2 && ParseGameArgument(argv[1], hall, game, gid)) {
        Launcher launcher(folder, hall, game, gid);
        if (!launcher.Open()) {
            std::fprintf(stderr, "launch.exe: no window handle free\n");
            return 2;
        }
        return launcher.Run();
    }
    std::string hallName = "hall";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hall" && i + 1 < argc) {
            hallName = argv[++i];
        } else {
            std::fprintf(stderr, "usage: launch.exe [--hall NAME] | HWND-FOLDER-GID\n");
            return 2;
        }
    }
    return HandOff(folder, hallName);
}
