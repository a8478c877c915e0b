// Picture 2/14: the download box's background, frame 0 while downloading and
// frame 1 for the second phase (installing); 320 x 120.
#include "Canvas.h"
#include "Families.h"

namespace datagen {

namespace {
Canvas Box(const std::string& title, Rgba band) {
    constexpr int w = 320, h = 120;
    Canvas cv(w, h);
    RoundRect(cv, 0, 0, w, h, 8, {20, 32, 52});
    RoundRect(cv, 2, 2, w - 2, h - 2, 7, {236, 242, 250});
    RoundRect(cv, 2, 2, w - 2, 30, 7, band);
    FillRect(cv, 2, 20, w - 2, 30, band);
    Text(cv, title, 14, w / 2.0, 16, {255, 255, 255});
    // The trough behind the progress bar.
    RoundRect(cv, 20, 70, w - 20, 88, 4, {180, 190, 205});
    return cv;
}
}  // namespace

bool DownloadBox(const std::filesystem::path& data) {
    return WriteFrames(data, 2, 14, {Box("正在下载", {52, 108, 178}), Box("正在安装", {40, 150, 90})});
}

}  // namespace datagen
