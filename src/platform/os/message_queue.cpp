/*
 * Implements a bounded, closable FIFO of thread messages guarded by one mutex. Post wakes one
 * blocking Take through the condition variable and every attached combined wait through its
 * Waiter. TryTake, Take and RemoveAll read or trim the same deque in arrival order.
 */
#include "platform/os/message_queue.h"

#include <algorithm>

#include "platform/os/waiter.h"

namespace platform {

bool MessageQueue::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    // At 10000 queued messages a post is refused rather than growing the deque.
    if (closed_ || messages_.size() >= kCapacity) return false;
    messages_.push_back(ThreadMessage{message, wParam, lParam});
    cv_.notify_one();
    for (Waiter* waiter : waiters_) waiter->Wake();
    return true;
}

bool MessageQueue::TryTake(ThreadMessage* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (messages_.empty()) return false;
    *out = messages_.front();
    messages_.pop_front();
    return true;
}

bool MessageQueue::Take(ThreadMessage* out) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Close wakes this even on an empty queue; messages posted before Close are still returned one
    // by one.
    cv_.wait(lock, [this] { return !messages_.empty() || closed_; });
    if (messages_.empty()) return false;
    *out = messages_.front();
    messages_.pop_front();
    return true;
}

size_t MessageQueue::RemoveAll(uint32_t message) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::erase_if(messages_,
                         [message](const ThreadMessage& m) { return m.message == message; });
}

size_t MessageQueue::RemoveAll(uint32_t message, ThreadMessage* newest) {
    std::lock_guard<std::mutex> lock(mutex_);
    // erase_if visits the oldest first, so the last match written to *newest is the newest: with
    // 7(a), 9, 7(b) queued, two go and *newest holds 7(b).
    return std::erase_if(messages_, [&](const ThreadMessage& m) {
        if (m.message != message) return false;
        *newest = m;
        return true;
    });
}

bool MessageQueue::HasMessages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !messages_.empty();
}

size_t MessageQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
}

void MessageQueue::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    // A blocking Take on an empty queue must return now that nothing more can arrive.
    cv_.notify_all();
}

bool MessageQueue::IsClosed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

void MessageQueue::Attach(Waiter* waiter) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiters_.push_back(waiter);
}

void MessageQueue::Detach(Waiter* waiter) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(waiters_, waiter);
}

}  // namespace platform
