// Pixel probes of the device stand-in on an off-screen target.
//
// Sections: sprites | pre-transformed quads | textures | windowed device
#include "engine/D3D8.h"

#include <FreeImage.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/EngineSupport.h"
#include "support/TempDir.h"

namespace {

// Every fixture test clears the 64 × 48 target to this colour, so a pixel still equal to it was
// not drawn. Its channels are R 0x20, G 0x40, B 0x60 (32, 64, 96), and the blend expectations
// below are worked from these.
constexpr uint32_t kBackground = 0xFF204060u;

// Packs 8-bit channels as D3DColorARGB does and returns them as a plain 32-bit value, so they
// compare directly with ReadPixel results.
uint32_t Argb(int a, int r, int g, int b) { return static_cast<uint32_t>(D3DColorARGB(a, r, g, b)); }

// Colours match when every channel is within tol.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tol = 3) {
    // Walks the four 8-bit channels, blue at shift 0 up to alpha at shift 24, and fails on the
    // first one off by more than tol. The message shows both whole colours in hex.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tol) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "got %08X, expected %08X", actual, expected);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// Each test gets a fresh off-screen device and a sprite made from it. When a test moves to another
// device it swaps dev and sprite together, since a sprite is created for one device.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 64 × 48 keeps probe coordinates small. The clear makes the whole target kBackground
        // before any draw.
        dev = Direct3DDevice8::CreateOffscreen(64, 48);
        ASSERT_TRUE(dev);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        sprite = D3DXCreateSprite(dev);
    }

    // The frame set-up the toolkit makes every frame.
    void BeginToolkitFrame() {
        // The scene is opened first because the quad tests end with EndScene, and EndScene throws
        // when no scene is open (see DrawPrimitiveRefusesVerticesItCannotRead).
        dev->BeginScene();
        dev->SetVertexShader(D3DFVF_TLVERTEX);
        // With source-alpha blending and texture × diffuse for both colour and alpha, a quad's
        // result is texel × vertex colour blended over the target. Tests switch ALPHABLENDENABLE
        // off afterwards to check plain replacement.
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, -1);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    }

    // Fills a w × h A8R8G8B8 texture from texel(x, y). Each row is addressed through the lock's
    // Pitch rather than assuming 4 × w bytes per row.
    TexturePtr MakeTexture(int w, int h, const std::function<uint32_t(int, int)>& texel) {
        TexturePtr t = D3DXCreateTexture(dev, w, h, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        D3DLOCKED_RECT lr;
        t->LockRect(0, lr, nullptr, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<char*>(lr.pBits) + y * lr.Pitch)[x] = texel(x, y);
        t->UnlockRect(0);
        return t;
    }

    // Draws through the sprite with an optional source rectangle, scale, rotation centre and
    // angle. In the rotation tests, position plus centre gives the pivot on the target: (20, 20) +
    // (4, 2) = (24, 22).
    void Draw(const TexturePtr& t, float x, float y, D3DCOLOR tint = 0xFFFFFFFFu, const RECT* src = nullptr,
              D3DVECTOR2 scale = {1, 1}, D3DVECTOR2 centre = {0, 0}, float rotation = 0) {
        D3DVECTOR2 pos{x, y};
        sprite->Draw(t, src, &scale, &centre, rotation, &pos, tint);
    }

    uint32_t At(int x, int y) { return dev->ReadPixel(x, y); }

    DevicePtr dev;
    SpritePtr sprite;
};

// ---- sprites ----------------------------------------------------------------------

TEST_F(DeviceTest, TintedSpriteCoversExactlyItsRectangleOverTheBackground) {
    // Left half orange-ish, right half white; tint halves the red channel.
    auto tex = MakeTexture(8, 8, [](int x, int) { return x < 4 ? Argb(255, 200, 100, 50) : 0xFFFFFFFFu; });
    // Texel × tint is taken per channel over 255, so red becomes 200 × 128 / 255 ≈ 100 and the
    // other channels are kept by 255. The white half becomes the tint itself, (128, 255, 255).
    Draw(tex, 10, 10, Argb(255, 128, 255, 255));
    EXPECT_TRUE(Near(At(10, 10), Argb(255, 100, 100, 50)));
    EXPECT_TRUE(Near(At(13, 17), Argb(255, 100, 100, 50)));
    EXPECT_TRUE(Near(At(14, 10), Argb(255, 128, 255, 255)));
    EXPECT_TRUE(Near(At(17, 17), Argb(255, 128, 255, 255)));
    // Probes one pixel past each edge of the 8 × 8 sprite, which covers 10..17, plus one far
    // pixel; all must be untouched.
    for (auto [x, y] : {std::pair{9, 10}, {18, 10}, {10, 9}, {10, 18}, {30, 30}})
        EXPECT_EQ(At(x, y), kBackground) << x << "," << y;
}

