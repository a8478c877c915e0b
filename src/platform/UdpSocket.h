// UDP socket control on a non-blocking socket bound to 127.0.0.1 only.
//
// Sending goes to RemoteHost:RemotePort, which stays set after the send.
// Waiting datagrams are reported one at a time through the message pump
// (DataArrival with the size of the next datagram); GetData takes that one
// datagram with its source address and port. DataArrival is never re-entered:
// while a handler runs (and pumps, say in a send that waits), further
// datagrams wait in the socket, whose buffer the system bounds. A failed
// send raises Error.
//
// The endpoints come from UdpNetwork, which tests replace by FakeUdpNetwork.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessagePump.h"

namespace platform {

// One bound endpoint of a UdpNetwork.
class UdpEndpoint {
public:
    virtual ~UdpEndpoint() = default;
    virtual int32_t Port() const = 0;
    // Descriptor the pump polls for reading; -1 when the endpoint reports by OnWaiting.
    virtual int Fd() const = 0;
    virtual bool SendTo(const std::string& host, int32_t port, const std::vector<uint8_t>& bytes) = 0;
    // Size of the next waiting datagram, or -1 when none waits.
    virtual long NextSize() = 0;
    // Takes the next datagram; false when none waits or the read failed.
    virtual bool Receive(std::vector<uint8_t>& out, std::string& host, int32_t& port) = 0;
    // Called by endpoints without a descriptor when a datagram comes to wait.
    std::function<void()> OnWaiting;
};

class UdpNetwork {
public:
    virtual ~UdpNetwork() = default;
    // An endpoint bound to 127.0.0.1 and the port (0: a free one), or null.
    virtual std::unique_ptr<UdpEndpoint> Bind(int32_t port) = 0;
    // The user id that owns the socket on this machine from which a datagram
    // of host:port came (a loopback source); nullopt when no socket is listed
    // there. When sockets of several users could have sent it, the answer is
    // one that is not ProcessUser().
    virtual std::optional<uint32_t> SourceOwner(const std::string& host, int32_t port) = 0;

    // The user id this process's sockets belong to.
    static uint32_t ProcessUser();

    static UdpNetwork& Current();
    static void Install(std::shared_ptr<UdpNetwork> network);
};

// The whole network in memory: endpoints by port, every datagram sent, and
// datagrams delivered from any source the test names.
class FakeUdpNetwork : public UdpNetwork {
public:
    struct Datagram {
        int32_t fromPort = 0;
        std::string host;
        int32_t port = 0;
        std::vector<uint8_t> bytes;
    };

    std::unique_ptr<UdpEndpoint> Bind(int32_t port) override;
    // Any source port not in `owners` belongs to this process's user.
    std::optional<uint32_t> SourceOwner(const std::string& host, int32_t port) override;
    // Queues a datagram at the endpoint bound to toPort; false when none is.
    bool Deliver(int32_t toPort, const std::vector<uint8_t>& bytes, const std::string& fromHost, int32_t fromPort);

    std::vector<Datagram> sent;
    bool failSends = false;
    // Owners of source ports (nullopt: no such socket), as SourceOwner reports them.
    std::map<int32_t, std::optional<uint32_t>> owners;

private:
    friend class FakeUdpEndpoint;
    std::map<int32_t, class FakeUdpEndpoint*> bound_;
    int32_t nextPort_ = 40000;
    // Lets an endpoint that outlives the network do nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// SourceOwner of a system socket table in the format of /proc/net/udp or
// /proc/net/udp6 (a heading line, then one line per socket with its local
// address and port in hexadecimal and its user id).
std::optional<uint32_t> FindSourceOwner(std::string_view table, const std::string& host, int32_t port,
                                        uint32_t processUser);

class UdpSocketControl : private PollSource {
public:
    UdpSocketControl() = default;
    ~UdpSocketControl() override;
    UdpSocketControl(const UdpSocketControl&) = delete;
    UdpSocketControl& operator=(const UdpSocketControl&) = delete;

    std::string RemoteHost;
    int32_t RemotePort = 0;
    int16_t Protocol = 1;  // 1 = UDP

    // Binds to 127.0.0.1 and the port (0: the system picks one) on the
    // current network, reporting through the current pump. False on failure.
    bool Bind(int32_t localPort);
    int32_t LocalPort() const { return localPort_; }
    void Close();

    // Sends the bytes as one datagram to RemoteHost:RemotePort; a failure
    // raises Error and gives false.
    bool SendData(const std::vector<uint8_t>& bytes);
    // Takes the next waiting datagram with its source; false when none could be read.
    bool GetData(std::vector<uint8_t>& out, std::string& remoteHost, int32_t& remotePort);

    std::function<void(int32_t bytesTotal)> DataArrival;
    // Number, description and the cancel-display flag the handler may set.
    std::function<void(int32_t number, const std::string& description, bool& cancelDisplay)> Error;

private:
    int PollFd() const override;
    short PollEvents() const override;
    void OnReady(short revents) override;
    void QueueArrival();
    void RaiseArrival();

    MessagePump* pump_ = nullptr;
    std::unique_ptr<UdpEndpoint> endpoint_;
    int32_t localPort_ = 0;
    bool arrivalQueued_ = false;
    bool inArrival_ = false;  // DataArrival is running
    uint32_t generation_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace platform
