// Text helpers that count Unicode code points, never bytes.
//
// Every text inside the program is UTF-8. A "character" is one code point;
// positions are 1-based as in the original runtime.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Number of characters.
int Len(std::string_view s);

// Code points of a text and back.
std::u32string ToChars(std::string_view s);
std::string FromChars(std::u32string_view chars);
std::string FromChar(char32_t c);

// Code point of the first character (0 for an empty text) and the text of one code point.
uint32_t AscW(std::string_view s);
std::string ChrW(uint32_t code);

// Mid(s, start) and Mid(s, start, length), start 1-based; out-of-range parts give "".
std::string Mid(std::string_view s, int start, int length = -1);
std::string Left(std::string_view s, int length);
std::string Right(std::string_view s, int length);

// 1-based position of `find` in `s` from character `start`, 0 when absent.
int InStr(std::string_view s, std::string_view find, int start = 1);
// 1-based position of the last `find`, 0 when absent.
int InStrRev(std::string_view s, std::string_view find);

std::vector<std::string> Split(std::string_view s, std::string_view delimiter);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter);
std::string Replace(std::string_view s, std::string_view find, std::string_view with);

// Removes blanks (U+0020 only) at both ends, at the start, at the end.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// ASCII-only case folding.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Bytes the text takes in code page 936.
int GetTextByteLength(std::string_view s);

// Takes the first line off rest (up to LF, a CR before it dropped) and returns it.
std::string_view TakeLine(std::string_view& rest);

}  // namespace text
