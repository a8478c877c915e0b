/*
 * Tests that data file paths written with backslashes become forward-slash paths. Paths with a
 * ".." component, and rooted paths under the relative rule, are refused with nullopt. The Gbk
 * variant decodes code page bytes to UTF-8 before it turns separators, so a trail byte equal to a
 * backslash stays part of its character.
 */
#include "platform/DataFilePath.h"

#include <gtest/gtest.h>

namespace {

using platform::DataFilePath;
using platform::DataFilePathFromGbk;
using platform::PathRule;

// PathRule::Relative refuses rooted, UNC and drive-letter forms, even a drive-relative one such as
// "c:a.exe". PathRule::Any lets absolute forms through but still refuses any ".." component. Only
// a whole ".." component counts, not dots inside names.
TEST(DataFilePath, ConvertsSeparatorsAndRefusesEscapes) {
    struct Case {
        const char* in;
        PathRule rule;
        std::optional<std::string> out;
    } cases[] = {
        {"data\\UI\\Skin.xml", PathRule::Relative, "data/UI/Skin.xml"},
        {"Games\\斗地主\\launch.exe", PathRule::Relative, "Games/斗地主/launch.exe"},
        {"music/bg.mp3", PathRule::Relative, "music/bg.mp3"},
        {"", PathRule::Relative, ""},
        {".\\pic\\..a\\b..", PathRule::Relative, "./pic/..a/b.."},  // dots inside names are fine
        {"..", PathRule::Relative, std::nullopt},
        {"data\\..\\..\\etc\\passwd", PathRule::Relative, std::nullopt},
        {"data/../ver.ini", PathRule::Any, std::nullopt},
        {"data\\..", PathRule::Any, std::nullopt},
        {"\\etc\\passwd", PathRule::Relative, std::nullopt},
        {"/etc/passwd", PathRule::Relative, std::nullopt},
        {"\\\\server\\share\\a", PathRule::Relative, std::nullopt},
        {"C:\\Games\\a.exe", PathRule::Relative, std::nullopt},
        {"c:a.exe", PathRule::Relative, std::nullopt},
        {"C:\\Games\\a.exe", PathRule::Any, "C:/Games/a.exe"},
        {"/opt/games/a", PathRule::Any, "/opt/games/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(DataFilePath(c.in, c.rule), c.out) << c.in;
}

TEST(DataFilePath, CodePageBytesAreDecodedBeforeSeparatorsAreTurned) {
    // 昞 is 95 5C in code page 936: its trail byte is the byte of '\'.
    EXPECT_EQ(DataFilePathFromGbk("pic\\\x95\x5C.png"), "pic/昞.png");
    EXPECT_EQ(DataFilePathFromGbk("\xC9\xE8\xD6\xC3\\a.ini"), "设置/a.ini");
    // Decoding first does not let a ".." component through: it is still refused.
    EXPECT_EQ(DataFilePathFromGbk("..\\\x95\x5C"), std::nullopt);
}

}  // namespace
