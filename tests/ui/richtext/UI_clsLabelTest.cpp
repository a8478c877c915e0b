// The label: runs cut from the caption markup, lines cut at the width with
// the code-page byte allowance, centring, failed layouts logged and kept
// readable, drawing (a whole label against a reference image) and hit testing.
//
// Sections: markup runs | layout | re-layout | drawing | hit test | the toolkit root's debug lines
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/controls/ControlFixture.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// One run as "text|font size|colour|Lline|start-end"; pictures and links by kind.
std::string Describe(const LabelRun& r) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "%d|%08X|L%d|%d-%d", r.FontSize, static_cast<unsigned>(r.Color), r.LineIndex,
                  r.StartPos, r.EndPos);
    std::string head = r.Text;
    if (r.ImageIndex > 0) head = "[img " + std::to_string(r.ImageIndex) + "]";
    if (r.IsLink) head = "[link]";
    return head + "|" + r.FontName + tail;
}

std::vector<std::string> Describe(const UI_clsLabel& label) {
    std::vector<std::string> out;
    for (const LabelRun& r : label.Runs()) out.push_back(Describe(r));
    return out;
}

// Texts of the runs that have a texture.
std::vector<std::string> Drawn(const UI_clsLabel& label) {
    std::vector<std::string> out;
    for (const LabelRun& r : label.Runs())
        if (r.Texture) out.push_back(r.Text);
    return out;
}

// Two pictures (1: 6 x 4 blue, 2: 4 x 4 green).
class LabelTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        LoadResFromTexture({nullptr, Solid(6, 4, kBlue), Solid(4, 4, kGreen)}, {0, 6, 4}, {0, 4, 4});
    }

    // A created label of the given width showing caption.
    static void Show(UI_clsLabel& label, const std::string& caption, float width = 1000) {
        label.Create();
        label.Width(width);
        label.caption(caption);
    }
};

}  // namespace

// ---- markup runs ------------------------------------------------------------------------------

