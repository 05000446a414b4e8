/*
 * Entry hands the window a callable that runs Run on its own thread's message queue. Run records
 * each message under mutex_ and wakes waiters on cv_. It answers ping and pause events as the
 * public flags say, and ends on kStop, a close, or a pause it should end after. Messages,
 * MessageNumbers and WaitFor read the record from other threads under the same mutex.
 */
#include "support/window_stub_game_thread.h"

#include <algorithm>
#include <chrono>

#include "app/main_window.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"

namespace testsupport {

std::function<uint32_t()> StubGameThread::Entry() {
    // The lambda captures this, so the object must outlive the thread that runs it.
    return [this] { return Run(); };
}

uint32_t StubGameThread::Run() {
    platform::MessageQueue& queue = platform::CurrentThreadQueue();
    platform::ThreadMessage message;
    while (queue.Take(&message)) {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
        }
        // Each message is recorded and announced before it is answered or ends the loop, so
        // WaitFor also sees the message that stops the thread.
        cv_.notify_all();
        const bool ends_now =
            message.message == engine::GM_PAUSE && message.wParam == 1 && end_after_pause;
        // A thread that ends here stops taking posts before it answers, so the window sees
        // it gone however late the thread itself finishes.
        if (ends_now) queue.Close();
        const bool answer_ping = answers != Answers::kNothing;
        const bool answer_pause = answers == Answers::kAll;
        // A nonzero lParam carries the event the sender waits on; kPingOnly sets it for pings
        // only, and kNothing never does.
        if (message.lParam != 0 && ((message.message == engine::GM_PING && answer_ping) ||
                                    (message.message == engine::GM_PAUSE && answer_pause))) {
            reinterpret_cast<platform::Event*>(message.lParam)->Set();
        }
        if (message.message == kStop) return 0;
        if (ends_now) return 0;
        if (message.message == engine::GM_CLOSE && end_on_close) {
            // The end is posted to the main window only on a close, not on kStop or after a pause.
            engine::PostMainWindowMessage(engine::UM_GAME_THREAD_END, 0, 0);
            return 0;
        }
    }
    return 0;
}

std::vector<platform::ThreadMessage> StubGameThread::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<uint32_t> StubGameThread::MessageNumbers() const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> numbers;
    for (const auto& m : messages_) numbers.push_back(m.message);
    return numbers;
}

bool StubGameThread::WaitFor(uint32_t message, uint32_t timeout_ms) const {
    std::unique_lock lock(mutex_);
    // The predicate checks messages already recorded, so one that arrived before the call returns
    // true at once.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return std::any_of(messages_.begin(), messages_.end(),
                           [&](const platform::ThreadMessage& m) { return m.message == message; });
    });
}

}  // namespace testsupport
