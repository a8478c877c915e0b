/*
 * Finds the data folder beside the source tree's tests folder and copies each of its entries into
 * a program folder, putting ini at the top level.
 */
#include "support/ShippedData.h"

namespace testing_support {

std::filesystem::path SourceDataFolder() { return std::filesystem::path(HALL_TESTS_DIR).parent_path() / "data"; }

void InstallShippedData(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path source = SourceDataFolder();
    fs::create_directories(folder / "data");
    for (const fs::directory_entry& e : fs::directory_iterator(source)) {
        const fs::path name = e.path().filename();
        // Every entry other than ini goes under data/.
        fs::copy(e.path(), folder / (name == "ini" ? fs::path("ini") : "data" / name), fs::copy_options::recursive);
    }
}

}  // namespace testing_support
