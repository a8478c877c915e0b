// Drawing helpers shared by the picture families: an RGBA canvas, simple
// shapes, FreeType text, and the writers of the picture store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
    int r, g, b, a = 255;
};

constexpr Rgba kClear{0, 0, 0, 0};

// Pixels row by row from the top, straight (not premultiplied) alpha.
struct Canvas {
    int w, h;
    std::vector<Rgba> px;
    Canvas(int width, int height, Rgba fill = kClear);
    // Paints colour c over the pixel with coverage a (0..1).
    void Blend(int x, int y, Rgba c, double a = 1);
    const Rgba& At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

Rgba Mix(Rgba a, Rgba b, double t);

void FillRect(Canvas& cv, int x0, int y0, int x1, int y1, Rgba c);
void Gradient(Canvas& cv, int x0, int y0, int x1, int y1, Rgba top, Rgba bottom);
void Frame(Canvas& cv, int x0, int y0, int x1, int y1, Rgba c, int width = 1);
void Line(Canvas& cv, double ax, double ay, double bx, double by, double thick, Rgba c);
void Disc(Canvas& cv, double cx, double cy, double r, Rgba c);
void Ring(Canvas& cv, double cx, double cy, double r, double thick, Rgba c);
// A filled rectangle with rounded corners of radius r, soft-edged.
void RoundRect(Canvas& cv, double x0, double y0, double x1, double y1, double r, Rgba c);
// A filled convex polygon given by its corners in order.
void Polygon(Canvas& cv, const std::vector<std::pair<double, double>>& pts, Rgba c);

// Text with the font opened by OpenFont; centred on (cx, cy).
bool OpenFont(const std::string& file);
void CloseFont();
void Text(Canvas& cv, const std::string& utf8, int size, double cx, double cy, Rgba c);

// The picture store under <data>/pic: <kind>/<id>.png, or a folder with
// frames.txt and one PNG per frame. Each returns false after a message on
// stderr when a file cannot be written.
bool WritePicture(const std::filesystem::path& data, int kind, int id, const Canvas& cv);
bool WriteFrames(const std::filesystem::path& data, int kind, int id, const std::vector<Canvas>& frames);

}  // namespace datagen
