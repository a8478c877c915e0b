// The tooltip panel: runs and lines from the tip markup and the panel size
// that follows, the text setter's re-layout rules, both display modes and the
// tip-texture hand-over, backgrounds and a whole tooltip against reference
// images, the pointer and the close button, and the inline picture table.
//
// Sections: markup and layout | the text setter | display modes and tip
//           textures | drawing | pointer | inline picture table
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/Clock.h"
#include "support/FrameCompare.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/SkinBitmaps.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsFont.h"
#include "ui/richtext/TipImageTable.h"
#include "ui/richtext/UI_clsLabel.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// One run as "text|font size|colour|x,y"; pictures and links by kind.
std::string Describe(const TipRun& r) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "%d|%08X|%d,%d", r.FontSize, static_cast<unsigned>(r.Color), r.X, r.Y);
    std::string head = r.Text;
    if (r.ImageIndex > 0) head = "[img " + std::to_string(r.ImageIndex) + "]";
    if (r.IsLink) head = "[link]";
    return head + "|" + r.FontName + tail;
}

std::vector<std::string> Describe(const UI_clsToolTip& tip) {
    std::vector<std::string> out;
    for (const TipRun& r : tip.Runs()) out.push_back(Describe(r));
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Pictures (1, 2): 16 x 8 blue, still; (3, 0): 6 x 6 green, still.
// Fixed glyphs: "宋体" 9 is 4 wide per ASCII letter, 9 per other character, 9 high.
class ToolTipTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        AddTipImage(Solid(16, 8, kBlue), 1, 2, 16, 8, 0, 8, 0, 0);
        AddTipImage(Solid(6, 6, kGreen), 3, 0, 6, 6, 0, 6, 0, 0);
    }

    // A created panel of the given wrap width showing text.
    static void Show(UI_clsToolTip& tip, const std::string& text, float width = 200) {
        tip.Create();
        tip.Width(width);
        tip.text(text);
    }

    // The sprite draws of one frame of the panel.
    static std::vector<SpriteDrawCall> Draws(UI_clsToolTip& tip) {
        ScopedDeviceCallLog log;
        DrawFrame([&] { tip.Render(); });
        return log.Log.SpriteDraws;
    }

    static ::testing::AssertionResult MatchesTipReference(const std::string& name, int tolerance) {
        return testing_support::FrameMatchesReference(*UIDevice, "ui/richtext/references/" + name + ".png",
                                                      tolerance);
    }
};

}  // namespace

// ---- markup and layout -----------------------------------------------------------------------

