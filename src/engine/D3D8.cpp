// Device, managed textures and the D3DX sprite over SDL_Renderer.
//
// Sections: render context | textures | device | direct drawing | primitive drawing | sprite |
//           D3DX maths
#include "engine/D3D8.h"

#include <FreeImage.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- render context -----------------------------------------------------------

// The renderer a device draws with. Textures hold it weakly: once the device is
// gone the renderer has destroyed their SDL textures itself.
struct RenderContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // off-screen target
    // SDL's software renderer maps texture coordinates 0..1 onto texels
    // 0..w-1 (the others onto 0..w); textures carry one extra column and row
    // so that both come out texel-exact.
    bool software = false;

    void ReadInfo() {
        SDL_RendererInfo info;
        software = SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
    }

    ~RenderContext() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

namespace {

[[noreturn]] void Fail(HRESULT code, const char* what) { throw D3DError(code, what); }

constexpr int32_t kMaxTextureSide = 16384;

// Row y of a 32-bit target surface.
uint32_t* TargetRow(SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}

SDL_Color ToSdlColor(D3DCOLOR c) {
    return SDL_Color{static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c),
                     static_cast<Uint8>(c >> 24)};
}

}  // namespace

void DXCopyMemory(void* dest, const void* src, size_t bytes) {
    if (bytes) std::memmove(dest, src, bytes);
}

// ---- textures -------------------------------------------------------------------

Direct3DTexture8::Direct3DTexture8(std::weak_ptr<RenderContext> ctx, int32_t width, int32_t height, int32_t usage,
                                   D3DFORMAT format, D3DPOOL pool)
    : ctx_(std::move(ctx)), width_(width), height_(height), usage_(usage), format_(format), pool_(pool) {
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide)
        Fail(D3DERR_INVALIDCALL, "texture size out of range");
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
}

Direct3DTexture8::~Direct3DTexture8() {
    // A live renderer still owns the SDL texture; a dead one has freed it.
    if (sdl_ && !ctx_.expired()) SDL_DestroyTexture(sdl_);
}

void Direct3DTexture8::GetLevelDesc(int32_t level, D3DSURFACE_DESC& desc) const {
    if (level != 0) Fail(D3DERR_INVALIDCALL, "texture level does not exist");
    desc.Format = format_;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage_;
    desc.Pool = pool_;
    desc.Size = width_ * height_ * 4;
    desc.Width = width_;
    desc.Height = height_;
}

std::shared_ptr<Direct3DSurface8> Direct3DTexture8::GetSurfaceLevel(int32_t level) {
    if (level != 0) Fail(D3DERR_INVALIDCALL, "texture level does not exist");
    return std::make_shared<Direct3DSurface8>(shared_from_this());
}

void Direct3DTexture8::LockRect(int32_t level, D3DLOCKED_RECT& locked, const RECT* rect, int32_t /*flags*/) {
    if (level != 0) Fail(D3DERR_INVALIDCALL, "texture level does not exist");
    if (locked_) Fail(D3DERR_INVALIDCALL, "texture already locked");
    int32_t x = 0, y = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            Fail(D3DERR_INVALIDCALL, "lock rectangle outside the texture");
        x = rect->left;
        y = rect->top;
    }
    locked_ = true;
    locked.Pitch = width_ * 4;
    locked.pBits = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
}

void Direct3DTexture8::UnlockRect(int32_t level) {
    if (level != 0 || !locked_) Fail(D3DERR_INVALIDCALL, "texture level not locked");
    locked_ = false;
    dirty_ = true;
}

std::vector<uint32_t>& Direct3DTexture8::MutablePixels() {
    dirty_ = true;
    return pixels_;
}

SDL_Texture* Direct3DTexture8::Upload(const std::shared_ptr<RenderContext>& ctx) {
    if (!ctx || ctx_.lock() != ctx) return nullptr;
    if (!sdl_) {
        sdl_ = SDL_CreateTexture(ctx->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_ + 1,
                                 height_ + 1);
        if (!sdl_) return nullptr;
        SDL_SetTextureScaleMode(sdl_, SDL_ScaleModeNearest);
        dirty_ = true;
    }
    // While locked the caller is still writing: draw the last uploaded texels.
    if (dirty_ && !locked_) {
        // The extra column and row repeat the last texel of each row and column.
        const size_t pw = static_cast<size_t>(width_) + 1;
        std::vector<uint32_t> padded(pw * (static_cast<size_t>(height_) + 1));
        for (int32_t y = 0; y <= height_; ++y) {
            const uint32_t* in = pixels_.data() + static_cast<size_t>(std::min(y, height_ - 1)) * width_;
            uint32_t* out = padded.data() + static_cast<size_t>(y) * pw;
            std::memcpy(out, in, static_cast<size_t>(width_) * 4);
            out[width_] = in[width_ - 1];
        }
        if (SDL_UpdateTexture(sdl_, nullptr, padded.data(), static_cast<int>(pw * 4)) != 0) return nullptr;
        dirty_ = false;
    }
    return sdl_;
}

