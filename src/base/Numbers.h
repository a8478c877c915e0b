// The original runtime's number conversions, reproduced exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace num {

// Leading-number parse: blanks, tabs and line breaks are skipped anywhere,
// then an optional sign, digits, a decimal point and an exponent (E or D);
// "&H" and "&O" prefixes give hexadecimal and octal. No number gives 0.
double Val(std::string_view s);

// Round to the nearest integer, halves to even.
double RoundHalfEven(double v);

// Conversions raising error 6 (overflow) out of range; halves go to even.
uint8_t CByte(double v);
int16_t CInt(double v);
int32_t CLng(double v);

// Text conversions: a text that is not a number raises error 13.
double CDbl(std::string_view s);
int16_t CInt(std::string_view s);
int32_t CLng(std::string_view s);
// Whether the whole text reads as a number (CDbl would not raise).
bool IsNumeric(std::string_view s);

// A configuration value or message field read as a number: its leading
// number rounded halves-to-even; 0 when there is none or it overflows.
int32_t ValLong(std::string_view s);

// A value of a 4-byte field (an id, a count): the wire gives 0 to
// 4,294,967,295, a file naming one may also write it as a signed 32-bit
// number. Rounded halves to even and kept whole in 64 bits, so that it goes
// back as the same 4 bytes; outside -2^31 .. 2^32 - 1 raises error 6.
int64_t CField4(double v);
// The same for a configuration value: 0 when there is none or it does not fit.
int64_t ValField4(std::string_view s);
// A number rounded halves to even and held to the 64-bit range; NaN gives 0.
int64_t RoundClamp64(double v);

// Integer division (\) and Mod: operands rounded to integers first, the
// result truncated toward zero; a zero divisor raises error 11.
int32_t IntDiv(double a, double b);
int32_t Mod(double a, double b);

// Text of a number as the runtime writes it: up to 15 significant digits,
// "1E+15" and "1E-05" style exponents, no trailing zeros.
std::string CStr(double v);
std::string CStr(int64_t v);
inline std::string CStr(int32_t v) { return CStr(static_cast<int64_t>(v)); }

}  // namespace num