// Each expectation is texel × tint with alpha a, blended as src × a + background × (1 − a). For a
// = 128/255: red 128 + 32 × 0.498 ≈ 143.9 (0x8F within tolerance), green 128 + 64 × 0.498 ≈ 159.9,
// blue 128 + 96 × 0.498 ≈ 175.8. For a = 64/255: red 64 + 32 × 0.749 ≈ 88 = 0x58. The target stays
// opaque in every case.
TEST_F(DeviceTest, SpritesBlendBySourceAlphaOfTexelTimesTint) {
    struct Case {
        uint32_t texel, tint, expected;
    } cases[] = {
        {Argb(128, 255, 255, 255), 0xFFFFFFFFu, Argb(255, 0x8F, 0x9F, 0xAF)},  // half-transparent white texel
        {0xFFFFFFFFu, Argb(64, 255, 255, 255), Argb(255, 0x58, 0x70, 0x88)},   // quarter-opaque tint
        {Argb(0, 255, 0, 0), 0xFFFFFFFFu, kBackground},                        // transparent texel
        {0xFF00FF00u, 0xFFFFFFFFu, 0xFF00FF00u},                               // opaque texel replaces
    };
    // Each case draws a 4 × 4 sprite 8 pixels right of the last, so cases never overlap and pixel
    // (x + 1, 1) lies inside the current one.
    int x = 0;
    for (const Case& c : cases) {
        auto tex = MakeTexture(4, 4, [&](int, int) { return c.texel; });
        Draw(tex, static_cast<float>(x), 0, c.tint);
        EXPECT_TRUE(Near(At(x + 1, 1), c.expected)) << "case at x=" << x;
        x += 8;
    }
}

