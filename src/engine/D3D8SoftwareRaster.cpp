// Software rasteriser: on the software renderer, 1:1 copies and turned sprites
// are written straight into the target's pixels (texel × tint, then source
// alpha over the target), sparing SDL's general blitter and triangle filler.
#include <algorithm>
#include <cmath>

#include "engine/D3D8Context.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace engine::detail;

namespace {

// x / 255 rounded to the nearest integer, for x in 0..65025.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// One texel onto one target pixel: texel × tint per channel, then either in the
// pixel's place or over it by source alpha a: colour (s a + d (255 - a)) / 255,
// alpha a + dA (255 - a) / 255, each rounded to the nearest level.
inline uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t tint, bool white, bool blend) {
    uint32_t c[4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t v = (s >> (8 * k)) & 0xFFu;
        c[k] = white ? v : Div255(v * ((tint >> (8 * k)) & 0xFFu));
    }
    if (!blend) return c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24);
    const uint32_t a = c[3], ia = 255 - a;
    uint32_t out = (a + Div255((d >> 24) * ia)) << 24;
    for (int k = 0; k < 3; ++k) out |= Div255(c[k] * a + ((d >> (8 * k)) & 0xFFu) * ia) << (8 * k);
    return out;
}

// BlendPixel over n pixels; four at a time with SSE2 (same arithmetic).
void BlendRow(uint32_t* dst, const uint32_t* src, int n, uint32_t tint, bool blend) {
    const bool white = tint == 0xFFFFFFFFu;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    const __m128i alphaWords = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i tintWords = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(tint)), zero);
    auto div255 = [&](__m128i x) {
        x = _mm_add_epi16(x, c128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    // Two pixels in 16-bit lanes. With the source alpha lane set to 255 the alpha
    // comes out as (255 a + dA (255 - a)) / 255 = a + dA (255 - a) / 255.
    auto pair = [&](__m128i s, __m128i d) {
        if (!white) s = div255(_mm_mullo_epi16(s, tintWords));
        if (!blend) return s;
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        s = _mm_or_si128(s, alphaWords);
        return div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(c255, a))));
    };
    // Opaque texels under an opaque tint replace the target (a = 255).
    const bool opaqueTint = (tint >> 24) == 0xFFu;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        bool replace = !blend;
        if (blend) {
            const __m128i sa = _mm_and_si128(s, alphaBytes);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;  // all transparent
            replace = opaqueTint && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaBytes)) == 0xFFFF;
        }
        if (replace) {
            __m128i out = s;
            if (!white)
                out = _mm_packus_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), tintWords)),
                                       div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), tintWords)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = pair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = pair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) dst[i] = BlendPixel(src[i], dst[i], tint, white, blend);
}

// Narrows [lo, hi] to the X where from <= a + c X < to (ends kept loose; the
// caller tests every pixel it draws).
void NarrowSpan(double& lo, double& hi, double a, double c, double from, double to) {
    if (c > 0) {
        lo = std::max(lo, (from - a) / c), hi = std::min(hi, (to - a) / c);
    } else if (c < 0) {
        lo = std::max(lo, (to - a) / c), hi = std::min(hi, (from - a) / c);
    } else if (!(from <= a && a < to)) {
        lo = 1, hi = 0;
    }
}

}  // namespace

SDL_Surface* Direct3DDevice8::DirectTarget() {
    if (!ctx_->software) return nullptr;
    SDL_Renderer* r = ctx_->renderer;
    SDL_Surface* s = ctx_->surface ? ctx_->surface : (ctx_->window ? SDL_GetWindowSurface(ctx_->window) : nullptr);
    if (!s || !s->pixels || SDL_MUSTLOCK(s) || SDL_GetRenderTarget(r)) return nullptr;
    // XRGB targets ignore the alpha byte, so both 32-bit layouts take the same arithmetic.
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888) return nullptr;
    SDL_Rect vp;
    SDL_RenderGetViewport(r, &vp);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(r, &scaleX, &scaleY);
    if (vp.x != 0 || vp.y != 0 || vp.w != s->w || vp.h != s->h || SDL_RenderIsClipEnabled(r) || scaleX != 1.0f ||
        scaleY != 1.0f)
        return nullptr;
    // Commands the renderer still holds must land before these pixels.
    if (SDL_RenderFlush(r) != 0) return nullptr;
    return s;
}

