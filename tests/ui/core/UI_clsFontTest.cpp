// The text object: runs parsed from text keys, rendering only what changed,
// moving what moved, clearing on bad keys, and drawing after Delete.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsFont.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/ToolkitFixture.h"

namespace {

// The fixed-metric glyphs, counting the texts rendered.
class CountingGlyphs : public engine::FakeGlyphBackend {
public:
    // Counts each call and then hands it to the fake backend unchanged, so the glyph metrics stay
    // fixed. The tests compare this counter before and after a DrawText to tell a re-rendered run
    // from a reused texture.
    engine::FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                            int32_t pointFont, uint32_t rimColour) override {
        ++renders;
        return FakeGlyphBackend::Render(key, text, colour, style, rim, pointFont, rimColour);
    }
    int renders = 0;
};

// Every key shares one font and an opaque green colour. The box defaults to right 200 and bottom
// 40, so only the text, size, style and top-left corner vary per call.
std::string Key(const std::string& text, int size, int style, int left, int top, int right = 200, int bottom = 40) {
    return MakeTextKey(text, "宋体", static_cast<int16_t>(size), static_cast<int32_t>(0xFF00FF00u),
                       static_cast<int16_t>(style), MakeRect(left, top, right, bottom));
}

// The toolkit fixture with counted glyphs.
class FontTest : public ToolkitFixture {
protected:
    // The counting backend is installed after the toolkit is up and is new for each test, so
    // renders starts at zero every time.
    void SetUp() override {
        ToolkitFixture::SetUp();
        glyphs_ = std::make_shared<CountingGlyphs>();
        engine::InstallGlyphBackend(glyphs_);
    }
    void TearDown() override {
        // Uninstalls the backend before the toolkit teardown, reversing the order used in SetUp.
        engine::InstallGlyphBackend(nullptr);
        ToolkitFixture::TearDown();
    }
    std::shared_ptr<CountingGlyphs> glyphs_;
};

}  // namespace

TEST_F(FontTest, SameRunsTwiceRenderNothingNewAndAMoveKeepsTheTexture) {
    UI_clsFont font;
    const std::vector<std::string> keys{Key("Hall", 12, 0, 5, 6), Key("大厅", 12, 0, 40, 6)};
    font.DrawText(keys, -1, 0, 0);
    // One render per run. RunTextures holds element 0 plus one entry per run, so two runs give
    // three entries.
    ASSERT_EQ(glyphs_->renders, 2);
    ASSERT_EQ(font.RunTextures().size(), 3u);
    const TexturePtr first = font.RunTextures()[1].Texture, second = font.RunTextures()[2].Texture;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(font.RunTextures()[1].Width, 24);  // four half-width characters at 12
    EXPECT_EQ(font.RunTextures()[2].Width, 24);

    // The same keys again reuse both textures by pointer, and the render count stays at 2.
    font.DrawText(keys, -1, 0, 0);
    EXPECT_EQ(glyphs_->renders, 2);
    EXPECT_EQ(font.RunTextures()[1].Texture, first);
    EXPECT_EQ(font.RunTextures()[2].Texture, second);

    // Only the second run's box changes: it moves with its texture.
    font.DrawText({keys[0], Key("大厅", 12, 0, 70, 9)}, -1, 0, 0);
    // Only the box differs, so nothing is rendered. The entry keeps its texture and takes the new
    // left and top, 70 and 9, as its X and Y.
    EXPECT_EQ(glyphs_->renders, 2);
    EXPECT_EQ(font.RunTextures()[2].Texture, second);
    EXPECT_EQ(font.RunTextures()[2].X, 70);
    EXPECT_EQ(font.RunTextures()[2].Y, 9);

    // A new text is rendered again, the other run is left alone.
    font.DrawText({Key("Lobby", 12, 0, 5, 6), Key("大厅", 12, 0, 70, 9)}, -1, 0, 0);
    // Only the changed text is rendered again, which raises the count from 2 to 3. The unchanged
    // "大厅" run keeps its texture.
    EXPECT_EQ(glyphs_->renders, 3);
    EXPECT_NE(font.RunTextures()[1].Texture, first);
    EXPECT_EQ(font.RunTextures()[2].Texture, second);

    ScopedDeviceCallLog log;
    // Render(128) uses 128 as alpha, which shows up as 0x80 in the top byte of the white draw
    // colour. The source rectangle's right edge is the texture width, 24.
    font.Render(128);
    ASSERT_EQ(log.Log.SpriteDraws.size(), 2u);
    EXPECT_EQ(log.Log.SpriteDraws[1].Texture, second);
    EXPECT_EQ(log.Log.SpriteDraws[1].Translation.x, 70);
    EXPECT_EQ(log.Log.SpriteDraws[1].Src.right, 24);
    EXPECT_EQ(log.Log.SpriteDraws[1].Color, 0x80FFFFFFu);
}

