// Sections: text helpers | registered fonts | FreeType backend | engine operations
// Engine fonts and glyph text: registration, FreeType measuring and rendering,
// and the fake backend tests install.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/EngineInternal.h"
#include "engine/ImageFile.h"
#include "engine/RAzozodOz.h"
#include "platform/IniProfile.h"

using engine::FiBitmap;
using engine::detail::Record;

namespace {

// ---- text helpers ---------------------------------------------------------------

// Code points of a UTF-8 text; a malformed byte counts as U+FFFD.
std::vector<char32_t> CodePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte alone fixes the sequence length; for example 0xC3 gives 2, and 0x80 or any
        // other continuation byte gives 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut off by the end of the text costs one U+FFFD and one
        // byte, and decoding resumes at the next byte.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            // For the bytes C3 A9, cp starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        // A bad continuation byte also advances by only one, so the bytes after the lead are
        // decoded again as lead bytes.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

FiBitmap AllocateArgb(int width, int height) {
    // A zero or negative size gives an empty bitmap, which callers treat as failure.
    if (width <= 0 || height <= 0) return {};
    return FiBitmap(FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
}

// Row y counted from the top (FreeImage keeps the bottom row first).
uint32_t* TopRow(FIBITMAP* bitmap, int y) {
    return reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, FreeImage_GetHeight(bitmap) - 1 - y));
}

// ---- registered fonts -------------------------------------------------------------------

struct FontSpec {
    std::string file;
    int width = 0;
    int height = 0;
};