TEST_F(DeviceTest, ScaledSpriteGrowsFromItsTopLeftCorner) {
    // 2 × 2 texture of four colours, scaled 3 × 2.
    const uint32_t q[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    auto tex = MakeTexture(2, 2, [&](int x, int y) { return q[y * 2 + x]; });
    // Each texel becomes a 3 × 2 block: column 0 covers x 20..22, column 1 x 23..25, row 0 y
    // 10..11 and row 1 y 12..13. The sprite therefore ends before x 26 and y 14.
    Draw(tex, 20, 10, 0xFFFFFFFFu, nullptr, {3, 2});
    EXPECT_EQ(At(20, 10), q[0]);
    EXPECT_EQ(At(22, 11), q[0]);
    EXPECT_EQ(At(23, 10), q[1]);
    EXPECT_EQ(At(25, 11), q[1]);
    EXPECT_EQ(At(20, 12), q[2]);
    EXPECT_EQ(At(25, 13), q[3]);
    EXPECT_EQ(At(26, 10), kBackground);
    EXPECT_EQ(At(20, 14), kBackground);
}

TEST_F(DeviceTest, RotatedSpriteTurnsClockwiseAboutItsCentre) {
    // 8 × 4: red left half, green right half, turned 90 degrees about (4, 2).
    auto tex = MakeTexture(8, 4, [](int x, int y) { return x + y == 0 ? 0xFFFFFFFFu : x < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    // The pivot is (20, 20) + (4, 2) = (24, 22). The 8-wide, 4-high sprite turned a quarter
    // clockwise spans 4 columns around x 24 and 8 rows around y 22.
    Draw(tex, 20, 20, 0xFFFFFFFFu, nullptr, {1, 1}, {4, 2}, 3.1415926f / 2);
    // Now 4 wide and 8 high at x 22..25, y 18..25; the left end points up.
    EXPECT_EQ(At(25, 18), 0xFFFFFFFFu);  // texel (0, 0) in the top-right corner
    // Because the left end points up, texel columns 0..3 fill rows 18..21 (red) and columns 4..7
    // fill rows 22..25 (green).
    EXPECT_EQ(At(22, 21), 0xFFFF0000u);
    EXPECT_EQ(At(22, 22), 0xFF00FF00u);
    EXPECT_EQ(At(25, 25), 0xFF00FF00u);
    for (auto [x, y] : {std::pair{21, 22}, {26, 22}, {23, 17}, {23, 26}, {20, 20}, {27, 21}})
        EXPECT_EQ(At(x, y), kBackground) << x << "," << y;
}

TEST_F(DeviceTest, SourceRectangleIsClippedToTheTextureInPlace) {
    auto tex = MakeTexture(8, 8, [](int x, int y) { return Argb(255, x * 30, y * 30, 0); });
    // The 0..20 rectangle is cut to the 8 × 8 texture in place, so the sprite covers 5..12 and
    // pixel (12, 12) shows texel (7, 7) = (7 × 30, 7 × 30, 0).
    RECT big{0, 0, 20, 20};
    Draw(tex, 5, 5, 0xFFFFFFFFu, &big);
    EXPECT_EQ(At(12, 12), Argb(255, 210, 210, 0));
    EXPECT_EQ(At(13, 12), kBackground);
    EXPECT_EQ(At(12, 13), kBackground);

    // Starting inside: texels 4..7 land at 30..33, nothing beyond.
    RECT tail{4, 4, 40, 40};
    Draw(tex, 30, 30, 0xFFFFFFFFu, &tail);
    // Texel (4, 4) lands at the draw position: 4 × 30 = 120 in red and green.
    EXPECT_EQ(At(30, 30), Argb(255, 120, 120, 0));
    EXPECT_EQ(At(33, 33), Argb(255, 210, 210, 0));
    EXPECT_EQ(At(34, 30), kBackground);

    // Wholly outside: nothing is drawn and nothing fails.
    RECT outside{10, 10, 20, 20};
    // A rectangle starting at texel 10, beyond the 8-texel texture, clips to nothing; the call
    // returns without drawing.
    EXPECT_NO_THROW(Draw(tex, 40, 5, 0xFFFFFFFFu, &outside));
    EXPECT_EQ(At(40, 5), kBackground);
    // A null texture throws, unlike an empty source rectangle.
    EXPECT_THROW(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0xFFFFFFFFu), D3DError);
}

// On the software target sprites are written straight into its pixels: texel
// × tint and source-alpha blending rounded to the nearest level.
TEST_F(DeviceTest, OneTextureDrawnWithChangingTintsAndTexels) {
    auto tex = MakeTexture(4, 2, [](int, int) { return Argb(255, 200, 100, 50); });
    const D3DCOLOR halfRed = Argb(255, 128, 255, 255), noBlue = Argb(255, 255, 255, 0);
    Draw(tex, 0, 0, halfRed);
    Draw(tex, 8, 0, noBlue);
    Draw(tex, 16, 0);
    // A tint change between draws of one texture applies to each draw. Half red gives 200 × 128 /
    // 255 ≈ 100, noBlue gives 50 × 0 = 0, and the default white leaves the texel unchanged.
    EXPECT_EQ(At(3, 1), Argb(255, 100, 100, 50));
    EXPECT_EQ(At(8, 0), Argb(255, 200, 100, 0));
    EXPECT_EQ(At(19, 1), Argb(255, 200, 100, 50));

    // New texels show under either tint at the next draw.
    D3DLOCKED_RECT lr;
    tex->LockRect(0, lr, nullptr, 0);
    // Eight consecutive writes fill both 4-texel rows only because the pitch is 16 bytes, 4 ×
    // width, as the texture test shows for width 5.
    for (int i = 0; i < 8; ++i) static_cast<uint32_t*>(lr.pBits)[i] = Argb(255, 10, 20, 30);
    // While locked the texture is not drawn.
    Draw(tex, 24, 0, halfRed);
    EXPECT_EQ(At(24, 0), kBackground);
    tex->UnlockRect(0);
    Draw(tex, 0, 0, halfRed);
    Draw(tex, 8, 0, noBlue);
    // The new texels show without recreating the texture: 10 × 128 / 255 ≈ 5 red under half red,
    // and blue 30 becomes 0 under noBlue.
    EXPECT_EQ(At(0, 0), Argb(255, 5, 20, 30));
    EXPECT_EQ(At(11, 1), Argb(255, 10, 20, 0));
}

TEST_F(DeviceTest, EveryPixelOfARowBlendsAlike) {
    // Seven texels: pixels are blended four at a time and the rest one by one;
    // both must give the same rounded result.
    auto tex = MakeTexture(7, 1, [](int, int) { return Argb(200, 240, 120, 60); });
    // Alpha is 200 × 128 / 255 ≈ 100 and green 120 × 128 / 255 ≈ 60. Blended at 100/255 over the
    // background: red 240 × 0.392 + 32 × 0.608 ≈ 113.6 → 114, green 60 × 0.392 + 64 × 0.608 ≈ 62.4
    // → 62, blue 60 × 0.392 + 96 × 0.608 ≈ 81.9 → 82.
    Draw(tex, 1, 5, Argb(128, 255, 128, 255));  // texel × tint = (100; 240, 60, 60)
    for (int x = 1; x < 8; ++x) EXPECT_EQ(At(x, 5), Argb(255, 114, 62, 82)) << x;
    EXPECT_EQ(At(0, 5), kBackground);
    EXPECT_EQ(At(8, 5), kBackground);
}

TEST_F(DeviceTest, SpriteTurnedByAnOddAngleSamplesAtPixelCentres) {
    // Quadrants red, green / blue, white turned 45 degrees clockwise about the
    // middle: red points up, green right, blue left, white down. The tint
    // halves the blue channel.
    auto tex = MakeTexture(8, 8, [](int x, int y) {
        return y < 4 ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 4 ? 0xFF0000FFu : 0xFFFFFFFFu);
    });
    const D3DCOLOR tint = Argb(255, 255, 255, 128);
    const float quarterTurn = 3.1415926f / 4;
    // The pivot is (20, 20) + (4, 4) = (24, 24). Each quadrant becomes a corner of a diamond.
    Draw(tex, 20, 20, tint, nullptr, {1, 1}, {4, 4}, quarterTurn);  // middle at (24, 24)
    EXPECT_EQ(At(24, 19), 0xFFFF0000u);
    EXPECT_EQ(At(24, 21), 0xFFFF0000u);
    EXPECT_EQ(At(27, 24), 0xFF00FF00u);
    // The blue quadrant under a tint whose blue is 128 gives 255 × 128 / 255 = 128 blue.
    EXPECT_EQ(At(21, 24), Argb(255, 0, 0, 128));
    EXPECT_EQ(At(24, 28), Argb(255, 255, 255, 128));
    // Outside the diamond |dx| + |dy| <= 4 sqrt 2 around the middle.
    for (auto [x, y] : {std::pair{24, 18}, {20, 20}, {27, 20}, {30, 24}, {17, 24}, {24, 30}})
        EXPECT_EQ(At(x, y), kBackground) << x << "," << y;

    // Turned sprites reaching past the target's edges keep the part inside.
    Draw(tex, -4, -4, 0xFFFFFFFFu, nullptr, {1, 1}, {4, 4}, quarterTurn);  // middle at (0, 0)
    // With the pivot at (0, 0), only the lower-right quarter of the diamond lies on the target:
    // white below the pivot, green to its right.
    EXPECT_EQ(At(0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(2, 0), 0xFF00FF00u);
    // With the pivot at (64, 48), just past the bottom-right corner, only the upper (red) and left
    // (blue) parts land inside.
    Draw(tex, 60, 44, 0xFFFFFFFFu, nullptr, {1, 1}, {4, 4}, quarterTurn);  // middle at (64, 48)
    EXPECT_EQ(At(63, 46), 0xFFFF0000u);
    EXPECT_EQ(At(61, 47), 0xFF0000FFu);
}

// ---- pre-transformed quads ------------------------------------------------------------

// Four vertices in the window layout's order: left-bottom, left-top, right-bottom, right-top.
std::vector<D3DTLVERTEX> RectQuad(float l, float t, float w, float h, float u, float v, D3DCOLOR c = 0xFFFFFFFFu) {
    // Fields run sx, sy, sz, rhw, colour, specular, tu, tv. The left edge has tu 0 and the right
    // tu u; the top has tv 0 and the bottom tv v. So u and v are the texture coordinates at the
    // far edges.
    return {{l, t + h, 0, 1, c, 0, 0, v}, {l, t, 0, 1, c, 0, 0, 0}, {l + w, t + h, 0, 1, c, 0, u, v},
            {l + w, t, 0, 1, c, 0, u, 0}};
}

TEST_F(DeviceTest, WrapAddressedQuadRepeatsTheTextureTexelForTexel) {
    // 4 × 4 texture repeated across 16 × 4 pixels with far-edge coordinates (W + 1) / w.
    auto texel = [](int x, int y) { return Argb(255, 40 + x * 60, 40 + y * 60, 90); };
    auto tex = MakeTexture(4, 4, texel);
    BeginToolkitFrame();
    dev->SetTexture(0, tex);
    // u of 17/4 spans 17 texel widths over 16 pixels, and v of 5/4 spans 5 over 4 rows. The test
    // still expects exact repetition with period 4.
    auto quad = RectQuad(2, 3, 16, 4, 17.0f / 4, 5.0f / 4);
    // Two strip triangles over the four RectQuad vertices cover the whole rectangle.
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(D3DTLVERTEX));
    dev->EndScene();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 16; ++i) ASSERT_EQ(At(2 + i, 3 + j), texel(i % 4, j)) << "pixel " << i << "," << j;
    for (auto [x, y] : {std::pair{1, 3}, {18, 3}, {2, 2}, {2, 7}}) EXPECT_EQ(At(x, y), kBackground) << x << "," << y;
}

