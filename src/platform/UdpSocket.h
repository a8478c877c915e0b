// UDP socket control on a non-blocking POSIX socket, bound to 127.0.0.1 only.
//
// For now: protocol, remote host and port, binding and the local port; sending
// and data arrival come with the local game link.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class UdpSocketControl {
public:
    ~UdpSocketControl();
    UdpSocketControl() = default;
    UdpSocketControl(const UdpSocketControl&) = delete;
    UdpSocketControl& operator=(const UdpSocketControl&) = delete;

    std::string RemoteHost;
    int32_t RemotePort = 0;
    int16_t Protocol = 1;  // 1 = UDP

    // Binds to 127.0.0.1 and the port (0: the system picks one). False on failure.
    bool Bind(int32_t localPort);
    int32_t LocalPort() const { return localPort_; }
    int Fd() const { return fd_; }
    void Close();

private:
    int fd_ = -1;
    int32_t localPort_ = 0;
};

}  // namespace platform