TEST_F(ToolTipTest, MarkupBecomesRunsAtThePen) {
    const std::string r0 = "|0|00000000|0,0";  // run 0 stays empty once a tag made a run
    struct Case {
        const char* text;
        std::vector<std::string> runs;
        int lines;
    } cases[] = {
        {"ab<n>cd", {r0, "ab|宋体9|FFFFFFFF|4,4", "cd|宋体9|FFFFFFFF|4,15"}, 1},
        {"<c:255,255,0,0>red</c>", {r0, "red|宋体9|FFFF0000|4,4"}, 0},
        {"<c:255,255,0>x</c>", {r0, "x|宋体9|FFFFFFFF|4,4"}, 0},  // three numbers: default colour
        {"<c:1,2,3,4><s:20>b</s></c>", {r0, "b|宋体20|01020304|4,4"}, 0},
        {"<f:黑体>字</f>y", {r0, "字|黑体9|FFFFFFFF|4,4", "y|宋体9|FFFFFFFF|13,4"}, 0},
        {"<s:abc>x</s>", {r0, "x|宋体9|FFFFFFFF|4,4"}, 0},  // a size that is no number is skipped
        // A one-character tab value is text; two characters move the pen.
        {"<t:5>ab", {"<t:5>ab|宋体9|FFFFFFFF|0,0"}, 0},
        {"<t:05>ab", {r0, "|宋体9|FFFFFFFF|5,4", "ab|宋体9|FFFFFFFF|5,4"}, 0},
        // Characters before a tab belong to no run.
        {"ab<t:30>cd", {r0, "|宋体9|FFFFFFFF|30,4", "cd|宋体9|FFFFFFFF|30,4"}, 0},
        // Pictures follow the pen (4 further right) and advance it, unless placed.
        {"<img:1,2,0,0>ab", {r0, "[img 1]|宋体9|FFFFFFFF|8,4", "ab|宋体9|FFFFFFFF|20,4"}, 0},
        {"<img:1,2,50,0>ab", {r0, "[img 1]|宋体9|FFFFFFFF|50,4", "ab|宋体9|FFFFFFFF|4,4"}, 0},
        {"<img:1,2,-5,0>ab", {r0, "[img 1]|宋体9|FFFFFFFF|8,4", "ab|宋体9|FFFFFFFF|4,4"}, 0},
        {"<img:9,9,0,0>ab", {r0, "|宋体9|FFFFFFFF|0,0", "ab|宋体9|FFFFFFFF|4,4"}, 0},  // no entry: empty run
        // Too few items: the missing ones read as 0.
        {"<img:3>ab", {r0, "[img 2]|宋体9|FFFFFFFF|8,4", "ab|宋体9|FFFFFFFF|10,4"}, 0},
        {"<img:1,2>ab", {r0, "[img 1]|宋体9|FFFFFFFF|8,4", "ab|宋体9|FFFFFFFF|20,4"}, 0},
        {"<c:1,2,3,4>go <l:40>here</l> now</c>",
         {r0, "go |宋体9|01020304|4,4", "[link]|0|00000000|20,6", " now|宋体9|01020304|56,4"}, 0},
        // A span without its ">" or closing tag is plain text (and the scan ends).
        {"a<c:1,2,3,4>b", {"a<c:1,2,3,4>b|宋体9|FFFFFFFF|0,0"}, 0},
        {"<s:12>b<n>c", {r0, "<s:12>b|宋体9|FFFFFFFF|4,4", "c|宋体9|FFFFFFFF|4,15"}, 1},
        {"<C:1,2,3,4>x</C>", {"<C:1,2,3,4>x</C>|宋体9|FFFFFFFF|0,0"}, 0},
        {"a\r\nb\rc\nd", {"a\r\nb\rc\nd|宋体9|FFFFFFFF|0,0"}, 0},  // breaks removed from the scan only
    };
    for (const Case& c : cases) {
        UI_clsToolTip tip;
        Show(tip, c.text);
        EXPECT_EQ(Describe(tip), c.runs) << c.text;
        EXPECT_EQ(tip.LineCount(), c.lines) << c.text;
    }
}

TEST_F(ToolTipTest, LinkCaptionGoesToTheLinkLabelAtItsRun) {
    UI_clsToolTip tip;
    tip.Create();
    tip.Left(10);
    tip.Width(200);
    tip.text("<c:1,2,3,4>go <l:40>here</l> now</c>");
    UI_clsLabel& label = tip.LinkLabel();
    EXPECT_EQ(tip.ActiveText(), "here");
    EXPECT_EQ(label.Width(), 40);
    EXPECT_EQ(label.Style(), 8);
    EXPECT_EQ(label.Left(), 30);
    EXPECT_EQ(label.Top(), 7);
    EXPECT_EQ(tip.LabelLeft, 20);
    EXPECT_EQ(tip.LabelTop, 6);

    // A width of 0 gives 256; a caption set again keeps the link's place.
    tip.text("<c:1,2,3,4><l:0>x</l></c>");
    EXPECT_EQ(label.Width(), 256);
    tip.SetLabelCaption("other", 0x11223344);
    EXPECT_EQ(tip.ActiveText(), "other");
    EXPECT_EQ(label.color(), 0x11223344);
    EXPECT_EQ(label.Left(), 10 + tip.LabelLeft);
}

