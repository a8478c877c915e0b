/*
 * Wraps the Direct3D 8 work the UI draws with: sprite draws of a texture rectangle,
 * pre-transformed quad vertices, colour packing, text-run keys, textures loaded from files and a
 * running count of texture bytes. Sprite draws read the shared UISprite, UIRenderFlag and UI
 * scale, and round positions to whole pixels before SpriteDraw. The quad builders only fill
 * UIVertex records and leave drawing to the caller. The byte counter in UIState changes only
 * through AddTextureMemory and SubTextureMemory, which read each texture's level-0 surface size.
 */
#include "ui/core/UI_modFuns.h"

#include <cmath>
#include <filesystem>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "platform/MessageBox.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsInit.h"

namespace {

// The value of pi the toolkit turns degrees with.
constexpr double kPi = 3.1415926;

// Rounding through num::CLng puts sprites on whole pixels.
float Nearest(float v) { return static_cast<float>(num::CLng(v)); }

}  // namespace

// ---- sprites -----------------------------------------------------------------------

namespace {

// The sprite's draw for a source rectangle placed at (x, y), scaled by the UI
// scale, turned by `degrees` about `centre`.
void DrawSourceRect(const TexturePtr& texture, float sx, float sy, float sw, float sh, float x, float y,
                    const D3DVECTOR2& centre, float kx, float ky, float degrees, int32_t tint) {
    // Each source edge is rounded separately: sx 2.3 with sw 4.4 gives left 2 and right 7.
    RECT src;
    src.left = num::CLng(sx);
    src.top = num::CLng(sy);
    src.right = num::CLng(sx + sw);
    src.bottom = num::CLng(sy + sh);
    // The caller's factor is multiplied by the global UI scale, so kx 1 with UIScaleX 1.5 draws at
    // 1.5 times the size.
    const D3DVECTOR2 scaling{kx * UIScaleX, ky * UIScaleY};
    // Degrees become radians with kPi; the sprite turns about centre, given in source pixels.
    const auto rotation = static_cast<float>(degrees * kPi / 180);
    const D3DVECTOR2 translation{Nearest(x), Nearest(y)};
    SpriteDraw(*UISprite, texture, src, scaling, centre, rotation, translation, static_cast<D3DCOLOR>(tint));
}

}  // namespace

void DrawSprite(const TexturePtr& texture, float sx, float sy, float sw, float sh, float x, float y, float kx,
                float ky, float degrees, int32_t tint, int16_t force) {
    // A source rectangle that is empty or has a negative width or height draws nothing.
    if (!texture || sh <= 0 || sw <= 0) return;
    // The draw goes ahead when either UIRenderFlag or force is -1, so force -1 lets a call draw
    // even while UIRenderFlag is not -1.
    if (UIRenderFlag != -1 && force != -1) return;
    if (!UISprite) return;
    // The centre is the middle of the source rectangle, e.g. sw 40 and sh 20 give (20, 10).
    DrawSourceRect(texture, sx, sy, sw, sh, x, y, D3DVECTOR2{sw / 2, sh / 2}, kx, ky, degrees, tint);
}

void DrawSpriteEx(const TexturePtr& texture, float sx, float sy, float sw, float sh, float x, float y,
                  const D3DVECTOR2& centre, float kx, float ky, float degrees, int32_t tint) {
    if (!texture || sh <= 0 || sw <= 0) return;
    // There is no force argument here, so UIRenderFlag alone decides.
    if (UIRenderFlag != -1 || !UISprite) return;
    DrawSourceRect(texture, sx, sy, sw, sh, x, y, centre, kx, ky, degrees, tint);
}

// ---- quads -------------------------------------------------------------------------------

UIVertex SetVertex(float x, float y, float z, float rhw, int32_t colour, float specular, float tu, float tv) {
    UIVertex v;
    v.X = x;
    v.Y = y;
    v.Z = z;
    v.RHW = rhw;
    v.Color = colour;
    // Specular is stored as an integer, rounded by num::CLng.
    v.Specular = num::CLng(specular);
    v.TU = tu;
    v.TV = tv;
    return v;
}

