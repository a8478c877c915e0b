// LoadServerList over a setting.ini listing num servers, for num from 1,000
// to 32,767: one parse of the file serves every key, so the time grows
// linearly with num (the fitted complexity is printed as "BigO"). Each
// iteration finds a newly replaced file, so its time includes the parse.
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/Mod_GameStart.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"

namespace {

// Waits until the file's change time lies before the clock files are stamped
// with, as for any configuration file not written this very moment.
void WaitUntilSettled(const std::filesystem::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return;
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.st_ctim.tv_sec + 2 ||
            (st.st_ctim.tv_nsec != 0 && (now.tv_sec > st.st_ctim.tv_sec ||
                                         (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void BM_LoadServerList(benchmark::State& state) {
    const int num = static_cast<int>(state.range(0));
    char folder[] = "/tmp/hall-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    strAppPath = folder;
    const std::filesystem::path file = std::filesystem::path(folder) / "setting.ini";
    const std::filesystem::path source = std::filesystem::path(folder) / "setting.source";
    const std::filesystem::path next = std::filesystem::path(folder) / "setting.next";
    {
        std::ofstream out(source, std::ios::binary);
        out << "[server]\r\nnum=" << num << "\r\n";
        for (int i = 1; i <= num; ++i) out << "ip" << i << "=10." << i / 65536 << "." << i / 256 % 256 << "." << i % 256 << "\r\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(source, next, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(next, file);
        WaitUntilSettled(file);
        state.ResumeTiming();
        LoadServerList();
        benchmark::DoNotOptimize(strServerList.data());
    }
    if (strServerList.size() != static_cast<size_t>(num) || strServerList.back().empty())
        state.SkipWithError("the list was not read");
    state.SetComplexityN(num);
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024;
    std::filesystem::remove_all(folder);
    strAppPath.clear();
}

BENCHMARK(BM_LoadServerList)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
