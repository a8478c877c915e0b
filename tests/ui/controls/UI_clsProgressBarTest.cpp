// The progress bar: property rules, percentage captions, the lazily rebuilt
// caption texture, hit codes, and whole-bar drawing of the gradient, the
// trough and the picture styles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ControlSkin.h"
#include "engine/RAzozodOz.h"
#include "support/FrameCompare.h"
#include "ui/controls/UI_clsProgressBar.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_modSkin.h"

using control_test::Frame;
using control_test::FrameIs;

namespace {

// Clear colour of every frame, so any pixel the bar does not draw reads back as this value.
constexpr uint32_t kBlack = 0xFF000000u;
// The bar's default gradient colours: the same RGB comes back from StartColor and EndColor in the
// transparency check, and the border-0 outline is drawn in the start colour.
constexpr uint32_t kStart = 0xFFE30101u, kEnd = 0xFFEFA7A7u;
// Top and middle colours of the border-1 trough.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xFFC8C8C8u;

// The colour a Gouraud-shaded edge has a fraction t of the way from c0 to c1.
uint32_t Lerp(uint32_t c0, uint32_t c1, double t) {
    // Alpha is fixed opaque, and the loop blends only blue, green and red. For example,
    // Lerp(kStart, kEnd, 0.5) gives red 227→239 = 233 and green 1→167 = 84, so 0xFFE95454.
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

// A vertical blend over h rows: row j takes the colour at its top edge. The
// software rasteriser's interpolation lags this by up to 14 levels per channel
// over the gradient's 166, hence the gradient tests' tolerance.
std::function<uint32_t(int, int)> Rows(uint32_t top, uint32_t bottom, int h) {
    // Row j gets t = j / h, so row 0 is exactly top and the last row stops one step short of
    // bottom: with h = 5, row 4 has t = 0.8. The 166 levels are the green (and blue) span from
    // 0x01 to 0xA7.
    return [=](int, int j) { return Lerp(top, bottom, static_cast<double>(j) / h); };
}

// The fill picture: every texel tells its column and row.
uint32_t Texel(int x, int y) {
    // Red is x * 12 and green is y * 25, so on the 20 x 10 fill picture they stay within a byte
    // (228 and 225). Each texel is then distinct, which lets a test tell which part of the picture
    // landed where.
    return 0xFF000000u | static_cast<uint32_t>(x * 12) << 16 | static_cast<uint32_t>(y * 25) << 8 | 0x30u;
}

// Every test draws into a small offscreen target and compares pixels, so bar geometry can be
// checked exactly.
class ProgressBarTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        // The sprite is recreated right after the device because it is made from UIDevice; a
        // sprite from the fixture's old device would draw elsewhere.
        UIDevice = Direct3DDevice8::CreateOffscreen(64, 32);
        UISprite = UID3DX->CreateSprite(UIDevice);
    }

    // Clearing before BeginRender gives each frame a black background, so pixels left over from an
    // earlier render cannot pass a check.
    void Frame0(UI_clsProgressBar& bar) {
        UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
        objUIInit.BeginRender();
        bar.Render();
        objUIInit.EndRender();
    }

    // Pixels are written row-major at y * w + x, in the A8R8G8B8 format the comparisons read back.
    static TexturePtr Picture(int w, int h, const std::function<uint32_t(int, int)>& argb) {
        TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->MutablePixels()[static_cast<size_t>(y * w + x)] = argb(x, y);
        return t;
    }

    // The fake backend gives captions fixed glyph sizes, which the caption widths and positions
    // below depend on.
    engine::ScopedGlyphBackend glyphs_{std::make_shared<engine::FakeGlyphBackend>()};
};

}  // namespace

// ---- properties and captions ---------------------------------------------------------------------

