// The skinned window: backgrounds from a generated skin and from image files
// probed on the off-screen target, the hit-test codes, the alpha-tested press
// and the drag, fades under the fake clock, caption lines, the idle release
// with its rebuild, and panels pasted into the background.
//
// Sections: background and drawing | hit test and drag | fade | caption lines |
//           idle release and rebuild | pasting panels
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SkinBitmaps.h"
#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "platform/Clock.h"
#include "support/EngineSupport.h"
#include "support/FrameCompare.h"
#include "support/TempDir.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_clsForm.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"

using skin_test::MakeBitmap;
using skin_test::PixelAt;
using skin_test::Solid;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// Opaque, distinct colour of each of the nine slots.
uint32_t SlotColour(int k) {
    return 0xFF000000u | static_cast<uint32_t>((k + 1) * 25) << 16 | static_cast<uint32_t>((k + 1) * 11) << 8 |
           static_cast<uint32_t>(200 - k * 19);
}

// The top edge's columns: column 0 in one colour, 1 and 2 in another, so repeats show.
constexpr uint32_t kEdgeA = 0xFFF0F0F0u, kEdgeB = 0xFF102030u;

void SetPiece(SkinStyle& s, int slot, engine::FiBitmap piece) {
    s.Width[slot] = static_cast<int16_t>(piece.Width());
    s.Height[slot] = static_cast<int16_t>(piece.Height());
    s.Piece[slot] = std::move(piece);
}

// Nine pieces: corners 4 x 4, top and bottom edges 3 x 4, sides 4 x 3, centre 3 x 3.
void NinePieces(SkinStyle& s, const std::string& name, const std::array<uint32_t, 9>& colours,
                const std::array<std::pair<int, int>, 9>& sizes) {
    s.Name = name;
    for (int k = 0; k < 9; ++k) SetPiece(s, k, Solid(sizes[k].first, sizes[k].second, colours[k]));
}

constexpr std::array<std::pair<int, int>, 9> kFrameSizes = {
    {{4, 4}, {3, 4}, {4, 4}, {4, 3}, {3, 3}, {4, 3}, {4, 4}, {3, 4}, {4, 4}}};

// Red, green and blue each within tol of the expected colour's.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(g - w) > tol)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

// All four bytes within tol (bitmap pixels, where alpha matters too).
::testing::AssertionResult NearArgb(uint32_t got, uint32_t want, int tol) {
    auto r = Near(got, want, tol);
    const int ga = static_cast<int>(got >> 24), wa = static_cast<int>(want >> 24);
    if (r && std::abs(ga - wa) > tol)
        return ::testing::AssertionFailure() << std::hex << "alpha of 0x" << got << ", want 0x" << want;
    return r;
}

// The source-alpha blend of one pixel over another, as the alpha paste does it.
uint32_t Blend(uint32_t src, uint32_t dst) {
    BlendRow(reinterpret_cast<uint8_t*>(&dst), reinterpret_cast<const uint8_t*>(&src), 1);
    return dst;
}

TexturePtr MakeTexture(int w, int h, const std::function<uint32_t(int, int)>& argb) {
    TexturePtr t = D3DXCreateTexture(UIDevice, w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->MutablePixels()[static_cast<size_t>(y * w + x)] = argb(x, y);
    return t;
}

// The off-screen target after one frame in which the window renders.
void DrawFrame(UI_clsForm& form) {
    UIDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 0, 0);
    objUIInit.BeginRender();
    form.Render();
    objUIInit.EndRender();
}

// A toolkit on the off-screen target with a fake clock and one generated skin "T":
//   Forms 1 "F"     nine pieces in the slot colours, top edge striped;
//   Forms 2 "Bar"   three pieces 6 high (4, 3, 4 wide);
//   Forms 3 "Flat"  one 40 x 30 piece;
//   Others 1 "P"    three pieces 4 high, opaque;
//   Others 2 "Glass" nine translucent pieces (corners 3 x 3, edges 2 x 3 / 3 x 2, centre 2 x 2);
//   Others 3 "GlassBar" three translucent pieces 4 high (3, 4, 3 wide).
class FormTest : public ToolkitFixture {
protected:
    static constexpr uint32_t kPanel = 0xFF20C040u;
    static constexpr uint32_t kFlat = 0xFF204060u;
    static uint32_t Glass(int k) { return 0x80000000u | (SlotColour(k) & 0x00FFFFFFu); }

