// A stand-in for the game thread in tests of the window and the start-up: it records every
// message it is posted, answers the quit question's ping and pause as told, and ends on a
// close request (asking the window to go, as the game thread does) or on kStop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/os/message_queue.h"

namespace testsupport {

class StubGameThread {
public:
    static constexpr uint32_t kStop = 0x7FFF;

    enum class Answers { kAll, kNothing, kPingOnly };
    Answers answers = Answers::kAll;
    // On GM_CLOSE: post UM_GAME_THREAD_END to the main window and end.
    bool end_on_close = true;
    // End right after answering a pause request (as a game that ends during the question).
    bool end_after_pause = false;

    // The entry to hand to the window.
    std::function<uint32_t()> Entry();

    std::vector<platform::ThreadMessage> Messages() const;
    std::vector<uint32_t> MessageNumbers() const;
    // Waits until a message with this number has arrived; false after timeout_ms.
    bool WaitFor(uint32_t message, uint32_t timeout_ms = 5000) const;

private:
    uint32_t Run();

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<platform::ThreadMessage> messages_;
};

}  // namespace testsupport
