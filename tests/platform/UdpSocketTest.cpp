// The UDP socket control on real loopback sockets: one datagram per arrival
// with its source, a handler that pumps never re-entered by its own socket,
// the remote address kept after a send, and a failed send reported through
// the error event only.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/MessagePump.h"
#include "platform/UdpSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One arrival: the count passed to DataArrival, the bytes GetData returned, and the source host
// and port.
struct Received {
    int32_t announced;
    Bytes bytes;
    std::string host;
    int32_t port;
};

TEST(UdpSocketControl, DatagramsArriveOneAtATimeWithTheirSource) {
    auto pump = std::make_shared<platform::QueuePump>();
    platform::ScopedPump scoped(pump);
    platform::UdpSocketControl a, b;
    // Port 0 lets the system choose a free port. LocalPort reports the chosen one.
    ASSERT_TRUE(a.Bind(0));
    ASSERT_TRUE(b.Bind(0));
    EXPECT_GT(a.LocalPort(), 0);
    std::vector<Received> got;
    b.DataArrival = [&](int32_t n) {
        Received r{n, {}, "", 0};
        // Only arrivals that GetData could read are recorded.
        if (b.GetData(r.bytes, r.host, r.port)) got.push_back(r);
    };
    a.RemoteHost = "127.0.0.1";
    a.RemotePort = b.LocalPort();
    ASSERT_TRUE(a.SendData({1, 2, 3}));
    ASSERT_TRUE(a.SendData({4}));
    // Sending leaves RemotePort as set.
    EXPECT_EQ(a.RemotePort, b.LocalPort());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < 2 && std::chrono::steady_clock::now() < end) {
        // WaitMsg waits up to 5 ms for input, then DoEvents runs the arrival handlers, until both
        // arrive or 60 seconds pass.
        pump->WaitMsg(5);
        pump->DoEvents();
    }
    ASSERT_EQ(got.size(), 2u);
    // The announced count equals each datagram's size, 3 then 1, so the two sends were not merged.
    EXPECT_EQ(got[0].announced, 3);
    EXPECT_EQ(got[0].bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(got[1].announced, 1);
    EXPECT_EQ(got[1].bytes, (Bytes{4}));
    for (const Received& r : got) {
        EXPECT_EQ(r.host, "127.0.0.1");
        // The source port is a's bound port, so replies could go straight back to it.
        EXPECT_EQ(r.port, a.LocalPort());
    }
}