    void SetUp() override {
        ToolkitFixture::SetUp();
        clock_ = std::make_shared<platform::FakeClock>(5000);
        platform::Clock::Install(clock_);
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = "T";

        std::array<uint32_t, 9> colours{};
        for (int k = 0; k < 9; ++k) colours[k] = SlotColour(k);
        NinePieces(skin.Forms[1], "F", colours, kFrameSizes);
        SetPiece(skin.Forms[1], 1, MakeBitmap(3, 4, [](int x, int) { return x == 0 ? kEdgeA : kEdgeB; }));

        skin.Forms[2].Name = "Bar";
        SetPiece(skin.Forms[2], 0, Solid(4, 6, SlotColour(0)));
        SetPiece(skin.Forms[2], 1, Solid(3, 6, SlotColour(1)));
        SetPiece(skin.Forms[2], 2, Solid(4, 6, SlotColour(2)));

        skin.Forms[3].Name = "Flat";
        SetPiece(skin.Forms[3], 0, Solid(40, 30, kFlat));

        skin.Others[1].Name = "P";
        for (int k = 0; k < 3; ++k) SetPiece(skin.Others[1], k, Solid(k == 1 ? 3 : 2, 4, kPanel));

        std::array<uint32_t, 9> glass{};
        for (int k = 0; k < 9; ++k) glass[k] = Glass(k);
        NinePieces(skin.Others[2], "Glass", glass,
                   {{{3, 3}, {2, 3}, {3, 3}, {3, 2}, {2, 2}, {3, 2}, {3, 3}, {2, 3}, {3, 3}}});

        skin.Others[3].Name = "GlassBar";
        for (int k = 0; k < 3; ++k) SetPiece(skin.Others[3], k, Solid(k == 1 ? 4 : 3, 4, Glass(k)));
    }
    void TearDown() override {
        UnLoadSkin();
        platform::Clock::Install(nullptr);
        ToolkitFixture::TearDown();
    }

    // A window made the way the hall makes it: Create with no files, then a skin.
    std::unique_ptr<UI_clsForm> SkinnedWindow(const std::string& style, int w, int h, int left, int top) {
        auto form = std::make_unique<UI_clsForm>();
        form->Create("", "", "", "", "", "", "", "", "", static_cast<int32_t>(0xFFFF00FFu));
        form->CreateFromSkin("T", style, w, h);
        form->Left(left);
        form->Top(top);
        return form;
    }

    std::shared_ptr<platform::FakeClock> clock_;
};

}  // namespace

// ---- background and drawing ------------------------------------------------------------------

TEST_F(FormTest, SkinnedBackgroundShowsCornersRepeatedEdgesAndCentre) {
    auto form = SkinnedWindow("F", 40, 30, 10, 12);
    ASSERT_NE(form->PendingDib(), nullptr);
    EXPECT_EQ(form->Picture(), "UseSkin");
    EXPECT_EQ(form->caption, "Form1");  // Create's caption stays
    form->Visible(false);
    DrawFrame(*form);  // a hidden window uploads nothing
    EXPECT_EQ(form->BackTex().Texture, nullptr);
    EXPECT_NE(form->PendingDib(), nullptr);
    form->Visible(true);

    DrawFrame(*form);
    EXPECT_EQ(form->PendingDib(), nullptr);
    ASSERT_NE(form->BackTex().Texture, nullptr);
    EXPECT_EQ(form->Width(), 40);
    EXPECT_EQ(form->Height(), 30);

    // The composition pastes at 254/255 and the sprite blends that over black: allow 3 steps.
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"top-left corner", 11, 13, SlotColour(0)},
        {"top-right corner", 48, 13, SlotColour(2)},
        {"bottom-left corner", 11, 40, SlotColour(6)},
        {"bottom-right corner", 48, 40, SlotColour(8)},
        {"top edge, first stripe", 22, 13, kEdgeA},
        {"top edge, beside it", 23, 13, kEdgeB},
        {"top edge, a later repeat", 40, 13, kEdgeA},
        {"left edge", 11, 27, SlotColour(3)},
        {"right edge", 48, 27, SlotColour(5)},
        {"bottom edge", 30, 40, SlotColour(7)},
        {"centre", 30, 27, SlotColour(4)},
        {"left of the window", 9, 13, kBlack},
        {"right of the window", 50, 13, kBlack},
        {"below the window", 30, 42, kBlack},
    };
    for (const Probe& p : probes) EXPECT_TRUE(Near(UIDevice->ReadPixel(p.x, p.y), p.colour, 3)) << p.what;
    // The whole frame: nothing drawn elsewhere, every piece in place.
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "ui/core/references/skinned_nine_slices.png", 3));

    // The same skin, style and size again changes nothing, not even Visible.
    form->Visible(false);
    form->CreateFromSkin("T", "F", 40, 30);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->PendingDib(), nullptr);
}