const char* const kSongFaces[] = {"/usr/share/fonts/truetype/arphic/uming.ttc"};
const char* const kHeiFaces[] = {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"};

// Takes the first listed path that is a regular file, or an empty string if none is; the
// error_code overload keeps a failing check from throwing.
std::string FirstExisting(const char* const* begin, const char* const* end) {
    std::error_code ec;
    for (auto it = begin; it != end; ++it)
        if (std::filesystem::is_regular_file(*it, ec)) return *it;
    return {};
}

class FreeTypeFonts {
public:
    // Faces are released before the library they belong to.
    ~FreeTypeFonts() {
        ResetFaces();
        if (library_) FT_Done_FreeType(library_);
    }

    // A key that is registered again replaces the earlier entry.
    void Register(const std::string& key, FontSpec entry) { fonts_[key] = std::move(entry); }
    // Reset drops the font registrations and all open faces but keeps the FreeType library for
    // later faces.
    void Reset() {
        fonts_.clear();
        ResetFaces();
    }
    const FontSpec* Find(std::string_view key) const {
        auto it = fonts_.find(std::string(key));
        return it == fonts_.end() ? nullptr : &it->second;
    }

    // The face of a file, opened once.
    FT_Face Face(const std::string& file) {
        auto it = faces_.find(file);
        // A file whose face failed to open is not cached, so each later call tries to open it
        // again.
        if (it != faces_.end()) return it->second;
        // The FreeType library is created the first time a face is asked for.
        if (!library_ && FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return nullptr;
        }
        // Mapped through the reader that refuses anything but a regular file:
        // FreeType's own open would wait on a FIFO for good.
        auto mapped = std::make_unique<platform::MappedFile>();
        std::string failure;
        if (mapped->Map(file, &failure) == platform::FileRead::kFailed)
            engine::ReportImageRefusal("cannot read " + file + ": " + failure);
        FT_Face face = nullptr;
        // An empty or unmapped file gives no face; FreeType reads the face straight out of the
        // mapped memory, which is why the mapping is kept in mappings_ for as long as the face.
        if (mapped->size() == 0 ||
            FT_New_Memory_Face(library_, mapped->data(), static_cast<FT_Long>(mapped->size()), 0, &face) != 0)
            face = nullptr;
        if (face) {
            faces_[file] = face;
            mappings_[file] = std::move(mapped);
        }
        return face;
    }

private:
    void ResetFaces() {
        for (auto& [file, face] : faces_) FT_Done_Face(face);
        faces_.clear();
        mappings_.clear();
    }

    FT_Library library_ = nullptr;
    std::map<std::string, FontSpec> fonts_;
    std::map<std::string, FT_Face> faces_;
    std::map<std::string, std::unique_ptr<platform::MappedFile>> mappings_;  // the memory of each face
};

FreeTypeFonts& Fonts() {
    static FreeTypeFonts fonts;
    return fonts;
}

// ---- FreeType backend --------------------------------------------------------------------------

// A text laid out on one line of a font's cell.
struct Layout {
    FT_Face face = nullptr;
    int loadFlags = 0;
    bool mono = false;
    // pad is 1 when a rim is drawn, giving the one-pixel dilation room at every edge.
    int pad = 0;        // rim border on each side
    int textWidth = 0;  // sum of the advances
    int cellHeight = 0;
    int ascent = 0;
    std::vector<char32_t> chars;
    // Text with no advances has width 0, so no bitmap is made, even though Height still counts the
    // cell and the pads.
    int Width() const { return textWidth > 0 ? textWidth + 2 * pad : 0; }
    int Height() const { return cellHeight + 2 * pad; }
};

class FreeTypeBackend : public engine::GlyphBackend {
public:
    int32_t Measure(std::string_view key, std::string_view text, int32_t /*style*/, int32_t rim, int32_t pointFont,
                    int32_t& width, int32_t& height) override {
        Layout layout;
        if (!Lay(key, text, rim, pointFont, layout)) return -1;
        width = layout.Width();
        height = layout.Height();
        // The return value is the font's cell height, or -1 when the key is unknown or its face
        // cannot be set up.
        return layout.cellHeight;
    }

    FiBitmap Render(std::string_view key, std::string_view text, uint32_t colour, int32_t style, int32_t rim,
                    int32_t pointFont, uint32_t rimColour) override {
        Layout layout;
        if (!Lay(key, text, rim, pointFont, layout)) return {};
        const int w = layout.Width(), h = layout.Height();
        FiBitmap bitmap = AllocateArgb(w, h);
        if (!bitmap) return {};

        // Glyph coverage, rows top-down.
        std::vector<uint8_t> cov(static_cast<size_t>(w) * h, 0);
        // The pen starts past the left pad, and each glyph sits on a baseline that is ascent
        // pixels below the top pad.
        int penX = layout.pad;
        const int baseline = layout.pad + layout.ascent;
        for (char32_t cp : layout.chars) {
            // Control characters are skipped here exactly as in Lay, and so is any glyph that
            // fails to load or render, so the pen never moves past the width Lay measured.
            if (cp < 0x20) continue;
            if (FT_Load_Char(layout.face, cp, layout.loadFlags) != 0) continue;
            FT_GlyphSlot slot = layout.face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
                FT_Render_Glyph(slot, layout.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
                continue;
            Blit(slot, penX + slot->bitmap_left, baseline - slot->bitmap_top, cov, w, h);
            penX += Advance(slot);
        }
        // Style bit 8 draws a one-pixel underline across the measured text; with height 16 and
        // ascent 13 it lands on row pad+14, never below the cell.
        if (style & 8) {
            const int y = layout.pad + std::min(layout.ascent + 1, layout.cellHeight - 1);
            for (int x = layout.pad; x < layout.pad + layout.textWidth; ++x) cov[static_cast<size_t>(y) * w + x] = 255;
        }

        std::vector<uint8_t> rimCov;
        if (rim) {
            rimCov.assign(cov.size(), 0);
            // The rim coverage is the 3x3 maximum of the text coverage, growing each stroke by one
            // pixel in every direction.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t m = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int yy = y + dy, xx = x + dx;
                            if (yy >= 0 && yy < h && xx >= 0 && xx < w) m = std::max(m, cov[size_t(yy) * w + xx]);
                        }
                    rimCov[size_t(y) * w + x] = m;
                }
        }

        // Both colours are ARGB with alpha in the top byte, and that alpha scales the coverage.
        const float ca = float(colour >> 24) / 255.f;
        const float ra = float(rimColour >> 24) / 255.f;
        for (int y = 0; y < h; ++y) {
            uint32_t* row = TopRow(bitmap.Get(), y);
            for (int x = 0; x < w; ++x) {
                const float at = cov[size_t(y) * w + x] / 255.f * ca;
                const float ar = rim ? rimCov[size_t(y) * w + x] / 255.f * ra : 0.f;
                row[x] = Over(colour, at, rimColour, ar);
            }
        }
        return bitmap;
    }

private:
    // Advances are 26.6 fixed point rounded to whole pixels: 600 becomes (600+32) >> 6 = 9.
    static int Advance(FT_GlyphSlot slot) { return static_cast<int>((slot->advance.x + 32) >> 6); }

    // Text colour with coverage `at` over rim colour with coverage `ar`.
    static uint32_t Over(uint32_t text, float at, uint32_t rim, float ar) {
        // Text is composited over rim: at=0.5 with ar=1 gives a=1 and channels halfway between the
        // two colours; where both coverages are 0 the pixel is fully transparent.
        const float a = at + ar * (1.f - at);
        if (a <= 0.f) return 0;
        auto channel = [&](int shift) {
            const float t = float((text >> shift) & 0xFF), r = float((rim >> shift) & 0xFF);
            return static_cast<uint32_t>(std::lround((t * at + r * ar * (1.f - at)) / a)) & 0xFF;
        };
        const uint32_t alpha = static_cast<uint32_t>(std::lround(a * 255.f));
        return (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }

    static void Blit(FT_GlyphSlot slot, int x0, int y0, std::vector<uint8_t>& cov, int w, int h) {
        const FT_Bitmap& bm = slot->bitmap;
        // Glyph pixels outside the bitmap are clipped, and where glyphs overlap the higher
        // coverage wins.
        for (unsigned r = 0; r < bm.rows; ++r) {
            const int y = y0 + int(r);
            if (y < 0 || y >= h) continue;
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            for (unsigned c = 0; c < bm.width; ++c) {
                const int x = x0 + int(c);
                if (x < 0 || x >= w) continue;
                uint8_t v = 0;
                // Mono bitmaps hold one bit per pixel, most significant bit first; grey levels are
                // stretched to 0..255, and any other pixel mode adds no coverage.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
                else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                    v = static_cast<uint8_t>(bm.num_grays > 1 ? src[c] * 255 / (bm.num_grays - 1) : src[c]);
                uint8_t& dst = cov[size_t(y) * w + x];
                dst = std::max(dst, v);
            }
        }
    }

    bool Lay(std::string_view key, std::string_view text, int32_t rim, int32_t pointFont, Layout& layout) {
        const FontSpec* entry = Fonts().Find(key);
        if (!entry || entry->height <= 0) return false;
        FT_Face face = Fonts().Face(entry->file);
        if (!face) return false;
        // A width of 0 is sent to FreeType as 1 pixel, and a failed size makes the whole layout
        // fail.
        if (FT_Set_Pixel_Sizes(face, FT_UInt(std::max(entry->width, 1)), FT_UInt(entry->height)) != 0) return false;
        layout.face = face;
        // Any nonzero pointFont chooses the monochrome path.
        layout.mono = pointFont != 0;
        // The small-size look takes the face's bitmap strikes where it has them,
        // and renders the outlines unsmoothed otherwise.
        layout.loadFlags = layout.mono ? (FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) : (FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL);
        layout.pad = rim ? 1 : 0;
        layout.cellHeight = entry->height;
        const double asc = face->ascender, desc = -double(face->descender);
        // Ascent is the cell height split in the ratio of the face's ascender to its descender;
        // ascender 880 and descender -120 at height 16 give lround(16*0.88)=14, and a face with
        // neither gives the whole cell.
        layout.ascent = asc + desc > 0 ? int(std::lround(entry->height * asc / (asc + desc))) : entry->height;
        layout.chars = CodePoints(text);
        // The width is the sum of the rounded advances of the glyphs that load, and control
        // characters add nothing.
        for (char32_t cp : layout.chars) {
            if (cp < 0x20) continue;
            if (FT_Load_Char(face, cp, layout.loadFlags) != 0) continue;
            layout.textWidth += Advance(face->glyph);
        }
        return true;
    }
};

std::shared_ptr<engine::GlyphBackend>& InstalledBackend() {
    static std::shared_ptr<engine::GlyphBackend> backend;
    return backend;
}

engine::GlyphBackend& Backend() {
    static FreeTypeBackend freeType;
    auto& installed = InstalledBackend();
    // An installed backend takes over from the built-in FreeType one, and installing a null
    // pointer brings FreeType back.
    return installed ? *installed : static_cast<engine::GlyphBackend&>(freeType);
}

int32_t RegisterFont(std::string_view name, const std::string& file, int32_t width, int32_t height) {
    // Registration succeeds only when the face can be opened now, and that also leaves it cached;
    // otherwise it returns 0 and nothing is registered.
    if (file.empty() || height <= 0 || width < 0 || !Fonts().Face(file)) return 0;
    Fonts().Register(std::string(name), FontSpec{file, width, height});
    return 1;
}

// The size of a fake font: the key's trailing decimal number.
int FakeSize(std::string_view key) {
    size_t i = key.size();
    while (i > 0 && key[i - 1] >= '0' && key[i - 1] <= '9') --i;
    // A key with no trailing digits, or more than four of them, has size 0; for example, a key
    // ending in 12 gives 12.
    if (i == key.size() || key.size() - i > 4) return 0;
    return std::stoi(std::string(key.substr(i)));
}

}  // namespace

