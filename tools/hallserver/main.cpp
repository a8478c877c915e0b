// hallserver: the scripted hall server on loopback.
//
//   hallserver [--port N] [--script FILE] [--log FILE]
//
// Listens on 127.0.0.1:N (0 or no --port: a free port), prints
// "hallserver listening on 127.0.0.1:<port>" and serves until SIGINT/SIGTERM.
// With --log every request received is appended to FILE as it arrives, one
// line each: "GAME/BIG/SMALL seq=N", the body in hex and "t=MS", the time the
// server took it; a mark the rules reach is a line "mark NAME t=MS".
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "hallserver/HallServer.h"

namespace {
hallserver::HallServer* g_server = nullptr;
volatile std::sig_atomic_t g_stopped = 0;
void OnSignal(int) {
    g_stopped = 1;
    if (g_server) g_server->Stop();
}

std::string LogLine(const hallserver::Request& req) {
    static const char* digits = "0123456789abcdef";
    std::string line = std::to_string(req.gameType) + "/" + std::to_string(req.big) + "/" + std::to_string(req.small) +
                       " seq=" + std::to_string(req.sequence) + " ";
    for (size_t i = 16; i < req.frame.size(); ++i) {
        line += digits[req.frame[i] >> 4];
        line += digits[req.frame[i] & 15];
    }
    return line + " t=" + std::to_string(req.atMs);
}

// Serves on the server's thread and writes each new request to the log until
// a signal arrives.
void ServeWithLog(hallserver::HallServer& server, const std::string& logPath) {
    std::ofstream log(logPath, std::ios::app);
    size_t written = 0, marked = 0;
    server.Start();
    for (;;) {
        const bool stopping = g_stopped != 0;
        const auto requests = server.Requests();
        for (; written < requests.size(); ++written) log << LogLine(requests[written]) << std::endl;
        const auto marks = server.Marks();
        for (; marked < marks.size(); ++marked)
            log << "mark " << marks[marked].first << " t=" << marks[marked].second << std::endl;
        if (stopping) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server.Stop();
}
}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string scriptPath, logPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--script" && i + 1 < argc) {
            scriptPath = argv[++i];
        } else if (arg == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: hallserver [--port N] [--script FILE] [--log FILE]\n");
            return 2;
        }
    }
    hallserver::Script script;
    std::string error;
    bool ok = scriptPath.empty() ? hallserver::Script::Parse(hallserver::Script::DefaultText(), script, &error)
                                 : hallserver::Script::Load(scriptPath, script, &error);
    if (!ok) {
        std::fprintf(stderr, "hallserver: %s%s%s\n", scriptPath.c_str(), scriptPath.empty() ? "" : ": ",
                     error.c_str());
        return 1;
    }
    hallserver::HallServer server(std::move(script));
    if (server.Listen(port) < 0) {
        std::fprintf(stderr, "hallserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // With a log the main thread writes it and stops the server itself.
    if (logPath.empty()) g_server = &server;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("hallserver listening on 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    if (logPath.empty()) server.Run();
    else ServeWithLog(server, logPath);
    return 0;
}
