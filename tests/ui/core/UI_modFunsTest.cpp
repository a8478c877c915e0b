// Sprite drawing (skip rules and the arguments the sprite receives), quads
// with repeating textures, colours, text-run keys, textures from files and
// the texture-memory counter.
//
// Sections: DrawSprite | quads | colours and keys | textures from files and accounting
#include <gtest/gtest.h>

#include <cmath>

#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/MessageBox.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_modFuns.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// Makes a managed A8R8G8B8 texture on UIDevice with every texel set to colour. It relies on the
// fixture having created the device.
TexturePtr SolidTexture(int w, int h, uint32_t colour) {
    TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    std::fill(t->MutablePixels().begin(), t->MutablePixels().end(), colour);
    return t;
}

using DrawSpriteTest = ToolkitFixture;

// ---- DrawSprite --------------------------------------------------------------------------

TEST_F(DrawSpriteTest, SkipsWithoutTextureSizeSpriteOrAnExactMinusOneFlag) {
    // renderFlag is stored in UIRenderFlag before each draw, and force is DrawSprite's last
    // argument.
    struct Case {
        const char* name;
        bool texture;
        float sw, sh;
        int16_t renderFlag, force;
        bool sprite;
        bool draws;
    };
    // A draw happens when UIRenderFlag is exactly -1 whatever force is, or when the flag is 0 and
    // force is -1. A flag of 1, force 1 with the flag off, a missing texture or sprite, and a zero
    // or negative size all skip.
    const Case cases[] = {
        {"no texture", false, 10, 10, -1, 0, true, false},
        {"zero width", true, 0, 10, -1, 0, true, false},
        {"negative height", true, 10, -1, -1, 0, true, false},
        {"render flag on", true, 10, 10, -1, 0, true, true},
        {"render flag on, force 1", true, 10, 10, -1, 1, true, true},
        {"flag off, forced", true, 10, 10, 0, -1, true, true},
        {"flag off, force 1 is not forcing", true, 10, 10, 0, 1, true, false},
        {"flag 1 is off for sprites", true, 10, 10, 1, 0, true, false},
        {"no sprite", true, 10, 10, -1, -1, false, false},
    };
    const TexturePtr tex = SolidTexture(10, 10, kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log per case, so each count covers only that case's draw.
        ScopedDeviceCallLog rec;
        UIRenderFlag = c.renderFlag;
        // The sprite is restored after each case so the later cases still have one.
        SpritePtr kept = UISprite;
        if (!c.sprite) UISprite.reset();
        DrawSprite(c.texture ? tex : nullptr, 0, 0, c.sw, c.sh, 5, 5, 1, 1, 0, -1, c.force);
        UISprite = kept;
        EXPECT_EQ(rec.Log.SpriteDraws.size(), c.draws ? 1u : 0u);
    }
}

