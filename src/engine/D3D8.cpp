// Device and managed textures over SDL_Renderer. Drawing primitives, the
// software rasteriser and the sprite live in their own files.
//
// Sections: textures | device | drawing through the renderer
#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/D3D8Context.h"

using namespace engine::detail;

void DXCopyMemory(void* dest, const void* src, size_t bytes) {
    // With zero bytes neither pointer is touched, so null pointers are accepted then; memmove also
    // lets the two ranges overlap.
    if (bytes) std::memmove(dest, src, bytes);
}

// ---- textures -------------------------------------------------------------------

Direct3DTexture8::Direct3DTexture8(std::weak_ptr<RenderContext> ctx, int32_t width, int32_t height, int32_t usage,
                                   D3DFORMAT format, D3DPOOL pool)
    : ctx_(std::move(ctx)), width_(width), height_(height), usage_(usage), format_(format), pool_(pool) {
    // Sides outside 1..kMaxTextureSide are rejected before any pixels are allocated.
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide)
        Fail(D3DERR_INVALIDCALL, "texture size out of range");
    // One 32-bit texel per pixel, all zero at first, in rows with no padding between them.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    // A process-wide counter gives every texture its own serial, starting at 1. It is atomic, so
    // textures made on different threads still get different serials.
    static std::atomic<uint64_t> serials{0};
    serial_ = ++serials;
}

Direct3DTexture8::~Direct3DTexture8() {
    // A live renderer still owns the SDL texture; a dead one has freed it.
    if (sdl_ && !ctx_.expired()) SDL_DestroyTexture(sdl_);
}

// Only level 0 exists. Size counts 4 bytes per texel whatever format_ holds.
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
    // The surface holds a shared pointer to this texture, so the texture must already be owned by
    // a shared_ptr when this is called.
    return std::make_shared<Direct3DSurface8>(shared_from_this());
}

void Direct3DTexture8::LockRect(int32_t level, D3DLOCKED_RECT& locked, const RECT* rect, int32_t /*flags*/) {
    if (level != 0) Fail(D3DERR_INVALIDCALL, "texture level does not exist");
    // Only one lock at a time; UnlockRect must come before the next lock.
    if (locked_) Fail(D3DERR_INVALIDCALL, "texture already locked");
    int32_t x = 0, y = 0;
    if (rect) {
        // right and bottom are exclusive, so {0, 0, width, height} passes, while an empty or
        // inverted rectangle fails.
        if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            Fail(D3DERR_INVALIDCALL, "lock rectangle outside the texture");
        x = rect->left;
        y = rect->top;
    }
    BeforeChange();
    locked_ = true;
    // Pitch is in bytes, 4 per texel, because rows follow one another with no gap.
    locked.Pitch = width_ * 4;
    // The offset counts texels, since pixels_ holds 32-bit values. For example, left 3 and top 2
    // on a 10-wide texture points at texel 2*10+3 = 23.
    locked.pBits = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
}

void Direct3DTexture8::UnlockRect(int32_t level) {
    if (level != 0 || !locked_) Fail(D3DERR_INVALIDCALL, "texture level not locked");
    locked_ = false;
    // Marking the texture dirty and bumping version_ on unlock makes the next Upload send the new
    // pixels.
    dirty_ = true;
    ++version_;
}

std::vector<uint32_t>& Direct3DTexture8::MutablePixels() {
    BeforeChange();
    // dirty_ is set up front because the caller writes through the returned reference after this
    // returns.
    dirty_ = true;
    return pixels_;
}

