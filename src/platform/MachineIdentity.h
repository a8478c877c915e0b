// Facts that identify this computer: the main board's serial number and the
// hardware addresses of its network adapters.
//
// The program reads them only through MachineIdentity::Current(); tests
// install a FakeMachineIdentity.
#pragma once

#include "platform/Injectable.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class MachineIdentity {
public:
    virtual ~MachineIdentity() = default;
    // The board serial number; empty when it cannot be read.
    virtual std::string BoardSerial() = 0;
    // Hardware addresses ("00:1A:2B:3C:4D:5E") of the adapters that have an
    // IP address, in interface-index order.
    virtual std::vector<std::string> AdapterAddresses() = 0;

    // The identity in force (the real machine unless a test installed another).
    static MachineIdentity& Current();
    // Installs an identity; nullptr restores the real machine.
    static void Install(std::shared_ptr<MachineIdentity> identity);
};

// The real machine: the board serial from sysfs, the adapters from getifaddrs.
class SystemMachineIdentity : public MachineIdentity {
public:
    explicit SystemMachineIdentity(std::string serialPath = "/sys/class/dmi/id/board_serial")
        : serialPath_(std::move(serialPath)) {}
    std::string BoardSerial() override;
    std::vector<std::string> AdapterAddresses() override;

private:
    std::string serialPath_;
};

// Hands out what it was given.
class FakeMachineIdentity : public MachineIdentity {
public:
    FakeMachineIdentity(std::string serial, std::vector<std::string> addresses)
        : serial_(std::move(serial)), addresses_(std::move(addresses)) {}
    std::string BoardSerial() override { return serial_; }
    std::vector<std::string> AdapterAddresses() override { return addresses_; }

private:
    std::string serial_;
    std::vector<std::string> addresses_;
};

// Installs an identity for the lifetime of the guard (tests).
using ScopedMachineIdentity = ScopedService<MachineIdentity>;

// Upper-case hex groups joined by ':'; empty for an address of no bytes.
std::string FormatHardwareAddress(const unsigned char* bytes, size_t length);

// One network interface as the system lists it.
struct AdapterInfo {
    unsigned index = 0;          // interface index
    bool loopback = false;
    bool hasIpAddress = false;   // an IPv4 or IPv6 address is assigned
    std::vector<unsigned char> hardwareAddress;
};

// The addresses to report: adapters with an IP address and a hardware
// address that is not all zeros, loopback left out, in index order.
std::vector<std::string> SelectAdapterAddresses(std::vector<AdapterInfo> adapters);

}  // namespace platform