TEST_F(DeviceTest, TurnedQuadDrawsItsTextureTurned) {
    // Left half red, right half green, turned -90 degrees about the quad's centre
    // (as the scroll bars turn their faces): the left half ends up at the bottom.
    auto tex = MakeTexture(4, 4, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF00FF00u; });
    BeginToolkitFrame();
    dev->SetTexture(0, tex);
    auto quad = RectQuad(10, 10, 16, 16, 1, 1);
    for (auto& v : quad) {
        // Maps each vertex (x, y) about (18, 18) to (18 + (y − 18), 18 − (x − 18)). The left-top
        // corner (10, 10) goes to (10, 26) and the right-top (26, 10) to (10, 10). The texture's
        // left edge (u 0) thus ends on the bottom side and its right edge on the top.
        float px = v.sx - 18, py = v.sy - 18;
        v.sx = 18 + py;
        v.sy = 18 - px;
    }
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(D3DTLVERTEX));
    dev->EndScene();
    for (int x = 10; x < 26; ++x) {
        // Rows 10..17 take the green right half and rows 18..25 the red left half.
        EXPECT_EQ(At(x, 17), 0xFF00FF00u) << x;
        EXPECT_EQ(At(x, 18), 0xFFFF0000u) << x;
    }
    EXPECT_EQ(At(18, 10), 0xFF00FF00u);
    EXPECT_EQ(At(18, 25), 0xFFFF0000u);
    // The turned quad keeps the 10..25 extent, so 27 is outside on either axis.
    EXPECT_EQ(At(18, 27), kBackground);
    EXPECT_EQ(At(27, 18), kBackground);
}

