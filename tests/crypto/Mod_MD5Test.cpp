/*
 * Tests the MD5 core, the text helpers built on it and the machine fingerprint that digests a
 * serial, fixed words and adapter addresses. The core is driven through MD5Init, MD5Update and
 * MD5Final in that order and may be fed in pieces of any size. MD5Hex digests the code-page bytes
 * of a text and returns lower-case hex, with an empty text giving an empty string. The fingerprint
 * tests swap in a scoped fake machine identity, so GetMachineId can be checked against MD5Hex of
 * the expected identity text.
 */
#include "crypto/Mod_MD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "base/RuntimeError.h"
#include "platform/MachineIdentity.h"

namespace {

// Digest of raw bytes through the core, fed `chunk` bytes at a time.
std::string CoreDigest(const std::string& bytes, size_t chunk) {
    // The state must pass through init, any number of updates and final before it is read as hex.
    MD5State state;
    MD5Init(state);
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        // The last piece holds only what is left: with chunk 7 and 26 bytes the pieces are 7, 7, 7
        // and 5.
        size_t n = std::min(chunk, bytes.size() - at);
        MD5Update(state, static_cast<int32_t>(n), reinterpret_cast<const uint8_t*>(bytes.data() + at));
    }
    MD5Final(state);
    return MD5StateToHex(state);
}

struct Vector {
    std::string message;
    std::string digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, CoreGivesTheRfcTestSuite) {
    for (const auto& v : kRfcVectors) {
        EXPECT_EQ(CoreDigest(v.message, 64), v.digest) << '"' << v.message << '"';
        // Feeding in odd pieces must not change the digest.
        EXPECT_EQ(CoreDigest(v.message, 7), v.digest) << '"' << v.message << '"';
    }
}

TEST(MD5, TextDigestIsLowerCaseRfcDigestAndEmptyStaysEmpty) {
    for (const auto& v : kRfcVectors) {
        if (v.message.empty())
            EXPECT_EQ(MD5Hex(v.message), "");  // not the digest of zero bytes
        else
            EXPECT_EQ(MD5Hex(v.message), v.digest) << '"' << v.message << '"';
    }
}

