/*
 * Turns text into glyph bitmaps, Direct3D textures and sizes by calling the engine's
 * JE_GetCharFiImg and JE_GetCharSize with a key built from the family and size. Every entry first
 * strips control characters and round-trips the text through code page 936, so what is drawn and
 * what is measured are the text the engine can hold. Rendering entries copy the engine bitmap into
 * a managed A8R8G8B8 texture through MakeTexture, and add its bytes to the shared counter when
 * UIState.LogOn is set. Measuring entries return the engine's sizes for a whole text or per
 * character. Point-font flags come from the family and size, not from the callers' pointFont
 * arguments.
 */
#include "ui/core/UI_modFreeType.h"

#include <cmath>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFuns.h"

namespace {

// The full-height character the vertical offset is measured against, and the
// full-width character the cell width is.
constexpr std::string_view kFullHeight = "鹰";
constexpr std::string_view kFullWidth = "我";

// Engine booleans are passed as -1 for true and 0 for false.
int32_t Flag(bool b) { return b ? -1 : 0; }

// The text as the engine receives it: control characters removed, and
// characters code page 936 cannot hold turned into "?".
std::string EngineText(std::string_view text) {
    return platform::GbkToUtf8(platform::Utf8ToGbk(RemoveControlChars(text)));
}

// The engine style code is 8 with underline and 1 otherwise; in this file only the rendering calls
// and GetTextHeight pass it, and the other measurements pass 1.
int32_t StyleCode(bool underline) { return underline ? 8 : 1; }

int32_t Measure(const std::string& key, std::string_view text, int32_t& w, int32_t& h, int32_t a, int32_t b,
                int32_t c) {
    // Writes the size into w and h and returns the engine's value; only the offset computations
    // use that return value.
    return JE_GetCharSize(key, text, w, h, a, b, c);
}

// Copies a bitmap into a new texture of its size; empty when the copy fails.
// Device and D3DX failures are raised.
TexturePtr MakeTexture(FIBITMAP* bitmap, int32_t w, int32_t h) {
    // A level count of 0 asks D3DX for a full mip chain; only level 0 is filled here.
    TexturePtr texture = EnsureD3DX().CreateTexture(UIDevice, w, h, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    if (!texture) return nullptr;
    auto surface = texture->GetSurfaceLevel(0);
    D3DLOCKED_RECT locked;
    // The surface stays locked only for the copy and is unlocked whether or not GenerateTexture
    // succeeds; a failed copy drops the texture.
    surface->LockRect(locked, nullptr, 0);
    const bool copied = GenerateTexture(bitmap, locked.Pitch, locked.pBits);
    surface->UnlockRect();
    return copied ? texture : nullptr;
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------

std::string RemoveControlChars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes are tested one at a time, and UTF-8 lead and continuation bytes are all 128 or
        // above, so multibyte characters pass through whole. Example: "a\tb\r\n" becomes "ab\n".
        if (u == 9 || u == 13 || (u >= 28 && u <= 31)) continue;
        out += c;
    }
    return out;
}

// Plain concatenation with no separator, so "Arial" at 9 gives "Arial9", and family "A1" at 2 and
// family "A" at 12 both give "A12".
std::string FontKey(std::string_view font, int32_t size) { return std::string(font) + std::to_string(size); }

namespace {
bool IsPointFontFamily(std::string_view font) {
    // An exact byte comparison: a family name with extra spaces or a different spelling does not
    // match.
    return font == "宋体" || font == "新宋体" || font == "楷体" || font == "隶书";
}
bool IsPointFontSize(int32_t size) { return size >= 9 && size <= 12; }
}  // namespace

// Both the family and the size must match, so a listed family at size 13 is not a point font.
bool UsesPointFont(std::string_view font, int32_t size) { return IsPointFontFamily(font) && IsPointFontSize(size); }

// ---- rendering ------------------------------------------------------------------------

TexturePtr TextToTexture(std::string_view text, std::string_view font, int16_t size, int32_t colour, int32_t& width,
                         int32_t& height, bool, bool, bool underline, bool rim, bool, int32_t rimColour) {
    const std::string t = EngineText(text);
    const bool point = UsesPointFont(font, size);
    // TextToTexture alone passes the caller's rimColour; CharToTexture and TextToDib pass
    // kFixedRimColour.
    engine::FiBitmap bitmap = JE_GetCharFiImg(FontKey(font, size), t, static_cast<uint32_t>(colour),
                                              StyleCode(underline), Flag(rim), Flag(point),
                                              static_cast<uint32_t>(rimColour));
    TexturePtr texture;
    if (bitmap) {
        const int32_t w = bitmap.Width(), h = bitmap.Height();
        texture = MakeTexture(bitmap.Get(), w, h);
        if (texture) width = w, height = h;
    }
    // This runs after success or failure, but AddTextureMemory ignores an empty texture, so the
    // counter grows only by textures that were made.
    if (UIState.LogOn) AddTextureMemory(texture);
    return texture;
}

TexturePtr CharToTexture(std::string_view text, std::string_view font, int16_t size, int32_t colour, int32_t& width,
                         int32_t& height, int32_t& offset, bool, bool underline, bool rim, bool) {
    const std::string t = EngineText(text);
    const std::string key = FontKey(font, size);
    const bool point = UsesPointFont(font, size);
    engine::FiBitmap bitmap = JE_GetCharFiImg(key, t, static_cast<uint32_t>(colour), StyleCode(underline), Flag(rim),
                                              Flag(point), static_cast<uint32_t>(kFixedRimColour));
    int32_t w = 0, h = 0;
    // The full-height reference is measured with the rim and point flags and the text without
    // them; offset is the difference of the two returned values, e.g. 14 and 10 give 4.
    const int32_t m0 = Measure(key, kFullHeight, w, h, 1, Flag(rim), Flag(point));
    const int32_t m1 = Measure(key, t, w, h, 1, 0, 0);
    offset = m0 - m1;
    TexturePtr texture;
    if (bitmap) {
        const int32_t bw = bitmap.Width(), bh = bitmap.Height();
        texture = MakeTexture(bitmap.Get(), bw, bh);
        if (texture) width = bw, height = bh;
    }
    if (UIState.LogOn) AddTextureMemory(texture);
    return texture;
}

engine::FiBitmap TextToDib(std::string_view text, std::string_view font, int16_t size, int32_t colour, bool, bool,
                           bool underline, bool rim, bool) {
    return JE_GetCharFiImg(FontKey(font, size), EngineText(text), static_cast<uint32_t>(colour),
                           StyleCode(underline), Flag(rim), Flag(UsesPointFont(font, size)),
                           static_cast<uint32_t>(kFixedRimColour));
}

engine::FiBitmap TextToDibEx(std::string_view text, std::string_view font, int16_t size, int32_t colour,
                             int32_t& width, int32_t& height, int32_t& offset, bool underline, bool rim, bool,
                             int32_t rimColour) {
    const std::string t = EngineText(text);
    const std::string key = FontKey(font, size);
    const bool point = UsesPointFont(font, size);
    int32_t w = 0, h = 0;
    const int32_t m0 = Measure(key, kFullHeight, w, h, Flag(rim), Flag(point), 0);
    const int32_t m1 = Measure(key, t, width, height, Flag(rim), Flag(point), 0);
    offset = m0 - m1;
    engine::FiBitmap bitmap = JE_GetCharFiImg(key, t, static_cast<uint32_t>(colour), StyleCode(underline), Flag(rim),
                                              Flag(point), static_cast<uint32_t>(rimColour));
    // The width and height measured above are replaced here by the bitmap's own size; only the
    // offset keeps the measured values.
    width = bitmap.Width();
    height = bitmap.Height();
    return bitmap;
}

TexturePtr DibToTexture(FIBITMAP* bitmap, int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
    TexturePtr texture;
    if (bitmap) {
        // FreeImage sizes are unsigned and are widened before the 32767 check, so a very large
        // value cannot wrap to a small or negative one.
        const auto bw = static_cast<int64_t>(FreeImage_GetWidth(bitmap));
        const auto bh = static_cast<int64_t>(FreeImage_GetHeight(bitmap));
        // A bitmap over 32767 on either side gets no texture, and width and height stay 0.
        if (bw <= INT16_MAX && bh <= INT16_MAX) {
            // Device and D3DX errors raised by MakeTexture are caught here, so this function
            // returns an empty texture instead of raising.
            try {
                texture = MakeTexture(bitmap, static_cast<int32_t>(bw), static_cast<int32_t>(bh));
            } catch (const std::exception&) {
                texture = nullptr;
            }
            if (texture) width = static_cast<int32_t>(bw), height = static_cast<int32_t>(bh);
        }
    }
    if (UIState.LogOn) AddTextureMemory(texture);
    return texture;
}

// ---- measuring ---------------------------------------------------------------------------

int32_t GetTextWidth(std::string_view text, std::string_view font, int16_t size, bool, bool, bool, bool rim) {
    int32_t w = 0, h = 0;
    // Width is measured with style 1, so underline does not change it; the point flag is always 0
    // here.
    Measure(FontKey(font, size), EngineText(text), w, h, 1, Flag(rim), 0);
    return w;
}

int32_t GetTextHeight(std::string_view text, std::string_view font, int16_t size, bool, bool, bool underline,
                      bool rim) {
    int32_t w = 0, h = 0;
    // Unlike the width, the height passes the underline style code.
    Measure(FontKey(font, size), EngineText(text), w, h, StyleCode(underline), Flag(rim), 0);
    return h;
}

void GetTextSize(std::string_view text, std::string_view font, int16_t size, int32_t& width, int32_t& height,
                 bool rim) {
    Measure(FontKey(font, size), EngineText(text), width, height, 1, Flag(rim), 0);
}

void MeasureText(std::string_view text, std::string_view font, int16_t size, int16_t& width, int16_t& height) {
    int32_t w = 0, h = 0;
    Measure(FontKey(font, size), EngineText(text), w, h, 1, 0, 0);
    // num::CInt narrows the engine's 32-bit sizes to the 16-bit outputs.
    width = num::CInt(w);
    height = num::CInt(h);
}

void MeasureTextChars(std::string_view text, std::string_view font, int16_t size, int32_t& runningWidth,
                      int16_t limit) {
    const std::string key = FontKey(font, size);
    // After control-character removal and the code-page round trip, each character is measured
    // alone with no rim or point flag.
    for (char32_t c : text::ToChars(EngineText(text))) {
        int32_t w = 0, h = 0;
        Measure(key, text::FromChar(c), w, h, 1, 0, 0);
        runningWidth += w;
        // The width that crosses the limit is still added: with limit 20 and widths 8, 8, 8 the
        // total goes 8, 16, 24 and stops at 24.
        if (limit > 0 && runningWidth > limit) break;
    }
}

// ---- per-character cells ---------------------------------------------------------------------

WrapResult MeasureCells(std::string& text, std::string_view font, int16_t size, bool underline, bool rim) {
    // The caller's string is rewritten before the empty test, so a text made only of control
    // characters comes back with Empty still true.
    text = RemoveControlChars(text);
    WrapResult r;
    if (text.empty()) return r;
    const std::u32string chars = text::ToChars(platform::GbkToUtf8(platform::Utf8ToGbk(text)));
    if (chars.size() > static_cast<size_t>(INT16_MAX)) throw RuntimeError(kErrOverflow);
    r.Empty = false;
    const std::string key = FontKey(font, size);
    // Here the point flag depends on the size alone, so any family from 9 to 12 passes -1.
    const int32_t point = Flag(IsPointFontSize(size));
    int32_t W = 0, H = 0;
    // W and H from the full-width reference character set the double-byte cell width and the line
    // height.
    Measure(key, kFullWidth, W, H, 1, Flag(rim), point);
    // Underline adds 4 pixels to the height shared by every cell.
    if (underline) H += 4;
    float total = 0;
    r.Widths.reserve(chars.size());
    for (char32_t c : chars) {
        const std::string ch = text::FromChar(c);
        int32_t cw;
        // A character that takes two bytes in code page 936 gets the reference width; a blank gets
        // half of it by integer division (W 13 gives 6); any other character is measured on its
        // own.
        if (platform::GbkByteLength(ch) == 2) {
            cw = W;
        } else if (c == U' ') {
            cw = W / 2;
        } else {
            int32_t h = 0;
            cw = 0;
            Measure(key, ch, cw, h, 1, Flag(rim), point);
        }
        r.Widths.push_back(cw);
        total += static_cast<float>(cw);
    }
    r.CellHeight = H;
    // Widths are summed as float and rounded with num::CLng.
    r.TotalWidth = num::CLng(total);
    // For families outside the point list, the total is replaced by a whole-text measurement
    // narrowed to 16 bits by MeasureText; the per-character widths are not rescaled to match it.
    if (!IsPointFontFamily(font)) {
        int16_t mw = 0, mh = 0;
        MeasureText(text, font, size, mw, mh);
        r.TotalWidth = mw;
    }
    return r;
}
