// Unix datagram sockets in the abstract namespace, used for window messages
// between the program's own processes.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <string>

namespace platform {

// Abstract address for `name`: a leading NUL, then the name (cut to fit).
socklen_t AbstractAddress(const std::string& name, sockaddr_un& addr);

// A non-blocking datagram socket bound to `name`, or -1. It is told the
// sender's credentials of every datagram, for ReceiveFromOwnUser.
int BindAbstractDatagram(const std::string& name);

// Takes the next waiting datagram into `buf`. Returns its length, or -1 when
// none is waiting. Datagrams sent by another user's process are dropped:
// the abstract namespace has no file permissions, so anyone on the machine
// could otherwise post messages to our windows.
long ReceiveFromOwnUser(int fd, void* buf, size_t capacity);

}  // namespace platform
