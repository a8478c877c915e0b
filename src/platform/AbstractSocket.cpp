/*
 * Builds abstract-namespace Unix addresses, binds non-blocking datagram sockets to them with
 * credential passing on, and reads datagrams while discarding any whose sender's user id differs
 * from this process's.
 */
#include "platform/AbstractSocket.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

socklen_t AbstractAddress(const std::string& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // Byte 0 of sun_path stays NUL to mark the name abstract, so the name is cut to the room after
    // it; the returned length counts only the bytes used, so no trailing zeros join the name.
    const size_t n = std::min(name.size(), sizeof(addr.sun_path) - 1);
    std::memcpy(addr.sun_path + 1, name.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

int BindAbstractDatagram(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int on = 1;
    sockaddr_un addr;
    const socklen_t len = AbstractAddress(name, addr);
    // SO_PASSCRED is set before bind so each datagram carries the SCM_CREDENTIALS message
    // ReceiveFromOwnUser checks; on either failure the descriptor is closed.
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

long ReceiveFromOwnUser(int fd, void* buf, size_t capacity) {
    for (;;) {
        iovec iov{buf, capacity};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &msg, 0);
        if (n < 0) return -1;
        bool own = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred cred;
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                own = cred.uid == getuid();
            }
        }
        // A datagram from another user, or with no credentials, is discarded and the next one is
        // read; the loop ends only on such a datagram or a failed recvmsg.
        if (own) return static_cast<long>(n);
    }
}

}  // namespace platform
