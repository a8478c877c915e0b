/*
 * Pins down num's conversions. Val takes the leading number of a text. Rounding sends halves to
 * even. Overflow and type mismatch are raised as RuntimeError numbers. A 4-byte field covers -2^31
 * to 2^32-1 and a 64-bit clamp covers any number. Integer division truncates, and CStr gives the
 * text of a double.
 */
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/RuntimeError.h"

namespace {

TEST(Numbers, ValTakesTheLeadingNumber) {
    struct Case {
        const char* in;
        double want;
    } cases[] = {
        {"", 0},        {"abc", 0},       {"12abc", 12},    {"  -3.5x", -3.5},
        {"1 2 3", 123}, {"1.5E2", 150},   {"2D1", 20},      {"1e", 1},
        {"&H1F", 31},   {"&HFFFF", -1},   {"&O17", 15},     {".5", 0.5},
        {"+7", 7},      {"\t9\n", 9},     {"3.", 3},        {"-", 0},
        {"&H0000FFFF", 65535}, {"&H0FFFF", 65535}, {"&O177777", -1},
        // Past 64 bits the value stays as large as its digits say; leading zeros add nothing.
        {"&H10000000000000000", 18446744073709551616.0}, {"&H100000000000000FF", 18446744073709551871.0},
        {"&O2000000000000000000000", 18446744073709551616.0}, {"&H000000000000000000FF", 255},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(num::Val(c.in), c.want) << c.in;
}

TEST(Numbers, ConversionsRoundHalvesToEven) {
    struct Case {
        double in;
        int32_t want;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.6, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(num::CLng(c.in), c.want) << c.in;
        EXPECT_EQ(num::CInt(c.in), c.want) << c.in;
    }
    EXPECT_EQ(num::CByte(254.5), 254);
    EXPECT_EQ(num::ValLong("2.5"), 2);
    // ValLong reads 3.5, the leading number, then rounds it to even: 4.
    EXPECT_EQ(num::ValLong("3.5abc"), 4);
    EXPECT_EQ(num::ValLong("x"), 0);
}

TEST(Numbers, OverflowAndTypeMismatchRaise) {
    // Returns the number of the RuntimeError thrown, or 0 when none is.
    auto number_of = [](auto f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(number_of([] { num::CInt(32767.5); }), kErrOverflow);  // rounds to 32768
    EXPECT_EQ(number_of([] { num::CInt(-32768.5); }), 0);            // rounds to -32768
    EXPECT_EQ(number_of([] { num::CByte(-0.6); }), kErrOverflow);
    EXPECT_EQ(number_of([] { num::CByte(255.5); }), kErrOverflow);
    EXPECT_EQ(number_of([] { num::CLng(2147483647.5); }), kErrOverflow);
    // Text whose value is beyond 64 bits overflows in CLng and CInt, yet ValLong gives 0 for it
    // instead of raising.
    EXPECT_EQ(number_of([] { num::CLng(std::string_view("&H100000000000000FF")); }), kErrOverflow);
    EXPECT_EQ(number_of([] { num::CInt(std::string_view("&O2000000000000000000000")); }), kErrOverflow);
    EXPECT_EQ(num::ValLong("&H100000000000000FF"), 0);
    // CLng on text needs the whole text to be a number, blanks around it allowed. An empty text or
    // trailing letters raise type mismatch, unlike Val.
    EXPECT_EQ(number_of([] { num::CLng(std::string_view("12x")); }), kErrTypeMismatch);
    EXPECT_EQ(number_of([] { num::CLng(std::string_view("")); }), kErrTypeMismatch);
    EXPECT_EQ(num::CLng(std::string_view(" 42 ")), 42);
    // The divisor is rounded before dividing: 0.4 becomes 0.
    EXPECT_EQ(number_of([] { num::IntDiv(1, 0.4); }), kErrDivisionByZero);  // 0.4 rounds to 0
    EXPECT_EQ(number_of([] { num::Mod(1, 0); }), kErrDivisionByZero);
}

// A 4-byte field holds -2^31 .. 2^32 - 1 (what the wire gives, and what a
// file may write as a signed number); a 64-bit clamp holds any number.
TEST(Numbers, FourByteFieldsAndTheSixtyFourBitClamp) {
    const struct {
        double in;
        int64_t field;  // 0 with overflow
        bool overflow;
    } cases[] = {
        {2147483648, 2147483648, false}, {4294967295, 4294967295, false}, {4294967295.4, 4294967295, false},
        {4294967295.5, 0, true},         {-2147483648, -2147483648, false}, {-2147483648.6, 0, true},
        {2.5, 2, false},                 {3.5, 4, false},                   {1e300, 0, true},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(num::CField4(c.in), c.field) << c.in;
            EXPECT_FALSE(c.overflow) << c.in;
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(c.overflow) << c.in;
            EXPECT_EQ(e.Number(), kErrOverflow);
        }
        // ValField4 reads CStr's text back to the same value, and gives 0 where CField4 would
        // overflow.
        EXPECT_EQ(num::ValField4(num::CStr(c.in)), c.field) << c.in;
    }
    EXPECT_EQ(num::ValField4("x"), 0);
    EXPECT_EQ(num::ValField4(" 3000000000abc"), 3000000000);
    EXPECT_EQ(num::RoundClamp64(2.5), 2);
    // 2^53+1 cannot be held in a double, so the literal is already 9007199254740992.
    EXPECT_EQ(num::RoundClamp64(9007199254740993.0), 9007199254740992);
    // Values at or beyond 2^63 clamp to the ends of the range, and NaN gives 0.
    EXPECT_EQ(num::RoundClamp64(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(num::RoundClamp64(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(num::RoundClamp64(-1e30), INT64_MIN);
    EXPECT_EQ(num::RoundClamp64(std::nan("")), 0);
}

TEST(Numbers, IntegerDivisionAndModTruncate) {
    struct Case {
        double a, b;
        int32_t div, mod;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {7.5, 2, 4, 0}, {6.5, 2.5, 3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(num::IntDiv(c.a, c.b), c.div) << c.a << " \\ " << c.b;
        EXPECT_EQ(num::Mod(c.a, c.b), c.mod) << c.a << " Mod " << c.b;
    }
}

TEST(Numbers, TextOfADouble) {
    struct Case {
        double in;
        const char* want;
    } cases[] = {
        {0.1 * 3, "0.3"},      {1e15, "1E+15"},   {123456789012345.0, "123456789012345"},
        {0.0001, "0.0001"},    {0.00001, "1E-05"}, {-2.5, "-2.5"},
        {0, "0"},              {1.0 / 3, "0.333333333333333"}, {1.5e20, "1.5E+20"},
    };
    for (const auto& c : cases) EXPECT_EQ(num::CStr(c.in), c.want);
    EXPECT_EQ(num::CStr(int32_t{-12}), "-12");
}

}  // namespace