TEST_F(DeviceTest, ClampAddressingStretchesTheEdgeTexel) {
    auto tex = MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    BeginToolkitFrame();
    // Only U is clamped: coordinates past 1 repeat the last texel instead of wrapping.
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTexture(0, tex);
    // u runs 0..4 over 8 pixels and reaches 1 at pixel 2. Texels 0 and 1 fill pixels 0 and 1, and
    // clamping stretches texel 1 (blue) over pixels 2..7.
    auto quad = RectQuad(0, 0, 8, 2, 4.0f, 1.0f);  // texture occupies the first 2 pixels
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(D3DTLVERTEX));
    dev->EndScene();
    EXPECT_EQ(At(0, 0), 0xFFFF0000u);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(At(x, 1), 0xFF0000FFu) << x;
    EXPECT_EQ(At(8, 0), kBackground);
}

TEST_F(DeviceTest, UntexturedQuadInterpolatesVertexColours) {
    BeginToolkitFrame();
    // With no texture bound, the quad's colour comes from its vertex colours alone.
    dev->SetTexture(0, nullptr);
    // Corners top-left red, top-right green, bottom-left blue, bottom-right white.
    D3DTLVERTEX v[4] = {{0, 0, 0, 1, 0xFFFF0000u, 0, 0, 0},
                        {32, 0, 0, 1, 0xFF00FF00u, 0, 1, 0},
                        {0, 32, 0, 1, 0xFF0000FFu, 0, 0, 1},
                        {32, 32, 0, 1, 0xFFFFFFFFu, 0, 1, 1}};
    // The order here is top-left, top-right, bottom-left, bottom-right, which a strip also draws
    // as the full square.
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(D3DTLVERTEX));
    dev->EndScene();
    // Renderers sample colours up to half a pixel apart: allow 10 per channel.
    EXPECT_TRUE(Near(At(0, 0), 0xFFFF0000u, 10));
    // Edge midpoints mix two corners equally: red and green at x 16 give about (128, 128, 0).
    EXPECT_TRUE(Near(At(16, 0), Argb(255, 128, 128, 0), 10));
    EXPECT_TRUE(Near(At(0, 16), Argb(255, 128, 0, 128), 10));
    EXPECT_TRUE(Near(At(31, 31), Argb(255, 239, 247, 247), 10));
    // Colours interpolate within each strip triangle, not across the square. (8, 16) lies in the
    // top-left triangle with weights red 0.25, green 0.25, blue 0.5, giving (64, 64, 128).
    EXPECT_TRUE(Near(At(8, 16), Argb(255, 64, 64, 128), 10));
    EXPECT_EQ(At(32, 0), kBackground);
    EXPECT_EQ(At(0, 32), kBackground);
}

TEST_F(DeviceTest, BlendStatesDecideWhetherQuadAlphaBlends) {
    const D3DCOLOR halfRed = Argb(128, 255, 0, 0);
    BeginToolkitFrame();
    dev->SetTexture(0, nullptr);
    auto blended = RectQuad(0, 0, 4, 4, 1, 1, halfRed);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, blended.data(), sizeof(D3DTLVERTEX));
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    auto replaced = RectQuad(8, 0, 4, 4, 1, 1, halfRed);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, replaced.data(), sizeof(D3DTLVERTEX));
    dev->EndScene();
    // Blended at 128/255: red 255 × 0.502 + 32 × 0.498 ≈ 144, green 64 × 0.498 ≈ 32 (0x20), blue
    // 96 × 0.498 ≈ 48 (0x30). With blending off the colour is written as is, alpha 128 included.
    EXPECT_TRUE(Near(At(1, 1), Argb(255, 0x8F, 0x20, 0x30)));
    EXPECT_TRUE(Near(At(9, 1), halfRed));
}

TEST_F(DeviceTest, DrawPrimitiveRefusesVerticesItCannotRead) {
    BeginToolkitFrame();
    auto quad = RectQuad(0, 0, 4, 4, 1, 1);
    // A 20-byte stride is shorter than one D3DTLVERTEX; the tests otherwise pass 32.
    EXPECT_THROW(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), 20), D3DError);
    EXPECT_THROW(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, 32), D3DError);
    dev->SetVertexShader(0);
    // After SetVertexShader(0) no vertex format is set, so even valid vertices are refused.
    EXPECT_THROW(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), 32), D3DError);
    dev->EndScene();
    // The first EndScene closes the scene BeginToolkitFrame opened; the second has none to close.
    EXPECT_THROW(dev->EndScene(), D3DError);
}