SDL_Texture* Direct3DTexture8::Upload(const std::shared_ptr<RenderContext>& ctx) {
    // A texture uploads only to the context it was created with; any other or expired context gets
    // nullptr.
    if (!ctx || ctx_.lock() != ctx) return nullptr;
    if (!sdl_) {
        sdl_ = SDL_CreateTexture(ctx->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_ + 1,
                                 height_ + 1);
        if (!sdl_) return nullptr;
        SDL_SetTextureScaleMode(sdl_, SDL_ScaleModeNearest);
        // A newly created SDL texture holds no texels yet, so it must be filled whatever dirty_
        // was.
        dirty_ = true;
    }
    // While locked the caller is still writing: draw the last uploaded texels.
    if (dirty_ && !locked_) {
        // The extra column and row repeat the last texel of each row and column.
        const size_t pw = static_cast<size_t>(width_) + 1;
        // For example, a 2x2 texture becomes 3x3: row 2 copies row 1, and each row's third texel
        // copies its second.
        std::vector<uint32_t> padded(pw * (static_cast<size_t>(height_) + 1));
        for (int32_t y = 0; y <= height_; ++y) {
            const uint32_t* in = pixels_.data() + static_cast<size_t>(std::min(y, height_ - 1)) * width_;
            uint32_t* out = padded.data() + static_cast<size_t>(y) * pw;
            std::memcpy(out, in, static_cast<size_t>(width_) * 4);
            out[width_] = in[width_ - 1];
        }
        // On failure dirty_ stays set, so the next call tries again.
        if (SDL_UpdateTexture(sdl_, nullptr, padded.data(), static_cast<int>(pw * 4)) != 0) return nullptr;
        dirty_ = false;
    }
    return sdl_;
}
// ---- device ---------------------------------------------------------------------

namespace {

// Defaults: blending off with source-replaces-destination factors, colour modulated by the
// texture, alpha taken from the texture, and wrap addressing on both axes.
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
    // When this variable is set, Present saves every frame as a PNG at that one path, each frame
    // replacing the last.
    const char* p = std::getenv("HALL_FRAME_PNG");
    return p ? std::string(p) : std::string();
}

}  // namespace

std::shared_ptr<Direct3DDevice8> Direct3DDevice8::CreateWindowed(SDL_Window* window, int32_t width,
                                                                 int32_t height) {
    // A width or height of 0 means "use the renderer's output size"; negative sizes fail.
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
    // A zero output size with a zero request leaves nothing to draw into, so creation fails.
    if (dev->width_ <= 0 || dev->height_ <= 0) return nullptr;
    SetDefaultStates(dev->renderStates_, dev->stageStates_);
    dev->dumpPath_ = FrameDumpFromEnvironment();
    // Sets the renderer scale at once, so the first frame already fills the window.
    dev->FitToWindow();
    return dev;
}

std::shared_ptr<Direct3DDevice8> Direct3DDevice8::CreateOffscreen(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;
    auto ctx = std::make_shared<RenderContext>();
    // This surface of exactly the requested size is the device's only target, and no window is
    // attached.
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
    // The scale is the output size over the device size. For example, a 1600x1200 output for an
    // 800x600 device gives 2 on each axis.
    const float sx = float(w) / float(width_), sy = float(h) / float(height_);
    float cx = 1, cy = 1;
    SDL_RenderGetScale(ctx_->renderer, &cx, &cy);
    // The scale is set only when it differs, so a steady window costs just the two queries per
    // scene.
    if (cx != sx || cy != sy) SDL_RenderSetScale(ctx_->renderer, sx, sy);
}

void Direct3DDevice8::BeginScene() {
    if (inScene_) Fail(D3DERR_INVALIDCALL, "BeginScene inside a scene");
    // Refitting at every scene start means a resized window is followed before anything is drawn.
    FitToWindow();
    inScene_ = true;
    OpenHeldFrame();
}

void Direct3DDevice8::EndScene() {
    if (!inScene_) Fail(D3DERR_INVALIDCALL, "EndScene without BeginScene");
    inScene_ = false;
}

