// The button: state bits and results over frame sequences, the skin face and
// caption colour of each state as whole-button images, the pixel pick (also
// on a texture smaller than its recorded size), buttons without a skin.
//
// Sections: states over frames | faces and caption colours | pick | own faces | properties
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/EngineSupport.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

// Faces and caption colours of the generated skin "T", by slot.
constexpr uint32_t kFace[4] = {0xFF404040u, 0xFF202020u, 0xFF0000C0u, 0xFF00C000u};
constexpr uint32_t kNormalText = 0xFFFFFFFFu, kDisabledText = 0xFF808080u, kDownText = 0xFFFFFF00u,
                   kHoverText = 0xFFFF00FFu;
constexpr uint32_t kRed = 0xFFFF0000u;

// Skin "T": button style 1 "b" with four 24 x 12 faces, style 2 "nodisabled"
// without a disabled face.
class ButtonTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "T";
        for (int s = 1; s <= 2; ++s) {
            SkinButtonStyle& style = skin.Buttons[static_cast<size_t>(s)];
            style.Name = s == 1 ? "b" : "nodisabled";
            for (int k = 0; k < 4; ++k)
                if (s == 1 || k != 1) style.Texture[static_cast<size_t>(k)] = Solid(24, 12, kFace[k]);
            style.Width[0] = 24;
            style.Height[0] = 12;
            style.ColorNormal = static_cast<int32_t>(kNormalText);
            style.ColorDisabled = static_cast<int32_t>(kDisabledText);
            style.ColorDown = static_cast<int32_t>(kDownText);
            style.ColorHover = static_cast<int32_t>(kHoverText);
        }
    }

    // A shown skin button at (8, 10), 24 x 12, caption "ab".
    static void SkinButton(UI_clsButton& b, const std::string& style = "b") {
        b.CreateFromSkin("T", style);
        b.Visible = true;
        b.Left(8);
        b.Top(10);
        b.caption("ab");
    }
};

struct Step {
    float x, y;
    bool click, down, dclick;
    int result, state;
    float left;
};
constexpr float kInX = 12, kInY = 14, kOutX = 2, kOutY = 2;
Step In(int result, int state, float left = 8) { return {kInX, kInY, false, false, false, result, state, left}; }
Step InDown(int result, int state, float left = 8) { return {kInX, kInY, false, true, false, result, state, left}; }
Step InClick(int result, int state, bool dclick = false) { return {kInX, kInY, true, false, dclick, result, state, 8}; }
Step Out(int result, int state, bool down = false) { return {kOutX, kOutY, false, down, false, result, state, 8}; }

}  // namespace

// ---- states over frames ---------------------------------------------------------------------------

TEST_F(ButtonTest, StateBitsAndResultsOverFrames) {
    struct Case {
        const char* what;
        std::function<void(UI_clsButton&)> setup;
        std::vector<Step> steps;
    } cases[] = {
        {"hover and leave", {}, {In(1, 4), Out(0, 0)}},
        {"press, then click", {}, {InDown(2, 2), InClick(3, 4)}},
        {"double click wins", {}, {InClick(4, 4, true)}},
        {"disabled", [](UI_clsButton& b) { b.Enabled(false); }, {In(1, 1), InClick(1, 1), InDown(1, 1), Out(0, 1)}},
        {"latched", [](UI_clsButton& b) { b.State(8); }, {In(1, 12), InDown(2, 12), Out(0, 8)}},
        {"latch lost when disabled", [](UI_clsButton& b) { b.State(8); b.Enabled(false); }, {In(1, 1), Out(0, 1)}},
        {"pressed outside, then inside", {}, {Out(0, 0, true), InDown(1, 4), InClick(3, 4)}},
        {"press shift and its restore", [](UI_clsButton& b) { b.ClickEffect = true; },
         {InDown(2, 2, 9), InDown(2, 2, 9), In(1, 0, 8), In(1, 4, 8)}},
    };
    for (const Case& c : cases) {
        UI_clsButton b;
        SkinButton(b);
        if (c.setup) c.setup(b);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(b.MouseIn(s.x, s.y, s.click, s.down, s.dclick), s.result) << c.what << " step " << i;
            EXPECT_EQ(b.State(), s.state) << c.what << " step " << i;
            EXPECT_EQ(b.Left(), s.left) << c.what << " step " << i;
            EXPECT_EQ(b.Top(), s.left + 2) << c.what << " step " << i;
            EXPECT_EQ(b.CaptionLabel().Left(), s.left) << c.what << " step " << i;
        }
    }
    EXPECT_EQ(ErrorLog(), "");
}

// ---- faces and caption colours ---------------------------------------------------------------------

