/*
 * Supplies UdpSocketControl with datagram endpoints and reports their arrivals through the message
 * pump. UdpNetwork::Current gives the network. PosixUdpNetwork binds non-blocking IPv4 sockets on
 * loopback, and the pump polls their descriptors. FakeUdpNetwork keeps its endpoints in a map and
 * signals queued datagrams through OnWaiting. Either way, an arrival becomes one posted
 * RaiseArrival call, which raises DataArrival with the next datagram's size and expects GetData to
 * take it. arrivalQueued_, inArrival_ and generation_ keep at most one such call pending and void
 * calls posted before a Close or Bind. FindSourceOwner reads the system's UDP socket tables to
 * tell which user's socket could have sent a loopback datagram.
 */
#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Injectable.h"

namespace platform {

// ---- the system's endpoints -------------------------------------------------------

namespace {

// Owns the descriptor it is given and closes it on destruction, so a descriptor must be handed to
// one endpoint only.
class PosixUdpEndpoint : public UdpEndpoint {
public:
    PosixUdpEndpoint(int fd, int32_t port) : fd_(fd), port_(port) {}
    ~PosixUdpEndpoint() override { ::close(fd_); }

    int32_t Port() const override { return port_; }
    int Fd() const override { return fd_; }

    bool SendTo(const std::string& host, int32_t port, const std::vector<uint8_t>& bytes) override {
        // A port outside 1..65535, or a host that is not dotted IPv4 text, fails before anything
        // is sent.
        if (port <= 0 || port > 65535) return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return false;
        // MSG_DONTWAIT makes a full send buffer fail at once instead of blocking the pump's
        // thread, and MSG_NOSIGNAL keeps the call from raising SIGPIPE.
        const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&to), sizeof to);
        // For a datagram the count is the whole size or an error, so anything short counts as
        // failure.
        return n == static_cast<ssize_t>(bytes.size());
    }

    long NextSize() override {
        char probe;
        // On Linux, MSG_TRUNC with MSG_PEEK returns the datagram's full length though only one
        // byte is copied, and the datagram stays queued. An empty datagram gives 0, which is why
        // -1 and not 0 means none waits.
        const ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        return n < 0 ? -1 : static_cast<long>(n);
    }

    bool Receive(std::vector<uint8_t>& out, std::string& host, int32_t& port) override {
        const long size = NextSize();
        if (size < 0) return false;
        // Sizing the buffer from the peek lets recvfrom take the whole datagram in one read.
        out.assign(static_cast<size_t>(size), 0);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, out.data(), out.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        // A non-IPv4 source gives false even though recvfrom has already taken the datagram off
        // the queue.
        if (n < 0 || from.sin_family != AF_INET) return false;
        out.resize(static_cast<size_t>(n));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        host = text;
        // The port is converted from network order: bytes 0x9C 0x40 give 40000.
        port = ntohs(from.sin_port);
        return true;
    }

private:
    int fd_;
    int32_t port_;
};

// The system's socket tables, read whole.
std::string ReadSocketTable(const char* path) {
    // A file that cannot be opened yields an empty string. FindSourceOwner reads that as a table
    // with no sockets.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class PosixUdpNetwork : public UdpNetwork {
public:
    std::optional<uint32_t> SourceOwner(const std::string& host, int32_t port) override {
        // Both tables are searched as one text. The heading lines fail FindSourceOwner's line
        // test, and an IPv6 socket on the wildcard or a mapped address can also receive IPv4
        // datagrams.
        return FindSourceOwner(ReadSocketTable("/proc/net/udp") + ReadSocketTable("/proc/net/udp6"), host, port,
                               ProcessUser());
    }

    std::unique_ptr<UdpEndpoint> Bind(int32_t port) override {
        // Port 0 asks the kernel for a free port.
        if (port < 0 || port > 65535) return nullptr;
        // SOCK_NONBLOCK keeps reads and writes from blocking; SOCK_CLOEXEC keeps the descriptor
        // out of programs this process executes.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Bound to loopback only, so only processes on this machine can reach the endpoint.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t len = sizeof addr;
        // getsockname reveals the port the kernel chose when 0 was asked for. On either failure
        // the descriptor is closed before null is returned.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixUdpEndpoint>(fd, ntohs(addr.sin_port));
    }
};

}  // namespace

// Uses the effective user id, the id that FindSourceOwner compares with the uid column of the
// socket tables.
uint32_t UdpNetwork::ProcessUser() { return static_cast<uint32_t>(::geteuid()); }

