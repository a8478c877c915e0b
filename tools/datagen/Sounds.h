// The named sounds of ogg.ini: the name, its id and its file under music/.
#pragma once

#include <vector>

namespace datagen {

struct SoundFile {
    const char* name;
    int id;
    const char* file;
};
const std::vector<SoundFile>& SoundFiles();

}  // namespace datagen