TEST_F(ButtonTest, SkinFaceAndCaptionColourOfEachState) {
    struct Case {
        const char* what;
        const char* style;
        std::function<void(UI_clsButton&)> reach;
        uint32_t face, text;
        const char* file;
    } cases[] = {
        {"normal", "b", [](UI_clsButton&) {}, kFace[0], kNormalText, "normal"},
        {"hover", "b", [](UI_clsButton& b) { b.MouseIn(kInX, kInY); }, kFace[3], kHoverText, "hover"},
        {"pressed", "b", [](UI_clsButton& b) { b.MouseIn(kInX, kInY, false, true); }, kFace[2], kDownText, "pressed"},
        {"latched", "b", [](UI_clsButton& b) { b.State(8); }, kFace[2], kDownText, "pressed"},
        {"latched hover", "b", [](UI_clsButton& b) { b.State(8); b.MouseIn(kInX, kInY); }, kFace[2], kDownText,
         "pressed"},
        {"disabled", "b", [](UI_clsButton& b) { b.Enabled(false); b.MouseIn(kInX, kInY); }, kFace[1], kDisabledText,
         "disabled"},
        {"disabled without its face", "nodisabled",
         [](UI_clsButton& b) { b.Enabled(false); b.MouseIn(kInX, kInY); }, kFace[0], kDisabledText,
         "disabled_normal_face"},
    };
    for (const Case& c : cases) {
        UI_clsButton b;
        SkinButton(b, c.style);
        c.reach(b);
        DrawFrame([&] { b.Render(); });
        // The face at (8, 10); "ab" (10 x 10) centred: x 8 + 7, y 10 + 1.
        EXPECT_TRUE(Near(UIDevice->ReadPixel(8, 10), c.face, 0)) << c.what;
        EXPECT_TRUE(Near(UIDevice->ReadPixel(31, 21), c.face, 0)) << c.what;
        EXPECT_TRUE(Near(UIDevice->ReadPixel(15, 11), c.text, 0)) << c.what;
        EXPECT_TRUE(Near(UIDevice->ReadPixel(24, 20), c.text, 0)) << c.what;
        EXPECT_TRUE(MatchesReference(std::string("button_") + c.file, 0)) << c.what;
    }
}

// ---- pick --------------------------------------------------------------------------------------------

TEST_F(ButtonTest, PickByTheFaceAlphaAndSafeOnSmallOrMissingTextures) {
    // 8 x 4: columns 4 and up transparent.
    TexturePtr face = Solid(8, 4, kRed);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) face->MutablePixels()[static_cast<size_t>(y * 8 + x)] = 0;
    UI_clsButton b;
    b.CreateEx(face, 8, 4);
    b.Left(20);
    b.Top(20);
    b.IsPick = true;
    EXPECT_EQ(b.MouseIn(22, 22), kButtonOver);  // row 22 - 20 - 1, column 2
    EXPECT_TRUE(b.bMouseOver());
    EXPECT_EQ(b.MouseIn(26, 22, true), kButtonOutside);
    EXPECT_FALSE(b.bMouseOver());
    EXPECT_EQ(static_cast<uint32_t>(b.FocusColor()), 0xFFDCDCDCu);
    EXPECT_EQ(b.PixelCache().size(), 8u * 4 * 4 + 1);

    // Recorded as 8 x 8, but the texture has 4 x 2 texels: only its rows are
    // copied, and a row beyond them is read from the first row.
    TexturePtr small = Solid(4, 2, kRed);
    small->MutablePixels()[1] = 0;  // (1, 0) transparent
    UI_clsButton s;
    s.CreateEx(small, 8, 8);
    s.Left(20);
    s.Top(20);
    s.IsPick = true;
    EXPECT_EQ(s.MouseIn(22, 27), kButtonOver);      // row 6: column 2 of row 0
    EXPECT_EQ(s.MouseIn(21, 27), kButtonOutside);   // row 6: column 1 of row 0, transparent
    EXPECT_EQ(s.PixelCache().size(), 4u * 4 * 2 + 1);
    EXPECT_EQ(ErrorLog(), "");
    // Column 8 of the first row lies beyond the copy: a logged error, never a read past it.
    EXPECT_EQ(s.MouseIn(28, 27), kButtonOutside);
    EXPECT_NE(ErrorLog().find(",9,Subscript out of rangeAt Line0,MouseIn,UI_clsButton"), std::string::npos);

    // A skin button has no own face to pick from.
    ClearErrorLog();
    UI_clsButton skin;
    SkinButton(skin);
    skin.IsPick = true;
    EXPECT_EQ(skin.MouseIn(kInX, kInY), kButtonOutside);
    EXPECT_NE(ErrorLog().find(",91,"), std::string::npos);
    EXPECT_EQ(skin.MouseIn(kOutX, kOutY), kButtonOutside);
}

// ---- own faces ---------------------------------------------------------------------------------------

