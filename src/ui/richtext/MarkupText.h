// Scanning helpers shared by the label and tooltip markups: texts as code
// points with 1-based positions, as their scans count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace markup {

// Raises error 5 (invalid procedure call).
[[noreturn]] void InvalidCall();

// 1-based position of needle in s at or after start, 0 when absent; a start
// below 1 is an invalid call.
int Find(const std::u32string& s, std::u32string_view needle, int start);

// Whether tag starts at the 1-based position pos.
bool TagAt(const std::u32string& s, int pos, std::u32string_view tag);

// The runtime's Mid: a negative length or a start below 1 is an invalid call.
std::string Mid(const std::u32string& s, int start, int length);

// "a,r,g,b": four numeric parts give the colour (the parts are not masked to
// 8 bits; an alpha above 127 sets the top bit); anything else gives false.
// A part or a shifted part beyond 32 bits raises overflow.
bool ParseSpanColour(const std::string& arg, int32_t& colour);

// A 16-bit or 32-bit sum that does not fit raises overflow.
int16_t Int16(int64_t v);
int32_t Int32(int64_t v);

}  // namespace markup
