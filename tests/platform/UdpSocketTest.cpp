// The UDP socket control on real loopback sockets: one datagram per arrival
// with its source, the remote address kept after a send, and a failed send
// reported through the error event only.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/MessagePump.h"
#include "platform/UdpSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;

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
    ASSERT_TRUE(a.Bind(0));
    ASSERT_TRUE(b.Bind(0));
    EXPECT_GT(a.LocalPort(), 0);
    std::vector<Received> got;
    b.DataArrival = [&](int32_t n) {
        Received r{n, {}, "", 0};
        if (b.GetData(r.bytes, r.host, r.port)) got.push_back(r);
    };
    a.RemoteHost = "127.0.0.1";
    a.RemotePort = b.LocalPort();
    ASSERT_TRUE(a.SendData({1, 2, 3}));
    ASSERT_TRUE(a.SendData({4}));
    EXPECT_EQ(a.RemotePort, b.LocalPort());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < 2 && std::chrono::steady_clock::now() < end) {
        pump->WaitMsg(5);
        pump->DoEvents();
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].announced, 3);
    EXPECT_EQ(got[0].bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(got[1].announced, 1);
    EXPECT_EQ(got[1].bytes, (Bytes{4}));
    for (const Received& r : got) {
        EXPECT_EQ(r.host, "127.0.0.1");
        EXPECT_EQ(r.port, a.LocalPort());
    }
}

TEST(UdpSocketControl, AFailedSendRaisesTheErrorEvent) {
    platform::UdpSocketControl a;
    int errors = 0;
    a.Error = [&](int32_t, const std::string&, bool& cancel) {
        ++errors;
        cancel = true;
    };
    EXPECT_FALSE(a.SendData({1}));  // not bound
    ASSERT_TRUE(a.Bind(0));
    a.RemoteHost = "127.0.0.1";
    a.RemotePort = 0;
    EXPECT_FALSE(a.SendData({1}));
    a.RemoteHost = "not an address";
    a.RemotePort = 5000;
    EXPECT_FALSE(a.SendData({1}));
    EXPECT_EQ(errors, 3);
}

}  // namespace
