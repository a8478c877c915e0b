// The picture and the pointer: the state codes, the pick by texel alpha on a
// scaled, offset and turned picture, dragging with the effects; the cooldown
// sweep's triangles and phases; the kept tooltip texture and its release;
// Delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/PictureFixture.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/richtext/UI_clsToolTip.h"

namespace {

constexpr uint32_t kSheet = 0xFF40A040u;
constexpr uint32_t kOpaque = 0xFF804020u;

class PictureInputTest : public PictureFixture {};

struct Vec {
    float x, y;
    bool operator==(const Vec&) const = default;
};

std::vector<Vec> Corners(const CoolSector& s) { return {{s[0].X, s[0].Y}, {s[1].X, s[1].Y}, {s[2].X, s[2].Y}}; }

// Where the sweep's triangles (one-primitive strips in the sweep's colour) are among the device calls.
std::vector<size_t> SweepCalls(const DeviceCallLog& log) {
    const std::string triangle = "DrawPrimitiveUP(5,1," + std::to_string(D3DColorARGB(150, 0, 0, 0)) + ")";
    std::vector<size_t> at;
    for (size_t i = 0; i < log.Calls.size(); ++i)
        if (log.Calls[i] == triangle) at.push_back(i);
    return at;
}

}  // namespace

// ---- state codes and the drag -------------------------------------------------------------------------

TEST_F(PictureInputTest, CodesFollowTheButtonAndTheRectangle) {
    UI_clsPicture p;
    Place(p, 20, 10, 10, 10);
    p.canmove = false;
    struct Case {
        int32_t x, y;
        bool click, down, dbl;
        int16_t type;
        int32_t code;
    } cases[] = {
        {15, 15, false, false, false, 0, kPictureOver},
        {10, 10, false, false, false, 0, kPictureOver},  // edges are inside
        {30, 20, false, false, false, 0, kPictureOver},
        {31, 20, false, false, false, 0, kPictureOutside},
        {15, 15, false, true, false, 0, kPictureHeld},
        {15, 15, true, true, false, 0, kPictureClick},
        {15, 15, false, false, true, 0, kPictureDoubleClick},
        {15, 15, true, false, false, kPictureHoverOnly, kPictureOver},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.MouseIn(c.x, c.y, c.click, c.down, c.dbl, c.type), c.code) << c.x << "," << c.y;
    }

    // Hover-only never arms a drag.
    UI_clsPicture fresh;
    Place(fresh, 20, 10, 10, 10);
    fresh.MouseIn(15, 15, false, true, false, kPictureHoverOnly);
    EXPECT_FALSE(fresh.Armed());

    // Hidden: nothing, unless picked while the toolkit renders.
    p.Visible = false;
    EXPECT_EQ(p.MouseIn(15, 15), kPictureOutside);
    p.IsPick = true;
    EXPECT_EQ(p.MouseIn(15, 15), kPictureOver);
    UIRenderFlag = 0;
    EXPECT_EQ(p.MouseIn(15, 15), kPictureOutside);
    UIRenderFlag = -1;

    // A click outside the picture on its effect reports 99 while the effect is shown.
    UI_clsPicture e;
    Place(e, 10, 10, 30, 30);
    e.LoadEffectTextureEx(Solid(160, 40, kSheet), 40, 40, 160, 40, 4, 100, 0);  // (15..55, 15..55)
    EXPECT_EQ(e.MouseIn(20, 20, true, false, false), kPictureEffectClick);
    EXPECT_EQ(e.MouseIn(20, 20, false, false, false), kPictureOutside);
    e.ShowEffect(false);
    EXPECT_EQ(e.MouseIn(20, 20, true, false, false), kPictureOutside);
}

TEST_F(PictureInputTest, DragMovesThePictureWithItsEffects) {
    struct Case {
        const char* what;
        bool canmove, dropGoods;
        float moved;
    } cases[] = {
        {"movable", true, false, 30},
        {"fixed", false, false, 0},
        {"dropped goods", true, true, 0},
    };
    for (const Case& c : cases) {
        UI_clsPicture p;
        Place(p, 20, 20, 10, 10);
        p.LoadEffectTextureEx(Solid(64, 16, kSheet), 16, 16, 64, 16, 4, 100, 0);  // at (12, 12)
        p.LoadParticleEffect(5, 0, 0);                                             // at (-12, -12)
        p.canmove = c.canmove;
        p.isDropGoods(c.dropGoods);
        EXPECT_EQ(p.MouseIn(15, 15, false, true, false), kPictureHeld) << c.what;
        for (int x = 20; x <= 45; x += 5)  // the pointer leaves the rectangle on the way
            EXPECT_EQ(p.MouseIn(x, 15, false, true, false), c.moved != 0 || x <= 30 ? kPictureHeld : kPictureOutside)
                << c.what << " at " << x;
        EXPECT_EQ(p.MouseIn(45, 15, true, false, false), c.moved != 0 ? kPictureClick : kPictureOutside) << c.what;
        EXPECT_EQ(p.Left(), 10 + c.moved) << c.what;
        EXPECT_EQ(p.Top(), 10) << c.what;
        EXPECT_EQ(p.Effect()->Left(), 12 + c.moved) << c.what;
        EXPECT_EQ(p.Particle()->Left(), -12 + c.moved) << c.what;
        EXPECT_EQ(p.Effect()->Top(), 12) << c.what;
        // Released: further moves leave it.
        p.MouseIn(60, 15, false, false, false);
        EXPECT_EQ(p.Left(), 10 + c.moved) << c.what;
    }
}

