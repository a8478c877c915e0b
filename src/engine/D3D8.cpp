// Device, managed textures and the D3DX sprite over SDL_Renderer.
//
// Sections: render context | textures | device | primitive drawing | sprite | D3DX maths
#include "engine/D3D8.h"

#include <FreeImage.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- render context -----------------------------------------------------------

// The renderer a device draws with. Textures hold it weakly: once the device is
// gone the renderer has destroyed their SDL textures itself.
struct RenderContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // off-screen target

    ~RenderContext() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

namespace {

[[noreturn]] void Fail(HRESULT code, const char* what) { throw D3DError(code, what); }

constexpr int32_t kMaxTextureSide = 16384;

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
        sdl_ = SDL_CreateTexture(ctx->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_, height_);
        if (!sdl_) return nullptr;
        SDL_SetTextureScaleMode(sdl_, SDL_ScaleModeNearest);
        dirty_ = true;
    }
    // While locked the caller is still writing: draw the last uploaded texels.
    if (dirty_ && !locked_) {
        if (SDL_UpdateTexture(sdl_, nullptr, pixels_.data(), width_ * 4) != 0) return nullptr;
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

std::shared_ptr<Direct3DDevice8> Direct3DDevice8::CreateWindowed(SDL_Window* window) {
    if (!window) return nullptr;
    auto ctx = std::make_shared<RenderContext>();
    ctx->window = window;
    ctx->renderer = SDL_CreateRenderer(window, -1, 0);
    if (!ctx->renderer) return nullptr;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(ctx->renderer, &w, &h) != 0) return nullptr;
    std::shared_ptr<Direct3DDevice8> dev(new Direct3DDevice8());
    dev->ctx_ = std::move(ctx);
    dev->width_ = w;
    dev->height_ = h;
    SetDefaultStates(dev->renderStates_, dev->stageStates_);
    dev->dumpPath_ = FrameDumpFromEnvironment();
    return dev;
}

std::shared_ptr<Direct3DDevice8> Direct3DDevice8::CreateOffscreen(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;
    auto ctx = std::make_shared<RenderContext>();
    ctx->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!ctx->surface) return nullptr;
    ctx->renderer = SDL_CreateSoftwareRenderer(ctx->surface);
    if (!ctx->renderer) return nullptr;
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

void Direct3DDevice8::BeginScene() {
    if (inScene_) Fail(D3DERR_INVALIDCALL, "BeginScene inside a scene");
    inScene_ = true;
}

void Direct3DDevice8::EndScene() {
    if (!inScene_) Fail(D3DERR_INVALIDCALL, "EndScene without BeginScene");
    inScene_ = false;
}

void Direct3DDevice8::Clear(int32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float /*z*/,
                            int32_t /*stencil*/) {
    if (!(flags & D3DCLEAR_TARGET)) return;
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

std::vector<uint32_t> Direct3DDevice8::ReadPixels() const {
    std::vector<uint32_t> out(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    if (SDL_RenderReadPixels(ctx_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width_ * 4) != 0)
        Fail(E_FAIL, "cannot read the target");
    return out;
}

uint32_t Direct3DDevice8::ReadPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) Fail(D3DERR_INVALIDCALL, "pixel outside the target");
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
    FIBITMAP* dib = FreeImage_Allocate(width_, height_, 32);
    if (!dib) return false;
    for (int32_t y = 0; y < height_; ++y) {
        // FreeImage keeps rows bottom-up; its 32-bit texel is B, G, R, A in memory.
        std::memcpy(FreeImage_GetScanLine(dib, height_ - 1 - y), px.data() + static_cast<size_t>(y) * width_,
                    static_cast<size_t>(width_) * 4);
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
        DrawTriangle(tri, tex, blend);
    }
}

// Draws one pre-transformed triangle. The target samples pixel (i, j) at the
// vertex coordinates (i, j), so positions move by half a pixel onto SDL's pixel
// centres. Texture coordinates outside 0..1 are drawn by cutting the triangle at
// every whole coordinate and drawing each repeat on its own.
void Direct3DDevice8::DrawTriangle(const D3DTLVERTEX (&tri)[3], Direct3DTexture8* texture, int blendMode) {
    CutVertex cv[3];
    for (int k = 0; k < 3; ++k) {
        SDL_Color c = ToSdlColor(tri[k].color);
        cv[k] = CutVertex{tri[k].sx + 0.5f, tri[k].sy + 0.5f, tri[k].tu, tri[k].tv,
                          float(c.r), float(c.g), float(c.b), float(c.a)};
    }
    auto toSdl = [](const CutVertex& v, float u, float t) {
        SDL_Vertex s;
        s.position = SDL_FPoint{v.x, v.y};
        s.color = SDL_Color{static_cast<Uint8>(std::lround(std::clamp(v.r, 0.0f, 255.0f))),
                            static_cast<Uint8>(std::lround(std::clamp(v.g, 0.0f, 255.0f))),
                            static_cast<Uint8>(std::lround(std::clamp(v.b, 0.0f, 255.0f))),
                            static_cast<Uint8>(std::lround(std::clamp(v.a, 0.0f, 255.0f)))};
        s.tex_coord = SDL_FPoint{u, t};
        return s;
    };
    if (!texture) {
        SDL_Vertex sv[3] = {toSdl(cv[0], 0, 0), toSdl(cv[1], 0, 0), toSdl(cv[2], 0, 0)};
        DrawGeometry(nullptr, sv, 3, nullptr, 0, blendMode);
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
    int32_t au = stageStates_[D3DTSS_ADDRESSU], av = stageStates_[D3DTSS_ADDRESSV];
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
            SDL_Vertex sv[16];
            int idx[3 * 14];
            for (int i = 0; i < n; ++i) {
                float u = au == D3DTADDRESS_CLAMP ? AddressCoord(bufA[i].u, au) : bufA[i].u - float(k);
                float v = av == D3DTADDRESS_CLAMP ? AddressCoord(bufA[i].v, av) : bufA[i].v - float(m);
                sv[i] = toSdl(bufA[i], std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
            }
            int ni = 0;
            for (int i = 1; i + 1 < n; ++i) idx[ni++] = 0, idx[ni++] = i, idx[ni++] = i + 1;
            DrawGeometry(texture, sv, n, idx, ni, blendMode);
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
    const float cs = std::cos(rotation), sn = std::sin(rotation);

    const float lx[2] = {float(l - src.left) * sx, float(r - src.left) * sx};
    const float ly[2] = {float(t - src.top) * sy, float(b - src.top) * sy};
    const float uu[2] = {float(l) / float(w), float(r) / float(w)};
    const float vv[2] = {float(t) / float(h), float(b) / float(h)};
    SDL_Color c = ToSdlColor(color);
    SDL_Vertex sv[4];
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            float px = lx[i] - cx, py = ly[j] - cy;
            SDL_Vertex& v = sv[j * 2 + i];
            v.position = SDL_FPoint{cx + px * cs - py * sn + tx, cy + px * sn + py * cs + ty};
            v.color = c;
            v.tex_coord = SDL_FPoint{uu[i], vv[j]};
        }
    }
    static const int kIndices[6] = {0, 1, 2, 1, 3, 2};
    device_->DrawGeometry(texture.get(), sv, 4, kIndices, 6, SDL_BLENDMODE_BLEND);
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