TEST_F(FormTest, NineImageFilesDrawAroundTheWindow) {
    testing_support::TempDir dir;
    // Top-right corner taller than top-left: the right edge starts below it.
    const std::array<std::pair<int, int>, 9> sizes = {
        {{4, 4}, {3, 4}, {4, 7}, {4, 3}, {4, 3}, {4, 4}, {3, 4}, {4, 4}, {3, 3}}};
    const char* names[9] = {"tl", "t", "tr", "l", "r", "bl", "b", "br", "mid"};
    std::vector<std::string> files;
    for (int k = 0; k < 9; ++k) {
        const auto file = dir / (std::string(names[k]) + ".png");
        const auto [w, h] = sizes[k];
        ASSERT_TRUE(testing_support::WritePng(file, w, h, std::vector<uint32_t>(w * h, SlotColour(k))));
        files.push_back(file.string());
    }

    UI_clsForm form;
    form.Create("", "", "", "", "", "", "", "", "", 7);
    EXPECT_EQ(form.Width(), 48);
    EXPECT_EQ(form.caption, "Form1");
    EXPECT_EQ(form.ColorKey(), 7);
    EXPECT_TRUE(form.Picture().empty());

    form.Create(files[0], files[1], files[2], files[3], files[4], files[5], files[6], files[7], files[8],
                static_cast<int32_t>(0xFFFF00FFu));
    form.Width(40);
    form.Height(30);
    form.Left(10);  // lays the nine images out for the new size
    form.Top(12);
    DrawFrame(form);

    // Piece order of the arguments: 0 tl, 1 t, 2 tr, 3 l, 4 r, 5 bl, 6 b, 7 br, 8 centre.
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"top-left", 11, 13, SlotColour(0)},
        {"top edge far along", 40, 13, SlotColour(1)},
        {"top-right, below the top edge's height", 48, 17, SlotColour(2)},
        {"right edge below the tall corner", 48, 21, SlotColour(4)},
        {"left edge", 11, 21, SlotColour(3)},
        {"bottom-left", 11, 40, SlotColour(5)},
        {"bottom edge", 30, 40, SlotColour(6)},
        {"bottom-right", 48, 40, SlotColour(7)},
        {"centre", 30, 27, SlotColour(8)},
        {"outside", 51, 27, kBlack},
    };
    for (const Probe& p : probes) EXPECT_TRUE(Near(UIDevice->ReadPixel(p.x, p.y), p.colour, 0)) << p.what;
    EXPECT_TRUE(testing_support::FrameMatchesReference(*UIDevice, "ui/core/references/nine_image_files.png", 0));
}

