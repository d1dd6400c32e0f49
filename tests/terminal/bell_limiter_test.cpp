#include <gtest/gtest.h>

#include "terminal/bell_limiter.h"

// Steps in time: the bells written so far, whether the bell rings, and when
// the next waiting bell may ring (-1: none waits).
TEST(BellLimiter, RingsAtMostEvery200MsByTable) {
    const struct {
        std::int64_t now_ms;
        std::uint64_t bells;
        bool rings;
        std::int64_t due_ms;
    } steps[] = {
        {0, 3, false, -1},                            // written before the start: never rings
        {1000, 4, true, -1},                          // the first rings at once
        {1050, 5, false, 1200},                       // too soon: waits
        {1199, 7, false, 1200}, {1200, 7, true, -1},  // the three waiting ring once
        {1300, 8, false, 1400}, {1400, 8, true, -1},  {1400, 9, false, 1600},
        {5000, 9, true, -1},    {5001, 9, false, -1},  // nothing new
    };
    BellLimiter limiter;
    bell_limiter_start(limiter, 3);
    for (const auto& step : steps) {
        EXPECT_EQ(bell_limiter_ring(limiter, step.bells, step.now_ms), step.rings) << "at " << step.now_ms;
        EXPECT_EQ(bell_limiter_due_ms(limiter, step.bells), step.due_ms) << "at " << step.now_ms;
    }
}

TEST(BellLimiter, ABellEvery10MsRingsFiveTimesASecond) {
    BellLimiter limiter;
    bell_limiter_start(limiter, 0);
    int rings = 0;
    for (std::int64_t now = 0; now < 1000; now += 10)
        if (bell_limiter_ring(limiter, static_cast<std::uint64_t>(now / 10 + 1), now)) ++rings;
    EXPECT_EQ(rings, 5);
}
