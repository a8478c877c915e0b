/*
 * Carries 12-byte window messages between processes over Unix datagram sockets in the abstract
 * namespace, with one bound socket per listened handle. PostMessage writes to the target handle's
 * name through one shared unbound sender socket. WindowExists probes a name by connecting to it,
 * and Listen, Receive and Descriptors serve this process's pump. FakeWindowMessageBus keeps the
 * same calls in memory: every post is recorded, and only posts to listened handles reach its
 * inbox.
 */
#include "platform/WindowMessageBus.h"

#include "platform/AbstractSocket.h"
#include "platform/Injectable.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Namespace hall and handle 42 give hall.wnd.42.
std::string WindowSocketName(int32_t hWnd) { return WindowNamespace() + ".wnd." + std::to_string(hWnd); }

// The byte order is fixed little-endian whatever the host's, so sender and receiver agree on the
// layout.
void PutLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t GetLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::string WindowNamespace() {
    const char* ns = std::getenv("HALL_WINDOW_NAMESPACE");
    // An empty variable counts as unset.
    return (ns && *ns) ? std::string(ns) : std::string("hall");
}

WindowMessageBus& WindowMessageBus::Current() { return CurrentService<WindowMessageBus, UnixWindowMessageBus>(); }

void WindowMessageBus::Install(std::shared_ptr<WindowMessageBus> service) { InstalledService<WindowMessageBus>() = std::move(service); }

// ---- UnixWindowMessageBus ----------------------------------------------------
UnixWindowMessageBus::~UnixWindowMessageBus() {
    for (auto& [h, fd] : listening_) close(fd);
    if (sender_ >= 0) close(sender_);
}

bool UnixWindowMessageBus::PostMessage(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    if (hWnd <= 0) return false;
    // The sender socket is made on the first post and reused. Being non-blocking, it makes a post
    // to a full receiver fail instead of waiting.
    if (sender_ < 0) sender_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sender_ < 0) return false;
    unsigned char body[12];
    PutLe32(body, msg);
    PutLe32(body + 4, static_cast<uint32_t>(wParam));
    PutLe32(body + 8, static_cast<uint32_t>(lParam));
    sockaddr_un addr;
    const socklen_t len = AbstractAddress(WindowSocketName(hWnd), addr);
    // A post to a name nobody has bound fails in sendto, which is how false reports a missing
    // window.
    return sendto(sender_, body, sizeof body, 0, reinterpret_cast<sockaddr*>(&addr), len) == sizeof body;
}

bool UnixWindowMessageBus::WindowExists(int32_t hWnd) {
    if (hWnd <= 0) return false;
    // A datagram socket connects only to a name that is bound.
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;  // cannot tell: taken as there
    sockaddr_un addr;
    const socklen_t len = AbstractAddress(WindowSocketName(hWnd), addr);
    const bool bound = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    close(fd);
    return bound;
}

void UnixWindowMessageBus::Listen(int32_t hWnd) {
    // Non-positive handles and handles already listened on are ignored. A failed bind leaves the
    // handle unlistened without any report.
    if (hWnd <= 0 || listening_.count(hWnd)) return;
    const int fd = BindAbstractDatagram(WindowSocketName(hWnd));
    if (fd >= 0) listening_[hWnd] = fd;
}

void UnixWindowMessageBus::StopListening(int32_t hWnd) {
    auto it = listening_.find(hWnd);
    if (it == listening_.end()) return;
    close(it->second);
    listening_.erase(it);
}

void UnixWindowMessageBus::Receive(std::vector<WindowMessage>& out, size_t limit) {
    size_t taken = 0;
    for (const auto& [h, fd] : listening_) {
        unsigned char body[64];
        // The limit counts across all windows. Once it is reached, the remaining sockets are left
        // unread.
        while (taken < limit) {
            const long n = ReceiveFromOwnUser(fd, body, sizeof body);
            if (n < 0) break;
            if (n != 12) continue;  // not one of ours
            out.push_back({h, GetLe32(body), static_cast<int32_t>(GetLe32(body + 4)),
                           static_cast<int32_t>(GetLe32(body + 8))});
            ++taken;
        }
    }
}

std::vector<int> UnixWindowMessageBus::Descriptors() const {
    std::vector<int> fds;
    for (const auto& [h, fd] : listening_) fds.push_back(fd);
    return fds;
}

// ---- FakeWindowMessageBus ----------------------------------------------------
bool FakeWindowMessageBus::PostMessage(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
    // Every post is recorded in Posted, even one that returns false.
    Posted.push_back({hWnd, msg, wParam, lParam});
    if (!listening_.count(hWnd)) return false;
    inbox_.push_back({hWnd, msg, wParam, lParam});
    return true;
}

void FakeWindowMessageBus::Receive(std::vector<WindowMessage>& out, size_t limit) {
    // Oldest messages first, at most limit of them; the rest stay for a later call.
    const size_t n = std::min(limit, inbox_.size());
    out.insert(out.end(), inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(n));
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace platform
