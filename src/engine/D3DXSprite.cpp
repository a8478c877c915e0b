// The D3DX sprite and the few D3DX maths functions the toolkit calls.
#include <algorithm>
#include <cmath>

#include "engine/D3D8Context.h"

using namespace engine::detail;

// ---- sprite -------------------------------------------------------------------------

void D3DXSprite::Draw(const TexturePtr& texture, const RECT* srcRect, const D3DVECTOR2* scaling,
                      const D3DVECTOR2* rotationCenter, float rotation, const D3DVECTOR2* translation,
                      D3DCOLOR color) {
    // A null texture is reported as D3DERR_INVALIDCALL through Fail before anything is held or
    // drawn.
    if (!texture) Fail(D3DERR_INVALIDCALL, "sprite drawn without a texture");
    // While the device is holding, the whole call with all its arguments goes to HoldSprite
    // instead of being drawn now.
    if (device_->Holding()) {
        device_->HoldSprite(texture, srcRect, scaling, rotationCenter, rotation, translation, color);
        return;
    }
    DrawSpriteNow(*device_, texture, srcRect, scaling, rotationCenter, rotation, translation, color);
}

void engine::detail::DrawSpriteNow(Direct3DDevice8& device, const TexturePtr& texture, const RECT* srcRect,
                                   const D3DVECTOR2* scaling, const D3DVECTOR2* rotationCenter, float rotation,
                                   const D3DVECTOR2* translation, D3DCOLOR color) {
    const int32_t w = texture->Width(), h = texture->Height();
    // A null source rectangle means the whole texture.
    RECT src = srcRect ? *srcRect : RECT{0, 0, w, h};
    // Only the part of the rectangle inside the texture is drawn, in its place.
    const int32_t l = std::max(src.left, 0), t = std::max(src.top, 0);
    const int32_t r = std::min(src.right, w), b = std::min(src.bottom, h);
    // A rectangle wholly outside the texture, or empty after clipping, draws nothing; a 16x16
    // texture with source {-4, 0, 20, 10} clips to l=0, t=0, r=16, b=10.
    if (l >= r || t >= b) return;

    const float sx = scaling ? scaling->x : 1.0f, sy = scaling ? scaling->y : 1.0f;
    const float cx = rotationCenter ? rotationCenter->x : 0.0f, cy = rotationCenter ? rotationCenter->y : 0.0f;
    const float tx = translation ? translation->x : 0.0f, ty = translation ? translation->y : 0.0f;
    // Null scaling, centre or translation pointers mean scale 1 and offset 0; a zero scale on
    // either axis leaves nothing to draw.
    if (sx == 0.0f || sy == 0.0f) return;

    // Scaled about the source rectangle's top-left corner, the visible part spans
    // [x0, x1) × [y0, y1); a negative scale mirrors it to the other side.
    float x0 = float(l - src.left) * sx, x1 = float(r - src.left) * sx;
    // With source {-4, 0, 20, 10} on a 16x16 texture and sx=2, x0=(0+4)*2=8 and x1=(16+4)*2=40, so
    // the clipped-off texels still push the visible part to its place; with sx=-1 and a full
    // source, x0=0 and x1=-16 swap to -16 and 0 and the copy is mirrored.
    float y0 = float(t - src.top) * sy, y1 = float(b - src.top) * sy;
    int flip = SDL_FLIP_NONE;
    if (x1 < x0) std::swap(x0, x1), flip |= SDL_FLIP_HORIZONTAL;
    if (y1 < y0) std::swap(y0, y1), flip |= SDL_FLIP_VERTICAL;
    // Whole pixels keep 1:1 copies texel-exact.
    const float left = std::round(tx + x0), top = std::round(ty + y0);
    // Each edge is rounded on its own, so tx=10.4 with x0=0 and x1=16 gives left 10 and width
    // round(26.4)-10=16.
    SDL_FRect dst{left, top, std::round(tx + x1) - left, std::round(ty + y1) - top};
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_Rect srcPart{l, t, r - l, b - t};
    if (rotation == 0.0f) {
        device.CopyTexture(texture.get(), srcPart, dst, 0.0, nullptr, flip, color, SDL_BLENDMODE_BLEND);
        return;
    }
    // Turned: two triangles whose corners are turned about the centre.
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    // Corners are indexed j*2+i as top-left, top-right, bottom-left, bottom-right; a negative sx
    // or sy already mirrors these positions, so the flip flags are not needed on this path, and
    // the texture coordinates are the clipped edges over the texture size.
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
    // This map inverts the corner transform: a screen point (X, Y) gives u = u0 + ux*X + uy*Y and
    // v = v0 + vx*X + vy*Y, undoing the turn about (ox, oy) and then the scale, so u returns to
    // src.left + (px + cx)/sx.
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
    // When DrawMappedSprite takes the sprite inside the corners' bounding box the draw is done;
    // otherwise the quad goes out as triangles TL-TR-BL and TR-BR-BL with clamped addressing.
    if (device.DrawMappedSprite(texture.get(), SDL_Rect{l, t, r - l, b - t}, map, bounds, color)) return;
    const D3DTLVERTEX t0[3] = {v[0], v[1], v[2]}, t1[3] = {v[1], v[3], v[2]};
    device.DrawTriangle(t0, texture.get(), SDL_BLENDMODE_BLEND, false, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    device.DrawTriangle(t1, texture.get(), SDL_BLENDMODE_BLEND, false, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
}

SpritePtr D3DXCreateSprite(const DevicePtr& device) {
    if (!device) Fail(D3DERR_INVALIDCALL, "sprite without a device");
    return std::make_shared<D3DXSprite>(device);
}
// ---- D3DX maths -----------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    *out = D3DXMATRIX{};
    float c = std::cos(angle), s = std::sin(angle);
    // Row-vector layout: x' = x*c - y*s and y' = x*s + y*c, so an angle of π/2 turns (1, 0) into
    // (0, 1).
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

D3DVECTOR2* D3DXVec2TransformCoord(D3DVECTOR2* out, const D3DVECTOR2* v, const D3DXMATRIX* m) {
    // The vector is taken as (x, y, 0, 1), so the matrix's third row never contributes.
    float x = v->x * m->m[0][0] + v->y * m->m[1][0] + m->m[3][0];
    float y = v->x * m->m[0][1] + v->y * m->m[1][1] + m->m[3][1];
    float w = v->x * m->m[0][3] + v->y * m->m[1][3] + m->m[3][3];
    // A zero w skips the projective divide instead of dividing by zero.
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