// ---- device ---------------------------------------------------------------------

namespace {

void SetDefaultStates(int32_t* rs, int32_t* ts) {
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_ALPHABLENDENABLE] = 0;
    ts[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = 1;
    ts[D3DTSS_MINFILTER] = 1;
}

std::string FrameDumpFromEnvironment() {
    const char* p = std::getenv("HALL_FRAME_PNG");
    return p ? std::string(p) : std::string();
}

}  // namespace

std::shared_ptr<Direct3DDevice8> Direct3DDevice8::CreateWindowed(SDL_Window* window, int32_t width,
                                                                 int32_t height) {
    if (!window || width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;
    auto ctx = std::make_shared<RenderContext>();
    ctx->window = window;
    ctx->renderer = SDL_CreateRenderer(window, -1, 0);
    if (!ctx->renderer) return nullptr;
    ctx->ReadInfo();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(ctx->renderer, &w, &h) != 0) return nullptr;
    std::shared_ptr<Direct3DDevice8> dev(new Direct3DDevice8());
    dev->ctx_ = std::move(ctx);
    dev->width_ = width > 0 ? width : w;
    dev->height_ = height > 0 ? height : h;
    if (dev->width_ <= 0 || dev->height_ <= 0) return nullptr;
    SetDefaultStates(dev->renderStates_, dev->stageStates_);
    dev->dumpPath_ = FrameDumpFromEnvironment();
    dev->FitToWindow();
    return dev;
}

std::shared_ptr<Direct3DDevice8> Direct3DDevice8::CreateOffscreen(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;
    auto ctx = std::make_shared<RenderContext>();
    ctx->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!ctx->surface) return nullptr;
    ctx->renderer = SDL_CreateSoftwareRenderer(ctx->surface);
    if (!ctx->renderer) return nullptr;
    ctx->ReadInfo();
    std::shared_ptr<Direct3DDevice8> dev(new Direct3DDevice8());
    dev->ctx_ = std::move(ctx);
    dev->width_ = width;
    dev->height_ = height;
    SetDefaultStates(dev->renderStates_, dev->stageStates_);
    dev->dumpPath_ = FrameDumpFromEnvironment();
    // Start from opaque black like a fresh back buffer.
    SDL_SetRenderDrawColor(dev->ctx_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(dev->ctx_->renderer);
    return dev;
}

Direct3DDevice8::~Direct3DDevice8() = default;

void Direct3DDevice8::FitToWindow() {
    if (!ctx_->window) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(ctx_->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;  // e.g. minimised
    const float sx = float(w) / float(width_), sy = float(h) / float(height_);
    float cx = 1, cy = 1;
    SDL_RenderGetScale(ctx_->renderer, &cx, &cy);
    if (cx != sx || cy != sy) SDL_RenderSetScale(ctx_->renderer, sx, sy);
}

void Direct3DDevice8::BeginScene() {
    if (inScene_) Fail(D3DERR_INVALIDCALL, "BeginScene inside a scene");
    FitToWindow();
    inScene_ = true;
}

void Direct3DDevice8::EndScene() {
    if (!inScene_) Fail(D3DERR_INVALIDCALL, "EndScene without BeginScene");
    inScene_ = false;
}

void Direct3DDevice8::Clear(int32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float /*z*/,
                            int32_t /*stencil*/) {
    if (!(flags & D3DCLEAR_TARGET)) return;
    if (SDL_Surface* target = DirectTarget()) {
        // Plain stores keep the target in the cache for the drawing that follows
        // (SDL's fill streams past it).
        const uint32_t px = target->format->format == SDL_PIXELFORMAT_ARGB8888 ? color : (color & 0x00FFFFFFu);
        auto fill = [&](int x0, int y0, int x1, int y1) {
            x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, target->w), y1 = std::min(y1, target->h);
            for (int y = y0; y < y1 && x0 < x1; ++y) std::fill(TargetRow(target, y) + x0, TargetRow(target, y) + x1, px);
        };
        if (count <= 0 || !rects) {
            fill(0, 0, target->w, target->h);
        } else {
            for (int32_t i = 0; i < count; ++i) fill(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
        }
        return;
    }
    SDL_Renderer* r = ctx_->renderer;
    SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    if (count <= 0 || !rects) {
        SDL_RenderClear(r);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        SDL_Rect sr{rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top};
        if (sr.w > 0 && sr.h > 0) SDL_RenderFillRect(r, &sr);
    }
}

void Direct3DDevice8::Present(const RECT*, const RECT*, int32_t, const void*) {
    if (!dumpPath_.empty()) SaveFramePng(dumpPath_);
    if (ctx_->window) SDL_RenderPresent(ctx_->renderer);
}

void Direct3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, int32_t value) {
    if (state < 0 || state >= 32) Fail(D3DERR_INVALIDCALL, "unknown render state");
    renderStates_[state] = value;
}