TEST_F(FontTest, BadKeysClearTheObject) {
    const std::string good = Key("ok", 12, 0, 0, 0);
    const std::string nul(1, '\0');
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        size_t runs;  // runs afterwards, element 0 included
    } cases[] = {
        {"empty text", {Key("", 12, 0, 0, 0)}, 1},
        {"eight fields", {good, "a" + nul + "宋体" + nul + "12" + nul + "0" + nul + "0" + nul + "0" + nul + "0" + nul + "0"}, 1},
        {"ten fields", {good, good + nul + "x"}, 1},
        {"eighteen fields", {good + nul + good}, 2},
        {"empty keys skipped", {"", good, ""}, 2},
    };
    for (const Case& c : cases) {
        UI_clsFont font;
        // Each case starts from two runs, so a clearing key shows as the count dropping back to 1,
        // element 0 alone.
        font.DrawText({Key("before", 12, 0, 0, 0), Key("more", 12, 0, 0, 20)}, -1, 0, 0);
        font.DrawText(c.keys, -1, 0, 0);
        EXPECT_EQ(font.Runs().size(), c.runs) << c.what;
        EXPECT_EQ(font.RunTextures().size(), c.runs) << c.what;
        // The cases that keep a run, including the single eighteen-field key, end with just one
        // run, "ok", and that run has a texture.
        if (c.runs == 2) {
            EXPECT_EQ(font.Runs()[1].Text, "ok") << c.what;
            EXPECT_TRUE(font.RunTextures()[1].Texture) << c.what;
        }
    }

    UI_clsFont font;
    font.DrawText({good}, -1, 0, 0);
    std::string badSize = "x" + nul + "宋体" + nul + "big" + nul + "0" + nul + "0" + nul + "0" + nul + "0" + nul + "0" + nul + "0";
    // A size field that is not a number raises a type-mismatch error instead of clearing. The
    // earlier run stays as it was.
    try {
        font.DrawText({badSize}, -1, 0, 0);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrTypeMismatch);
    }
    EXPECT_EQ(font.Runs()[1].Text, "ok");  // unchanged
}

TEST_F(FontTest, StyleCentresSize99IsNeverDrawn) {
    UI_clsFont font;
    // Box 0..100; "ab" at 12 is 12 wide, so centred it starts at 44.
    font.DrawText({Key("ab", 12, 0, 0, 0, 100), Key("ab", 12, 8, 0, 0, 100), Key("ab", 12, 1, 0, 0, 100),
                   Key("hidden", 99, 0, 0, 0), Key("ab", 12, 0, 3, 4)},
                  -1, 0, 0);
    ASSERT_EQ(font.Runs().size(), 6u);
    // Style 0 starts at the box's left. Styles 8 and 1 both centre: (100 - 12) / 2 = 44.
    EXPECT_EQ(font.RunTextures()[1].X, 0);
    EXPECT_EQ(font.RunTextures()[2].X, 44);
    EXPECT_EQ(font.RunTextures()[3].X, 44);
    EXPECT_FALSE(font.RunTextures()[4].Texture);  // takes its place in the numbering
    EXPECT_EQ(font.RunTextures()[5].X, 3);
    // Five keys but only four renders, because the size-99 run gets no texture.
    EXPECT_EQ(glyphs_->renders, 4);

    // A run that becomes size 99 stops showing its old text.
    font.DrawText({Key("ab", 99, 0, 0, 0, 100)}, -1, 0, 0);
    ScopedDeviceCallLog log;
    // The run that became size 99 no longer draws the texture it had before, so the frame has no
    // sprite draws.
    font.Render(255);
    EXPECT_TRUE(log.Log.SpriteDraws.empty());
}

