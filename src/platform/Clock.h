// Injectable millisecond clock and random source.
//
// The program reads time only through Clock::Now(): a 64-bit monotonic count
// of milliseconds that starts above 0 and never wraps. Tests install a
// FakeClock and advance it by hand.
#pragma once

#include "platform/Injectable.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Millis() = 0;
    virtual void SleepMillis(int64_t ms) = 0;

    // The clock in force (the system clock unless a test installed another).
    static Clock& Current();
    // Installs a clock; nullptr restores the system clock.
    static void Install(std::shared_ptr<Clock> clock);
    static int64_t Now() { return Current().Millis(); }
};

class SystemClock : public Clock {
public:
    int64_t Millis() override;
    void SleepMillis(int64_t ms) override;
};

// A clock that moves only when told to; sleeping advances it.
class FakeClock : public Clock {
public:
    explicit FakeClock(int64_t start = 1000) : now_(start) {}
    int64_t Millis() override { return now_; }
    void SleepMillis(int64_t ms) override { now_ += ms > 0 ? ms : 0; }
    void Advance(int64_t ms) { now_ += ms; }
    void Set(int64_t ms) { now_ = ms; }

private:
    int64_t now_;
};

// Installs a clock for the lifetime of the guard (tests).
using ScopedClock = ScopedService<Clock>;

// Random values in [0, 1), like the original runtime's Rnd.
class Random {
public:
    virtual ~Random() = default;
    virtual double Next() = 0;

    static Random& Current();
    static void Install(std::shared_ptr<Random> random);
    static double Rnd() { return Current().Next(); }
};

class SystemRandom : public Random {
public:
    SystemRandom();
    double Next() override;

private:
    uint64_t state_;
};

// Hands out a fixed sequence of values, repeating the last one.
class FakeRandom : public Random {
public:
    explicit FakeRandom(std::initializer_list<double> values) : values_(values) {}
    double Next() override;

private:
    std::vector<double> values_;
    size_t next_ = 0;
};

}  // namespace platform
