// Engine fonts and glyph text: FreeType faces with their substitutes, bitmap
// size and orientation, rim, point font, and the fake backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "engine/RAzozodOz.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

// These are the installed CJK faces. SetUp skips every GlyphTest when either is missing, and the
// tests compare resolved paths against these strings.
constexpr const char* kSongFace = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr const char* kHeiFace = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Pixel (x, y) of a 32-bit bitmap, y counted from the top.
uint32_t PixelAt(const engine::FiBitmap& bmp, int x, int y) {
    // FreeImage scan lines run bottom-up, so row y from the top is scan line Height − 1 − y. The
    // bitmap is read as 32 bits per pixel.
    auto* row = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(bmp.Get(), bmp.Height() - 1 - y));
    return row[x];
}

// The bitmap copied to memory the way a texture receives it.
std::vector<uint32_t> TextureRows(const engine::FiBitmap& bmp) {
    // JE_GenerateTexture copies with a pitch of Width × 4 and returns 1 on success. The result is
    // read with row 0 at the top, as the mixed-text test cross-checks through PixelAt.
    std::vector<uint32_t> rows(static_cast<size_t>(bmp.Width()) * bmp.Height());
    EXPECT_EQ(JE_GenerateTexture(bmp.Get(), bmp.Width() * 4, rows.data()), 1);
    return rows;
}

class GlyphTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSongFace) || !std::filesystem::exists(kHeiFace))
            GTEST_SKIP() << "CJK fonts not installed (scripts/install-deps.sh)";
        // The program's own font files are missing: the installed faces stand in.
        ASSERT_EQ(JE_CreateMyFontEx((dir_ / "fonts/simsun.ttc").string(), "宋体12", 12, 12), 1);
        ASSERT_EQ(JE_CreateMyFontEx((dir_ / "fonts/simhei.ttf").string(), "黑体16", 16, 16), 1);
    }
    // The engine is ended after every test, pairing with the fonts SetUp registers.
    void TearDown() override { JE_EndEngine(); }

    testing_support::TempDir dir_;
};

TEST_F(GlyphTest, FamiliesFallBackToInstalledFacesUnlessTheProgramHasThem) {
    // Substitutes are chosen by file name alone: a backslash path and an upper-case name still
    // resolve. A family with no substitute gives "", and its font cannot be created (0).
    EXPECT_EQ(engine::ResolveFontFile("data\\fonts\\simsun.ttc"), kSongFace);
    EXPECT_EQ(engine::ResolveFontFile("nowhere/SIMHEI.TTF"), kHeiFace);
    EXPECT_EQ(engine::ResolveFontFile("nowhere/kaiti.ttf"), "");
    EXPECT_EQ(JE_CreateMyFontEx("nowhere/kaiti.ttf", "楷体12", 12, 12), 0);

    std::filesystem::create_directories(dir_ / "fonts");
    // Once the program's own file exists and is a real font, its path is used instead of the
    // substitute.
    std::filesystem::create_symlink(kHeiFace, dir_ / "fonts/simsun.ttc");
    EXPECT_EQ(engine::ResolveFontFile((dir_ / "fonts/simsun.ttc").string()), (dir_ / "fonts/simsun.ttc").string());
}