// ---- the pick by texel alpha -----------------------------------------------------------------------------

TEST_F(PictureInputTest, PickReadsTheTexelUnderThePointer) {
    // A 16 x 16 atlas, transparent but for the picture's 4 x 4 part at (8, 4):
    // opaque except texel (1, 2) of the part. Drawn twice the size at (20, 30).
    TexturePtr atlas = Solid(16, 16, 0);
    auto& px = atlas->MutablePixels();
    for (int y = 4; y < 8; ++y)
        for (int x = 8; x < 12; ++x) px[static_cast<size_t>(y * 16 + x)] = (x == 9 && y == 6) ? 0x00FFFFFFu : kOpaque;
    UI_clsPicture p;
    p.LoadFromTexture(atlas, 4, 4, 8, 4);
    p.Left(20);
    p.Top(30);
    p.Width(8);
    p.Height(8);
    p.IsPick = true;
    struct Case {
        int32_t x, y;
        int32_t code;
    } cases[] = {
        {20, 30, kPictureOver},     // texel (0, 0) of the part
        {27, 37, kPictureOver},     // texel (3, 3): the last drawn pixel
        {22, 34, kPictureOutside},  // texel (1, 2)
        {23, 35, kPictureOutside},  // the same texel, scaled
        {24, 34, kPictureOver},     // its right neighbour
        {22, 33, kPictureOver},     // the texel above it
        {28, 34, kPictureOutside},  // the right edge: inside the rectangle, past the drawn pixels
        {25, 38, kPictureOutside},  // the bottom edge
    };
    for (const Case& c : cases) EXPECT_EQ(p.MouseIn(c.x, c.y), c.code) << c.x << "," << c.y;

    // Turned half round about its centre, texel (1, 2) appears at pixels (24..25, 32..33).
    p.SetRotationCenter(4, 4);
    p.angle = 180;
    EXPECT_EQ(p.MouseIn(24, 32), kPictureOutside);
    EXPECT_EQ(p.MouseIn(22, 34), kPictureOver);

    // A format without alpha is opaque wherever the picture is drawn.
    TexturePtr plain = D3DXCreateTexture(UIDevice, 4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED);
    UI_clsPicture q;
    q.LoadFromTexture(plain, 4, 4);
    q.IsPick = true;
    EXPECT_EQ(q.MouseIn(1, 1), kPictureOver);
    EXPECT_EQ(q.MouseIn(4, 1), kPictureOutside);
}

TEST_F(PictureInputTest, PickStaysInsideATextureSmallerThanTheCallersSize) {
    TexturePtr small = Solid(8, 8, kOpaque);
    UI_clsPicture p;
    p.LoadFromTexture(small, 16, 16);  // the caller's size is twice the texture's
    p.IsPick = true;
    EXPECT_EQ(p.MouseIn(7, 7), kPictureOver);
    EXPECT_EQ(p.MouseIn(7, 12), kPictureOutside);
    EXPECT_EQ(p.MouseIn(12, 3), kPictureOutside);
    EXPECT_EQ(p.TexelCache().size(), 8u * 8u * 4u + 1u);

    // A new load copies the new texels at the next test.
    TexturePtr clear = Solid(8, 8, 0);
    p.LoadFromTexture(clear, 8, 8);
    EXPECT_EQ(p.MouseIn(3, 3), kPictureOutside);

    // A texture that cannot be locked fails the test and is tried again later.
    p.LoadFromTexture(small, 8, 8);
    D3DLOCKED_RECT locked{};
    small->LockRect(0, locked, nullptr, 0);
    EXPECT_ANY_THROW(p.MouseIn(3, 3));
    EXPECT_EQ(p.TexelCache().size(), 1u);
    small->UnlockRect(0);
    EXPECT_EQ(p.MouseIn(3, 3), kPictureOver);
}

// ---- cooldown -----------------------------------------------------------------------------------------------