TEST_F(FormTest, ImageFileAndResourceBackgrounds) {
    testing_support::TempDir dir;
    constexpr uint32_t kKey = 0xFFFF00FFu, kGreen = 0xFF00C000u, kRed = 0xFFC00000u;
    const auto png = dir / "bg.png";
    // 6 x 5, the first column in the colour key.
    std::vector<uint32_t> pixels(30, kGreen);
    for (int y = 0; y < 5; ++y) pixels[static_cast<size_t>(y * 6)] = kKey;
    ASSERT_TRUE(testing_support::WritePng(png, 6, 5, pixels));

    auto form = SkinnedWindow("F", 40, 30, 0, 0);
    DrawFrame(*form);
    const TexturePtr skinned = form->BackTex().Texture;
    form->Picture((dir / "missing.png").string());  // stored; the background stays
    EXPECT_EQ(form->Picture(), (dir / "missing.png").string());
    EXPECT_EQ(form->BackTex().Texture, skinned);
    EXPECT_EQ(form->SkinName(), "T");
    EXPECT_EQ(form->Width(), 40);

    form->Picture(png.string());
    EXPECT_EQ(form->Width(), 6);
    EXPECT_EQ(form->Height(), 5);
    EXPECT_EQ(form->SkinName(), "");
    EXPECT_EQ(form->FormSkinName(), "");
    ASSERT_NE(form->BackTex().Texture, nullptr);
    EXPECT_EQ(form->BackTex().Texture->Pixels()[0], 0u);  // the colour key went transparent
    EXPECT_EQ(form->BackTex().Texture->Pixels()[1], kGreen);

    // A resource entry wins over the loaded file while ResID is set.
    ResetResTables();
    TextureInfo& entry = ResTextures.emplace_back();
    entry.Texture = MakeTexture(8, 8, [](int, int) { return kRed; });
    entry.Width = 8;
    entry.Height = 7;
    form->LoadTextureFormRes(1);
    EXPECT_EQ(form->Picture(), "Res");
    EXPECT_EQ(form->ResID(), 1);
    EXPECT_EQ(form->Height(), 7);
    form->Picture(png.string());
    EXPECT_EQ(form->ResID(), 1);
    DrawFrame(*form);
    EXPECT_TRUE(Near(UIDevice->ReadPixel(3, 3), kRed, 0));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(7, 3), kBlack, 0));  // the resource's recorded width, 6 from the file

    form->LoadTextureFormRes(2);  // beyond the table
    EXPECT_EQ(form->ResID(), 0);
    EXPECT_EQ(form->Picture(), "");
    ResetResTables();
}

TEST_F(FormTest, PositionFollowsTheFrameOffsetAsTheAlignmentSays) {
    struct Case {
        const char* what;
        int32_t alignment;
        float offset;
        int32_t v;
        int32_t left, top;
    } cases[] = {
        {"no flags: whole offset", 0, 10, 100, 110, 110},
        {"4 and 8: half the offset", 12, 10, 100, 105, 105},
        {"2 and 1 pin the window", 3, 10, 100, 100, 100},
        {"left stays when v + offset < 0, top still moves", 0, -10, 5, 5, -5},
    };
    for (const Case& c : cases) {
        UI_clsForm form;
        form.Create("", "", "", "", "", "", "", "", "", 0);
        form.Alignment(c.alignment);
        UIOffsetX = UIOffsetY = c.offset;
        form.Left(c.v);
        form.Top(c.v);
        EXPECT_EQ(form.Left(), c.left) << c.what;
        EXPECT_EQ(form.Top(), c.top) << c.what;
        UIOffsetX = UIOffsetY = 0;
    }
}

// ---- hit test and drag -------------------------------------------------------------------------