// ---- engine operations ---------------------------------------------------------------------

int32_t JE_CreateMyFont(int32_t id, std::string_view name, int32_t width, int32_t height) {
    Record("JE_CreateMyFont", id, name, width, height);
    // The id is only recorded. The Hei face is tried before the Song face, and when neither exists
    // the empty path makes RegisterFont return 0.
    std::string face = FirstExisting(std::begin(kHeiFaces), std::end(kHeiFaces));
    if (face.empty()) face = FirstExisting(std::begin(kSongFaces), std::end(kSongFaces));
    return RegisterFont(name, face, width, height);
}

int32_t JE_CreateMyFontEx(std::string_view file, std::string_view name, int32_t width, int32_t height) {
    Record("JE_CreateMyFontEx", file, name, width, height);
    // A file that cannot be resolved becomes an empty path, so registration returns 0.
    return RegisterFont(name, engine::ResolveFontFile(file), width, height);
}

engine::FiBitmap JE_GetCharFiImg(std::string_view key, std::string_view text, uint32_t colour, int32_t style,
                                 int32_t rim, int32_t pointFont, uint32_t rimColour) {
    return Backend().Render(key, text, colour, style, rim, pointFont, rimColour);
}

int32_t JE_GetCharSize(std::string_view key, std::string_view text, int32_t& width, int32_t& height, int32_t style,
                       int32_t rim, int32_t pointFont) {
    int32_t w = 0, h = 0;
    const int32_t metric = Backend().Measure(key, text, style, rim, pointFont, w, h);
    // A negative result from the backend means failure: both sizes are zeroed and 0 is returned,
    // otherwise the backend's metric.
    if (metric < 0) {
        width = 0;
        height = 0;
        return 0;
    }
    width = w;
    height = h;
    return metric;
}

