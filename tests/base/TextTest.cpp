/*
 * Checks text's helpers on UTF-8 strings: lengths, positions and slices count characters, not
 * bytes. Positions start at 1, and 0 means not found.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, CountsCharactersNotBytes) {
    EXPECT_EQ(text::Len(""), 0);
    EXPECT_EQ(text::Len("ab中文c"), 5);
    EXPECT_EQ(text::AscW("中"), 0x4E2Du);
    EXPECT_EQ(text::ChrW(0x6587), "文");
    // The round trip through ToChars also covers a character outside the 16-bit range.
    EXPECT_EQ(text::FromChars(text::ToChars("a中😀")), "a中😀");
}

TEST(Text, MidLeftRightByCharacter) {
    // A start past the end gives "", and start 0 acts as 1. Counts larger than the text are
    // clamped.
    struct Case {
        std::string got, want;
    } cases[] = {
        {text::Mid("ab中文cd", 3, 2), "中文"},
        {text::Mid("ab中文cd", 4), "文cd"},
        {text::Mid("ab中文cd", 9), ""},
        {text::Mid("ab中文cd", 6, 10), "d"},
        {text::Mid("abc", 0, 1), "a"},
        {text::Left("中文abc", 2), "中文"},
        {text::Left("中文", 9), "中文"},
        {text::Left("中文", 0), ""},
        {text::Right("abc中文", 3), "c中文"},
        {text::Right("中文", 5), "中文"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Text, InStrGivesCharacterPositions) {
    EXPECT_EQ(text::InStr("中文abc文", "文"), 2);
    // Starting at character 3 skips the 文 at 2 and finds the one at 6.
    EXPECT_EQ(text::InStr("中文abc文", "文", 3), 6);
    EXPECT_EQ(text::InStr("中文", "x"), 0);
    EXPECT_EQ(text::InStrRev("中文abc文", "文"), 6);
}

TEST(Text, SplitJoinReplaceTrim) {
    EXPECT_EQ(text::Split("a|中||b", "|"), (std::vector<std::string>{"a", "中", "", "b"}));
    // Splitting an empty text gives one empty item, not none.
    EXPECT_EQ(text::Split("", "|"), (std::vector<std::string>{""}));
    EXPECT_EQ(text::Join({"a", "b", "c"}, "-"), "a-b-c");
    EXPECT_EQ(text::Replace("a中a中", "中", "x"), "axax");
    // Only blanks are trimmed, not tabs.
    EXPECT_EQ(text::Trim("  a b\t "), "a b\t");
    EXPECT_EQ(text::LTrim("  a "), "a ");
    EXPECT_EQ(text::RTrim("  a "), "  a");
}

TEST(Text, CaseFoldingIsAsciiOnly) {
    EXPECT_EQ(text::UCase("abÄ中z"), "ABÄ中Z");
    EXPECT_EQ(text::LCase("ABÄ中Z"), "abÄ中z");
    EXPECT_TRUE(text::EqualsNoCase("Launch.EXE", "launch.exe"));
    EXPECT_FALSE(text::EqualsNoCase("a", "ab"));
}

}  // namespace
