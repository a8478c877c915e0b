/*
 * Composes 32-bit bitmaps from skin pieces and blends bitmaps by alpha. The slice composers size
 * the target once and tile the centre and edges with whole-piece loops plus one closing piece
 * flush with the far side. They then paste the corners last, so the corners lie over the edge
 * tiles. TileSkinImage does the same with the 3 x 3 cells of one source, replacing bytes instead
 * of blending. An oversize target is left empty, which makes every later paste do nothing, and a
 * zero piece size raises. PasteDibAlpha clips a source to the target and hands each row to
 * BlendRow.
 */
#include "ui/core/UI_modCompose.h"

#include <algorithm>
#include <cstring>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "engine/ImageFile.h"
#include "ui/core/UI_modSkin.h"

namespace {

constexpr unsigned kBlend = 255;     // FreeImage's blend with factor 255
constexpr unsigned kReplace = 1000;  // above 255: the piece replaces the target's bytes

// A size above the texture limit, reported; the composer gives nothing.
bool Refused(int32_t w, int32_t h) {
    // Non-positive sizes are not reported; NewBitmap returns empty for them on its own.
    if (w <= 0 || h <= 0 || engine::FitsTexture(w, h)) return false;
    engine::ReportImageRefusal("composed bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                               " exceeds the texture limit of " + std::to_string(engine::kMaxTextureSide) +
                               "; refused");
    return true;
}

engine::FiBitmap NewBitmap(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0 || Refused(w, h)) return engine::FiBitmap();
    // 32 bits per pixel with no colour masks; the FiBitmap owns the new bitmap.
    return engine::FiBitmap(FreeImage_Allocate(w, h, 32, 0, 0, 0));
}

// Pastes a piece; a missing piece or one that does not fit is left out.
void Paste(const engine::FiBitmap& target, FIBITMAP* piece, int32_t x, int32_t y, unsigned alpha) {
    // An empty target, as a refused size leaves it, makes every paste a no-op.
    if (!target || piece == nullptr) return;
    FreeImage_Paste(target.Get(), piece, x, y, static_cast<int>(alpha));
}

// How many whole pieces of size b fit in a: a loop count of 16 bits.
int32_t Repeats(int32_t a, int32_t b) {
    if (b == 0) throw RuntimeError(kErrDivisionByZero);
    const int32_t n = a / b;
    // A negative count makes the loops run zero times; 70,000 over 2 gives 35,000 and raises 6.
    if (n > 32767 || n < -32768) throw RuntimeError(kErrOverflow);
    return n;
}

int32_t Remainder(int32_t a, int32_t b) {
    if (b == 0) throw RuntimeError(kErrDivisionByZero);
    // The C++ remainder keeps the sign of a.
    return a % b;
}

// The nearest integer of a / b, halves to even, as a 16-bit loop count.
int32_t NearestRepeats(int32_t a, int32_t b) {
    if (b == 0) throw RuntimeError(kErrDivisionByZero);
    // 5 / 2 = 2.5 gives 2, and 7 / 2 = 3.5 gives 4.
    return num::CInt(static_cast<double>(a) / static_cast<double>(b));
}

// The single piece 0 at its own size, for styles without piece 1.
engine::FiBitmap PieceZeroAlone(const SkinStyle& s) {
    // Sized by piece 0, not by the size asked for.
    engine::FiBitmap t = NewBitmap(s.Width[0], s.Height[0]);
    Paste(t, s.Piece[0].Get(), 0, 0, kBlend);
    return t;
}

}  // namespace

// ---- composers ---------------------------------------------------------------------