void Direct3DDevice8::ClearNow(int32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color) {
    // Only target clears are done; depth or stencil flags alone change nothing.
    if (!(flags & D3DCLEAR_TARGET)) return;
    if (SDL_Surface* target = DirectTarget()) {
        // Plain stores keep the target in the cache for the drawing that follows
        // (SDL's fill streams past it).
        const uint32_t px = target->format->format == SDL_PIXELFORMAT_ARGB8888 ? color : (color & 0x00FFFFFFu);
        auto fill = [&](int x0, int y0, int x1, int y1) {
            // Each rectangle is clipped to the target, so one lying wholly outside fills nothing.
            x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, target->w), y1 = std::min(y1, target->h);
            for (int y = y0; y < y1 && x0 < x1; ++y) std::fill(TargetRow(target, y) + x0, TargetRow(target, y) + x1, px);
        };
        // A missing list or a count of 0 clears the whole target.
        if (count <= 0 || !rects) {
            fill(0, 0, target->w, target->h);
        } else {
            for (int32_t i = 0; i < count; ++i) fill(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
        }
        return;
    }
    SDL_Renderer* r = ctx_->renderer;
    SDL_Color c = ToSdlColor(color);
    // Blending is off so that the clear colour, alpha included, replaces the target rather than
    // mixing with it.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    if (count <= 0 || !rects) {
        SDL_RenderClear(r);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        SDL_Rect sr{rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top};
        // Empty or inverted rectangles are skipped.
        if (sr.w > 0 && sr.h > 0) SDL_RenderFillRect(r, &sr);
    }
}

void Direct3DDevice8::Present(const RECT*, const RECT*, int32_t, const void*) {
    // An unchanged held frame is neither drawn nor shown: the window keeps it.
    if (Holding() && !FinishHeldFrame()) return;
    // A failed save is ignored, and presenting goes on.
    if (!dumpPath_.empty()) SaveFramePng(dumpPath_);
    // An offscreen device has no window to show the frame in.
    if (ctx_->window) SDL_RenderPresent(ctx_->renderer);
}

void Direct3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, int32_t value) {
    // Only states 0 to 31 are stored; any other value is rejected.
    if (state < 0 || state >= 32) Fail(D3DERR_INVALIDCALL, "unknown render state");
    renderStates_[state] = value;
}

int32_t Direct3DDevice8::GetRenderState(D3DRENDERSTATETYPE state) const {
    if (state < 0 || state >= 32) Fail(D3DERR_INVALIDCALL, "unknown render state");
    return renderStates_[state];
}

