// Backgrounds composed from skin pieces: three- and nine-piece bars and frames,
// the 3 x 3 tiling of one bitmap, and the alpha paste.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "base/RuntimeError.h"
#include "SkinBitmaps.h"
#include "support/MemoryPeak.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modSkin.h"

using skin_test::MakeBitmap;
using skin_test::Pasted;
using skin_test::PastedInTurn;
using skin_test::PixelAt;
using skin_test::Solid;

namespace {

void SetPiece(SkinStyle& s, int slot, engine::FiBitmap piece) {
    s.Width[slot] = static_cast<int16_t>(piece.Width());
    s.Height[slot] = static_cast<int16_t>(piece.Height());
    s.Piece[slot] = std::move(piece);
}

// Opaque, distinct colour of each of the nine slots.
uint32_t SlotColour(int k) {
    return 0xFF000000u | static_cast<uint32_t>((k + 1) * 25) << 16 | static_cast<uint32_t>((k + 1) * 11) << 8 |
           static_cast<uint32_t>(200 - k * 9);
}

// Corners 4 x 4, top and bottom edges 5 x 4, left and right edges 4 x 3, centre 5 x 3.
SkinStyle NinePieces() {
    const std::array<std::pair<int, int>, 9> sizes = {{{4, 4}, {5, 4}, {4, 4}, {4, 3}, {5, 3}, {4, 3}, {4, 4}, {5, 4}, {4, 4}}};
    SkinStyle s;
    for (int k = 0; k < 9; ++k) SetPiece(s, k, Solid(sizes[k].first, sizes[k].second, SlotColour(k)));
    return s;
}

}  // namespace

TEST(FreeImagePaste, FactorTwoFiftyFiveDarkensByOneStep) {
    // The composers rely on FreeImage's own arithmetic; pin it.
    SkinStyle s;
    SetPiece(s, 0, Solid(2, 2, 0xFFFFFFFFu));
    engine::FiBitmap out = ComposeNineSlice(s, 50, 50);  // piece 0 alone
    EXPECT_EQ(PixelAt(out.Get(), 1, 1), 0xFEFEFEFEu);
    EXPECT_EQ(Pasted(0xFF804001u), 0xFE7F3F00u);
}