engine::FiBitmap ComposeNineSlice(const SkinStyle& s, int32_t w, int32_t h) {
    if (!s.Piece[1] && s.Piece[0]) return PieceZeroAlone(s);
    if (Refused(w, h)) return engine::FiBitmap();

    const auto W = [&](int k) { return static_cast<int32_t>(s.Width[k]); };
    const auto H = [&](int k) { return static_cast<int32_t>(s.Height[k]); };
    const auto P = [&](int k) { return s.Piece[k].Get(); };
    engine::FiBitmap t = NewBitmap(w, h);

    // Centre, from the inner top-left corner; the extra column and row close
    // the gap a size that is no multiple of the piece leaves.
    const int32_t nx = Repeats(w, W(4));
    const int32_t ny = Repeats(h, H(4));
    const bool fx = Remainder(w, W(4)) != 0;
    const bool fy = Remainder(h, H(4)) != 0;
    for (int32_t i = 1; i <= nx; ++i) {
        const int32_t x = W(3) + (i - 1) * W(4);
        for (int32_t j = 1; j <= ny; ++j) {
            const int32_t y = H(1) + (j - 1) * H(4);
            Paste(t, P(4), x, y, kBlend);
            // The closing column gets one tile per row, added only during the first column pass.
            if (i == 1 && fx) Paste(t, P(4), w - W(4), y, kBlend);
        }
        if (fy) Paste(t, P(4), x, h - H(4), kBlend);
    }

    const int32_t top = Repeats(w, W(1));
    // The top edge starts at 0, under corner 0, which is pasted later over its first tile.
    for (int32_t i = 1; i <= top; ++i) Paste(t, P(1), (i - 1) * W(1), 0, kBlend);
    if (Remainder(w, W(1)) != 0) Paste(t, P(1), w - W(1), 0, kBlend);

    const int32_t left = Repeats(h, H(3));
    // Left-edge tiles start below the top edge's height H(1).
    for (int32_t i = 1; i <= left; ++i) Paste(t, P(3), 0, H(1) + (i - 1) * H(3), kBlend);
    if (Remainder(h, H(3)) != 0) Paste(t, P(3), 0, h - H(3), kBlend);

    const int32_t right = Repeats(h, H(5));
    for (int32_t i = 1; i <= right; ++i) Paste(t, P(5), w - W(5), H(1) + (i - 1) * H(5), kBlend);
    if (Remainder(h, H(5)) != 0) Paste(t, P(5), w - W(5), h - H(5), kBlend);

    // The bottom edge starts after the left edge's width; its closing piece
    // sits flush with the right edge, as the top edge's does.
    const int32_t bottom = Repeats(w, W(7));
    for (int32_t i = 1; i <= bottom; ++i) Paste(t, P(7), W(3) + (i - 1) * W(7), h - H(7), kBlend);
    if (Remainder(w, W(7)) != 0) Paste(t, P(7), w - W(7), h - H(7), kBlend);

    // Corners go last so they lie over the edge tiles they overlap.
    Paste(t, P(0), 0, 0, kBlend);
    Paste(t, P(2), w - W(2), 0, kBlend);
    Paste(t, P(6), 0, h - H(6), kBlend);
    Paste(t, P(8), w - W(8), h - H(8), kBlend);
    return t;
}

engine::FiBitmap ComposeThreeSlice(const SkinStyle& s, int32_t w) {
    if (!s.Piece[1] && s.Piece[0]) return PieceZeroAlone(s);
    // The bar's height is piece 0's height; no h is taken.
    if (Refused(w, s.Height[0])) return engine::FiBitmap();

    const int32_t w1 = s.Width[1];
    engine::FiBitmap t = NewBitmap(w, s.Height[0]);
    const int32_t n = Repeats(w, w1);
    // With w 50 and a middle piece 16 wide: tiles at 0, 16 and 32, and a closing one at 34.
    for (int32_t i = 0; i < n; ++i) Paste(t, s.Piece[1].Get(), i * w1, 0, kBlend);
    if (Remainder(w, w1) != 0) Paste(t, s.Piece[1].Get(), w - w1, 0, kBlend);
    Paste(t, s.Piece[0].Get(), 0, 0, kBlend);
    Paste(t, s.Piece[2].Get(), w - s.Width[2], 0, kBlend);
    return t;
}

