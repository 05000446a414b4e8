/*
 * Tests the millisecond clock. TimeMs reads CLOCK_MONOTONIC truncated to 32 bits, without rebasing
 * at start-up. SleepMs waits at least as long as asked. A ScopedFakeClock replaces both calls
 * while it lives and moves its time through sleeps, Advance and Set.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/os/clock.h"
#include "platform/os/fake_clock.h"

namespace {

// Milliseconds of CLOCK_MONOTONIC cut to 32 bits, so they wrap at the same point as the engine's
// clock.
uint32_t MonotonicMsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

TEST(OsClock, RealTimeIsTheMonotonicClockWithoutRebasing) {
    const uint32_t before = MonotonicMsNow();
    const uint32_t engine = platform::TimeMs();
    const uint32_t after = MonotonicMsNow();
    // A clock re-based at start-up would read near zero here instead.
    EXPECT_LE(engine - before, after - before);
    EXPECT_LE(platform::RealTimeMs() - before, after - before + 50);
}

TEST(OsClock, RealSleepWaitsAtLeastTheTime) {
    const auto start = std::chrono::steady_clock::now();
    platform::SleepMs(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// 0xFFFFFFF0 plus a 0x10 sleep wraps to 0; a 0x25 sleep and an Advance of 5 give 0x2A, which is
// 0x3A after the start. TotalSleptMs counts only the sleeps, 0x35, and not the Advance.
TEST(OsClock, FakeClockCrossesTheWrapWithUnsignedDifferences) {
    const uint32_t start = 0xFFFFFFF0u;
    {
        platform::ScopedFakeClock clock(start);
        EXPECT_EQ(platform::TimeMs(), start);
        platform::SleepMs(0x10);
        EXPECT_EQ(platform::TimeMs(), 0u);
        platform::SleepMs(0x25);
        clock->Advance(5);
        EXPECT_EQ(platform::TimeMs(), 0x2Au);
        EXPECT_EQ(platform::TimeMs() - start, 0x3Au);
        EXPECT_EQ(clock->TotalSleptMs(), 0x35u);
        clock->Set(7);
        EXPECT_EQ(platform::TimeMs(), 7u);
    }
    // Uninstalled: the real clock reads again.
    const uint32_t real = MonotonicMsNow();
    EXPECT_LE(platform::TimeMs() - real, 50u);
}

}  // namespace