void SetQuadVertices(float x, float y, float w, float h, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                     UIVertex v[4], float kx, float ky) {
    // Only the width and height are scaled, not x and y: x 10, w 20 and kx 2 give a right edge of
    // 50.
    const float r = x + w * kx, b = y + h * ky;
    v[0] = SetVertex(x, y, 0, 1, c0, 0, 0, 0);
    v[1] = SetVertex(r, y, 0, 1, c1, 0, 1, 0);
    v[2] = SetVertex(x, b, 0, 1, c2, 0, 0, 1);
    v[3] = SetVertex(r, b, 0, 1, c3, 0, 1, 1);
}

void BuildRectVertices(float x, float y, float w, float h, TextureInfo& target, int16_t angle, int32_t c0,
                       int32_t c1, int32_t c2, int32_t c3, float dw, float dh, float kx, float ky) {
    const float sw = w * kx, sh = h * ky;
    if (w == 0 || h == 0) return;
    // The drawn size in whole pixels is dw when given, otherwise the scaled texture width; H
    // follows the same rule.
    const int32_t W = num::CLng(dw != 0 ? dw : sw);
    const int32_t H = num::CLng(dh != 0 ? dh : sh);
    const int32_t left = num::CLng(x), top = num::CLng(y);
    // Sums as the runtime takes them: 32-bit integers that overflow raise.
    const int64_t right64 = int64_t{left} + W, bottom64 = int64_t{top} + H;
    if (right64 > INT32_MAX || right64 < INT32_MIN || bottom64 > INT32_MAX || bottom64 < INT32_MIN)
        throw RuntimeError(kErrOverflow);
    const auto right = static_cast<float>(right64), bottom = static_cast<float>(bottom64);
    const float cx = static_cast<float>(left) + static_cast<float>(W) / 2;
    const float cy = static_cast<float>(top) + static_cast<float>(H) / 2;
    // Texture coordinates past 1 make the texture repeat: w 32, kx 1 and dw 64 give sw 32, W 64
    // and u = 65/32, about 2.03, so the texture repeats just over twice across the width.
    const float u = (static_cast<float>(W) + 1) / sw;
    const float v = (static_cast<float>(H) + 1) / sh;

    struct Corner {
        float x, y;
    };
    // Corners are ordered bottom-left, top-left, bottom-right, top-right, and the colour and
    // texture-coordinate arrays below follow that order, so c0 colours the bottom-left corner.
    Corner corners[4] = {{static_cast<float>(left), bottom},
                         {static_cast<float>(left), static_cast<float>(top)},
                         {right, bottom},
                         {right, static_cast<float>(top)}};
    if (angle != 0) {
        // Each corner turns about the rectangle's centre (cx, cy); because screen y grows
        // downwards, a positive angle turns clockwise on screen.
        const double a = angle * kPi / 180;
        const double ca = std::cos(a), sa = std::sin(a);
        for (Corner& c : corners) {
            const double px = c.x - cx, py = c.y - cy;
            c = {static_cast<float>(cx + px * ca - py * sa), static_cast<float>(cy + py * ca + px * sa)};
        }
    }
    const int32_t colours[4] = {c0, c1, c2, c3};
    const float tus[4] = {0, 0, u, u};
    const float tvs[4] = {v, 0, v, 0};
    for (int i = 0; i < 4; ++i)
        target.Vertex[i] = SetVertex(corners[i].x, corners[i].y, 0, 1, colours[i], 0, tus[i], tvs[i]);
}

// ---- colours and rectangles -------------------------------------------------------------------

RECT MakeRect(float left, float top, float right, float bottom) {
    return RECT{num::CLng(left), num::CLng(top), num::CLng(right), num::CLng(bottom)};
}

