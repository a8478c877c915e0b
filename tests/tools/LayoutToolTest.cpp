// layouttool's encoder: the stored form the hall reads back unchanged, its
// line breaks and padding, and the texts it refuses.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "layouttool/LayoutCodec.h"

namespace {

TEST(LayoutTool, ChineseDocumentSurvivesEncodeAndDecode) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<界面>\n<大厅 W=\"1024\" Ca=\"欢迎来到大厅\">1,2";
    for (int i = 1; i <= 2; ++i) xml += "<Lab" + std::to_string(i) + " Ca=\"标签" + std::to_string(i) + "\"/>\n";
    xml += "</大厅>\n</界面>\n";
    const layouttool::Encoded e = layouttool::Encode(xml);
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(layouttool::Decode(e.stored), xml);
    for (const std::string& line : text::Split(e.stored, "\r\n")) EXPECT_LE(line.size(), 76u);
    EXPECT_EQ(e.stored.find('\n', 0), 77u);  // the first line is full
}

TEST(LayoutTool, Base64LinesPadTheLastGroup) {
    struct Case {
        std::string bytes, stored;
    } cases[] = {{"ABC", "QUJD\r\n"}, {"AB", "QUI=\r\n"}, {"A", "QQ==\r\n"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(layouttool::Base64Lines(c.bytes), c.stored) << c.bytes;
}

TEST(LayoutTool, RefusesWhatTheHallWouldMisreadNamingTheLine) {
    struct Case {
        const char* name;
        std::string xml;
        const char* error;
    } cases[] = {
        {"does not parse", "<a>\n<b>\n</a>\n", "line 3: the XML does not parse"},
        {"no code page 936 form", "<a>\n<b Ca=\"ok\"/>\n<c Ca=\"😀\"/></a>", "line 3: the character 😀"},
    };
    for (const Case& c : cases) {
        const layouttool::Encoded e = layouttool::Encode(c.xml);
        EXPECT_FALSE(e.ok) << c.name;
        EXPECT_EQ(e.error.rfind(c.error, 0), 0u) << c.name << ": " << e.error;
        EXPECT_TRUE(e.stored.empty()) << c.name;
    }
    EXPECT_TRUE(layouttool::Encode("<a Ca=\"?\"/>").ok);  // a question mark of its own is fine
}

}  // namespace
