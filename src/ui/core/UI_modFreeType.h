// Glyph text: texts rendered by the engine fonts into bitmaps and textures,
// and measured as a whole or character by character.
//
// The engine font key is the family name followed by the size in decimal
// digits ("宋体" at 12 is 宋体12). Every procedure first removes the
// characters 9, 13 and 28 to 31 from the text; line feeds stay.
//
// Sections: helpers | rendering | measuring | per-character cells
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"

// ---- helpers ------------------------------------------------------------------------

// The text without the characters 9, 13, 28, 29, 30 and 31.
std::string RemoveControlChars(std::string_view text);
// The engine font key: family name and size in decimal digits.
std::string FontKey(std::string_view font, int32_t size);
// True for "宋体", "新宋体", "楷体" and "隶书" at sizes 9 to 12: those draw the dot-matrix look.
bool UsesPointFont(std::string_view font, int32_t size);
// The rim colour used where the caller gives none.
constexpr int32_t kFixedRimColour = D3DColorARGB(255, 81, 72, 49);

// ---- rendering ------------------------------------------------------------------------

// A texture of the text; width and height get its size, and keep their values
// when no texture is made (the engine gave no bitmap). Bold and italic have
// no effect; the point-font look is decided by the font and size.
TexturePtr TextToTexture(std::string_view text, std::string_view font, int16_t size, int32_t colour, int32_t& width,
                         int32_t& height, bool bold = false, bool italic = false, bool underline = false,
                         bool rim = false, bool pointFont = false, int32_t rimColour = 0);
// A text box cell: as TextToTexture with the fixed rim colour; offset gets how
// much lower than the full-height cell the text sits (written also when no
// texture is made).
TexturePtr CharToTexture(std::string_view text, std::string_view font, int16_t size, int32_t colour, int32_t& width,
                         int32_t& height, int32_t& offset, bool unused = false, bool underline = false,
                         bool rim = false, bool pointFont = false);
// The engine's bitmap of the text (empty when it gives none), fixed rim colour.
engine::FiBitmap TextToDib(std::string_view text, std::string_view font, int16_t size, int32_t colour,
                           bool bold = false, bool italic = false, bool underline = false, bool rim = false,
                           bool pointFont = false);
// The bitmap with its size and the text's vertical offset.
engine::FiBitmap TextToDibEx(std::string_view text, std::string_view font, int16_t size, int32_t colour,
                             int32_t& width, int32_t& height, int32_t& offset, bool underline = false,
                             bool rim = false, bool pointFont = false, int32_t rimColour = 0);
// A texture of a 32-bit bitmap, which stays the caller's. Never raises: any
// failure gives an empty result with width and height 0.
TexturePtr DibToTexture(FIBITMAP* bitmap, int32_t& width, int32_t& height);

// ---- measuring ---------------------------------------------------------------------------

int32_t GetTextWidth(std::string_view text, std::string_view font, int16_t size, bool bold = false,
                     bool italic = false, bool underline = false, bool rim = false);
int32_t GetTextHeight(std::string_view text, std::string_view font, int16_t size, bool bold = false,
                      bool italic = false, bool underline = false, bool rim = false);
void GetTextSize(std::string_view text, std::string_view font, int16_t size, int32_t& width, int32_t& height,
                 bool rim = false);
// Width and height as 16-bit numbers (overflow above 32767).
void MeasureText(std::string_view text, std::string_view font, int16_t size, int16_t& width, int16_t& height);
// Adds the widths of the characters to runningWidth, stopping after the first
// character that takes it past limit (limit 0: the whole text).
void MeasureTextChars(std::string_view text, std::string_view font, int16_t size, int32_t& runningWidth,
                      int16_t limit);

// ---- per-character cells ---------------------------------------------------------------------

// The per-character layout record; WrapText sets only these two fields.
struct TextCell {
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
};

// Cell widths of a text for a caller that lays its characters out itself.
struct WrapResult {
    bool Empty = true;                 // the text was empty: nothing measured
    std::vector<int32_t> Widths;       // per character, from the first
    int32_t CellHeight = 0;
    int32_t TotalWidth = 0;
};
// Removes the control characters from text (the caller's text changes) and
// measures it. Raises overflow for a text longer than 32767 characters.
WrapResult MeasureCells(std::string& text, std::string_view font, int16_t size, bool underline, bool rim);

// Sets CellWidth and CellHeight of cells 1..n (the array grows to n + 1,
// keeping its elements; an empty text leaves element 0 alone and writes no
// output). Double-byte characters are as wide as "我", a blank half of it.
// Works on any record with CellWidth and CellHeight.
template <typename Cell>
void WrapText(std::string& text, std::string_view font, int16_t size, int32_t /*colour*/, std::vector<Cell>& cells,
              int32_t& totalWidth, int32_t& lineHeight, bool /*bold*/ = false, bool /*italic*/ = false,
              bool underline = false, bool rim = false, bool /*pointFont*/ = false) {
    WrapResult r = MeasureCells(text, font, size, underline, rim);
    if (r.Empty) {
        cells.resize(1);
        cells[0] = Cell{};
        return;
    }
    cells.resize(r.Widths.size() + 1);
    for (size_t i = 0; i < r.Widths.size(); ++i) {
        cells[i + 1].CellWidth = r.Widths[i];
        cells[i + 1].CellHeight = r.CellHeight;
    }
    totalWidth = r.TotalWidth;
    lineHeight = r.CellHeight;
}
