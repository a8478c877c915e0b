/*
 * Keeps one bound abstract datagram socket per registered window, named from the caption and the
 * handle, and finds windows of any process by scanning the kernel's list of bound Unix socket
 * names for the caption's prefix. Register and Unregister share the handle-to-descriptor map, and
 * closing a descriptor is what withdraws a name.
 */
#include "platform/CaptionRegistry.h"

#include "platform/AbstractSocket.h"
#include "platform/Injectable.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/WindowMessageBus.h"

namespace platform {

namespace {

// Each byte becomes two lowercase hex digits, high nibble first, so "Hall" becomes "48616c6c" and
// any caption byte is usable in a socket name.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Abstract names are at most 107 bytes: a long caption keeps its first 32
// bytes and a hash of the whole.
std::string CaptionKey(const std::string& caption) {
    // Up to 40 bytes give at most 80 hex digits; a longer caption gives 64 digits, "~" and a
    // 16-digit hash of every byte, 81 characters.
    if (caption.size() <= 40) return Hex(caption);
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : caption) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return Hex(caption.substr(0, 32)) + "~" + buf;
}

}  // namespace

CaptionRegistry& CaptionRegistry::Current() { return CurrentService<CaptionRegistry, UnixCaptionRegistry>(); }

void CaptionRegistry::Install(std::shared_ptr<CaptionRegistry> service) { InstalledService<CaptionRegistry>() = std::move(service); }

std::string UnixCaptionRegistry::NamePrefix(const std::string& caption) {
    return WindowNamespace() + ".cap." + CaptionKey(caption) + ".";
}

UnixCaptionRegistry::~UnixCaptionRegistry() {
    for (auto& [h, fd] : sockets_) close(fd);
}

void UnixCaptionRegistry::Register(int32_t hWnd, const std::string& caption) {
    // Unregistering first keeps at most one socket per handle; a handle of 0 or below only clears
    // the old one, and a failed bind leaves the window unregistered.
    Unregister(hWnd);
    if (hWnd <= 0) return;
    // The bound name alone is the registration: FindWindow reads the names back.
    const int fd = BindAbstractDatagram(NamePrefix(caption) + std::to_string(hWnd));
    if (fd >= 0) sockets_[hWnd] = fd;
}

void UnixCaptionRegistry::Unregister(int32_t hWnd) {
    auto it = sockets_.find(hWnd);
    if (it == sockets_.end()) return;
    close(it->second);
    sockets_.erase(it);
}

int32_t UnixCaptionRegistry::FindWindow(const std::string& caption) {
    // /proc/net/unix lists abstract names with "@" in place of the leading NUL.
    std::string wanted = "@";
    wanted += NamePrefix(caption);
    std::ifstream in("/proc/net/unix");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const size_t at = line.rfind(' ');
        if (at == std::string::npos) continue;
        const std::string path = line.substr(at + 1);
        if (path.compare(0, wanted.size(), wanted) != 0) continue;
        const std::string digits = path.substr(wanted.size());
        // Only 1 to 10 decimal digits after the prefix count, and the value must fit a positive
        // int32; the first such line in the file is returned.
        if (digits.empty() || digits.size() > 10 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const long long h = std::atoll(digits.c_str());
        if (h > 0 && h <= 0x7FFFFFFF) return static_cast<int32_t>(h);
    }
    return 0;
}

}  // namespace platform