engine::FiBitmap TileSkinImage(FIBITMAP* source, int32_t& w, int32_t& h) {
    if (w == 0 || h == 0 || source == nullptr) return engine::FiBitmap();

    const int32_t W = static_cast<int32_t>(FreeImage_GetWidth(source));
    const int32_t H = static_cast<int32_t>(FreeImage_GetHeight(source));
    // With a 50 x 31 source: d is 16 and e 10, so the right column is 18 wide and the bottom row
    // 11 high.
    const int32_t d = W / 3;
    const int32_t e = H / 3;
    // The right column and the bottom row take what is left of the source.
    const int32_t rightW = W - 2 * d;
    const int32_t bottomH = H - 2 * e;

    // With that source, a w below 34 becomes 50 and an h below 21 becomes 21. The raised values
    // stay in the caller's variables even when the result is refused.
    if (w < W - d) w = W;
    if (h < H - e) h = H - e;
    if (Refused(w, h)) return engine::FiBitmap();

    engine::FiBitmap t = NewBitmap(w, h);
    // Cuts one cell (left, top, right, bottom) and pastes it at each position.
    const auto cell = [&](int32_t l, int32_t tp, int32_t r, int32_t b, auto&& pasteAll) {
        // The cut cell is freed after its pastes; a failed copy gives a null piece, which Paste
        // skips.
        engine::FiBitmap piece(FreeImage_Copy(source, l, tp, r, b));
        pasteAll(piece.Get());
    };

    // With w 100 and d 16: nx = round(84 / 16) = 5, rx = 68 mod 16 = 4, and across = round(4.25) =
    // 4.
    const int32_t nx = NearestRepeats(w - d, d);
    const int32_t ny = NearestRepeats(h - e, e);
    const int32_t rx = Remainder(w - 2 * d, d);
    const int32_t ry = Remainder(h - 2 * e, e);
    const int32_t across = NearestRepeats(w - 2 * d, d);
    const int32_t down = NearestRepeats(h - 2 * e, e);

    // Centre first, edges next, corners last; with replacing pastes, each later cell overwrites
    // what lies under it.
    cell(d, e, 2 * d, 2 * e, [&](FIBITMAP* p) {
        for (int32_t i = 1; i <= nx; ++i) {
            for (int32_t j = 1; j <= ny; ++j) {
                // Centre cells start one cell in, at (d, e). A closing column goes at w - 2d
                // whenever rx is not zero.
                Paste(t, p, i * d, j * e, kReplace);
                if (rx > 0) Paste(t, p, w - 2 * d, j * e, kReplace);
            }
            if (ry > 0) Paste(t, p, i * d, h - 2 * e, kReplace);
        }
    });
    cell(d, 0, 2 * d, e, [&](FIBITMAP* p) {
        if (rx > 0) Paste(t, p, w - 2 * d, 0, kReplace);
        for (int32_t k = 1; k <= across; ++k) Paste(t, p, k * d, 0, kReplace);
    });
    cell(0, 0, d, e, [&](FIBITMAP* p) { Paste(t, p, 0, 0, kReplace); });
    // The top-right cell is rightW wide and sits flush with the right edge.
    cell(2 * d, 0, W, e, [&](FIBITMAP* p) { Paste(t, p, w - rightW, 0, kReplace); });
    cell(0, e, d, 2 * e, [&](FIBITMAP* p) {
        if (ry > 0) Paste(t, p, 0, h - 2 * e, kReplace);
        for (int32_t k = 1; k <= down; ++k) Paste(t, p, 0, k * e, kReplace);
    });
    // This cell is cut d wide from the source's right side and placed at w - d.
    cell(W - d, e, W, 2 * e, [&](FIBITMAP* p) {
        if (ry > 0) Paste(t, p, w - d, h - 2 * e, kReplace);
        for (int32_t k = 1; k <= down; ++k) Paste(t, p, w - d, k * e, kReplace);
    });
    // Bottom cells are bottomH high and placed at h - bottomH.
    cell(d, 2 * e, 2 * d, H, [&](FIBITMAP* p) {
        if (rx > 0) Paste(t, p, w - 2 * d, h - bottomH, kReplace);
        for (int32_t k = 1; k <= across; ++k) Paste(t, p, k * d, h - bottomH, kReplace);
    });
    cell(0, 2 * e, d, H, [&](FIBITMAP* p) { Paste(t, p, 0, h - bottomH, kReplace); });
    cell(2 * d, 2 * e, W, H, [&](FIBITMAP* p) { Paste(t, p, w - rightW, h - bottomH, kReplace); });
    return t;
}

// ---- alpha paste ------------------------------------------------------------------------

bool PasteDibAlpha(FIBITMAP* dst, FIBITMAP* src, int32_t x, int32_t y) {
    if (dst == nullptr || src == nullptr) return false;
    // Both bitmaps must be 32 bits so that each pixel is 4 bytes, as BlendRow steps.
    if (FreeImage_GetBPP(dst) != 32 || FreeImage_GetBPP(src) != 32) return false;
    const int32_t dw = static_cast<int32_t>(FreeImage_GetWidth(dst));
    const int32_t dh = static_cast<int32_t>(FreeImage_GetHeight(dst));
    if (x < 0 || x >= dw || y < 0 || y >= dh) return false;

    const int32_t sh = static_cast<int32_t>(FreeImage_GetHeight(src));
    // Width and rows are cut to what fits right of x and below y.
    const int32_t n = std::min(static_cast<int32_t>(FreeImage_GetWidth(src)), dw - x);
    const int32_t r = std::min(sh, dh - y);
    // Scan lines run bottom-up; k counts rows from the top.
    for (int32_t k = 0; k < r; ++k) {
        uint8_t* d = FreeImage_GetScanLine(dst, dh - 1 - (y + k)) + static_cast<size_t>(x) * 4;
        const uint8_t* s = FreeImage_GetScanLine(src, sh - 1 - k);
        BlendRow(d, s, n);
    }
    return true;
}

void BlendRow(uint8_t* dst, const uint8_t* src, int32_t n) {
    for (int32_t p = 0; p < n; ++p, dst += 4, src += 4) {
        const int sa = src[3];
        if (sa == 255) {
            std::memcpy(dst, src, 4);
            continue;
        }
        if (sa == 0) continue;
        for (int k = 0; k < 3; ++k)
            dst[k] = static_cast<uint8_t>(num::RoundHalfEven(((255.0 - sa) * dst[k] + sa * src[k]) / 255.0));
        // This also overwrites the colour blended just above.
        if (dst[3] == 0) {
            std::memcpy(dst, src, 4);
        } else {
            // With both alphas 128: 1 - (127/255)^2 = 0.752, and 0.752 x 255 = 191.7, giving 192.
            const double cover = 1.0 - (1.0 - dst[3] / 255.0) * (1.0 - sa / 255.0);
            dst[3] = static_cast<uint8_t>(num::RoundHalfEven(cover * 255.0));
        }
    }
}
