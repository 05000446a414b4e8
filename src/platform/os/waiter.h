// The waiting side of WaitForEventsOrMessage: one thread's wait over several events and a
// message queue. The sources keep a list of attached waiters and wake them when they become
// ready; the waiter then checks its sources itself, in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

class Event;
class MessageQueue;

class Waiter {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    Waiter(std::span<Event* const> events, MessageQueue* queue);
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // The index of the first set event (which is cleared), events.size() when the queue holds
    // a message, or -1 when nothing is ready.
    int64_t TakeReady();
    // Blocks until a source woke this waiter since the last call or the deadline passes
    // (infinite: no deadline); false on time-out.
    bool Sleep(bool infinite, Deadline deadline);

    // Called by a source with its own lock held; takes only the waiter's lock.
    void Wake();

private:
    std::vector<Event*> events_;
    MessageQueue* queue_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

// A deadline timeout_ms from now on the monotonic clock; kWaitInfinite has none.
Waiter::Deadline DeadlineAfter(uint32_t timeout_ms);

}  // namespace platform