TEST_F(DrawSpriteTest, PassesRoundedRectangleScaledFactorsHalfSizeCentreRadiansAndRoundedPosition) {
    struct Case {
        const char* name;
        float sx, sy, sw, sh, x, y, kx, ky, degrees, uiScaleX;
        RECT src;
        D3DVECTOR2 scaling, centre, translation;
        float rotation;
    };
    // Case one: sx 0.5 and right 10.5 round to 0 and 10, and position 10.5, 11.5 rounds to 10, 12
    // (halves to even). Case two: 2.5 + 5 = 7.5 gives right 8 and 3.5 + 5 = 8.5 gives bottom 8,
    // while the centre stays half the unrounded size. Case three: UIScaleX 2 doubles kx only, and
    // 90 degrees becomes radians using 3.1415926.
    const Case cases[] = {
        {"halves go to even", 0.5f, 0, 10, 10, 10.5f, 11.5f, 1, 1, 0, 1, {0, 0, 10, 10}, {1, 1}, {5, 5}, {10, 12}, 0},
        {"sums are rounded, not sizes", 2.5f, 3.5f, 5, 5, 0, 0, 1, 1, 0, 1, {2, 4, 8, 8}, {1, 1}, {2.5f, 2.5f},
         {0, 0}, 0},
        {"UI scale multiplies, position stays", 0, 0, 10, 4, 3, 4, 1, 0.5f, 90, 2, {0, 0, 10, 4}, {2, 0.5f},
         {5, 2}, {3, 4}, static_cast<float>(90 * 3.1415926 / 180)},
    };
    const TexturePtr tex = SolidTexture(16, 16, kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // UIScaleX is set before the log is opened and applies to this case's draw.
        UIScaleX = c.uiScaleX;
        ScopedDeviceCallLog rec;
        DrawSprite(tex, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.kx, c.ky, c.degrees, 0x80FFFFFF, 0);
        ASSERT_EQ(rec.Log.SpriteDraws.size(), 1u);
        const SpriteDrawCall& d = rec.Log.SpriteDraws[0];
        EXPECT_EQ(d.Texture, tex);
        EXPECT_EQ(d.Src.left, c.src.left);
        EXPECT_EQ(d.Src.top, c.src.top);
        EXPECT_EQ(d.Src.right, c.src.right);
        EXPECT_EQ(d.Src.bottom, c.src.bottom);
        EXPECT_FLOAT_EQ(d.Scaling.x, c.scaling.x);
        EXPECT_FLOAT_EQ(d.Scaling.y, c.scaling.y);
        EXPECT_FLOAT_EQ(d.Centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(d.Centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(d.Translation.x, c.translation.x);
        EXPECT_FLOAT_EQ(d.Translation.y, c.translation.y);
        EXPECT_FLOAT_EQ(d.Rotation, c.rotation);
        EXPECT_EQ(d.Color, 0x80FFFFFFu);
    }
}

TEST_F(DrawSpriteTest, DrawSpriteExTurnsAboutTheCallersCentreAndOnlyWithTheRenderFlag) {
    const TexturePtr tex = SolidTexture(16, 16, kRed);
    ScopedDeviceCallLog rec;
    // The centre comes after the position, the scale after the centre.
    DrawSpriteEx(tex, 1, 2, 10, 6, 3.5f, 4.5f, D3DVECTOR2{1.5f, 7}, 2, 0.5f, 180, 0x40FFFFFF);
    ASSERT_EQ(rec.Log.SpriteDraws.size(), 1u);
    const SpriteDrawCall& d = rec.Log.SpriteDraws[0];
    EXPECT_EQ(d.Src.left, 1);
    EXPECT_EQ(d.Src.bottom, 8);
    EXPECT_FLOAT_EQ(d.Centre.x, 1.5f);
    EXPECT_FLOAT_EQ(d.Centre.y, 7);
    EXPECT_FLOAT_EQ(d.Scaling.x, 2);
    EXPECT_FLOAT_EQ(d.Scaling.y, 0.5f);
    EXPECT_FLOAT_EQ(d.Translation.x, 4);
    EXPECT_FLOAT_EQ(d.Translation.y, 4);
    EXPECT_FLOAT_EQ(d.Rotation, 3.1415926f);
    EXPECT_EQ(d.Color, 0x40FFFFFFu);

    // The log still holds the first draw, so the count staying at 1 shows nothing was added.
    UIRenderFlag = 1;  // on for controls, off for sprites; there is no force flag
    DrawSpriteEx(tex, 0, 0, 10, 10, 0, 0, D3DVECTOR2{0, 0}, 1, 1, 0, -1);
    EXPECT_EQ(rec.Log.SpriteDraws.size(), 1u);
}

TEST_F(DrawSpriteTest, UiScaleWidensTheDrawnSpriteButNotItsPosition) {
    // The 10-wide sprite at x = 5 is scaled to 20 pixels and covers 5 to 24, so 4 and 25 stay
    // background.
    UIScaleX = 2;
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    UIDevice->BeginScene();
    DrawSprite(SolidTexture(10, 10, kRed), 0, 0, 10, 10, 5, 5, 1, 1, 0, -1, 0);
    UIDevice->EndScene();
    EXPECT_EQ(UIDevice->ReadPixel(4, 8), 0xFF000000u);
    EXPECT_EQ(UIDevice->ReadPixel(5, 8), kRed);
    EXPECT_EQ(UIDevice->ReadPixel(24, 8), kRed);
    EXPECT_EQ(UIDevice->ReadPixel(25, 8), 0xFF000000u);
}

TEST_F(DrawSpriteTest, CoordinateBeyondThirtyTwoBitsRaisesOverflow) {
    try {
        // 3e10 does not fit 32 bits when the position is rounded to an integer, so DrawSprite
        // raises kErrOverflow instead of drawing.
        DrawSprite(SolidTexture(4, 4, kRed), 0, 0, 4, 4, 3e10f, 0, 1, 1, 0, -1, 0);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
}

// ---- quads ---------------------------------------------------------------------------------

using QuadTest = ToolkitFixture;

TEST_F(QuadTest, BuildRectVerticesStretchesCoordinatesOverTheDrawnSize) {
    TextureInfo info;
    // A 32 × 16 texture drawn 100 wide at 10.5, 20. The vertices run left-bottom, left-top,
    // right-bottom, right-top with colours 1 to 4.
    BuildRectVertices(10.5f, 20, 32, 16, info, 0, 1, 2, 3, 4, 100, 0, 1, 1);
    // left 10 (half to even), right = left + 100; bottom = top + 16.
    const float xs[4] = {10, 10, 110, 110}, ys[4] = {36, 20, 36, 20};
    // Texture coordinates are one more than the drawn span over the texture size: (100 + 1) / 32
    // across and (16 + 1) / 16 down.
    const float tus[4] = {0, 0, 101.0f / 32, 101.0f / 32}, tvs[4] = {17.0f / 16, 0, 17.0f / 16, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(info.Vertex[i].X, xs[i]);
        EXPECT_FLOAT_EQ(info.Vertex[i].Y, ys[i]);
        EXPECT_FLOAT_EQ(info.Vertex[i].TU, tus[i]);
        EXPECT_FLOAT_EQ(info.Vertex[i].TV, tvs[i]);
        EXPECT_EQ(info.Vertex[i].Color, i + 1);
        EXPECT_FLOAT_EQ(info.Vertex[i].RHW, 1);
    }
    // Width 0 keeps the old vertices.
    const UIVertex before = info.Vertex[2];
    // A zero width leaves every vertex as it was, colour included.
    BuildRectVertices(0, 0, 0, 16, info, 0, 9, 9, 9, 9, 0, 0, 1, 1);
    EXPECT_FLOAT_EQ(info.Vertex[2].X, before.X);
    EXPECT_EQ(info.Vertex[2].Color, before.Color);
}

TEST_F(QuadTest, BuildRectVerticesTurnsCornersAboutTheCentre) {
    TextureInfo info;
    // A 40 × 20 quad turned by -90 degrees about its centre (20, 10). The -1 arguments are its
    // four colours.
    BuildRectVertices(0, 0, 40, 20, info, -90, -1, -1, -1, -1, 0, 0, 1, 1);
    // centre (20, 10); corner (left, bottom) = (0, 20) goes to (cx + (bottom - cy), cy - (left - cx)).
    EXPECT_NEAR(info.Vertex[0].X, 20 + (20 - 10), 1e-4);
    EXPECT_NEAR(info.Vertex[0].Y, 10 - (0 - 20), 1e-4);
}

TEST_F(QuadTest, TextureCoordinatesAboveOneRepeatTheTexture) {
    // 4 × 4: two red columns, then two blue ones; drawn 40 pixels wide.
    TexturePtr tex = SolidTexture(4, 4, kRed);
    // Texels at columns 2 and 3 of each row are set to blue.
    for (int y = 0; y < 4; ++y) tex->MutablePixels()[y * 4 + 2] = tex->MutablePixels()[y * 4 + 3] = kBlue;
    TextureInfo info;
    info.Texture = tex;
    // Drawn 40 wide, the right edge gets TU (40 + 1) / 4 = 10.25, so the four-texel pattern
    // repeats about ten times.
    BuildRectVertices(0, 0, 4, 4, info, 0, -1, -1, -1, -1, 40, 0, 1, 1);
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0);
    // The strip of two triangles is drawn between BeginRender and EndRender, straight from the
    // four vertices.
    objUIInit.BeginRender();
    UIDevice->SetTexture(0, tex);
    UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, info.Vertex, sizeof(UIVertex));
    objUIInit.EndRender();
    // About 1.025 texels a pixel: the pattern comes back every ~3.9 pixels.
    EXPECT_EQ(UIDevice->ReadPixel(0, 1), kRed);
    EXPECT_EQ(UIDevice->ReadPixel(2, 1), kBlue);
    EXPECT_EQ(UIDevice->ReadPixel(8, 1), kRed);
    EXPECT_EQ(UIDevice->ReadPixel(10, 1), kBlue);
    EXPECT_EQ(UIDevice->ReadPixel(32, 1), kRed);
    EXPECT_EQ(UIDevice->ReadPixel(34, 1), kBlue);
    // Pixel 45 lies past the 40-pixel width, so it keeps the clear colour.
    EXPECT_EQ(UIDevice->ReadPixel(45, 1), 0xFF000000u);
}

TEST_F(QuadTest, SetQuadVerticesLaysCornersWithoutRounding) {
    UIVertex v[4];
    // Corners are offsets scaled by the last two factors: v[3].X = 1.5 + 10 × 2 = 21.5 and v[3].Y
    // = 2 + 4 × 0.5 = 4, with no rounding.
    SetQuadVertices(1.5f, 2, 10, 4, 1, 2, 3, 4, v, 2, 0.5f);
    EXPECT_FLOAT_EQ(v[3].X, 21.5f);
    EXPECT_FLOAT_EQ(v[3].Y, 4);
    EXPECT_FLOAT_EQ(v[1].TU, 1);
    EXPECT_FLOAT_EQ(v[2].TV, 1);
    EXPECT_EQ(v[2].Color, 3);
}

// ---- colours and keys -------------------------------------------------------------------------

TEST(ColourTest, MakeARGBReplacesTheAlphaByteAndRefusesAlphaOutOfRange) {
    // -1 is all bits set, so alpha 255 gives -1 back and alpha 0 leaves 0x00FFFFFF.
    EXPECT_EQ(MakeARGB(255, -1), -1);
    EXPECT_EQ(MakeARGB(0, -1), 0x00FFFFFF);
    EXPECT_EQ(MakeARGB(128, D3DColorARGB(255, 0, 255, 0)), D3DColorARGB(128, 0, 255, 0));
    EXPECT_EQ(ColorRed(D3DColorARGB(1, 200, 100, 50)), 200);
    EXPECT_EQ(ColorGreen(D3DColorARGB(1, 200, 100, 50)), 100);
    EXPECT_EQ(ColorBlue(D3DColorARGB(1, 200, 100, 50)), 50);
    // 256 and -129 are both refused with kErrOverflow rather than truncated to a byte.
    for (int16_t alpha : {256, -129}) {
        try {
            MakeARGB(alpha, 0);
            ADD_FAILURE() << alpha;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kErrOverflow);
        }
    }
}

