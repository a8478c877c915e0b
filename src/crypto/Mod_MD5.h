// MD5 (RFC 1321) over the code-page-936 bytes of a text, and the machine
// fingerprint built on it.
//
// The password digest sent at login and registration and the fingerprint
// (the key of the saved passwords) both depend on these exact outputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Digest -----------------------------------------------------------------

// 32 lower-case hex digits of the MD5 of the text's code-page-936 bytes; the
// empty text gives the empty text. Raises overflow (6) for a text of more
// than 32,767 bytes.
std::string MD5Hex(std::string_view text);

// The code-page-936 bytes of a text.
std::vector<uint8_t> TextToAnsiBytes(std::string_view text);
// Bytes of the text in code page 936; raises overflow (6) above 32,767.
int16_t GetMD5ByteLength(std::string_view text);

// One digest in progress.
struct MD5State {
    std::array<uint32_t, 4> words{};    // A, B, C, D
    std::array<uint8_t, 64> buffer{};   // bytes of the block being filled
    uint32_t count = 0;                 // bytes fed since MD5Init
};

void MD5Init(MD5State& state);
// Feeds the first `count` bytes of `bytes`.
void MD5Update(MD5State& state, int32_t count, const uint8_t* bytes);
void MD5Final(MD5State& state);
// Processes one 64-byte block into the state words.
void MD5Transform(std::array<uint32_t, 4>& words, const uint8_t* block);
// The state words as 32 hex digits, each word lowest byte first.
std::string MD5StateToHex(const MD5State& state);
// One word as 8 hex digits, lowest byte first.
std::string LongToHexLE(uint32_t word);

// ---- Machine fingerprint ----------------------------------------------------

// Stand-ins for identity parts that are blank. Every fingerprint built with
// one of them, and every password saved under such a fingerprint, depends on
// these texts: never change them.
inline constexpr std::string_view kBoardSerialFallback = "1987terra";
inline constexpr std::string_view kFixedPartFallback = "2048signum";
inline constexpr std::string_view kMacListFallback = "machina";

// The board serial of this machine; the empty text when it cannot be read.
std::string GetBoardSerial();
// The adapters' hardware addresses joined by one blank, ':' replaced by '-'.
std::string GetMacList();
// The machine fingerprint, 32 lower-case hex digits. The adapter list as
// found (before any fallback) is left in `strMacList`.
std::string GetMachineId(std::string& strMacList);
