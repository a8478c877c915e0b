/*
 * Tests the DES routines and the saved-password text cipher built on them. Known answers come from
 * standard DES outputs reshaped by a bit-level reference that undoes the final permutation,
 * exchanges the halves and applies it again, so the tests expect a cipher that differs from the
 * standard by that final swap. Further tests pin zero padding to 8-byte blocks, blocks enciphered
 * one by one, how a text key becomes eight code-page bytes, the size limit, and how EncryptString
 * and DecryptString handle hex text, empty input and malformed input.
 */
#include "crypto/Mod_DEs.h"

#include <gtest/gtest.h>

#include <array>

#include "base/RuntimeError.h"
#include "platform/CodePage.h"

namespace {

// Reads two hex digits at a time with std::stoi in base 16; a trailing single digit is ignored.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// ---- Independent reference for the known answers ----------------------------
// The initial permutation built from its row pattern (not from a table):
// output bit j takes input bit (58, 60, 62, 64, 57, 59, 61, 63)[j / 8] - 8 * (j % 8).
using Bits = std::array<int, 64>;

// Builds the index table from the row pattern described above; for j = 9 (row 1, column 1) first
// is 60 and from[9] = 60 - 8 - 1 = 51, a zero-based input bit.
std::array<int, 64> InitialPermutation() {
    std::array<int, 64> from{};
    for (int j = 0; j < 64; ++j) {
        int row = j / 8, col = j % 8;
        int first = row < 4 ? 58 + 2 * row : 57 + 2 * (row - 4);
        from[j] = first - 8 * col - 1;
    }
    return from;
}

// Bit 0 is the high bit of byte 0, the numbering the permutation table uses.
Bits ToBits(const std::vector<uint8_t>& block) {
    Bits bits{};
    for (int i = 0; i < 64; ++i) bits[i] = (block[i / 8] >> (7 - i % 8)) & 1;
    return bits;
}

std::vector<uint8_t> FromBits(const Bits& bits) {
    std::vector<uint8_t> block(8, 0);
    for (int i = 0; i < 64; ++i) block[i / 8] |= static_cast<uint8_t>(bits[i] << (7 - i % 8));
    return block;
}

// The standard's output block with the final permutation undone, the halves
// exchanged and the final permutation applied again.
std::vector<uint8_t> WithoutFinalSwap(const std::vector<uint8_t>& standard) {
    auto ip = InitialPermutation();
    Bits in = ToBits(standard), permuted{}, swapped{}, out{};
    for (int j = 0; j < 64; ++j) permuted[j] = in[ip[j]];                // undo IP^-1 = apply IP
    for (int j = 0; j < 64; ++j) swapped[j] = permuted[(j + 32) % 64];   // exchange the halves
    for (int j = 0; j < 64; ++j) out[ip[j]] = swapped[j];                // apply IP^-1
    return FromBits(out);
}

TEST(DESCipher, KnownAnswersAreTheStandardWithoutTheFinalSwap) {
    struct Case {
        std::string key, plain, standard;  // hex; `standard` as FIPS 46-3 DES gives it
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> keyBytes = FromHex(c.key);
        // The key is passed as a UTF-8 string, so its bytes are first turned from the code page
        // into UTF-8; the assertion checks that converting back gives the same bytes, since the
        // cipher keys on code-page bytes.
        std::string keyText = platform::GbkToUtf8(std::string(keyBytes.begin(), keyBytes.end()));
        ASSERT_EQ(platform::Utf8ToGbk(keyText), std::string(keyBytes.begin(), keyBytes.end())) << c.key;

        std::vector<uint8_t> data = FromHex(c.plain), out, back;
        DESEncrypt(data, keyText, out);
        // The result must equal the reshaped standard block and differ from the standard block
        // itself.
        std::vector<uint8_t> expected = WithoutFinalSwap(FromHex(c.standard));
        EXPECT_EQ(BytesToHex(out), BytesToHex(expected)) << c.key;
        EXPECT_NE(BytesToHex(out), c.standard) << c.key;

        DESDecrypt(out, keyText, back);
        EXPECT_EQ(BytesToHex(back), c.plain) << c.key;
    }
}

TEST(DESCipher, PadsDataToWholeBlocksInPlace) {
    const std::string key = "d53245f3b46879a5";
    for (size_t length : {5u, 8u, 9u}) {
        std::vector<uint8_t> data(length, 0x41), out, back;
        // Length rounded up to a multiple of 8: 5 and 8 give 8, 9 gives 16.
        size_t padded = (length + 7) / 8 * 8;
        DESEncrypt(data, key, out);
        // DESEncrypt pads the caller's vector itself with zero bytes, so data grows to the padded
        // size.
        ASSERT_EQ(data.size(), padded) << length;
        EXPECT_EQ(out.size(), padded) << length;
        for (size_t i = length; i < padded; ++i) EXPECT_EQ(data[i], 0) << length;

        // The short data enciphers exactly like its zero-padded form.
        std::vector<uint8_t> explicitPad(length, 0x41), out2;
        explicitPad.resize(padded, 0);
        DESEncrypt(explicitPad, key, out2);
        EXPECT_EQ(out, out2) << length;

        DESDecrypt(out, key, back);
        // Decryption gives back the padded bytes, not the original length.
        EXPECT_EQ(back, data) << length;
    }
}

TEST(DESCipher, EqualBlocksGiveEqualCipherBlocks) {
    // Sixteen bytes made of two equal 8-byte blocks give 32 hex digits whose halves match, so each
    // block is enciphered on its own.
    std::string hex = EncryptString("abcdefghabcdefgh", "key");
    ASSERT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.substr(0, 16), hex.substr(16));
}

