// Pre-transformed primitives (DrawPrimitiveUP): points, lines and triangles,
// cut into one piece per texture repeat for wrap addressing; upright
// one-colour quads become texel-exact copies.
//
// Sections: primitives | aligned quads | triangles
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/D3D8Context.h"

using namespace engine::detail;

// ---- primitives ------------------------------------------------------------------

namespace {

// One vertex while cutting triangles along texture repeats.
struct CutVertex {
    // Position x, y, texture u, v, and colour channels r, g, b, a held as floats on the 0..255
    // scale, so the clipper can interpolate all eight alike.
    float x, y, u, v, r, g, b, a;
};

// Linear blend of every field: t = 0 gives p and t = 1 gives q. ClipPolygon uses it to place the
// vertex where an edge crosses a cut line.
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
        // dp and dq are signed distances from the cut, positive on the kept side. A crossing
        // vertex is added only when exactly one end is kept, so dp - dq is never zero there.
        // Example: p.u = 0.5, q.u = 1.5, limit 1, sign -1 gives dp = 0.5, dq = -0.5, t = 0.5, and
        // the new vertex has u = 1.
        float dp = sign * ((onU ? p.u : p.v) - limit);
        float dq = sign * ((onU ? q.u : q.v) - limit);
        if (dp >= 0) out[m++] = p;
        if ((dp >= 0) != (dq >= 0)) out[m++] = Lerp(p, q, dp / (dp - dq));
    }
    return m;
}

// Clamp mode pins the coordinate to 0..1. Any other mode returns it unchanged.
float AddressCoord(float c, int32_t mode) {
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(c, 0.0f, 1.0f);
    return c;
}

// Converts a primitive count into the number of vertices read. Example: a triangle strip of 2
// primitives needs 4 vertices. Types not listed give -1, which CheckPrimitive rejects.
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

// Validates the call and returns the vertex count. The stride must cover the fields the format
// declares, in order: 16 bytes of x, y, z, rhw, then 4 for diffuse, 4 for specular and 8 for one
// u, v pair. Example: XYZRHW | DIFFUSE | TEX1 needs 28 bytes. A larger stride is allowed because
// vertices are stepped by stride.
int32_t Direct3DDevice8::CheckPrimitive(D3DPRIMITIVETYPE type, int32_t primitiveCount, const void* vertices,
                                       int32_t stride) const {
    // A count of zero may come with a null vertex pointer.
    if (primitiveCount < 0 || (primitiveCount > 0 && !vertices)) Fail(D3DERR_INVALIDCALL, "bad primitive count");
    if (!(fvf_ & D3DFVF_XYZRHW)) Fail(D3DERR_INVALIDCALL, "only pre-transformed vertices are drawn");
    int32_t need = 16 + ((fvf_ & D3DFVF_DIFFUSE) ? 4 : 0) + ((fvf_ & D3DFVF_SPECULAR) ? 4 : 0) +
                   ((fvf_ & D3DFVF_TEX1) ? 8 : 0);
    if (stride < need) Fail(D3DERR_INVALIDCALL, "vertex stride smaller than the vertex format");
    int32_t count = VertexCount(type, primitiveCount);
    if (count < 0) Fail(D3DERR_INVALIDCALL, "unknown primitive type");
    return count;
}

