// One function per family of generated files; main calls them in turn. Each
// writes below the data folder it is given and returns false when a file
// could not be written.
#pragma once

#include <filesystem>

namespace datagen {

bool Backgrounds(const std::filesystem::path& data);   // pictures 2/2 to 2/4
bool Digits(const std::filesystem::path& data);        // picture 2/12
bool DownloadBox(const std::filesystem::path& data);   // picture 2/14
bool Heads(const std::filesystem::path& data);         // picture 2/15
bool GoodsIcons(const std::filesystem::path& data);    // picture 2/23
bool RoomIcons(const std::filesystem::path& data);     // one picture per game
bool Sounds(const std::filesystem::path& data);        // music/
bool IniFiles(const std::filesystem::path& data);      // ini/
bool Skin(const std::filesystem::path& data);          // picture 2/1, from data/UI/Skin.src.xml of the source tree
bool Decorations(const std::filesystem::path& data);   // pictures 2/40 to 2/49

}  // namespace datagen
