// The markup parser: segment tables for blocks, inline tags (nested,
// crossing, unclosed, invalid), pictures, spacers, titles and line breaks.
#include <gtest/gtest.h>

#include <memory>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "ui/richtext/CmdMarkupParser.h"

namespace {

// Prints the colour's unsigned bit pattern as eight upper-case hex digits. For example, 0x00FF0000
// gives "00FF0000", and a value with its top bit set begins with "8" to "F".
std::string Hex(int32_t c) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08X", static_cast<uint32_t>(c));
    return buf;
}

// One line per segment with the fields its kind carries.
std::vector<std::string> Table(const CmdParseResult& r) {
    std::vector<std::string> out;
    // Entry 0 of Segments is skipped; segments are read from index 1.
    for (size_t i = 1; i < r.Segments.size(); ++i) {
        const CmdSegment& s = r.Segments[i];
        std::string line;
        // Only non-zero or non-empty fields are added. A colour of 0 or a size of 0 leaves no
        // mark, which is why "colour of zeros counts as none" expects a bare "T[x]".
        auto style = [&] {
            if (s.FontSize) line += " s" + std::to_string(s.FontSize);
            if (s.Color) line += " c" + Hex(s.Color);
            if (!s.FontName.empty()) line += " f" + s.FontName;
            if (!s.LinkData.empty()) line += " a=" + s.LinkData;
        };
        switch (s.Kind) {
            case kCmdText: line = "T[" + s.Text + "]"; style(); break;
            case kCmdTitle: line = "H[" + s.Text + "]"; style(); break;
            // A break shows as "BR" only when its text is exactly "\r\n"; any other text shows as
            // "BR?", so a wrong separator fails the comparison.
            case kCmdBreak: line = s.Text == "\r\n" ? "BR" : "BR?"; break;
            case kCmdPicture:
                // The picture id is added only when it is non-empty, so the expected line for a
                // picture without an id ends at its align.
                line = "P[" + s.Text + "] " + s.ImageKey + " " + std::to_string(s.Width) + "x" +
                       std::to_string(s.Height) + " " + s.Align + (s.PictureId.empty() ? "" : " #" + s.PictureId);
                style();
                break;
            case kCmdSpacer:
                line = "S[" + s.Text + "] " + std::to_string(s.Width) + "x" + std::to_string(s.Height) + " t" +
                       std::to_string(s.SpacerType);
                style();
                break;
            // A kind that matches none of the cases prints as "?" followed by its number, so it
            // can never equal an expected line.
            default: line = "?" + std::to_string(s.Kind);
        }
        out.push_back(line);
    }
    return out;
}

class CmdMarkupParserTest : public ::testing::Test {
protected:
    // The default 200 x 200 is passed straight to ParseCmdMarkup. The width is what the title
    // padding and the wide-picture cases depend on.
    CmdParseResult Parse(const std::string& text, int16_t width = 200, int16_t height = 200) {
        CmdParseResult r;
        ParseCmdMarkup(text, width, height, r);
        return r;
    }
    // The fake glyphs are installed for each test, so the width of a title's font (6 px per ASCII
    // character in 宋体 12) comes out the same every time.
    engine::ScopedGlyphBackend glyphs_{std::make_shared<engine::FakeGlyphBackend>()};
};

// An empty segments list means the markup produces no segment at all.
struct Case {
    const char* name;
    const char* markup;
    std::vector<std::string> segments;
};