// A 1:1 copy without turn or flip, blended or replacing. A texture that is
// locked is not drawn (its texels are being written).
bool Direct3DDevice8::CopyDirect(Direct3DTexture8* texture, const SDL_Rect& src, const SDL_FRect& dst,
                                 D3DCOLOR tint, int blendMode) {
    if (blendMode != SDL_BLENDMODE_NONE && blendMode != SDL_BLENDMODE_BLEND) return false;
    if (!texture->BelongsTo(ctx_)) return false;  // the renderer path reports it
    if (dst.w != float(src.w) || dst.h != float(src.h) || !(std::fabs(dst.x) < 1e8f) || !(std::fabs(dst.y) < 1e8f) ||
        dst.x != std::floor(dst.x) || dst.y != std::floor(dst.y))
        return false;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.w > texture->Width() - src.x ||
        src.h > texture->Height() - src.y)
        return false;
    SDL_Surface* target = DirectTarget();
    if (!target) return false;
    const bool blend = blendMode == SDL_BLENDMODE_BLEND;
    if (texture->IsLocked() || (blend && (tint >> 24) == 0)) return true;
    const int dx = static_cast<int>(dst.x), dy = static_cast<int>(dst.y);
    const int x0 = std::max(dx, 0), x1 = std::min(dx + src.w, target->w);
    const int y0 = std::max(dy, 0), y1 = std::min(dy + src.h, target->h);
    const uint32_t* texels = texture->Pixels().data();
    const size_t tw = static_cast<size_t>(texture->Width());
    for (int y = y0; y < y1; ++y) {
        const uint32_t* in = texels + static_cast<size_t>(src.y + y - dy) * tw + static_cast<size_t>(src.x + x0 - dx);
        BlendRow(TargetRow(target, y) + x0, in, x1 - x0, tint, blend);
    }
    return true;
}

bool Direct3DDevice8::DrawMappedSprite(Direct3DTexture8* texture, const SDL_Rect& part, const TexelMap& m,
                                       const SDL_FRect& bounds, D3DCOLOR tint) {
    if (!texture->BelongsTo(ctx_)) return false;
    for (double c : {m.u0, m.ux, m.uy, m.v0, m.vx, m.vy, double(bounds.x), double(bounds.y), double(bounds.w),
                     double(bounds.h)})
        if (!std::isfinite(c)) return false;
    if (part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 || part.w > texture->Width() - part.x ||
        part.h > texture->Height() - part.y)
        return false;
    SDL_Surface* target = DirectTarget();
    if (!target) return false;
    if (texture->IsLocked() || (tint >> 24) == 0) return true;

    // Pixels whose centre may fall inside the bounds.
    auto clampTo = [](double v, int hi) { return static_cast<int>(std::clamp(v, 0.0, double(hi))); };
    const int x0 = clampTo(std::floor(bounds.x), target->w), x1 = clampTo(std::ceil(bounds.x + bounds.w), target->w);
    const int y0 = clampTo(std::floor(bounds.y), target->h), y1 = clampTo(std::ceil(bounds.y + bounds.h), target->h);
    const double ul = part.x, ur = double(part.x) + part.w, vt = part.y, vb = double(part.y) + part.h;
    const double ux = m.ux, vx = m.vx;
    const int lastU = part.x + part.w - 1, lastV = part.y + part.h - 1;
    const size_t tw = static_cast<size_t>(texture->Width());
    const uint32_t* texels = texture->Pixels().data();
    thread_local std::vector<uint32_t> runBuffer;
    runBuffer.resize(static_cast<size_t>(target->w));
    uint32_t* run = runBuffer.data();
    for (int y = y0; y < y1; ++y) {
        // Every pixel is sampled at its centre (x + 0.5, y + 0.5).
        const double cy = y + 0.5, au = m.u0 + m.uy * cy, av = m.v0 + m.vy * cy;
        double lo = x0 + 0.5, hi = x1 - 0.5;
        NarrowSpan(lo, hi, au, ux, ul, ur);
        NarrowSpan(lo, hi, av, vx, vt, vb);
        if (!(lo <= hi + 2.0)) continue;
        // The solved span, widened; each pixel is still tested on its own.
        const int xa = std::max(clampTo(std::floor(lo) - 2.0, target->w), x0);
        const int xb = std::min(clampTo(std::ceil(hi) + 2.0, target->w), x1);
        uint32_t* row = TargetRow(target, y);
        int x = xa;
        while (x < xb) {
            double u = 0, v = 0;
            auto inside = [&](int px) {
                const double c = px + 0.5;
                u = au + ux * c, v = av + vx * c;
                return u >= ul && u < ur && v >= vt && v < vb;
            };
            while (x < xb && !inside(x)) ++x;
            const int start = x;
            int n = 0;
            for (; x < xb && inside(x); ++x) {
                // u and v are at least 0 here, so truncation is their floor.
                const int iu = std::min(static_cast<int>(u), lastU), iv = std::min(static_cast<int>(v), lastV);
                run[n++] = texels[static_cast<size_t>(iv) * tw + static_cast<size_t>(iu)];
            }
            if (n > 0) BlendRow(row + start, run, n, tint, true);
        }
    }
    return true;
}