TEST(ComposeThreeSlice, MiddleRepeatsAndClosesTheGapFlushRight) {
    // Middle piece 30 wide with its column number in red, so each copy shows where it sits.
    const auto mid = [](int col) { return 0xFF000000u | static_cast<uint32_t>(col * 8) << 16 | 0x4040u; };
    const uint32_t left = 0xFF11AA33u, right = 0xFF3311AAu;
    SkinStyle s;
    SetPiece(s, 0, Solid(10, 6, left));
    SetPiece(s, 1, MakeBitmap(30, 4, [&](int x, int) { return mid(x); }));
    SetPiece(s, 2, Solid(10, 6, right));

    engine::FiBitmap bar = ComposeThreeSlice(s, 100);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar.Width(), 100);
    EXPECT_EQ(bar.Height(), 6);  // the left end's height

    struct Probe {
        int x, y;
        uint32_t expected;
    } probes[] = {
        {5, 0, PastedInTurn({mid(5), left})},      // copy at 0, left end over it
        {45, 1, PastedInTurn({mid(15)})},          // copy at 30
        {65, 1, PastedInTurn({mid(5)})},           // copy at 60 alone
        {75, 1, PastedInTurn({mid(15), mid(5)})},  // copy at 60, then the extra one at 70
        {95, 2, PastedInTurn({mid(25), right})},   // extra copy, right end over it at 90
        {45, 5, 0u},                               // below the middle's height
    };
    for (const Probe& p : probes) EXPECT_EQ(PixelAt(bar.Get(), p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST(ComposeNineSlice, CornersTiledEdgesAndCentre) {
    const SkinStyle s = NinePieces();
    const auto c = SlotColour;
    engine::FiBitmap out = ComposeNineSlice(s, 23, 17);  // no multiple of the tiles
    ASSERT_TRUE(out);
    ASSERT_EQ(out.Width(), 23);
    ASSERT_EQ(out.Height(), 17);

    struct Probe {
        int x, y;
        uint32_t expected;
    } probes[] = {
        {0, 0, PastedInTurn({c(1), c(0)})},              // top tile, then the corner
        {22, 0, PastedInTurn({c(1), c(2)})},             // closing top tile, corner
        {0, 16, PastedInTurn({c(3), c(6)})},             // closing left tile, corner
        {22, 16, PastedInTurn({c(5), c(7), c(8)})},      // right and bottom closing tiles, corner
        {7, 1, PastedInTurn({c(1)})},                    // second top tile
        {18, 1, PastedInTurn({c(1), c(1)})},             // fourth top tile and the closing one
        {1, 8, PastedInTurn({c(3)})},                    // left edge
        {20, 8, PastedInTurn({c(4), c(5)})},             // extra centre column under the right edge
        {10, 8, PastedInTurn({c(4)})},                   // centre
        {18, 14, PastedInTurn({c(4), c(4), c(7), c(7)})},  // bottom gap closed flush right
    };
    for (const Probe& p : probes) EXPECT_EQ(PixelAt(out.Get(), p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST(ComposeNineSlice, ExactMultipleGetsNoExtraCentreColumn) {
    const SkinStyle s = NinePieces();
    engine::FiBitmap out = ComposeNineSlice(s, 20, 15);
    EXPECT_EQ(PixelAt(out.Get(), 15, 5), Pasted(SlotColour(4)));  // one centre tile only
    EXPECT_EQ(PixelAt(out.Get(), 19, 14), Pasted(SlotColour(8)));
    EXPECT_EQ(PixelAt(out.Get(), 17, 12), PastedInTurn({SlotColour(5), SlotColour(7), SlotColour(8)}));
}

TEST(ComposeNineSlice, SinglePieceKeepsItsSizeAndMissingSizesFail) {
    SkinStyle one;
    SetPiece(one, 0, Solid(6, 5, 0xFF204060u));
    engine::FiBitmap out = ComposeNineSlice(one, 300, 200);
    EXPECT_EQ(out.Width(), 6);
    EXPECT_EQ(out.Height(), 5);
    EXPECT_EQ(ComposeThreeSlice(one, 300).Width(), 6);

    SkinStyle noCentre = NinePieces();
    noCentre.Piece[4].Reset();
    noCentre.Width[4] = 0;
    try {
        (void)ComposeNineSlice(noCentre, 40, 40);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrDivisionByZero);
    }
}

namespace {

// A 30 x 30 (or other) source whose 3 x 3 cells each have one colour.
uint32_t CellColour(int cx, int cy) {
    return 0xFF000000u | static_cast<uint32_t>((cx + 1) * 60) << 16 | static_cast<uint32_t>((cy + 1) * 60) << 8 | 0x11u;
}
engine::FiBitmap GridSource(int w, int h) {
    const int d = w / 3, e = h / 3;
    return MakeBitmap(w, h, [=](int x, int y) { return CellColour(std::min(x / d, 2), std::min(y / e, 2)); });
}

}  // namespace

TEST(TileSkinImage, WideTargetIsFullyCoveredByTheRightCells) {
    engine::FiBitmap src = GridSource(30, 30);
    int32_t w = 45, h = 30;
    engine::FiBitmap out = TileSkinImage(src.Get(), w, h);
    ASSERT_TRUE(out);
    EXPECT_EQ(w, 45);
    EXPECT_EQ(h, 30);
    // Columns: left cell 0..9, middle 10..34 (extra centre column at 25), right 35..44.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 45; ++x) {
            const int cx = x < 10 ? 0 : (x < 35 ? 1 : 2);
            const int cy = y < 10 ? 0 : (y < 20 ? 1 : 2);
            ASSERT_EQ(PixelAt(out.Get(), x, y), CellColour(cx, cy)) << x << "," << y;  // replaced, not blended
        }
}

TEST(TileSkinImage, SizesRaisedToTheMinimumAndBadInputs) {
    engine::FiBitmap src = GridSource(30, 30);
    int32_t w = 10, h = 10;
    engine::FiBitmap out = TileSkinImage(src.Get(), w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(out.Width(), 30);
    EXPECT_EQ(out.Height(), 20);
    EXPECT_EQ(PixelAt(out.Get(), 29, 19), CellColour(2, 2));

    int32_t zw = 0, zh = 50;
    EXPECT_FALSE(TileSkinImage(src.Get(), zw, zh));
    EXPECT_EQ(zh, 50);

    engine::FiBitmap tiny = Solid(2, 9, 0xFFFFFFFFu);
    int32_t tw = 40, th = 40;
    EXPECT_THROW((void)TileSkinImage(tiny.Get(), tw, th), RuntimeError);
}

TEST(TileSkinImage, SourceNotAMultipleOfThreeKeepsItsCorners) {
    engine::FiBitmap src = GridSource(31, 32);  // right column 11 wide, bottom row 12 high
    int32_t w = 40, h = 40;
    engine::FiBitmap out = TileSkinImage(src.Get(), w, h);
    EXPECT_EQ(PixelAt(out.Get(), 0, 0), CellColour(0, 0));
    EXPECT_EQ(PixelAt(out.Get(), 39, 0), CellColour(2, 0));
    EXPECT_EQ(PixelAt(out.Get(), 0, 39), CellColour(0, 2));
    EXPECT_EQ(PixelAt(out.Get(), 39, 39), CellColour(2, 2));
    EXPECT_EQ(PixelAt(out.Get(), 29, 39), CellColour(2, 2));  // the corner is 11 wide
}

TEST(PasteDibAlpha, RefusesOutsidePositionsAndOtherDepths) {
    engine::FiBitmap dst = Solid(20, 20, 0xFF102030u);
    engine::FiBitmap src = Solid(10, 10, 0xFFABCDEFu);
    engine::FiBitmap src24(FreeImage_Allocate(4, 4, 24, 0, 0, 0));
    struct Case {
        FIBITMAP* d;
        FIBITMAP* s;
        int x, y;
    } cases[] = {{dst.Get(), src.Get(), -1, 0}, {dst.Get(), src.Get(), 0, 20}, {dst.Get(), src.Get(), 20, 0},
                 {dst.Get(), src.Get(), 0, -1}, {dst.Get(), nullptr, 0, 0},     {nullptr, src.Get(), 0, 0},
                 {dst.Get(), src24.Get(), 0, 0}};
    for (const Case& c : cases) EXPECT_FALSE(PasteDibAlpha(c.d, c.s, c.x, c.y)) << c.x << "," << c.y;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(PixelAt(dst.Get(), x, y), 0xFF102030u);
}

TEST(PasteDibAlpha, SourceCutAtTheBottomAndRightEdges) {
    const auto row = [](int y) { return 0xFF000000u | static_cast<uint32_t>(y * 20 + 5); };
    engine::FiBitmap src = MakeBitmap(10, 10, [&](int, int y) { return row(y); });

    engine::FiBitmap dst = Solid(20, 20, 0xFF102030u);
    ASSERT_TRUE(PasteDibAlpha(dst.Get(), src.Get(), 3, 16));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(PixelAt(dst.Get(), 5, 16 + k), row(k)) << k;  // the source's top rows
    EXPECT_EQ(PixelAt(dst.Get(), 5, 15), 0xFF102030u);
    EXPECT_EQ(PixelAt(dst.Get(), 13, 17), 0xFF102030u);

    engine::FiBitmap dst2 = Solid(20, 20, 0xFF102030u);
    ASSERT_TRUE(PasteDibAlpha(dst2.Get(), src.Get(), 15, 0));
    EXPECT_EQ(PixelAt(dst2.Get(), 19, 9), row(9));
    EXPECT_EQ(PixelAt(dst2.Get(), 14, 9), 0xFF102030u);
}

TEST(BlendRow, ColourBySourceAlphaCoverageAccumulates) {
    struct Case {
        uint32_t dst, src, expected;
    } cases[] = {
        {0xFF000000u, 0x80C86432u, 0xFF643219u},  // 128/255 of (200, 100, 50) over opaque black
        {0x00000000u, 0x80C86432u, 0x80C86432u},  // transparent destination takes the source
        {0x00FFFFFFu, 0x80C86432u, 0x80C86432u},
        {0xFF102030u, 0xFFC86432u, 0xFFC86432u},  // opaque source: exact copy
        {0xFF102030u, 0x00C86432u, 0xFF102030u},  // transparent source: unchanged
        {0x80FFFFFFu, 0x80000000u, 0xC07F7F7Fu},  // coverage 1 - (127/255)^2
    };
    std::vector<uint32_t> dst, src;
    for (const Case& c : cases) {
        dst.push_back(c.dst);
        src.push_back(c.src);
    }
    BlendRow(reinterpret_cast<uint8_t*>(dst.data()), reinterpret_cast<const uint8_t*>(src.data()),
             static_cast<int32_t>(dst.size()));
    for (size_t i = 0; i < dst.size(); ++i) EXPECT_EQ(dst[i], cases[i].expected) << i;
}

TEST(Compose, SizesAboveTheTextureLimitAreRefusedWithoutAllocating) {
    SkinStyle bar;  // three pieces 4 pixels high
    for (int k = 0; k < 3; ++k) SetPiece(bar, k, Solid(4, 4, SlotColour(k)));
    SkinStyle single;  // piece 0 alone, described far larger than it is
    SetPiece(single, 0, Solid(6, 5, 0xFF204060u));
    single.Width[0] = 32767;
    const engine::FiBitmap grid = GridSource(30, 30);
    struct Case {
        const char* name;
        std::function<engine::FiBitmap()> compose;
    } cases[] = {
        {"nine pieces, 32767 x 32767", [] { return ComposeNineSlice(NinePieces(), 32767, 32767); }},
        {"nine pieces, 16385 x 10", [] { return ComposeNineSlice(NinePieces(), 16385, 10); }},
        {"three pieces, 20000 wide", [&] { return ComposeThreeSlice(bar, 20000); }},
        {"piece 0 alone, described 32767 wide", [&] { return ComposeNineSlice(single, 40, 40); }},
        {"3 x 3 tiles, 100 x 16385", [&] {
             int32_t w = 100, h = 16385;
             return TileSkinImage(grid.Get(), w, h);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::FiBitmap out;
        const long growthKb = testing_support::PeakGrowthKb([&] { out = c.compose(); });
        EXPECT_FALSE(out);
        ASSERT_GE(growthKb, 0) << "the resident peak cannot be reset here";
        EXPECT_LT(growthKb, 4096);
    }
    // At the limit the bitmap is made.
    EXPECT_EQ(ComposeThreeSlice(bar, 16384).Width(), 16384);
}
