/*
 * Implements the real machine identity and its service lookup. The board serial comes from a file
 * read whole, and adapter addresses come from getifaddrs entries merged per interface.
 * AdapterAddresses gathers each interface's loopback flag, IP presence, index and hardware address
 * into an AdapterInfo. It then hands the list to SelectAdapterAddresses, which filters the
 * adapters, orders them by index and formats each address with FormatHardwareAddress.
 */
#include "platform/MachineIdentity.h"

#include "platform/IniProfile.h"
#include "platform/Injectable.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>

namespace platform {

namespace {

// An address label such as "eth0:1" belongs to the interface "eth0".
std::string InterfaceName(const char* label) {
    // A null label becomes the empty name; with no ':' in the label, substr(0, npos) keeps the
    // whole name.
    std::string name(label ? label : "");
    return name.substr(0, name.find(':'));
}

}  // namespace

MachineIdentity& MachineIdentity::Current() { return CurrentService<MachineIdentity, SystemMachineIdentity>(); }

void MachineIdentity::Install(std::shared_ptr<MachineIdentity> service) { InstalledService<MachineIdentity>() = std::move(service); }

std::string SystemMachineIdentity::BoardSerial() {
    // Usually readable by root only; any failure gives the empty text.
    std::string serial;
    // A missing file, an unreadable one or a read error all give the empty text, never a partial
    // value.
    if (ReadWholeFile(serialPath_, serial) != FileRead::kOk) return {};
    // The kernel ends the value with a line break; the value itself is kept as it is.
    while (!serial.empty() && (serial.back() == '\n' || serial.back() == '\r')) serial.pop_back();
    return serial;
}

std::vector<std::string> SystemMachineIdentity::AdapterAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::map<std::string, AdapterInfo> byName;
    // One interface appears once per address family and address, so byName merges its entries into
    // one AdapterInfo; the map also yields the interfaces in name order.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        AdapterInfo& info = byName[InterfaceName(a->ifa_name)];
        if (a->ifa_flags & IFF_LOOPBACK) info.loopback = true;
        switch (a->ifa_addr->sa_family) {
        case AF_INET:
        case AF_INET6:
            info.hasIpAddress = true;
            break;
        case AF_PACKET: {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            info.index = static_cast<unsigned>(ll->sll_ifindex);
            // Clamped to the array's capacity so that a larger sll_halen never reads past
            // sll_addr.
            size_t len = std::min<size_t>(ll->sll_halen, sizeof ll->sll_addr);
            info.hardwareAddress.assign(ll->sll_addr, ll->sll_addr + len);
            break;
        }
        default:
            break;
        }
    }
    // Everything needed was copied into byName, so the list can go before the pointers in it are
    // used again.
    freeifaddrs(list);
    std::vector<AdapterInfo> adapters;
    for (auto& [name, info] : byName) {
        // An interface that had no AF_PACKET entry gets its index by name; if that fails too the
        // index stays 0 and sorts first.
        if (info.index == 0) info.index = if_nametoindex(name.c_str());
        adapters.push_back(std::move(info));
    }
    return SelectAdapterAddresses(std::move(adapters));
}

std::string FormatHardwareAddress(const unsigned char* bytes, size_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        if (i > 0) out.push_back(':');
        // Example: byte 0x1A gives kDigits[1] '1' and kDigits[10] 'A', so the bytes {0x00, 0x1A}
        // give "00:1A".
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

std::vector<std::string> SelectAdapterAddresses(std::vector<AdapterInfo> adapters) {
    // Stable, so interfaces with equal indexes keep the name order they came in.
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const AdapterInfo& a, const AdapterInfo& b) { return a.index < b.index; });
    std::vector<std::string> out;
    for (const AdapterInfo& a : adapters) {
        // An empty hardware address counts as all zeros, because all_of on an empty range is true,
        // so an interface never seen as AF_PACKET is left out.
        bool allZero = std::all_of(a.hardwareAddress.begin(), a.hardwareAddress.end(),
                                   [](unsigned char c) { return c == 0; });
        if (a.loopback || !a.hasIpAddress || allZero) continue;
        out.push_back(FormatHardwareAddress(a.hardwareAddress.data(), a.hardwareAddress.size()));
    }
    return out;
}

}  // namespace platform