void Direct3DDevice8::DrawPrimitiveNow(D3DPRIMITIVETYPE type, int32_t primitiveCount, const void* vertices,
                                       int32_t stride) {

    // Unpacks vertex i in the same field order CheckPrimitive sized, stepping by stride. memcpy
    // avoids any alignment demand on the caller's buffer.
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
    // Points and lines are drawn without texture, in the colour of their first vertex. A line list
    // pairs vertices 2i and 2i+1; a strip joins i and i+1.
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

    // A texture is used only when the vertices carry coordinates and the colour stage is enabled.
    // Otherwise triangles are filled with vertex colour alone.
    Direct3DTexture8* tex = (fvf_ & D3DFVF_TEX1) && stageStates_[D3DTSS_COLOROP] != D3DTOP_DISABLE ? texture_.get()
                                                                                                   : nullptr;
    // Four strip vertices may form a rectangle that can be copied texel for texel. When
    // DrawAlignedQuad returns false, the same vertices go through the triangle path below.
    if (tex && type == D3DPT_TRIANGLESTRIP && primitiveCount == 2) {
        D3DTLVERTEX quad[4] = {read(0), read(1), read(2), read(3)};
        // Without diffuse colour the vertices are made white, so the texture is not tinted and the
        // four colours match.
        if (!(fvf_ & D3DFVF_DIFFUSE)) quad[0].color = quad[1].color = quad[2].color = quad[3].color = 0xFFFFFFFFu;
        if (DrawAlignedQuad(quad, tex, blend)) return;
    }
    // A list takes consecutive triples, a fan shares vertex 0, and a strip takes the sliding
    // window i, i+1, i+2.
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
        // Flat shading gives the whole triangle the first vertex's colour.
        if (renderStates_[D3DRS_SHADEMODE] == D3DSHADE_FLAT) tri[1].color = tri[2].color = tri[0].color;
        DrawTriangle(tri, tex, blend, true, stageStates_[D3DTSS_ADDRESSU], stageStates_[D3DTSS_ADDRESSV]);
    }
}

// ---- aligned quads -----------------------------------------------------------------

