// A broken-down date and time for tests that hand one to the code.
#pragma once

#include <ctime>

namespace testing_support {

inline std::tm DateFields(int y, int mo, int d, int h = 0, int mi = 0, int sec = 0) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = sec;
    return t;
}

}  // namespace testing_support
