/*
 * Tests the swappable time and random sources. ScopedClock installs a FakeClock as the current
 * clock for its scope, and the system clock is back afterwards. Random::Install swaps in a
 * FakeRandom that replays a fixed list of values.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, FakeClockIsInstalledAndRemoved) {
    auto fake = std::make_shared<platform::FakeClock>(5000);
    {
        platform::ScopedClock guard(fake);
        EXPECT_EQ(platform::Clock::Now(), 5000);
        fake->Advance(250);
        // Sleeping through the current clock counts on the fake: 5000 at the start, plus a 250
        // advance, plus a 25 sleep gives 5275.
        platform::Clock::Current().SleepMillis(25);
        EXPECT_EQ(platform::Clock::Now(), 5275);
    }
    // The system clock starts above 0 and does not run backwards.
    int64_t a = platform::Clock::Now();
    // Runs after the guard's scope has ended, so these values come from the system clock.
    EXPECT_GT(a, 0);
    EXPECT_GE(platform::Clock::Now(), a);
}

TEST(Random, SystemValuesStayInUnitInterval) {
    for (int i = 0; i < 1000; ++i) {
        double v = platform::Random::Rnd();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
    platform::Random::Install(std::make_shared<platform::FakeRandom>(std::initializer_list<double>{0.25, 0.5}));
    EXPECT_EQ(platform::Random::Rnd(), 0.25);
    EXPECT_EQ(platform::Random::Rnd(), 0.5);
    // Once the list is used up, the fake keeps returning its last value.
    EXPECT_EQ(platform::Random::Rnd(), 0.5);
    // Installing nullptr ends the fake, so later draws in the process do not come from it.
    platform::Random::Install(nullptr);
}

}  // namespace
