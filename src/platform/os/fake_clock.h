// A hand-driven clock for tests. Sleeping advances it by the requested time, so code that
// paces itself runs at full speed and deterministically.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os/clock.h"

namespace platform {

class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start_ms = 0) : now_(start_ms) {}
    uint32_t NowMs() override { return now_.load(); }
    void SleepMs(uint32_t ms) override;
    void Advance(uint32_t ms) { now_.fetch_add(ms); }
    void Set(uint32_t ms) { now_.store(ms); }
    // Total of all SleepMs requests, to observe pacing.
    uint64_t TotalSleptMs() const { return slept_.load(); }

private:
    std::atomic<uint32_t> now_;
    std::atomic<uint64_t> slept_{0};
};

// Installs a fake clock for the lifetime of this object.
class ScopedFakeClock {
public:
    explicit ScopedFakeClock(uint32_t start_ms = 0) : clock_(start_ms) {
        SetClockForTesting(&clock_);
    }
    ~ScopedFakeClock() { SetClockForTesting(nullptr); }
    FakeClock& operator*() { return clock_; }
    FakeClock* operator->() { return &clock_; }

private:
    FakeClock clock_;
};

}  // namespace platform
