// Glyph text over the engine's fake glyph backend (ASCII half the size wide,
// other characters the size wide): what the engine is asked, the textures
// made, the offsets, and the per-character cells.
#include <gtest/gtest.h>

#include "engine/RAzozodOz.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_modFreeType.h"

namespace {

// The fake backend that also records what it is asked. The vertical metric
// is the size for "鹰" and three less for anything else, so that offsets show.
class RecordingGlyphs : public engine::FakeGlyphBackend {
public:
    // One recorded backend call. Kind is "measure" or "render" and Key is the font key. A, B and C
    // hold the style, rim and point-font arguments in that order; the tests compare against them.
    struct Call {
        std::string Kind, Key, Text;
        int32_t A, B, C;
    };
    // Records the request before delegating, so the call is logged even though the fake's result
    // may then be altered.
    int32_t Measure(std::string_view key, std::string_view text, int32_t style, int32_t rim, int32_t pointFont,
                    int32_t& width, int32_t& height) override {
        Calls.push_back({"measure", std::string(key), std::string(text), style, rim, pointFont});
        const int32_t m = FakeGlyphBackend::Measure(key, text, style, rim, pointFont, width, height);
        // Negative results pass through unchanged, and otherwise only "鹰" keeps the fake's metric.
        // At size 12, "鹰" gives 12 and "a" gives 12 − 3 = 9; that gap of 3 is the offset the
        // CharToTexture test expects.
        return m < 0 || text == "鹰" ? m : m - 3;
    }
    engine::FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                            int32_t pointFont, uint32_t rimColour) override {
        // LastRimColour keeps only the rim colour of the most recent render.
        Calls.push_back({"render", std::string(key), std::string(text), style, rim, pointFont});
        LastRimColour = rimColour;
        // With NoBitmaps set, the call is still recorded but an empty bitmap comes back. This lets
        // the tests see what callers do when rendering yields nothing.
        if (NoBitmaps) return {};
        return FakeGlyphBackend::Render(key, text, colour, style, rim, pointFont, rimColour);
    }
    // Collects the texts of the recorded calls of one kind, in call order, so a whole sequence of
    // requests can be compared at once.
    std::vector<std::string> Texts(const std::string& kind) const {
        std::vector<std::string> out;
        for (const Call& c : Calls)
            if (c.Kind == kind) out.push_back(c.Text);
        return out;
    }
    std::vector<Call> Calls;
    uint32_t LastRimColour = 0;
    bool NoBitmaps = false;
};

class GlyphTextTest : public ToolkitFixture {
protected:
    // glyphs_ is declared before scoped_ because members are initialised in declaration order.
    // scoped_ needs the recorder already built when it installs it as the backend for the test's
    // lifetime.
    std::shared_ptr<RecordingGlyphs> glyphs_ = std::make_shared<RecordingGlyphs>();
    engine::ScopedGlyphBackend scoped_{glyphs_};
};

TEST_F(GlyphTextTest, ControlCharactersNeverReachTheEngine) {
    // The literal is split after "\x1f" because the following "d" would otherwise be read as one
    // more hex digit of the same escape. Tab, carriage return and 0x1C–0x1F are dropped while the
    // newline stays, as clean shows.
    const std::string dirty = "a\tb\rc\x1c\x1d\x1e\x1f" "d\ne";
    const std::string clean = "abcd\ne";
    int32_t w = 0, h = 0, off = 0;
    int16_t w16 = 0, h16 = 0;
    TextToTexture(dirty, "宋体", 12, -1, w, h);
    CharToTexture(dirty, "宋体", 12, -1, w, h, off);
    TextToDib(dirty, "宋体", 12, -1);
    TextToDibEx(dirty, "宋体", 12, -1, w, h, off);
    GetTextWidth(dirty, "宋体", 12);
    GetTextHeight(dirty, "宋体", 12);
    GetTextSize(dirty, "宋体", 12, w, h);
    MeasureText(dirty, "宋体", 12, w16, h16);
    // "鹰" is the library's own measuring probe rather than the caller's text, so it is not
    // compared.
    for (const auto& c : glyphs_->Calls) {
        if (c.Text == "鹰") continue;
        EXPECT_EQ(c.Text, clean) << c.Kind;
    }
    // Twelve calls come from eight functions, and CharToTexture alone makes three of them (one
    // render and two measures, per the offset test). The total therefore guards against extra or
    // missing engine requests.
    EXPECT_EQ(glyphs_->Calls.size(), 12u);
}

TEST_F(GlyphTextTest, TextOfControlCharactersOnlyMakesNoTextureAndKeepsTheSize) {
    int32_t w = 77, h = 88;
    EXPECT_FALSE(TextToTexture("\t\r\x1c\x1f", "宋体", 12, -1, w, h));
    // Even a fully stripped text is sent to render once, as "". No texture is made, so w and h
    // keep their sentinels 77 and 88.
    EXPECT_EQ(glyphs_->Texts("render"), std::vector<std::string>{""});
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 88);
}