// Expected values from md5sum over the same bytes.
TEST(MD5, PaddingAtBlockBoundaries) {
    // Lengths 55 to 65 straddle the point where the pad byte and the 8-byte length no longer fit
    // in the same 64-byte block: 55 + 1 + 8 = 64 fits, while from 56 the padding spills into a
    // second block.
    const std::pair<int, const char*> cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
        {57, "652b906d60af96844ebd21b674f35e93"}, {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"}, {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const auto& [length, digest] : cases) EXPECT_EQ(MD5Hex(std::string(length, 'a')), digest) << length;
}

TEST(MD5, ChineseTextIsDigestedAsItsCodePageBytes) {
    // 中文 is D6 D0 CE C4; a中 is 61 D6 D0 (md5sum over those bytes).
    EXPECT_EQ(MD5Hex("中文"), "bcce109775e8e1972e9f5fcda3e12895");
    EXPECT_EQ(MD5Hex("a中"), "40e5da61a32122f2ee8fa229eefb8244");
    // GetMD5ByteLength counts code-page bytes, so a中 is 3 bytes rather than its 4 UTF-8 bytes.
    EXPECT_EQ(GetMD5ByteLength("a中"), 3);
    EXPECT_EQ(TextToAnsiBytes("a中"), (std::vector<uint8_t>{0x61, 0xD6, 0xD0}));
}

TEST(MD5, PasswordAsTheLoginSendsIt) {
    // The digest of the 32 lower-case digits of the password's digest.
    EXPECT_EQ(MD5Hex(MD5Hex("abc")), "ec0405c5aef93e771cd80e0db180b88b");
    EXPECT_EQ(MD5Hex(MD5Hex("密码123")), "0d550a596d867013b60f5c65c62f9dfd");
}

TEST(MD5, HexKeepsLeadingZerosLowestByteFirst) {
    // Each of the four bytes is written low byte first as two hex digits, keeping the leading zero
    // of 01.
    EXPECT_EQ(LongToHexLE(0x0A0B0C01), "010c0b0a");
    EXPECT_EQ(LongToHexLE(0), "00000000");
}

TEST(MD5, TextOverTheByteLimitRaisesOverflow) {
    // 32767 bytes is the longest text accepted; one more throws kErrOverflow.
    EXPECT_EQ(MD5Hex(std::string(32767, 'x')).size(), 32u);
    try {
        MD5Hex(std::string(32768, 'x'));
        FAIL() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
}

// ---- Machine fingerprint ----------------------------------------------------

struct FingerprintCase {
    const char* name;
    std::string serial;
    std::vector<std::string> adapters;
    std::string identityText;  // what the fingerprint must digest
    std::string macList;       // what it must leave in strMacList
};

TEST(MachineFingerprint, BuildsIdentityTextFromSerialFixedPartAndAdapters) {
    // The identity text is the serial, or a fallback word when the serial is empty or only blanks,
    // then a fixed word, then the adapters with colons turned into dashes and joined by spaces;
    // with no adapters a further fixed word takes their place.
    const FingerprintCase cases[] = {
        {"serial and two adapters", "SN-4471", {"00:11:22:33:44:55", "66:77:88:99:AA:BB"},
         "SN-44712048signum00-11-22-33-44-55 66-77-88-99-AA-BB",
         "00-11-22-33-44-55 66-77-88-99-AA-BB"},
        {"no serial, one adapter, letters kept as given", "", {"0a:1B:2c:3D:4e:5F"},
         "1987terra2048signum0a-1B-2c-3D-4e-5F", "0a-1B-2c-3D-4e-5F"},
        {"serial of blanks only", "    ", {"00:11:22:33:44:55"},
         "1987terra2048signum00-11-22-33-44-55", "00-11-22-33-44-55"},
        {"serial with blanks around it is used as found", " SN 9 ", {"00:11:22:33:44:55"},
         " SN 9 2048signum00-11-22-33-44-55", "00-11-22-33-44-55"},
        {"no adapters", "SN-4471", {}, "SN-44712048signummachina", ""},
    };
    for (const auto& c : cases) {
        platform::ScopedMachineIdentity scoped(
            std::make_shared<platform::FakeMachineIdentity>(c.serial, c.adapters));
        // macList starts with other text to show GetMachineId replaces it rather than appending.
        std::string macList = "stale";
        std::string id = GetMachineId(macList);
        EXPECT_EQ(id, MD5Hex(c.identityText)) << c.name;
        EXPECT_EQ(macList, c.macList) << c.name;
        EXPECT_EQ(id.size(), 32u) << c.name;
    }
}

TEST(MachineFingerprint, MachineWithoutSerialOrAdaptersHasTheFixedFallbackId) {
    // Pins the three fallback words: saved passwords depend on them.
    platform::ScopedMachineIdentity scoped(
        std::make_shared<platform::FakeMachineIdentity>("", std::vector<std::string>{}));
    std::string macList;
    EXPECT_EQ(GetMachineId(macList), "d53245f3b46879a5d4d6ffbeee4503f4");  // md5sum of 1987terra2048signummachina
    EXPECT_EQ(macList, "");
}

class FailingIdentity : public platform::MachineIdentity {
public:
    // Throws so the test can check that a failed board query is caught and treated as an empty
    // serial.
    std::string BoardSerial() override { throw std::runtime_error("no board query"); }
    std::vector<std::string> AdapterAddresses() override { return {"00:11:22:33:44:55"}; }
};

TEST(MachineFingerprint, FailingBoardQueryTakesTheFallbackWord) {
    platform::ScopedMachineIdentity scoped(std::make_shared<FailingIdentity>());
    EXPECT_EQ(GetBoardSerial(), "");
    std::string macList;
    // The fallback word replaces the serial while the adapter part is built as usual.
    EXPECT_EQ(GetMachineId(macList), MD5Hex("1987terra2048signum00-11-22-33-44-55"));
}

}  // namespace