TEST_F(DeviceTest, DirectDrawingKeepsOrderWithRendererDrawing) {
    // A window's software renderer queues its commands, the off-screen one runs
    // them at once: pixels written directly must land between them in order.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // The fixture's dev and sprite point at each target in turn and are restored afterwards, so
    // Draw, MakeTexture and At act on the current one.
    DevicePtr offscreen = dev, windowed = Direct3DDevice8::CreateWindowed(window);
    ASSERT_TRUE(windowed);
    for (const DevicePtr& target : {offscreen, windowed}) {
        SCOPED_TRACE(target == windowed ? "windowed" : "off-screen");
        dev = target;
        // A fresh sprite is made per device, since a sprite is created for one device.
        sprite = D3DXCreateSprite(dev);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        BeginToolkitFrame();
        dev->SetTexture(0, nullptr);
        auto red = RectQuad(0, 0, 16, 16, 1, 1, 0xFFFF0000u);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, red.data(), sizeof(D3DTLVERTEX));
        // Steps run in this order: red quad 0..15, green sprite 4..7, blue quad 6..9, then a clear
        // of 12..13. Each later step must cover the earlier ones where they overlap, whether the
        // device queues its work or runs it at once.
        Draw(MakeTexture(4, 4, [](int, int) { return 0xFF00FF00u; }), 4, 4);
        auto blue = RectQuad(6, 6, 4, 4, 1, 1, 0xFF0000FFu);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, blue.data(), sizeof(D3DTLVERTEX));
        RECT cleared{12, 12, 14, 14};
        dev->Clear(1, &cleared, D3DCLEAR_TARGET, 0xFF445566u, 1.0f, 0);
        dev->EndScene();
        EXPECT_EQ(At(1, 1), 0xFFFF0000u);
        EXPECT_EQ(At(4, 4), 0xFF00FF00u);
        // (5, 5) stays green because the blue quad starts at 6; (7, 7) is blue because blue was
        // drawn after the sprite.
        EXPECT_EQ(At(5, 5), 0xFF00FF00u);
        EXPECT_EQ(At(7, 7), 0xFF0000FFu);
        EXPECT_EQ(At(12, 12), 0xFF445566u);
        EXPECT_EQ(At(13, 13), 0xFF445566u);
        // The clear rectangle excludes its right and bottom edges, so (14, 14) keeps the red quad,
        // which itself ends before 16.
        EXPECT_EQ(At(14, 14), 0xFFFF0000u);
        EXPECT_EQ(At(16, 16), kBackground);
    }
    // The fixture returns to the off-screen device, and the windowed device is released before its
    // window is destroyed.
    dev = offscreen;
    sprite = D3DXCreateSprite(dev);
    windowed.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // Blending off: a textured quad's texels replace the target, alpha included.
    BeginToolkitFrame();
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    const uint32_t half = Argb(128, 10, 20, 30);
    dev->SetTexture(0, MakeTexture(2, 2, [&](int, int) { return half; }));
    auto replaced = RectQuad(30, 30, 2, 2, 1, 1);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, replaced.data(), sizeof(D3DTLVERTEX));
    dev->EndScene();
    // With blending off, the texel with alpha 128 lands unchanged, alpha included, instead of
    // mixing with the background.
    EXPECT_EQ(At(31, 31), half);
    EXPECT_EQ(At(32, 31), kBackground);
}

// ---- textures ----------------------------------------------------------------------------

