// Picture 2/15: the player's head, frame 0 (head kind 1) and frame 1 (any
// other kind); 64 x 64 round portraits.
#include "Canvas.h"
#include "Families.h"

namespace datagen {

namespace {
Canvas Head(Rgba back, Rgba hair, bool longHair) {
    constexpr int s = 64;
    Canvas cv(s, s);
    Disc(cv, 32, 32, 31.5, {20, 32, 52});
    Disc(cv, 32, 32, 30, back);
    if (longHair) RoundRect(cv, 14, 16, 50, 52, 12, hair);
    Disc(cv, 32, 24, 14.5, hair);
    Disc(cv, 32, 29, 12, {250, 214, 180});
    Disc(cv, 27.5, 29, 1.6, {40, 30, 20});
    Disc(cv, 36.5, 29, 1.6, {40, 30, 20});
    Line(cv, 29, 34.5, 35, 34.5, 1.5, {170, 80, 70});
    // Shoulders, clipped by the disc's edge.
    Canvas body(s, s);
    RoundRect(body, 10, 42, 54, 72, 14, {250, 250, 250});
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const Rgba& p = body.At(x, y);
            if (p.a > 0 && (x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5) < 29.5 * 29.5) cv.Blend(x, y, p);
        }
    return cv;
}
}  // namespace

bool Heads(const std::filesystem::path& data) {
    return WriteFrames(data, 2, 15,
                       {Head({120, 176, 232}, {60, 40, 24}, false), Head({240, 170, 200}, {90, 50, 30}, true)});
}

}  // namespace datagen