TEST_F(GlyphTest, DamagedFontFilesFallBackLikeMissingOnes) {
    std::filesystem::create_directories(dir_ / "fonts");
    ASSERT_TRUE(testing_support::WritePng(dir_ / "picture.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00u)));
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;  // the installed face cut in half when empty
        const char* substitute;
    } cases[] = {
        {"garbage", "simsun.ttc", "this is not a font\n", kSongFace},
        {"picture renamed", "simhei.ttf", testing_support::ReadFileBytes(dir_ / "picture.png"), kHeiFace},
        {"truncated font", "simhei.ttf", "", kHeiFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = (dir_ / "fonts" / c.name).string();
        if (c.bytes.empty()) {
            // The copy overwrites, so the truncated case can reuse the simhei.ttf written by the
            // previous case.
            std::filesystem::copy_file(kHeiFace, file, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
        } else {
            testing_support::WriteFileBytes(file, c.bytes);
        }
        // A file that fails the font check is treated like a missing one: the substitute is
        // resolved and creation still returns 1.
        EXPECT_FALSE(engine::IsFontFile(file));
        EXPECT_EQ(engine::ResolveFontFile(file), c.substitute);
        ASSERT_EQ(JE_CreateMyFontEx(file, "字体14", 14, 14), 1);
        int32_t w = 0, h = 0;
        // For two characters at size 14, the return value and height equal the size, and the width
        // exceeds one character's 14.
        EXPECT_EQ(JE_GetCharSize("字体14", "大a", w, h, 1, 0, 0), 14);
        EXPECT_GT(w, 14);
        EXPECT_EQ(h, 14);
    }
    EXPECT_TRUE(engine::IsFontFile(kHeiFace));
}

TEST_F(GlyphTest, MixedTextRendersAtExactlyItsMeasuredSizeTopRowFirst) {
    const std::string text = "Hall大厅 ok";
    int32_t w = 0, h = 0;
    const int32_t metric = JE_GetCharSize("宋体12", text, w, h, 8, 0, 0);
    // The returned metric and the height equal the font size even for mixed ASCII and Chinese
    // text.
    EXPECT_EQ(metric, 12);
    EXPECT_EQ(h, 12);

    int32_t wa = 0, wz = 0, ignored = 0;
    JE_GetCharSize("宋体12", "a", wa, ignored, 1, 0, 0);
    JE_GetCharSize("宋体12", "大", wz, ignored, 1, 0, 0);
    EXPECT_GT(wa, 0);
    EXPECT_LT(wa, wz);  // ASCII narrower than a Chinese character
    int32_t w2 = 0;
    JE_GetCharSize("宋体12", "大大", w2, ignored, 1, 0, 0);
    // Widths add with no extra spacing: two 大 measure exactly twice one.
    EXPECT_EQ(w2, 2 * wz);

    const uint32_t red = 0xFFFF0000u;
    // The text and flags match the measurement, so the bitmap's size must equal the measured w ×
    // h.
    engine::FiBitmap bmp = JE_GetCharFiImg("宋体12", text, red, 8, 0, 0, 0);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(FreeImage_GetBPP(bmp.Get()), 32u);
    EXPECT_EQ(bmp.Width(), w);
    EXPECT_EQ(bmp.Height(), h);

    // The underline is the only fully covered row and lies in the lower part.
    const auto rows = TextureRows(bmp);
    std::vector<int> fullRows;
    for (int y = 0; y < h; ++y) {
        bool full = true;
        // A row counts as full only when every pixel has alpha 0xFF.
        for (int x = 0; x < w; ++x) full = full && (rows[size_t(y) * w + x] >> 24) == 0xFF;
        if (full) fullRows.push_back(y);
    }
    ASSERT_EQ(fullRows.size(), 1u);
    EXPECT_GE(fullRows[0], h * 2 / 3);
    EXPECT_EQ(rows[size_t(fullRows[0]) * w], red);
    // Ink of the Chinese characters reaches the upper rows; every inked pixel is red.
    bool inkAtTop = false;
    for (int y = 0; y < h / 3; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = rows[size_t(y) * w + x];
            if (p >> 24) {
                inkAtTop = true;
                // Inked pixels keep the text colour in their RGB bits; only alpha reflects
                // coverage.
                EXPECT_EQ(p & 0xFFFFFFu, 0xFF0000u);
            }
        }
    EXPECT_TRUE(inkAtTop);
    EXPECT_EQ(PixelAt(bmp, 0, fullRows[0]), red);
}

TEST_F(GlyphTest, RimAddsAnOutlinePixelOnEachSide) {
    int32_t w = 0, h = 0, rw = 0, rh = 0;
    JE_GetCharSize("黑体16", "字a", w, h, 1, 0, 0);
    JE_GetCharSize("黑体16", "字a", rw, rh, 1, -1, 0);
    // The rim adds one pixel on each side, 2 in width and in height.
    EXPECT_EQ(rw, w + 2);
    EXPECT_EQ(rh, h + 2);

    const uint32_t white = 0xFFFFFFFFu, rimColour = 0xFF514831u;
    engine::FiBitmap bmp = JE_GetCharFiImg("黑体16", "字a", white, 1, -1, 0, rimColour);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp.Width(), rw);
    EXPECT_EQ(bmp.Height(), rh);
    int whitePixels = 0, rimPixels = 0;
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            const uint32_t p = PixelAt(bmp, x, y);
            // Both text-coloured and rim-coloured pixels must appear.
            whitePixels += p == white;
            rimPixels += p == rimColour;
        }
    EXPECT_GT(whitePixels, 0);
    EXPECT_GT(rimPixels, 0);
}

TEST_F(GlyphTest, PointFontDrawsWithoutSmoothing) {
    auto alphas = [](const engine::FiBitmap& bmp) {
        std::set<uint32_t> seen;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x) seen.insert(PixelAt(bmp, x, y) >> 24);
        return seen;
    };
    engine::FiBitmap point = JE_GetCharFiImg("宋体12", "点阵字体", 0xFF000000u, 1, 0, -1, 0);
    engine::FiBitmap smooth = JE_GetCharFiImg("宋体12", "点阵字体", 0xFF000000u, 1, 0, 0, 0);
    ASSERT_TRUE(point);
    ASSERT_TRUE(smooth);
    // The two images differ only in the seventh argument. The point one holds only alpha 0 and
    // 255, while the smooth one has intermediate levels too.
    EXPECT_EQ(alphas(point), (std::set<uint32_t>{0, 255}));
    EXPECT_GT(alphas(smooth).size(), 2u);
}