TEST_F(PictureInputTest, CooldownSweepShrinksClockwise) {
    // The rectangle (10, 20, 40 x 20), centre (30, 30); each sector when still dark.
    const std::vector<Vec> full[8] = {
        {{30, 20}, {50, 20}, {30, 30}}, {{50, 20}, {50, 30}, {30, 30}}, {{30, 30}, {50, 30}, {50, 40}},
        {{30, 30}, {50, 40}, {30, 40}}, {{30, 30}, {30, 40}, {10, 40}}, {{10, 30}, {30, 30}, {10, 40}},
        {{10, 20}, {30, 30}, {10, 30}}, {{10, 20}, {30, 20}, {30, 30}},
    };
    const std::vector<Vec> empty{{0, 0}, {0, 0}, {0, 0}};
    UI_clsPicture p;
    Place(p, 40, 20, 10, 20);
    p.UseSkill(0, 3600, true, 0);  // 10 ms a degree
    struct Step {
        int64_t advance;
        double angle;
        int swept;  // sectors already empty
        std::vector<Vec> partial;  // the first dark sector, when it is partly swept
    } steps[] = {
        {0, 1, 0, {{30 + 40.0f / 90, 20}, {50, 20}, {30, 30}}},
        {890, 90, 2, {}},
        {225, 112.5, 2, {{30, 30}, {50, 35}, {50, 40}}},
        {675, 180, 4, {}},
        {1800, 360, 8, {}},
    };
    for (const Step& s : steps) {
        clock_->Advance(s.advance);
        const DeviceCallLog log = Frame(p);
        ASSERT_DOUBLE_EQ(p.CoolAngle(), s.angle);
        for (int k = 0; k < 8; ++k) {
            const CoolSector& sector = p.CoolSectors()[static_cast<size_t>(k)];
            std::vector<Vec> expected = k < s.swept ? empty : full[k];
            if (k == s.swept && !s.partial.empty()) expected = s.partial;
            const std::vector<Vec> got = Corners(sector);
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_NEAR(got[i].x, expected[i].x, 1e-4) << s.angle << " sector " << k << " vertex " << i;
                EXPECT_NEAR(got[i].y, expected[i].y, 1e-4) << s.angle << " sector " << k << " vertex " << i;
                EXPECT_EQ(sector[i].Color, D3DColorARGB(150, 0, 0, 0));
            }
        }
        // Eight untextured triangles drawn after the picture.
        const std::vector<size_t> sweep = SweepCalls(log);
        ASSERT_EQ(sweep.size(), 8u) << s.angle;
        EXPECT_EQ(log.Calls.at(sweep[0] - 1), "SetTexture(0,0)");
        EXPECT_LT(log.SpriteDraws.at(0).CallIndex, sweep[0]);
    }
    EXPECT_FALSE(p.SkillActive());
    EXPECT_EQ(p.SkillState(), kSkillIdle);

    // Over the frame: the picture's left half under the dark sweep at 180 degrees.
    UI_clsPicture q;
    Place(q, 40, 20, 10, 20, 0xFFFFFFFFu);
    q.UseSkill(0, 3600, true, 1790);
    DrawFrame([&] { q.Render(); });
    EXPECT_TRUE(Near(UIDevice->ReadPixel(15, 30), Over(0x96000000u, 0xFFFFFFFFu), 2));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(45, 30), 0xFFFFFFFFu, 0));
}

TEST_F(PictureInputTest, CooldownPhasesAndRestarts) {
    // Cast 360 ms then cooling 720 ms for an own skill; a foreign one shows the cast only.
    struct Case {
        bool own;
        std::vector<int16_t> states;  // after frames at 0, 200, 361, 700, 1081 ms
    } cases[] = {
        {true, {kSkillCasting, kSkillCasting, kSkillCooling, kSkillCooling, kSkillIdle}},
        {false, {kSkillCasting, kSkillCasting, kSkillIdle, kSkillIdle, kSkillIdle}},
    };
    for (const Case& c : cases) {
        UI_clsPicture p;
        Place(p, 10, 10, 0, 0);
        const int64_t start = clock_->Millis();
        p.UseSkill(360, 720, c.own, 0);
        size_t i = 0;
        for (int64_t at : {0, 200, 361, 700, 1081}) {
            clock_->Set(start + at);
            Frame(p);
            EXPECT_EQ(p.SkillState(), c.states[i++]) << c.own << " at " << at;
        }
        EXPECT_FALSE(p.SkillActive());
    }

    // Nothing for a cooling time of 0 or a negative elapsed time; a shorter
    // cooling than the remaining one is ignored, a longer one restarts the clock.
    UI_clsPicture p;
    Place(p, 10, 10, 0, 0);
    p.UseSkill(0, 0, true, 0);
    p.UseSkill(0, 500, true, -1);
    EXPECT_FALSE(p.SkillActive());
    p.UseSkill(0, 3600, true, 0);
    Frame(p);
    clock_->Advance(1000);
    Frame(p);
    EXPECT_EQ(p.SK_ElapseTime(), 1010);
    p.UseSkill(0, 2000, true, 0);  // 2590 remain
    EXPECT_EQ(p.SK_CoolingTime(), 3600);
    p.UseSkill(0, 3000, true, 0);
    EXPECT_EQ(p.SK_CoolingTime(), 3000);
    clock_->Advance(10);
    Frame(p);
    EXPECT_NEAR(p.CoolAngle(), 1, 1e-9);  // started over, one degree in

    // A hidden picture keeps the clock going without drawing; SkillState 0 stops it.
    p.Visible = false;
    clock_->Advance(300);
    EXPECT_TRUE(SweepCalls(Frame(p)).empty());
    EXPECT_NEAR(p.CoolAngle(), 37, 1e-4);
    p.SkillState(kSkillIdle);
    EXPECT_FALSE(p.SkillActive());
}