TEST_F(ToolTipTest, PanelSizeFollowsTheLayout) {
    struct Case {
        std::string text;
        float width;
        float widthAfter, heightAfter;
    } cases[] = {
        // One line without tags: text size + 8.
        {"abc", 200, 20, 17},
        {"abc", 3, 20, 17},
        // Line breaks keep the wrap width (+ 4); glyph 9 + 6, a line of 9 + row space 2, the last line 9 + 4.
        {"ab<n>cd", 200, 204, 39},
        // One line of several runs: the runs' widths side by side.
        {"<c:255,255,0,0>red</c>", 200, 24, 17},
        // A picture line advances by the picture's height.
        {"<img:1,2,0,0><n>x", 200, 204, 15 + 10 + 9 + 4},
    };
    for (const Case& c : cases) {
        UI_clsToolTip tip;
        Show(tip, c.text, c.width);
        EXPECT_EQ(tip.Width(), c.widthAfter) << c.text;
        EXPECT_EQ(tip.Height(), c.heightAfter) << c.text;
    }
}

TEST_F(ToolTipTest, LongRunsAreCutByEstimatedWidthsWithAtLeastOneCharacterALine) {
    // "赢" is 9 wide, so a Chinese character counts 10: in a room of 255 the
    // 26th character is the first past it and ends the line.
    UI_clsToolTip tip;
    Show(tip, "x<n>" + Repeat("字", 300), 255);
    std::vector<size_t> lengths;
    for (size_t k = 2; k < tip.Runs().size(); ++k) lengths.push_back(text::Len(tip.Runs()[k].Text));
    std::vector<size_t> expected(11, 26);
    expected.push_back(300 - 11 * 26);
    EXPECT_EQ(lengths, expected);
    EXPECT_EQ(tip.LineCount(), 12);
    EXPECT_EQ(tip.Runs()[3].Y - tip.Runs()[2].Y, 9 + 2);

    // A room smaller than any character still places one character a line.
    UI_clsToolTip narrow;
    Show(narrow, "x<n>abc", 1);
    std::vector<std::string> texts;
    for (size_t k = 2; k < narrow.Runs().size(); ++k) texts.push_back(narrow.Runs()[k].Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));

    // Text that fits is one run.
    UI_clsToolTip fits;
    Show(fits, "x<n>abc", 40);
    EXPECT_EQ(fits.Runs().back().Text, "abc");
}

