// The message pump and the TCP socket control on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/MessagePump.h"
#include "platform/TcpSocket.h"

namespace {

using platform::QueuePump;

// PeekMsg runs only the first queued handler. DoEvents returns the number it ran: here 2, namely b
// and the c that a posted during PeekMsg. After that the queue is empty, so PeekMsg gives false
// and DoEvents gives 0.
TEST(MessagePumpTest, PeekRunsOneDoEventsRunsWhatIsPending) {
    QueuePump pump;
    std::string log;
    pump.Post([&] {
        log += "a";
        pump.Post([&] { log += "c"; });  // posted while dispatching: waits for the next call
    });
    pump.Post([&] { log += "b"; });
    EXPECT_TRUE(pump.PeekMsg());
    EXPECT_EQ(log, "a");
    EXPECT_EQ(pump.DoEvents(), 2);
    EXPECT_EQ(log, "abc");
    EXPECT_FALSE(pump.PeekMsg());
    EXPECT_EQ(pump.DoEvents(), 0);
}

// The DoEvents inside handler 1 drains 2 and 3 from the shared queue, so the outer call finds
// nothing left and both appear inside the parentheses.
TEST(MessagePumpTest, NestedRunsTakeFromTheSameQueueInOrder) {
    QueuePump pump;
    std::string log;
    pump.Post([&] {
        log += "1(";
        pump.DoEvents();  // a handler that lets messages run, as a send does
        log += ")";
    });
    pump.Post([&] { log += "2"; });
    pump.Post([&] { log += "3"; });
    pump.DoEvents();
    EXPECT_EQ(log, "1(23)");
}

// A loopback listener that the test drives by hand.
class Listener {
public:
    // Binds to port 0 on loopback so the kernel picks a free port, then reads that port back with
    // getsockname.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() {
        if (peer >= 0) ::close(peer);
        ::close(fd_);
    }
    // Blocks until a client's connection has been completed; the tests call it after Connect.
    void Accept() { peer = ::accept(fd_, nullptr, nullptr); }
    int port = 0;
    int peer = -1;

private:
    int fd_ = -1;
};

template <typename Pred>
bool PumpUntil(QueuePump& pump, Pred done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump.WaitMsg(10);
        pump.DoEvents();
    }
    return true;
}

TEST(TcpSocketTest, ConnectSendReceiveAndPeerClose) {
    QueuePump pump;
    Listener server;
    platform::TcpSocket sock(pump);
    std::vector<uint8_t> received;
    int arrivals = 0;
    // The handler is told how many bytes are waiting; asking GetData for exactly that many must
    // return that many.
    sock.DataArrival = [&](int32_t n) {
        ++arrivals;
        std::vector<uint8_t> got;
        EXPECT_TRUE(sock.GetData(got, n));
        EXPECT_EQ(static_cast<int32_t>(got.size()), n);
        received.insert(received.end(), got.begin(), got.end());
    };
    EXPECT_EQ(sock.State(), platform::kSckClosed);
    // Sending fails while the socket is closed.
    EXPECT_FALSE(sock.SendData({1}));
    sock.SetRemoteHost("127.0.0.1");
    sock.SetRemotePort(server.port);
    sock.Connect();
    // On loopback the connect may finish at once or still be in progress.
    EXPECT_TRUE(sock.State() == platform::kSckConnecting || sock.State() == platform::kSckConnected);
    server.Accept();
    ASSERT_TRUE(PumpUntil(pump, [&] { return sock.State() == platform::kSckConnected; }));

    ASSERT_TRUE(sock.SendData({'h', 'i'}));
    char buf[8] = {};
    EXPECT_EQ(::recv(server.peer, buf, sizeof buf, 0), 2);
    EXPECT_EQ(std::string(buf, 2), "hi");

    ASSERT_EQ(::send(server.peer, "hello", 5, 0), 5);
    ASSERT_TRUE(PumpUntil(pump, [&] { return received.size() == 5; }));
    EXPECT_EQ(std::string(received.begin(), received.end()), "hello");

    // Bytes sent just before the close are delivered first; then the state leaves 7.
    ::send(server.peer, "bye", 3, 0);
    ::close(server.peer);
    server.peer = -1;
    // "bye" is delivered before the state changes. The peer's close then leaves the socket
    // closing, not closed, until Close is called.
    ASSERT_TRUE(PumpUntil(pump, [&] { return sock.State() != platform::kSckConnected; }));
    EXPECT_EQ(sock.State(), platform::kSckClosing);
    EXPECT_EQ(std::string(received.begin(), received.end()), "hellobye");
    // Sending is refused once the socket is closing.
    EXPECT_FALSE(sock.SendData({1}));

    sock.Close();
    EXPECT_EQ(sock.State(), platform::kSckClosed);
}

TEST(TcpSocketTest, RefusedConnectionEndsInTheErrorState) {
    QueuePump pump;
    int port;
    {
        // The listener is closed at the end of this scope, so connecting to its port is refused.
        Listener gone;  // a port that was free a moment ago and has no listener now
        port = gone.port;
    }
    platform::TcpSocket sock(pump);
    sock.SetRemoteHost("127.0.0.1");
    sock.SetRemotePort(port);
    sock.Connect();
    // Waits for the connecting state to end; a refusal is reported as the error state.
    ASSERT_TRUE(PumpUntil(pump, [&] { return sock.State() != platform::kSckConnecting; }));
    EXPECT_EQ(sock.State(), platform::kSckError);
}

TEST(TcpSocketTest, ArrivalQueuedBeforeCloseIsDropped) {
    QueuePump pump;
    Listener server;
    platform::TcpSocket sock(pump);
    int arrivals = 0;
    sock.DataArrival = [&](int32_t) { ++arrivals; };
    sock.SetRemoteHost("127.0.0.1");
    sock.SetRemotePort(server.port);
    sock.Connect();
    server.Accept();
    ASSERT_TRUE(PumpUntil(pump, [&] { return sock.State() == platform::kSckConnected; }));
    ::send(server.peer, "x", 1, 0);
    // Let the pump notice the bytes without dispatching the arrival yet.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until a message is pending but never calls DoEvents, so the data arrival is queued but
    // not dispatched.
    while (!pump.WaitMsg(10) && std::chrono::steady_clock::now() < end) {
    }
    ASSERT_EQ(pump.Pending(), 1u);
    // Closing with the arrival still queued means the later DoEvents must drop it instead of
    // calling the handler.
    sock.Close();
    pump.DoEvents();
    EXPECT_EQ(arrivals, 0);
}

}  // namespace
