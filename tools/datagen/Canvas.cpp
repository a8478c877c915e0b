// Sections: canvas | shapes | text | picture store
#include "Canvas.h"

#include "base/Text.h"
#include "common/CentredText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace datagen {

// ---- canvas -------------------------------------------------------------------
Canvas::Canvas(int width, int height, Rgba fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

void Canvas::Blend(int x, int y, Rgba c, double a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    const double src = std::min(a, 1.0) * c.a / 255.0;
    if (src <= 0) return;
    Rgba& p = px[static_cast<size_t>(y) * w + x];
    const double dst = p.a / 255.0;
    // out is the combined opacity. Because src > 0 here, out is never zero in the divisions below.
    const double out = src + dst * (1 - src);
    auto channel = [&](int s, int d) { return static_cast<int>(std::lround((s * src + d * dst * (1 - src)) / out)); };
    p = {channel(c.r, p.r), channel(c.g, p.g), channel(c.b, p.b), static_cast<int>(std::lround(out * 255))};
}

// Mix interpolates each channel linearly: t = 0 gives a and t = 1 gives b.
Rgba Mix(Rgba a, Rgba b, double t) {
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// ---- shapes -------------------------------------------------------------------
void FillRect(Canvas& cv, int x0, int y0, int x1, int y1, Rgba c) {
    // The rectangle is half-open; x1 and y1 are not filled.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) cv.Blend(x, y, c);
}

void Gradient(Canvas& cv, int x0, int y0, int x1, int y1, Rgba top, Rgba bottom) {
    for (int y = y0; y < y1; ++y) {
        // The row factor runs from 0 on the first row to 1 on the last. Example: for rows 0 to 727
        // the divisor is 727, so row 727 gets exactly bottom. A single row gets top.
        const Rgba c = Mix(top, bottom, y1 - y0 > 1 ? double(y - y0) / (y1 - y0 - 1) : 0);
        for (int x = x0; x < x1; ++x) cv.Blend(x, y, c);
    }
}

void Frame(Canvas& cv, int x0, int y0, int x1, int y1, Rgba c, int width) {
    // The top and bottom bands span the full width and the sides only the height between them.
    // Each corner is blended once, so translucent colours do not stack there.
    FillRect(cv, x0, y0, x1, y0 + width, c);
    FillRect(cv, x0, y1 - width, x1, y1, c);
    FillRect(cv, x0, y0 + width, x0 + width, y1 - width, c);
    FillRect(cv, x1 - width, y0 + width, x1, y1 - width, c);
}

namespace {
// Calls f(x, y) for every pixel of the canvas inside the box, grown by a pixel.
template <typename F>
void ForBox(Canvas& cv, double x0, double y0, double x1, double y1, F f) {
    // The box is widened by a pixel on each side so soft edges get drawn, then clamped to the
    // canvas.
    const int ax = std::max(0, static_cast<int>(std::floor(x0)) - 1), ay = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int bx = std::min(cv.w, static_cast<int>(std::ceil(x1)) + 1), by = std::min(cv.h, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) f(x, y);
}
}  // namespace

void Line(Canvas& cv, double ax, double ay, double bx, double by, double thick, Rgba c) {
    // r adds a pixel beyond half the thickness, so the box covers the whole soft edge.
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy, r = thick / 2 + 1;
    ForBox(cv, std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        // t is the clamped projection of the pixel centre onto the segment. A zero-length segment
        // uses its start point, which draws a disc.
        const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
        // Coverage falls from 1 to 0 over one pixel around half the thickness from the nearest
        // point of the segment.
        cv.Blend(x, y, c, thick / 2 + 0.5 - std::hypot(px - (ax + t * dx), py - (ay + t * dy)));
    });
}

void Disc(Canvas& cv, double cx, double cy, double r, Rgba c) {
    ForBox(cv, cx - r, cy - r, cx + r, cy + r,
           [&](int x, int y) { cv.Blend(x, y, c, r + 0.5 - std::hypot(x + 0.5 - cx, y + 0.5 - cy)); });
}

void Ring(Canvas& cv, double cx, double cy, double r, double thick, Rgba c) {
    ForBox(cv, cx - r - thick, cy - r - thick, cx + r + thick, cy + r + thick, [&](int x, int y) {
        // d is the pixel centre's distance from the circle of radius r, so the ring is thick wide
        // around that circle.
        const double d = std::abs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r);
        cv.Blend(x, y, c, thick / 2 + 0.5 - d);
    });
}

void RoundRect(Canvas& cv, double x0, double y0, double x1, double y1, double r, Rgba c) {
    ForBox(cv, x0, y0, x1, y1, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        // qx and qy measure how far the pixel lies beyond the inner corner square on each axis.
        // They are zero along straight edges, where inside governs coverage.
        const double qx = std::max({x0 + r - px, px - (x1 - r), 0.0}), qy = std::max({y0 + r - py, py - (y1 - r), 0.0});
        const double inside = std::min({px - x0, x1 - px, py - y0, y1 - py}) + 0.5;
        cv.Blend(x, y, c, std::min(inside, r + 0.5 - std::hypot(qx, qy)));
    });
}