TEST_F(ProgressBarTest, PropertyRules) {
    struct Case {
        const char* what;
        std::function<void(UI_clsProgressBar&)> act;
        double value, max;
        float ratio;
    } cases[] = {
        {"a new bar is full", [](UI_clsProgressBar&) {}, 100, 100, 1},
        {"max 0 becomes 1", [](UI_clsProgressBar& b) { b.Max(0); }, 1, 1, 1},
        {"negative max becomes 1", [](UI_clsProgressBar& b) { b.Max(-5); }, 1, 1, 1},
        {"negative value becomes 0", [](UI_clsProgressBar& b) { b.Value(-5); }, 0, 100, 0},
        {"value above max becomes max", [](UI_clsProgressBar& b) { b.Value(50); b.Value(250); }, 100, 100, 1},
        {"a larger max lowers the ratio", [](UI_clsProgressBar& b) { b.Max(400); }, 100, 400, 0.25f},
        {"a download of a file size", [](UI_clsProgressBar& b) { b.Max(3000000); b.Value(750000); }, 750000,
         3000000, 0.25f},
    };
    // A new bar for each case keeps one case's clamps from carrying into the next.
    for (const Case& k : cases) {
        UI_clsProgressBar bar;
        bar.Create();
        k.act(bar);
        EXPECT_EQ(bar.Value(), k.value) << k.what;
        EXPECT_EQ(bar.Max(), k.max) << k.what;
        // The ratio is value over max: 750000 / 3000000 = 0.25, and after Max(400) it is 100 /
        // 400.
        EXPECT_FLOAT_EQ(bar.Ratio(), k.ratio) << k.what;
    }

    UI_clsProgressBar bar;
    bar.Create();
    // A width below 1 is raised to 1. The style is stored as given: 7 comes back unchanged.
    bar.Width(0.5f);
    EXPECT_EQ(bar.Width(), 1);
    bar.Style(7);
    EXPECT_EQ(bar.Style(), 7);
}

TEST_F(ProgressBarTest, PercentCaptionRoundsToTwoDecimalsWithTheLeadingZeroFromTheRoundedValue) {
    // A value out of a million is a hundredth of a percent per 100. For example, 123456 is 12.3456
    // %, which rounds to 12.35.
    const struct {
        double value;  // of a million
        const char* caption;
    } cases[] = {
        {0, "0%"},        {10, "0%"},  // 0.001 % rounds to nothing: no "00%"
        {4000, "0.4%"},     {5000, "0.5%"},   {9960, "1%"},  // 0.996 % rounds up: no "01%"
        {99900, "9.99%"}, {123456, "12.35%"}, {500000, "50%"}, {996000, "99.6%"}, {1000000, "100%"},
    };
    for (const auto& k : cases) {
        UI_clsProgressBar bar;
        bar.Create();
        bar.TextType(1);
        bar.Max(1000000);
        bar.Value(k.value);
        // The caption text is only produced when the bar renders, so a frame is drawn before it is
        // read.
        Frame0(bar);
        EXPECT_EQ(bar.CaptionText(), k.caption) << k.value;
    }
}

TEST_F(ProgressBarTest, CaptionIsRebuiltOnlyAfterAChangeThatShapesIt) {
    UI_clsProgressBar bar;
    bar.Create();
    bar.TextType(1);
    // Choosing a caption type leaves the caption marked for rebuilding until the next render.
    EXPECT_TRUE(bar.CaptionDirty());
    Frame0(bar);
    const TexturePtr first = bar.CaptionTexture().Texture;
    ASSERT_TRUE(first);
    EXPECT_EQ(bar.CaptionTexture().Width, 16);  // "100%" in the fake 9-pixel font
    Frame0(bar);
    EXPECT_EQ(bar.CaptionTexture().Texture, first);

    // Setting the value already stored does not mark the caption, but setting max does, even to
    // the same 100.
    bar.Value(100);  // the stored value again
    EXPECT_FALSE(bar.CaptionDirty());
    bar.Max(100);  // always marks
    EXPECT_TRUE(bar.CaptionDirty());
    bar.Value(50);
    // The render after the marks makes a new texture that reads 50 of 100.
    Frame0(bar);
    EXPECT_NE(bar.CaptionTexture().Texture, first);
    EXPECT_EQ(bar.CaptionText(), "50%");

    // Transparency goes into the caption and gradient colours and rebuilds at once.
    const TexturePtr before = bar.CaptionTexture().Texture;
    bar.picColor(static_cast<int32_t>(0xFF102030u));
    bar.SetTransparency(128);
    // SetTransparency rebuilds at once, so the mark is already clear afterwards. Alpha 128 (0x80)
    // replaces the alpha of the text and both gradient colours, while picColor keeps its own alpha
    // FF.
    EXPECT_FALSE(bar.CaptionDirty());
    EXPECT_NE(bar.CaptionTexture().Texture, before);
    EXPECT_EQ(static_cast<uint32_t>(bar.TextColor()), 0x80FFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(bar.StartColor()), 0x80E30101u);
    EXPECT_EQ(static_cast<uint32_t>(bar.EndColor()), 0x80EFA7A7u);
    EXPECT_EQ(static_cast<uint32_t>(bar.picColor()), 0xFF102030u);
}

