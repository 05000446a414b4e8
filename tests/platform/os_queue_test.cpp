/*
 * Tests the per-thread message queue and the thread wrapper around it. MessageQueue hands out
 * posted messages first in, first out, up to kCapacity. TryTake never blocks, Take blocks until a
 * post or Close, and Close refuses new posts while still giving up what it holds. Each thread's
 * queue is reached through CurrentThreadQueue, or by id through PostThreadMessage, which fails
 * once that thread has ended or for ids that have no queue. Thread runs a callable whose return
 * value becomes ExitCode, and Join waits for it up to a timeout.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/os/event.h"
#include "platform/os/message_queue.h"
#include "platform/os/thread.h"

namespace {

using platform::MessageQueue;
using platform::ThreadMessage;

// Takes without blocking until TryTake returns false, so the result lists the message numbers in
// the order they leave the queue.
std::vector<uint32_t> Drain(MessageQueue& queue) {
    std::vector<uint32_t> numbers;
    ThreadMessage m;
    while (queue.TryTake(&m)) numbers.push_back(m.message);
    return numbers;
}

TEST(OsQueue, KeepsOrderAndPointerSizedParameters) {
    MessageQueue queue;
    // The extreme values of both pointer-sized parameters must come back unchanged, the signed one
    // included.
    EXPECT_TRUE(queue.Post(0x510, UINTPTR_MAX, INTPTR_MIN));
    EXPECT_TRUE(queue.Post(0x511, 1, -1));
    EXPECT_TRUE(queue.Post(0x510, 2, 0x7FFF0000FFFFll));
    EXPECT_EQ(queue.Size(), 3u);

    ThreadMessage m;
    ASSERT_TRUE(queue.TryTake(&m));
    EXPECT_EQ(m.message, 0x510u);
    EXPECT_EQ(m.wParam, UINTPTR_MAX);
    EXPECT_EQ(m.lParam, INTPTR_MIN);
    // Take returns at once when a message is waiting and takes from the same front as TryTake.
    ASSERT_TRUE(queue.Take(&m));
    EXPECT_EQ(m.message, 0x511u);
    EXPECT_EQ(m.lParam, -1);
    ASSERT_TRUE(queue.TryTake(&m));
    EXPECT_EQ(m.lParam, 0x7FFF0000FFFFll);
    EXPECT_FALSE(queue.TryTake(&m));
    EXPECT_FALSE(queue.HasMessages());
}

TEST(OsQueue, RefusesPostsWhenFullUntilOneIsTaken) {
    MessageQueue queue;
    // Each post carries its index in wParam, so the first message taken shows which one left.
    for (size_t i = 0; i < MessageQueue::kCapacity; ++i) {
        ASSERT_TRUE(queue.Post(0x500, i, 0)) << i;
    }
    // A full queue refuses the post rather than dropping or overwriting an older message.
    EXPECT_FALSE(queue.Post(0x501, 0, 0));
    EXPECT_EQ(queue.Size(), MessageQueue::kCapacity);
    ThreadMessage m;
    ASSERT_TRUE(queue.TryTake(&m));
    // The oldest message leaves first, freeing exactly one slot: the next post fits and the one
    // after is refused again.
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_TRUE(queue.Post(0x501, 0, 0));
    EXPECT_FALSE(queue.Post(0x502, 0, 0));
}

TEST(OsQueue, ClosedQueueRefusesPostsButGivesUpWhatItHolds) {
    MessageQueue queue;
    ASSERT_TRUE(queue.Post(1, 0, 0));
    // After Close, posts fail but held messages are still taken; Take on a closed, empty queue
    // returns false without waiting.
    queue.Close();
    EXPECT_TRUE(queue.IsClosed());
    EXPECT_FALSE(queue.Post(2, 0, 0));
    ThreadMessage m;
    ASSERT_TRUE(queue.Take(&m));
    EXPECT_EQ(m.message, 1u);
    EXPECT_FALSE(queue.Take(&m));  // closed and empty: returns at once
}

TEST(OsQueue, TakeWaitsForAPostAndReturnsOnClose) {
    MessageQueue queue;
    // The 20 ms sleeps make Take block first, then block again until Close wakes it with false.
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Post(7, 8, 9);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Close();
    });
    ThreadMessage m;
    ASSERT_TRUE(queue.Take(&m));
    EXPECT_EQ(m.message, 7u);
    EXPECT_EQ(m.wParam, 8u);
    EXPECT_FALSE(queue.Take(&m));
    // Joined before the queue goes out of scope, since the poster holds a reference to it.
    poster.join();
}

TEST(OsQueue, RemoveAllTakesOnlyOneNumberAndKeepsTheRestInOrder) {
    MessageQueue queue;
    // RemoveAll returns how many messages had that number and leaves the others in their order.
    for (uint32_t n : {0x501u, 0x510u, 0x501u, 0x511u, 0x501u, 0x512u}) queue.Post(n, 0, 0);
    EXPECT_EQ(queue.RemoveAll(0x501), 3u);
    EXPECT_EQ(queue.RemoveAll(0x501), 0u);
    EXPECT_EQ(queue.RemoveAll(0x999), 0u);
    EXPECT_EQ(Drain(queue), (std::vector<uint32_t>{0x510, 0x511, 0x512}));
}

TEST(OsThread, PostsReachTheThreadQueueUntilTheThreadEnds) {
    // The event holds the thread back, so the posts below are queued before it reads its queue.
    auto ready = platform::CreateNamedEvent("");
    std::vector<uint32_t> received;
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        ready->Wait(platform::kWaitInfinite);
        MessageQueue& queue = platform::CurrentThreadQueue();
        ThreadMessage m;
        while (queue.Take(&m) && m.message != 0x500) received.push_back(m.message);
        return 42u;
    }));
    const platform::ThreadId id = thread.Id();
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, platform::CurrentThreadId());
    // Posts are accepted from the moment Start returns, before the thread reads its queue.
    EXPECT_TRUE(platform::PostThreadMessage(id, 0x510, 0, 0));
    EXPECT_TRUE(platform::PostThreadMessage(id, 0x511, 0, 0));
    EXPECT_TRUE(platform::PostThreadMessage(id, 0x500, 0, 0));
    ready->Set();
    // Join takes a timeout in milliseconds and returns true once the thread has ended.
    ASSERT_TRUE(thread.Join(5000));
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.ExitCode(), 42u);
    EXPECT_EQ(received, (std::vector<uint32_t>{0x510, 0x511}));
    // The ended thread's queue is gone; unknown ids never had one.
    EXPECT_FALSE(platform::PostThreadMessage(id, 0x510, 0, 0));
    EXPECT_FALSE(platform::PostThreadMessage(0, 0x510, 0, 0));
    EXPECT_FALSE(platform::PostThreadMessage(0xFFFFFFF0u, 0x510, 0, 0));
}

TEST(OsThread, MainThreadHasAQueueAndAStableId) {
    const platform::ThreadId id = platform::CurrentThreadId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(platform::CurrentThreadId(), id);
    platform::Thread thread;
    ASSERT_TRUE(
        thread.Start([id] { return platform::PostThreadMessage(id, 0x8001, 3, 4) ? 1u : 0u; }));
    ASSERT_TRUE(thread.Join(5000));
    EXPECT_EQ(thread.ExitCode(), 1u);
    ThreadMessage m;
    ASSERT_TRUE(platform::CurrentThreadQueue().TryTake(&m));
    EXPECT_EQ(m.message, 0x8001u);
    EXPECT_EQ(m.lParam, 4);
}

TEST(OsThread, QueueOfAThreadNotStartedHereClosesWhenItEnds) {
    platform::ThreadId id = 0;
    // A std::thread started outside platform::Thread still gets an id; once it ends, posts to that
    // id fail.
    std::thread foreign([&] { id = platform::CurrentThreadId(); });
    foreign.join();
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(platform::PostThreadMessage(id, 0x500, 0, 0));
}

TEST(OsThread, JoinIsBoundedByItsTimeOut) {
    auto release = platform::CreateNamedEvent("");
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        release->Wait(platform::kWaitInfinite);
        return 7u;
    }));
    const auto start = std::chrono::steady_clock::now();
    // The thread is blocked on the event, so Join returns false, but only after the full 30 ms.
    EXPECT_FALSE(thread.Join(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_FALSE(thread.HasEnded());
    // A running thread's queue accepts posts even though this thread never reads them.
    EXPECT_TRUE(platform::PostThreadMessage(thread.Id(), 0x500, 0, 0));
    release->Set();
    EXPECT_TRUE(thread.Join(platform::kWaitInfinite));
    EXPECT_EQ(thread.ExitCode(), 7u);
    // Once the thread has ended, Join returns true at once, even with a zero timeout.
    EXPECT_TRUE(thread.Join(0));  // joining again is harmless
}

TEST(OsThread, ThreadLeftRunningOutlivesItsObject) {
    auto release = platform::CreateNamedEvent("");
    auto done = platform::CreateNamedEvent("");
    {
        platform::Thread thread;
        // The events are captured by value, not by reference, as the thread runs on past this
        // block.
        ASSERT_TRUE(thread.Start([release, done] {
            release->Wait(platform::kWaitInfinite);
            done->Set();
            return 0u;
        }));
        // Join(0) checks without waiting; the thread is still held by the event.
        EXPECT_FALSE(thread.Join(0));
    }  // detached here, still running
    release->Set();
    // Setting done proves the thread kept running after its Thread object was destroyed.
    EXPECT_TRUE(done->Wait(5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it finish under ASan
}

TEST(OsThread, StartsOnlyOnce) {
    platform::Thread thread;
    // Join on a Thread that was never started returns false.
    EXPECT_FALSE(thread.Join(0));  // never started
    ASSERT_TRUE(thread.Start([] { return 0u; }));
    // A second Start is refused; the first thread runs on and is joined below.
    EXPECT_FALSE(thread.Start([] { return 1u; }));
    EXPECT_TRUE(thread.Join(platform::kWaitInfinite));
}

}  // namespace