namespace engine {

bool IsFontFile(std::string_view file) {
    const std::string path = platform::NativePath(file);
    std::error_code ec;
    // Checking a file opens its face through the shared cache, so a file that passes stays open
    // until fonts are reset.
    return !path.empty() && std::filesystem::is_regular_file(path, ec) && Fonts().Face(path) != nullptr;
}

std::string ResolveFontFile(std::string_view file) {
    const std::string path = platform::NativePath(file);
    // A file FreeType cannot open (damaged, truncated, not a font) counts as missing.
    if (IsFontFile(path)) return path;
    std::string name = std::filesystem::path(path).filename().string();
    // The fallback names are matched in lowercase ASCII, so any casing of the two names maps to
    // the matching system face.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name == "simsun.ttc") return FirstExisting(std::begin(kSongFaces), std::end(kSongFaces));
    if (name == "simhei.ttf") return FirstExisting(std::begin(kHeiFaces), std::end(kHeiFaces));
    return {};
}

// Installing a backend replaces the one before it for all later measuring and rendering.
void InstallGlyphBackend(std::shared_ptr<GlyphBackend> backend) { InstalledBackend() = std::move(backend); }

void detail::ResetFonts() { Fonts().Reset(); }

int32_t FakeGlyphBackend::Measure(std::string_view key, std::string_view text, int32_t, int32_t, int32_t,
                                  int32_t& width, int32_t& height) {
    const int size = FakeSize(key);
    if (size <= 0) return -1;
    int w = 0;
    // Each ASCII character is half a cell wide and every other character is a full cell, so size
    // 12 with one ASCII letter and one Chinese character measures 6+12=18.
    for (char32_t cp : CodePoints(text)) w += cp < 0x80 ? size / 2 : size;
    width = w;
    height = size;
    return size;
}

FiBitmap FakeGlyphBackend::Render(std::string_view key, std::string_view text, uint32_t colour, int32_t, int32_t,
                                  int32_t, uint32_t) {
    const int size = FakeSize(key);
    if (size <= 0) return {};
    const auto chars = CodePoints(text);
    int w = 0;
    for (char32_t cp : chars) w += cp < 0x80 ? size / 2 : size;
    FiBitmap bitmap = AllocateArgb(w, size);
    if (!bitmap) return {};
    int x = 0;
    for (char32_t cp : chars) {
        const int cw = cp < 0x80 ? size / 2 : size;
        // Each non-space character is a solid block of the text colour, and a space leaves its
        // cell transparent.
        if (cp != U' ')
            for (int y = 0; y < size; ++y) std::fill_n(TopRow(bitmap.Get(), y) + x, cw, colour);
        x += cw;
    }
    return bitmap;
}

}  // namespace engine