void Polygon(Canvas& cv, const std::vector<std::pair<double, double>>& pts, Rgba c) {
    // Fewer than three points enclose nothing.
    if (pts.size() < 3) return;
    double x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    for (const auto& [x, y] : pts) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // Orientation decides which side of each edge is inside.
    double area = 0;
    // The sum is twice the signed area, and its sign tells whether the points run clockwise or
    // anticlockwise.
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& [ax, ay] = pts[i];
        const auto& [bx, by] = pts[(i + 1) % pts.size()];
        area += ax * by - bx * ay;
    }
    const double sign = area >= 0 ? 1 : -1;
    ForBox(cv, x0, y0, x1, y1, [&](int x, int y) {
        double inside = 1e9;
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& [ax, ay] = pts[i];
            const auto& [bx, by] = pts[(i + 1) % pts.size()];
            const double len = std::hypot(bx - ax, by - ay);
            // Zero-length edges are skipped, since dividing by their length would fail.
            if (len == 0) continue;
            // This is the signed distance from the pixel centre to the edge's line, positive on
            // the inner side. For a convex polygon the smallest value is the distance to the
            // boundary.
            inside = std::min(inside, sign * ((bx - ax) * (y + 0.5 - ay) - (by - ay) * (x + 0.5 - ax)) / len);
        }
        cv.Blend(x, y, c, inside + 0.5);
    });
}

// ---- text ---------------------------------------------------------------------
namespace {
// OpenFont sets this library and face, Text draws with the face, and CloseFont releases both, so
// OpenFont must succeed before Text is called.
FT_Library gFt = nullptr;
FT_Face gFace = nullptr;

}  // namespace

bool OpenFont(const std::string& file) {
    // If the library fails to start, the face is not opened and false is returned.
    return FT_Init_FreeType(&gFt) == 0 && FT_New_Face(gFt, file.c_str(), 0, &gFace) == 0;
}

void CloseFont() {
    if (gFace) FT_Done_Face(gFace);
    if (gFt) FT_Done_FreeType(gFt);
    // Resetting to null makes a second CloseFont do nothing.
    gFace = nullptr;
    gFt = nullptr;
}

void Text(Canvas& cv, const std::string& utf8, int size, double cx, double cy, Rgba c) {
    // The UTF-8 text is converted to code points, and each glyph pixel's coverage becomes the
    // blend amount.
    toolsupport::DrawCentredText(gFace, text::ToChars(utf8), size, cx, cy,
                                 [&](int x, int y, double coverage) { cv.Blend(x, y, c, coverage); });
}

// ---- picture store --------------------------------------------------------------
namespace {
// RGBA when some pixel is not opaque, RGB otherwise (smaller files).
bool WritePng(const Canvas& cv, const std::filesystem::path& file) {
    // One pixel that is not fully opaque is enough to choose 4 bytes per pixel over 3.
    const bool alpha = std::any_of(cv.px.begin(), cv.px.end(), [](const Rgba& p) { return p.a != 255; });
    const int bytes = alpha ? 4 : 3;
    FIBITMAP* bmp = FreeImage_Allocate(cv.w, cv.h, bytes * 8);
    if (!bmp) return false;
    for (int y = 0; y < cv.h; ++y) {
        // FreeImage stores scanlines bottom-up, so canvas row y goes to scanline h - 1 - y.
        BYTE* row = FreeImage_GetScanLine(bmp, cv.h - 1 - y);
        for (int x = 0; x < cv.w; ++x) {
            const Rgba& p = cv.At(x, y);
            BYTE* q = row + x * bytes;
            q[FI_RGBA_RED] = static_cast<BYTE>(std::clamp(p.r, 0, 255));
            q[FI_RGBA_GREEN] = static_cast<BYTE>(std::clamp(p.g, 0, 255));
            q[FI_RGBA_BLUE] = static_cast<BYTE>(std::clamp(p.b, 0, 255));
            if (alpha) q[FI_RGBA_ALPHA] = static_cast<BYTE>(std::clamp(p.a, 0, 255));
        }
    }
    // The parent folders are created so the save can succeed into a new path.
    std::filesystem::create_directories(file.parent_path());
    const bool ok = FreeImage_Save(FIF_PNG, bmp, file.c_str(), PNG_Z_BEST_COMPRESSION) != 0;
    FreeImage_Unload(bmp);
    if (!ok) std::fprintf(stderr, "datagen: cannot write %s\n", file.c_str());
    return ok;
}

// Example: kind 2 and id 3 give data/pic/2/3, which WritePicture turns into data/pic/2/3.png.
std::filesystem::path PictureBase(const std::filesystem::path& data, int kind, int id) {
    return data / "pic" / std::to_string(kind) / std::to_string(id);
}
}  // namespace

bool WritePicture(const std::filesystem::path& data, int kind, int id, const Canvas& cv) {
    std::filesystem::path file = PictureBase(data, kind, id);
    file += ".png";
    return WritePng(cv, file);
}

// Frames are written as 0.png, 1.png and so on into the folder, and frames.txt lists their names
// one per line in order.
bool WriteFrames(const std::filesystem::path& data, int kind, int id, const std::vector<Canvas>& frames) {
    const std::filesystem::path folder = PictureBase(data, kind, id);
    std::filesystem::create_directories(folder);
    std::string list;
    bool ok = true;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string name = std::to_string(i) + ".png";
        // WritePng comes first in the expression, so every frame is attempted after a failure, and
        // a failed frame is still listed.
        ok = WritePng(frames[i], folder / name) && ok;
        list += name + "\n";
    }
    std::ofstream out(folder / "frames.txt", std::ios::binary | std::ios::trunc);
    out << list;
    // A failure to write the list returns false even when every frame was written.
    if (!out) {
        std::fprintf(stderr, "datagen: cannot write %s\n", (folder / "frames.txt").c_str());
        return false;
    }
    return ok;
}

}  // namespace datagen
