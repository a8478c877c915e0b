/*
 * Implements the socket control on a non-blocking TCP socket that is a poll source of the pump
 * while it is open. Connect resolves an IPv4 address and starts connecting. OnReady completes the
 * connect, flushes queued bytes and, while reading is wanted, peeks and posts one DataArrival
 * through the pump. Close bumps generation_, and life_ expires with the object, so a posted
 * arrival from an earlier connection or a destroyed control does nothing. FakeTcpSocket keeps the
 * same contract in memory.
 */
#include "platform/TcpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

// ---- TcpSocket ---------------------------------------------------------------

TcpSocket::TcpSocket(MessagePump& pump) : pump_(pump) {}

TcpSocket::~TcpSocket() { Close(); }

void TcpSocket::Close() {
    if (fd_ >= 0) {
        // The source is removed before close, so the pump never polls a closed or reused
        // descriptor.
        pump_.RemoveSource(this);
        ::close(fd_);
        fd_ = -1;
    }
    // Queued bytes are dropped. Clearing arrivalQueued_ lets the next connection post again, and
    // the generation bump voids closures already posted.
    state_ = kSckClosed;
    outgoing_.clear();
    arrivalQueued_ = false;
    ++generation_;
}

void TcpSocket::Connect() {
    // Each Connect starts from a closed socket, dropping any earlier connection and its unsent
    // bytes.
    Close();
    // A port of 0, a negative one or one above 65535 gives state 9 with no socket.
    if (port_ <= 0 || port_ > 65535) {
        state_ = kSckError;
        return;
    }
    addrinfo hints{};
    // IPv4 only, and only the first address found is tried. getaddrinfo blocks the calling thread
    // while it resolves.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port_);
    if (::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        state_ = kSckError;
        return;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        ::freeaddrinfo(found);
        state_ = kSckError;
        return;
    }
    // Small writes go out at once; a failure here is ignored.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(fd_, found->ai_addr, found->ai_addrlen);
    // Saved before freeaddrinfo can change errno.
    int err = errno;
    ::freeaddrinfo(found);
    // A non-blocking connect may finish at once (state 7). EINPROGRESS gives 6, and OnReady
    // finishes it.
    if (rc == 0) {
        state_ = kSckConnected;
    } else if (err == EINPROGRESS) {
        state_ = kSckConnecting;
    } else {
        state_ = kSckError;
        return;
    }
    pump_.AddSource(this);
}

// While connecting, writability marks the connect finished either way. While connected, POLLIN is
// asked only while reading is wanted and POLLOUT only while bytes are queued. Any other state
// watches nothing.
short TcpSocket::PollEvents() const {
    switch (state_) {
    case kSckConnecting:
        return POLLOUT;
    case kSckConnected:
        // Unread bytes nobody takes now would end every wait at once.
        return static_cast<short>((readWanted_ ? POLLIN : 0) | (outgoing_.empty() ? 0 : POLLOUT));
    default:
        return 0;
    }
}

void TcpSocket::OnReady(short revents) {
    if (state_ == kSckConnecting) {
        int err = 0;
        socklen_t len = sizeof err;
        // SO_ERROR holds the connect's result.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            Fail();
            return;
        }
        state_ = kSckConnected;
        // Nothing is read yet; readiness shows on the next poll.
        return;
    }
    if (state_ != kSckConnected) return;
    // A failed flush sets state 9, which skips the read step below.
    if (revents & POLLOUT) FlushOutgoing();
    if (state_ != kSckConnected || !readWanted_) return;
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        uint8_t probe;
        // MSG_PEEK leaves the byte for GetData and only tells data from end of stream or error.
        ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            // Only one arrival is posted at a time. RaiseArrival clears the flag, and POLLIN keeps
            // firing while bytes stay unread, so arrivals repeat.
            if (!arrivalQueued_) {
                arrivalQueued_ = true;
                uint32_t gen = generation_;
                std::weak_ptr<int> life = life_;
                // life is tested first, since this dangles once it has expired.
                pump_.Post([this, gen, life] {
                    if (!life.expired() && gen == generation_) RaiseArrival();
                });
            }
        } else if (n == 0) {
            // The peer closed and every byte it sent has been read.
            state_ = kSckClosing;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Fail();
        }
    }
}