TEST_F(GlyphTest, UnknownFontAndEmptyTextGiveNothing) {
    int32_t w = 7, h = 7;
    // Size 13 was never registered, so the call returns 0 and zeroes w and h, which started at 7.
    EXPECT_EQ(JE_GetCharSize("宋体13", "abc", w, h, 1, 0, 0), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(JE_GetCharFiImg("宋体13", "abc", 0xFFFFFFFFu, 1, 0, 0, 0));
    // Empty text yields an empty bitmap even with a known font.
    EXPECT_FALSE(JE_GetCharFiImg("宋体12", "", 0xFFFFFFFFu, 1, 0, 0, 0));
}

TEST(FakeGlyphs, FixedMetricsAndFilledCells) {
    // The fake backend is installed only for this scope, so no font files or fixture are needed.
    engine::ScopedGlyphBackend fake(std::make_shared<engine::FakeGlyphBackend>());
    struct Case {
        const char* key;
        const char* text;
        int32_t width, height;
    } cases[] = {
        {"宋体12", "a我 ", 24, 12},
        {"黑体9", "ab", 8, 9},
        {"宋体12", "", 0, 12},
        {"screen", "x", 0, 0},  // no size in the key: unknown font
    };
    for (const auto& c : cases) {
        int32_t w = -1, h = -1;
        // The widths fit half the size, rounded down, per ASCII character (space included) and the
        // full size per Chinese one: 6 + 12 + 6 = 24 at size 12, and 4 + 4 = 8 at size 9. The
        // height is the size, and w and h are overwritten from −1.
        JE_GetCharSize(c.key, c.text, w, h, 1, -1, -1);
        EXPECT_EQ(w, c.width) << c.key << " " << c.text;
        EXPECT_EQ(h, c.height) << c.key << " " << c.text;
    }

    const uint32_t green = 0xFF00FF00u;
    engine::FiBitmap bmp = JE_GetCharFiImg("宋体12", "a我 ", green, 1, 0, 0, 0);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp.Width(), 24);
    EXPECT_EQ(bmp.Height(), 12);
    // Cells follow the same widths: 'a' covers x 0..5, 我 x 6..17 (so (17, 11) is its bottom-right
    // pixel), and the space x 18..23, which stays transparent 0.
    EXPECT_EQ(PixelAt(bmp, 0, 0), green);    // "a"
    EXPECT_EQ(PixelAt(bmp, 17, 11), green);  // "我"
    EXPECT_EQ(PixelAt(bmp, 19, 5), 0u);      // the blank
}

}  // namespace
