#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {

UdpSocketControl::~UdpSocketControl() { Close(); }

bool UdpSocketControl::Bind(int32_t localPort) {
    Close();
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(localPort));
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        Close();
        return false;
    }
    localPort_ = ntohs(addr.sin_port);
    return true;
}

void UdpSocketControl::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    localPort_ = 0;
}

}  // namespace platform