// ---- tooltip texture and Delete --------------------------------------------------------------------------

TEST_F(PictureInputTest, TipTextureIsKeptShownAndReleasedAfterTwoMinutes) {
    UI_clsToolTip tip;
    tip.Create();
    UI_clsPicture p;
    p.SetTooltip("ab", tip);
    ASSERT_TRUE(p.tipTexture());
    EXPECT_EQ(p.tooltiptext, "ab");
    EXPECT_EQ(p.TooltipWidth, tip.Width());
    EXPECT_GT(p.TooltipHeight, 0);
    const TexturePtr kept = p.tipTexture();

    // The panel lays out something else; the same text again shows the kept texture.
    tip.text("other text");
    const int renders = glyphs_->Renders;
    p.SetTooltip("ab", tip);
    EXPECT_EQ(glyphs_->Renders, renders);
    EXPECT_EQ(tip.TipTexture(), kept);
    EXPECT_TRUE(tip.TipTextureMode());

    // Unused for 120000 ms it goes; one use restarts the count. The count
    // runs across the point where a 32-bit millisecond clock wraps.
    clock_->Set((int64_t{1} << 32) - 100000);
    p.CheckAutoRelease(false);
    clock_->Advance(60000);
    p.CheckAutoRelease(true);
    p.CheckAutoRelease(false);
    clock_->Advance(119999);
    p.CheckAutoRelease(false);
    EXPECT_TRUE(p.tipTexture());
    EXPECT_FALSE(p.TipReleased());
    clock_->Advance(1);
    p.CheckAutoRelease(false);
    EXPECT_FALSE(p.tipTexture());
    EXPECT_TRUE(p.TipReleased());

    // The next call with the same text lays it out again.
    p.SetTooltip("ab", tip);
    EXPECT_GT(glyphs_->Renders, renders);
    EXPECT_TRUE(p.tipTexture());

    // Another picture takes the texture over; its own last text stays, so it builds its own next time.
    UI_clsPicture other;
    other.SetTipTexture(p);
    EXPECT_EQ(other.tipTexture(), p.tipTexture());
    EXPECT_EQ(other.tooltiptext, "ab");
    EXPECT_EQ(other.LastTipText(), "");
}

TEST_F(PictureInputTest, DeleteReleasesTexturesAndSpriteEffects) {
    UIState.LogOn = true;
    UI_clsPicture p;
    Place(p, 16, 16, 0, 0);
    p.text("ab");
    p.LoadEffectTextureEx(Solid(64, 16, kSheet), 16, 16, 64, 16, 4, 100, 0);
    p.LoadParticleEffect(4, 0, 0);
    p.DrawPointList({0, 1, 2}, {0, 1, 2});
    EXPECT_GT(UIState.TextureBytes, 0);
    p.Delete();
    EXPECT_EQ(UIState.TextureBytes, 0);
    EXPECT_FALSE(p.texture());
    EXPECT_FALSE(p.CaptionInfo().Texture);
    EXPECT_FALSE(p.Effect());
    EXPECT_FALSE(p.Effect1());
    EXPECT_EQ(engine::LiveParticleEffects(), 1);  // the particle stays with the picture
    EXPECT_EQ(p.PathPoints().size(), 1u);
    EXPECT_EQ(p.Width(), 16);  // properties stay
    EXPECT_TRUE(Frame(p).SpriteDraws.empty());

    // Loading again makes it usable.
    Place(p, 8, 8, 0, 0);
    EXPECT_EQ(Frame(p).SpriteDraws.size(), 1u);
}
