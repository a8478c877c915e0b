// The scripted hall server's conditions and connection actions, seen from a
// plain loopback client.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hallserver/HallServer.h"
#include "net/NW_MsgInfo.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A request frame with the given key and body.
Bytes Frame(int small, const Bytes& body) {
    MsgInfo info;
    info.cmdGameType = 19;
    info.cmdBType = 10;
    info.value = static_cast<uint8_t>(small);
    info.msgLength = static_cast<int32_t>(body.size()) + kFrameHeaderLength;
    Bytes frame;
    BuildFrame(info, body, frame);
    return frame;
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
    // The small commands of the frames received until the server closes or quietMs pass quietly.
    std::vector<int> SmallsUntilQuiet(int quietMs = 300) {
        Bytes in;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0) break;
            uint8_t buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            in.insert(in.end(), buf, buf + n);
        }
        std::vector<int> smalls;
        for (size_t i = 0; i + 16 <= in.size();) {
            smalls.push_back(in[i + 13]);
            i += in[i + 2] + 256 * in[i + 3];
        }
        return smalls;
    }
    bool Closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

// A 19/10/1 body with the user name at bytes 2..17.
Bytes LoginBody(const std::string& name) {
    Bytes b{1, 1};
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    b.resize(86, ' ');
    return b;
}

std::unique_ptr<hallserver::HallServer> Start(const char* text) {
    std::string error;
    auto server = hallserver::HallServer::StartScript(text, &error);
    if (!server) ADD_FAILURE() << error;
    return server;
}

TEST(HallServerRules, ConditionsOnTheNameAndOnTheNthRequest) {
    auto server = Start(
        "on 19/10/1 text 2 16 banned\n"
        "  reply 19/10/1 \"5;1;1;8;x;\" 5 gone\n"
        "on 19/10/1 nth 2\n"
        "  reply 19/10/1 \"5;1;1;8;x;\" 2 busy\n"
        "on 19/10/1\n"
        "  reply 19/10/23 \"3;8;x;\" hi\n");
    Client c(server->Port());
    ASSERT_TRUE(c.Connected());
    const struct {
        const char* name;
        int small;  // of the answer
    } cases[] = {{"player1", 23}, {"player1", 1}, {"banned", 1}, {"player1", 23}};
    for (const auto& k : cases) {
        c.Send(Frame(1, LoginBody(k.name)));
        EXPECT_EQ(c.SmallsUntilQuiet(), std::vector<int>{k.small}) << k.name;
    }
    EXPECT_EQ(server->Requests().size(), 4u);
}

TEST(HallServerRules, BadConditionsAreRefusedWithTheirLine) {
    for (const char* text : {"on 19/10/1 nth 0\n", "on 19/10/1 text 2\n", "on connect nth 1\n", "on 19/10/1\n  refuse\n",
                             "on 19/10/1\n  drop 3\n"}) {
        hallserver::Script script;
        std::string error;
        EXPECT_FALSE(hallserver::Script::Parse(text, script, &error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos) << text;
    }
}

TEST(HallServerRules, DropLosesPendingOutputAndRefuseTurnsConnectionsAway) {
    auto server = Start(
        "on 19/10/30 nth 1\n"
        "  reply 19/10/23 \"3;8;x;\" hi\n"
        "  drop\n"
        "on 19/10/30 nth 2\n"
        "  refuse 400\n");
    {
        Client c(server->Port());
        c.Send(Frame(30, Bytes{0}));
        EXPECT_TRUE(c.SmallsUntilQuiet(2000).empty());
        EXPECT_TRUE(c.Closed());
    }
    Client second(server->Port());
    ASSERT_TRUE(second.Connected());
    second.Send(Frame(30, Bytes{0}));
    second.SmallsUntilQuiet(2000);
    ASSERT_TRUE(second.Closed());
    EXPECT_FALSE(Client(server->Port()).Connected());
    // Listening again after the pause.
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        back = Client(server->Port()).Connected();
    }
    EXPECT_TRUE(back);
}

}  // namespace
