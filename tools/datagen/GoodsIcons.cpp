// Picture 2/23: one 40 x 40 icon per goods, frame n - 1 for icon number n,
// on a dark tile framed in the goods' quality colour.
#include <cmath>

#include "Canvas.h"
#include "DataSet.h"
#include "Families.h"

namespace datagen {

namespace {
// The edge length of every icon; the coordinates in DrawShape assume this 40 x 40 canvas, centred
// near 20, 20.
constexpr int kSize = 40;

// Both pass t to Mix with black or white as the second colour, giving the shaded and highlighted
// tones of one goods colour.
Rgba Darker(Rgba c, double t) { return Mix(c, {0, 0, 0}, t); }
Rgba Lighter(Rgba c, double t) { return Mix(c, {255, 255, 255}, t); }

// There is one case per GoodsShape. Only Card and Potion draw g.glyph, so the glyph of any other
// goods is not drawn.
void DrawShape(Canvas& cv, const GoodsEntry& g) {
    const Rgba c = g.colour;
    switch (g.shape) {
        case GoodsShape::Coins:
            // Three coins are drawn bottom to top at y 27, 22 and 17, so each overlaps the one
            // below; the darker disc 1.5 lower gives each coin its edge.
            for (int i = 0; i < 3; ++i) {
                const double y = 27 - i * 5;
                Disc(cv, 20, y + 1.5, 10, Darker(c, 0.35));
                Disc(cv, 20, y, 10, c);
                Ring(cv, 20, y, 7, 1.2, Darker(c, 0.2));
            }
            Text(cv, "$", 12, 20, 17, Darker(c, 0.45));
            break;
        case GoodsShape::Horn:
            Polygon(cv, {{15, 16}, {30, 7}, {30, 33}, {15, 24}}, c);
            RoundRect(cv, 28, 6, 32, 34, 2, Darker(c, 0.25));
            RoundRect(cv, 8, 15, 16, 25, 2, Darker(c, 0.3));
            Line(cv, 12, 25, 14, 31, 2.5, Darker(c, 0.3));
            Line(cv, 33, 14, 36, 12, 1.5, Lighter(c, 0.5));
            Line(cv, 33, 20, 37, 20, 1.5, Lighter(c, 0.5));
            Line(cv, 33, 26, 36, 28, 1.5, Lighter(c, 0.5));
            break;
        case GoodsShape::Card:
            RoundRect(cv, 9, 6, 31, 34, 3, Darker(c, 0.4));
            RoundRect(cv, 10, 7, 30, 33, 3, c);
            RoundRect(cv, 12, 9, 28, 31, 2, Lighter(c, 0.75));
            Text(cv, g.glyph, 14, 20, 20, Darker(c, 0.4));
            break;
        case GoodsShape::Flower:
            Line(cv, 20, 22, 20, 36, 2.5, {60, 150, 60});
            for (int i = 0; i < 5; ++i) {
                // Five petals sit 72 degrees apart. Starting at -π/2 puts the first petal straight
                // above the centre, at 20, 10.
                const double a = i * 2 * M_PI / 5 - M_PI / 2;
                Disc(cv, 20 + 6 * std::cos(a), 16 + 6 * std::sin(a), 5, c);
            }
            Disc(cv, 20, 16, 3.5, {250, 220, 80});
            break;
        case GoodsShape::Egg:
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    // Each pixel centre is tested against an ellipse with half-width 10 and a
                    // half-height of 14 above row 21 and 11 below, so the top is longer. Coverage
                    // is (1 - distance) * 10 + 0.5: distance 1 gives 0.5, and 0.95 gives 1. For x
                    // 29, y 21 the distance is about 0.95.
                    const double dx = (x + 0.5 - 20) / 10, dy = (y + 0.5 - 21) / (y < 21 ? 14 : 11);
                    cv.Blend(x, y, c, (1 - std::sqrt(dx * dx + dy * dy)) * 10 + 0.5);
                }
            Disc(cv, 16, 15, 2.5, {255, 255, 255});
            break;
        case GoodsShape::Shard:
            Polygon(cv, {{12, 28}, {17, 12}, {24, 26}}, c);
            Polygon(cv, {{21, 30}, {27, 14}, {31, 29}}, Darker(c, 0.2));
            Line(cv, 17, 14, 15, 24, 1, Lighter(c, 0.6));
            break;
        case GoodsShape::Gem:
            Polygon(cv, {{8, 15}, {14, 8}, {26, 8}, {32, 15}, {20, 33}}, c);
            Polygon(cv, {{8, 15}, {32, 15}, {20, 33}}, Darker(c, 0.25));
            Polygon(cv, {{14, 8}, {20, 15}, {8, 15}}, Lighter(c, 0.35));
            Line(cv, 15, 11, 19, 11, 1.2, Lighter(c, 0.8));
            break;
        case GoodsShape::Key:
            Ring(cv, 13, 14, 6, 3, c);
            Line(cv, 17, 18, 32, 33, 3.5, c);
            Line(cv, 26, 27, 30, 23, 3, c);
            Line(cv, 29, 30, 33, 26, 3, c);
            break;
        case GoodsShape::Chest:
            RoundRect(cv, 7, 12, 33, 33, 3, Darker(c, 0.35));
            RoundRect(cv, 8, 13, 32, 32, 3, c);
            FillRect(cv, 8, 19, 32, 21, Darker(c, 0.4));
            FillRect(cv, 18, 17, 22, 25, {60, 50, 40});
            Disc(cv, 20, 22, 1.2, c);
            break;
        case GoodsShape::Potion:
            FillRect(cv, 17, 5, 23, 13, Lighter(c, 0.6));
            FillRect(cv, 16, 4, 24, 7, {150, 110, 70});
            Disc(cv, 20, 24, 11, Lighter(c, 0.6));
            Disc(cv, 20, 24, 9.5, c);
            Text(cv, g.glyph, 11, 20, 25, {255, 255, 255});
            break;
    }
}

// The frame takes the colour of the last quality whose key matches; with no match it stays white.
Canvas Icon(const GoodsEntry& g) {
    Rgba frame{255, 255, 255};
    for (const Quality& q : Qualities())
        if (q.key == g.quality) frame = q.colour;
    Canvas cv(kSize, kSize);
    RoundRect(cv, 0, 0, kSize, kSize, 6, Darker(frame, 0.2));
    RoundRect(cv, 2, 2, kSize - 2, kSize - 2, 5, {34, 40, 56});
    DrawShape(cv, g);
    return cv;
}
}  // namespace

// Frames are pushed in Goods() order, so frame i is the icon of Goods()[i], matching IconNumber.
bool GoodsIcons(const std::filesystem::path& data) {
    std::vector<Canvas> frames;
    for (const GoodsEntry& g : Goods()) frames.push_back(Icon(g));
    return WriteFrames(data, 2, 23, frames);
}

}  // namespace datagen
