/*
 * Tests the auto-reset Event, named events and WaitForEventsOrMessage. A successful Wait clears
 * the event, and one Set releases a single waiter. The combined wait returns the lowest index of a
 * set event, clearing that event, or the event count when the queue holds a message, which it
 * leaves queued. It returns kWaitTimeout when neither arrives in time.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/event.h"
#include "platform/os/message_queue.h"

namespace {

using platform::Event;
using platform::kWaitTimeout;
using platform::MessageQueue;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Set is not counted: two Sets allow only one successful Wait, and Reset clears a pending Set.
TEST(OsEvent, AutoResetsOnASuccessfulWaitAndStaysSetWithoutWaiter) {
    Event event;
    EXPECT_FALSE(event.IsSet());
    event.Set();
    event.Set();  // a second Set adds nothing
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

// The waiter is woken by a Set made from another thread, and the wake-up consumes that Set.
TEST(OsEvent, WaitTimesOutAndIsWokenFromAnotherThread) {
    Event event;
    auto start = steady_clock::now();
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(steady_clock::now() - start, milliseconds(30));

    std::thread setter([&] {
        std::this_thread::sleep_for(milliseconds(20));
        event.Set();
    });
    EXPECT_TRUE(event.Wait(platform::kWaitInfinite));
    setter.join();
    EXPECT_FALSE(event.IsSet());
}

// Both threads wait for up to 300 ms; the single Set lets exactly one of them through, and the
// other times out.
TEST(OsEvent, OneSetReleasesOneOfTwoWaiters) {
    Event event;
    std::atomic<int> released{0};
    auto waiter = [&] {
        if (event.Wait(300)) released.fetch_add(1);
    };
    std::thread a(waiter), b(waiter);
    std::this_thread::sleep_for(milliseconds(30));
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 1);
}

// The same name returns the same event as long as any handle to it lives; the empty name never
// shares an event.
TEST(OsEvent, NamesGiveTheSameEventWhileAHandleLives) {
    auto stop = platform::CreateNamedEvent("MOVRASTOP");
    auto again = platform::CreateNamedEvent("MOVRASTOP");
    EXPECT_EQ(stop.get(), again.get());
    EXPECT_NE(platform::CreateNamedEvent("DSESENew").get(), stop.get());
    EXPECT_NE(platform::CreateNamedEvent("").get(), platform::CreateNamedEvent("").get());

    stop->Set();
    stop.reset();
    // The Set survives the loss of one handle, because the other still holds the event.
    EXPECT_TRUE(again->IsSet());
    again.reset();
    // Every handle went, so the name now gives a new, clear event.
    EXPECT_FALSE(platform::CreateNamedEvent("MOVRASTOP")->IsSet());
}

// With e0 and e2 set, the first wait takes e0 and the second takes e2. The message is reported as
// index 3, the event count, as long as it stays queued.
TEST(OsCombinedWait, SetEventsComeFirstByLowestIndexThenTheQueue) {
    Event e0, e1, e2;
    std::array<Event*, 3> events = {&e0, &e1, &e2};
    MessageQueue queue;
    queue.Post(0x500, 0, 0);
    e2.Set();
    e0.Set();
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, &queue, 0), 0u);
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, &queue, 0), 2u);
    // The message is reported but stays queued.
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, &queue, 0), 3u);
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, &queue, 0), 3u);
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_FALSE(e0.IsSet());
    EXPECT_FALSE(e2.IsSet());
}

// A null entry in the array is skipped, and a null queue means no messages are waited for.
TEST(OsCombinedWait, TimesOutAndLeavesNothingAttached) {
    auto event = std::make_unique<Event>();
    auto queue = std::make_unique<MessageQueue>();
    std::array<Event*, 2> events = {nullptr, event.get()};
    const auto start = steady_clock::now();
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, queue.get(), 30), kWaitTimeout);
    EXPECT_GE(steady_clock::now() - start, milliseconds(30));
    // An empty event list with no queue and a zero time-out returns kWaitTimeout at once.
    EXPECT_EQ(platform::WaitForEventsOrMessage({}, nullptr, 0), kWaitTimeout);
    // A wait that has returned must not be woken any more (the sanitizer sees a stale one).
    event->Set();
    queue->Post(1, 0, 0);
    // The later Set is seen at index 1, the event's place in the array.
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, nullptr, 0), 1u);
}

// The first wait wakes for e1 at about 20 ms, and the second for the post about 20 ms after that.
TEST(OsCombinedWait, WakesForAnEventOrAPostFromAnotherThread) {
    Event e0, e1;
    std::array<Event*, 2> events = {&e0, &e1};
    MessageQueue queue;
    std::thread other([&] {
        std::this_thread::sleep_for(milliseconds(20));
        e1.Set();
        std::this_thread::sleep_for(milliseconds(20));
        queue.Post(0x501, 0, 0);
    });
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, &queue, platform::kWaitInfinite), 1u);
    EXPECT_EQ(platform::WaitForEventsOrMessage(events, &queue, 5000), 2u);
    other.join();
}

// A wake-up lost between a check and the sleep would show as a time-out here.
TEST(OsCombinedWait, LosesNoWakeUpUnderLoad) {
    // The producer alternates between a Set and a Post, then waits for an ack, so each of the 2000
    // rounds keeps exactly one wake-up pending for the consumer.
    constexpr int kRounds = 2000;
    Event refill, ack;
    std::array<Event*, 1> events = {&refill};
    MessageQueue queue;
    std::thread producer([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (i % 2 == 0) {
                refill.Set();
            } else {
                queue.Post(0x502, static_cast<uintptr_t>(i), 0);
            }
            ack.Wait(platform::kWaitInfinite);
        }
    });
    int refills = 0, messages = 0, timeouts = 0;
    while (refills + messages < kRounds && timeouts == 0) {
        const uint32_t r = platform::WaitForEventsOrMessage(events, &queue, 5000);
        if (r == 0) {
            ++refills;
        } else if (r == 1) {
            platform::ThreadMessage m;
            while (queue.TryTake(&m)) ++messages;
        } else {
            ++timeouts;
            break;
        }
        ack.Set();
    }
    if (timeouts != 0) ack.Set();
    producer.join();
    EXPECT_EQ(timeouts, 0);
    // Even rounds set the event and odd rounds post, so each kind must be counted exactly 1000
    // times.
    EXPECT_EQ(refills, kRounds / 2);
    EXPECT_EQ(messages, kRounds / 2);
}

}  // namespace
