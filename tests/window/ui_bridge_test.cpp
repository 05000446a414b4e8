/*
 * Tests UiTaskQueue, a queue through which other threads hand tasks to one UI thread. The test's
 * own thread builds each queue and calls RunPending, so it plays the UI thread. Call waits up to
 * the given milliseconds for its task to run and reports whether it did, while Post only queues.
 * The callback given to the constructor is counted here to learn that a task has arrived. Shutdown
 * ends all waiting.
 */
#include "platform/window/ui_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::UiTaskQueue;

TEST(UiBridge, CallRunsOnTheUiThreadAndWaitsForIt) {
    std::atomic<int> wakes{0};
    UiTaskQueue bridge([&] { ++wakes; });
    const auto ui = std::this_thread::get_id();
    std::thread::id ran_on;
    auto caller = std::async(std::launch::async, [&] {
        return bridge.Call(
            "t", [&] { ran_on = std::this_thread::get_id(); }, 5000);
    });
    while (wakes.load() == 0) std::this_thread::sleep_for(1ms);
    // Runs only after the wake count rises, so the task is already queued; an earlier RunPending
    // could find nothing, and the caller would fail after its 5000 ms.
    bridge.RunPending();
    EXPECT_TRUE(caller.get());
    EXPECT_EQ(ran_on, ui);

    // On the UI thread itself a call runs at once.
    bool inline_ran = false;
    EXPECT_TRUE(bridge.Call(
        "t", [&] { inline_ran = true; }, 0));
    EXPECT_TRUE(inline_ran);
}

TEST(UiBridge, ACallNotTakenInTimeFailsAndNeverRunsLater) {
    // With no wake callback and nobody running the queue, the 50 ms pass with the task still
    // queued, so Call returns false; the RunPending after that must drop the stale task instead of
    // running it.
    UiTaskQueue bridge(nullptr);
    bool ran = false;
    auto caller = std::async(std::launch::async, [&] {
        return bridge.Call(
            "t", [&] { ran = true; }, 50);
    });
    EXPECT_FALSE(caller.get());
    bridge.RunPending();
    EXPECT_FALSE(ran);
}

TEST(UiBridge, AfterTheUiLoopEndsWaitingAndNewCallsFailAtOnce) {
    std::atomic<int> wakes{0};
    UiTaskQueue bridge([&] { ++wakes; });
    bool ran = false;
    auto waiting = std::async(std::launch::async, [&] {
        return bridge.Call(
            "t", [&] { ran = true; }, 60000);
    });
    while (wakes.load() == 0) std::this_thread::sleep_for(1ms);
    const auto start = std::chrono::steady_clock::now();
    // Shutdown must release the caller at once rather than after its 60000 ms; the 5 s bound
    // checks that.
    bridge.Shutdown();
    EXPECT_FALSE(waiting.get());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    auto late = std::async(std::launch::async, [&] {
        const bool called = bridge.Call(
            "t", [&] { ran = true; }, 60000);
        // Call and Post are both tried after Shutdown, and both must fail, so RunPending finds
        // neither task.
        const bool posted = bridge.Post("t", [&] { ran = true; });
        return called || posted;
    });
    EXPECT_FALSE(late.get());
    bridge.RunPending();
    EXPECT_FALSE(ran);
}

// The poster is joined before RunPending, so all five tasks are queued when they run.
TEST(UiBridge, PostedTasksRunInOrder) {
    UiTaskQueue bridge(nullptr);
    std::vector<int> order;
    std::thread poster([&] {
        for (int i = 0; i < 5; ++i) bridge.Post("t", [&order, i] { order.push_back(i); });
    });
    poster.join();
    bridge.RunPending();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
