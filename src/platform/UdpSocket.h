// UDP socket control on a non-blocking socket bound to 127.0.0.1 only.
//
// Sending goes to RemoteHost:RemotePort, which stays set after the send.
// Waiting datagrams are reported one at a time through the message pump
// (DataArrival with the size of the next datagram); GetData takes that one
// datagram with its source address and port. A failed send raises Error.
//
// The endpoints come from UdpNetwork, which tests replace by FakeUdpNetwork.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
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
    // Queues a datagram at the endpoint bound to toPort; false when none is.
    bool Deliver(int32_t toPort, const std::vector<uint8_t>& bytes, const std::string& fromHost, int32_t fromPort);

    std::vector<Datagram> sent;
    bool failSends = false;

private:
    friend class FakeUdpEndpoint;
    std::map<int32_t, class FakeUdpEndpoint*> bound_;
    int32_t nextPort_ = 40000;
    // Lets an endpoint that outlives the network do nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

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
    uint32_t generation_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace platform