TEST(TextKeyTest, NineFieldsJoinedByNulWithSizeDefaultingToTen) {
    using namespace std::string_literals;
    const RECT r = MakeRect(1.5f, -2, 30, 40);
    // Each "\0" before a digit needs its own literal piece, or "\0" + "1" would be read as a
    // single octal escape. The rectangle's 1.5 becomes 2 in the key.
    EXPECT_EQ(MakeTextKey("你好", "宋体", 12, -1, 0, r), "你好\0宋体\0" "12\0-1\0" "0\0" "2\0-2\0" "30\0" "40"s);
    // A size of 0 or below is written as "10" in the third field.
    for (int16_t size : {0, -5}) EXPECT_EQ(text::Split(MakeTextKey("a", "b", size, 0, 0, r), "\0"s).at(2), "10");
}

// ---- textures from files and accounting ---------------------------------------------------------

using TextureFileTest = ToolkitFixture;

TEST_F(TextureFileTest, ColourKeyTexelsBecomeTransparentBlack) {
    testing_support::TempDir dir;
    const auto file = dir / "key.png";
    // The first texel matches the colour key exactly; the third differs only in alpha.
    ASSERT_TRUE(testing_support::WritePng(file, 3, 1, {0xFFFF00FFu, kGreen, 0xFEFF00FFu}));
    const TextureInfo info = LoadTextureFromFile(file.string(), UIDevice, static_cast<int32_t>(0xFFFF00FFu));
    ASSERT_TRUE(info.Texture);
    EXPECT_EQ(info.Width, 3);
    EXPECT_EQ(info.Height, 1);
    EXPECT_EQ(info.ColorKey, static_cast<int32_t>(0xFFFF00FFu));
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    // Only the exact key texel becomes 0; the near-match keeps its colour.
    EXPECT_EQ(info.Texture->Pixels(), (std::vector<uint32_t>{0, kGreen, 0xFEFF00FFu}));
    // Loading from a file adds nothing to the texture-memory counter here.
    EXPECT_EQ(UIState.TextureBytes, 0);
}

