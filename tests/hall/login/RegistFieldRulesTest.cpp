// The registration window's typing filters, the account rule, the answer-list
// lookup and the word filter with its file.
#include <gtest/gtest.h>

#include <string>

#include "base/GameGlobals.h"
#include "hall/login/frmRegist.h"
#include "support/TempDir.h"

namespace {

// Each case runs one typing filter and compares what it keeps. The account filter drops anything
// before the first letter or underscore. It also drops anything that is not a letter, digit or
// underscore. The nickname filter drops spaces and apostrophes and keeps eight double-byte
// characters at most. The password filter drops blanks, non-ASCII characters and control
// characters. The account and password filters both stop at 16 characters.
TEST(RegistFilters, TypingFilters) {
    const std::string nine = "一二三四五六七八";
    const struct {
        int box;  // 1 account, 2 nickname, 4 password
        std::string typed, kept;
    } cases[] = {
        {1, "9abc", "abc"},
        {1, "12345", ""},
        {1, "ab-cd_e", "abcd_e"},
        {1, "_9中x", "_9x"},
        {1, "abcdefghijklmnopq", "abcdefghijklmnop"},
        {2, nine + "九", nine},
        {2, "abcdefghijklmno中", "abcdefghijklmno"},  // a double-byte character is never split
        {2, "a b'c", "abc"},
        {4, "a b中c", "abc"},
        {4, "abcdefghijklmnopq", "abcdefghijklmnop"},
        {4, "~!\t\x7f", "~!"},
    };
    for (const auto& c : cases) {
        // The box number picks the filter, so any box other than 1 or 2 falls through to the
        // password filter.
        const std::string got = c.box == 1   ? frmRegist.UserIdCheck(c.typed)
                                : c.box == 2 ? frmRegist.NickCheck(c.typed)
                                             : frmRegist.PWDCheck(c.typed);
        EXPECT_EQ(got, c.kept) << c.box << " " << c.typed;
    }
}

// UserIDJudge codes, as these cases show: 0 accepted, 1 a character outside letters, digits and
// underscore, 2 a leading digit, 3 over 16 characters. "9ab-" gives 1, so a bad character outranks
// the leading digit.
TEST(RegistFilters, UserIDJudge) {
    const struct {
        const char* text;
        int result;
    } cases[] = {
        {"abc_12", 0}, {"_abc", 0},      {"Zz9", 0},   {"ab-c", 1},  {"ab中", 1},
        {"9abc", 2},   {"9ab-", 1},      {"abcdefghijklmnop", 0},    {"abcdefghijklmnopq", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(UserIDJudge(c.text), c.result) << c.text;
}

// The list holds "name;result/" entries. Names match with case, as a whole name and not a prefix.
// An entry needs both the ';' and the closing '/'. The first matching entry wins, as
// "x;0/abc;2/abc;0/" gives 2. Anything else, an empty list included, gives 200.
TEST(RegistFilters, IsIdChecked) {
    const struct {
        const char* id;
        const char* list;
        int result;
    } cases[] = {
        {"abc", "abc;1/", 1},       {"ABC", "abc;1/", 200},        {"abc", "abc;1", 200},
        {"abc", "", 200},           {"abc", "x;0/abc;2/abc;0/", 2}, {"_abc12", "_abc12;0/", 0},
        {"abc", "abc/", 200},       {"ab", "abc;0/", 200},
    };
    for (const auto& c : cases) EXPECT_EQ(IsIdChecked(c.id, c.list), c.result) << c.id << " in " << c.list;
}

TEST(RegistFilters, WordFilterInFileOrderFoldingAsciiCase) {
    const struct {
        const char* words;
        const char* text;
        const char* kept;
    } cases[] = {
        {"|foo", "xFooFOOy", "xy"},
        {"|foo", "xFOOy", "xy"},
        {"| |  |foo", "a foo b", "a  b"},  // blank pieces are skipped
        {"|o|fo", "foo", "f"},             // one after the other, in file order
        {"|fo|o", "foo", ""},
        {"| ab ", "x ab y ab", "xy ab"},   // blanks around a word belong to it
        {"|坏", "好坏好", "好好"},
        {"|É", "éÉ", "é"},                 // only ASCII letters fold
        {"", "foo", "foo"},
    };
    for (const auto& c : cases) {
        // strFilterWords is a global, so each case overwrites it; the assignment after the loop
        // sets the list the NickCheck call reads.
        strFilterWords = c.words;
        EXPECT_EQ(frmRegist.FiltChatWords(c.text), c.kept) << c.words << " on " << c.text;
    }
    strFilterWords = "|foo";
    // NickCheck removes the blanks and the apostrophe first, giving "xFooy", and only then does
    // the word filter take out "Foo".
    EXPECT_EQ(frmRegist.NickCheck("x F o o'y"), "xy");
}

// ReadFuckWords reads fList.ini from strIniDir. When the file is absent it returns false and
// leaves the old list alone. Otherwise each line becomes a '|'-prefixed piece with its CR dropped.
TEST(RegistFilters, ReadFuckWords) {
    testing_support::TempDir dir;
    strIniDir = dir.str() + "/";
    strFilterWords = "|old";
    EXPECT_FALSE(frmRegist.ReadFuckWords());
    EXPECT_EQ(strFilterWords, "|old");

    testing_support::WriteFileBytes(dir / "fList.ini", "a\r\nb\r\n");
    EXPECT_TRUE(frmRegist.ReadFuckWords());
    EXPECT_EQ(strFilterWords, "|a|b");

    // The expected list shows the code page 936 bytes converted, the trailing blank kept, an empty
    // piece for the empty line, and the last line kept although no newline ends it.
    testing_support::WriteFileBytes(dir / "fList.ini", "\xbb\xb5 \n\nx");  // code page 936
    EXPECT_TRUE(frmRegist.ReadFuckWords());
    EXPECT_EQ(strFilterWords, "|坏 ||x");
}

}  // namespace
