#include "platform/StartupTrace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

namespace {

double Millis(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The process's start in CLOCK_BOOTTIME milliseconds (field 22 of its stat
// line, in clock ticks); the first mark's time when unreadable.
double ProcessStartMillis(double fallback) {
    std::ifstream in("/proc/self/stat");
    std::string line;
    if (!std::getline(in, line)) return fallback;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return fallback;
    // Fields after the name start at field 3.
    const char* p = line.c_str() + close + 1;
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    char* end = nullptr;
    const unsigned long long ticks = std::strtoull(p, &end, 10);
    if (end == p) return fallback;
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Resident memory in MB (from /proc/self/statm); 0 when unreadable.
double ResidentMegabytes() {
    std::ifstream in("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(in >> size >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

void StartupMark(const char* step) {
    static const bool on = [] {
        const char* v = std::getenv("HALL_STARTUP_TRACE");
        return v && *v && *v != '0';
    }();
    if (!on) return;
    // Wall time, and the process's processor time (on a busy machine the
    // wall time also counts waiting for a processor).
    static double start = -1, last = 0, lastCpu = 0;
    const double now = Millis(CLOCK_BOOTTIME), cpu = Millis(CLOCK_PROCESS_CPUTIME_ID);
    if (start < 0) last = start = ProcessStartMillis(now);
    std::fprintf(stderr, "startup %8.1f ms %+8.1f ms  cpu %7.1f ms %+7.1f ms  rss %6.1f MB  %s\n", now - start,
                 now - last, cpu, cpu - lastCpu, ResidentMegabytes(), step);
    last = now;
    lastCpu = cpu;
}

}  // namespace platform
