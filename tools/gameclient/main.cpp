// gameclient: a game client double on the local game link.
//
//   gameclient HALLPORT|GAME-COMMAND-LINE [--script FILE] [--log FILE]
//
// It binds its own UDP port on 127.0.0.1 and greets the hall with the hello
// 9/9 (its port and the game type of the script, by default gameclient.txt
// beside the program: a line "type N"). Every datagram it receives is written
// to the log (default gameclient.log beside the program) as one line of hex.
// Commands come on standard input, one a line:
//   prize V                      1/2, the prize pool V
//   jump ROOM REL                4/1, a jump to server room ROOM
//   fish-start                   11/1
//   fish-result N a b ...        11/2, the number N and the bytes a b ... in pairs
//   relay TYPE BIG SMALL TEXT    a message of game type TYPE for the hall server;
//                                TEXT is SCHEMA$FIELDS with the fields split by "|"
//   exit                         3/1, then ends
// It also ends when the hall sends 3/1. Its first argument is written to
// gameclient.args beside the program.
// Where a display can be opened it shows a small window naming the game and
// the room; closing the window sends 3/1 and ends, as "exit" does. Without a
// display (headless tests) it runs without a window.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "GameWindow.h"
#include "platform/UdpSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Datagram(int big, int small, int gameType, const Bytes& body) {
    const size_t total = 10 + body.size();
    Bytes d{uint8_t(big >> 8),   uint8_t(big),   uint8_t(small >> 8),    uint8_t(small), 15, 255,
            uint8_t(total >> 8), uint8_t(total), uint8_t(gameType >> 8), uint8_t(gameType)};
    d.resize(10 + body.size());
    std::copy(body.begin(), body.end(), d.begin() + 10);
    return d;
}

void Put(Bytes& b, uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        if (!s.empty()) s += ' ';
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

int ReadGameType(const std::filesystem::path& script) {
    std::ifstream in(script);
    std::string word;
    int type = 25;
    while (in >> word)
        if (word == "type") in >> type;
    return type;
}

// The hall's port: the number itself, or field 8 of a game command line.
int HallPort(const std::string& arg) {
    std::vector<std::string> fields;
    std::stringstream ss(arg);
    for (std::string f; std::getline(ss, f, '-');) fields.push_back(f);
    const std::string& port = fields.size() >= 8 ? fields[7] : arg;
    return std::atoi(port.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: gameclient HALLPORT|GAME-COMMAND-LINE [--script FILE] [--log FILE]\n";
        return 2;
    }
    const std::filesystem::path here = std::filesystem::absolute(argv[0]).parent_path();
    std::filesystem::path script = here / "gameclient.txt", log = here / "gameclient.log";
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--script") script = argv[i + 1];
        else if (opt == "--log") log = argv[i + 1];
    }
    // The command line as the hall gave it, for tests to read.
    std::ofstream(here / "gameclient.args", std::ios::binary | std::ios::trunc) << argv[1] << "\n";
    const int hallPort = HallPort(argv[1]);
    const int gameType = ReadGameType(script);

    platform::UdpSocketControl sock;
    if (hallPort <= 0 || !sock.Bind(0)) {
        std::cerr << "gameclient: no hall port or no socket\n";
        return 1;
    }
    sock.RemoteHost = "127.0.0.1";
    sock.RemotePort = hallPort;
    const int myPort = sock.LocalPort();
    std::ofstream out(log, std::ios::app);

    auto send = [&](const Bytes& d) { sock.SendData(d); };
    Bytes hello;
    Put(hello, static_cast<uint32_t>(myPort), 4);
    Put(hello, static_cast<uint32_t>(gameType), 4);
    send(Datagram(9, 9, 0, hello));
    std::cout << "gameclient port " << myPort << " type " << gameType << std::endl;

    auto exitDatagram = [&] {
        Bytes b{1};
        Put(b, static_cast<uint32_t>(myPort), 4);
        Put(b, static_cast<uint32_t>(gameType), 4);
        return Datagram(3, 1, 0, b);
    };

    gameclient::GameWindow window;
    window.Open(gameclient::TitleFromCommandLine(argv[1], std::filesystem::path(argv[0]).stem().string()));

    bool stdinOpen = true;
    std::string pending;
    for (;;) {
        // Datagrams first: the hall's 3/1 ends the game.
        Bytes d;
        std::string host;
        int32_t port = 0;
        while (sock.GetData(d, host, port)) {
            out << Hex(d) << std::endl;
            if (d.size() >= 4 && d[0] == 0 && d[1] == 3 && d[2] == 0 && d[3] == 1) return 0;
        }
        // The player closed the window: the game quits as "exit" does.
        if (window.ClosedByPlayer()) {
            send(exitDatagram());
            return 0;
        }
        // Commands: wait briefly on standard input, then look at the socket again.
        pollfd in{stdinOpen ? 0 : -1, POLLIN, 0};
        if (::poll(&in, 1, 20) > 0 && stdinOpen) {
            char buf[4096];
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) {
                stdinOpen = false;
                continue;
            }
            pending.append(buf, static_cast<size_t>(n));
        }
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            std::istringstream line(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            std::string cmd;
            line >> cmd;
            if (cmd == "prize") {
                double v = 0;
                line >> v;
                Bytes b;
                Put(b, static_cast<uint64_t>(v), 8);
                send(Datagram(1, 2, 0, b));
            } else if (cmd == "jump") {
                long room = 0, rel = 0;
                line >> room >> rel;
                Bytes b;
                Put(b, static_cast<uint32_t>(room), 4);
                Put(b, static_cast<uint32_t>(rel), 4);
                send(Datagram(4, 1, 0, b));
            } else if (cmd == "fish-start") {
                send(Datagram(11, 1, 0, {1}));
            } else if (cmd == "fish-result") {
                long number = 0;
                line >> number;
                Bytes pairs;
                for (int v; line >> v;) pairs.push_back(static_cast<uint8_t>(v));
                Bytes b;
                Put(b, static_cast<uint32_t>(number), 4);
                b.push_back(static_cast<uint8_t>(pairs.size() / 2));
                b.insert(b.end(), pairs.begin(), pairs.begin() + static_cast<long>(pairs.size() / 2 * 2));
                send(Datagram(11, 2, 0, b));
            } else if (cmd == "relay") {
                int type = 0, big = 0, small = 0;
                std::string text;
                line >> type >> big >> small >> text;
                for (char& c : text)
                    if (c == '|') c = '\0';
                send(Datagram(big, small, type, Bytes(text.begin(), text.end())));
            } else if (cmd == "exit") {
                send(exitDatagram());
                return 0;
            }
        }
    }
}
