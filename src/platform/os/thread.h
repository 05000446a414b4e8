// Threads with their own message queue and a bounded join.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/os/event.h"  // kWaitInfinite
#include "platform/os/message_queue.h"

namespace platform {

using ThreadId = uint32_t;  // 0 is never a valid id

// The calling thread's id and queue. Every thread, the main thread included, gets a queue
// on first use; a thread's queue is closed when the thread ends.
ThreadId CurrentThreadId();
MessageQueue& CurrentThreadQueue();

// Posts to the queue of a live thread; false when there is no such thread, its queue is
// closed, or full.
bool PostThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam);

class Thread {
public:
    Thread();
    ~Thread();  // joins if the thread has ended; otherwise leaves it detached
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread at once; the entry's result becomes the exit code. The id is known
    // (and the thread's queue accepts posts) before Start returns.
    bool Start(std::function<uint32_t()> entry);
    ThreadId Id() const;
    // Waits at most timeout_ms (kWaitInfinite for no limit); true when the thread has ended.
    bool Join(uint32_t timeout_ms);
    bool HasEnded() const;
    // The entry's result once the thread has ended; 0 before.
    uint32_t ExitCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