TEST_F(ToolTipTest, FaultyMarkupNeverStallsAndTooLongTextRaisesOverflow) {
    const std::string texts[] = {
        "<c:1,2,3,4>", "<c:", "<f:x</f>", "<s:9>", "<img:", "<t:", "<c:1,2,3,4>a<t:30>b</c>",
        "<c:1,2,3,4><f:x>y</c>", "<n><n><n>", "<l:5>x</l>", "<c:1,1,1,1><l:5>x</c>", "<c:999,0,0,0>x</c>",
    };
    for (const std::string& t : texts) {
        UI_clsToolTip tip;
        ASSERT_NO_THROW(Show(tip, t)) << t;
        EXPECT_FALSE(tip.Runs().empty()) << t;
    }
    UI_clsToolTip tip;
    tip.Create();
    try {
        tip.text(std::string(32768, 'x'));
        ADD_FAILURE() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
}

// ---- the text setter --------------------------------------------------------------------------

TEST_F(ToolTipTest, TextIsLaidOutOnlyWhenItChanges) {
    UI_clsToolTip tip;
    Show(tip, "<c:1,2,3,4>go <l:0>here</l></c><n>x");
    const int renders = glyphs_->Renders;
    const float width = tip.Width(), height = tip.Height();
    tip.text("<c:1,2,3,4>go <l:0>here</l></c><n>x");
    EXPECT_EQ(glyphs_->Renders, renders);

    // "" restores the size and link caption of the last layout; the frame
    // loop empties the text every frame, and the same text again is not laid out.
    tip.Height(99);
    tip.LinkLabel().caption("gone");
    tip.text("");
    EXPECT_EQ(tip.Width(), width);
    EXPECT_EQ(tip.Height(), height);
    EXPECT_EQ(tip.ActiveText(), "here");
    const int restored = glyphs_->Renders;  // the link label drew "gone" and "here"
    tip.text("<c:1,2,3,4>go <l:0>here</l></c><n>x");
    EXPECT_EQ(glyphs_->Renders, restored);

    tip.text("other");
    EXPECT_GT(glyphs_->Renders, renders);

    // A width set on a text without tags ends as the text's width + 8.
    tip.Width(150);
    EXPECT_EQ(tip.Width(), 5 * 4 + 8);
}

TEST_F(ToolTipTest, SameTextAtAnotherWrapWidthIsLaidOutAgain) {
    // As the hall shows its shared tip: emptied, given the wrap width, then
    // the text; button tips wrap at 10, picture tips at 255.
    UI_clsToolTip tip;
    tip.Create();
    struct Step {
        float wrap;
        float width;
        bool laidOut;
    } steps[] = {{10, 14, true}, {10, 14, false}, {255, 259, true}, {255, 259, false}, {10, 14, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.wrap);
        const int renders = glyphs_->Renders;
        tip.text("");
        tip.Width(s.wrap);
        tip.text("ab<n>cd");  // a text with a line break keeps the wrap width, + 4
        EXPECT_EQ(tip.Width(), s.width);
        EXPECT_EQ(glyphs_->Renders > renders, s.laidOut);
    }
}

TEST_F(ToolTipTest, GeometrySettersStoreIntegersAndMoveTheBoxWithoutRemakingTexts) {
    UI_clsToolTip tip;
    Show(tip, "ab<n>cd", 100.6f);
    EXPECT_EQ(tip.Width(), 101 + 4);
    const int renders = glyphs_->Renders;
    tip.Left(20);
    tip.Top(30);
    EXPECT_EQ(glyphs_->Renders, renders);
    EXPECT_EQ(tip.BoxQuads()[0][0].X, 20);
    EXPECT_EQ(tip.BoxQuads()[1][0].Y, 29);  // the top bar straddles the edge
    EXPECT_EQ(tip.BoxQuads()[4][1].X, 20 + 105 - 1 + 2);
    EXPECT_EQ(tip.TextFont().Runs()[1].Left, 20 + 4 + 4);

    // The fill takes the panel's transparency.
    tip.SetTransparency(200);
    tip.FillColor(static_cast<int32_t>(0x0A010203));
    EXPECT_EQ(static_cast<uint32_t>(tip.FillColor()), 0xC8010203u);
    tip.SetTransparency(300);
    EXPECT_EQ(tip.Transparency(), 44);
}

// ---- display modes and tip textures ---------------------------------------------------------------

TEST_F(ToolTipTest, TextKeysAndTipTextureAreTheTwoDisplayModes) {
    UI_clsToolTip tip;
    Show(tip, "<c:255,255,0,0>ab</c><n>cd", 100);
    EXPECT_EQ(Draws(tip).size(), 2u);  // the two text runs

    // Text keys are not laid out again for the width; the tip texture is.
    tip.Width(100);
    const std::string original = "<c:255,255,0,0>ab</c>\r\n<n>cd";
    std::string text = original;
    int32_t w = 0, h = 0;
    std::vector<int32_t> spots{0, 9, 9, 9};
    const TexturePtr texture = tip.Text2Texture(text, w, h, spots);
    EXPECT_EQ(text, "<c:255,255,0,0>ab</c><n>cd");  // the caller's text loses its breaks
    ASSERT_TRUE(texture);
    EXPECT_TRUE(tip.TipTextureMode());
    EXPECT_EQ(spots, std::vector<int32_t>{0});
    EXPECT_EQ(w, 104);
    // Two lines of 9 at 4 and 15, the canvas 10 taller than the layout, the panel 6 taller than that.
    EXPECT_EQ(texture->Height(), 28 + 10);
    EXPECT_EQ(h, 28 + 10 + 6);
    EXPECT_EQ(texture->Pixels()[4 * texture->Width() + 8], kRed);
    EXPECT_EQ(texture->Pixels()[15 * texture->Width() + 8], kWhite);
    {
        const std::vector<SpriteDrawCall> draws = Draws(tip);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].Texture, texture);
        EXPECT_EQ(draws[0].Src.bottom, h);
    }

    // The same text again: no layout, same texture, the caller's spots left alone.
    const int renders = glyphs_->Renders;
    std::vector<int32_t> untouched{0, 7, 7, 7};
    int32_t w2 = 0, h2 = 0;
    text = original;
    EXPECT_EQ(tip.Text2Texture(text, w2, h2, untouched), texture);
    EXPECT_EQ(glyphs_->Renders, renders);
    EXPECT_EQ(untouched, (std::vector<int32_t>{0, 7, 7, 7}));
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);

    // A non-empty text returns to text keys.
    tip.text("xy");
    EXPECT_FALSE(tip.TipTextureMode());
}