void TcpSocket::RaiseArrival() {
    arrivalQueued_ = false;
    // The count is read again when the closure runs; if the bytes were already taken it is 0 and
    // no event is raised.
    int32_t n = BytesWaiting();
    if (n > 0 && DataArrival) DataArrival(n);
}

int32_t TcpSocket::BytesWaiting() const {
    if (fd_ < 0) return 0;
    int n = 0;
    // A FIONREAD failure reads as 0.
    if (::ioctl(fd_, FIONREAD, &n) != 0) return 0;
    return n;
}

bool TcpSocket::SendData(const std::vector<uint8_t>& bytes) {
    if (state_ != kSckConnected || fd_ < 0) return false;
    outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
    // Sends what it can now and leaves the rest for POLLOUT. It returns false if the send failed.
    FlushOutgoing();
    return state_ == kSckConnected;
}

void TcpSocket::FlushOutgoing() {
    size_t done = 0;
    while (done < outgoing_.size()) {
        // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE; EPIPE reaches Fail instead.
        ssize_t n = ::send(fd_, outgoing_.data() + done, outgoing_.size() - done,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;  // the rest goes when the pump sees the socket writable
        } else {
            Fail();
            return;
        }
    }
    // Example: 10 bytes queued, 6 sent, then EAGAIN leaves 4.
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(done));
}

bool TcpSocket::GetData(std::vector<uint8_t>& out, int32_t maxLen) {
    out.clear();
    if (fd_ < 0) return false;
    // Returns true with out empty.
    if (maxLen <= 0) return true;
    out.resize(static_cast<size_t>(maxLen));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::recv(fd_, out.data() + got, out.size() - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN or end of stream ends the loop with what was read. With 30 bytes waiting,
            // maxLen 100 gives 30 bytes and true.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                out.resize(got);
                Fail();
                return false;
            }
            break;
        }
    }
    out.resize(got);
    return true;
}

void TcpSocket::Fail() {
    // In state 9 PollEvents asks for nothing.
    state_ = kSckError;
    outgoing_.clear();
}

// ---- FakeTcpSocket -----------------------------------------------------------

void FakeTcpSocket::Close() {
    state_ = kSckClosed;
    waiting.clear();
}

void FakeTcpSocket::Connect() {
    // Counts the calls for tests.
    ++connects;
    state_ = connectState;
}

bool FakeTcpSocket::SendData(const std::vector<uint8_t>& bytes) {
    if (state_ != kSckConnected) return false;
    sent.push_back(bytes);
    return true;
}

bool FakeTcpSocket::GetData(std::vector<uint8_t>& out, int32_t maxLen) {
    // A negative maxLen counts as 0. With 5 bytes waiting, maxLen 3 hands out 3 and leaves 2.
    size_t n = std::min(waiting.size(), static_cast<size_t>(std::max(maxLen, 0)));
    out.assign(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n));
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n));
    // Arrive uses this to tell whether a handler took anything.
    taken_ += n;
    return true;
}

void FakeTcpSocket::Arrive(const std::vector<uint8_t>& bytes) {
    waiting.insert(waiting.end(), bytes.begin(), bytes.end());
    // As a system socket does, reports again while bytes remain and the reader takes some.
    while (DataArrival && !waiting.empty()) {
        const uint64_t before = taken_;
        DataArrival(static_cast<int32_t>(waiting.size()));
        // Stops when a handler takes nothing; otherwise it would loop forever.
        if (taken_ == before) break;
    }
}

}  // namespace platform