// The bar's default width reaches x = 72 from Left 10. The inclusive test puts 72 inside and 73
// outside, and y = 4 lies above Top 5.
TEST_F(ProgressBarTest, MouseInCodesWithEdgesInside) {
    UI_clsProgressBar bar;
    bar.Create();
    bar.Left(10);
    bar.Top(5);
    struct Case {
        float x, y;
        bool click, down, dbl;
        int32_t code;
    } cases[] = {
        {72, 10, false, false, false, 1},  // right edge: 10 + 62
        {73, 10, false, false, false, 0},  {30, 10, false, false, false, 1}, {30, 4, false, false, false, 0},
        {30, 10, true, true, true, 3},     {30, 10, false, true, true, 2},   {30, 10, false, false, true, 4},
    };
    // Inside the bar, click wins over down and double-click (3), down wins over double-click (2),
    // a double-click alone gives 4, and no button gives 1.
    for (const Case& k : cases) EXPECT_EQ(bar.MouseIn(k.x, k.y, k.click, k.down, k.dbl), k.code) << k.x << "," << k.y;
    // A hidden bar reports 0 even for a click inside it.
    bar.Visible = false;
    EXPECT_EQ(bar.MouseIn(30, 10, true, false, false), 0);
}

// ---- drawing -------------------------------------------------------------------------------------------

TEST_F(ProgressBarTest, GradientOverOutlineOrTrough) {
    struct Case {
        int16_t border;
        double value;
    } cases[] = {{0, 0}, {0, 50}, {0, 100}, {1, 50}};
    for (const Case& k : cases) {
        UI_clsProgressBar bar;
        bar.Create();
        bar.Left(4);
        bar.Top(4);
        bar.Width(40);
        bar.Height(10);
        // Border 0 draws a one-pixel outline, and border 1 draws a shaded trough around the fill.
        bar.Border = k.border;
        bar.Value(k.value);
        Frame0(bar);

        Frame want(64, 32, kBlack);
        // With the bar at (4, 4) and 40 x 10, the outline columns are x = 4 and x = 43, the top
        // row is y = 4, and the bottom row is y = 14.
        if (k.border == 0) {
            // The bottom line lies below the bar, the right one inside it.
            want.Fill(4, 4, 1, 10, kStart).Fill(4, 4, 40, 1, kStart).Fill(43, 4, 1, 10, kStart).Fill(4, 14, 40, 1,
                                                                                                     kStart);
        } else {
            // The trough's side columns sit just outside the bar, at x = 3 and x = 44 over rows 5
            // to 13. Its top five rows blend white to grey, and the six rows from y = 9 blend back
            // to white.
            want.Paint(3, 5, 1, 9, Rows(kWhite, kGrey, 9))
                .Paint(4, 4, 40, 5, Rows(kWhite, kGrey, 5))
                .Paint(44, 5, 1, 9, Rows(kWhite, kGrey, 9))
                .Paint(4, 9, 40, 6, Rows(kGrey, kWhite, 6));
        }
        // The filled width truncates: 40 * 50 / 100 = 20, and value 0 paints nothing. The fill's
        // two halves mirror each other and are painted last, over the outline or trough.
        const int w = static_cast<int>(40 * k.value / 100);
        want.Paint(4, 4, w, 5, Rows(kStart, kEnd, 5)).Paint(4, 9, w, 5, Rows(kEnd, kStart, 5));
        // The tolerance of 16 covers the rasteriser's lag of up to 14 levels.
        EXPECT_TRUE(FrameIs(want, 16)) << "border " << k.border << ", value " << k.value;
    }
}