namespace {

// One run of target pixels drawn from one repeat of the texture along an axis.
struct Span {
    // A run of dstLen target pixels from dst0, and the texel range src0..src0+srcLen-1 they
    // sample.
    int dst0, dstLen, src0, srcLen;
};

// Splits the pixels a quad edge covers into runs per texture repeat. Pixel i is
// covered when p0 <= i < p1 and samples the coordinate at i (the device's
// pixel-centre rule); clamp addressing gives the edge texels outside 0..1.
bool AxisSpans(float p0, float p1, float c0, float c1, int texels, int32_t mode, int extent, std::vector<Span>& out) {
    out.clear();
    // The pixels covered are ceil(p0) up to ceil(p1) - 1, clipped to the target. Example: p0 =
    // 10.3, p1 = 20 covers pixels 11..19.
    const int first = std::max(static_cast<int>(std::ceil(p0)), 0);
    const int last = std::min(static_cast<int>(std::ceil(p1)), extent);
    long cell = 0;
    int lo = 0, hi = 0;
    bool open = false;
    for (int i = first; i < last; ++i) {
        const float c = c0 + (static_cast<float>(i) - p0) / (p1 - p0) * (c1 - c0);
        long k;
        int t;
        // Under clamp addressing, k is -1 below 0, 1 at or above 1, and 0 inside, so all pixels
        // past one edge share one run of the edge texel. Example: 64 texels and c = 0.5 gives t =
        // 32.
        if (mode == D3DTADDRESS_CLAMP) {
            k = c < 0.0f ? -1 : (c >= 1.0f ? 1 : 0);
            t = k < 0 ? 0 : (k > 0 ? texels - 1 : static_cast<int>(c * static_cast<float>(texels)));
        } else {
            // Wrap addressing: k is the repeat index and t comes from the fraction. Example: c =
            // 1.25 with 64 texels gives k = 1, t = 16.
            const float f = std::floor(c);
            k = static_cast<long>(f);
            t = static_cast<int>((c - f) * static_cast<float>(texels));
        }
        // Keeps t in range when rounding yields texels, e.g. c just under a whole number.
        t = std::clamp(t, 0, texels - 1);
        // The same repeat extends the run. The texel range grows to the minimum and maximum seen,
        // so decreasing coordinates also work.
        if (open && k == cell) {
            lo = std::min(lo, t), hi = std::max(hi, t);
            out.back().dstLen = i - out.back().dst0 + 1;
            out.back().src0 = lo, out.back().srcLen = hi - lo + 1;
            continue;
        }
        // Past 4096 runs the quad is refused and drawn as triangles instead.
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
    // The copy takes one tint, v[0].color, so all four colours must match.
    if (v[1].color != v[0].color || v[2].color != v[0].color || v[3].color != v[0].color) return false;
    float xs[2] = {v[0].sx, v[0].sx}, ys[2] = {v[0].sy, v[0].sy};
    for (const auto& p : v) {
        xs[0] = std::min(xs[0], p.sx), xs[1] = std::max(xs[1], p.sx);
        ys[0] = std::min(ys[0], p.sy), ys[1] = std::max(ys[1], p.sy);
    }
    // A box with no width or no height is refused.
    if (!(xs[0] < xs[1] && ys[0] < ys[1])) return false;
    float u[2] = {0, 0}, t[2] = {0, 0};
    bool seen[2][2] = {};
    for (const auto& p : v) {
        const int ix = p.sx == xs[0] ? 0 : (p.sx == xs[1] ? 1 : -1);
        const int iy = p.sy == ys[0] ? 0 : (p.sy == ys[1] ? 1 : -1);
        // Each vertex must sit on a distinct corner of the box. A vertex rejects the quad if it
        // disagrees with a vertex already seen on the same side.
        if (ix < 0 || iy < 0 || seen[ix][iy]) return false;
        seen[ix][iy] = true;
        // u may depend on x only and v on y only.
        if (seen[ix][1 - iy] && u[ix] != p.tu) return false;
        if (seen[1 - ix][iy] && t[iy] != p.tv) return false;
        u[ix] = p.tu, t[iy] = p.tv;
    }
    if (!std::isfinite(u[0]) || !std::isfinite(u[1]) || !std::isfinite(t[0]) || !std::isfinite(t[1])) return false;
    const int32_t au = stageStates_[D3DTSS_ADDRESSU], av = stageStates_[D3DTSS_ADDRESSV];
    // Kept per thread so their storage is reused from call to call.
    thread_local std::vector<Span> cols, rows;
    if (!AxisSpans(xs[0], xs[1], u[0], u[1], texture->Width(), au, width_, cols)) return false;
    if (!AxisSpans(ys[0], ys[1], t[0], t[1], texture->Height(), av, height_, rows)) return false;
    // A coordinate that falls along an axis mirrors the copy. Spans store their texel range in
    // rising order, and the flip restores the direction.
    int flip = (u[1] < u[0] ? SDL_FLIP_HORIZONTAL : 0) | (t[1] < t[0] ? SDL_FLIP_VERTICAL : 0);
    // Every row run crossed with every column run is one copy. Example: 2 repeats across and 3
    // down make 6 CopyTexture calls.
    for (const Span& r : rows) {
        for (const Span& c : cols) {
            SDL_Rect src{c.src0, r.src0, c.srcLen, r.srcLen};
            SDL_FRect dst{float(c.dst0), float(r.dst0), float(c.dstLen), float(r.dstLen)};
            CopyTexture(texture, src, dst, 0.0, nullptr, flip, v[0].color, blendMode);
        }
    }
    return true;
}

// ---- triangles -----------------------------------------------------------------------

// Draws one triangle. The device samples pixel (i, j) of pre-transformed
// vertices at (i, j) while SDL samples at (i + 0.5, j + 0.5); with halfPixel
// every attribute is moved back by half a pixel along its gradient. Texture
// coordinates outside 0..1 are drawn by cutting the triangle at every whole
// coordinate and drawing each repeat on its own.
void Direct3DDevice8::DrawTriangle(const D3DTLVERTEX (&tri)[3], Direct3DTexture8* texture, int blendMode,
                                   bool halfPixel, int32_t au, int32_t av) {
    // Colours become floats so they can be interpolated, shifted and cut like coordinates.
    CutVertex cv[3];
    for (int k = 0; k < 3; ++k) {
        SDL_Color c = ToSdlColor(tri[k].color);
        cv[k] = CutVertex{tri[k].sx, tri[k].sy, tri[k].tu, tri[k].tv, float(c.r), float(c.g), float(c.b), float(c.a)};
    }
    const float e1x = cv[1].x - cv[0].x, e1y = cv[1].y - cv[0].y;
    const float e2x = cv[2].x - cv[0].x, e2y = cv[2].y - cv[0].y;
    // Twice the signed area. Zero means a degenerate triangle, and the check also keeps shift from
    // dividing by zero.
    const float area = e1x * e2y - e2x * e1y;
    if (!std::isfinite(area) || area == 0.0f) return;  // covers no pixel
    // Finds d/dx and d/dy of one attribute from the two edges by Cramer's rule, then lowers every
    // vertex by half their sum. SDL's sample at (i + 0.5, j + 0.5) then equals the value at (i,
    // j). Example: u rising 1 per pixel in x only lowers every u by 0.5. Positions are not
    // shifted.
    auto shift = [&](float CutVertex::*a) {
        const float d1 = cv[1].*a - cv[0].*a, d2 = cv[2].*a - cv[0].*a;
        const float dx = (d1 * e2y - d2 * e1y) / area, dy = (d2 * e1x - d1 * e2x) / area;
        for (auto& v : cv) v.*a -= 0.5f * (dx + dy);
    };
    if (halfPixel)
        for (auto a : {&CutVertex::u, &CutVertex::v, &CutVertex::r, &CutVertex::g, &CutVertex::b, &CutVertex::a})
            shift(a);

    // With a texture on a renderer that is not software, coordinates are scaled by W / (W + 1).
    // Example: a width of 64 maps u = 1 to 64/65.
    const float su = texture && !ctx_->software ? float(texture->Width()) / float(texture->Width() + 1) : 1.0f;
    const float sv = texture && !ctx_->software ? float(texture->Height()) / float(texture->Height() + 1) : 1.0f;
    auto toSdl = [&](const CutVertex& v, float u, float t) {
        SDL_Vertex s;
        s.position = SDL_FPoint{v.x, v.y};
        // Rounded and clamped, because the half-pixel shift can push colours past 0..255.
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
    // Example: 300 by 300 repeats is 90000 cells and fails.
    if ((k1 - k0 + 1) * (m1 - m0 + 1) > kMaxCells) Fail(D3DERR_INVALIDCALL, "texture repeats too often");

    // Each cut of a convex polygon adds at most one vertex, so four cuts grow 3 vertices to at
    // most 7.
    CutVertex bufA[16], bufB[16];
    for (long m = m0; m <= m1; ++m) {
        for (long k = k0; k <= k1; ++k) {
            int n = 3;
            std::copy(cv, cv + 3, bufA);
            // Keeps u >= k, u <= k + 1, v >= m and v <= m + 1. The buffers alternate so the result
            // ends in bufA.
            n = ClipPolygon(bufA, n, bufB, true, float(k), 1.0f);
            n = ClipPolygon(bufB, n, bufA, true, float(k + 1), -1.0f);
            n = ClipPolygon(bufA, n, bufB, false, float(m), 1.0f);
            n = ClipPolygon(bufB, n, bufA, false, float(m + 1), -1.0f);
            // Fewer than 3 vertices means the triangle only touches this cell at an edge or
            // corner.
            if (n < 3) continue;
            SDL_Vertex out[16];
            int idx[3 * 14];
            for (int i = 0; i < n; ++i) {
                // Clamp pins coordinates to 0..1, so parts outside take edge texels. Wrap makes
                // them relative to the cell, e.g. u = 2.3 in cell 2 gives 0.3. The outer clamp
                // absorbs rounding from the cuts.
                float u = au == D3DTADDRESS_CLAMP ? AddressCoord(bufA[i].u, au) : bufA[i].u - float(k);
                float v = av == D3DTADDRESS_CLAMP ? AddressCoord(bufA[i].v, av) : bufA[i].v - float(m);
                out[i] = toSdl(bufA[i], std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
            }
            int ni = 0;
            // Fans the convex polygon into n - 2 triangles.
            for (int i = 1; i + 1 < n; ++i) idx[ni++] = 0, idx[ni++] = i, idx[ni++] = i + 1;
            DrawGeometry(texture, out, n, idx, ni, blendMode);
        }
    }
}
