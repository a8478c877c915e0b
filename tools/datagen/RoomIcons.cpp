// The rooms' icons: one 76 x 80 picture of kind 2 per game, whose id the
// game's rooms name in room_info.xml: a rounded tile in the game's colour with
// its character.
#include "Canvas.h"
#include "DataSet.h"
#include "Families.h"

namespace datagen {

namespace {
Canvas Icon(const Game& g) {
    constexpr int w = 76, h = 80;
    Canvas cv(w, h);
    RoundRect(cv, 2, 3, w, h, 14, {0, 0, 0, 90});  // shadow
    RoundRect(cv, 0, 0, w - 2, h - 3, 14, Mix(g.colour, {0, 0, 0}, 0.35));
    Canvas face(w, h);
    RoundRect(face, 1, 1, w - 3, h - 4, 13, {255, 255, 255});
    // The face: a vertical gradient clipped to the inner rounded rectangle.
    for (int y = 0; y < h; ++y) {
        const Rgba c = Mix(Mix(g.colour, {255, 255, 255}, 0.35), g.colour, double(y) / (h - 1));
        for (int x = 0; x < w; ++x) cv.Blend(x, y, c, face.At(x, y).a / 255.0);
    }
    Disc(cv, 37, 36, 24, {255, 255, 255, 235});
    Text(cv, g.glyph, 30, 37, 36, Mix(g.colour, {0, 0, 0}, 0.3));
    return cv;
}
}  // namespace

bool RoomIcons(const std::filesystem::path& data) {
    bool ok = true;
    for (const Game& g : Games()) ok = WritePicture(data, 2, g.pic, Icon(g)) && ok;
    return ok;
}

}  // namespace datagen