TEST_F(FormTest, MouseInCodes) {
    UI_clsForm form;  // Picture empty: never alpha-tested
    form.Create("", "", "", "", "", "", "", "", "", 0);
    form.canmove = false;
    form.Width(20);
    form.Height(20);
    form.Left(10);
    form.Top(10);

    struct Step {
        const char* what;
        int32_t x, y;
        bool click, down, dclick;
        int16_t itype;
        int32_t code;
        bool latched;
    } steps[] = {
        {"left of the window", 9, 15, false, false, false, 0, 0, false},
        {"right border is inside", 30, 15, false, false, false, 0, 1, false},
        {"hover", 15, 15, false, false, false, 0, 1, false},
        {"press", 15, 16, false, true, false, 0, 2, true},
        {"test only, button held", 12, 12, false, true, false, 1, 1, true},
        {"held", 16, 16, false, true, false, 0, 2, true},
        {"click", 15, 15, true, false, false, 0, 3, false},
        {"double click", 15, 15, false, false, true, 0, 4, false},
        {"below the window", 15, 31, false, false, false, 0, 0, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(form.MouseIn(s.x, s.y, s.click, s.down, s.dclick, s.itype), s.code) << s.what;
        EXPECT_EQ(form.bMouseDownInForm(), s.latched) << s.what;
    }
    // The grab offset came from the press; the test-only call left it.
    EXPECT_EQ(form.DragX(), 5);
    EXPECT_EQ(form.DragY(), 6);

    // Render flag off: MouseIn answers 0 unless forced; CheckRect still answers.
    UIRenderFlag = 0;
    EXPECT_EQ(form.MouseIn(15, 15, false, false, false, 0), 0);
    EXPECT_EQ(form.CheckRect(15, 15, false, false), 1);
    form.ForceRender(true);
    EXPECT_EQ(form.MouseIn(15, 15, false, false, false, 0), 1);
}

TEST_F(FormTest, PressOnTransparentTexelNeitherHitsNorDrags) {
    // Left half transparent, right half opaque.
    UI_clsForm form;
    form.Create("", "", "", "", "", "", "", "", "", 0);
    form.LoadPicFormTexture(MakeTexture(20, 20, [](int x, int) { return x < 10 ? 0x00FFFFFFu : 0xFFFFFFFFu; }), 20,
                            20, 0, 0);
    form.Left(10);
    form.Top(10);
    ASSERT_TRUE(form.canmove);

    // Transparent texel: 1 on the press frame, 2 while held, no movement.
    EXPECT_EQ(form.MouseIn(12, 15, false, true, false, 0), 1);
    EXPECT_FALSE(form.bMouseHit());
    EXPECT_EQ(form.MouseIn(14, 15, false, true, false, 0), 2);
    EXPECT_EQ(form.MouseIn(40, 50, false, true, false, 0), 0);
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Top(), 10);
    EXPECT_EQ(form.MouseIn(14, 15, false, false, false, 0), 1);  // released inside
    EXPECT_EQ(form.CheckRect(12, 15, false, true), 0);            // CheckRect samples on its own
    form.CheckRect(12, 15, false, false);

    // Opaque texel: a hit, and the window follows the pointer, also outside its rectangle.
    EXPECT_EQ(form.MouseIn(25, 15, false, true, false, 0), 2);
    EXPECT_EQ(form.DragX(), 15);
    EXPECT_EQ(form.DragY(), 5);
    EXPECT_EQ(form.MouseIn(45, 50, false, true, false, 0), 0);  // pointer outside the old rectangle
    EXPECT_EQ(form.Left(), 30);
    EXPECT_EQ(form.Top(), 45);
    EXPECT_EQ(form.MouseIn(45, 58, false, true, false, 0), 2);  // back inside
    EXPECT_EQ(form.Left(), 30);
    EXPECT_EQ(form.Top(), 53);
    // Button up: the drag ends.
    form.MouseIn(45, 58, false, false, false, 0);
    form.MouseIn(70, 70, false, false, false, 0);
    EXPECT_EQ(form.Left(), 30);
    EXPECT_EQ(form.Top(), 53);
    EXPECT_EQ(form.CheckRect(45, 60, false, true), 2);
}

