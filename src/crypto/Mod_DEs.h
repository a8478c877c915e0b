// The cipher of the saved passwords: DES blocks in ECB mode whose last round
// keeps its halves in place (the standard exchanges them before the final
// permutation), and its exact inverse. Not interchangeable with single DES.
//
// The key is the first 8 code-page-936 bytes of a key text, zero-filled when
// shorter; the lowest bit of each key byte is a parity bit and is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Largest data one call handles; longer data raises overflow (6).
inline constexpr size_t kMaxCipherBytes = 32760;

// Enciphers `data` block by block into `out`. `data` is first lengthened with
// zero bytes to a multiple of 8; `out` gets as many bytes as the padded data.
void DESEncrypt(std::vector<uint8_t>& data, std::string keyText, std::vector<uint8_t>& out);
// The exact inverse of DESEncrypt under the same key text, with the same padding of `data`.
void DESDecrypt(std::vector<uint8_t>& data, std::string keyText, std::vector<uint8_t>& out);

// Upper-case hex digits, two per byte, high four bits first.
std::string BytesToHex(const std::vector<uint8_t>& bytes);
// Decodes hex digits into `bytes`. Returns false, leaving `bytes` as it was,
// for an odd number of digits or for any digit other than 0-9 and A-F
// (lower-case letters included): such text comes only from a damaged file.
bool HexToBytes(std::string_view digits, std::vector<uint8_t>& bytes);
// The non-zero bytes in their order.
std::vector<uint8_t> StripZeroBytes(const std::vector<uint8_t>& bytes);

// The text's code-page bytes enciphered, as upper-case hex; "" for "".
std::string EncryptString(std::string_view text, std::string_view keyText);
// The inverse of EncryptString with every zero byte dropped. "" for "", for
// an odd number of digits and for a digit other than 0-9 and A-F.
std::string DecryptString(std::string_view cipherText, std::string_view keyText);
