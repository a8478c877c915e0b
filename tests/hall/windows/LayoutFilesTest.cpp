// The stored layout and skin files: base64 decoding, code page 936 text, and
// reading a file.
#include <gtest/gtest.h>

#include "hall/windows/Mod_Form.h"
#include "support/TempDir.h"

namespace {

TEST(LayoutFiles, Base64DecodeFollowsTheStoredFormRules) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QQ==", "A"},
        {"QQ", std::string("A\0\0", 3)},  // a short group is filled with "A"
        {"QQ==QUI=", "AAB"},              // "=" ends only its own group
        {"QUJD\r\n", "ABC"},
        {"QU\r\nJD", "ABC"},
        {"QUJD\n", ""},  // a lone LF is a bad character
        {"QUJD\r", ""},
        {"QUJDQU?D", ""},  // a bad character in a later group empties everything
        {"\xEF\xBB\xBFQUJD", ""},
        {"QUJD QUJD", ""},
        {"Q", std::string("@\0\0", 3)},
        {"Q===", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Base64Decode(c.in), c.out) << c.in;
}

TEST(LayoutFiles, TextLeavesAsUtf8AndMissingFileReadsEmpty) {
    // "大厅" in code page 936 is B4 F3 CC FC.
    EXPECT_EQ(Base64DecodeText("tPPM/A=="), "大厅");
    EXPECT_EQ(Base64DecodeText("tPPM/A==\n"), "");

    testing_support::TempDir dir;
    testing_support::WriteFileBytes(dir / "Lumvex.xml", "PGEv\r\nPg==\r\n");
    EXPECT_EQ(ReadBase64Text((dir / "Lumvex.xml").string()), "<a/>");
    EXPECT_EQ(ReadBase64Text((dir / "none.xml").string()), "");
}

}  // namespace
