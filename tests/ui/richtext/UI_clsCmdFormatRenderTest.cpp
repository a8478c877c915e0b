// The markup view's textures and frames: text strips built once per change,
// drawing clipped at scroll offsets, pictures with their highlight, the
// scroll bar by ShowScroll, hit texts, countdowns against the clock, and the
// message-file lookups.
#include <gtest/gtest.h>

#include "CmdFormatFixture.h"
#include "base/RuntimeError.h"
#include "support/TempDir.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/UI_DeviceRecorder.h"

using control_test::SolidTexture;

namespace {

// Separator between the fields of the hit texts that check_Area returns.
const std::string kNul(1, '\0');

// The draws of one texture: "src left,top,right,bottom at x,y".
std::vector<std::string> DrawsOf(const DeviceCallLog& log, const TexturePtr& texture) {
    std::vector<std::string> out;
    for (const SpriteDrawCall& d : log.SpriteDraws) {
        // Matching is by texture pointer, so the bar, pictures and countdowns drawn in the same
        // frame are left out.
        if (d.Texture != texture) continue;
        out.push_back(std::to_string(d.Src.left) + "," + std::to_string(d.Src.top) + "," +
                      std::to_string(d.Src.right) + "," + std::to_string(d.Src.bottom) + " at " +
                      std::to_string(static_cast<int>(d.Translation.x)) + "," +
                      std::to_string(static_cast<int>(d.Translation.y)));
    }
    return out;
}

std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "a<en>";
    return s;
}

using UI_clsCmdFormatRenderTest = CmdFormatFixture;

TEST_F(UI_clsCmdFormatRenderTest, TextIsDrawnIntoStripsOncePerChange) {
    // 80 lines 15 px apart: 1200 px, more than one strip.
    Show(Lines(80));
    view.Render();
    const auto& strips = view.TextStrips();
    // The size includes a slot 0 beside the strips (one strip gives 2 below), so 3 here means two
    // strips for the 1200 px text.
    ASSERT_EQ(strips.size(), 3u);
    for (size_t k = 1; k < strips.size(); ++k) {
        EXPECT_TRUE(strips[k].Texture);
        EXPECT_EQ(strips[k].Width, 200);
    }
    // The first band ends before the line whose bottom passes 1024.
    EXPECT_EQ(strips[1].Height, 1017 + 3);
    // The glyph stub counts one render per line, so 80 means each line was drawn once.
    EXPECT_EQ(glyphs_->Renders, 80);
    const TexturePtr first = strips[1].Texture;

    // None of the next steps rebuilds: a second render, the same text again, a move, and
    // HtmlChange set while the size is unchanged.
    view.Render();
    Show(Lines(80));  // the same text
    view.Render();
    view.Top(5);  // only positions change
    view.HtmlChange = 1;
    view.Render();
    EXPECT_EQ(glyphs_->Renders, 80);
    EXPECT_EQ(view.TextStrips()[1].Texture, first);

    view.Width(150);  // a new size rebuilds at the next comparison
    view.HtmlChange = 1;
    view.Render();
    // Width 150 draws all 80 lines again, doubling the count to 160, and replaces the strip
    // texture.
    EXPECT_EQ(glyphs_->Renders, 160);
    EXPECT_NE(view.TextStrips()[1].Texture, first);
}

TEST_F(UI_clsCmdFormatRenderTest, AnUnchangedFrameAllocatesNothing) {
    const TexturePtr picture = SolidTexture(20, 20, 0xFF0000FFu);
    view.LoadSprite(picture, 20, 20, "k", 0);
    Show(Lines(30) + "<img=k;width=20;height=20;id=p></img><a=l>link</a><empty;type=1>90</empty>");
    view.Render();
    clock_->Advance(100);
    // Counted only after the first render and a clock step, so only the three hover-and-render
    // frames with picture, link and countdown are measured.
    const long before = AllocationCount();
    for (int frame = 0; frame < 3; ++frame) {
        view.MouseIn(50, 50, 0, false);
        view.Render();
    }
    EXPECT_EQ(AllocationCount(), before);
}

