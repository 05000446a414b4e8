// The one way another thread reaches the UI thread, which alone owns the window system.
//
// Every call is bounded: a task that the UI thread has not started within the time-out is
// dropped and the call fails, and once the UI loop has ended every call fails at once, so a
// thread that needs the UI thread can never wait for it forever. A task that has started is
// waited for until it ends (a message box waits for its answer).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class UiBridge {
public:
    virtual ~UiBridge() = default;
    // Runs task on the UI thread and waits for it; false when it did not run. what names the
    // call for tests.
    virtual bool Call(const char* what, std::function<void()> task, uint32_t timeout_ms) = 0;
    // Queues task for the UI thread and returns; false when the UI loop has ended.
    virtual bool Post(const char* what, std::function<void()> task) = 0;
};

// The bridge of the running UI loop, null while there is none. Pieces of the window layer that
// other threads use (the presenter) reach the UI thread through it.
UiBridge* CurrentUiBridge();
void SetCurrentUiBridge(UiBridge* bridge);

// The bridge of the running program: tasks queue up until the UI loop runs them.
class UiTaskQueue : public UiBridge {
public:
    // The constructing thread is the UI thread. wake makes the UI loop look at the queue; it
    // is called from the posting thread.
    explicit UiTaskQueue(std::function<void()> wake);
    ~UiTaskQueue() override;

    bool Call(const char* what, std::function<void()> task, uint32_t timeout_ms) override;
    bool Post(const char* what, std::function<void()> task) override;

    // UI thread: runs the queued tasks in order.
    void RunPending();
    // UI thread, when its loop has ended: queued tasks are dropped, later calls fail at once.
    void Shutdown();

private:
    struct Task;
    bool Enqueue(const std::shared_ptr<Task>& task);

    std::function<void()> wake_;
    std::thread::id ui_thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<Task>> queue_;
    bool ended_ = false;
};

// A bridge double: runs each task at once on the calling thread and records its name. After
// End() every call fails, as after the end of the UI loop.
class RecordingUiBridge : public UiBridge {
public:
    bool Call(const char* what, std::function<void()> task, uint32_t timeout_ms) override;
    bool Post(const char* what, std::function<void()> task) override;
    void End();
    std::vector<std::string> Calls() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    bool ended_ = false;
};

}  // namespace platform
