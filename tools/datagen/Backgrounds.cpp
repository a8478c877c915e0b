// Pictures 2/2 to 2/4: the hall's three backgrounds, 1024 x 728, each with
// its own pattern (diagonal stripes, a dot grid, soft rings).
#include <cmath>

#include "Canvas.h"
#include "Families.h"

namespace datagen {

namespace {
constexpr int kW = 1024, kH = 728;

Canvas Stripes() {
    Canvas cv(kW, kH);
    Gradient(cv, 0, 0, kW, kH, {30, 70, 130}, {12, 30, 64});
    for (int x = -kH; x < kW; x += 64) Line(cv, x, kH, x + kH, 0, 14, {255, 255, 255, 18});
    return cv;
}

Canvas Dots() {
    Canvas cv(kW, kH);
    Gradient(cv, 0, 0, kW, kH, {28, 96, 72}, {10, 44, 36});
    for (int y = 16; y < kH; y += 32)
        for (int x = (y / 32) % 2 ? 32 : 16; x < kW; x += 32) Disc(cv, x, y, 3, {255, 255, 255, 30});
    return cv;
}

Canvas Rings() {
    Canvas cv(kW, kH);
    Gradient(cv, 0, 0, kW, kH, {96, 40, 72}, {40, 14, 36});
    for (int r = 60; r < 1300; r += 60) Ring(cv, kW * 0.8, kH * 0.3, r, 10, {255, 220, 240, 20});
    return cv;
}
}  // namespace

bool Backgrounds(const std::filesystem::path& data) {
    bool ok = WritePicture(data, 2, 2, Stripes());
    ok = WritePicture(data, 2, 3, Dots()) && ok;
    return WritePicture(data, 2, 4, Rings()) && ok;
}

}  // namespace datagen