TEST_F(DeviceTest, LockedTexelsRoundTripAndRedrawAfterUnlock) {
    TexturePtr t = D3DXCreateTexture(dev, 5, 3, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, d);
    EXPECT_EQ(d.Width, 5);
    EXPECT_EQ(d.Height, 3);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    // 5 × 3 texels × 4 bytes = 60; the pitch below is 5 × 4 = 20, so rows carry no padding.
    EXPECT_EQ(d.Size, 60);

    auto surf = t->GetSurfaceLevel(0);
    D3DLOCKED_RECT lr;
    surf->LockRect(lr, nullptr, 0);
    EXPECT_EQ(lr.Pitch, 20);
    // The level is already locked through its surface, so a lock through the texture is refused.
    EXPECT_THROW(t->LockRect(0, lr, nullptr, 0), D3DError);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            reinterpret_cast<uint32_t*>(static_cast<char*>(lr.pBits) + y * lr.Pitch)[x] = Argb(255, x * 50, y * 100, 7);
    surf->UnlockRect();
    // An unlock with no lock outstanding throws.
    EXPECT_THROW(surf->UnlockRect(), D3DError);

    // A rectangle lock starts at its corner and reads what was written.
    RECT r{2, 1, 4, 3};
    // The rectangle lock's pBits points at texel (2, 1), whose value is (2 × 50, 1 × 100, 7).
    t->LockRect(0, lr, &r, 0);
    EXPECT_EQ(*static_cast<uint32_t*>(lr.pBits), Argb(255, 100, 100, 7));
    *static_cast<uint32_t*>(lr.pBits) = 0xFFFFFFFFu;
    t->UnlockRect(0);

    Draw(t, 40, 40);
    // Drawn at (40, 40), pixel (44, 42) shows texel (4, 2) = (200, 200, 7), and (42, 41) shows the
    // texel set to white through the rectangle lock.
    EXPECT_EQ(At(44, 42), Argb(255, 200, 200, 7));
    EXPECT_EQ(At(42, 41), 0xFFFFFFFFu);

    // Changing the texels after a draw shows at the next draw.
    t->LockRect(0, lr, nullptr, 0);
    static_cast<uint32_t*>(lr.pBits)[0] = 0xFF123456u;
    t->UnlockRect(0);
    Draw(t, 40, 40);
    EXPECT_EQ(At(40, 40), 0xFF123456u);

    // Only level 0 exists, even though the texture was created with a level count of 0. A zero
    // width is refused at creation.
    EXPECT_THROW(t->GetLevelDesc(1, d), D3DError);
    EXPECT_THROW(t->GetSurfaceLevel(1), D3DError);
    EXPECT_THROW(D3DXCreateTexture(dev, 0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3DError);
}

// Writes a PNG whose pixels are given top row first; alpha is kept when withAlpha.
void WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& px, bool withAlpha) {
    // FreeImage stores rows bottom-up, hence scan line h − 1 − y for row y from the top. The
    // 24-bit form drops alpha.
    FIBITMAP* dib = FreeImage_Allocate(w, h, withAlpha ? 32 : 24);
    ASSERT_NE(dib, nullptr);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t c = px[y * w + x];
            BYTE* p = line + x * (withAlpha ? 4 : 3);
            // FI_RGBA_* give FreeImage's byte order within a pixel, so the ARGB value is split
            // channel by channel.
            p[FI_RGBA_RED] = static_cast<BYTE>(c >> 16);
            p[FI_RGBA_GREEN] = static_cast<BYTE>(c >> 8);
            p[FI_RGBA_BLUE] = static_cast<BYTE>(c);
            if (withAlpha) p[FI_RGBA_ALPHA] = static_cast<BYTE>(c >> 24);
        }
    }
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib, path.c_str(), PNG_DEFAULT));
    FreeImage_Unload(dib);
}

TEST_F(DeviceTest, ColourKeyMakesExactMatchesTransparentBlack) {
    testing_support::TempDir dir;
    const uint32_t M = 0xFFFF00FFu, A = 0xFF102030u, B = 0xFFFE00FFu;  // B is one step off magenta
    // 3 × 2, top row first: M A B / A M A.
    std::vector<uint32_t> px = {M, A, B, A, M, A};
    std::string opaque = (dir / "keyed.png").string();
    WritePng(opaque, 3, 2, px, false);

    D3DXIMAGE_INFO info;
    // With D3DX_DEFAULT sizes the texture keeps the file's 3 × 2, and colour key M is applied
    // while loading.
    TexturePtr t = D3DXCreateTextureFromFileEx(dev, opaque, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, M, &info, nullptr);
    EXPECT_EQ(info.Width, 3);
    EXPECT_EQ(info.Height, 2);
    ASSERT_EQ(t->Width(), 3);  // no power-of-two rounding
    ASSERT_EQ(t->Height(), 2);
    // Only exact M texels become 0; B, one step off, and A stay as they were.
    EXPECT_EQ(t->Pixels(), (std::vector<uint32_t>{0, A, B, A, 0, A}));

    // Key compares all 32 bits: half-transparent magenta is not the opaque key.
    std::string alpha = (dir / "alpha.png").string();
    WritePng(alpha, 2, 1, {M, 0x80FF00FFu}, true);
    t = D3DXCreateTextureFromFileEx(dev, alpha, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                    D3DX_FILTER_NONE, D3DX_FILTER_NONE, M, nullptr, nullptr);
    // The opaque magenta texel is keyed. The one with alpha 0x80 differs in its top byte and is
    // kept.
    EXPECT_EQ(t->Pixels(), (std::vector<uint32_t>{0, 0x80FF00FFu}));

    // A keyed texel shows the background when drawn.
    t = D3DXCreateTextureFromFileEx(dev, opaque, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                    D3DX_FILTER_NONE, D3DX_FILTER_NONE, M, nullptr, nullptr);
    Draw(t, 0, 0);
    // The keyed texel has alpha 0, so blending leaves the background showing.
    EXPECT_EQ(At(0, 0), kBackground);
    EXPECT_EQ(At(1, 0), A);

    // A missing file throws rather than yielding an empty texture.
    EXPECT_THROW(D3DXCreateTextureFromFileEx(dev, (dir / "missing.png").string(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, M,
                                             nullptr, nullptr),
                 D3DError);
}

TEST_F(DeviceTest, GivenSizeCropsOrPadsWithoutScaling) {
    testing_support::TempDir dir;
    std::vector<uint32_t> px;
    for (int i = 0; i < 12; ++i) px.push_back(Argb(255, i * 20, 0, 0));  // 4 × 3
    std::string path = (dir / "img.png").string();
    WritePng(path, 4, 3, px, false);
    std::string bytes = testing_support::ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty());

    // 6 × 2 from memory: rows 0 and 1, the two extra columns transparent black.
    TexturePtr t = D3DXCreateTextureFromFileInMemoryEx(dev, bytes.data(), bytes.size(), 6, 2, 1, 0,
                                                       D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                       D3DX_FILTER_NONE, 0, nullptr, nullptr);
    // In row-major 6 × 2, each row takes the image's four texels and then two zeros. The image's
    // third row (px 8..11) is dropped, and nothing is scaled.
    std::vector<uint32_t> want = {px[0], px[1], px[2], px[3], 0, 0, px[4], px[5], px[6], px[7], 0, 0};
    EXPECT_EQ(t->Pixels(), want);
    // Seven bytes that form no image throw.
    EXPECT_THROW(D3DXCreateTextureFromFileInMemoryEx(dev, "garbage", 7, 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                                     D3DPOOL_MANAGED, 1, 1, 0, nullptr, nullptr),
                 D3DError);
}

