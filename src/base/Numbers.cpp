#include "base/Numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/RuntimeError.h"

namespace num {
namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Parses a number from the start of `s`; `used` tells how many bytes took part
// (0 when there was no number at all).
double ParseLeading(std::string_view s, size_t& used) {
    std::string digits;
    size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && IsSkipped(s[i])) ++i;
    };
    skip();
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' ||
                                            s[i + 1] == 'o')) {
        int base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
        i += 2;
        uint64_t v = 0;
        double wide = 0;  // the value once it no longer fits 64 bits
        int count = 0;
        for (; i < s.size(); ++i) {
            if (IsSkipped(s[i])) continue;
            int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                    : (base == 16 && std::isxdigit(static_cast<unsigned char>(s[i])))
                        ? (std::tolower(static_cast<unsigned char>(s[i])) - 'a' + 10)
                        : -1;
            if (d < 0 || d >= base) break;
            if (wide == 0 && v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
                wide = static_cast<double>(v);
            if (wide != 0)
                wide = wide * base + d;
            else
                v = v * base + static_cast<uint64_t>(d);
            ++count;
        }
        used = count > 0 ? i : 0;
        // Too many digits: the value is far past anything a conversion takes.
        if (wide != 0) return wide;
        // Values that fit 16 or 32 bits are read as signed, as the runtime does.
        // A hexadecimal number is 16-bit by its digit count, leading zeros included
        // (&H0000FFFF is 65535, &HFFFF is -1); an octal one by its value.
        const bool short_form = base == 16 ? count <= 4 : v <= 0xFFFF;
        if (short_form) return static_cast<double>(static_cast<int16_t>(v));
        if (v <= 0xFFFFFFFFULL) return static_cast<double>(static_cast<int32_t>(v));
        return static_cast<double>(v);
    }
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) digits.push_back(s[i++]);
    bool mantissa = false;
    auto take_digits = [&] {
        for (; i < s.size(); ++i) {
            if (IsSkipped(s[i])) continue;
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) break;
            digits.push_back(s[i]);
            mantissa = true;
        }
    };
    take_digits();
    if (i < s.size() && s[i] == '.') {
        digits.push_back('.');
        ++i;
        take_digits();
    }
    if (!mantissa) {
        used = 0;
        return 0.0;
    }
    size_t end = i;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::string exp = "e";
        size_t j = i + 1;
        while (j < s.size() && IsSkipped(s[j])) ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        bool any = false;
        for (; j < s.size(); ++j) {
            if (IsSkipped(s[j])) continue;
            if (!std::isdigit(static_cast<unsigned char>(s[j]))) break;
            exp.push_back(s[j]);
            any = true;
        }
        if (any) {
            digits += exp;
            end = j;
        }
    }
    used = end;
    return std::strtod(digits.c_str(), nullptr);
}

template <typename T>
T RoundChecked(double v, double lo, double hi) {
    if (std::isnan(v)) throw RuntimeError(kErrOverflow);
    double r = RoundHalfEven(v);
    if (r < lo || r > hi) throw RuntimeError(kErrOverflow);
    return static_cast<T>(r);
}

}  // namespace

double Val(std::string_view s) {
    size_t used = 0;
    return ParseLeading(s, used);
}

double RoundHalfEven(double v) { return std::nearbyint(v); }  // default mode rounds halves to even

uint8_t CByte(double v) { return RoundChecked<uint8_t>(v, 0, 255); }
int16_t CInt(double v) { return RoundChecked<int16_t>(v, -32768, 32767); }
int32_t CLng(double v) { return RoundChecked<int32_t>(v, -2147483648.0, 2147483647.0); }

double CDbl(std::string_view s) {
    size_t used = 0;
    double v = ParseLeading(s, used);
    size_t i = used;
    while (i < s.size() && IsSkipped(s[i])) ++i;
    if (used == 0 || i != s.size()) throw RuntimeError(kErrTypeMismatch);
    return v;
}

int16_t CInt(std::string_view s) { return CInt(CDbl(s)); }
int32_t CLng(std::string_view s) { return CLng(CDbl(s)); }

bool IsNumeric(std::string_view s) {
    try {
        CDbl(s);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

namespace {

// The leading number rounded halves to even; 0 when there is none or it lies outside lo..hi.
template <typename T>
T ValIn(std::string_view s, double lo, double hi) {
    const double r = RoundHalfEven(Val(s));
    return r >= lo && r <= hi ? static_cast<T>(r) : T{0};
}

}  // namespace

int32_t ValLong(std::string_view s) { return ValIn<int32_t>(s, -2147483648.0, 2147483647.0); }

int64_t CField4(double v) { return RoundChecked<int64_t>(v, -2147483648.0, 4294967295.0); }

int64_t ValField4(std::string_view s) { return ValIn<int64_t>(s, -2147483648.0, 4294967295.0); }

int64_t RoundClamp64(double v) {
    if (std::isnan(v)) return 0;
    const double r = RoundHalfEven(v);
    // 2^63 is the first double past the range; -2^63 is in it.
    if (r >= 9223372036854775808.0) return INT64_MAX;
    if (r <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(r);
}

int32_t IntDiv(double a, double b) {
    int32_t x = CLng(a), y = CLng(b);
    if (y == 0) throw RuntimeError(kErrDivisionByZero);
    if (x == INT32_MIN && y == -1) throw RuntimeError(kErrOverflow);
    return x / y;
}

int32_t Mod(double a, double b) {
    int32_t x = CLng(a), y = CLng(b);
    if (y == 0) throw RuntimeError(kErrDivisionByZero);
    if (y == -1) return 0;
    return x % y;
}

std::string CStr(double v) {
    if (v == 0) return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string s = buf;
    // "%G" writes at least two exponent digits, as the runtime does ("1E+15", "1E-05").
    return s;
}

std::string CStr(int64_t v) { return std::to_string(v); }

}  // namespace num
