/*
 * Supplies a steady millisecond clock counted from its first reading, sleeps, a xorshift generator
 * seeded from the clock, and a fake generator that replays fixed values.
 */
#include "platform/Clock.h"

#include "platform/Injectable.h"

#include <chrono>
#include <thread>

namespace platform {

Clock& Clock::Current() { return CurrentService<Clock, SystemClock>(); }

void Clock::Install(std::shared_ptr<Clock> clock) { InstalledService<Clock>() = std::move(clock); }

int64_t SystemClock::Millis() {
    using namespace std::chrono;
    // The start is taken on the first call, so that call returns 1000.
    static const auto start = steady_clock::now();
    // Start well above 0 so that "0 means unset" tests stay valid.
    return 1000 + duration_cast<milliseconds>(steady_clock::now() - start).count();
}

void SystemClock::SleepMillis(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Random& Random::Current() { return CurrentService<Random, SystemRandom>(); }

void Random::Install(std::shared_ptr<Random> random) { InstalledService<Random>() = std::move(random); }

SystemRandom::SystemRandom()
    : state_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) |
             1) {}

double SystemRandom::Next() {
    // xorshift64*: plenty for a game lobby's animations and draws.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    uint64_t v = state_ * 0x2545F4914F6CDD1DULL;
    // The top 53 bits times 2^-53 give a value in [0, 1).
    return static_cast<double>(v >> 11) * (1.0 / 9007199254740992.0);
}

double FakeRandom::Next() {
    if (values_.empty()) return 0.0;
    // Values come in order; once they run out, the last one repeats.
    double v = values_[next_ < values_.size() ? next_ : values_.size() - 1];
    if (next_ < values_.size()) ++next_;
    return v;
}

}  // namespace platform
