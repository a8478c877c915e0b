// Conversion between the program's UTF-8 texts and code page 936 (GBK) bytes.
//
// Code page 936 lives only at the edges: wire fields, INI and XML files, logs,
// digest and cipher inputs, command lines and datagrams.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to code page 936; a character the code page cannot hold becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

// Code page 936 to UTF-8; a byte sequence that is not code page 936 becomes '?'.
std::string GbkToUtf8(std::string_view gbk);

// Bytes a UTF-8 text takes in code page 936 (1 per single-byte character, 2 otherwise).
int GbkByteLength(std::string_view utf8);

}  // namespace platform