TEST_F(FontTest, UpdateFlagZeroAddsRunsWithoutTextures) {
    UI_clsFont font;
    font.DrawText({Key("one", 12, 0, 0, 0)}, -1, 0, 0);
    // With update flag 0, the new "two" run is added without a render. Only "one" has a texture,
    // so Render makes a single sprite draw.
    font.DrawText({Key("one", 12, 0, 0, 0), Key("two", 12, 0, 0, 20)}, 0, 0, 0);
    EXPECT_EQ(glyphs_->renders, 1);
    ScopedDeviceCallLog log;
    font.Render(255);
    EXPECT_EQ(log.Log.SpriteDraws.size(), 1u);
}

TEST_F(FontTest, DeleteForgetsRunsSoRenderIsSafeAndTheNextDrawRendersAfresh) {
    UI_clsFont font;
    const std::vector<std::string> keys{Key("one", 12, 0, 0, 0), Key("two", 12, 0, 0, 20)};
    font.DrawText(keys, -1, 0, 0);
    // A weak reference shows whether Delete freed the texture: it expires only when no other owner
    // is left.
    std::weak_ptr<Direct3DTexture8> old = font.RunTextures()[1].Texture;
    font.Delete();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(font.Runs().size(), 1u);

    {
        ScopedDeviceCallLog log;
        font.Render(255);  // no texture entries: draws nothing, reads nothing past them
        EXPECT_TRUE(log.Log.SpriteDraws.empty());
    }
    font.DrawText(keys, -1, 0, 0);  // the same runs come back with textures
    // After Delete no texture is cached, so both runs are rendered again: 2 + 2 = 4.
    EXPECT_EQ(glyphs_->renders, 4);
    ScopedDeviceCallLog log;
    font.Render(255);
    EXPECT_EQ(log.Log.SpriteDraws.size(), 2u);
}

TEST_F(FontTest, TexturesAreAccountedWhileTheLogIsOn) {
    UIState.LogOn = true;
    {
        UI_clsFont font;
        font.DrawText({Key("one", 12, 0, 0, 0), Key("two", 12, 0, 0, 20)}, -1, 0, 0);
        EXPECT_GT(UIState.TextureBytes, 0);
        font.DrawText({Key("uno", 12, 0, 0, 0)}, -1, 0, 0);  // one replaced, one dropped
        // "uno" is three half-width characters, 6 wide each at size 12, so 18 x 12 pixels at 4
        // bytes each. That is 864 bytes, with "two"'s texture no longer counted.
        EXPECT_EQ(UIState.TextureBytes, 18 * 12 * 4);
    }
    EXPECT_EQ(UIState.TextureBytes, 0);  // destroying the object releases the rest
}

TEST_F(FontTest, MeasuresText) {
    UI_clsFont font;
    // Two half-width characters at 6 each plus one full-width character at 12 make 24. The height
    // equals the size, 12.
    EXPECT_EQ(font.Compute_X("ab大", "宋体", 12, -1, -1, 0, 0), 24);
    EXPECT_EQ(font.Compute_Y("ab大", "宋体", 12, 0, 0, 0, 0), 12);
}