TEST_F(CmdMarkupParserTest, SegmentTables) {
    const std::vector<Case> cases = {
        {"no block shows nothing", "hello <b>world</b>", {}},
        {"text around blocks is ignored", "x<body>in</body>y<body>two</body>z", {"T[in]", "T[two]"}},
        {"block items give the base style", "<body color=(255,0,0);size=14;font=黑体>hi</body>",
         {"T[hi] s14 c00FF0000 f黑体"}},
        {"three-number colour has no alpha", "<body color=(1,2,3)>x</body>", {"T[x] c00010203"}},
        {"colour of zeros counts as none", "<body color=(0,0,0)>x</body>", {"T[x]"}},
        {"size item 0 gives 12", "<body size=0>x</body>", {"T[x] s12"}},
        {"upper-case block is no block", "<BODY>x</BODY>", {}},
        {"closing block tag in any case", "<body>x</BoDy>", {"T[x]"}},
        {"unclosed block shows nothing", "<body>x", {}},
        {"blocks do not nest", "<body>a<body>b</body>c</body>", {"T[a<body>b]"}},
        {"paragraph adds break, indent and break", "<p size=0>x</p>", {"BR", "T[    ]", "T[x] s12", "BR"}},
        {"paragraph indent keeps the size as written", "<p size=14>x</p>", {"BR", "T[    ] s14", "T[x] s14", "BR"}},
        {"colour tag", "<body>a<color=(255,0,0)>b</color>c</body>", {"T[a]", "T[b] c00FF0000", "T[c]"}},
        {"nested colours: innermost wins",
         "<body><color=(1,0,0)>a<color=(2,0,0)>b</color>c</color></body>",
         {"T[a] c00010000", "T[b] c00020000", "T[c] c00010000"}},
        {"inline colour wins over the block's", "<body color=(9,9,9)>a<color=(1,1,1)>b</color></body>",
         {"T[a] c00090909", "T[b] c00010101"}},
        {"link is green and underlined data",
         "<body>go <a= here >there</a>!</body>", {"T[go ]", "T[there] cFF00FF00 a=here", "T[!]"}},
        {"colour inside a link wins, around it does not",
         "<body><a=x><color=(1,1,1)>in</color></a><color=(2,2,2)><a=y>out</a></color></body>",
         {"T[in] c00010101 a=x", "T[out] cFF00FF00 a=y"}},
        {"crossing tags close in order",
         "<body><color=(1,0,0)>a<size=20>b</color>c</size>d</body>",
         {"T[a] c00010000", "T[b] s20 c00010000", "T[c] s20", "T[d]"}},
        {"unclosed tag is literal", "<body>a<size=20>b</body>", {"T[a<size=20>b]"}},
        {"closing tag without opening is literal", "<body>a</color>b</body>", {"T[a</color>b]"}},
        {"closing tags in any case", "<body><size=9>x</SIZE></body>", {"T[x] s9"}},
        {"upper-case opening tag is literal", "<body><SIZE=9>x</size></body>", {"T[<SIZE=9>x</size>]"}},
        {"colour with two numbers is no tag", "<body><color=(1,2)>x</color></body>", {"T[<color=(1,2)>x</color>]"}},
        {"colour with a word is no tag", "<body><color=(1,a,2)>x</color></body>", {"T[<color=(1,a,2)>x</color>]"}},
        {"unknown tag is text", "<body>1 < 2 <b>x</body>", {"T[1 < 2 <b>x]"}},
        {"line break between words", "<body>a<en>b< en >c</body>", {"T[a]", "BR", "T[b]", "BR", "T[c]"}},
        {"upper-case line break is text", "<body>a<EN>b</body>", {"T[a<EN>b]"}},
        {"picture with a key only", "<body><img=a.png></img></body>", {"P[] a.png 30x30 left"}},
        {"picture centred by its align item", "<body><img=a.png;align=center;id=p1>cap</img></body>",
         {"P[cap] a.png 30x30 center #p1"}},
        {"picture wider than the text is halved",
         "<body><img=a.png;width=300;height=250></img></body>", {"P[] a.png 100x100 left"}},
        {"picture keeps the style around it", "<body size=14><img=k;width=20;height=10></img></body>",
         {"P[] k 20x10 left s14"}},
        {"picture with too many items is literal",
         "<body><img=k;width=1;height=1;align=l;id=q;x></img></body>",
         {"T[<img=k;width=1;height=1;align=l;id=q;x></img>]"}},
        {"each break in a picture range makes a picture",
         "<body><img=k>a<en>b</img></body>", {"P[a] k 30x30 left", "BR", "P[b] k 30x30 left"}},
        {"spacer with width and type", "<body><empty;width=50;type=1>3600</empty></body>", {"S[3600] 50x30 t1"}},
        {"empty spacer makes no segment", "<body>a<empty></empty>b</body>", {"T[a]", "T[b]"}},
        {"spacer without its word is no tag", "<body><empty x;width=5>t</empty></body>",
         {"T[<empty x;width=5>t</empty>]"}},
        {"width that is no number scores nothing", "<body><empty;width=w;height=8>t</empty></body>",
         {"S[t] 30x8 t0"}},
        {"title block", "<title id=7;size=12;font=宋体>Hi</title><body>x</body>",
         // (200 - 12) / 2 / 6 = 15 blanks each side, then (200 - 192) / 6 = 1 more behind
         {"H[" + std::string(15, ' ') + "Hi" + std::string(16, ' ') + "] s12 f宋体", "T[x]"}},
        {"title wider than the view stays as it is", "<title size=12;font=宋体>abcdef</title>",
         {"H[abcdef] s12 f宋体"}},
        {"title without a font is not padded", "<title>Hi</title>", {"H[Hi]"}},
        {"empty item and stray semicolons", "<body ;; size=10 ;>x</body>", {"T[x] s10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases named "wider than the view" are parsed at width 30. There the six-character title
        // "abcdef" (6 x 6 = 36 px) is wider than the view and gets no padding. Every other case
        // uses 200.
        const int16_t width = std::string(c.name).find("wider than the view") != std::string::npos ? 30 : 200;
        // Table compares the whole ordered list, so an extra, missing or reordered segment fails
        // the case.
        EXPECT_EQ(Table(Parse(c.markup, width)), c.segments);
    }
}

// The id item " 42 " comes back trimmed as "42". Without an id item, MessID is empty, and a title
// without a font keeps its text as written.
TEST_F(CmdMarkupParserTest, TitleSetsTheMessageTitleAndId) {
    CmdParseResult r = Parse("<title id= 42 ;size=12;font=宋体>News</title><body>x</body>");
    EXPECT_EQ(r.MessTitle, "News");
    EXPECT_EQ(r.MessID, "42");
    r = Parse("<title>A</title>");
    EXPECT_EQ(r.MessID, "");
    EXPECT_EQ(r.MessTitle, "A");
}

TEST_F(CmdMarkupParserTest, SpacersAreCountedForTheirCaptionSlots) {
    // There are three spacer tags, but the middle one has no text and makes no segment (see "empty
    // spacer makes no segment"). Only the two with captions are counted.
    const CmdParseResult r = Parse("<body><empty>a</empty><empty></empty><empty;width=8>b</empty></body>");
    EXPECT_EQ(r.Spacers, 2);
}

TEST_F(CmdMarkupParserTest, NumbersBeyondTheirFieldRaiseOverflow) {
    // Each markup holds one number beyond what its field accepts: a size of 40000, a colour part
    // of 32768, a first of four colour numbers of 256, and a picture width of 99999.
    for (const char* markup : {"<body><size=40000>x</size></body>", "<body><color=(32768,0,0)>x</color></body>",
                               "<body><color=(256,0,0,0)>x</color></body>",
                               "<body><img=k;width=99999></img></body>"}) {
        SCOPED_TRACE(markup);
        // Parse must throw. Returning normally is reported as a failure, and the error caught must
        // carry kErrOverflow.
        try {
            Parse(markup);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kErrOverflow);
        }
    }
}

TEST_F(CmdMarkupParserTest, AlphaOfFourNumbersSetsTheTopBit) {
    // With four numbers the first is the alpha. Here 255 fills the top byte, giving FF010203,
    // while the three-number form leaves the top byte at 00.
    EXPECT_EQ(Table(Parse("<body><color=(255,1,2,3)>x</color></body>")), std::vector<std::string>{"T[x] cFF010203"});
}

TEST_F(CmdMarkupParserTest, TextLongerThan32767CharactersIsAnError) {
    // 32768 characters throws; after pop_back, 32767 parses without error. The text has no block,
    // so only its length is under test.
    std::string longText(32768, 'x');
    EXPECT_THROW(Parse(longText), RuntimeError);
    longText.pop_back();
    EXPECT_NO_THROW(Parse(longText));
}

}  // namespace
