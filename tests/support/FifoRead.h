// Reads that must not wait on a FIFO put in place of a file.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace testing_support {

// Makes `fifo` a FIFO that nobody writes and runs `read` aside; true when it
// returns within `limit`. When it does not, the FIFO gets a writer that closes
// at once, so the blocked read ends at its end of file and nothing hangs.
bool ReturnsBesideFifo(const std::filesystem::path& fifo, const std::function<void()>& read,
                       std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace testing_support