TEST_F(FormTest, PressOnThreePieceWindowReadsOnlyTheTexturesRows) {
    // A three-piece style gives a bitmap 6 high; the window was asked for 30.
    auto form = SkinnedWindow("Bar", 40, 30, 10, 10);
    DrawFrame(*form);
    ASSERT_NE(form->BackTex().Texture, nullptr);
    EXPECT_EQ(form->Height(), 6);
    EXPECT_EQ(form->BackTex().Height, 30);
    form->Height(30);  // the layout puts the asked height back
    form->canmove = false;

    struct Press {
        const char* what;
        int32_t x, y;
        int32_t code;
    } presses[] = {
        {"on the bar", 20, 12, 2},
        {"the row above the pointer's is sampled: last row", 20, 16, 2},
        {"the row above the pointer's is sampled: past it", 20, 17, 1},
        {"below the texture's rows", 20, 31, 1},
        {"on the last row of the window", 20, 40, 1},
        {"right border, beside the texture", 50, 12, 1},
        {"top border samples row 0", 20, 10, 2},
    };
    for (const Press& p : presses) {
        EXPECT_EQ(form->MouseIn(p.x, p.y, false, true, false, 0), p.code) << p.what;
        EXPECT_EQ(form->bMouseHit(), p.code == 2) << p.what;
        form->MouseIn(p.x, p.y, false, false, false, 0);  // release
    }
}

// ---- fade --------------------------------------------------------------------------------------

TEST_F(FormTest, FadeStepsFiveEveryTwoMillisecondsUntilTheTarget) {
    UI_clsForm form;
    form.Create("", "", "", "", "", "", "", "", "", 0);
    form.LoadPicFormTexture(MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; }), 8, 8, 0, 0);

    form.SetTransparency(155, true);
    EXPECT_EQ(form.TargetAlpha(), 155);
    EXPECT_EQ(form.CurrentAlpha(), 255);
    form.Render();  // under 2 ms: no step
    EXPECT_EQ(form.CurrentAlpha(), 255);
    for (int step = 1; step <= 20; ++step) {
        clock_->Advance(2);
        form.Render();
        ASSERT_EQ(form.CurrentAlpha(), 255 - 5 * step) << "step " << step;
        ASSERT_TRUE(form.IsFading());
    }
    clock_->Advance(2);
    form.Render();  // the step after reaching the target ends the fade
    EXPECT_FALSE(form.IsFading());
    EXPECT_EQ(form.CurrentAlpha(), 155);
    DrawFrame(form);
    EXPECT_TRUE(Near(UIDevice->ReadPixel(2, 2), 0xFF9B9B9Bu, 1));  // white at alpha 155 over black

    // A distance that is no multiple of 5 stops on the target.
    form.SetTransparency(158, true);
    for (int i = 0; i < 3; ++i) {
        clock_->Advance(3);
        form.Render();
    }
    EXPECT_EQ(form.CurrentAlpha(), 158);

    // A hidden window does not step; hiding ends the fade at its target.
    form.SetTransparency(100, true);
    form.Visible(false);
    EXPECT_FALSE(form.IsFading());
    EXPECT_EQ(form.CurrentAlpha(), 100);

    struct Case {
        int16_t trans;
        int16_t alpha;
    } cases[] = {{100, 100}, {300, 44}, {-10, -10}};
    for (const Case& c : cases) {
        form.SetTransparency(c.trans, false);
        EXPECT_EQ(form.CurrentAlpha(), c.alpha) << c.trans;
        EXPECT_EQ(form.TargetAlpha(), c.alpha) << c.trans;
    }
    // A negative target is not alpha-tested: any press inside is a hit.
    form.LoadPicFormTexture(MakeTexture(8, 8, [](int, int) { return 0u; }), 8, 8, 0, 0);
    EXPECT_EQ(form.MouseIn(3, 3, false, true, false, 0), 2);
}

// ---- caption lines -------------------------------------------------------------------------------