TEST_F(ToolTipTest, PlainTextTipTextureHoldsTheTextCentred) {
    UI_clsToolTip tip;
    tip.Create();
    std::string text = "ab";
    int32_t w = 0, h = 0;
    std::vector<int32_t> spots;
    const TexturePtr texture = tip.Text2Texture(text, w, h, spots);
    ASSERT_TRUE(texture);
    // 8 + 8 wide, 9 + 8 high; the text centred in the final 16 + 10 by 17 + 16.
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 17 + 16);
    EXPECT_EQ(texture->Pixels()[12 * texture->Width() + 4], kWhite);
    EXPECT_EQ(texture->Pixels()[12 * texture->Width() + 3], 0u);
}

TEST_F(ToolTipTest, ShownTipTextureIsNotMistakenForTheLastLaidOutText) {
    UI_clsToolTip tip;
    tip.Create();
    tip.Width(100);
    std::string a = "<c:255,255,0,0>ab</c><n>cd";
    int32_t w = 0, h = 0;
    std::vector<int32_t> spots;
    tip.Text2Texture(a, w, h, spots);

    // Another control's texture shown with its size and picture spot.
    const TexturePtr other = Solid(30, 20, kGreen);
    tip.ShowTipTexture(other, 30, 20, {0, 1, 2, 3});
    EXPECT_EQ(tip.Width(), 30);
    EXPECT_EQ(tip.Height(), 20);
    {
        const std::vector<SpriteDrawCall> draws = Draws(tip);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].Texture, other);
        EXPECT_EQ(draws[1].Texture, TipImageTable[1].Texture);
        EXPECT_EQ(draws[1].Translation.x, 1 + 2);
    }

    // The first text again is laid out afresh: its own texture and size, no picture spots.
    tip.Width(100);
    const int renders = glyphs_->Renders;
    std::vector<int32_t> again{0, 5, 5, 5};
    const TexturePtr back = tip.Text2Texture(a, w, h, again);
    EXPECT_GT(glyphs_->Renders, renders);
    ASSERT_TRUE(back);
    EXPECT_NE(back, other);
    EXPECT_EQ(back->Pixels()[4 * back->Width() + 8], kRed);
    EXPECT_EQ(w, 104);
    EXPECT_EQ(again, std::vector<int32_t>{0});
}

TEST_F(ToolTipTest, SharedTipWidthBecomesTheShownTextureWidthWithItsBox) {
    // The hall's shared panel is 255 wide; a kept texture is shown 269 wide.
    UI_clsToolTip tip;
    tip.Create();
    tip.Width(255);
    tip.ShowTipTexture(Solid(4, 4, kGreen), 269, 20, {0});
    EXPECT_EQ(tip.Width(), 269);
    EXPECT_EQ(tip.BoxQuads()[0][1].X, 1 + 269);
    EXPECT_EQ(tip.BoxQuads()[4][0].X, 1 + 269 - 1);
}

