#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string utf8;
    std::string gbk;
};

TEST(CodePage, ConvertsBothWays) {
    const Case cases[] = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"中文", "\xD6\xD0\xCE\xC4"},
        {"a宋体b", "a\xCB\xCE\xCC\xE5" "b"},
        {"￥", "\xA3\xA4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(platform::GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // An emoji and a Korean syllable have no code page 936 form.
    EXPECT_EQ(platform::Utf8ToGbk("a😀b한c"), "a?b?c");
    // A stray lead byte at the end and an invalid UTF-8 byte.
    EXPECT_EQ(platform::GbkToUtf8("ab\xD6"), "ab?");
    // A lead byte before a byte that cannot trail it spoils only itself.
    EXPECT_EQ(platform::GbkToUtf8("\xD6" "12"), "?12");
    EXPECT_EQ(platform::Utf8ToGbk("a\xFF" "b"), "a?b");
}

TEST(CodePage, ByteLengthCountsCodePageBytes) {
    EXPECT_EQ(platform::GbkByteLength(""), 0);
    EXPECT_EQ(platform::GbkByteLength("abc"), 3);
    EXPECT_EQ(platform::GbkByteLength("中文"), 4);
    EXPECT_EQ(platform::GbkByteLength("a😀"), 2);  // the emoji becomes one '?'
}

}  // namespace
