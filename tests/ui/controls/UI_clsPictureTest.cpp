// The picture: its loaders and their defaults, the effect loaders, property
// side effects (position moving the effects, tints, caption texture), and
// the frame: effect order, fade, flash, path, caption, number text, a whole
// picture against a reference image and a steady frame allocating nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "support/EngineSupport.h"
#include "ui/controls/PictureFixture.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/core/AllocationCounter.h"

namespace {

constexpr int32_t kWhite = D3DColorARGB(255, 255, 255, 255);
constexpr uint32_t kSheet = 0xFF40A040u;

class PictureTest : public PictureFixture {
protected:
    // A 12 x 8 PNG in the test's folder.
    std::string PngFile() {
        const auto file = folder_ / "pic.png";
        std::vector<uint32_t> px(12 * 8, 0xFF112233u);
        EXPECT_TRUE(testing_support::WritePng(file, 12, 8, px));
        return file.string();
    }

    // ResTextures up to index 130: 71 the path dot, 72 the marker sheet,
    // 119..130 number glyphs 7 wide ("+" 9 wide), each its own colour.
    static void GlyphTable() {
        ResTextures.assign(131, TextureInfo{});
        auto put = [](int i, int w, int h) {
            ResTextures[static_cast<size_t>(i)].Texture = Solid(w, h, 0xFF000000u | static_cast<uint32_t>(i));
            ResTextures[static_cast<size_t>(i)].Width = w;
            ResTextures[static_cast<size_t>(i)].Height = h;
        };
        put(71, 3, 3);
        put(72, 63, 24);
        for (int i = 119; i <= 129; ++i) put(i, 7, 10);
        put(130, 9, 10);
    }

    // The entries of the glyphs drawn in a frame, with their x.
    static std::vector<std::pair<int, float>> Glyphs(const DeviceCallLog& log) {
        std::vector<std::pair<int, float>> out;
        for (const SpriteDrawCall& d : log.SpriteDraws) {
            for (int i = 119; i <= 130; ++i)
                if (d.Texture == ResTextures[static_cast<size_t>(i)].Texture) out.emplace_back(i, d.Translation.x);
        }
        return out;
    }

    testing_support::TempDir folder_;
};

}  // namespace

// ---- loading ----------------------------------------------------------------------------------------

TEST_F(PictureTest, LoadersSetSizePositionAndSource) {
    const std::string file = PngFile();
    std::string bytes = testing_support::ReadFileBytes(file);
    const std::vector<uint8_t> image(bytes.begin(), bytes.end());
    const TexturePtr atlas = Solid(32, 32, kSheet);
    struct Case {
        const char* what;
        std::function<void(UI_clsPicture&)> load;
        float width, height, left;  // Left was 7 before the load
        bool canmove;
        std::string path;
        float drawLeft;
    } cases[] = {
        {"file, own size", [&](UI_clsPicture& p) { p.LoadPicture(file); }, 12, 8, 7, false, file, 0},
        {"file, given size", [&](UI_clsPicture& p) { p.LoadPicture(file, 24, 16); }, 24, 16, 7, false, file, 0},
        {"bytes", [&](UI_clsPicture& p) { p.LoadPicInMemory(image, 12, 8); }, 12, 8, 0, true, "", 0},
        {"texture", [&](UI_clsPicture& p) { p.LoadFromTexture(atlas, 10, 6, 3, 2); }, 10, 6, 7, true, "kept", 3},
    };
    for (const Case& c : cases) {
        UI_clsPicture p;
        p.Left(7);
        p.PicturePath = "kept";
        c.load(p);
        EXPECT_TRUE(p.Visible) << c.what;
        ASSERT_TRUE(p.texture()) << c.what;
        EXPECT_EQ(p.Width(), c.width) << c.what;
        EXPECT_EQ(p.Height(), c.height) << c.what;
        EXPECT_EQ(p.OriginalWidth(), c.width) << c.what;
        EXPECT_EQ(p.DrawWidth, c.width) << c.what;
        EXPECT_EQ(p.Left(), c.left) << c.what;
        EXPECT_EQ(p.canmove, c.canmove) << c.what;
        EXPECT_EQ(p.PicturePath, c.path) << c.what;
        EXPECT_EQ(p.DrawLeft, c.drawLeft) << c.what;
        EXPECT_EQ(p.FontName(), "宋体") << c.what;
        EXPECT_EQ(p.AlphaColor(), kWhite) << c.what;
    }

    // A missing file changes nothing; bytes that are no image raise before anything changes.
    UI_clsPicture p;
    p.LoadPicture((folder_ / "missing.png").string());
    EXPECT_FALSE(p.Visible);
    EXPECT_FALSE(p.texture());
    EXPECT_ANY_THROW(p.LoadPicInMemory({1, 2, 3}, 4, 4));
    EXPECT_FALSE(p.Visible);
}

