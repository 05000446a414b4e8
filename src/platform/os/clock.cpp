#include "platform/os/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

#include "platform/os/fake_clock.h"

namespace platform {
namespace {

std::atomic<Clock*> g_installed_clock{nullptr};

void RealSleepMs(uint32_t ms) {
    if (ms == 0) {
        // A zero sleep gives up the rest of the time slice, as the engine's polling loops
        // expect.
        std::this_thread::yield();
        return;
    }
    timespec request{};
    request.tv_sec = static_cast<time_t>(ms / 1000);
    request.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

}  // namespace

uint32_t RealTimeMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncated, never re-based: the count keeps the monotonic clock's own origin so that
    // every caller's unsigned differences stay consistent across the wrap.
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint32_t TimeMs() {
    Clock* clock = g_installed_clock.load(std::memory_order_acquire);
    return clock != nullptr ? clock->NowMs() : RealTimeMs();
}

void SleepMs(uint32_t ms) {
    Clock* clock = g_installed_clock.load(std::memory_order_acquire);
    if (clock != nullptr) {
        clock->SleepMs(ms);
    } else {
        RealSleepMs(ms);
    }
}

void SetClockForTesting(Clock* clock) {
    g_installed_clock.store(clock, std::memory_order_release);
}

void FakeClock::SleepMs(uint32_t ms) {
    slept_.fetch_add(ms);
    now_.fetch_add(ms);
    // Let other threads run so that a loop pacing itself on the fake clock cannot starve them.
    std::this_thread::yield();
}

}  // namespace platform
