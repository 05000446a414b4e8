/*
 * Carries tasks from other threads to the UI thread. Post and Call wrap each task in a shared Task
 * whose state moves from queued to running to done, or to dropped, always under one mutex.
 * RunPending on the UI thread pops tasks in order and notifies the condition variable at each
 * change, and a waiting Call watches for those changes. Shutdown marks every queued task dropped
 * and sets ended_, after which Enqueue refuses. RecordingUiBridge instead runs each task inline
 * and records its name.
 */
#include "platform/window/ui_bridge.h"

#include <atomic>
#include <chrono>

namespace platform {
namespace {
// Read and written by any thread without a lock; the stored bridge is not owned here.
std::atomic<UiBridge*> g_current_bridge{nullptr};
}  // namespace

UiBridge* CurrentUiBridge() {
    return g_current_bridge.load();
}
void SetCurrentUiBridge(UiBridge* bridge) {
    g_current_bridge.store(bridge);
}

struct UiTaskQueue::Task {
    enum class State { kQueued, kRunning, kDone, kDropped };
    std::function<void()> run;
    State state = State::kQueued;
};

UiTaskQueue::UiTaskQueue(std::function<void()> wake)
    : wake_(std::move(wake)), ui_thread_(std::this_thread::get_id()) {}

UiTaskQueue::~UiTaskQueue() {
    Shutdown();
}

bool UiTaskQueue::Enqueue(const std::shared_ptr<Task>& task) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return false;
        queue_.push_back(task);
    }
    if (wake_) wake_();
    return true;
}

bool UiTaskQueue::Call(const char* /*what*/, std::function<void()> task, uint32_t timeout_ms) {
    // On the UI thread the task runs inline, because queuing it and then waiting would block the
    // very thread that has to run it.
    if (std::this_thread::get_id() == ui_thread_) {
        {
            std::lock_guard lock(mutex_);
            if (ended_) return false;
        }
        task();
        return true;
    }
    auto entry = std::make_shared<Task>();
    entry->run = std::move(task);
    if (!Enqueue(entry)) return false;
    std::unique_lock lock(mutex_);
    // Waits only for the task to leave kQueued; with a timeout_ms of 0, a task not yet started
    // fails at once.
    cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                 [&] { return entry->state != Task::State::kQueued; });
    if (entry->state == Task::State::kQueued) {
        // Marking it dropped under the lock makes RunPending skip it when it pops it later, so a
        // timed-out task never runs.
        entry->state = Task::State::kDropped;
        return false;
    }
    cv_.wait(lock, [&] {
        return entry->state == Task::State::kDone || entry->state == Task::State::kDropped;
    });
    return entry->state == Task::State::kDone;
}

bool UiTaskQueue::Post(const char* /*what*/, std::function<void()> task) {
    auto entry = std::make_shared<Task>();
    entry->run = std::move(task);
    return Enqueue(entry);
}

void UiTaskQueue::RunPending() {
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            // Skips entries that a timed-out Call has already marked dropped.
            if (task->state != Task::State::kQueued) continue;
            task->state = Task::State::kRunning;
            cv_.notify_all();
        }
        // Runs outside the lock so the task may itself Post or Call without deadlocking.
        task->run();
        {
            std::lock_guard lock(mutex_);
            task->state = Task::State::kDone;
            // Releasing the function here frees what it captured, even while the waiting Call
            // still holds the entry.
            task->run = nullptr;
        }
        cv_.notify_all();
    }
}

void UiTaskQueue::Shutdown() {
    std::deque<std::shared_ptr<Task>> dropped;
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        for (auto& task : queue_) task->state = Task::State::kDropped;
        dropped.swap(queue_);
    }
    cv_.notify_all();
    // The dropped tasks' functions are destroyed here, outside the lock.
}

bool RecordingUiBridge::Call(const char* what, std::function<void()> task, uint32_t) {
    {
        std::lock_guard lock(mutex_);
        // The name is recorded before the ended check, so calls refused after End still appear in
        // Calls().
        calls_.push_back(what);
        if (ended_) return false;
    }
    task();
    return true;
}

bool RecordingUiBridge::Post(const char* what, std::function<void()> task) {
    return Call(what, std::move(task), 0);
}

void RecordingUiBridge::End() {
    std::lock_guard lock(mutex_);
    ended_ = true;
}

std::vector<std::string> RecordingUiBridge::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace platform