TEST_F(ToolTipTest, HoverFramesAllocateNothingWhileTheTipStaysTheSame) {
    // The hall's frame: the shared tip is emptied and hidden, then the control
    // under the pointer shows its text (or its kept tip texture) again.
    auto clock = std::make_shared<platform::FakeClock>(1000);
    platform::ScopedClock useClock(clock);
    AddTipImage(Solid(32, 8, kBlue), 5, 5, 32, 8, 8, 8, 4, 50);
    UI_clsToolTip tip;
    tip.Create();
    tip.Width(120);
    const std::string hover = "<c:255,255,0,0>ab</c><img:5,5,0,0><n>cd";
    const auto textFrame = [&] {
        tip.text("");
        tip.Visible = false;
        tip.text(hover);
        tip.Visible = true;
        tip.MouseIn(5, 5, false, false, false);
        DrawFrame([&] { tip.Render(); });
        clock->Advance(60);
    };
    textFrame();
    const int renders = glyphs_->Renders;
    long before = AllocationCount();
    textFrame();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(glyphs_->Renders, renders);

    std::string kept = hover;
    int32_t w = 0, h = 0;
    std::vector<int32_t> spots;
    const TexturePtr texture = tip.Text2Texture(kept, w, h, spots);
    const auto textureFrame = [&] {
        tip.text("");
        tip.ShowTipTexture(texture, w, h, spots);
        DrawFrame([&] { tip.Render(); });
        clock->Advance(60);
    };
    textureFrame();
    before = AllocationCount();
    textureFrame();
    EXPECT_EQ(AllocationCount() - before, 0);
}

// ---- drawing ---------------------------------------------------------------------------------------

TEST_F(ToolTipTest, BoxIsAFillWithFourFrameBars) {
    UI_clsToolTip tip;
    tip.Create();
    tip.Left(8);
    tip.Top(10);
    tip.Width(40);
    tip.Height(20);
    tip.FillColor(static_cast<int32_t>(kBlue));
    tip.FrameColor(static_cast<int32_t>(kYellow));
    DrawFrame([&] { tip.Render(); });
    EXPECT_TRUE(Near(UIDevice->ReadPixel(25, 20), kBlue, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(25, 9), kYellow, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(7, 20), kYellow, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(48, 20), kYellow, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(25, 32), kBlack, 0));
    EXPECT_TRUE(MatchesTipReference("tooltip_box", 2));

    // Without the frame nothing of the box is drawn.
    tip.UseFrame = false;
    DrawFrame([&] { tip.Render(); });
    EXPECT_TRUE(Near(UIDevice->ReadPixel(25, 20), kBlack, 0));
}

TEST_F(ToolTipTest, BitmapBackgroundIsTiledToThePanelOncePerSize) {
    // 12 x 12: nine 4 x 4 cells, each its own colour.
    const uint32_t cell[9] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu,
                              0xFFFF00FFu, 0xFF808080u, 0xFFFFFFFFu, 0xFF804000u};
    const engine::FiBitmap back =
        skin_test::MakeBitmap(12, 12, [&](int x, int y) { return cell[(y / 4) * 3 + x / 4]; });
    UI_clsToolTip tip;
    tip.Create(nullptr, 0, 0, back.Get());
    tip.Left(4);
    tip.Top(6);
    tip.Width(30);
    tip.Height(20);
    const TexturePtr texture = tip.BackTexture();
    ASSERT_TRUE(texture);
    tip.Left(5);
    tip.Left(4);
    EXPECT_EQ(tip.BackTexture(), texture);
    tip.Height(20);
    EXPECT_EQ(tip.BackTexture(), texture);

    DrawFrame([&] { tip.Render(); });
    EXPECT_TRUE(Near(UIDevice->ReadPixel(4, 6), cell[0], 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(33, 25), cell[8], 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(18, 15), cell[4], 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(18, 6), cell[1], 0));
    EXPECT_TRUE(MatchesTipReference("tooltip_tiled", 2));

    tip.Width(31);
    EXPECT_NE(tip.BackTexture(), texture);
}

