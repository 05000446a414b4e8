#include "platform/os/thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/os/event.h"

namespace platform {
namespace {

// Every live thread's queue by id, so that a post can find it.
class ThreadTable {
public:
    ThreadId Register(std::shared_ptr<MessageQueue> queue) {
        std::lock_guard<std::mutex> lock(mutex_);
        ThreadId id;
        do {
            id = next_id_++;
        } while (id == 0 || queues_.count(id) != 0);  // 0 is never an id, even after the wrap
        queues_.emplace(id, std::move(queue));
        return id;
    }

    void Unregister(ThreadId id) {
        std::lock_guard<std::mutex> lock(mutex_);
        queues_.erase(id);
    }

    std::shared_ptr<MessageQueue> Find(ThreadId id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = queues_.find(id);
        return it == queues_.end() ? nullptr : it->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<ThreadId, std::shared_ptr<MessageQueue>> queues_;
    ThreadId next_id_ = 1;
};

ThreadTable& Threads() {
    // Never destroyed: threads may still end while the process exits.
    static ThreadTable* table = new ThreadTable;
    return *table;
}

// The calling thread's identity. Threads not started through Thread (the main thread, a
// library's own threads) get theirs on first use; either way the queue closes when the
// thread ends.
struct CurrentThread {
    ThreadId id = 0;
    std::shared_ptr<MessageQueue> queue;

    ~CurrentThread() { End(); }

    void EnsureRegistered() {
        if (id != 0) return;
        queue = std::make_shared<MessageQueue>();
        id = Threads().Register(queue);
    }

    void End() {
        if (id == 0) return;
        queue->Close();
        Threads().Unregister(id);
        id = 0;
    }
};

thread_local CurrentThread t_current;

}  // namespace

ThreadId CurrentThreadId() {
    t_current.EnsureRegistered();
    return t_current.id;
}

MessageQueue& CurrentThreadQueue() {
    t_current.EnsureRegistered();
    return *t_current.queue;
}

bool PostThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (thread == 0) return false;
    std::shared_ptr<MessageQueue> queue = Threads().Find(thread);
    return queue != nullptr && queue->Post(message, wParam, lParam);
}

// What the running thread and its Thread object share; the thread keeps it alive after a
// Thread object that left it detached is gone.
struct ThreadEnd {
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
    uint32_t exit_code = 0;
};

struct Thread::Impl {
    std::shared_ptr<ThreadEnd> end = std::make_shared<ThreadEnd>();
    std::thread thread;
    std::mutex join_mutex;  // one std::thread::join at a time
    ThreadId id = 0;
    bool started = false;
};

Thread::Thread() : impl_(std::make_unique<Impl>()) {}

Thread::~Thread() {
    if (!impl_->thread.joinable()) return;
    if (HasEnded()) {
        impl_->thread.join();
    } else {
        impl_->thread.detach();
    }
}

bool Thread::Start(std::function<uint32_t()> entry) {
    if (impl_->started || !entry) return false;
    auto queue = std::make_shared<MessageQueue>();
    const ThreadId id = Threads().Register(queue);
    std::shared_ptr<ThreadEnd> end = impl_->end;
    try {
        impl_->thread = std::thread([id, queue, end, entry = std::move(entry)]() {
            t_current.id = id;
            t_current.queue = queue;
            const uint32_t exit_code = entry();
            // The queue closes before a joiner can see the end, so no post succeeds once
            // Join has returned true.
            t_current.End();
            std::lock_guard<std::mutex> lock(end->mutex);
            end->exit_code = exit_code;
            end->ended = true;
            end->cv.notify_all();
        });
    } catch (const std::system_error&) {
        Threads().Unregister(id);
        return false;
    }
    impl_->id = id;
    impl_->started = true;
    return true;
}

ThreadId Thread::Id() const {
    return impl_->id;
}

bool Thread::Join(uint32_t timeout_ms) {
    if (!impl_->started) return false;
    {
        std::unique_lock<std::mutex> lock(impl_->end->mutex);
        auto ended = [this] { return impl_->end->ended; };
        if (timeout_ms == kWaitInfinite) {
            impl_->end->cv.wait(lock, ended);
        } else if (!impl_->end->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended)) {
            return false;
        }
    }
    // The entry has returned; what is left of the thread finishes at once.
    std::lock_guard<std::mutex> lock(impl_->join_mutex);
    if (impl_->thread.joinable()) impl_->thread.join();
    return true;
}

bool Thread::HasEnded() const {
    std::lock_guard<std::mutex> lock(impl_->end->mutex);
    return impl_->end->ended;
}

uint32_t Thread::ExitCode() const {
    std::lock_guard<std::mutex> lock(impl_->end->mutex);
    return impl_->end->exit_code;
}

}  // namespace platform
