// Segment layout with the fake glyphs (宋体 12: ASCII 6 px wide, 12 high,
// 16 high underlined): line filling and cutting, the three ways a line's
// height is foreseen, breaks, over-wide boxes and characters.
#include <gtest/gtest.h>

#include <memory>

#include "engine/RAzozodOz.h"
#include "ui/richtext/CmdMarkupParser.h"
#include "ui/richtext/CmdSegmentLayout.h"

namespace {

// The layout starts at (10, 100) with 3 px between lines. With 12-high text, the second line's top
// is 100 + 12 + 3 = 115 and the third's is 130.
constexpr int16_t kLeft = 10, kTop = 100, kGap = 3;

struct LaidOut {
    std::vector<std::string> Rows;  // "text L,T,R,B" per placed segment
    int32_t MaxBottom = 0;
};

// Wraps the body in a 宋体 12 block, parses it at the given width, measures and lays out the
// segments. It then records each segment's box, naming breaks "BR" and pictures "img".
LaidOut Lay(const std::string& body, int16_t textWidth) {
    CmdParseResult r;
    ParseCmdMarkup("<body size=12;font=宋体>" + body + "</body>", textWidth, 200, r);
    // Measuring comes before layout, since layout places the segments by the sizes it sets.
    MeasureCmdSegments(r.Segments, false);
    LaidOut out;
    out.MaxBottom = LayoutCmdSegments(r.Segments, kLeft, kTop, textWidth, kGap);
    for (size_t i = 1; i < r.Segments.size(); ++i) {
        const CmdSegment& s = r.Segments[i];
        // Spacers and text both show their text, so their rows are told apart only by their boxes.
        const std::string name = s.IsBreak() ? "BR" : s.Kind == kCmdPicture ? "img" : s.Text;
        out.Rows.push_back(name + " " + std::to_string(s.Left) + "," + std::to_string(s.Top) + "," +
                           std::to_string(s.Right) + "," + std::to_string(s.Bottom));
    }
    return out;
}

struct Case {
    const char* name;
    const char* body;
    int16_t width;
    std::vector<std::string> rows;
};

class CmdSegmentLayoutTest : public ::testing::Test {
protected:
    engine::ScopedGlyphBackend glyphs_{std::make_shared<engine::FakeGlyphBackend>()};
};

// The first case gives 25 'a' at 6 px each in a 60 px line, so 10 fit per line: two full lines
// ending at 70, then 5 left (10 to 40) on the line at top 130.
TEST_F(CmdSegmentLayoutTest, LayoutTables) {
    const std::vector<Case> cases = {
        {"text cut into lines, each wrapped piece ends at the edge", "aaaaaaaaaaaaaaaaaaaaaaaaa", 60,
         {"aaaaaaaaaa 10,100,70,112", "aaaaaaaaaa 10,115,70,127", "aaaaa 10,130,40,142"}},
        {"a segment exactly as wide as the room left stays", "ab<color=(1,1,1)>cdefghij</color>", 60,
         {"ab 10,100,22,112", "cdefghij 22,100,70,112"}},
        {"cut text continues after the text before it", "abcdef<color=(1,1,1)>ghijklmn</color>", 60,
         {"abcdef 10,100,46,112", "ghij 46,100,70,112", "klmn 10,115,34,127"}},
        {"first line foresees a tall picture", "ab<img=k;width=20;height=40></img>", 60,
         {"ab 10,128,22,140", "img 22,100,42,140"}},
        {"two breaks give an empty line 16 high", "a<en><en>b", 60,
         {"a 10,100,16,112", "BR 10,100,70,112", "BR 10,115,70,131", "b 10,134,16,146"}},
        // After a break a link counts its first character (16 underlined).
        {"after a break a link raises the line", "x<en><a=l>ln</a><img=k;width=10;height=14></img>", 60,
         {"x 10,100,16,112", "BR 10,100,70,112", "ln 10,115,22,131", "img 22,117,32,131"}},
        // After a cut piece a link counts nothing: it reaches over the line above.
        {"after a text piece a link does not", "aaaaaaaaaaaa<a=l>bb</a>", 60,
         {"aaaaaaaaaa 10,100,70,112", "aa 10,115,22,127", "bb 22,111,34,127"}},
        {"after a text piece plain text does", "aaaaaaaaaaaa<size=16>bb</size>", 60,
         {"aaaaaaaaaa 10,100,70,112", "aa 10,115,22,127", "bb 22,115,38,131"}},
        // A wrapped picture counts every character after it, links too.
        {"after a wrapped picture a link counts",
         "aaaaaaaaa<img=k;width=20;height=10></img><a=l>bb</a>", 60,
         {"aaaaaaaaa 10,100,64,112", "img 10,121,30,131", "bb 30,115,42,131"}},
        {"over-wide spacer drops the rest of its line",
         "a<empty;width=0;height=20>xxxxxxxxxxxxxxxxxxxxxx</empty>gone<en>next", 60,
         {"a 10,100,16,112", "xxxxxxxxxxxxxxxxxxxxxx 10,115,142,127", "BR 10,115,70,127",
          "next 10,130,34,142"}},
        {"a character wider than the line stands alone", "我我", 8,
         {"我 10,100,18,112", "我 10,115,18,127"}},
        {"a break as the first segment is 16 high", "<en>a", 60, {"BR 10,100,70,116", "a 10,119,16,131"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lay(c.body, c.width).Rows, c.rows);
    }
}

TEST_F(CmdSegmentLayoutTest, EmptyListAndLargestBottom) {
    // A list of only entry 0 lays out to a largest bottom of 0 and keeps its single entry.
    CmdSegmentList none(1);
    EXPECT_EQ(LayoutCmdSegments(none, kLeft, kTop, 60, kGap), 0);
    EXPECT_EQ(none.size(), 1u);
    // The 25-character body ends on its third line, whose top is 130, so the largest bottom is 130
    // + 12 = 142.
    EXPECT_EQ(Lay("aaaaaaaaaaaaaaaaaaaaaaaaa", 60).MaxBottom, 142);
}

TEST_F(CmdSegmentLayoutTest, SpacerWidthGivenInTheMarkupIsFlagged) {
    // The first spacer gives width 50 and the second width 0; both captions are three ASCII
    // characters.
    CmdParseResult r;
    ParseCmdMarkup("<body size=12;font=宋体><empty;width=50>abc</empty><empty;width=0;height=9>abc</empty></body>",
                   200, 200, r);
    MeasureCmdSegments(r.Segments, false);
    ASSERT_EQ(r.Segments.size(), 3u);
    EXPECT_EQ(r.Segments[1].Width, 50);
    EXPECT_EQ(r.Segments[1].Flags & kCmdFlagGivenWidth, kCmdFlagGivenWidth);
    EXPECT_EQ(r.Segments[1].Height, 12);  // measured, not the 30 the markup filled in
    // A given width of 0 falls back to the measured 3 x 6 = 18 and does not set the given-width
    // flag.
    EXPECT_EQ(r.Segments[2].Width, 18);
    EXPECT_EQ(r.Segments[2].Flags & kCmdFlagGivenWidth, 0);
}

}  // namespace