TEST_F(PictureTest, EffectLoadersCentreTheirAnimation) {
    GlyphTable();
    ResTextures[100].Texture = Solid(80, 20, kSheet);
    ResTextures[100].Width = 80;
    ResTextures[100].Height = 20;

    // On a 40 x 40 picture at (10, 20) the picture keeps its size and looks.
    UI_clsPicture p;
    Place(p, 40, 40, 10, 20);
    p.FontName("黑体");
    p.LoadEffectTextureEx(Solid(64, 16, kSheet), 16, 16, 64, 16, 4, 100, 0);
    ASSERT_TRUE(p.Effect());
    EXPECT_TRUE(p.ShowEffect());
    EXPECT_TRUE(p.Effect()->IsLoop);
    EXPECT_EQ(p.Effect()->Left(), 10 + 12);
    EXPECT_EQ(p.Effect()->Top(), 20 + 12);
    EXPECT_EQ(p.Width(), 40);
    EXPECT_EQ(p.FontName(), "黑体");

    // Effect1 from a texture and from the resource table; Effect runs on untouched.
    UI_clsAnimation* effect = p.Effect();
    p.LoadEffectTexture1(Solid(40, 10, kSheet), 10, 10, 40, 10, 4, 100, 0);
    EXPECT_EQ(p.Effect1()->Left(), 10 + 15);
    EXPECT_EQ(p.Effect(), effect);
    EXPECT_TRUE(effect->Playing());
    p.LoadEffectTextureFromRes(100, 20, 20, 4, 100);
    EXPECT_EQ(p.Effect1()->ResID(), 100);
    EXPECT_EQ(p.Effect1()->Top(), 20 + 10);
    UI_clsAnimation* effect1 = p.Effect1();
    p.LoadEffectTextureFromRes(131, 20, 20, 4, 100);  // above the table: nothing at all
    EXPECT_EQ(p.Effect1(), effect1);
    EXPECT_EQ(p.Effect1()->ResID(), 100);

    // The particle effect is centred by its own 64 x 64.
    p.LoadParticleEffect(7, 0, 0);
    EXPECT_EQ(p.Particle()->Left(), 10 - 12);
    EXPECT_EQ(p.Particle()->Top(), 20 - 12);
    EXPECT_EQ(engine::LiveParticleEffects(), 1);

    // A picture without a texture becomes visible at the frame size.
    UI_clsPicture bare;
    bare.LoadEffectTextureEx(Solid(64, 16, kSheet), 16, 12, 64, 16, 4, 100, 0);
    EXPECT_TRUE(bare.Visible);
    EXPECT_EQ(bare.Width(), 16);
    EXPECT_EQ(bare.Height(), 12);
    EXPECT_EQ(bare.Effect()->Left(), 0);

    // From a sheet file the bare picture also takes the frame as its source
    // size; engine frames wait, not started, whatever the show flag says.
    const auto sheet = folder_ / "sheet.png";
    ASSERT_TRUE(testing_support::WritePng(sheet, 40, 10, std::vector<uint32_t>(400, kSheet)));
    UI_clsPicture fromFile;
    fromFile.LoadEffectTexture(sheet.string(), 10, 10, 40, 10, 4, 100, 0);
    EXPECT_EQ(fromFile.OriginalWidth(), 10);
    EXPECT_EQ(Frame(fromFile).SpriteDraws.size(), 1u);
    UI_clsPicture engineFrames;
    engineFrames.LoadEffectTextureJE(2, 100, {Solid(6, 4, kSheet), Solid(6, 4, kSheet)}, {0, 0}, {0, 0}, {6, 6},
                                     {4, 4});
    EXPECT_TRUE(engineFrames.ShowEffect());
    EXPECT_EQ(engineFrames.Width(), 6);
    EXPECT_TRUE(Frame(engineFrames).SpriteDraws.empty());
}