int32_t Direct3DDevice8::GetRenderState(D3DRENDERSTATETYPE state) const {
    if (state < 0 || state >= 32) Fail(D3DERR_INVALIDCALL, "unknown render state");
    return renderStates_[state];
}

void Direct3DDevice8::SetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type, int32_t value) {
    if (stage < 0 || stage >= 8 || type < 0 || type >= 32) Fail(D3DERR_INVALIDCALL, "unknown texture stage state");
    if (stage == 0) stageStates_[type] = value;  // only stage 0 takes part in drawing
}

int32_t Direct3DDevice8::GetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type) const {
    if (stage < 0 || stage >= 8 || type < 0 || type >= 32) Fail(D3DERR_INVALIDCALL, "unknown texture stage state");
    return stage == 0 ? stageStates_[type] : 0;
}

void Direct3DDevice8::SetTexture(int32_t stage, TexturePtr texture) {
    if (stage < 0 || stage >= 8) Fail(D3DERR_INVALIDCALL, "texture stage out of range");
    if (stage == 0) texture_ = std::move(texture);
}

TexturePtr Direct3DDevice8::GetTexture(int32_t stage) const { return stage == 0 ? texture_ : nullptr; }

void Direct3DDevice8::SetVertexShader(int32_t fvf) { fvf_ = fvf; }

void Direct3DDevice8::OutputSize(int32_t& width, int32_t& height) const {
    if (!ctx_->window || SDL_GetRendererOutputSize(ctx_->renderer, &width, &height) != 0) {
        width = width_;
        height = height_;
    }
}

