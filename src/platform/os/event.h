// Auto-reset events, and the one wait over a message queue and several events together that
// the sound thread uses.
//
// Names are private to the process: CreateNamedEvent with the same name twice gives the same
// event, as a second open of a named event does; nothing is shared with other processes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace platform {

class MessageQueue;

constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;

class Waiter;

class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was set within the time (kWaitInfinite: no limit); a successful
    // wait clears it again. Time-outs are measured on the monotonic clock.
    bool Wait(uint32_t timeout_ms);
    bool IsSet() const;

private:
    // A combined wait (WaitForEventsOrMessage) attaches itself here to be woken by Set.
    friend class Waiter;
    void Attach(Waiter* waiter);
    void Detach(Waiter* waiter);
    // Clears the event and returns true when it was set.
    bool TryConsume();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Waiter*> waiters_;
    bool set_ = false;
};

using EventHandle = std::shared_ptr<Event>;

// Creates an auto-reset event, initially clear. A non-empty name gives the process's one event
// of that name (created on first use, kept while a handle to it lives).
EventHandle CreateNamedEvent(const std::string& name);

// Result of WaitForEventsOrMessage.
constexpr uint32_t kWaitTimeout = 0xFFFFFFFFu;

// Waits until one of the events is set (it is cleared and its index returned, the lowest index
// first when several are set) or the queue holds a message (events.size() is returned; the
// message stays queued), or the time runs out (kWaitTimeout). queue may be null, and so may an
// entry of events (it is never signalled). Time-outs are measured on the monotonic clock, not
// on the installed engine clock.
uint32_t WaitForEventsOrMessage(std::span<Event* const> events, MessageQueue* queue,
                                uint32_t timeout_ms);

}  // namespace platform