std::string MakeTextKey(std::string_view text, std::string_view font, int16_t size, int32_t colour, int16_t style,
                        const RECT& rect) {
    // A zero character separates the fields, so font "A" at size 12 and font "A1" at size 2 give
    // different keys, as long as neither the text nor the font contains a zero character.
    const char sep = '\0';
    std::string key(text);
    key += sep;
    key += font;
    key += sep;
    // Sizes of 0 or below are keyed as 10, so size 0 and size 10 give the same key.
    key += std::to_string(size <= 0 ? 10 : size);
    key += sep;
    key += std::to_string(colour);
    key += sep;
    key += std::to_string(style);
    for (int32_t v : {rect.left, rect.top, rect.right, rect.bottom}) {
        key += sep;
        key += std::to_string(v);
    }
    return key;
}

int32_t MakeARGB(int16_t alpha, int32_t colour) {
    if (alpha > 255 || alpha < -128) throw RuntimeError(kErrOverflow);
    // The cast keeps the low byte: alpha -1 becomes 255, and alpha 128 with colour 0x123456 gives
    // 0x80123456, a negative int32.
    const uint32_t top = static_cast<uint32_t>(static_cast<uint8_t>(alpha)) << 24;
    return static_cast<int32_t>(top | (static_cast<uint32_t>(colour) & 0x00FFFFFFu));
}

// Channels are read in ARGB order: for 0x00AABBCC, red is 0xAA, green is 0xBB and blue is 0xCC.
uint8_t ColorRed(int32_t colour) { return static_cast<uint8_t>((static_cast<uint32_t>(colour) >> 16) & 0xFF); }
uint8_t ColorGreen(int32_t colour) { return static_cast<uint8_t>((static_cast<uint32_t>(colour) >> 8) & 0xFF); }
uint8_t ColorBlue(int32_t colour) { return static_cast<uint8_t>(static_cast<uint32_t>(colour) & 0xFF); }

// ---- textures from files ---------------------------------------------------------------

TextureInfo LoadTextureFromFile(std::string_view path, const DevicePtr& device, int32_t colorKey) {
    std::error_code ec;
    // The message box only reports the missing file; loading still goes ahead, and the D3DX call
    // decides whether an error is raised.
    if (!std::filesystem::is_regular_file(std::filesystem::path(std::string(path)), ec))
        platform::MsgBox("图片文件未找到！路径-" + std::string(path), "");
    // With D3DX_DEFAULT sizes, D3DX chooses the texture size, so the Width and Height read below
    // are the level-0 surface's size, which can differ from the image file's size.
    TexturePtr texture = EnsureD3DX().CreateTextureFromFileEx(
        device, std::string(path), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_FILTER_NONE, D3DX_FILTER_NONE, static_cast<D3DCOLOR>(colorKey), nullptr, nullptr);
    if (!texture) throw D3DError(D3DXERR_INVALIDDATA, "texture not made from " + std::string(path));
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, desc);
    TextureInfo info;
    info.Width = desc.Width;
    info.Height = desc.Height;
    info.ColorKey = colorKey;
    info.Format = desc.Format;
    info.Texture = std::move(texture);
    return info;
}

// ---- texture-memory accounting --------------------------------------------------------------

namespace {

// Only the level-0 surface is counted; further mip levels are not.
double LevelZeroBytes(const TexturePtr& texture) {
    D3DSURFACE_DESC desc;
    texture->GetSurfaceLevel(0)->GetDesc(desc);
    return desc.Size;
}

}  // namespace

// Pair each Add with a Sub on the same texture so that UIState.TextureBytes returns to its earlier
// value.
void AddTextureMemory(const TexturePtr& texture) {
    if (texture) UIState.TextureBytes += LevelZeroBytes(texture);
}

void SubTextureMemory(const TexturePtr& texture) {
    if (texture) UIState.TextureBytes -= LevelZeroBytes(texture);
}