std::vector<uint32_t> Direct3DDevice8::ReadPixels() const {
    int32_t w = 0, h = 0;
    OutputSize(w, h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    const SDL_Rect all{0, 0, w, h};
    if (out.empty() || SDL_RenderReadPixels(ctx_->renderer, &all, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0)
        Fail(E_FAIL, "cannot read the target");
    return out;
}

uint32_t Direct3DDevice8::ReadPixel(int32_t x, int32_t y) const {
    int32_t w = 0, h = 0;
    OutputSize(w, h);
    if (x < 0 || y < 0 || x >= w || y >= h) Fail(D3DERR_INVALIDCALL, "pixel outside the target");
    uint32_t px = 0;
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(ctx_->renderer, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0)
        Fail(E_FAIL, "cannot read the target");
    return px;
}

bool Direct3DDevice8::SaveFramePng(const std::string& path) const {
    std::vector<uint32_t> px;
    try {
        px = ReadPixels();
    } catch (const D3DError&) {
        return false;
    }
    int32_t w = 0, h = 0;
    OutputSize(w, h);
    if (px.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return false;  // resized meanwhile
    FIBITMAP* dib = FreeImage_Allocate(w, h, 32);
    if (!dib) return false;
    for (int32_t y = 0; y < h; ++y) {
        // FreeImage keeps rows bottom-up; its 32-bit texel is B, G, R, A in memory.
        std::memcpy(FreeImage_GetScanLine(dib, h - 1 - y), px.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    }
    bool ok = FreeImage_Save(FIF_PNG, dib, path.c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(dib);
    return ok;
}

int Direct3DDevice8::CurrentBlendMode() const {
    if (!renderStates_[D3DRS_ALPHABLENDENABLE]) return SDL_BLENDMODE_NONE;
    int32_t src = renderStates_[D3DRS_SRCBLEND], dst = renderStates_[D3DRS_DESTBLEND];
    if (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO) return SDL_BLENDMODE_NONE;
    if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_ONE) return SDL_BLENDMODE_ADD;
    if (src == D3DBLEND_ZERO && dst == D3DBLEND_SRCCOLOR) return SDL_BLENDMODE_MOD;
    return SDL_BLENDMODE_BLEND;  // source alpha over inverse source alpha
}

void Direct3DDevice8::DrawGeometry(Direct3DTexture8* texture, const SDL_Vertex* vertices, int count,
                                   const int* indices, int indexCount, int sdlBlendMode) {
    SDL_Renderer* r = ctx_->renderer;
    SDL_Texture* st = nullptr;
    auto mode = static_cast<SDL_BlendMode>(sdlBlendMode);
    if (texture) {
        st = texture->Upload(ctx_);
        if (!st) Fail(D3DERR_INVALIDCALL, "texture cannot be drawn on this device");
        SDL_SetTextureBlendMode(st, mode);
    } else {
        SDL_SetRenderDrawBlendMode(r, mode);
    }
    if (SDL_RenderGeometry(r, st, vertices, count, indices, indexCount) != 0) Fail(E_FAIL, SDL_GetError());
}

void Direct3DDevice8::CopyTexture(Direct3DTexture8* texture, const SDL_Rect& src, const SDL_FRect& dst,
                                  double angle, const SDL_FPoint* centre, int sdlFlip, D3DCOLOR tint,
                                  int sdlBlendMode) {
    if (angle == 0.0 && sdlFlip == SDL_FLIP_NONE && CopyDirect(texture, src, dst, tint, sdlBlendMode)) return;
    SDL_Texture* st = texture->Upload(ctx_);
    if (!st) Fail(D3DERR_INVALIDCALL, "texture cannot be drawn on this device");
    SDL_Color c = ToSdlColor(tint);
    SDL_SetTextureColorMod(st, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(st, c.a);
    SDL_SetTextureBlendMode(st, static_cast<SDL_BlendMode>(sdlBlendMode));
    int rc = (angle == 0.0 && sdlFlip == SDL_FLIP_NONE)
                 ? SDL_RenderCopyF(ctx_->renderer, st, &src, &dst)
                 : SDL_RenderCopyExF(ctx_->renderer, st, &src, &dst, angle, centre, static_cast<SDL_RendererFlip>(sdlFlip));
    SDL_SetTextureColorMod(st, 255, 255, 255);
    SDL_SetTextureAlphaMod(st, 255);
    if (rc != 0) Fail(E_FAIL, SDL_GetError());
}

// ---- direct drawing ---------------------------------------------------------------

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

// ---- primitive drawing ------------------------------------------------------------

namespace {

// One vertex while cutting triangles along texture repeats.
struct CutVertex {
    float x, y, u, v, r, g, b, a;
};

CutVertex Lerp(const CutVertex& p, const CutVertex& q, float t) {
    return CutVertex{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t,
                     p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// Keeps the part of a convex polygon where sign * (coord - limit) >= 0.
int ClipPolygon(const CutVertex* in, int n, CutVertex* out, bool onU, float limit, float sign) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const CutVertex& p = in[i];
        const CutVertex& q = in[(i + 1) % n];
        float dp = sign * ((onU ? p.u : p.v) - limit);
        float dq = sign * ((onU ? q.u : q.v) - limit);
        if (dp >= 0) out[m++] = p;
        if ((dp >= 0) != (dq >= 0)) out[m++] = Lerp(p, q, dp / (dp - dq));
    }
    return m;
}

float AddressCoord(float c, int32_t mode) {
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(c, 0.0f, 1.0f);
    return c;
}

int32_t VertexCount(D3DPRIMITIVETYPE type, int32_t n) {
    switch (type) {
        case D3DPT_POINTLIST: return n;
        case D3DPT_LINELIST: return 2 * n;
        case D3DPT_LINESTRIP: return n + 1;
        case D3DPT_TRIANGLELIST: return 3 * n;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return n + 2;
    }
    return -1;
}

// Largest number of texture repeats one triangle is cut into.
constexpr long kMaxCells = 1L << 16;

}  // namespace

void Direct3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, int32_t primitiveCount, const void* vertices,
                                      int32_t stride) {
    if (primitiveCount < 0 || (primitiveCount > 0 && !vertices)) Fail(D3DERR_INVALIDCALL, "bad primitive count");
    if (!(fvf_ & D3DFVF_XYZRHW)) Fail(D3DERR_INVALIDCALL, "only pre-transformed vertices are drawn");
    int32_t need = 16 + ((fvf_ & D3DFVF_DIFFUSE) ? 4 : 0) + ((fvf_ & D3DFVF_SPECULAR) ? 4 : 0) +
                   ((fvf_ & D3DFVF_TEX1) ? 8 : 0);
    if (stride < need) Fail(D3DERR_INVALIDCALL, "vertex stride smaller than the vertex format");
    int32_t count = VertexCount(type, primitiveCount);
    if (count < 0) Fail(D3DERR_INVALIDCALL, "unknown primitive type");
    if (primitiveCount == 0) return;

    auto read = [&](int32_t i) {
        const auto* p = static_cast<const unsigned char*>(vertices) + static_cast<size_t>(i) * stride;
        D3DTLVERTEX v;
        std::memcpy(&v.sx, p, 16);
        size_t off = 16;
        if (fvf_ & D3DFVF_DIFFUSE) std::memcpy(&v.color, p + off, 4), off += 4;
        if (fvf_ & D3DFVF_SPECULAR) std::memcpy(&v.specular, p + off, 4), off += 4;
        if (fvf_ & D3DFVF_TEX1) std::memcpy(&v.tu, p + off, 8);
        return v;
    };

    int blend = CurrentBlendMode();
    SDL_Renderer* r = ctx_->renderer;
    if (type == D3DPT_POINTLIST || type == D3DPT_LINELIST || type == D3DPT_LINESTRIP) {
        SDL_SetRenderDrawBlendMode(r, static_cast<SDL_BlendMode>(blend));
        for (int32_t i = 0; i < primitiveCount; ++i) {
            int32_t a = type == D3DPT_LINELIST ? 2 * i : i;
            D3DTLVERTEX v0 = read(a);
            SDL_Color c = ToSdlColor(v0.color);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            if (type == D3DPT_POINTLIST) {
                SDL_RenderDrawPointF(r, v0.sx, v0.sy);
            } else {
                D3DTLVERTEX v1 = read(a + 1);
                SDL_RenderDrawLineF(r, v0.sx, v0.sy, v1.sx, v1.sy);
            }
        }
        return;
    }

    Direct3DTexture8* tex = (fvf_ & D3DFVF_TEX1) && stageStates_[D3DTSS_COLOROP] != D3DTOP_DISABLE ? texture_.get()
                                                                                                   : nullptr;
    if (tex && type == D3DPT_TRIANGLESTRIP && primitiveCount == 2) {
        D3DTLVERTEX quad[4] = {read(0), read(1), read(2), read(3)};
        if (!(fvf_ & D3DFVF_DIFFUSE)) quad[0].color = quad[1].color = quad[2].color = quad[3].color = 0xFFFFFFFFu;
        if (DrawAlignedQuad(quad, tex, blend)) return;
    }
    for (int32_t i = 0; i < primitiveCount; ++i) {
        D3DTLVERTEX tri[3];
        if (type == D3DPT_TRIANGLELIST) {
            tri[0] = read(3 * i), tri[1] = read(3 * i + 1), tri[2] = read(3 * i + 2);
        } else if (type == D3DPT_TRIANGLEFAN) {
            tri[0] = read(0), tri[1] = read(i + 1), tri[2] = read(i + 2);
        } else {
            tri[0] = read(i), tri[1] = read(i + 1), tri[2] = read(i + 2);
        }
        if (!(fvf_ & D3DFVF_DIFFUSE)) tri[0].color = tri[1].color = tri[2].color = 0xFFFFFFFFu;
        if (renderStates_[D3DRS_SHADEMODE] == D3DSHADE_FLAT) tri[1].color = tri[2].color = tri[0].color;
        DrawTriangle(tri, tex, blend, true, stageStates_[D3DTSS_ADDRESSU], stageStates_[D3DTSS_ADDRESSV]);
    }
}

namespace {

// One run of target pixels drawn from one repeat of the texture along an axis.
struct Span {
    int dst0, dstLen, src0, srcLen;
};

// Splits the pixels a quad edge covers into runs per texture repeat. Pixel i is
// covered when p0 <= i < p1 and samples the coordinate at i (the device's
// pixel-centre rule); clamp addressing gives the edge texels outside 0..1.
bool AxisSpans(float p0, float p1, float c0, float c1, int texels, int32_t mode, int extent, std::vector<Span>& out) {
    out.clear();
    const int first = std::max(static_cast<int>(std::ceil(p0)), 0);
    const int last = std::min(static_cast<int>(std::ceil(p1)), extent);
    long cell = 0;
    int lo = 0, hi = 0;
    bool open = false;
    for (int i = first; i < last; ++i) {
        const float c = c0 + (static_cast<float>(i) - p0) / (p1 - p0) * (c1 - c0);
        long k;
        int t;
        if (mode == D3DTADDRESS_CLAMP) {
            k = c < 0.0f ? -1 : (c >= 1.0f ? 1 : 0);
            t = k < 0 ? 0 : (k > 0 ? texels - 1 : static_cast<int>(c * static_cast<float>(texels)));
        } else {
            const float f = std::floor(c);
            k = static_cast<long>(f);
            t = static_cast<int>((c - f) * static_cast<float>(texels));
        }
        t = std::clamp(t, 0, texels - 1);
        if (open && k == cell) {
            lo = std::min(lo, t), hi = std::max(hi, t);
            out.back().dstLen = i - out.back().dst0 + 1;
            out.back().src0 = lo, out.back().srcLen = hi - lo + 1;
            continue;
        }
        if (out.size() >= 4096) return false;
        open = true, cell = k, lo = hi = t;
        out.push_back(Span{i, 1, t, 1});
    }
    return true;
}

}  // namespace

// A quad that is an upright rectangle with its texture along the axes and one
// colour is drawn as texel-exact copies, one per texture repeat. Returns false
// for any other quad.
bool Direct3DDevice8::DrawAlignedQuad(const D3DTLVERTEX (&v)[4], Direct3DTexture8* texture, int blendMode) {
    if (v[1].color != v[0].color || v[2].color != v[0].color || v[3].color != v[0].color) return false;
    float xs[2] = {v[0].sx, v[0].sx}, ys[2] = {v[0].sy, v[0].sy};
    for (const auto& p : v) {
        xs[0] = std::min(xs[0], p.sx), xs[1] = std::max(xs[1], p.sx);
        ys[0] = std::min(ys[0], p.sy), ys[1] = std::max(ys[1], p.sy);
    }
    if (!(xs[0] < xs[1] && ys[0] < ys[1])) return false;
    float u[2] = {0, 0}, t[2] = {0, 0};
    bool seen[2][2] = {};
    for (const auto& p : v) {
        const int ix = p.sx == xs[0] ? 0 : (p.sx == xs[1] ? 1 : -1);
        const int iy = p.sy == ys[0] ? 0 : (p.sy == ys[1] ? 1 : -1);
        if (ix < 0 || iy < 0 || seen[ix][iy]) return false;
        seen[ix][iy] = true;
        // u may depend on x only and v on y only.
        if (seen[ix][1 - iy] && u[ix] != p.tu) return false;
        if (seen[1 - ix][iy] && t[iy] != p.tv) return false;
        u[ix] = p.tu, t[iy] = p.tv;
    }
    if (!std::isfinite(u[0]) || !std::isfinite(u[1]) || !std::isfinite(t[0]) || !std::isfinite(t[1])) return false;
    const int32_t au = stageStates_[D3DTSS_ADDRESSU], av = stageStates_[D3DTSS_ADDRESSV];
    thread_local std::vector<Span> cols, rows;
    if (!AxisSpans(xs[0], xs[1], u[0], u[1], texture->Width(), au, width_, cols)) return false;
    if (!AxisSpans(ys[0], ys[1], t[0], t[1], texture->Height(), av, height_, rows)) return false;
    int flip = (u[1] < u[0] ? SDL_FLIP_HORIZONTAL : 0) | (t[1] < t[0] ? SDL_FLIP_VERTICAL : 0);
    for (const Span& r : rows) {
        for (const Span& c : cols) {
            SDL_Rect src{c.src0, r.src0, c.srcLen, r.srcLen};
            SDL_FRect dst{float(c.dst0), float(r.dst0), float(c.dstLen), float(r.dstLen)};
            CopyTexture(texture, src, dst, 0.0, nullptr, flip, v[0].color, blendMode);
        }
    }
    return true;
}

// Draws one triangle. The device samples pixel (i, j) of pre-transformed
// vertices at (i, j) while SDL samples at (i + 0.5, j + 0.5); with halfPixel
// every attribute is moved back by half a pixel along its gradient. Texture
// coordinates outside 0..1 are drawn by cutting the triangle at every whole
// coordinate and drawing each repeat on its own.
void Direct3DDevice8::DrawTriangle(const D3DTLVERTEX (&tri)[3], Direct3DTexture8* texture, int blendMode,
                                   bool halfPixel, int32_t au, int32_t av) {
    CutVertex cv[3];
    for (int k = 0; k < 3; ++k) {
        SDL_Color c = ToSdlColor(tri[k].color);
        cv[k] = CutVertex{tri[k].sx, tri[k].sy, tri[k].tu, tri[k].tv, float(c.r), float(c.g), float(c.b), float(c.a)};
    }
    const float e1x = cv[1].x - cv[0].x, e1y = cv[1].y - cv[0].y;
    const float e2x = cv[2].x - cv[0].x, e2y = cv[2].y - cv[0].y;
    const float area = e1x * e2y - e2x * e1y;
    if (!std::isfinite(area) || area == 0.0f) return;  // covers no pixel
    auto shift = [&](float CutVertex::*a) {
        const float d1 = cv[1].*a - cv[0].*a, d2 = cv[2].*a - cv[0].*a;
        const float dx = (d1 * e2y - d2 * e1y) / area, dy = (d2 * e1x - d1 * e2x) / area;
        for (auto& v : cv) v.*a -= 0.5f * (dx + dy);
    };
    if (halfPixel)
        for (auto a : {&CutVertex::u, &CutVertex::v, &CutVertex::r, &CutVertex::g, &CutVertex::b, &CutVertex::a})
            shift(a);

    const float su = texture && !ctx_->software ? float(texture->Width()) / float(texture->Width() + 1) : 1.0f;
    const float sv = texture && !ctx_->software ? float(texture->Height()) / float(texture->Height() + 1) : 1.0f;
    auto toSdl = [&](const CutVertex& v, float u, float t) {
        SDL_Vertex s;
        s.position = SDL_FPoint{v.x, v.y};
        s.color = SDL_Color{static_cast<Uint8>(std::lround(std::clamp(v.r, 0.0f, 255.0f))),
                            static_cast<Uint8>(std::lround(std::clamp(v.g, 0.0f, 255.0f))),
                            static_cast<Uint8>(std::lround(std::clamp(v.b, 0.0f, 255.0f))),
                            static_cast<Uint8>(std::lround(std::clamp(v.a, 0.0f, 255.0f)))};
        s.tex_coord = SDL_FPoint{u * su, t * sv};
        return s;
    };
    if (!texture) {
        SDL_Vertex sv3[3] = {toSdl(cv[0], 0, 0), toSdl(cv[1], 0, 0), toSdl(cv[2], 0, 0)};
        DrawGeometry(nullptr, sv3, 3, nullptr, 0, blendMode);
        return;
    }

    float umin = std::min({cv[0].u, cv[1].u, cv[2].u}), umax = std::max({cv[0].u, cv[1].u, cv[2].u});
    float vmin = std::min({cv[0].v, cv[1].v, cv[2].v}), vmax = std::max({cv[0].v, cv[1].v, cv[2].v});
    if (!std::isfinite(umin) || !std::isfinite(umax) || !std::isfinite(vmin) || !std::isfinite(vmax))
        Fail(D3DERR_INVALIDCALL, "texture coordinate not finite");
    // Cells [k, k+1) × [m, m+1) of the texture plane that the triangle touches.
    auto firstCell = [](float lo) { return static_cast<long>(std::floor(lo)); };
    auto lastCell = [](float lo, float hi) {
        long c = static_cast<long>(std::ceil(hi)) - 1;
        return std::max(c, static_cast<long>(std::floor(lo)));
    };
    long k0 = firstCell(umin), k1 = lastCell(umin, umax);
    long m0 = firstCell(vmin), m1 = lastCell(vmin, vmax);
    if ((k1 - k0 + 1) * (m1 - m0 + 1) > kMaxCells) Fail(D3DERR_INVALIDCALL, "texture repeats too often");

    CutVertex bufA[16], bufB[16];
    for (long m = m0; m <= m1; ++m) {
        for (long k = k0; k <= k1; ++k) {
            int n = 3;
            std::copy(cv, cv + 3, bufA);
            n = ClipPolygon(bufA, n, bufB, true, float(k), 1.0f);
            n = ClipPolygon(bufB, n, bufA, true, float(k + 1), -1.0f);
            n = ClipPolygon(bufA, n, bufB, false, float(m), 1.0f);
            n = ClipPolygon(bufB, n, bufA, false, float(m + 1), -1.0f);
            if (n < 3) continue;
            SDL_Vertex out[16];
            int idx[3 * 14];
            for (int i = 0; i < n; ++i) {
                float u = au == D3DTADDRESS_CLAMP ? AddressCoord(bufA[i].u, au) : bufA[i].u - float(k);
                float v = av == D3DTADDRESS_CLAMP ? AddressCoord(bufA[i].v, av) : bufA[i].v - float(m);
                out[i] = toSdl(bufA[i], std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
            }
            int ni = 0;
            for (int i = 1; i + 1 < n; ++i) idx[ni++] = 0, idx[ni++] = i, idx[ni++] = i + 1;
            DrawGeometry(texture, out, n, idx, ni, blendMode);
        }
    }
}

// ---- sprite -------------------------------------------------------------------------

void D3DXSprite::Draw(const TexturePtr& texture, const RECT* srcRect, const D3DVECTOR2* scaling,
                      const D3DVECTOR2* rotationCenter, float rotation, const D3DVECTOR2* translation,
                      D3DCOLOR color) {
    if (!texture) Fail(D3DERR_INVALIDCALL, "sprite drawn without a texture");
    const int32_t w = texture->Width(), h = texture->Height();
    RECT src = srcRect ? *srcRect : RECT{0, 0, w, h};
    // Only the part of the rectangle inside the texture is drawn, in its place.
    const int32_t l = std::max(src.left, 0), t = std::max(src.top, 0);
    const int32_t r = std::min(src.right, w), b = std::min(src.bottom, h);
    if (l >= r || t >= b) return;

    const float sx = scaling ? scaling->x : 1.0f, sy = scaling ? scaling->y : 1.0f;
    const float cx = rotationCenter ? rotationCenter->x : 0.0f, cy = rotationCenter ? rotationCenter->y : 0.0f;
    const float tx = translation ? translation->x : 0.0f, ty = translation ? translation->y : 0.0f;
    if (sx == 0.0f || sy == 0.0f) return;

    // Scaled about the source rectangle's top-left corner, the visible part spans
    // [x0, x1) × [y0, y1); a negative scale mirrors it to the other side.
    float x0 = float(l - src.left) * sx, x1 = float(r - src.left) * sx;
    float y0 = float(t - src.top) * sy, y1 = float(b - src.top) * sy;
    int flip = SDL_FLIP_NONE;
    if (x1 < x0) std::swap(x0, x1), flip |= SDL_FLIP_HORIZONTAL;
    if (y1 < y0) std::swap(y0, y1), flip |= SDL_FLIP_VERTICAL;
    // Whole pixels keep 1:1 copies texel-exact.
    const float left = std::round(tx + x0), top = std::round(ty + y0);
    SDL_FRect dst{left, top, std::round(tx + x1) - left, std::round(ty + y1) - top};
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_Rect srcPart{l, t, r - l, b - t};
    if (rotation == 0.0f) {
        device_->CopyTexture(texture.get(), srcPart, dst, 0.0, nullptr, flip, color, SDL_BLENDMODE_BLEND);
        return;
    }
    // Turned: two triangles whose corners are turned about the centre.
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    const float lx[2] = {float(l - src.left) * sx, float(r - src.left) * sx};
    const float ly[2] = {float(t - src.top) * sy, float(b - src.top) * sy};
    D3DTLVERTEX v[4];
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const float px = lx[i] - cx, py = ly[j] - cy;
            D3DTLVERTEX& q = v[j * 2 + i];
            q.sx = std::round(tx) + cx + px * cs - py * sn;
            q.sy = std::round(ty) + cy + px * sn + py * cs;
            q.color = color;
            q.tu = float(i ? r : l) / float(w);
            q.tv = float(j ? b : t) / float(h);
        }
    }
    // On a software target the inverse of that turn is sampled at every pixel centre.
    const double ox = std::round(tx) + double(cx), oy = std::round(ty) + double(cy);
    Direct3DDevice8::TexelMap map;
    map.ux = double(cs) / sx, map.uy = double(sn) / sx;
    map.vx = -double(sn) / sy, map.vy = double(cs) / sy;
    map.u0 = src.left + double(cx) / sx - map.ux * ox - map.uy * oy;
    map.v0 = src.top + double(cy) / sy - map.vx * ox - map.vy * oy;
    float bx0 = v[0].sx, bx1 = v[0].sx, by0 = v[0].sy, by1 = v[0].sy;
    for (const auto& q : v) {
        bx0 = std::min(bx0, q.sx), bx1 = std::max(bx1, q.sx);
        by0 = std::min(by0, q.sy), by1 = std::max(by1, q.sy);
    }
    const SDL_FRect bounds{bx0, by0, bx1 - bx0, by1 - by0};
    if (device_->DrawMappedSprite(texture.get(), SDL_Rect{l, t, r - l, b - t}, map, bounds, color)) return;
    const D3DTLVERTEX t0[3] = {v[0], v[1], v[2]}, t1[3] = {v[1], v[3], v[2]};
    device_->DrawTriangle(t0, texture.get(), SDL_BLENDMODE_BLEND, false, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    device_->DrawTriangle(t1, texture.get(), SDL_BLENDMODE_BLEND, false, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
}

SpritePtr D3DXCreateSprite(const DevicePtr& device) {
    if (!device) Fail(D3DERR_INVALIDCALL, "sprite without a device");
    return std::make_shared<D3DXSprite>(device);
}

// ---- D3DX maths -----------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    *out = D3DXMATRIX{};
    float c = std::cos(angle), s = std::sin(angle);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

D3DVECTOR2* D3DXVec2TransformCoord(D3DVECTOR2* out, const D3DVECTOR2* v, const D3DXMATRIX* m) {
    float x = v->x * m->m[0][0] + v->y * m->m[1][0] + m->m[3][0];
    float y = v->x * m->m[0][1] + v->y * m->m[1][1] + m->m[3][1];
    float w = v->x * m->m[0][3] + v->y * m->m[1][3] + m->m[3][3];
    if (w != 0.0f) x /= w, y /= w;
    out->x = x;
    out->y = y;
    return out;
}

D3DVECTOR2* D3DXVec2Add(D3DVECTOR2* out, const D3DVECTOR2* a, const D3DVECTOR2* b) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    return out;
}