// ---- owners of sockets --------------------------------------------------------------

namespace {

bool Hex32(std::string_view text, uint32_t& value) {
    // At most eight hex digits, so the value fits in 32 bits. Empty text, a sign, a 0x prefix or
    // trailing characters fail, because the whole text must be consumed.
    if (text.empty() || text.size() > 8) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// A local address of the table (words of 32 bits, each printed as this
// machine holds it) as bytes in network order.
bool AddressBytes(std::string_view text, std::vector<uint8_t>& bytes) {
    // Eight hex digits are an IPv4 address, thirty-two an IPv6 one.
    if (text.size() != 8 && text.size() != 32) return false;
    bytes.clear();
    for (size_t at = 0; at < text.size(); at += 8) {
        uint32_t word = 0;
        if (!Hex32(text.substr(at, 8), word)) return false;
        uint8_t b[4];
        std::memcpy(b, &word, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return true;
}

// Whether a socket bound there receives from, and so may send as, the source:
// the source's own address, or any address (IPv4, IPv6, or IPv4 mapped into IPv6).
bool CouldSendFrom(const std::vector<uint8_t>& local, const uint8_t (&source)[4]) {
    // zeros(from, to) tests local[from, to) for all-zero bytes. sameOrAny(from) tests whether the
    // four bytes at from are the source or 0.0.0.0.
    const auto zeros = [&](size_t from, size_t to) {
        return std::all_of(local.begin() + static_cast<std::ptrdiff_t>(from),
                           local.begin() + static_cast<std::ptrdiff_t>(to), [](uint8_t b) { return b == 0; });
    };
    const auto sameOrAny = [&](size_t from) {
        return std::equal(source, source + 4, local.begin() + static_cast<std::ptrdiff_t>(from)) || zeros(from, from + 4);
    };
    if (local.size() == 4) return sameOrAny(0);
    // All sixteen bytes zero is the IPv6 wildcard, which also receives IPv4 datagrams.
    if (zeros(0, 16)) return true;
    return zeros(0, 10) && local[10] == 0xFF && local[11] == 0xFF && sameOrAny(12);
}

}  // namespace

// Gives nullopt for a port outside 1..65535, a host that is not IPv4 text, or no matching socket.
// Each line is split on spaces and tabs. A line counts as a socket only with at least eight fields
// and a first field ending in ':', which the heading's first field does not.
std::optional<uint32_t> FindSourceOwner(std::string_view table, const std::string& host, int32_t port,
                                        uint32_t processUser) {
    in_addr address{};
    if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
    uint8_t source[4];
    std::memcpy(source, &address.s_addr, 4);
    std::optional<uint32_t> owner;
    std::vector<std::string_view> fields;
    std::vector<uint8_t> local;
    while (!table.empty()) {
        const size_t eol = table.find('\n');
        std::string_view line = table.substr(0, eol);
        // A last line without a newline is taken whole and empties the rest.
        table.remove_prefix(eol == std::string_view::npos ? table.size() : eol + 1);
        // "sl: local_address rem_address st tx:rx tr:when retrnsmt uid ..."
        fields.clear();
        for (size_t at = 0; at < line.size();) {
            const size_t start = line.find_first_not_of(" \t", at);
            if (start == std::string_view::npos) break;
            const size_t end = std::min(line.find_first_of(" \t", start), line.size());
            fields.push_back(line.substr(start, end - start));
            at = end;
        }
        if (fields.size() < 8 || fields[0].empty() || fields[0].back() != ':') continue;
        // The local field is ADDRESS:PORT. Splitting at the last colon leaves the hex port after
        // it.
        const size_t colon = fields[1].rfind(':');
        uint32_t localPort = 0, uid = 0;
        // Candidates are only sockets on the datagram's source port whose bound address could
        // receive from its host.
        if (colon == std::string_view::npos || !Hex32(fields[1].substr(colon + 1), localPort) ||
            localPort != static_cast<uint32_t>(port) || !AddressBytes(fields[1].substr(0, colon), local) ||
            !CouldSendFrom(local, source))
            continue;
        const std::string_view uidText = fields[7];
        // The uid column is decimal, unlike the hex address fields.
        const auto [end, ec] = std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid);
        if (ec != std::errc() || end != uidText.data() + uidText.size()) continue;
        // The first candidate is kept unless it is processUser; in that case the next candidate
        // replaces it. With processUser 1000 and candidates 1000, 0, 1001, the result is 0. A
        // foreign owner wins whenever one exists, and processUser is returned only if it is the
        // sole owner found.
        if (!owner || *owner == processUser) owner = uid;
    }
    return owner;
}

UdpNetwork& UdpNetwork::Current() { return CurrentService<UdpNetwork, PosixUdpNetwork>(); }
void UdpNetwork::Install(std::shared_ptr<UdpNetwork> network) { InstalledService<UdpNetwork>() = std::move(network); }

// ---- the fake network ---------------------------------------------------------------

class FakeUdpEndpoint : public UdpEndpoint {
public:
    // Enters itself in bound_ under its port so Deliver can find it. The weak copy of the
    // network's life_ later tells whether the network still exists.
    FakeUdpEndpoint(FakeUdpNetwork& net, int32_t port) : net_(net), life_(net.life_), port_(port) {
        net_.bound_[port_] = this;
    }
    ~FakeUdpEndpoint() override {
        // The entry is erased only while the network lives; once it is gone, net_ is not touched.
        if (!life_.expired()) net_.bound_.erase(port_);
    }

    int32_t Port() const override { return port_; }
    int Fd() const override { return -1; }

    bool SendTo(const std::string& host, int32_t port, const std::vector<uint8_t>& bytes) override {
        // Sends fail while failSends is set or after the network is gone. Successful ones are
        // recorded in sent with this endpoint's port as the first field.
        if (life_.expired() || net_.failSends) return false;
        net_.sent.push_back({port_, host, port, bytes});
        return true;
    }
    long NextSize() override { return waiting_.empty() ? -1 : static_cast<long>(waiting_.front().bytes.size()); }
    bool Receive(std::vector<uint8_t>& out, std::string& host, int32_t& port) override {
        if (waiting_.empty()) return false;
        // The bytes are moved out rather than copied, since the entry is popped right after.
        out = std::move(waiting_.front().bytes);
        host = waiting_.front().host;
        port = waiting_.front().port;
        waiting_.pop_front();
        return true;
    }

    // Deliver appends here; NextSize and Receive read the front, so datagrams come out oldest
    // first.
    std::deque<FakeUdpNetwork::Datagram> waiting_;

private:
    FakeUdpNetwork& net_;
    std::weak_ptr<int> life_;
    int32_t port_;
};

std::unique_ptr<UdpEndpoint> FakeUdpNetwork::Bind(int32_t port) {
    // Port 0 takes the lowest free port from nextPort_ upward. With 40000 bound and nextPort_ at
    // 40000, the endpoint gets 40001 and nextPort_ becomes 40002.
    if (port == 0) {
        while (bound_.count(nextPort_)) ++nextPort_;
        port = nextPort_++;
    }
    // An explicit port that is out of range or already bound gives null.
    if (port < 0 || port > 65535 || bound_.count(port)) return nullptr;
    return std::make_unique<FakeUdpEndpoint>(*this, port);
}

std::optional<uint32_t> FakeUdpNetwork::SourceOwner(const std::string&, int32_t port) {
    const auto it = owners.find(port);
    // The host is ignored. A port missing from owners counts as this process's user, and a port
    // mapped to nullopt reports no socket.
    return it == owners.end() ? std::optional<uint32_t>(ProcessUser()) : it->second;
}

bool FakeUdpNetwork::Deliver(int32_t toPort, const std::vector<uint8_t>& bytes, const std::string& fromHost,
                             int32_t fromPort) {
    auto it = bound_.find(toPort);
    if (it == bound_.end()) return false;
    // The datagram waits in the endpoint's queue until read. OnWaiting, set by
    // UdpSocketControl::Bind, lets the control queue a DataArrival.
    it->second->waiting_.push_back({fromPort, fromHost, fromPort, bytes});
    if (it->second->OnWaiting) it->second->OnWaiting();
    return true;
}

// ---- the control ---------------------------------------------------------------------

UdpSocketControl::~UdpSocketControl() { Close(); }

bool UdpSocketControl::Bind(int32_t localPort) {
    // Closing first drops any previous endpoint and its pump registration and bumps the
    // generation, so a rebind never sees arrivals posted for the old endpoint.
    Close();
    endpoint_ = UdpNetwork::Current().Bind(localPort);
    if (!endpoint_) return false;
    localPort_ = endpoint_->Port();
    // The pump current at bind time is used until Close, including for removal.
    pump_ = &MessagePump::Current();
    // An endpoint with a descriptor is polled by the pump; a fake one calls back through OnWaiting
    // instead. The callback captures this, and the endpoint holding it is owned by this control.
    if (endpoint_->Fd() >= 0) pump_->AddSource(this);
    else endpoint_->OnWaiting = [this] { QueueArrival(); };
    return true;
}

void UdpSocketControl::Close() {
    // Removal happens while the endpoint still exists, with the same Fd test Bind used when adding
    // it.
    if (endpoint_ && endpoint_->Fd() >= 0 && pump_) pump_->RemoveSource(this);
    endpoint_.reset();
    localPort_ = 0;
    arrivalQueued_ = false;
    // Bumping generation_ makes any RaiseArrival already posted do nothing.
    ++generation_;
}

bool UdpSocketControl::SendData(const std::vector<uint8_t>& bytes) {
    // A missing endpoint counts as a failed send. RemoteHost and RemotePort stay as they are
    // either way.
    if (endpoint_ && endpoint_->SendTo(RemoteHost, RemotePort, bytes)) return true;
    bool cancel = false;
    // Error gets number 10065 and a text naming the destination.
    if (Error) Error(10065, "send to " + RemoteHost + ":" + std::to_string(RemotePort) + " failed", cancel);
    return false;
}

bool UdpSocketControl::GetData(std::vector<uint8_t>& out, std::string& remoteHost, int32_t& remotePort) {
    // out is cleared first, so a false return leaves it empty.
    out.clear();
    return endpoint_ && endpoint_->Receive(out, remoteHost, remotePort);
}

int UdpSocketControl::PollFd() const { return endpoint_ ? endpoint_->Fd() : -1; }

// Read interest is dropped while an arrival is queued or DataArrival runs. Otherwise an unread
// datagram would make the pump report the socket ready at every poll.
short UdpSocketControl::PollEvents() const { return endpoint_ && !arrivalQueued_ && !inArrival_ ? POLLIN : 0; }

void UdpSocketControl::OnReady(short revents) {
    // Only readability matters; other poll results are ignored.
    if (revents & POLLIN) QueueArrival();
}

void UdpSocketControl::QueueArrival() {
    // At most one arrival is pending. A request made while the handler runs is left to the end of
    // RaiseArrival or to the next poll.
    if (arrivalQueued_ || inArrival_ || !pump_) return;
    arrivalQueued_ = true;
    const uint32_t gen = generation_;
    std::weak_ptr<int> life = life_;
    // Before touching members, the posted call checks that the control still exists (life_) and
    // that it has not been closed or rebound since (generation_).
    pump_->Post([this, gen, life] {
        if (!life.expired() && gen == generation_) RaiseArrival();
    });
}

void UdpSocketControl::RaiseArrival() {
    // Cleared first so that a later poll, or the fake re-queue below, can queue the next arrival.
    arrivalQueued_ = false;
    if (!endpoint_) return;
    const long size = endpoint_->NextSize();
    // Nothing waits, or the peek failed: no event is raised.
    if (size < 0) return;
    if (DataArrival) {
        // A handler that pumps would otherwise take the next datagram inside
        // itself, and a flood would nest handlers until the stack ran out.
        inArrival_ = true;
        // Running clears inArrival_ when the scope ends, by return or by exception. It does so
        // only while the control's life_ still exists, since a handler may destroy the control.
        struct Running {
            bool& flag;
            std::weak_ptr<int> life;
            ~Running() {
                if (!life.expired()) flag = false;
            }
        } running{inArrival_, life_};
        // The handler gets the datagram's size and is expected to call GetData. A datagram it
        // leaves unread stays first in line.
        DataArrival(static_cast<int32_t>(size));
        // The control was destroyed inside the handler, so no member may be touched.
        if (running.life.expired()) return;
    } else {
        // Nobody listens: the datagram is dropped rather than reported forever.
        std::vector<uint8_t> dropped;
        std::string host;
        int32_t port = 0;
        // Reading into a throwaway buffer takes the datagram off the queue so the next one can be
        // reported.
        endpoint_->Receive(dropped, host, port);
    }
    // A fake endpoint reports each datagram once, and none while the handler
    // ran; raise again for the rest.
    if (endpoint_ && endpoint_->Fd() < 0 && endpoint_->NextSize() >= 0) QueueArrival();
}

}  // namespace platform
