// A plain loopback client of the scripted hall server: writes request frames
// and reads the frames that come back.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "hallserver/HallServer.h"
#include "net/NW_MsgInfo.h"

namespace hallserver_test {

using Bytes = std::vector<uint8_t>;

// A request frame with the given key (19/10/small unless told) and body.
inline Bytes Frame(int small, const Bytes& body, int gameType = 19, int big = 10) {
    MsgInfo info;
    info.cmdGameType = static_cast<int16_t>(gameType);
    info.cmdBType = static_cast<int16_t>(big);
    info.value = static_cast<uint8_t>(small);
    info.msgLength = static_cast<int32_t>(body.size()) + kFrameHeaderLength;
    Bytes frame;
    BuildFrame(info, body, frame);
    return frame;
}

// A 19/10/1 body with the user name at bytes 2..17.
inline Bytes LoginBody(const std::string& name) {
    Bytes b(2 + name.size() + 1, 0);
    b[0] = b[1] = 1;
    std::copy(name.begin(), name.end(), b.begin() + 2);
    b.resize(86, ' ');
    return b;
}

class Client {
public:
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const Bytes& b) { ASSERT_EQ(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
    // The whole frames received until the server closes or quietMs pass
    // quietly; once `want` frames are in, a further 30 ms of quiet will do.
    std::vector<Bytes> FramesUntilQuiet(int quietMs = 300, size_t want = 0) {
        Bytes in;
        std::vector<Bytes> frames;
        size_t used = 0;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, want > 0 && frames.size() >= want ? 30 : quietMs) <= 0) break;
            uint8_t buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            in.insert(in.end(), buf, buf + n);
            while (used + 16 <= in.size()) {
                const size_t length = in[used + 2] + 256u * in[used + 3];
                if (length < 16 || used + length > in.size()) break;
                frames.emplace_back(in.begin() + static_cast<std::ptrdiff_t>(used),
                                    in.begin() + static_cast<std::ptrdiff_t>(used + length));
                used += length;
            }
        }
        return frames;
    }
    // The small commands of those frames.
    std::vector<int> SmallsUntilQuiet(int quietMs = 300) {
        std::vector<int> smalls;
        for (const Bytes& f : FramesUntilQuiet(quietMs)) smalls.push_back(f[13]);
        return smalls;
    }
    bool Closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

inline std::unique_ptr<hallserver::HallServer> Start(const std::string& text) {
    std::string error;
    auto server = hallserver::HallServer::StartScript(text, &error);
    if (!server) ADD_FAILURE() << error;
    return server;
}

}  // namespace hallserver_test
