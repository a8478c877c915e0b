// The program's own data set as checked in under data/, installed into a
// temporary program folder the way the demo run lays it out.
#pragma once

#include <filesystem>

namespace testing_support {

// The data/ folder of the source tree.
std::filesystem::path SourceDataFolder();

// Copies data/ into <folder>/data, except data/ini, which becomes <folder>/ini.
void InstallShippedData(const std::filesystem::path& folder);

}  // namespace testing_support