TEST_F(LabelTest, MarkupBecomesRunsWithTheirAttributesLinesAndCaptionPositions) {
    const std::string ph = "|0|00000000|L0|0-0";  // the empty placeholder before markup runs
    struct Case {
        const char* caption;
        std::vector<std::string> runs;
        int lines;
    } cases[] = {
        {"<c:255,255,255,0>text</c>", {ph, "text|宋体10|FFFFFF00|L0|18-25"}, 0},
        {"<c:255,0,0>x</c>", {ph, "x|宋体10|FFFFFFFF|L0|12-16"}, 0},  // three parts: default colour
        {"<c:200,10,20,30>x</c>", {ph, "x|宋体10|C80A141E|L0|17-21"}, 0},
        {"<c:-128,0,0,1>x</c>", {ph, "x|宋体10|80000001|L0|15-19"}, 0},
        {"<c:A,1,2,3>x</c><c:1,2,3,4>y</c>", {ph, "x|宋体10|FFFFFFFF|L0|12-16", "y|宋体10|01020304|L0|28-32"}, 0},
        {"a<c:1,2,3,4><s:20>b</s></c>c",
         {ph, "a|宋体10|FFFFFFFF|L0|1-1", "b|宋体20|01020304|L0|19-27", "c|宋体10|FFFFFFFF|L0|28-28"}, 0},
        // Only the content of the last tag shows, with every attribute met before it.
        {"<c:1,2,3,4>a<s:20>b</s>c</c>", {ph, "b|宋体20|01020304|L0|19-28"}, 0},
        {"<f:黑体>字</f>", {ph, "字|黑体10|FFFFFFFF|L0|7-11"}, 0},
        {"<s:12.5>x</s>", {ph, "x|宋体12|FFFFFFFF|L0|9-13"}, 0},
        {"x<img:1>y", {ph, "x|宋体10|FFFFFFFF|L0|1-1", "[img 1]|宋体10|FFFFFFFF|L0|2-8", "y|宋体10|FFFFFFFF|L0|9-9"}, 0},
        {"<c:1,2,3,4>a<n>b</c>", {ph, "a<n>b|宋体10|01020304|L0|12-20"}, 0},  // no break inside a span
        {"<c:1,2,3,4>go <l:7>here</l> now</c>",
         {ph, "go |宋体10|01020304|L0|12-35", "[link]|宋体10|01020304|L0|15-27", " now|宋体10|01020304|L0|28-35"}, 0},
        {"a<n>b", {ph, "a|宋体10|FFFFFFFF|L0|1-4", "b|宋体10|FFFFFFFF|L1|5-5"}, 1},
        {"a<n>", {ph, "a|宋体10|FFFFFFFF|L0|1-4"}, 1},
        // No markup, or markup that is not complete: one plain run holding everything.
        {"x<img:7", {"x<img:7|宋体10|FFFFFFFF|L0|0-0"}, 0},
        {"<c:1,2,3,4>x", {"<c:1,2,3,4>x|宋体10|FFFFFFFF|L0|0-0"}, 0},
        {"<C:1,2,3,4>x</C>", {"<C:1,2,3,4>x</C>|宋体10|FFFFFFFF|L0|0-0"}, 0},
        {"a<b>c", {"a<b>c|宋体10|FFFFFFFF|L0|0-0"}, 0},
        {"a\r\nb\rc\nd", {"abcd|宋体10|FFFFFFFF|L0|0-0"}, 0},
    };
    for (const Case& c : cases) {
        UI_clsLabel label;
        Show(label, c.caption);
        EXPECT_EQ(Describe(label), c.runs) << c.caption;
        EXPECT_EQ(label.iLineNum(), c.lines) << c.caption;
        for (const LabelRun& r : label.Runs())
            EXPECT_EQ(!r.Text.empty(), r.Texture != nullptr) << c.caption << ": " << r.Text;
    }
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(LabelTest, EmptyMarkupRunsLeaveTheWholeCaptionAsOnePlainRun) {
    UI_clsLabel label;
    Show(label, "<c:1,2,3,4></c>abc", 0);
    ASSERT_EQ(label.Runs().size(), 1u);
    EXPECT_EQ(label.Runs()[0].Text, "<c:1,2,3,4></c>abc");
    EXPECT_EQ(label.Width(), 90);  // 18 half-width characters at 10
}

TEST_F(LabelTest, FailedLayoutIsLoggedAndKeepsWhatWasBuilt) {
    struct Case {
        std::string caption;
        int number;
        std::vector<std::string> drawn;
    } cases[] = {
        {"a<s:abc>x</s>", 13, {"a"}},
        {"a<s:>x</s>", 13, {"a"}},
        {"a<s:99999>x</s>", 6, {"a"}},
        {"a<c:256,0,0,0>x</c>", 6, {"a"}},
        {"a<c:-129,0,0,0>x</c>", 6, {"a"}},
        {"a<c:0,32768,0,0>x</c>", 6, {"a"}},
        {"a<c:1,2,3,4><s:5>b</c>", 5, {"a"}},  // the span's last tag is never closed
        {"a<img:-1>b", 9, {"a"}},
        {"a<img:3>b", 9, {"a"}},  // past the last picture
        {std::string(32767, 'x'), 6, {}},
    };
    for (const Case& c : cases) {
        const std::string shown = c.caption.substr(0, 40);
        ClearErrorLog();
        UI_clsLabel label;
        ASSERT_NO_THROW(Show(label, c.caption)) << shown;
        EXPECT_EQ(Drawn(label), c.drawn) << shown;
        const std::string log = ErrorLog();
        EXPECT_NE(log.find("," + std::to_string(c.number) + ","), std::string::npos) << shown << ": " << log;
        EXPECT_NE(log.find(",LayoutCaption,UI_clsLabel\r\n"), std::string::npos) << shown;

        ScopedDeviceCallLog draws;
        label.Render();
        EXPECT_EQ(draws.Log.SpriteDraws.size(), c.drawn.size()) << shown;
        // The label still takes a new caption.
        label.caption("ok");
        EXPECT_EQ(Drawn(label), std::vector<std::string>{"ok"}) << shown;
    }
}

// ---- layout ------------------------------------------------------------------------------------

TEST_F(LabelTest, MarkupRunIsCutWithTheByteAllowanceAndAFullLastLineLeavesNoEmptyRun) {
    // Double-byte characters 12 wide at width 100: full when 12c >= 100 + 2c, so 10 a line.
    std::string chars;
    for (int i = 0; i < 20; ++i) chars += "字";
    UI_clsLabel label;
    Show(label, "<s:12>" + chars + "</s>", 100);
    ASSERT_EQ(label.Runs().size(), 3u);
    const LabelRun& first = label.Runs()[1];
    const LabelRun& second = label.Runs()[2];
    EXPECT_EQ(first.Text, chars.substr(0, chars.size() / 2));
    EXPECT_EQ(second.Text, chars.substr(chars.size() / 2));
    EXPECT_EQ(first.Width, 120);
    EXPECT_EQ(first.Chars.size(), 11u);
    EXPECT_EQ(second.Chars.size(), 11u);
    EXPECT_EQ(first.LineIndex, 0);
    EXPECT_EQ(second.LineIndex, 1);
    EXPECT_EQ(second.X, 0);
    EXPECT_EQ(second.Y, 15);  // line height 12 + row space 3
    EXPECT_EQ(label.iLineNum(), 2);  // the empty last line counts
    EXPECT_EQ(label.Height(), 10 + 12 + 12);
    EXPECT_EQ(second.EndPos, 6 + 20 + 4);

    // Widths adding up exactly to the width stay on one line (ten ASCII letters, 50 at 10).
    UI_clsLabel exact;
    Show(exact, "<c:1,2,3,4>abcdefghij</c>", 50);
    EXPECT_EQ(Drawn(exact), std::vector<std::string>{"abcdefghij"});
    EXPECT_EQ(exact.iLineNum(), 0);

    // A run that starts near the end of a line is cut from the pen onwards.
    UI_clsLabel tail;
    Show(tail, "abcdefgh<c:1,2,3,4>ijkl</c>", 50);  // from pen 40: "ijk" is full at 55 >= 50 + 3
    EXPECT_EQ(Drawn(tail), (std::vector<std::string>{"abcdefgh", "ijk", "l"}));
    EXPECT_EQ(tail.Runs()[2].X, 40);
    EXPECT_EQ(tail.Runs()[3].X, 0);
    EXPECT_EQ(tail.iLineNum(), 1);
}

TEST_F(LabelTest, PlainCaptionIsOneRunNeverCut) {
    UI_clsLabel label;
    label.Create();
    label.LockWidth(5);
    Show(label, "abc", 10);
    ASSERT_EQ(label.Runs().size(), 1u);
    EXPECT_EQ(label.Runs()[0].Width, 15);
    EXPECT_EQ(label.iLineNum(), 0);
    EXPECT_EQ(label.Width(), 5);  // the locked width, set after the layout
    EXPECT_EQ(label.Height(), 10);
}

TEST_F(LabelTest, StyleEightCentresEachLine) {
    struct Case {
        const char* caption;
        float width;
        std::vector<int> xs;  // X of every run, placeholder first where there is one
        float widthAfter;
    } cases[] = {
        {"我abcdefgh", 100, {29}, 100},   // 41 wide at size 9: 59 \ 2
        {"abcdefghij", 100, {30}, 100},   // 40 wide
        {"abcdefghij", 0, {0}, 40},       // width taken from the text
        {"ab<n>c", 101, {46, 46, 48}, 101},  // 93 / 2 and 97 / 2: halves to even
        {"<c:1,2,3,4>ab</c><img:2>", 100, {44, 44, 52}, 100},  // 12 wide: the picture's margin is gone
    };
    for (const Case& c : cases) {
        UI_clsLabel label;
        label.Create();
        label.Style(8);
        label.fontSize(9);
        label.Width(c.width);
        label.caption(c.caption);
        std::vector<int> xs;
        for (const LabelRun& r : label.Runs()) xs.push_back(r.X);
        EXPECT_EQ(xs, c.xs) << c.caption;
        EXPECT_EQ(label.Width(), c.widthAfter) << c.caption;
    }
}

TEST_F(LabelTest, PicturesAreSpacedAndABreakAfterOneDoesNotAdvance) {
    UI_clsLabel label;
    Show(label, "x<img:1>y");
    // x is 5 wide and 10 high; the 6 x 4 picture one pixel after it, centred on x; y two after.
    EXPECT_EQ(label.Runs()[2].X, 6);
    EXPECT_EQ(label.Runs()[2].Y, 3);
    EXPECT_EQ(label.Runs()[3].X, 13);
    EXPECT_EQ(label.ImageSpots(), (std::vector<int32_t>{0, 1, 6, 3}));
    EXPECT_EQ(label.Height(), 10);

    struct Case {
        const char* caption;
        int y;          // of the last run
        float height;
    } cases[] = {
        {"a<n>x", 13, 23},
        {"<img:1><n>x", 0, 10},  // the line after a picture starts at the same pen y
    };
    for (const Case& c : cases) {
        UI_clsLabel broken;
        Show(broken, c.caption);
        EXPECT_EQ(broken.Runs().back().Text, "x") << c.caption;
        EXPECT_EQ(broken.Runs().back().Y, c.y) << c.caption;
        EXPECT_EQ(broken.Height(), c.height) << c.caption;
        EXPECT_EQ(broken.iLineNum(), 1) << c.caption;
    }
}

TEST_F(LabelTest, LockWidthWinsAfterEveryLayout) {
    UI_clsLabel label;
    label.Create();
    label.LockWidth(199.5f);
    Show(label, "<c:1,2,3,4>ab</c>", 0);
    EXPECT_EQ(label.Width(), 200);
    label.caption("abc");
    EXPECT_EQ(label.Width(), 200);
}

// ---- re-layout -------------------------------------------------------------------------------

TEST_F(LabelTest, OnlyAChangeLaysTheCaptionOutAgain) {
    UI_clsLabel label;
    Show(label, "abc");
    ASSERT_EQ(glyphs_->Renders, 1);
    const TexturePtr texture = label.Runs()[0].Texture;
    label.caption("abc");
    label.Height(50);
    label.LockWidth(30);
    label.Left(7);
    label.Top(8);
    label.SetTransparency(300);
    EXPECT_EQ(glyphs_->Renders, 1);
    EXPECT_EQ(label.Runs()[0].Texture, texture);
    EXPECT_EQ(label.Height(), 50);
    EXPECT_EQ(label.Alpha(), 44);

    label.caption("abd");
    EXPECT_EQ(glyphs_->Renders, 2);
    // Stored without CR and LF, so the same text with them is laid out again.
    label.caption("a\r\nb");
    EXPECT_EQ(label.caption(), "ab");
    label.caption("a\r\nb");
    EXPECT_EQ(glyphs_->Renders, 4);
    label.color(0xFF102030);
    label.FontName("黑体");
    label.fontSize(12);
    label.Style(8);
    label.Width(500);
    EXPECT_EQ(glyphs_->Renders, 9);
    EXPECT_THROW(label.Style(40000), RuntimeError);
}

// ---- drawing -------------------------------------------------------------------------------------

TEST_F(LabelTest, WholeLabelMatchesItsReferenceImage) {
    UI_clsLabel label;
    label.Create();
    label.Style(8);
    label.Left(4);
    label.Top(6);
    Show(label, "", 40);
    label.caption("<c:255,255,0,0>a b</c><img:2>");
    label.SetTransparency(128);

    DrawFrame([&] { label.Render(); });

    // "a b" (15 wide, the blank transparent) and the 4 x 4 picture centred as one
    // 19-pixel line in 40: from x 4 + 10; text half-transparent red, picture opaque.
    const uint32_t halfRed = Over(0x80FF0000u, kBlack);
    EXPECT_TRUE(Near(UIDevice->ReadPixel(14, 6), halfRed, 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(28, 15), halfRed, 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(21, 10), kBlack, 0));  // the blank
    EXPECT_TRUE(Near(UIDevice->ReadPixel(29, 9), kGreen, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(33, 9), kBlack, 0));
    EXPECT_TRUE(MatchesReference("label_centred_faded", 2));
}

TEST_F(LabelTest, TextFadesPicturesStayOpaqueAndDeleteKeepsThePictures) {
    UI_clsLabel label;
    Show(label, "ab<img:1>");
    label.SetTransparency(128);
    {
        ScopedDeviceCallLog log;
        label.Render();
        ASSERT_EQ(log.Log.SpriteDraws.size(), 2u);
        EXPECT_EQ(log.Log.SpriteDraws[0].Color, 0x80FFFFFFu);
        EXPECT_EQ(log.Log.SpriteDraws[1].Color, 0xFFFFFFFFu);
        EXPECT_EQ(log.Log.SpriteDraws[1].Translation.x, 11);
    }
    label.Delete();
    EXPECT_EQ(label.Runs().size(), 1u);
    {
        ScopedDeviceCallLog log;
        label.Render();
        ASSERT_EQ(log.Log.SpriteDraws.size(), 1u);
        EXPECT_EQ(log.Log.SpriteDraws[0].Texture, ResTextures[1].Texture);
    }
    // Hidden, or outside the render pass: nothing.
    Show(label, "ab<img:1>");
    label.Visible = false;
    {
        ScopedDeviceCallLog log;
        label.Render();
        EXPECT_TRUE(log.Log.SpriteDraws.empty());
    }
    label.Visible = true;
    UIRenderFlag = 0;
    {
        ScopedDeviceCallLog log;
        label.Render();
        EXPECT_TRUE(log.Log.SpriteDraws.empty());
    }
}

// ---- hit test ------------------------------------------------------------------------------------

TEST_F(LabelTest, MouseInCountsTheEdgesAsInside) {
    UI_clsLabel label;
    label.Left(10);
    label.Top(20);
    Show(label, "abcdef", 30);  // 30 x 10
    struct Case {
        float x, y;
        bool click, dclick;
        int expected;
    } cases[] = {
        {10, 20, false, false, kLabelOver},   {40, 30, false, false, kLabelOver},
        {40.5f, 30, false, false, kLabelOutside}, {9.9f, 25, false, false, kLabelOutside},
        {20, 30.5f, false, false, kLabelOutside}, {20, 25, true, false, kLabelClick},
        {20, 25, true, true, kLabelClick},    {20, 25, false, true, kLabelDoubleClick},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label.MouseIn(c.x, c.y, c.click, true, c.dclick), c.expected) << c.x << "," << c.y;

    label.caption("");  // an empty visible label still answers
    EXPECT_EQ(label.MouseIn(20, 25, false, false, false), kLabelOver);
    label.Visible = false;
    EXPECT_EQ(label.MouseIn(20, 25, true, false, false), kLabelOutside);
    label.Visible = true;
    UIRenderFlag = 0;
    EXPECT_EQ(label.MouseIn(20, 25, true, false, false), kLabelOutside);
}

// ---- the toolkit root's debug lines ---------------------------------------------------------------

TEST_F(LabelTest, DebugLinesAreLabelsOnceInstalled) {
    InstallLabelDebugLines();
    objUIInit.InitDrawText(1, 3, 4);
    objUIInit.DrawText(1, "<c:255,0,255,0>up</c>");
    UIDebugLabel& line = *objUIInit.DebugLinesForTests()[1];
    EXPECT_EQ(line.GetCaption(), "<c:255,0,255,0>up</c>");
    EXPECT_EQ(line.GetTop(), 4);
    {
        ScopedDeviceCallLog log;
        line.Render();
        ASSERT_EQ(log.Log.SpriteDraws.size(), 1u);
        EXPECT_EQ(log.Log.SpriteDraws[0].Translation.x, 3);
        EXPECT_EQ(log.Log.SpriteDraws[0].Texture->Pixels()[0], 0xFF00FF00u);
    }
    UIDebugLabelFactory = nullptr;
    objUIInit = UI_clsInit();
}
