/*
 * Computes MD5 digests over the code-page-936 bytes of a text and builds the machine fingerprint
 * from them. MD5Init loads the four starting words. MD5Update copies bytes into the 64-byte buffer
 * and runs MD5Transform each time the count reaches a multiple of 64. MD5Final pushes the padding
 * and the bit length through that same MD5Update path, so the last block is transformed there.
 * MD5StateToHex then writes the words lowest byte first. GetMachineId takes the board serial and
 * the adapter list, replaces either with its fallback text when blank, joins them around a fixed
 * middle part and digests the result with MD5Hex.
 */
#include "crypto/Mod_MD5.h"

#include <cstring>

#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/CodePage.h"
#include "platform/MachineIdentity.h"

namespace {

// Per-step shift amounts and sine-derived constants of RFC 1321.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Callers pass only shift amounts from kShift, 4 to 23, so neither shift reaches 32.
constexpr uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr char kHexLower[] = "0123456789abcdef";

}  // namespace

// ---- Digest -----------------------------------------------------------------

int16_t GetMD5ByteLength(std::string_view text) {
    int length = platform::GbkByteLength(text);
    // The check runs before narrowing, so the int16_t cast never wraps; 32,767 is the largest
    // int16_t.
    if (length > 32767) throw RuntimeError(kErrOverflow);
    return static_cast<int16_t>(length);
}

std::vector<uint8_t> TextToAnsiBytes(std::string_view text) {
    std::string gbk = platform::Utf8ToGbk(text);
    return std::vector<uint8_t>(gbk.begin(), gbk.end());
}

void MD5Init(MD5State& state) {
    state.words = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    state.buffer.fill(0);
    state.count = 0;
}

void MD5Transform(std::array<uint32_t, 4>& words, const uint8_t* block) {
    uint32_t m[16];
    // Each 4-byte group becomes one word, least significant byte first, as MD5 reads its message.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 |
               uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each of the four 16-step rounds has its own mixing function and message-word order; for
        // example, step 17 uses g = (5*17+1)%16 = 6.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        // The old d, c and b each move one place along, and the new value takes b.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding the block's result to the incoming words chains this block onto all earlier ones.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
}

void MD5Update(MD5State& state, int32_t count, const uint8_t* bytes) {
    for (int32_t i = 0; i < count; ++i) {
        // count % 64 is the fill position, so the buffer is reused without clearing, and a block
        // is transformed as soon as its 64th byte lands.
        state.buffer[state.count % 64] = bytes[i];
        ++state.count;
        if (state.count % 64 == 0) MD5Transform(state.words, state.buffer.data());
    }
}

void MD5Final(MD5State& state) {
    // The bit count as a 32-bit value; texts are far below 512 MiB.
    uint32_t bits = state.count * 8;
    uint8_t pad[72] = {0x80};
    uint32_t used = state.count % 64;
    // Padding brings the byte count to 56 mod 64, which leaves room for the 8 length bytes. Count
    // 10 gives 46 pad bytes (10+46+8 = 64); count 60 gives 60 (60+60+8 = 128). The largest
    // padding, 64 bytes at used 56, fits in pad[72].
    uint32_t padLength = (used < 56 ? 56 : 120) - used;
    // The 64-bit little-endian bit length; its high four bytes are zero because only 32 bits are
    // kept.
    uint8_t length[8] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24),
                         0, 0, 0, 0};
    MD5Update(state, static_cast<int32_t>(padLength), pad);
    MD5Update(state, 8, length);
}

std::string LongToHexLE(uint32_t word) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // Byte i comes from bit 8*i, so 0x01234567 gives "67452301".
        uint8_t byte = static_cast<uint8_t>(word >> (8 * i));
        out.push_back(kHexLower[byte >> 4]);
        out.push_back(kHexLower[byte & 0x0F]);
    }
    return out;
}

std::string MD5StateToHex(const MD5State& state) {
    std::string out;
    for (uint32_t w : state.words) out += LongToHexLE(w);
    return out;
}

std::string MD5Hex(std::string_view text) {
    // The empty text returns "" rather than the digest of zero bytes.
    if (text.empty()) return {};
    MD5State state;
    MD5Init(state);
    std::vector<uint8_t> bytes = TextToAnsiBytes(text);
    // Same limit as GetMD5ByteLength, checked before the int32_t cast.
    if (bytes.size() > 32767) throw RuntimeError(kErrOverflow);
    MD5Update(state, static_cast<int32_t>(bytes.size()), bytes.data());
    MD5Final(state);
    return MD5StateToHex(state);  // already lower case
}

// ---- Machine fingerprint ----------------------------------------------------

std::string GetBoardSerial() {
    try {
        return platform::MachineIdentity::Current().BoardSerial();
    } catch (...) {
        return {};  // the board query never fails outward
    }
}

std::string GetMacList() {
    std::string list;
    for (const std::string& address : platform::MachineIdentity::Current().AdapterAddresses())
        list += " " + address;
    return text::Replace(text::Trim(list), ":", "-");
}

std::string GetMachineId(std::string& strMacList) {
    std::string serial = GetBoardSerial();
    std::string macs = GetMacList();
    // Set before any fallback, so an empty adapter list reaches the caller as it was found.
    strMacList = macs;
    // A blank part is replaced; any other part is used exactly as found.
    auto part = [](const std::string& found, std::string_view fallback) {
        return text::Trim(found).empty() ? std::string(fallback) : found;
    };
    // The three parts are joined with no separator before digesting.
    return MD5Hex(part(serial, kBoardSerialFallback) + std::string(kFixedPartFallback) +
                  part(macs, kMacListFallback));
}