TEST_F(ProgressBarTest, PictureStylesRevealTheirPartOfThePicture) {
    struct Case {
        const char* what;
        int16_t style;
        float width;  // 20: the picture's own width
        double value;
        std::function<void(Frame&)> paint;
    } cases[] = {
        {"left to right, empty", 0, 20, 0, [](Frame&) {}},
        {"left to right, half", 0, 20, 50, [](Frame& f) { f.Paint(4, 4, 10, 10, Texel); }},
        {"left to right, full", 0, 20, 100, [](Frame& f) { f.Paint(4, 4, 20, 10, Texel); }},
        {"right to left, empty", 2, 20, 0, [](Frame&) {}},
        {"right to left, half", 2, 20, 50,
         [](Frame& f) { f.Paint(14, 4, 10, 10, [](int i, int j) { return Texel(10 + i, j); }); }},
        {"right to left, full", 2, 20, 100, [](Frame& f) { f.Paint(4, 4, 20, 10, Texel); }},
        {"bottom to top, empty", 1, 20, 0, [](Frame&) {}},
        {"bottom to top, half", 1, 20, 50,
         [](Frame& f) { f.Paint(4, 9, 20, 5, [](int i, int j) { return Texel(i, 5 + j); }); }},
        {"bottom to top, full", 1, 20, 100, [](Frame& f) { f.Paint(4, 4, 20, 10, Texel); }},
        // On a bar twice the picture's width the picture is squeezed into the filled part ...
        {"left to right, scaled, half", 0, 40, 50, [](Frame& f) { f.Paint(4, 4, 20, 10, Texel); }},
        {"left to right, scaled, full", 0, 40, 100,
         [](Frame& f) { f.Paint(4, 4, 40, 10, [](int i, int j) { return Texel(i / 2, j); }); }},
        // ... or, right to left, its right part is shown scaled at the bar's right end.
        {"right to left, scaled, half", 2, 40, 50,
         [](Frame& f) { f.Paint(24, 4, 20, 10, [](int i, int j) { return Texel(10 + i / 2, j); }); }},
    };
    for (const Case& k : cases) {
        UI_clsProgressBar bar;
        bar.Create();
        bar.Left(4);
        bar.Top(4);
        // Width is set after the load, so each case is drawn at its own width.
        bar.LoadPictureEx(Picture(20, 10, Texel), 20, 10, 0, 0, 0);
        bar.Width(k.width);
        bar.Style(k.style);
        bar.Value(k.value);
        Frame0(bar);
        Frame want(64, 32, kBlack);
        k.paint(want);
        // No tolerance is given: the revealed picture must match pixel for pixel.
        EXPECT_TRUE(FrameIs(want)) << k.what;
    }
}

TEST_F(ProgressBarTest, DiscFillsClockwiseFromTheTop) {
    constexpr uint32_t kDisc = 0xFF3080C0u;
    struct Probe {
        int x, y;
        bool filled;
    };
    // The disc picture covers 4 to 23 with centre (14, 14) and radius 10. The corner (5, 5) and
    // (23, 23) lie about 12.7 from the centre, outside the circle, so they stay black even at 100
    // %.
    const Probe centreLeft{8, 14, false}, right{20, 14, false}, top{14, 7, false}, bottom{14, 21, false},
        corner{5, 5, false};
    struct Case {
        double value;
        std::vector<Probe> probes;
    } cases[] = {
        {0, {centreLeft, right, top, bottom, corner}},
        {50, {centreLeft, {20, 14, true}, {17, 8, true}, {15, 21, true}, corner}},
        {100, {{8, 14, true}, {20, 14, true}, {14, 7, true}, {14, 21, true}, corner, {23, 23, false}}},
    };
    for (const Case& k : cases) {
        UI_clsProgressBar bar;
        bar.Create();
        bar.Left(4);
        bar.Top(4);
        bar.LoadPictureEx(Picture(20, 20, [](int, int) { return kDisc; }), 20, 20, 0, 0, 0);
        bar.Style(3);
        bar.Value(k.value);
        Frame0(bar);
        // Probes read single pixels, so the expected frame does not need to describe the disc's
        // edges.
        for (const Probe& p : k.probes)
            EXPECT_EQ(UIDevice->ReadPixel(p.x, p.y), p.filled ? kDisc : kBlack)
                << k.value << " at " << p.x << "," << p.y;
    }
}

TEST_F(ProgressBarTest, CaptionIsCentredOverTheBar) {
    UI_clsProgressBar bar;
    bar.Create();
    bar.Width(40);
    bar.Height(20);
    bar.Value(0);
    bar.TextType(2);
    bar.TextSize(12);
    bar.text("ab");
    Frame0(bar);
    Frame want(64, 32, kBlack);
    // At value 0 only the outline remains. The 12 x 12 caption is centred at x = (40 − 12) / 2 =
    // 14 and y = (20 − 12) / 2 = 4.
    want.Fill(0, 0, 1, 20, kStart).Fill(0, 0, 40, 1, kStart).Fill(39, 0, 1, 20, kStart).Fill(0, 20, 40, 1, kStart);
    want.Fill(14, 4, 12, 12, kWhite);  // two 6-pixel characters, 12 high
    EXPECT_TRUE(FrameIs(want));
}