TEST_F(TextureFileTest, MissingFileShowsTheMessageThenFails) {
    auto box = std::make_shared<platform::FakeMessageBox>();
    // The fake box collects the text so it can be checked after the throw; it is uninstalled
    // before the assertions.
    platform::MessageBox::Install(box);
    EXPECT_THROW(LoadTextureFromFile("/nonexistent/pic.png", UIDevice, 0), D3DError);
    platform::MessageBox::Install(nullptr);
    ASSERT_EQ(box->Texts.size(), 1u);
    EXPECT_EQ(box->Texts[0].Text, "图片文件未找到！路径-/nonexistent/pic.png");
}

TEST_F(TextureFileTest, AccountingCountsLevelZeroBytesAndIgnoresEmptyTextures) {
    const TexturePtr t = SolidTexture(8, 4, kRed);
    AddTextureMemory(t);
    // Level 0 of an 8 × 4 texture at four bytes a texel is 128 bytes.
    EXPECT_EQ(UIState.TextureBytes, 8 * 4 * 4);
    // Null textures are ignored both ways, so the count is unchanged.
    AddTextureMemory(nullptr);
    SubTextureMemory(nullptr);
    EXPECT_EQ(UIState.TextureBytes, 8 * 4 * 4);
    SubTextureMemory(t);
    EXPECT_EQ(UIState.TextureBytes, 0);
}

}  // namespace
