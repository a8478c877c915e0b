// Picture 2/12: the digits 0 to 9 as frames 0 to 9, gold on a dark
// rounded tile, for the lottery's two counters.
#include <string>

#include "Canvas.h"
#include "Families.h"

namespace datagen {

bool Digits(const std::filesystem::path& data) {
    std::vector<Canvas> frames;
    for (int d = 0; d <= 9; ++d) {
        Canvas cv(24, 32);
        RoundRect(cv, 0, 0, 24, 32, 5, {40, 24, 12});
        RoundRect(cv, 1.5, 1.5, 22.5, 30.5, 4, {92, 52, 20});
        Text(cv, std::to_string(d), 26, 12, 16, {255, 214, 80});
        frames.push_back(std::move(cv));
    }
    return WriteFrames(data, 2, 12, frames);
}

}  // namespace datagen