// ---- properties -----------------------------------------------------------------------------------

TEST_F(PictureTest, LeftAndTopRoundAndMoveTheEffects) {
    UI_clsPicture p;
    Place(p, 20, 20, 0, 0);
    p.LoadEffectTextureEx(Solid(64, 16, kSheet), 16, 16, 64, 16, 4, 100, 0);  // at (2, 2)
    p.LoadParticleEffect(3, 0, 0);                                             // at (-22, -22)
    p.MoveEffect1(5, 6);
    struct Step {
        float set;
        float left;  // stored
        float effectLeft, effect1Left, particleLeft;
    } steps[] = {
        {10.5f, 10, 12, 15, -12},  // ties go to even
        {11.5f, 12, 14, 17, -10},
        {12.4f, 12, 14, 17, -10},  // the same rounded value moves nothing
        {-3, -3, -1, 2, -25},
    };
    for (const Step& s : steps) {
        p.Left(s.set);
        EXPECT_EQ(p.Left(), s.left) << s.set;
        EXPECT_EQ(p.Effect()->Left(), s.effectLeft) << s.set;
        EXPECT_EQ(p.Effect1()->Left(), s.effect1Left) << s.set;
        EXPECT_EQ(p.Particle()->Left(), s.particleLeft) << s.set;
    }
    p.Top(8);
    EXPECT_EQ(p.Effect()->Top(), 2 + 8);
    EXPECT_EQ(p.Effect1()->Top(), 6 + 8);

    // Outside 16 bits: overflow, nothing moved.
    try {
        p.Left(40000);
        FAIL() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
    EXPECT_EQ(p.Left(), -3);
    EXPECT_EQ(p.Effect()->Left(), -1);
}

TEST_F(PictureTest, PropertiesThatTint) {
    UI_clsPicture p;
    Place(p, 10, 10, 0, 0);
    struct Case {
        const char* what;
        std::function<void()> set;
        int32_t colour;
    } cases[] = {
        {"skill ready", [&] { p.SkillState(kSkillReady); }, D3DColorARGB(255, 153, 204, 255)},
        {"skill disabled", [&] { p.SkillState(kSkillDisabled); }, D3DColorARGB(255, 100, 100, 100)},
        {"skill 7 changes nothing", [&] { p.SkillState(7); }, D3DColorARGB(255, 100, 100, 100)},
        {"skill cooling", [&] { p.SkillState(kSkillCooling); }, kWhite},
        {"drop goods", [&] { p.isDropGoods(true); }, D3DColorARGB(255, 220, 220, 220)},
        {"drop goods off keeps the grey", [&] { p.isDropGoods(false); }, D3DColorARGB(255, 220, 220, 220)},
        {"flash unchanged", [&] { p.IsFlash(false); }, D3DColorARGB(255, 220, 220, 220)},
        {"flash on turns white first", [&] { p.IsFlash(true); }, kWhite},
        {"own colour", [&] { p.AlphaColor(D3DColorARGB(255, 1, 2, 3)); }, D3DColorARGB(255, 1, 2, 3)},
        {"flash off untinted", [&] { p.IsFlash(false); }, kWhite},
        {"transparency keeps the colour", [&] { p.SetTransparency(300, false); }, D3DColorARGB(44, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(p.AlphaColor(), c.colour) << c.what;
    }

    p.Width(0.4f);
    EXPECT_EQ(p.Width(), 1);
    p.fontcolor(D3DColorARGB(255, 9, 9, 9));  // takes the target alpha
    EXPECT_EQ(p.fontcolor(), D3DColorARGB(44, 9, 9, 9));
}

TEST_F(PictureTest, CaptionIsRenderedOnChangeAndSitsInTheCorner) {
    UI_clsPicture p;
    Place(p, 30, 20, 10, 10);
    p.text("ab");  // 10 x 10 in the fixed glyphs
    const int renders = glyphs_->Renders;
    p.text("ab");
    p.fontcolor(D3DColorARGB(255, 255, 0, 0));
    EXPECT_EQ(glyphs_->Renders, renders);
    p.fontSize(12);
    EXPECT_EQ(glyphs_->Renders, renders + 1);
    EXPECT_EQ(p.CaptionInfo().Width, 12);

    auto captionAt = [&] {
        for (const SpriteDrawCall& d : Frame(p).SpriteDraws)
            if (d.Texture == p.CaptionInfo().Texture) return d.Translation;
        return D3DVECTOR2{-1, -1};
    };
    EXPECT_EQ(captionAt().x, 10 + 30 - 12);
    EXPECT_EQ(captionAt().y, 10 + 20 - 12);
    p.TextTop(5);
    EXPECT_EQ(captionAt().x, 10);
    EXPECT_EQ(captionAt().y, 15);
    p.Visible = false;
    EXPECT_TRUE(Frame(p).SpriteDraws.empty());
}

// ---- the frame --------------------------------------------------------------------------------------

TEST_F(PictureTest, EffectLevelPutsTheEffectsOverOrUnder) {
    UI_clsPicture p;
    Place(p, 20, 20, 0, 0);
    Frame(p);
    EXPECT_FALSE(p.Effect());  // no effect flag: the slots stay untouched
    EXPECT_FALSE(p.Particle());

    p.LoadEffectTextureEx(Solid(64, 16, kSheet), 16, 16, 64, 16, 4, 100, 0);
    for (int16_t level : {0, 1}) {
        p.EffectLevel = level;
        const auto draws = Frame(p).SpriteDraws;
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[level == 0 ? 0 : 1].Texture, p.texture()) << level;
    }
}

TEST_F(PictureTest, FadeEndsExactlyOnItsTarget) {
    struct Case {
        int16_t from, to;
        int frames;  // steps until the alpha stands on the target
    } cases[] = {
        {255, 100, 31},
        {255, 254, 1},
        {0, 254, 51},
        {0, 255, 51},
        {3, 0, 1},
    };
    for (const Case& c : cases) {
        UI_clsPicture p;
        Place(p, 10, 10, 0, 0);
        p.AlphaColor(D3DColorARGB(255, 10, 20, 30));
        p.SetTransparency(c.from, false);
        p.SetTransparency(c.to, true);
        int frames = 0;
        int16_t last = c.from;
        while (p.FadeOn() && frames < 100) {
            clock_->Advance(25);
            Frame(p);
            const int16_t now = p.CurrentAlpha();
            EXPECT_LE(std::abs(now - last), 5) << c.from << " to " << c.to;
            EXPECT_TRUE(now >= 0 && now <= 255);
            if (now != last) ++frames;
            last = now;
        }
        EXPECT_EQ(p.CurrentAlpha(), c.to) << c.from << " to " << c.to;
        EXPECT_EQ(frames, c.frames) << c.from << " to " << c.to;
        EXPECT_EQ(p.AlphaColor(), D3DColorARGB(c.to, 10, 20, 30));
        EXPECT_EQ(Frame(p).SpriteDraws.at(0).Color, static_cast<D3DCOLOR>(D3DColorARGB(c.to, 10, 20, 30)));
    }

    // Steps wait 2 ms; a fade to the current target does nothing.
    UI_clsPicture p;
    Place(p, 10, 10, 0, 0);
    p.SetTransparency(100, true);
    clock_->Advance(1);
    Frame(p);
    EXPECT_EQ(p.CurrentAlpha(), 255);
    clock_->Advance(1);
    Frame(p);
    EXPECT_EQ(p.CurrentAlpha(), 250);
    p.FadeEffect(100);
    clock_->Advance(2);
    Frame(p);
    EXPECT_EQ(p.CurrentAlpha(), 245);
}

TEST_F(PictureTest, FlashPulsesBetweenWhiteAndRed) {
    UI_clsPicture p;
    Place(p, 10, 10, 0, 0);
    p.IsFlash(true);
    auto green = [&] { return (p.AlphaColor() >> 8) & 0xFF; };
    clock_->Advance(24);
    Frame(p);
    EXPECT_EQ(green(), 255);
    std::vector<int32_t> seen;  // green after each 25 ms step
    for (int step = 1; step <= 30; ++step) {
        clock_->Advance(25);
        const D3DCOLOR drawn = Frame(p).SpriteDraws.at(0).Color;
        EXPECT_EQ(drawn, static_cast<D3DCOLOR>(seen.empty() ? kWhite : D3DColorARGB(255, 255, seen.back(), seen.back())));
        seen.push_back(green());
        EXPECT_EQ(p.AlphaColor() & 0xFF, green());
        EXPECT_EQ((p.AlphaColor() >> 16) & 0xFF, 255);
    }
    EXPECT_EQ(seen[0], 255);  // first step up: stays white, turns
    EXPECT_EQ(seen[1], 245);
    EXPECT_EQ(seen[25], 5);
    EXPECT_EQ(seen[26], 0);   // full red, turns
    EXPECT_EQ(seen[27], 10);
}

TEST_F(PictureTest, NumberTextTypesOutHoldsAndClears) {
    GlyphTable();
    UI_clsPicture p;
    Place(p, 40, 20, 10, 10);
    p.TextLeft(2);
    p.TextTop(3);
    p.ShowTextEx("+120", 150);
    // The frame in which a character is added still draws the one before.
    using Drawn = std::vector<std::pair<int, float>>;
    const Drawn all{{130, 12}, {120, 21}, {121, 25}, {129, 29}};
    for (size_t shown = 1; shown <= 4; ++shown) {
        const Drawn typed(all.begin(), all.begin() + static_cast<long>(shown));
        EXPECT_EQ(Glyphs(Frame(p)), typed);
        clock_->Advance(100);  // not more than 100 ms yet
        Frame(p);
        EXPECT_EQ(p.CountShown(), static_cast<int16_t>(shown));
        clock_->Advance(1);
        Frame(p);
    }
    EXPECT_TRUE(p.CountDone());
    EXPECT_EQ(p.CountShown(), 4);
    clock_->Advance(49);  // 150 ms since the last character: still held
    EXPECT_EQ(Glyphs(Frame(p)).size(), 4u);
    clock_->Advance(1);
    EXPECT_EQ(Glyphs(Frame(p)).size(), 4u);  // drawn, then cleared
    EXPECT_EQ(p.CountText(), "");
    EXPECT_TRUE(Glyphs(Frame(p)).empty());

    // One character is typed out at once and cleared after its hold.
    p.ShowTextEx("7", 50);
    EXPECT_TRUE(p.CountDone());
    for (int i = 0; i < 5; ++i) {
        clock_->Advance(10);
        EXPECT_EQ(Glyphs(Frame(p)), (std::vector<std::pair<int, float>>{{126, 12}}));
        EXPECT_EQ(p.CountShown(), 1);
    }
    clock_->Advance(1);
    Frame(p);
    EXPECT_EQ(p.CountText(), "");

    // A table without the glyphs still types and clears; a letter draws entry 119.
    p.ShowTextEx("a?", 0);
    EXPECT_EQ(Glyphs(Frame(p)), (std::vector<std::pair<int, float>>{{119, 12}}));
    ResTextures.resize(100);
    clock_->Advance(101);
    Frame(p);
    EXPECT_TRUE(p.CountDone());
    clock_->Advance(1);
    Frame(p);
    EXPECT_EQ(p.CountText(), "");
}

TEST_F(PictureTest, PathDrawsInnerDotsAndTheMarker) {
    GlyphTable();
    UI_clsPicture p;
    Place(p, 10, 10, 5, 6);
    struct Case {
        size_t points;
        std::vector<float> dotsX;  // offsets of the dots drawn
    } cases[] = {
        {2, {}},
        {12, {1, 3, 5, 7, 9}},
        {25, {1, 4, 7, 10, 13, 16, 19, 22}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> xs, ys;
        for (size_t i = 0; i < c.points; ++i) {
            xs.push_back(static_cast<int32_t>(i));
            ys.push_back(20);
        }
        p.DrawPointList(xs, ys);
        std::vector<float> dots;
        bool marker = false;
        for (const SpriteDrawCall& d : Frame(p).SpriteDraws) {
            if (d.Texture == ResTextures[71].Texture) dots.push_back(d.Translation.x - 5);
            if (d.Texture == ResTextures[72].Texture) {
                marker = true;
                EXPECT_EQ(d.Translation.x, 5 + static_cast<float>(c.points - 1));
                EXPECT_EQ(d.Translation.y, 6 + 20 - 16);
                EXPECT_EQ(d.Src.right - d.Src.left, 21);
            }
        }
        EXPECT_EQ(dots, c.dotsX) << c.points;
        EXPECT_TRUE(marker) << c.points;
    }
    p.ClearPointPath();
    EXPECT_EQ(Frame(p).SpriteDraws.size(), 1u);  // the picture alone

    try {
        p.DrawPointList({1, 2, 3}, {1, 2});
        FAIL() << "posY shorter than posX";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrSubscript);
    }
}

TEST_F(PictureTest, WholePictureMatchesItsReference) {
    // A 16 x 16 texture of four coloured quarters, drawn twice the size at
    // (8, 8), its caption in the corner and the cooldown sweep half way.
    TexturePtr quarters = Solid(16, 16, 0xFFC03030u);
    auto& px = quarters->MutablePixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px[static_cast<size_t>(y * 16 + x)] = x < 8 ? (y < 8 ? 0xFFC03030u : 0xFF30C030u)
                                                        : (y < 8 ? 0xFF3030C0u : 0xFFC0C030u);
    UI_clsPicture p;
    p.LoadFromTexture(quarters, 16, 16);
    p.Left(8);
    p.Top(8);
    p.Width(32);
    p.Height(32);
    p.text("ab");
    p.UseSkill(0, 3600, true, 1790);  // the first frame stands at 180 degrees
    DrawFrame([&] { p.Render(); });
    EXPECT_DOUBLE_EQ(p.CoolAngle(), 180);
    EXPECT_TRUE(MatchesReference("picture_scaled_caption_sweep", 2));
}

TEST_F(PictureTest, SteadyFrameAllocatesNothing) {
    GlyphTable();
    UI_clsPicture p;
    Place(p, 20, 20, 4, 4);
    p.text("ab");
    p.LoadEffectTextureEx(Solid(64, 16, kSheet), 16, 16, 64, 16, 4, 100, 0);
    p.DrawPointList({0, 5, 10, 15}, {0, 5, 10, 15});
    p.ShowTextEx("12", 100000);
    p.IsFlash(true);
    p.UseSkill(0, 100000, true, 0);
    auto frame = [&] {
        clock_->Advance(30);
        DrawFrame([&] {
            p.MouseIn(10, 10);
            p.Render();
        });
    };
    for (int i = 0; i < 5; ++i) frame();  // the number text is typed out
    const long before = AllocationCount();
    frame();
    EXPECT_EQ(AllocationCount() - before, 0);
}