TEST_F(GlyphTextTest, PointFontFollowsFamilyAndSizeAndUnderlineGivesStyleEight) {
    struct Case {
        const char* font;
        int16_t size;
        bool underline;
        int32_t style, point;
    };
    // The key is family plus size, and style is 1 plain and 8 underlined. The point-font argument
    // is -1 for 宋体 12 and 隶书 9, and 0 for 宋体 13, 宋体 8 and 黑体 12.
    const Case cases[] = {{"宋体", 12, false, 1, -1}, {"宋体", 13, false, 1, 0}, {"黑体", 12, true, 8, 0},
                          {"隶书", 9, true, 8, -1},   {"宋体", 8, false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + std::to_string(c.size));
        glyphs_->Calls.clear();
        int32_t w = 0, h = 0;
        // The trailing arguments set underline per case and pass 0x11223344 as the rim colour,
        // which must reach the backend unchanged.
        TextToTexture("x", c.font, c.size, -1, w, h, false, false, c.underline, true, true, 0x11223344);
        ASSERT_EQ(glyphs_->Calls.size(), 1u);
        EXPECT_EQ(glyphs_->Calls[0].Key, std::string(c.font) + std::to_string(c.size));
        EXPECT_EQ(glyphs_->Calls[0].A, c.style);
        // The rim argument is -1 in every case.
        EXPECT_EQ(glyphs_->Calls[0].B, -1);
        EXPECT_EQ(glyphs_->Calls[0].C, c.point);
        EXPECT_EQ(glyphs_->LastRimColour, 0x11223344u);
    }
}

TEST_F(GlyphTextTest, TextToTextureCopiesTheGlyphBitmapAndCountsItWhileLogging) {
    UIState.LogOn = true;
    int32_t w = 0, h = 0;
    const TexturePtr t = TextToTexture("我a", "宋体", 12, static_cast<int32_t>(0xFF102030u), w, h);
    ASSERT_TRUE(t);
    // "我" is not ASCII, so it is 12 wide; "a" is half that, 6. That gives 18 × 12.
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(t->Width(), 18);
    EXPECT_EQ(t->Pixels()[0], 0xFF102030u);
    // 17 + 11 × 18 is the bottom-right pixel, so both corners carry the requested colour.
    EXPECT_EQ(t->Pixels()[17 + 11 * 18], 0xFF102030u);
    // With LogOn set, the texture is counted at four bytes a pixel: 18 × 12 × 4 = 864.
    EXPECT_EQ(UIState.TextureBytes, 18 * 12 * 4);
}

TEST_F(GlyphTextTest, CharToTextureWritesTheOffsetEvenWithoutABitmap) {
    int32_t w = 5, h = 6, off = 0;
    TexturePtr t = CharToTexture("a", "宋体", 12, -1, w, h, off, false, false, true);
    ASSERT_TRUE(t);
    // 3 is the metric of "鹰" (12) minus that of "a" (12 − 3 = 9).
    EXPECT_EQ(off, 3);
    EXPECT_EQ(w, 6);
    // The backend receives kFixedRimColour as the rim colour, not a value from the caller.
    EXPECT_EQ(glyphs_->LastRimColour, static_cast<uint32_t>(kFixedRimColour));
    // "鹰" is measured with the rim and point-font switches, the text with neither.
    ASSERT_EQ(glyphs_->Calls.size(), 3u);
    EXPECT_EQ(glyphs_->Calls[1].Text, "鹰");
    EXPECT_EQ(std::tie(glyphs_->Calls[1].A, glyphs_->Calls[1].B, glyphs_->Calls[1].C), std::make_tuple(1, -1, -1));
    EXPECT_EQ(std::tie(glyphs_->Calls[2].A, glyphs_->Calls[2].B, glyphs_->Calls[2].C), std::make_tuple(1, 0, 0));

    // Without a bitmap the offset is still written, but w and h keep their sentinels 5 and 6 and
    // no texture comes back.
    glyphs_->NoBitmaps = true;
    w = 5, h = 6, off = 0;
    EXPECT_FALSE(CharToTexture("a", "宋体", 12, -1, w, h, off));
    EXPECT_EQ(off, 3);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 6);
}