TEST_F(UI_clsCmdFormatRenderTest, StripsAreClippedToTheViewAtTheScrollOffset) {
    view.Height(50);
    Show(Lines(10));  // one strip: last bottom 147, height 150
    view.Render();
    ASSERT_EQ(view.TextStrips().size(), 2u);
    const TexturePtr strip = view.TextStrips()[1].Texture;
    ASSERT_EQ(view.ScrollBar().Max(), 10);  // (147 - 50 + 60) / 16 = 9.8
    // One scroll step is 16 px: value 2 starts the source at row 32, value 7 at row 112.
    const struct {
        int16_t value;
        std::vector<std::string> draws;
    } cases[] = {
        {0, {"0,0,200,50 at 0,0"}},
        {2, {"0,32,200,82 at 0,0"}},
        {7, {"0,112,200,150 at 0,0"}},  // only 38 rows left
        {10, {}},                       // 160 is past the strip
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Only the bar's value changes between cases; the render turns it into the source offset
        // and cuts the rectangle to the view's 50 rows.
        view.ScrollBar().Value(c.value);
        // A fresh log for each case, so only this frame's draws are compared.
        ScopedDeviceCallLog log;
        view.Render();
        EXPECT_EQ(DrawsOf(log.Log, strip), c.draws);
    }
}

TEST_F(UI_clsCmdFormatRenderTest, PicturesAreCutToTheViewAndTheSelectedOneHighlighted) {
    const TexturePtr picture = SolidTexture(20, 40, 0xFF0000FFu);
    const TexturePtr highlight = SolidTexture(10, 10, 0x80FFFFFFu);
    view.LoadSprite(picture, 20, 40, "k", 0);
    view.LoadSprite(highlight, 10, 10, "", 1);
    view.Height(50);
    Show("<img=k;width=20;height=40;id=p1>cap</img>" + Lines(6));
    view.ScrollBar().Value(1);  // 16 px up: rows 16..40 show at the top
    {
        ScopedDeviceCallLog log;
        view.Render();
        EXPECT_EQ(DrawsOf(log.Log, picture), std::vector<std::string>{"0,16,20,40 at 0,0"});
        // No picture has been clicked yet, so the highlight sprite is not drawn.
        EXPECT_TRUE(DrawsOf(log.Log, highlight).empty());
    }
    // A click selects p1 and returns its kind, id and on-screen box: the 40 px picture moved up 16
    // gives top -16 and bottom 24.
    EXPECT_EQ(view.check_Area(5, 5, -1), "2" + kNul + "p1" + kNul + "0" + kNul + "-16" + kNul + "20" + kNul + "24");
    EXPECT_EQ(view.SelectedPictureId(), "p1");
    ScopedDeviceCallLog log;
    view.Render();
    // Stretched by 2 x 4: the source is the picture's rows divided by 4.
    EXPECT_EQ(DrawsOf(log.Log, highlight), std::vector<std::string>{"0,4,10,10 at 0,0"});
    ASSERT_FALSE(log.Log.SpriteDraws.empty());
    // Each highlight draw carries the scale that stretches the 10 x 10 sprite over the 20 x 40
    // picture.
    for (const SpriteDrawCall& d : log.Log.SpriteDraws) {
        if (d.Texture != highlight) continue;
        EXPECT_EQ(d.Scaling.x, 2);
        EXPECT_EQ(d.Scaling.y, 4);
    }
}

