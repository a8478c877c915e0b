/*
 * Tests hardware address formatting, adapter selection, reading the board serial, and swapping the
 * current machine identity. SelectAdapterAddresses keeps adapters that have an IP address and a
 * nonzero hardware address and are not loopback. It sorts them by index and formats each as
 * upper-case hex pairs joined by colons. SystemMachineIdentity reads the board serial from a given
 * file, and ScopedMachineIdentity installs a fake as Current for its scope.
 */
#include "platform/MachineIdentity.h"

#include <gtest/gtest.h>


#include "support/TempDir.h"

namespace {

using platform::AdapterInfo;

TEST(MachineIdentity, HardwareAddressIsUpperCaseColonSeparated) {
    const unsigned char mac[] = {0x00, 0x1a, 0xff, 0x09, 0xb0, 0x7c};
    EXPECT_EQ(platform::FormatHardwareAddress(mac, 6), "00:1A:FF:09:B0:7C");
    // A length of 0 gives an empty string even though the buffer holds six bytes.
    EXPECT_EQ(platform::FormatHardwareAddress(mac, 0), "");
}

TEST(MachineIdentity, ReportsAdaptersWithAnIpAddressInIndexOrder) {
    // Index 1 (loopback), 4 (no IP), 5 (empty address) and 6 (all zero bytes) are dropped. 2 and 3
    // remain and come out in index order, although 3 is listed first.
    std::vector<AdapterInfo> adapters = {
        {3, false, true, {0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}},
        {1, true, true, {0, 0, 0, 0, 0, 0}},                    // loopback
        {2, false, true, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {4, false, false, {0x02, 0x00, 0x00, 0x00, 0x00, 0x01}}, // no IP address
        {5, false, true, {}},                                    // no hardware address (tunnel)
        {6, false, true, {0, 0, 0, 0, 0, 0}},
    };
    EXPECT_EQ(platform::SelectAdapterAddresses(adapters),
              (std::vector<std::string>{"00:11:22:33:44:55", "66:77:88:99:AA:BB"}));
    // An empty list gives an empty result.
    EXPECT_TRUE(platform::SelectAdapterAddresses({}).empty());
}

TEST(MachineIdentity, BoardSerialFromFileWithoutLineBreakEmptyWhenUnreadable) {
    testing_support::TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"ABC-123\n", "ABC-123"},
        {" SN 9 \n", " SN 9 "},
        {"", ""},
    };
    for (const auto& [content, serial] : cases) {
        testing_support::WriteFileBytes(dir / "board_serial", content);
        // Only the trailing line break is removed: the spaces in " SN 9 " stay, and an empty file
        // gives an empty serial.
        EXPECT_EQ(platform::SystemMachineIdentity((dir / "board_serial").string()).BoardSerial(), serial);
    }
    // An unreadable path gives an empty serial instead of an error.
    EXPECT_EQ(platform::SystemMachineIdentity((dir / "missing").string()).BoardSerial(), "");
}

TEST(MachineIdentity, RealAdaptersAreWellFormed) {
    // Two or more upper-case hex pairs joined by ':'.
    auto wellFormed = [](const std::string& a) {
        // n pairs take 3n-1 characters: two pairs give 5 and six pairs give 17. So a size below 5,
        // or one that leaves a remainder other than 2 when divided by 3, is refused.
        if (a.size() < 5 || a.size() % 3 != 2) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const char c = a[i];
            const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
            // Positions 2, 5, 8 and so on must be ':'; every other position must be an upper-case
            // hex digit.
            if (i % 3 == 2 ? c != ':' : !hex) return false;
        }
        return true;
    };
    // Reads the real machine's adapters; a machine with none passes trivially.
    for (const std::string& a : platform::SystemMachineIdentity().AdapterAddresses())
        EXPECT_TRUE(wellFormed(a)) << a;
}

TEST(MachineIdentity, InstalledIdentityIsCurrentUntilTheGuardEnds) {
    {
        platform::ScopedMachineIdentity scoped(std::make_shared<platform::FakeMachineIdentity>(
            "FAKE", std::vector<std::string>{"00:11:22:33:44:55"}));
        EXPECT_EQ(platform::MachineIdentity::Current().BoardSerial(), "FAKE");
    }
    // Once the guard is gone, Current is a SystemMachineIdentity again.
    EXPECT_NE(dynamic_cast<platform::SystemMachineIdentity*>(&platform::MachineIdentity::Current()), nullptr);
}

}  // namespace