TEST_F(ToolTipTest, SkinStyleGivesANineSliceBackground) {
    Skins.emplace_back();
    SkinInfo& skin = Skins.back();
    skin.Name = "S";
    const uint32_t piece[9] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu,
                               0xFFFF00FFu, 0xFF808080u, 0xFFFFFFFFu, 0xFF804000u};
    for (int k = 0; k < 9; ++k) {
        skin.ToolTips[1].Piece[k] = skin_test::Solid(16, 16, piece[k]);
        skin.ToolTips[1].Width[k] = skin.ToolTips[1].Height[k] = 16;
    }
    skin.ToolTips[1].Name = "tip";
    skin.ToolTips[0].Name = "zero";

    UI_clsToolTip none;
    none.CreateFromSkin("S", "zero");  // slot 0 is never used
    EXPECT_EQ(none.GetBGdib(), nullptr);

    UI_clsToolTip tip;
    tip.CreateFromSkin("S", "tip");
    ASSERT_NE(tip.GetBGdib(), nullptr);
    EXPECT_EQ(FreeImage_GetWidth(tip.GetBGdib()), 48u);
    tip.Left(2);
    tip.Top(4);
    tip.Width(56);
    tip.Height(40);
    DrawFrame([&] { tip.Render(); });
    EXPECT_TRUE(Near(UIDevice->ReadPixel(3, 5), piece[0], 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(56, 42), piece[8], 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(30, 24), piece[4], 2));
    EXPECT_TRUE(MatchesTipReference("tooltip_skin", 2));
}

TEST_F(ToolTipTest, WholeTooltipMatchesItsReferenceImage) {
    UI_clsToolTip tip;
    tip.Create(Solid(8, 8, kRed), 8, 8);
    tip.Left(4);
    tip.Top(4);
    tip.Width(50);
    tip.FillColor(static_cast<int32_t>(0xFF202020u));
    tip.text("<c:255,0,255,0>ab</c><img:1,2,0,0><n>cd");
    EXPECT_EQ(tip.Width(), 54);
    EXPECT_EQ(tip.Height(), 38);

    DrawFrame([&] { tip.Render(); });
    EXPECT_TRUE(Near(UIDevice->ReadPixel(12, 8), kGreen, 0));    // "ab" 4 right of its run
    EXPECT_TRUE(Near(UIDevice->ReadPixel(20, 8), kBlue, 0));     // the picture at its run
    EXPECT_TRUE(Near(UIDevice->ReadPixel(12, 18), kWhite, 0));   // "cd" a picture height + 2 lower
    EXPECT_TRUE(Near(UIDevice->ReadPixel(48, 8), 0xFFE60000u, 1));  // the close button (its face dimmed), 3 in from the corner
    EXPECT_TRUE(Near(UIDevice->ReadPixel(40, 30), 0xFF202020u, 0));
    EXPECT_TRUE(MatchesTipReference("tooltip_whole", 2));
}

// ---- pointer ----------------------------------------------------------------------------------------

TEST_F(ToolTipTest, MouseInCountsTheEdgesAndTheCloseButtonHides) {
    UI_clsToolTip tip;
    tip.Create(Solid(8, 8, kRed), 8, 8);
    tip.Left(10);
    tip.Top(20);
    tip.Width(30);
    tip.Height(12);
    struct Case {
        int x, y;
        bool click, down, dclick;
        int expected;
    } cases[] = {
        {10, 20, false, false, false, kTipOver},  {40, 32, false, false, false, kTipOver},
        {41, 25, false, false, false, kTipOutside}, {9, 25, false, false, false, kTipOutside},
        {15, 33, false, false, false, kTipOutside}, {15, 25, false, true, false, kTipHeld},
        {15, 25, false, false, true, kTipDoubleClick}, {15, 25, true, true, true, kTipClick},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tip.MouseIn(c.x, c.y, c.click, c.down, c.dclick), c.expected) << c.x << "," << c.y;
    EXPECT_TRUE(tip.Visible);

    // The button sits 3 in from the top right corner: (29, 23) to (37, 31).
    EXPECT_EQ(tip.MouseIn(33, 27, true, false, false), kTipClick);
    EXPECT_FALSE(tip.Visible);
    EXPECT_EQ(tip.MouseIn(33, 27, true, false, false), kTipOutside);
    tip.Visible = true;
    UIRenderFlag = 0;
    EXPECT_EQ(tip.MouseIn(15, 25, true, false, false), kTipOutside);
}

