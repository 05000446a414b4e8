// The engine's millisecond clock and sleep.
//
// Time is an unsigned 32-bit count of milliseconds from CLOCK_MONOTONIC, never re-based to
// zero at start-up: it wraps after about 49.7 days and every elapsed time is the unsigned
// difference now - start. Tests install a FakeClock (fake_clock.h) to drive time by hand.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The clock every engine caller reads.
uint32_t TimeMs();
void SleepMs(uint32_t ms);

// Replaces the process's clock (nullptr restores the real one). Not thread-safe against
// concurrent TimeMs calls: install before the threads start.
void SetClockForTesting(Clock* clock);

// The monotonic clock itself, whatever clock is installed.
uint32_t RealTimeMs();

}  // namespace platform
