// Drawing primitives every control calls: sprites, pre-transformed quads,
// colours, text-run keys, textures from image files, and the texture-memory
// counter.
//
// Sections: vertex and texture records | sprites | quads | colours and
//           rectangles | textures from files | texture-memory accounting
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/D3D8.h"

// ---- vertex and texture records ------------------------------------------------

// One pre-transformed vertex of the device's vertex format 0x1C4.
struct UIVertex {
    float X = 0, Y = 0, Z = 0, RHW = 0;
    int32_t Color = 0;
    int32_t Specular = 0;
    float TU = 0, TV = 0;
};
static_assert(sizeof(UIVertex) == 32, "drawn straight from memory with stride 32");

// A texture with what drawing it needs.
struct TextureInfo {
    int32_t Width = 0, Height = 0;  // level-0 size, or the size a caller gave
    int32_t ColorKey = 0;
    int32_t Format = 0;             // Direct3D format code
    TexturePtr Texture;
    UIVertex Vertex[4];
    int32_t TranX = 0, TranY = 0;   // source offset of the drawn rectangle
};

// ---- sprites -----------------------------------------------------------------------

// Draws the source rectangle (sx, sy, sw, sh) of a texture at (x, y), scaled by
// (kx, ky) times the UI scale, turned by degrees about the source's centre and
// tinted. Skipped without a texture, with sw or sh not above 0, without the
// sprite, or unless UIRenderFlag or force is exactly -1. A failing draw raises.
void DrawSprite(const TexturePtr& texture, float sx, float sy, float sw, float sh, float x, float y, float kx,
                float ky, float degrees, int32_t tint, int16_t force);
// The same turned about the caller's centre; draws only while UIRenderFlag is -1.
void DrawSpriteEx(const TexturePtr& texture, float sx, float sy, float sw, float sh, float x, float y,
                  const D3DVECTOR2& centre, float kx, float ky, float degrees, int32_t tint);

// ---- quads -------------------------------------------------------------------------------

// Fills v[0..3] for the rectangle (x, y, w × kx, h × ky): top-left, top-right,
// bottom-left, bottom-right, texture coordinates 0..1.
void SetQuadVertices(float x, float y, float w, float h, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                     UIVertex v[4], float kx, float ky);
UIVertex SetVertex(float x, float y, float z, float rhw, int32_t colour, float specular, float tu, float tv);
// Lays a w × h texture over a rectangle of the drawn size (dw, dh; 0 = the
// scaled texture size), repeating it; optionally turned by angle degrees.
// Fills the target's four vertices only; w or h of 0 changes nothing.
void BuildRectVertices(float x, float y, float w, float h, TextureInfo& target, int16_t angle, int32_t c0,
                       int32_t c1, int32_t c2, int32_t c3, float dw, float dh, float kx, float ky);

// ---- colours and rectangles -------------------------------------------------------------------

RECT MakeRect(float left, float top, float right, float bottom);
// One text run as text: the nine fields joined by the character with code 0.
std::string MakeTextKey(std::string_view text, std::string_view font, int16_t size, int32_t colour, int16_t style,
                        const RECT& rect);
// The colour's low 24 bits with alpha in the top byte; alpha outside -128..255 raises overflow.
int32_t MakeARGB(int16_t alpha, int32_t colour);
uint8_t ColorRed(int32_t colour);
uint8_t ColorGreen(int32_t colour);
uint8_t ColorBlue(int32_t colour);

// ---- textures from files ---------------------------------------------------------------

// A texture from an image file; texels equal to colorKey become transparent
// black. A missing file is reported in a message box, then the creation
// failure is raised.
TextureInfo LoadTextureFromFile(std::string_view path, const DevicePtr& device, int32_t colorKey);

// ---- texture-memory accounting --------------------------------------------------------------

// Add or subtract the level-0 bytes of a texture to UIState.TextureBytes; an
// empty texture changes nothing. Callers report only while UIState.LogOn is on.
void AddTextureMemory(const TexturePtr& texture);
void SubTextureMemory(const TexturePtr& texture);