TEST_F(ButtonTest, ButtonsWithoutAnySkinLoaded) {
    UnLoadSkin();
    UI_clsButton b;
    b.CreateEx(Solid(20, 10, 0xFF0000FFu), 20, 10, "宋体", 10, static_cast<int32_t>(kRed));
    b.Left(4);
    b.Top(4);
    b.caption("ab");
    DrawFrame([&] { b.Render(); });
    // The face tinted grey 230 until the first hit test; the caption in the font colour.
    EXPECT_TRUE(Near(UIDevice->ReadPixel(4, 4), 0xFF0000E6u, 1));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(9, 4), kRed, 0));
    EXPECT_TRUE(MatchesReference("button_without_skin", 1));
    EXPECT_EQ(b.MouseIn(10, 8), kButtonOver);
    EXPECT_EQ(ErrorLog(), "");

    // A style that is not there: 0 x 0, only the corner point counts as inside.
    UI_clsButton none;
    none.CreateFromSkin("missing", "x");
    none.Visible = true;
    none.Left(5);
    none.Top(6);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.MouseIn(5, 6), kButtonOver);
    EXPECT_EQ(none.MouseIn(5.5f, 6), kButtonOutside);
    ScopedDeviceCallLog log;
    none.Render();
    EXPECT_TRUE(log.Log.SpriteDraws.empty());
}

TEST_F(ButtonTest, FaceFromAPictureFileTakesItsSizeAndKeysOutWhite) {
    // 6 x 4: the left half white, the right half red.
    std::vector<uint32_t> pixels(24, kRed);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) pixels[static_cast<size_t>(y * 6 + x)] = 0xFFFFFFFFu;
    ASSERT_TRUE(testing_support::WritePng(logDir_ / "face.png", 6, 4, pixels));
    UI_clsButton b;
    b.Create((logDir_ / "face.png").string());
    EXPECT_EQ(b.Width(), 6);
    EXPECT_EQ(b.Height(), 4);
    EXPECT_EQ(b.OriginalWidth(), 6);
    EXPECT_EQ(b.PicTexture().Texture->Pixels()[0] >> 24, 0u);  // opaque white keyed out
    EXPECT_EQ(b.PicTexture().Texture->Pixels()[5], kRed);
    EXPECT_TRUE(b.Visible);
    EXPECT_TRUE(b.ClickEffect);

    // A size given keeps the design size; a missing picture keeps the face.
    UI_clsButton sized;
    sized.Create((logDir_ / "face.png").string(), 20, 0);
    EXPECT_EQ(sized.Width(), 20);
    EXPECT_EQ(sized.OriginalWidth(), 0);
    EXPECT_EQ(sized.OriginalHeight(), 4);
    const TexturePtr face = sized.PicTexture().Texture;
    sized.Picture((logDir_ / "missing.png").string());
    EXPECT_EQ(sized.PicTexture().Texture, face);
}

// ---- properties --------------------------------------------------------------------------------------

TEST_F(ButtonTest, PropertiesThatOnlyStoreOrIgnore) {
    UI_clsButton b;
    SkinButton(b);
    b.caption("");
    EXPECT_EQ(b.caption(), "ab");
    b.Width(0.5f);
    EXPECT_EQ(b.Width(), 1);
    b.CaptionLabel().Left(99);
    b.Left(8);  // unchanged: the label is not placed
    EXPECT_EQ(b.CaptionLabel().Left(), 99);
    b.SetTransparency(300);
    EXPECT_EQ(b.Transparency(), 44);
    b.fontcolor(static_cast<int32_t>(0xFF123456u));
    EXPECT_EQ(static_cast<uint32_t>(b.fontcolor()), 0x2C123456u);

    // The same skin names again do nothing, even after changes.
    b.Width(50);
    b.CreateFromSkin("T", "b");
    EXPECT_EQ(b.Width(), 50);

    b.LoadTextureFromRes(5);  // above the table
    EXPECT_EQ(b.ResIndex(), 0);
    EXPECT_FALSE(b.bUseSkin());

    // Hidden: no answer and nothing changes.
    b.Visible = false;
    EXPECT_EQ(b.MouseIn(kInX, kInY, true), kButtonOutside);
    EXPECT_EQ(b.State(), 0);
}

TEST_F(ButtonTest, ForcedButtonWorksWithTheRenderFlagOffButShowsNoCaption) {
    UI_clsButton b;
    SkinButton(b);
    UIRenderFlag = 0;
    EXPECT_EQ(b.MouseIn(kInX, kInY), kButtonOutside);
    {
        ScopedDeviceCallLog log;
        b.Render();
        EXPECT_TRUE(log.Log.SpriteDraws.empty());
    }
    b.ForceRender(true);
    EXPECT_EQ(b.MouseIn(kInX, kInY), kButtonOver);
    ScopedDeviceCallLog log;
    b.Render();
    ASSERT_EQ(log.Log.SpriteDraws.size(), 1u);
    EXPECT_EQ(log.Log.SpriteDraws[0].Texture, Skins[1].Buttons[1].Texture[3]);
}

TEST_F(ButtonTest, OwnTexturesAreCountedWhileTheLogIsOn) {
    UIState.LogOn = true;
    UI_clsButton b;
    b.CreateEx(Solid(8, 4, kRed), 8, 4);
    EXPECT_EQ(UIState.TextureBytes, 8 * 4 * 4);
    b.LoadPicFromTexture(Solid(2, 2, kRed), 2, 2);
    b.LoadMoveTextureEx(Solid(4, 4, kRed), 4, 4);
    EXPECT_EQ(UIState.TextureBytes, 2 * 2 * 4 + 4 * 4 * 4);
    b.Delete();
    EXPECT_EQ(UIState.TextureBytes, 0);
}
