/*
 * Provides auto-reset events, a process-local table of named events, and a combined wait over
 * several events and a message queue. A Waiter attaches itself to each source so that Event::Set
 * and MessageQueue::Post call its Wake. WaitForEventsOrMessage then loops: it polls the sources
 * with TakeReady and sleeps on the Waiter's own flag until a source is ready or the deadline
 * passes. Named events are shared_ptrs whose deleter drops the name from a table that is never
 * destroyed.
 */
#include "platform/os/event.h"

#include <algorithm>
#include <unordered_map>

#include "platform/os/message_queue.h"
#include "platform/os/waiter.h"

namespace platform {

// Deadlines use steady_clock, so an installed engine clock never changes a time-out.
Waiter::Deadline DeadlineAfter(uint32_t timeout_ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
}

void Event::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    cv_.notify_all();
    // Attached combined waits are woken too; the flag stays set until one waiter consumes it.
    for (Waiter* waiter : waiters_) waiter->Wake();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool Event::Wait(uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeout_ms == kWaitInfinite) {
        cv_.wait(lock, [this] { return set_; });
    } else if (!cv_.wait_until(lock, DeadlineAfter(timeout_ms), [this] { return set_; })) {
        return false;
    }
    set_ = false;  // auto-reset: this wait takes the signal
    return true;
}

bool Event::TryConsume() {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool was_set = set_;
    set_ = false;
    return was_set;
}

void Event::Attach(Waiter* waiter) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiters_.push_back(waiter);
}

void Event::Detach(Waiter* waiter) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(waiters_, waiter);
}

namespace {

// Named events live as long as a handle to them does; the table only remembers them.
class EventNameTable {
public:
    EventHandle Open(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        // For a new name, operator[] inserts an empty weak_ptr whose lock() gives null, so both
        // first use and a name whose event has died fall through to creation.
        auto& entry = events_[name];
        if (EventHandle existing = entry.lock()) return existing;
        // The deleter captures this, which stays valid because the table is never destroyed.
        EventHandle created(new Event, [this, name](Event* event) { Forget(name, event); });
        entry = created;
        return created;
    }

private:
    void Forget(const std::string& name, Event* event) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = events_.find(name);
            // The name may already stand for a newer event, created after this one's last
            // handle went but before this deleter ran.
            if (it != events_.end() && it->second.expired()) events_.erase(it);
        }
        delete event;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, std::weak_ptr<Event>> events_;
};

EventNameTable& Names() {
    // Never destroyed: handles may still be released by threads running at exit.
    static EventNameTable* table = new EventNameTable;
    return *table;
}

}  // namespace

EventHandle CreateNamedEvent(const std::string& name) {
    if (name.empty()) return std::make_shared<Event>();
    return Names().Open(name);
}

Waiter::Waiter(std::span<Event* const> events, MessageQueue* queue)
    : events_(events.begin(), events.end()), queue_(queue) {
    for (Event* event : events_) {
        if (event != nullptr) event->Attach(this);
    }
    if (queue_ != nullptr) queue_->Attach(this);
}

Waiter::~Waiter() {
    for (Event* event : events_) {
        if (event != nullptr) event->Detach(this);
    }
    if (queue_ != nullptr) queue_->Detach(this);
}

// Consumes at most one event, scanning from index 0: with events 0 and 2 both set the result is 0
// and event 2 stays set. The queue is only checked, never taken from.
int64_t Waiter::TakeReady() {
    for (size_t i = 0; i < events_.size(); ++i) {
        if (events_[i] != nullptr && events_[i]->TryConsume()) return static_cast<int64_t>(i);
    }
    if (queue_ != nullptr && queue_->HasMessages()) return static_cast<int64_t>(events_.size());
    return -1;
}

// The woken_ flag keeps a Wake that arrives before the sleep starts; the result is false only when
// the deadline passes with no Wake.
bool Waiter::Sleep(bool infinite, Deadline deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (infinite) {
        cv_.wait(lock, [this] { return woken_; });
    } else {
        cv_.wait_until(lock, deadline, [this] { return woken_; });
    }
    const bool woken = woken_;
    woken_ = false;
    return woken;
}

void Waiter::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    cv_.notify_one();
}

uint32_t WaitForEventsOrMessage(std::span<Event* const> events, MessageQueue* queue,
                                uint32_t timeout_ms) {
    const bool infinite = timeout_ms == kWaitInfinite;
    const Waiter::Deadline deadline = infinite ? Waiter::Deadline{} : DeadlineAfter(timeout_ms);
    // Attached before the first check, so a source that becomes ready after the check still
    // wakes the sleep below.
    Waiter waiter(events, queue);
    for (;;) {
        const int64_t ready = waiter.TakeReady();
        if (ready >= 0) return static_cast<uint32_t>(ready);
        // A wake whose source another thread has already consumed loops back to sleep against the
        // same deadline, which is not restarted.
        if (!waiter.Sleep(infinite, deadline)) return kWaitTimeout;
    }
}

}  // namespace platform
