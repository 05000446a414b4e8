// Per-thread message queues with the layout of posted thread messages.
//
// wParam and lParam are pointer-sized: some messages carry an event or a record pointer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

class Waiter;

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageQueue {
public:
    static constexpr size_t kCapacity = 10000;

    // Fails once the queue is closed, or while it holds kCapacity messages.
    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Takes the oldest message without waiting; false when empty.
    bool TryTake(ThreadMessage* out);
    // Waits for a message; false once the queue is closed and empty.
    bool Take(ThreadMessage* out);
    // Removes every queued message with this number; returns how many went.
    size_t RemoveAll(uint32_t message);
    // The same, keeping the newest of them in *newest (untouched when there was none).
    size_t RemoveAll(uint32_t message, ThreadMessage* newest);
    bool HasMessages() const;
    size_t Size() const;
    // After Close every Post fails; queued messages can still be taken.
    void Close();
    bool IsClosed() const;

private:
    // A combined wait (event.h) attaches itself here to be woken by the next Post.
    friend class Waiter;
    void Attach(Waiter* waiter);
    void Detach(Waiter* waiter);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<ThreadMessage> messages_;
    std::vector<Waiter*> waiters_;
    bool closed_ = false;
};

}  // namespace platform