TEST_F(UI_clsCmdFormatRenderTest, HitTextsOfLinksAndPictures) {
    Show("<a=item:7>link</a><img=k;width=20;height=20;id=p2>tip</img>");
    // link 0..24, picture 24..44, both ending at row 20
    const struct {
        const char* name;
        float x, y;
        int16_t click;
        std::string hit;
    } cases[] = {
        {"link click", 5, 15, -1, "1" + kNul + "item:7"},
        {"link hover", 5, 15, 0, ""},
        {"picture click", 30, 10, -1, "2" + kNul + "p2" + kNul + "24" + kNul + "0" + kNul + "44" + kNul + "20"},
        {"picture hover", 30, 10, 0, "0" + kNul + "tip" + kNul + "24" + kNul + "0" + kNul + "44" + kNul + "20"},
        {"empty room", 100, 100, -1, ""},
        {"right edge of the text area is inside", 200, 100, -1, ""},
    };
    // The bar is shown so the wheel flag can be watched; x 200, the text area's right edge, still
    // counts as inside.
    view.ScrollBar().Visible(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case so the check shows check_Area set it again.
        view.ScrollBar().MouseWheel = false;
        EXPECT_EQ(view.check_Area(c.x, c.y, c.click), c.hit);
        EXPECT_TRUE(view.ScrollBar().MouseWheel);  // the wheel scrolls while over the text
    }
    // One pixel past the 200 px text area is outside: no hit, and the wheel is turned off.
    EXPECT_EQ(view.check_Area(201, 100, -1), "");
    EXPECT_FALSE(view.ScrollBar().MouseWheel);
    // With the render flag off, MouseIn returns nothing even for a click on the link.
    UIRenderFlag = 0;
    EXPECT_EQ(view.MouseIn(5, 15, -1, false), "");
}