TEST_F(FormTest, CaptionLinesFollowTheWindow) {
    engine::ScopedGlyphBackend glyphs(std::make_shared<engine::FakeGlyphBackend>());
    UI_clsForm form;
    form.Create("", "", "", "", "", "", "", "", "", 0);
    form.Width(100);
    form.Height(60);
    form.Left(10);
    form.Top(20);
    const int32_t green = static_cast<int32_t>(0xFF00FF00u), red = static_cast<int32_t>(0xFFFF0000u);
    const auto line = [](const std::string& text, int32_t colour, int l, int t) {
        return MakeTextKey(text, "宋体", 12, colour, 0, MakeRect(l, t, l + 50, t + 16));
    };
    form.PrintText({line("Hi", green, 2, 3), "", line("Yo", red, 5, 30)});
    ASSERT_EQ(form.TextKeys().size(), 3u);
    EXPECT_EQ(form.TextKeys()[0], line("Hi", green, 12, 23));
    EXPECT_EQ(form.TextLines()[1].Text, "");
    EXPECT_EQ(form.TextKeys()[2], line("Yo", red, 15, 50));

    form.Left(30);  // moving the window moves the lines
    EXPECT_EQ(form.TextKeys()[0], line("Hi", green, 32, 23));

    form.UpdateText("Ho", 0, 0);  // colour 0 keeps the line's colour
    EXPECT_EQ(form.TextKeys()[0], line("Ho", green, 32, 23));
    form.UpdateText("X", 2, green);
    EXPECT_EQ(form.TextKeys()[2], line("X", green, 35, 50));
    for (int16_t bad : {-1, 3}) {
        form.UpdateText("never", bad, 0);
        for (const TextLine& l : form.TextLines()) EXPECT_NE(l.Text, "never");
    }

    // A drag step moves them too.
    form.MouseIn(35, 25, false, true, false, 0);
    form.MouseIn(45, 35, false, true, false, 0);
    EXPECT_EQ(form.TextKeys()[0], line("Ho", green, 42, 33));

    // An element with fewer than nine fields stops at that element; the earlier lines stay.
    try {
        form.PrintText({line("A", green, 0, 0), std::string("B\0宋体", 8)});
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrSubscript);
    }
    EXPECT_EQ(form.TextLines()[0].Text, "A");

    form.Clear();
    EXPECT_EQ(form.TextLines().size(), 1u);
    EXPECT_EQ(form.TextLines()[0].Text, "");
}

// ---- idle release and rebuild ------------------------------------------------------------------

TEST_F(FormTest, HiddenTwoMinutesReleasesAndShownAgainRebuildsWithItsPanels) {
    testing_support::TempDir pics;
    const std::string oldRoot = engine::PictureRoot();
    engine::SetPictureRoot(pics.str());
    std::filesystem::create_directories(pics / "3");
    constexpr uint32_t kPicture = 0xFF8020A0u;
    ASSERT_TRUE(testing_support::WritePng(pics / "3" / "7.png", 4, 4, std::vector<uint32_t>(16, kPicture)));

    auto form = SkinnedWindow("F", 40, 30, 0, 0);
    form->RenderToForm("T", "P", 6, 6, 10, 4, false);
    form->RenderToFormJE(3, 7, 20, 6, false);
    ASSERT_EQ(form->PanelList().size(), 3u);
    DrawFrame(*form);
    EXPECT_TRUE(Near(UIDevice->ReadPixel(8, 7), kPanel, 3));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(21, 7), kPicture, 3));

    // A picture window next to it is never released.
    UI_clsForm picture;
    picture.Create("", "", "", "", "", "", "", "", "", 0);
    picture.LoadPicFormTexture(MakeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; }), 4, 4, 0, 0);
    picture.Visible(false);

    form->Visible(false);
    form->CheckAutoRelease();  // starts counting
    picture.CheckAutoRelease();
    clock_->Advance(119999);
    form->CheckAutoRelease();
    EXPECT_FALSE(form->IsReleased());
    EXPECT_NE(form->BackTex().Texture, nullptr);
    clock_->Advance(1);
    form->CheckAutoRelease();
    picture.CheckAutoRelease();
    EXPECT_TRUE(form->IsReleased());
    EXPECT_EQ(form->BackTex().Texture, nullptr);
    EXPECT_NE(picture.BackTex().Texture, nullptr);

    // Seen visible again: composed afresh with the recorded panels, none recorded twice.
    form->Visible(true);
    form->CheckAutoRelease();
    EXPECT_FALSE(form->IsReleased());
    ASSERT_NE(form->PendingDib(), nullptr);
    EXPECT_EQ(form->PanelList().size(), 3u);
    EXPECT_TRUE(NearArgb(PixelAt(form->PendingDib(), 8, 7), kPanel, 3));
    EXPECT_TRUE(NearArgb(PixelAt(form->PendingDib(), 21, 7), kPicture, 3));
    EXPECT_TRUE(NearArgb(PixelAt(form->PendingDib(), 30, 15), SlotColour(4), 3));
    DrawFrame(*form);
    EXPECT_TRUE(Near(UIDevice->ReadPixel(8, 7), kPanel, 3));
    EXPECT_TRUE(Near(UIDevice->ReadPixel(21, 7), kPicture, 3));

    engine::SetPictureRoot(oldRoot);
}