TEST_F(ToolTipTest, DeleteReleasesAndCreateShowsTheSameTextAgain) {
    UI_clsToolTip tip;
    Show(tip, "ab<n>cd");
    tip.Delete();
    EXPECT_EQ(tip.text(), "");
    tip.Create();
    tip.Width(200);
    tip.text("ab<n>cd");
    EXPECT_EQ(Draws(tip).size(), 2u);
}

// ---- inline picture table -----------------------------------------------------------------------

TEST_F(ToolTipTest, FirstRegistrationWinsAndStillPicturesAreOneFrame) {
    const TexturePtr second = Solid(4, 4, kRed);
    UI_clsToolTip tip;
    tip.LoadTipRes(second, 1, 2, 4, 4, 4, 4, 0, 0);
    ASSERT_EQ(TipImageTable.size(), 3u);
    EXPECT_NE(TipImageTable[1].Texture, second);
    EXPECT_EQ(TipImageTable[1].Width, 16);
    tip.LoadTipRes(second, 2, 1, 20, 4, 16, 4, 0, 0);
    EXPECT_EQ(TipImageTable[3].SpriteWidth, 20);
    EXPECT_EQ(FindTipImage(2, 1), 3);
    EXPECT_EQ(FindTipImage(1, 3), 0);
}

TEST_F(ToolTipTest, AnimatedPictureStepsSharedFramesAtItsSpeed) {
    auto clock = std::make_shared<platform::FakeClock>(1000);
    platform::ScopedClock useClock(clock);
    AddTipImage(Solid(64, 16, kBlue), 5, 5, 64, 16, 16, 16, 4, 100);
    const int32_t index = FindTipImage(5, 5);
    UI_clsToolTip tip;
    tip.Create();
    tip.ShowTipTexture(nullptr, 40, 40, {0, index, 0, 0, index, 20, 0});

    // Two spots of the picture per frame; the first steps, the second sees the step.
    struct Frame {
        int64_t advance;
        std::vector<int> xs;
    } frames[] = {{0, {0, 16}}, {50, {16, 16}}, {50, {16, 32}}, {100, {32, 48}}, {100, {48, 0}}, {99, {0, 0}}};
    for (const Frame& f : frames) {
        clock->Advance(f.advance);
        std::vector<int> xs;
        for (const SpriteDrawCall& d : Draws(tip)) xs.push_back(d.Src.left);
        EXPECT_EQ(xs, f.xs) << clock->Millis();
    }
}

TEST_F(ToolTipTest, AnimationWithoutAFrameGridIsNotDrawn) {
    AddTipImage(Solid(16, 16, kBlue), 6, 0, 16, 16, 0, 16, 3, 10);   // sprite width 0
    AddTipImage(Solid(16, 16, kBlue), 7, 0, 16, 16, 20, 16, 3, 10);  // wider than the picture
    for (int id : {6, 7}) {
        ScopedDeviceCallLog log;
        ASSERT_NO_THROW(DrawTipImage(FindTipImage(id, 0), 0, 0));
        EXPECT_TRUE(log.Log.SpriteDraws.empty()) << id;
    }
    ScopedDeviceCallLog log;
    DrawTipImage(99, 0, 0);  // an index the table does not hold
    EXPECT_TRUE(log.Log.SpriteDraws.empty());
}

TEST_F(ToolTipTest, ToolkitUnloadEmptiesTheInstalledTable) {
    InstallTipImageTable();
    UIState.LogOn = true;
    for (size_t k = 1; k < TipImageTable.size(); ++k) AddTextureMemory(TipImageTable[k].Texture);
    ASSERT_GT(UIState.TextureBytes, 0);
    objUIInit.Unload();
    EXPECT_EQ(TipImageTable.size(), 1u);
    EXPECT_EQ(UIState.TextureBytes, 0);
}