TEST(UdpSocketControl, AHandlerThatPumpsIsNotReenteredByItsOwnSocket) {
    auto pump = std::make_shared<platform::QueuePump>();
    platform::ScopedPump scoped(pump);
    platform::UdpSocketControl a, b;
    ASSERT_TRUE(a.Bind(0));
    ASSERT_TRUE(b.Bind(0));
    // Each handler waits the way a send does, pumping while datagrams wait.
    int depth = 0, deepest = 0;
    std::vector<uint8_t> order;
    // depth counts how many calls of this handler are active at once. deepest keeps the highest
    // value seen.
    b.DataArrival = [&](int32_t) {
        deepest = std::max(deepest, ++depth);
        Bytes d;
        std::string host;
        int32_t port = 0;
        if (b.GetData(d, host, port) && d.size() == 1) order.push_back(d[0]);
        // Pumping here while later datagrams wait must not call this handler again inside itself.
        for (int i = 0; i < 3; ++i) pump->DoEvents();
        --depth;
    };
    a.RemoteHost = "127.0.0.1";
    a.RemotePort = b.LocalPort();
    constexpr int kCount = 50;
    // Each datagram carries its index as its only byte. 50 fits in a uint8_t.
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(a.SendData({static_cast<uint8_t>(i)}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (order.size() < kCount && std::chrono::steady_clock::now() < end) {
        pump->WaitMsg(5);
        pump->DoEvents();
    }
    ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    // deepest of 1 shows no nesting, and order 0 to 49 shows no reordering.
    EXPECT_EQ(deepest, 1);
}

// A local address as the system's socket table prints it: 32-bit words in
// hexadecimal, each as this machine holds it.
std::string TableAddress(std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> b(bytes);
    std::string out;
    for (size_t at = 0; at < b.size(); at += 4) {
        uint32_t word = 0;
        std::memcpy(&word, b.data() + at, 4);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", word);
        out += hex;
    }
    return out;
}

std::string TableLine(const std::string& address, int port, uint32_t uid) {
    char line[256];
    // The port is printed as four hex digits, so 7001 appears as 1B59. The uid goes in its own
    // column, and the other fields are fixed.
    std::snprintf(line, sizeof line,
                  "  12: %s:%04X 00000000:0000 07 00000000:00000000 00:00000000 00000000 %5u        0 4711 2 "
                  "0000000000000000 0\n",
                  address.c_str(), port, uid);
    return line;
}

TEST(UdpSourceOwner, FindsTheOwnerOfTheSocketThatCouldHaveSent) {
    const std::string heading =
        "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref "
        "pointer drops\n";
    const std::string loop = TableAddress({127, 0, 0, 1}), any = TableAddress({0, 0, 0, 0});
    const std::string other = TableAddress({127, 0, 0, 2}), lan = TableAddress({192, 168, 1, 20});
    const std::string any6 = TableAddress({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string mapped6 = TableAddress({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1});
    const std::string one6 = TableAddress({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    constexpr uint32_t me = 1000, nobody = 65534;
    struct Case {
        const char* name;
        std::string table;
        std::optional<uint32_t> owner;
    };
    const std::vector<Case> cases = {
        {"own socket on the address", heading + TableLine(loop, 7001, me), me},
        {"another user's socket", heading + TableLine(loop, 7001, nobody), nobody},
        {"on any address", TableLine(any, 7001, nobody), nobody},
        {"IPv6 any", TableLine(any6, 7001, nobody), nobody},
        {"IPv4 mapped into IPv6", TableLine(mapped6, 7001, nobody), nobody},
        {"another user's beside our own", TableLine(loop, 7001, me) + TableLine(any, 7001, nobody), nobody},
        {"our own beside another user's", TableLine(any, 7001, nobody) + TableLine(loop, 7001, me), nobody},
        {"other port", TableLine(loop, 7002, nobody), std::nullopt},
        {"other loopback address", TableLine(other, 7001, nobody), std::nullopt},
        {"other host", TableLine(lan, 7001, nobody), std::nullopt},
        {"IPv6 loopback", TableLine(one6, 7001, nobody), std::nullopt},
        {"heading only", heading, std::nullopt},
        {"cut line", "  12: " + loop + ":1B59 00000000:0000 07\n", std::nullopt},
        {"garbage uid", "  12: " + loop + ":1B59 0:0 07 0:0 0:0 0 x1000 0\n", std::nullopt},
        {"no line break", TableLine(loop, 7001, me).substr(0, TableLine(loop, 7001, me).size() - 1), me},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FindSourceOwner(c.table, "127.0.0.1", 7001, me), c.owner) << c.name;
    // A host name is not resolved, so "localhost" finds nothing even though the row matches
    // 127.0.0.1.
    EXPECT_EQ(platform::FindSourceOwner(TableLine(loop, 7001, me), "localhost", 7001, me), std::nullopt);
    // Port 0 finds nothing even though a row on the any address has port 0.
    EXPECT_EQ(platform::FindSourceOwner(TableLine(any, 0, me), "127.0.0.1", 0, me), std::nullopt);
}

TEST(UdpSourceOwner, TheSystemNamesThisProcessAsOwnerOfItsSockets) {
    platform::UdpNetwork& net = platform::UdpNetwork::Current();
    const uint32_t me = platform::UdpNetwork::ProcessUser();
    // ProcessUser is the effective uid, the id the socket table lists as owner.
    EXPECT_EQ(me, static_cast<uint32_t>(::geteuid()));
    auto endpoint = net.Bind(0);
    ASSERT_NE(endpoint, nullptr);
    EXPECT_EQ(net.SourceOwner("127.0.0.1", endpoint->Port()), me);
    // A socket bound to any address is found too.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    // The zeroed address binds to the any address and lets the system pick the port. getsockname
    // then reads that port back in network order.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(net.SourceOwner("127.0.0.1", ntohs(addr.sin_port)), me);
    ::close(fd);
}

TEST(UdpSocketControl, AFailedSendRaisesTheErrorEvent) {
    platform::UdpSocketControl a;
    int errors = 0;
    // Setting cancel leaves the error handled here. Each failed send below must raise this once,
    // three in all.
    a.Error = [&](int32_t, const std::string&, bool& cancel) {
        ++errors;
        cancel = true;
    };
    // A socket that is not yet bound cannot send.
    EXPECT_FALSE(a.SendData({1}));  // not bound
    ASSERT_TRUE(a.Bind(0));
    a.RemoteHost = "127.0.0.1";
    a.RemotePort = 0;
    // Port 0 is refused as a destination.
    EXPECT_FALSE(a.SendData({1}));
    a.RemoteHost = "not an address";
    a.RemotePort = 5000;
    // A host that is not a numeric address fails to send as well.
    EXPECT_FALSE(a.SendData({1}));
    EXPECT_EQ(errors, 3);
}

}  // namespace