TEST_F(GlyphTextTest, DibToTextureLeavesTheBitmapToTheCallerAndFailsQuietly) {
    int32_t w = 9, h = 9;
    // A null bitmap gives no texture and zeroes both size outputs.
    EXPECT_FALSE(DibToTexture(nullptr, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    engine::FiBitmap dib = TextToDib("ab", "宋体", 10, static_cast<int32_t>(0xFFABCDEFu));
    ASSERT_TRUE(dib);
    const TexturePtr t = DibToTexture(dib.Get(), w, h);
    ASSERT_TRUE(t);
    // "ab" at size 10 is two ASCII characters of 5 each, at height 10.
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    // 9 × 10 + 9 is the bottom-right texel.
    EXPECT_EQ(t->Pixels()[9 * 10 + 9], 0xFFABCDEFu);
    EXPECT_EQ(dib.Width(), 10);  // still the caller's and alive

    UIDevice.reset();  // no device: no texture, no error
    EXPECT_FALSE(DibToTexture(dib.Get(), w, h));
    // A failed conversion zeroes the size outputs, just as a null bitmap does.
    EXPECT_EQ(w, 0);
}

TEST_F(GlyphTextTest, MeasureTextCharsStopsAfterTheCharacterPassingTheLimit) {
    int32_t running = 0;
    // A limit of 0 measures everything: 4 × 6 = 24.
    MeasureTextChars("abcd", "宋体", 12, running, 0);
    EXPECT_EQ(running, 24);
    running = 0;
    // With a limit of 10, "a" brings the total to 6 and "b" to 12, passing 10, so measuring stops
    // after "b".
    MeasureTextChars("abcd", "宋体", 12, running, 10);
    EXPECT_EQ(running, 12);
    running = 5;
    // running is added to, not reset. 5 + 6 = 11 already passes 10, so "我" and "b" are not
    // counted.
    MeasureTextChars("a我b", "宋体", 12, running, 10);
    EXPECT_EQ(running, 11);
}

TEST_F(GlyphTextTest, WrapTextCellsWithTheFakeMetrics) {
    struct Case {
        const char* name;
        bool underline;
        int32_t height;
    };
    // Underline raises both the cell height and the line height from 12 to 16.
    for (const Case& c : {Case{"plain", false, 12}, Case{"underlined", true, 16}}) {
        SCOPED_TRACE(c.name);
        std::string text = "a\t 我";
        std::vector<TextCell> cells(2);
        int32_t total = 0, lineHeight = 0;
        // WrapText rewrites text in place without control characters. It resizes cells to one more
        // than the character count, with element 0 left aside, so "a 我" gives four.
        WrapText(text, "宋体", 12, 0, cells, total, lineHeight, false, false, c.underline);
        EXPECT_EQ(text, "a 我");
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells[1].CellWidth, 6);
        EXPECT_EQ(cells[2].CellWidth, 6);
        // "a" and the blank are 6 each and "我" is 12, so the total is 6 + 6 + 12 = 24.
        EXPECT_EQ(cells[3].CellWidth, 12);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(cells[i].CellHeight, c.height);
        EXPECT_EQ(total, 24);
        EXPECT_EQ(lineHeight, c.height);
    }
}

TEST_F(GlyphTextTest, WrapTextMeasuresFullWidthOnceAndOtherFontsAsAWhole) {
    std::string text = "我我a b";
    std::vector<TextCell> cells;
    int32_t total = 0, lineHeight = 0;
    WrapText(text, "宋体", 11, 0, cells, total, lineHeight);
    // With 宋体 the repeated "我" is measured once and the blank not at all; the blank's width is
    // half the full-width one.
    EXPECT_EQ(glyphs_->Texts("measure"), (std::vector<std::string>{"我", "a", "b"}));
    EXPECT_EQ(cells[4].CellWidth, 5);  // a blank is half of "我" (11 \ 2)
    // 37 in all.
    EXPECT_EQ(total, 11 + 11 + 5 + 5 + 5);
    EXPECT_EQ(glyphs_->Calls[0].C, -1);  // size 9 to 12: point font whatever the family

    glyphs_->Calls.clear();
    WrapText(text, "黑体", 11, 0, cells, total, lineHeight);
    // With another family the whole text is measured as one string.
    EXPECT_EQ(glyphs_->Texts("measure").back(), "我我a b");
    EXPECT_EQ(glyphs_->Calls[0].C, -1);
}

TEST_F(GlyphTextTest, WrapTextOfAnEmptyTextLeavesOnlyElementZeroAndTheOutputs) {
    std::string text = "\r\t";
    // Cells start as five entries of 7, so the shrink to one and the reset of element 0 both show.
    std::vector<TextCell> cells(5, TextCell{7, 7});
    int32_t total = 41, lineHeight = 42;
    WrapText(text, "宋体", 12, 0, cells, total, lineHeight);
    EXPECT_EQ(text, "");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].CellWidth, 0);
    // With nothing left to lay out, total and lineHeight keep their sentinels 41 and 42, and the
    // engine is never asked.
    EXPECT_EQ(total, 41);
    EXPECT_EQ(lineHeight, 42);
    EXPECT_TRUE(glyphs_->Calls.empty());
}

}  // namespace