void Direct3DDevice8::SetTextureStageState(int32_t stage, D3DTEXTURESTAGESTATETYPE type, int32_t value) {
    if (stage < 0 || stage >= 8 || type < 0 || type >= 32) Fail(D3DERR_INVALIDCALL, "unknown texture stage state");
    // Stages 1 to 7 pass the range check, but their values are dropped and read back as 0.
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

// Any stage other than 0, out-of-range ones included, gives nullptr without failing.
TexturePtr Direct3DDevice8::GetTexture(int32_t stage) const { return stage == 0 ? texture_ : nullptr; }

void Direct3DDevice8::SetVertexShader(int32_t fvf) { fvf_ = fvf; }

void Direct3DDevice8::OutputSize(int32_t& width, int32_t& height) const {
    // An offscreen device, or a failed query, reports the device's own size.
    if (!ctx_->window || SDL_GetRendererOutputSize(ctx_->renderer, &width, &height) != 0) {
        width = width_;
        height = height_;
    }
}

std::vector<uint32_t> Direct3DDevice8::ReadPixels() const {
    // Reading the target needs the held frame's pixels.
    const_cast<Direct3DDevice8*>(this)->DrawHeldCalls();
    int32_t w = 0, h = 0;
    OutputSize(w, h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    const SDL_Rect all{0, 0, w, h};
    // A zero-sized output gives an empty vector and fails the same way as a failed read. Rows are
    // w*4 bytes.
    if (out.empty() || SDL_RenderReadPixels(ctx_->renderer, &all, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0)
        Fail(E_FAIL, "cannot read the target");
    return out;
}

uint32_t Direct3DDevice8::ReadPixel(int32_t x, int32_t y) const {
    const_cast<Direct3DDevice8*>(this)->DrawHeldCalls();
    int32_t w = 0, h = 0;
    OutputSize(w, h);
    // Coordinates are checked against the current output size, which can differ from the device
    // size in a scaled window.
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
    // The bitmap is w x h at 32 bits per texel, the same layout the ARGB8888 rows are copied from.
    FIBITMAP* dib = FreeImage_Allocate(w, h, 32);
    if (!dib) return false;
    for (int32_t y = 0; y < h; ++y) {
        // FreeImage keeps rows bottom-up; its 32-bit texel is B, G, R, A in memory.
        std::memcpy(FreeImage_GetScanLine(dib, h - 1 - y), px.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    }
    // FreeImage_Save gives non-zero on success, and the bitmap is freed either way.
    bool ok = FreeImage_Save(FIF_PNG, dib, path.c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(dib);
    return ok;
}

// ---- drawing through the renderer ------------------------------------------------

int Direct3DDevice8::CurrentBlendMode() const {
    // With blending off, every pair of factors means plain replace.
    if (!renderStates_[D3DRS_ALPHABLENDENABLE]) return SDL_BLENDMODE_NONE;
    int32_t src = renderStates_[D3DRS_SRCBLEND], dst = renderStates_[D3DRS_DESTBLEND];
    // The pairs map as follows: ONE/ZERO to replace, SRCALPHA/ONE to add, ZERO/SRCCOLOR to
    // multiply. Any other pair falls back to alpha blending.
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
        // Upload gives nullptr for a texture from another context or after an SDL failure.
        if (!st) Fail(D3DERR_INVALIDCALL, "texture cannot be drawn on this device");
        SDL_SetTextureBlendMode(st, mode);
    } else {
        // Untextured geometry uses the renderer's draw blend mode instead of a texture's.
        SDL_SetRenderDrawBlendMode(r, mode);
    }
    if (SDL_RenderGeometry(r, st, vertices, count, indices, indexCount) != 0) Fail(E_FAIL, SDL_GetError());
}

void Direct3DDevice8::CopyTexture(Direct3DTexture8* texture, const SDL_Rect& src, const SDL_FRect& dst,
                                  double angle, const SDL_FPoint* centre, int sdlFlip, D3DCOLOR tint,
                                  int sdlBlendMode) {
    // Only an unrotated, unflipped copy is offered to CopyDirect; when that returns true the copy
    // is done and the renderer is not used.
    if (angle == 0.0 && sdlFlip == SDL_FLIP_NONE && CopyDirect(texture, src, dst, tint, sdlBlendMode)) return;
    SDL_Texture* st = texture->Upload(ctx_);
    if (!st) Fail(D3DERR_INVALIDCALL, "texture cannot be drawn on this device");
    SDL_Color c = ToSdlColor(tint);
    // The tint's RGB becomes the colour modulation and its alpha the alpha modulation for this one
    // copy.
    SDL_SetTextureColorMod(st, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(st, c.a);
    SDL_SetTextureBlendMode(st, static_cast<SDL_BlendMode>(sdlBlendMode));
    int rc = (angle == 0.0 && sdlFlip == SDL_FLIP_NONE)
                 ? SDL_RenderCopyF(ctx_->renderer, st, &src, &dst)
                 : SDL_RenderCopyExF(ctx_->renderer, st, &src, &dst, angle, centre, static_cast<SDL_RendererFlip>(sdlFlip));
    // The modulation is reset to neutral even when the copy failed, so later draws of the same SDL
    // texture are not tinted.
    SDL_SetTextureColorMod(st, 255, 255, 255);
    SDL_SetTextureAlphaMod(st, 255);
    if (rc != 0) Fail(E_FAIL, SDL_GetError());
}