// ---- pasting panels ------------------------------------------------------------------------------

TEST_F(FormTest, PastesAreRecordedOncePerPlaceAndCallerBitmapsAreReleased) {
    auto form = SkinnedWindow("Flat", 40, 30, 0, 0);
    form->RenderToForm("T", "P", 2, 2, 10, 4, false);
    form->RenderToForm("T", "P", 2, 2, 10, 4, true);  // pasted again, not recorded again
    form->RenderToForm("T", "P", 2, 12, 10, 4, false);
    form->RenderToForm("T", "nothing", 2, 20, 10, 4, false);  // matches nothing, still recorded
    ASSERT_EQ(form->PanelList().size(), 4u);
    EXPECT_EQ(form->PanelList()[2].Top, 12);
    EXPECT_EQ(form->PanelList()[3].SubFormName, "nothing");

    // 16-bit positions: beyond them the call ends with overflow and records nothing.
    try {
        form->RenderToForm("T", "P", 40000, 0, 10, 4, false);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
    EXPECT_EQ(form->PanelList().size(), 4u);

    engine::FiBitmap none;
    form->RenderToFormEx(none, 0, 0, false);
    engine::FiBitmap mine = Solid(3, 3, 0xFF0000FFu);
    form->RenderToFormEx(mine, 30, 20, false);
    EXPECT_FALSE(mine);
    EXPECT_TRUE(NearArgb(PixelAt(form->PendingDib(), 31, 21), 0xFF0000FFu, 1));
    EXPECT_EQ(form->PanelList().size(), 4u);  // caller bitmaps are not recorded

    // Without a pending background the bitmap is still taken and released.
    DrawFrame(*form);
    engine::FiBitmap late = Solid(3, 3, 0xFF0000FFu);
    form->RenderToFormEx(late, 0, 0, true);
    EXPECT_FALSE(late);
}

TEST_F(FormTest, BlendedPanelsBlendEachPieceOnceAndTileTheResult) {
    auto form = SkinnedWindow("Flat", 40, 30, 0, 0);
    const uint32_t bg = PixelAt(form->PendingDib(), 0, 0);
    // Nine-piece panel 20 x 14 at (5, 5): corners 3 x 3, edges 2 and 3, centre 2 x 2.
    form->RenderToForm("T", "Glass", 5, 5, 20, 14, true);
    // Three-piece bar 30 wide at (2, 22).
    form->RenderToForm("T", "GlassBar", 2, 22, 30, 4, true);

    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"top-left corner", 6, 6, Blend(Glass(0), bg)},
        {"top edge", 14, 6, Blend(Glass(1), bg)},
        {"top-right corner", 23, 6, Blend(Glass(2), bg)},
        {"left edge", 6, 12, Blend(Glass(3), bg)},
        {"centre", 14, 12, Blend(Glass(4), bg)},
        {"centre, last column", 21, 15, Blend(Glass(4), bg)},
        {"right edge", 23, 12, Blend(Glass(5), bg)},
        {"bottom-left corner", 6, 17, Blend(Glass(6), bg)},
        {"bottom edge", 14, 17, Blend(Glass(7), bg)},
        {"bottom-right corner", 23, 17, Blend(Glass(8), bg)},
        {"right of the panel", 25, 12, bg},
        {"above the panel", 14, 4, bg},
        {"bar, left end", 3, 23, Blend(Glass(0), bg)},
        {"bar, middle", 17, 23, Blend(Glass(1), bg)},
        {"bar, right end", 30, 23, Blend(Glass(2), bg)},
        {"right of the bar", 32, 23, bg},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(NearArgb(PixelAt(form->PendingDib(), p.x, p.y), p.colour, 1)) << p.what;
}
