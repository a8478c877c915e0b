// Writes the program's own data set into the data folder given as the first
// argument; the second names the font used for text in pictures.
#include <cstdio>
#include <filesystem>

#include "Canvas.h"
#include "Families.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: datagen <data folder> [font file]\n");
        return 2;
    }
    const std::filesystem::path data = argv[1];
    const char* font = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    if (!datagen::OpenFont(font)) {
        std::fprintf(stderr, "datagen: cannot open font %s\n", font);
        return 1;
    }
    using Family = bool (*)(const std::filesystem::path&);
    const Family families[] = {datagen::Backgrounds, datagen::Digits,    datagen::DownloadBox, datagen::Heads,
                               datagen::GoodsIcons,  datagen::RoomIcons, datagen::Sounds,      datagen::IniFiles,
                               datagen::Skin,        datagen::Decorations};
    bool ok = true;
    for (Family f : families) ok = f(data) && ok;
    datagen::CloseFont();
    return ok ? 0 : 1;
}