TEST_F(UI_clsCmdFormatRenderTest, ScrollBarFollowsShowScroll) {
    auto barDraws = [&](const DeviceCallLog& log) {
        int n = 0;
        // The bar sits right of the 200 px text area, so only draws from x 200 on are its own.
        for (const SpriteDrawCall& d : log.SpriteDraws) n += d.Translation.x >= 200;
        return n;
    };
    const struct {
        const char* name;
        uint8_t show;
        int lines;
        bool visibleBefore, visibleAfter, drawn;
    } cases[] = {
        {"1 always", 1, 1, false, true, true},
        {"0 with a short text", 0, 1, true, false, false},
        {"0 with a tall text", 0, 20, false, true, true},
        {"another value leaves it hidden", 2, 20, false, false, false},
        {"another value leaves it shown", 2, 20, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Appending the case name makes every text new, since an unchanged text is not parsed
        // again.
        Show(Lines(c.lines) + c.name);
        view.ShowScroll = c.show;
        view.ScrollBar().Visible(c.visibleBefore);
        view.ScrollBar().MouseWheel = true;
        ScopedDeviceCallLog log;
        view.Render();
        EXPECT_EQ(view.ScrollBar().Visible(), c.visibleAfter);
        EXPECT_EQ(barDraws(log.Log) > 0, c.drawn);
        // With ShowScroll 0 the wheel goes off together with the bar.
        if (c.show == 0 && !c.visibleAfter) {
            EXPECT_FALSE(view.ScrollBar().MouseWheel);
        }
    }
}

TEST_F(UI_clsCmdFormatRenderTest, CountdownsRunAgainstTheClockAlsoWhileHidden) {
    Show("left <empty;type=1>3700</empty>");
    view.Render();
    // Slot 1 holds the one countdown; 3700 s is shown as 1 h 1 min 40 s.
    ASSERT_EQ(view.CaptionSlots().size(), 2u);
    EXPECT_TRUE(view.CaptionSlots()[1].Texture);
    EXPECT_EQ(glyphs_->Texts.back(), "1小时1分钟40秒");
    EXPECT_EQ(view.GetCaption(1), "3700");

    // While hidden, the render still counts the 10 s against the clock, so the caption reads 3690.
    view.Visible = false;
    clock_->Advance(10'000);
    view.Render();
    EXPECT_EQ(view.GetCaption(1), "3690");
    view.Visible = true;
    view.Render();
    EXPECT_EQ(glyphs_->Texts.back(), "1小时1分钟30秒");

    // Nothing is drawn again until the shown second changes.
    const int renders = glyphs_->Renders;
    // 999 ms more keeps the elapsed whole seconds at 10, so the caption texture is not drawn
    // again.
    clock_->Advance(999);
    view.Render();
    EXPECT_EQ(glyphs_->Renders, renders);

    // A slow frame does not lag behind.
    clock_->Advance(3700 * 1000);
    // 3710 s elapsed in total is more than the 3700 start, and the count stops at 0.
    view.Render();
    EXPECT_EQ(glyphs_->Texts.back(), "0秒");
    EXPECT_EQ(view.GetCaption(1), "0");
}

TEST_F(UI_clsCmdFormatRenderTest, ACountdownStartsWhenItsTextArrives) {
    view.Visible = false;
    Show("<empty;type=1>75</empty>");
    clock_->Advance(10'000);
    view.Visible = true;
    // The 10 s before the first render count, so 75 - 10 = 65 shows as 1 min 5 s: the count starts
    // at Show.
    view.Render();
    EXPECT_EQ(glyphs_->Texts.back(), "1分钟5秒");
}

TEST_F(UI_clsCmdFormatRenderTest, SetCaptionRestartsTheCountdownFromTheNewNumber) {
    Show("<empty;type=1>3725</empty><empty;type=1>soon</empty><empty;type=1>99999999999</empty><empty>x</empty>");
    view.Render();
    EXPECT_TRUE(view.CaptionSlots()[1].Texture);
    EXPECT_FALSE(view.CaptionSlots()[2].Texture);  // not a number: never counts
    EXPECT_FALSE(view.CaptionSlots()[3].Texture);  // beyond 32 bits: the same
    EXPECT_EQ(view.GetCaption(3), "99999999999");

    // The 5 s that pass here do not count against the new number: the render shows the full 100 s.
    clock_->Advance(5000);
    view.SetCaption(1, "100");
    EXPECT_EQ(glyphs_->Texts.back(), "100");  // unformatted until the next step
    EXPECT_EQ(view.Segments()[1].Text, "100");
    view.Render();
    EXPECT_EQ(glyphs_->Texts.back(), "1分钟40秒");
    clock_->Advance(1500);
    // 1.5 s after the restart the whole seconds left are 99.
    EXPECT_EQ(view.GetCaption(1), "99");

    view.SetCaption(4, "y");
    EXPECT_EQ(view.GetCaption(4), "y");
    view.SetCaption(9, "z");  // past the slots: nothing
    EXPECT_EQ(view.GetCaption(9), "");
    // A negative slot throws, while a slot past the end is ignored.
    EXPECT_THROW(view.SetCaption(-1, "z"), RuntimeError);
}

TEST_F(UI_clsCmdFormatRenderTest, SpacerTextStandsCentredInItsBoxAndOnItsLine) {
    // A box 40 wide after a 12-high text: "ab" (12 px) at 18 + (40 - 12) / 2.
    Show("xyz<empty;width=40>ab</empty>");
    view.Render();
    // "xyz" is three 6 px characters, so the box starts at 18.
    const CaptionSlot& c = view.CaptionSlots()[1];
    EXPECT_EQ(c.DrawX, 18 + 14);
    EXPECT_EQ(c.DrawY, c.Top);  // (12 - 12) / 2
    EXPECT_EQ(c.TextureWidth, 12);
}

TEST_F(UI_clsCmdFormatRenderTest, SpritesKeepTheFirstTextureOfAKeyAndDeleteLeavesNothingToDraw) {
    const TexturePtr a = SolidTexture(4, 4, 0xFF00FF00u), b = SolidTexture(4, 4, 0xFFFF0000u);
    view.LoadSprite(a, 4, 4, "k", 0);
    // The second load under key k is not stored: the list holds slot 0 and one entry, still
    // texture a.
    view.LoadSprite(b, 4, 4, "k", 0);
    ASSERT_EQ(view.Sprites().size(), 2u);
    EXPECT_EQ(view.Sprites()[1].Texture, a);

    Show("<img=k;width=4;height=4></img>");
    view.Render();
    EXPECT_EQ(view.Segments()[1].SpriteIndex, 1);
    // Delete leaves only slot 0 in both the sprites and the strips.
    view.Delete();
    EXPECT_EQ(view.Sprites().size(), 1u);
    EXPECT_EQ(view.TextStrips().size(), 1u);
    ScopedDeviceCallLog log;
    view.Render();  // the picture's index is stale: nothing drawn, nothing read
    EXPECT_TRUE(DrawsOf(log.Log, a).empty());
}

TEST_F(UI_clsCmdFormatRenderTest, ExplainListsPictureKeysOfTagsWithItems) {
    // In these cases a key is listed only when a ;name=value item follows it, joined by ';'; b.png
    // has none, and an unclosed tag gives nothing.
    EXPECT_EQ(UI_clsCmdFormat::Explain("<img=a.png;width=20>x</img><img=b.png>y</img>"), "a.png");
    EXPECT_EQ(UI_clsCmdFormat::Explain("<img=a;id=1></img> <img=b;height=3></img>"), "a;b");
    EXPECT_EQ(UI_clsCmdFormat::Explain("<img=a;id=1"), "");
}

// ---- message file ----

class CmdFormatMessageTest : public CmdFormatFixture {
protected:
    // A fresh temporary folder per test for the message files.
    testing_support::TempDir dir_;
};

TEST_F(CmdFormatMessageTest, SearchMessFindsTheFirstMessageWithTheIdAndUnescapesTags) {
    const std::string file = (dir_ / "mess.XML").string();
    testing_support::WriteFileBytes(
        file, "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><Message_Num>3</Message_Num>"
              "<Message1 Message_ID=\"5\">one</Message1>"
              "<Message2 Message_ID=\"7\">&amp;lt;body&amp;gt;hi&amp;lt;/body&amp;gt;</Message2>"
              "<Message3 Message_ID=\"7\">later</Message3></r>");
    // Message2 comes before Message3 with the same id 7; its text, escaped twice in the XML, comes
    // back as plain tags.
    EXPECT_EQ(view.SearchMess(file, "7"), "<body>hi</body>");
    EXPECT_EQ(view.MessageNum(), 3);
    EXPECT_EQ(view.GetCurMessID(), 7);
    // A missing id gives an empty text but is still kept as the current id.
    EXPECT_EQ(view.SearchMess(file, "9"), "");
    EXPECT_EQ(view.GetCurMessID(), 9);

    const std::string txt = (dir_ / "mess.txt").string();
    testing_support::WriteFileBytes(txt, "x");
    // A file that is not .xml returns nothing and leaves the current id at 9.
    EXPECT_EQ(view.SearchMess(txt, "5"), "");
    EXPECT_EQ(view.GetCurMessID(), 9);

    const std::string bad = (dir_ / "bad.xml").string();
    testing_support::WriteFileBytes(bad, "<r><Message_Num>many</Message_Num></r>");
    try {
        view.SearchMess(bad, "5");
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        // A Message_Num that is not a number raises a type mismatch.
        EXPECT_EQ(e.Number(), kErrTypeMismatch);
    }
}

TEST_F(CmdFormatMessageTest, ShowMessShowsTheBodyOfAMessageAndNothingForAMissingId) {
    const std::string doc =
        "<r><Message3 Message_ID='3'><title id=3>T</title><body size=12;font=宋体>three</body></Message3></r>";
    view.ShowMess(doc, "3");
    ASSERT_EQ(view.Segments().size(), 2u);
    EXPECT_EQ(view.Segments()[1].Text, "three");
    // Only the body is shown, yet the whole document is kept as the command string.
    EXPECT_EQ(view.Cmd_String(), doc);

    view.HtmlChange = 2;
    // Id 4 is missing, so neither the segments nor HtmlChange change.
    view.ShowMess("<r>" + doc + "<body>whole</body></r>", "4");
    EXPECT_EQ(view.Segments()[1].Text, "three");
    EXPECT_EQ(view.HtmlChange, 2);
}

TEST_F(CmdFormatMessageTest, ShowMessExShowsTheFirstSectionWhoseTitleCarriesTheId) {
    const std::string doc =
        "<title id=12>A</title><body size=12;font=宋体>a</body><title id=1>B</title><body size=12;font=宋体>b</body>";
    // Title id 12 comes first and contains "1", so section A is shown, not B.
    EXPECT_TRUE(view.ShowMessEx(doc, "1"));
    EXPECT_EQ(view.MessTitle, "A");
    EXPECT_EQ(view.Segments().back().Text, "a");

    view.HtmlChange = 2;
    EXPECT_FALSE(view.ShowMessEx(doc, "7"));
    // A closing title before any opening one also fails.
    EXPECT_FALSE(view.ShowMessEx("stray</title><title id=1>B</title><body>b</body>", "1"));
    // Failed lookups leave HtmlChange and the shown segments as they were.
    EXPECT_EQ(view.HtmlChange, 2);
    EXPECT_EQ(view.Segments().back().Text, "a");
}

}  // namespace