TEST(DESCipher, KeyIsTheFirstEightCodePageBytesWithoutParity) {
    const std::string data = "secret pass";
    struct Case {
        std::string key, sameAs;
        bool same;
    };
    // Only the first eight code-page bytes of the key count, the lowest bit of each byte is
    // ignored, and shorter keys are padded with zero bytes; each Chinese character takes two
    // bytes, so one starting at the eighth byte adds only its lead byte.
    const Case cases[] = {
        {"0123abcd-and-more", "0123abcd", true},
        {"1032`cbe", "0123abcd", true},  // every byte's lowest bit flipped
        {"0123abcf", "0123abcd", false}, // a key bit that counts
        {"abc", std::string("abc\0\0\0\0\0", 8), true},
        {"", std::string(8, '\0'), true},
        {"中文密码", "中文密码x", true},    // four double-byte characters fill the key
        {"中文密码", "中文密", false},
        {"1234567中", "1234567中国", true}, // only the lead byte of 中 enters
        {"1234567中", "1234567", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptString(data, c.key) == EncryptString(data, c.sameAs), c.same)
            << '"' << c.key << "\" vs \"" << c.sameAs << '"';
    }
}

TEST(DESCipher, DataOverTheLimitRaisesOverflowAndIsLeftAlone) {
    // Exactly kMaxCipherBytes is accepted; one byte more throws kErrOverflow and the input is not
    // padded.
    std::vector<uint8_t> data(kMaxCipherBytes, 1), out;
    DESEncrypt(data, "k", out);
    EXPECT_EQ(out.size(), kMaxCipherBytes);

    std::vector<uint8_t> tooLong(kMaxCipherBytes + 1, 1);
    try {
        DESEncrypt(tooLong, "k", out);
        FAIL() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
    EXPECT_EQ(tooLong.size(), kMaxCipherBytes + 1);
}

// ---- Saved-password texts ---------------------------------------------------

const char kFingerprint[] = "d53245f3b46879a5d4d6ffbeee4503f4";

TEST(SavedPasswordCipher, RoundTripsAsciiAndChineseTexts) {
    // Each text is paired with its length in code-page bytes; the cipher has 16 hex digits per
    // started 8-byte block, so 9 bytes give 32 digits.
    const std::pair<std::string, int> cases[] = {
        {"a", 1},         {"passwd7", 7},     {"pass1234", 8},       {"pass12345", 9},
        {"0123456789abcdef", 16},             {"0123456789abcdefg", 17},
        {"a中文密", 7},    {"中文密码", 8},     {"中文密码x", 9},
        {"中文密码中文密码", 16},              {"中文密码中文密码1", 17},
    };
    for (const auto& [text, bytes] : cases) {
        ASSERT_EQ(platform::GbkByteLength(text), bytes) << text;
        std::string cipher = EncryptString(text, kFingerprint);
        EXPECT_EQ(cipher.size(), 16u * ((bytes + 7) / 8)) << text;
        // Cipher text uses upper-case hex digits only.
        EXPECT_EQ(cipher.find_first_not_of("0123456789ABCDEF"), std::string::npos) << cipher;
        EXPECT_EQ(DecryptString(cipher, kFingerprint), text) << text;
    }
}

TEST(SavedPasswordCipher, EmptyTextStaysEmpty) {
    EXPECT_EQ(EncryptString("", kFingerprint), "");
    EXPECT_EQ(DecryptString("", kFingerprint), "");
    EXPECT_EQ(DecryptString("", ""), "");
}

TEST(SavedPasswordCipher, MalformedCipherTextGivesEmptyText) {
    std::string good = EncryptString("pass1234", kFingerprint);
    std::string lower = good;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_NE(lower, good);
    // Each malformed form decrypts to an empty string rather than throwing.
    const std::string cases[] = {
        good.substr(0, 15),             // odd number of digits
        "0",
        lower,                          // lower-case digits are not ours
        good.substr(0, 14) + "G0",      // a non-hex letter
        good.substr(0, 12) + "中",      // two code-page bytes that are no digits
        good.substr(0, 14) + " 1",
    };
    for (const auto& c : cases) EXPECT_EQ(DecryptString(c, kFingerprint), "") << c;

    std::vector<uint8_t> kept = {7};
    // HexToBytes returns false for an odd number of digits or a non-hex letter and leaves the
    // output vector as it was.
    EXPECT_FALSE(HexToBytes("ABC", kept));
    EXPECT_FALSE(HexToBytes("AZ", kept));
    EXPECT_EQ(kept, std::vector<uint8_t>{7});
}

TEST(SavedPasswordCipher, ZeroBytesAndUnrepresentableCharactersDoNotSurvive) {
    // Zero bytes are removed after decryption, and a character with no code-page form comes back
    // as a question mark.
    EXPECT_EQ(DecryptString(EncryptString(std::string("ab\0cd", 5), kFingerprint), kFingerprint), "abcd");
    EXPECT_EQ(DecryptString(EncryptString("a\xF0\x9F\x98\x80", kFingerprint), kFingerprint), "a?");
    EXPECT_EQ(StripZeroBytes({0, 1, 0, 2, 0}), (std::vector<uint8_t>{1, 2}));
}

TEST(SavedPasswordCipher, WrongKeyOrPartialBlockReadsBackWithoutError) {
    std::string cipher = EncryptString("pass1234", kFingerprint);
    std::string wrong;
    // A wrong key deciphers to other bytes without raising an error.
    EXPECT_NO_THROW(wrong = DecryptString(cipher, "0000000000000000"));
    EXPECT_NE(wrong, "pass1234");
    // Twelve digits: decoded, padded to a block and deciphered.
    EXPECT_NO_THROW(DecryptString(cipher.substr(0, 12), kFingerprint));
}

}  // namespace
