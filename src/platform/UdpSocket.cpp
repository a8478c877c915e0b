#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Injectable.h"

namespace platform {

// ---- the system's endpoints -------------------------------------------------------

namespace {

class PosixUdpEndpoint : public UdpEndpoint {
public:
    PosixUdpEndpoint(int fd, int32_t port) : fd_(fd), port_(port) {}
    ~PosixUdpEndpoint() override { ::close(fd_); }

    int32_t Port() const override { return port_; }
    int Fd() const override { return fd_; }

    bool SendTo(const std::string& host, int32_t port, const std::vector<uint8_t>& bytes) override {
        if (port <= 0 || port > 65535) return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return false;
        const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&to), sizeof to);
        return n == static_cast<ssize_t>(bytes.size());
    }

    long NextSize() override {
        char probe;
        const ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        return n < 0 ? -1 : static_cast<long>(n);
    }

    bool Receive(std::vector<uint8_t>& out, std::string& host, int32_t& port) override {
        const long size = NextSize();
        if (size < 0) return false;
        out.assign(static_cast<size_t>(size), 0);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, out.data(), out.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0 || from.sin_family != AF_INET) return false;
        out.resize(static_cast<size_t>(n));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        host = text;
        port = ntohs(from.sin_port);
        return true;
    }

private:
    int fd_;
    int32_t port_;
};

class PosixUdpNetwork : public UdpNetwork {
public:
    std::unique_ptr<UdpEndpoint> Bind(int32_t port) override {
        if (port < 0 || port > 65535) return nullptr;
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixUdpEndpoint>(fd, ntohs(addr.sin_port));
    }
};

}  // namespace

UdpNetwork& UdpNetwork::Current() { return CurrentService<UdpNetwork, PosixUdpNetwork>(); }
void UdpNetwork::Install(std::shared_ptr<UdpNetwork> network) { InstalledService<UdpNetwork>() = std::move(network); }

// ---- the fake network ---------------------------------------------------------------

class FakeUdpEndpoint : public UdpEndpoint {
public:
    FakeUdpEndpoint(FakeUdpNetwork& net, int32_t port) : net_(net), life_(net.life_), port_(port) {
        net_.bound_[port_] = this;
    }
    ~FakeUdpEndpoint() override {
        if (!life_.expired()) net_.bound_.erase(port_);
    }

    int32_t Port() const override { return port_; }
    int Fd() const override { return -1; }

    bool SendTo(const std::string& host, int32_t port, const std::vector<uint8_t>& bytes) override {
        if (life_.expired() || net_.failSends) return false;
        net_.sent.push_back({port_, host, port, bytes});
        return true;
    }
    long NextSize() override { return waiting_.empty() ? -1 : static_cast<long>(waiting_.front().bytes.size()); }
    bool Receive(std::vector<uint8_t>& out, std::string& host, int32_t& port) override {
        if (waiting_.empty()) return false;
        out = std::move(waiting_.front().bytes);
        host = waiting_.front().host;
        port = waiting_.front().port;
        waiting_.pop_front();
        return true;
    }

    std::deque<FakeUdpNetwork::Datagram> waiting_;

private:
    FakeUdpNetwork& net_;
    std::weak_ptr<int> life_;
    int32_t port_;
};

std::unique_ptr<UdpEndpoint> FakeUdpNetwork::Bind(int32_t port) {
    if (port == 0) {
        while (bound_.count(nextPort_)) ++nextPort_;
        port = nextPort_++;
    }
    if (port < 0 || port > 65535 || bound_.count(port)) return nullptr;
    return std::make_unique<FakeUdpEndpoint>(*this, port);
}

bool FakeUdpNetwork::Deliver(int32_t toPort, const std::vector<uint8_t>& bytes, const std::string& fromHost,
                             int32_t fromPort) {
    auto it = bound_.find(toPort);
    if (it == bound_.end()) return false;
    it->second->waiting_.push_back({fromPort, fromHost, fromPort, bytes});
    if (it->second->OnWaiting) it->second->OnWaiting();
    return true;
}

// ---- the control ---------------------------------------------------------------------

UdpSocketControl::~UdpSocketControl() { Close(); }

bool UdpSocketControl::Bind(int32_t localPort) {
    Close();
    endpoint_ = UdpNetwork::Current().Bind(localPort);
    if (!endpoint_) return false;
    localPort_ = endpoint_->Port();
    pump_ = &MessagePump::Current();
    if (endpoint_->Fd() >= 0) pump_->AddSource(this);
    else endpoint_->OnWaiting = [this] { QueueArrival(); };
    return true;
}

void UdpSocketControl::Close() {
    if (endpoint_ && endpoint_->Fd() >= 0 && pump_) pump_->RemoveSource(this);
    endpoint_.reset();
    localPort_ = 0;
    arrivalQueued_ = false;
    ++generation_;
}

bool UdpSocketControl::SendData(const std::vector<uint8_t>& bytes) {
    if (endpoint_ && endpoint_->SendTo(RemoteHost, RemotePort, bytes)) return true;
    bool cancel = false;
    if (Error) Error(10065, "send to " + RemoteHost + ":" + std::to_string(RemotePort) + " failed", cancel);
    return false;
}

bool UdpSocketControl::GetData(std::vector<uint8_t>& out, std::string& remoteHost, int32_t& remotePort) {
    out.clear();
    return endpoint_ && endpoint_->Receive(out, remoteHost, remotePort);
}

int UdpSocketControl::PollFd() const { return endpoint_ ? endpoint_->Fd() : -1; }

short UdpSocketControl::PollEvents() const { return endpoint_ && !arrivalQueued_ ? POLLIN : 0; }

void UdpSocketControl::OnReady(short revents) {
    if (revents & POLLIN) QueueArrival();
}

void UdpSocketControl::QueueArrival() {
    if (arrivalQueued_ || !pump_) return;
    arrivalQueued_ = true;
    const uint32_t gen = generation_;
    std::weak_ptr<int> life = life_;
    pump_->Post([this, gen, life] {
        if (!life.expired() && gen == generation_) RaiseArrival();
    });
}

void UdpSocketControl::RaiseArrival() {
    arrivalQueued_ = false;
    if (!endpoint_) return;
    const long size = endpoint_->NextSize();
    if (size < 0) return;
    if (DataArrival) {
        DataArrival(static_cast<int32_t>(size));
    } else {
        // Nobody listens: the datagram is dropped rather than reported forever.
        std::vector<uint8_t> dropped;
        std::string host;
        int32_t port = 0;
        endpoint_->Receive(dropped, host, port);
    }
    // A fake endpoint reports each datagram once; raise again for the rest.
    if (endpoint_ && endpoint_->Fd() < 0 && endpoint_->NextSize() >= 0) QueueArrival();
}

}  // namespace platform