// A picture given without a size has no scale: nothing of it is drawn and
// nothing fails, while the caption still shows.
TEST_F(ProgressBarTest, PictureWithoutSizeDrawsNothingOfIt) {
    UI_clsProgressBar bar;
    bar.Create();
    bar.TextType(2);
    bar.text("a");
    EXPECT_NO_THROW(bar.LoadPictureEx(Picture(4, 4, [](int, int) { return kWhite; }), 0, 0, 0, 0, 0));
    // A size of 0 leaves the picture scale at 1.
    EXPECT_FLOAT_EQ(bar.PicScaleX(), 1);
    bar.Border = 1;
    // The background picture does get a size, yet with border 1 neither it nor a trough appears in
    // the expected frame; only the caption does.
    EXPECT_NO_THROW(bar.LoadBackGroundPictureEx(Picture(4, 4, [](int, int) { return kGrey; }), 4, 4, 0, 0, 0));
    bar.Width(20);
    bar.Height(10);
    EXPECT_NO_THROW(Frame0(bar));
    Frame want(64, 32, kBlack);
    want.Fill(8, 0, 4, 9, kWhite);  // the caption "a": 4 x 9, centred
    EXPECT_TRUE(FrameIs(want));

    // Skin names that match nothing still give a visible, full bar.
    UI_clsProgressBar fromSkin;
    EXPECT_NO_THROW(fromSkin.CreateFromSkin("none", "none"));
    EXPECT_TRUE(fromSkin.Visible);
    EXPECT_EQ(fromSkin.Value(), 100);
}

// Gradient bars at 0, 50 and 100 %, a trough with its caption, the disc at
// 0, 50 and 100 % and the three revealing styles at 50 %, in one frame
// against its reference.
TEST_F(ProgressBarTest, BarsOfEveryKindMatchTheirReference) {
    // A larger target holds every kind of bar at once, and the sprite must follow the new device.
    UIDevice = Direct3DDevice8::CreateOffscreen(160, 120);
    UISprite = UID3DX->CreateSprite(UIDevice);
    // unique_ptr keeps each bar at a fixed address, so references returned by bar() stay valid
    // while the vector grows.
    std::vector<std::unique_ptr<UI_clsProgressBar>> bars;
    auto bar = [&](float left, float top, double value) -> UI_clsProgressBar& {
        auto& b = *bars.emplace_back(std::make_unique<UI_clsProgressBar>());
        b.Create();
        b.Left(left);
        b.Top(top);
        b.Width(40);
        b.Height(10);
        b.Value(value);
        return b;
    };
    // The first row holds gradients at 0, 50 and 100 % at x = 4, 54 and 104.
    for (int i = 0; i < 3; ++i) bar(4 + 50.0f * i, 4, 50.0 * i);
    UI_clsProgressBar& trough = bar(4, 22, 50);
    trough.Border = 1;
    trough.Height(14);
    trough.TextType(1);
    // Three coloured regions make the covered sector's direction visible in the reference.
    const TexturePtr disc = Picture(20, 20, [](int x, int y) { return x < 10 ? 0xFF3080C0u : (y < 10 ? 0xFFC08030u : 0xFF30C080u); });
    for (int i = 0; i < 3; ++i) {
        UI_clsProgressBar& d = bar(4 + 50.0f * i, 44, 50.0 * i);
        d.LoadPictureEx(disc, 20, 20, 0, 0, 0);
        d.Style(3);
    }
    for (int16_t style : {0, 1, 2}) {
        // The revealing styles 0, 1 and 2 at 50 % sit side by side on the row at y = 72.
        UI_clsProgressBar& p = bar(4 + 50.0f * style, 72, 50);
        p.LoadPictureEx(Picture(20, 10, Texel), 20, 10, 0, 0, 0);
        p.Style(style);
    }
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
    objUIInit.BeginRender();
    for (auto& b : bars) b->Render();
    objUIInit.EndRender();
    // A tolerance of 0 demands an exact match with the stored reference.
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "ui/controls/references/progress_bars.png", 0));
}

TEST_F(ProgressBarTest, SteadyFrameAllocatesNothing) {
    UI_clsProgressBar gradient, disc;
    gradient.Create();
    gradient.Border = 1;
    gradient.TextType(1);
    gradient.Value(40);
    disc.Create();
    disc.LoadPictureEx(Picture(20, 20, [](int, int) { return kWhite; }), 20, 20, 0, 0, 0);
    disc.Style(3);
    disc.Value(70);
    auto frame = [&] {
        objUIInit.BeginRender();
        gradient.Render();
        disc.Render();
        objUIInit.EndRender();
    };
    // The first frame builds the caption marked by TextType and Value, so only the second frame is
    // measured.
    frame();
    const long before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount() - before, 0);
}
