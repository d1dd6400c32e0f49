// The bell's pace: at most five rings a second, the bells between rung once.
#include "terminal/bell_limiter.h"

// Paces the bell by comparing the bells written with the count at the last ring, so bells arriving
// within bell_interval_ms merge into one later ring.
void bell_limiter_start(BellLimiter& limiter, std::uint64_t bells_written) { limiter.bells_rung = bells_written; }

bool bell_limiter_ring(BellLimiter& limiter, std::uint64_t bells_written, std::int64_t now_ms) {
    if (bells_written == limiter.bells_rung) return false;
    if (limiter.rung && now_ms - limiter.last_ring_ms < bell_interval_ms) return false;
    limiter.bells_rung = bells_written;
    limiter.rung = true;
    limiter.last_ring_ms = now_ms;
    return true;
}

std::int64_t bell_limiter_due_ms(const BellLimiter& limiter, std::uint64_t bells_written) {
    if (bells_written == limiter.bells_rung) return -1;
    // Before the first ring there is no interval to wait for, so 0 makes it due at once.
    return limiter.rung ? limiter.last_ring_ms + bell_interval_ms : 0;
}
