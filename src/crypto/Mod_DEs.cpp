/*
 * Single-DES text encryption. EncryptString converts UTF-8 text to code page 936 bytes. RunBlocks
 * zero-pads them to 8-byte blocks and enciphers each block on its own with the same 16 subkeys
 * from MakeSubKeys, and the result is written as uppercase hex. DecryptString reverses this: hex
 * to bytes, deciphering with the subkeys in reverse order, and dropping zero bytes before
 * converting back to UTF-8. The key is the first 8 code-page bytes of the key text.
 */
#include "crypto/Mod_DEs.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/RuntimeError.h"
#include "platform/CodePage.h"

namespace {

// Tables of FIPS 46-3, with the standard's bit numbers (1 = most significant).
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kIPInverse[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

constexpr uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                            12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                            22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

using SubKeys = std::array<uint64_t, 16>;

// Output bit i is input bit table[i] of an `width`-bit value, bit 1 being the highest.
template <size_t N>
uint64_t Permute(uint64_t in, int width, const uint8_t (&table)[N]) {
    // Example: with width 32, a table entry of 1 takes in >> 31, the top bit, and an entry of 32
    // takes in >> 0, the lowest bit. Output bits fill from the top as the table is walked.
    uint64_t out = 0;
    for (uint8_t bit : table) out = (out << 1) | ((in >> (width - bit)) & 1);
    return out;
}

uint32_t Feistel(uint32_t r, uint64_t subKey) {
    // Expansion gives 48 bits, matching the subkey width for the XOR.
    uint64_t x = Permute(r, 32, kE) ^ subKey;
    uint32_t s = 0;
    for (int j = 0; j < 8; ++j) {
        // Group j is the six bits at shift 42 - 6j, so j = 0 takes bits 47 to 42, the highest
        // group.
        unsigned six = static_cast<unsigned>(x >> (42 - 6 * j)) & 0x3F;
        // The outer two bits choose the row and the middle four the column. Example: six = 37
        // (100101) gives row 2 | 1 = 3 and column (37 >> 1) & 15 = 2.
        unsigned row = ((six >> 4) & 2) | (six & 1);
        unsigned col = (six >> 1) & 0x0F;
        s = (s << 4) | kS[j][row][col];
    }
    return static_cast<uint32_t>(Permute(s, 32, kP));
}

// The mask drops the bits that v << n pushes past bit 27, keeping the half 28 bits wide. Only n =
// 1 or 2 is passed.
uint32_t Rotate28(uint32_t v, int n) { return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFF; }

// The key schedule of the standard over the first 8 code-page bytes of the key text.
SubKeys MakeSubKeys(const std::string& keyText) {
    std::string bytes = platform::Utf8ToGbk(keyText);
    uint64_t key = 0;
    // Bytes beyond the eighth are ignored, and a shorter key is zero-filled: "abc" gives 61 62 63
    // 00 00 00 00 00.
    for (size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0);
    uint64_t cd = Permute(key, 64, kPC1);
    // The 56-bit output of the first key permutation splits into the upper and lower 28-bit
    // halves.
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    SubKeys keys{};
    for (int i = 0; i < 16; ++i) {
        c = Rotate28(c, kShifts[i]);
        d = Rotate28(d, kShifts[i]);
        // Rotations accumulate, so subkey i depends on all the shifts up to round i.
        keys[i] = Permute((uint64_t(c) << 28) | d, 56, kPC2);
    }
    return keys;
}

uint64_t EncipherBlock(uint64_t block, const SubKeys& keys) {
    uint64_t ip = Permute(block, 64, kIP);
    uint32_t l = static_cast<uint32_t>(ip >> 32), r = static_cast<uint32_t>(ip);
    for (int i = 0; i < 16; ++i) {
        uint32_t next = l ^ Feistel(r, keys[i]);
        l = r;
        r = next;
    }
    // L16 followed by R16: the halves stay where the last round left them.
    return Permute((uint64_t(l) << 32) | r, 64, kIPInverse);
}

uint64_t DecipherBlock(uint64_t block, const SubKeys& keys) {
    uint64_t ip = Permute(block, 64, kIP);
    uint32_t l = static_cast<uint32_t>(ip >> 32), r = static_cast<uint32_t>(ip);
    // Each step inverts one enciphering round taken backwards. After round i, L equals the
    // previous R, and R equals the previous L XOR F(previous R, Ki). So the previous R is the
    // current l, and the previous L is r XOR F(l, Ki). For this reason no swap is needed before
    // the final permutation.
    for (int i = 15; i >= 0; --i) {
        uint32_t previousL = r ^ Feistel(l, keys[i]);
        r = l;
        l = previousL;
    }
    return Permute((uint64_t(l) << 32) | r, 64, kIPInverse);
}

// Pads `data` to whole blocks and runs each block through `transform`.
template <typename Transform>
void RunBlocks(std::vector<uint8_t>& data, const std::string& keyText, std::vector<uint8_t>& out,
               Transform transform) {
    // Example: 13 bytes round up to 16. An empty input gives 0, leaving out empty.
    size_t padded = (data.size() + 7) / 8 * 8;
    // The limit is checked before the subkeys are made or anything is resized, so an oversized
    // input leaves data and out unchanged.
    if (padded > kMaxCipherBytes) throw RuntimeError(kErrOverflow);
    SubKeys keys = MakeSubKeys(keyText);
    // The caller's vector is padded in place and keeps its new length.
    data.resize(padded, 0);
    std::vector<uint8_t> result(padded);
    for (size_t at = 0; at < padded; at += 8) {
        uint64_t block = 0;
        for (size_t i = 0; i < 8; ++i) block = (block << 8) | data[at + i];
        block = transform(block, keys);
        for (size_t i = 0; i < 8; ++i) result[at + i] = static_cast<uint8_t>(block >> (56 - 8 * i));
    }
    // out is assigned only after every block is done, so a throw part way leaves it as it was.
    out = std::move(result);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Only uppercase digits are accepted, the same set BytesToHex writes; "ab" makes HexToBytes
    // fail.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void DESEncrypt(std::vector<uint8_t>& data, std::string keyText, std::vector<uint8_t>& out) {
    RunBlocks(data, keyText, out, EncipherBlock);
}

void DESDecrypt(std::vector<uint8_t>& data, std::string keyText, std::vector<uint8_t>& out) {
    RunBlocks(data, keyText, out, DecipherBlock);
}

std::string BytesToHex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

bool HexToBytes(std::string_view digits, std::vector<uint8_t>& bytes) {
    // An odd count of digits is rejected outright; "ABC" returns false.
    if (digits.size() % 2 != 0) return false;
    std::vector<uint8_t> decoded(digits.size() / 2);
    for (size_t i = 0; i < decoded.size(); ++i) {
        int high = HexValue(digits[2 * i]), low = HexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        decoded[i] = static_cast<uint8_t>(high * 16 + low);
    }
    // bytes changes only on success; a failed decode leaves the caller's vector as it was.
    bytes = std::move(decoded);
    return true;
}

std::vector<uint8_t> StripZeroBytes(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    // Every zero byte is removed, not only trailing padding, so a zero inside the plaintext is
    // dropped too.
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(out), [](uint8_t b) { return b != 0; });
    return out;
}

std::string EncryptString(std::string_view text, std::string_view keyText) {
    // Empty text returns "" without touching the key; any other text gives at least 16 hex digits.
    if (text.empty()) return {};
    std::string gbk = platform::Utf8ToGbk(text);
    std::vector<uint8_t> data(gbk.begin(), gbk.end()), out;
    DESEncrypt(data, std::string(keyText), out);
    return BytesToHex(out);
}

std::string DecryptString(std::string_view cipherText, std::string_view keyText) {
    if (cipherText.empty()) return {};
    std::vector<uint8_t> data, out;
    // Digits that are not uppercase hex, or an odd count of them, make the result "", the same as
    // an empty input.
    if (!HexToBytes(platform::Utf8ToGbk(cipherText), data)) return {};
    DESDecrypt(data, std::string(keyText), out);
    std::vector<uint8_t> plain = StripZeroBytes(out);
    return platform::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}
