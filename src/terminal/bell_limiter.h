// The bell's pace: BEL characters written to the text screen ring the
// terminal's bell at most five times a second. The bells written since the
// last ring ring once, as soon as the pace allows. The clock is the caller's
// (steady milliseconds), so the pace can be followed in virtual time.
#pragma once

#include <cstdint>

constexpr std::int64_t bell_interval_ms = 200;

struct BellLimiter {
    std::uint64_t bells_rung = 0;  // the screen's bell count at the last ring
    bool rung = false;             // a ring happened, at last_ring_ms
    std::int64_t last_ring_ms = 0;
};

// Bells written before now do not ring.
void bell_limiter_start(BellLimiter& limiter, std::uint64_t bells_written);

// True when the bell rings at now_ms for the bells written so far; the ring
// is recorded.
bool bell_limiter_ring(BellLimiter& limiter, std::uint64_t bells_written, std::int64_t now_ms);

// When a bell written but not rung yet may ring; -1 when none waits.
std::int64_t bell_limiter_due_ms(const BellLimiter& limiter, std::uint64_t bells_written);
