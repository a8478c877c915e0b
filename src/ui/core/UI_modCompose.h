// Composing window and control backgrounds from skin pieces.
//
// Every result is a new 32-bit FreeImage bitmap owned by the caller; pixels no
// piece covers stay transparent black. A result with a side above the texture
// limit is refused (empty, reported) before anything is allocated. Pieces go in with FreeImage_Paste, which
// leaves out a piece that is missing or does not fit inside the target. Note
// that FreeImage's paste with alpha 255 is a blend, not a copy: each byte
// becomes (255 * s + d) >> 8 (over a zero target 255 turns into 254); with an
// alpha above 255 the piece replaces the target's bytes.
//
// Positions are given top-down from the top-left corner.
//
// Sections: composers | alpha paste
#pragma once

#include <cstdint>

#include "engine/FiBitmap.h"

struct SkinStyle;

// ---- composers ---------------------------------------------------------------------

// w x h from the nine pieces of a style (slots: 0 top-left, 1 top, 2 top-right,
// 3 left, 4 centre, 5 right, 6 bottom-left, 7 bottom, 8 bottom-right); edges
// and centre repeat. A style with piece 0 and no piece 1 gives piece 0 alone at
// its own size. A zero width of piece 1, 4 or 7 or height of piece 3, 4 or 5
// raises division by zero (11); a repeat count above 32767 raises overflow (6).
engine::FiBitmap ComposeNineSlice(const SkinStyle& style, int32_t w, int32_t h);

// A bar w wide and as high as piece 0: left end (slot 0), middle repeated
// (slot 1), right end (slot 2). Piece 0 without piece 1 gives piece 0 alone.
// A zero width of piece 1 raises division by zero (11).
engine::FiBitmap ComposeThreeSlice(const SkinStyle& style, int32_t w);

// The nine-piece composition from one bitmap cut into a 3 x 3 grid of cells a
// third of its size. w and h are raised in place to the minimum size (w below
// W - W/3 becomes W, h below H - H/3 becomes H - H/3). Empty when w, h or the
// source is 0; a source narrower or lower than 3 pixels raises division by
// zero (11). The right column and bottom row of a source whose size is not a
// multiple of 3 are wider or taller than a third; they are placed flush with
// the target's right and bottom edges so the corners stay.
engine::FiBitmap TileSkinImage(FIBITMAP* source, int32_t& w, int32_t& h);

// ---- alpha paste ------------------------------------------------------------------------

// Blends src into dst with its top-left corner at (x, y), by the source's alpha
// (see BlendRow); the part reaching past the right or bottom edge is cut off.
// False, with dst unchanged, when a bitmap is missing or not 32 bits per pixel,
// or (x, y) lies outside dst.
bool PasteDibAlpha(FIBITMAP* dst, FIBITMAP* src, int32_t x, int32_t y);

// Blends n BGRA pixels of src over dst. Source alpha 255 copies the pixel,
// 0 keeps it; otherwise colour = ((255 - a) * D + a * S) / 255 and coverage
// 1 - (1 - Da)(1 - a), both to the nearest integer (halves to even); a fully
// transparent destination pixel takes the source pixel unchanged.
void BlendRow(uint8_t* dst, const uint8_t* src, int32_t n);