TEST_F(DeviceTest, FrameSavesAsPngWithTheTargetPixels) {
    testing_support::TempDir dir;
    auto tex = MakeTexture(2, 2, [](int, int) { return 0xFF11AA55u; });
    Draw(tex, 3, 4);
    std::string path = (dir / "frame.png").string();
    // Present writes the frame to this path as a PNG.
    dev->SetFrameDumpPath(path);
    dev->Present(nullptr, nullptr, 0, nullptr);
    FIBITMAP* dib = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(dib), 64u);
    EXPECT_EQ(FreeImage_GetHeight(dib), 48u);
    RGBQUAD q;
    // FreeImage counts rows from the bottom, so target row 4 is PNG row 48 − 1 − 4 = 43. Pixel (3,
    // 4) is the sprite's first texel.
    ASSERT_TRUE(FreeImage_GetPixelColor(dib, 3, 48 - 1 - 4, &q));
    EXPECT_EQ(q.rgbRed, 0x11);
    EXPECT_EQ(q.rgbGreen, 0xAA);
    EXPECT_EQ(q.rgbBlue, 0x55);
    FreeImage_Unload(dib);
}

// ---- windowed device ------------------------------------------------------------------

// The back buffer keeps its size and fills the window, whatever size the window
// has now, so pointer positions scaled by back buffer / window size hit what is drawn.
TEST(WindowedDevice, BackBufferIsStretchedOntoTheWindowAtEverySize) {
    testing_support::HiddenWindow window(512, 364);
    ASSERT_NE(window.Window(), nullptr);
    // The window is 512 × 364 and the back buffer 1024 × 728; the device reports the back buffer's
    // size.
    DevicePtr dev = Direct3DDevice8::CreateWindowed(window.Window(), 1024, 728);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->Width(), 1024);
    EXPECT_EQ(dev->Height(), 728);

    const uint32_t red = 0xFFFF0000u, black = 0xFF000000u;
    // The left half of the back buffer is red and the right half black.
    const RECT leftHalf{0, 0, 512, 728};
    auto frame = [&] {
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, black, 1.0f, 0);
        dev->Clear(1, &leftHalf, D3DCLEAR_TARGET, red, 1.0f, 0);
        dev->EndScene();
    };
    struct Case {
        int w, h;
    } sizes[] = {{512, 364}, {1024, 728}, {1280, 900}};
    for (const auto& c : sizes) {
        SDL_SetWindowSize(window.Window(), c.w, c.h);
        frame();
        int32_t ow = 0, oh = 0;
        dev->OutputSize(ow, oh);
        ASSERT_EQ(ow, c.w);
        ASSERT_EQ(oh, c.h);
        // ReadPixel addresses the window's output here. Two pixels either side of its middle
        // straddle the red/black border at every size only if the 1024-wide buffer is stretched
        // across the whole window.
        EXPECT_EQ(dev->ReadPixel(c.w / 2 - 2, c.h / 2), red) << c.w;
        EXPECT_EQ(dev->ReadPixel(c.w / 2 + 2, c.h / 2), black) << c.w;
        // ReadPixels returns one value per output pixel, not per back buffer pixel.
        EXPECT_EQ(dev->ReadPixels().size(), size_t(c.w) * c.h) << c.w;
    }
}

}  // namespace
