// hallserver: the scripted hall server on loopback.
//
//   hallserver [--port N] [--script FILE]
//
// Listens on 127.0.0.1:N (0 or no --port: a free port), prints
// "hallserver listening on 127.0.0.1:<port>" and serves until SIGINT/SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "hallserver/HallServer.h"

namespace {
hallserver::HallServer* g_server = nullptr;
void OnSignal(int) {
    if (g_server) g_server->Stop();
}
}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--script" && i + 1 < argc) {
            scriptPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: hallserver [--port N] [--script FILE]\n");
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
    g_server = &server;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("hallserver listening on 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    server.Run();
    return 0;
}
