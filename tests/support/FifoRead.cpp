#include "support/FifoRead.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace testing_support {

bool ReturnsBesideFifo(const std::filesystem::path& fifo, const std::function<void()>& read,
                       std::chrono::seconds limit) {
    std::filesystem::create_directories(fifo.parent_path());
    if (mkfifo(fifo.c_str(), 0600) != 0) return false;
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread reader([&] {
        read();
        // The thread is not SDL's: what SDL keeps for it (its error text) is
        // freed here, not at a thread exit SDL never sees.
        SDL_TLSCleanup();
        done.set_value();
    });
    const bool returned = finished.wait_for(limit) == std::future_status::ready;
    // A reader blocked in open or read gets its end of file (a second writer
    // is harmless when the first open already let it through).
    while (!returned && finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    reader.join();
    return returned;
}

}  // namespace testing_support
