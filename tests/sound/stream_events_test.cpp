// The sound thread's notification events and its wait.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/os/clock.h"
#include "sound/stream_events.h"

namespace engine {
namespace {

// Channels are only compared and handed back, never used.
char g_channels[4];
// Each index from 0 to 3 gives a distinct address inside g_channels, so entries can be told apart
// by channel; an index past 3 would point outside the array.
SoundStream* Channel(int i) {
    return reinterpret_cast<SoundStream*>(&g_channels[i]);
}

// Bundles a message queue, a StreamEvents table and a refill callback that records every call, so
// tests can check which channel and segment each wait refilled.
struct Rig {
    platform::MessageQueue queue;
    // Every (channel, segment) pair the callback received, in call order.
    std::vector<std::pair<SoundStream*, int32_t>> refills;
    bool refill_result = true;
    // Declared after queue, refills and refill_result because the constructor takes &queue and the
    // callback reads the other two; moving it above them would hand it members not yet built.
    StreamEvents events{[this](SoundStream* ch, int32_t seg) {
                            refills.emplace_back(ch, seg);
                            return refill_result;
                        },
                        &queue};

    // InitStreamEvents runs before any AddStreamEvent; the tests rely on it having created the
    // main event.
    Rig() { events.InitStreamEvents(); }

    // Registers a channel's events as a channel buffer does: segments 1, 2, 0.
    std::vector<platform::Event*> AddChannel(SoundStream* ch) {
        // Index 0 of the result is segment 1's event, index 1 segment 2's and index 2 segment 0's;
        // later tests set events by these indexes.
        return {events.AddStreamEvent(ch, 1), events.AddStreamEvent(ch, 2),
                events.AddStreamEvent(ch, 0)};
    }
};

// Two channels of three entries each give six entries named in registration order; entry i belongs
// to Channel(i / 3), so entries 3 to 5 are the second channel's, and none shares the main event.
TEST(StreamEvents, ChannelsGetNumberedEventsInSegmentOrder) {
    Rig rig;
    ASSERT_NE(rig.events.GetStreamMainEvent(), nullptr);
    rig.AddChannel(Channel(0));
    rig.AddChannel(Channel(1));
    ASSERT_EQ(rig.events.Count(), 6);
    const char* names[] = {"MVSTE0001", "MVSTE0002", "MVSTE0003",
                           "MVSTE0004", "MVSTE0005", "MVSTE0006"};
    const int32_t segments[] = {1, 2, 0, 1, 2, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rig.events.EntryAt(i).name, names[i]);
        EXPECT_EQ(rig.events.EntryAt(i).segment, segments[i]);
        EXPECT_EQ(rig.events.EntryAt(i).channel, Channel(i / 3));
        EXPECT_NE(rig.events.EntryAt(i).event.get(), rig.events.GetStreamMainEvent());
    }
}

// The third channel is registered as entries 6 to 8 with names 0007 to 0009; removing the second
// moves them down to 3 to 5, keeping their events, segments and names rather than renumbering
// them.
TEST(StreamEvents, RemovingAMiddleChannelKeepsLaterEntriesTogether) {
    Rig rig;
    rig.AddChannel(Channel(0));
    const auto middle = rig.AddChannel(Channel(1));
    const auto last = rig.AddChannel(Channel(2));
    rig.events.RemoveStreamEvents(Channel(1));
    // Nine entries registered, three removed.
    ASSERT_EQ(rig.events.Count(), 6);
    const int32_t segments[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        const auto& e = rig.events.EntryAt(3 + i);
        EXPECT_EQ(e.channel, Channel(2));
        EXPECT_EQ(e.event.get(), last[i]);
        EXPECT_EQ(e.segment, segments[i]);
        EXPECT_EQ(e.name, StreamEventName(7 + i));
    }
    // The slot the move emptied is cleared, so nothing refers to the moved events twice.
    EXPECT_EQ(rig.events.EntryAt(6).channel, nullptr);
    EXPECT_EQ(rig.events.EntryAt(6).event, nullptr);
    (void)middle;

    // A null channel clears every entry and the main event as well.
    rig.events.RemoveStreamEvents(nullptr);
    EXPECT_EQ(rig.events.Count(), 0);
    EXPECT_EQ(rig.events.GetStreamMainEvent(), nullptr);
}

// Channel(i % 4) keeps the pointer inside g_channels; once kMaxEntries entries exist, the next add
// returns nullptr and the count stays put.
TEST(StreamEvents, AFullTableGivesNoEvent) {
    Rig rig;
    for (int i = 0; i < StreamEvents::kMaxEntries; ++i)
        ASSERT_NE(rig.events.AddStreamEvent(Channel(i % 4), i % 3), nullptr) << i;
    EXPECT_EQ(rig.events.AddStreamEvent(Channel(0), 1), nullptr);
    EXPECT_EQ(rig.events.Count(), StreamEvents::kMaxEntries);
}

TEST(StreamEvents, NamesThatComeBackAreSkippedWhileInUse) {
    Rig rig;
    rig.AddChannel(Channel(0));  // keeps 0001 to 0003
    // Each pass adds one entry and frees it at once, so slot 3 is reused while the name counter
    // moves on: passes 4 to 9999 take names 0004 to 9999.
    for (int i = 4; i < 10000; ++i) {
        rig.events.AddStreamEvent(Channel(1), 1);
        rig.events.RemoveStreamEvents(Channel(1));
    }
    // 10000 would be the main event's name and 10001 to 10003 are still held.
    platform::Event* e = rig.events.AddStreamEvent(Channel(1), 1);
    // The free slot right after channel 0's three entries, under the first name not in use.
    EXPECT_EQ(rig.events.EntryAt(3).name, "MVSTE0004");
    for (int i = 0; i < 3; ++i) EXPECT_NE(e, rig.events.EntryAt(i).event.get());
    EXPECT_NE(e, rig.events.GetStreamMainEvent());
}

// A stopped channel must not be refilled for positions it passed before the stop.
TEST(StreamEvents, ResettingAChannelClearsItsEventsAndNoOthers) {
    // Every event of both channels and the main event are set first, so the reset's effect shows
    // on exactly one channel.
    Rig rig;
    const auto a = rig.AddChannel(Channel(0));
    const auto b = rig.AddChannel(Channel(1));
    for (platform::Event* e : a) e->Set();
    for (platform::Event* e : b) e->Set();
    rig.events.GetStreamMainEvent()->Set();
    rig.events.ResetStreamEvents(Channel(0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(a[i]->IsSet()) << i;
        EXPECT_TRUE(b[i]->IsSet()) << i;
    }
    EXPECT_TRUE(rig.events.GetStreamMainEvent()->IsSet());
    // The wait refills only the channel that was not reset.
    rig.queue.Post(0x500, 0, 0);
    EXPECT_EQ(rig.events.WaitStreamEvents(), 1);
    const std::vector<std::pair<SoundStream*, int32_t>> expect = {
        {Channel(1), 1}, {Channel(1), 2}, {Channel(1), 0}};
    // Only the second channel's events were still set, and they are served in table order:
    // segments 1, 2, 0.
    EXPECT_EQ(rig.refills, expect);
}

// Fast tick is a count, not a flag: each true adds one, each false takes one away but never below
// zero. The timeout is 100 ms while the count is above zero and 300 ms otherwise.
TEST(StreamEvents, FastTickCountsRegistrations) {
    Rig rig;
    struct Step {
        bool on;
        uint32_t timeout;
        int32_t count;
    };
    const Step steps[] = {{true, 100, 1},  {true, 100, 2},  {false, 100, 1},
                          {false, 300, 0}, {false, 300, 0}, {true, 100, 1}};
    // The timeout before any SetFastTick call.
    EXPECT_EQ(rig.events.WaitTimeoutMs(), 300u);
    for (const Step& s : steps) {
        rig.events.SetFastTick(s.on);
        EXPECT_EQ(rig.events.WaitTimeoutMs(), s.timeout);
        EXPECT_EQ(rig.events.FastTickCount(), s.count);
    }
}

// The events are set out of table order, but the refills come in table order, so entry 2 (first
// channel, segment 0) is served before entry 3 (second channel, segment 1); only then does the
// queued message end the wait.
TEST(StreamEvents, WaitServesEveryRefillBeforeAMessage) {
    Rig rig;
    const auto a = rig.AddChannel(Channel(0));
    const auto b = rig.AddChannel(Channel(1));
    b[0]->Set();  // second channel, segment 1
    a[2]->Set();  // first channel, segment 0
    rig.queue.Post(0x500, 0, 0);
    EXPECT_EQ(rig.events.WaitStreamEvents(), 1);
    const std::vector<std::pair<SoundStream*, int32_t>> expect = {{Channel(0), 0}, {Channel(1), 1}};
    EXPECT_EQ(rig.refills, expect);
    EXPECT_TRUE(rig.queue.HasMessages());  // the message is the thread's to take
}

// a[1] is the segment 2 event. The wait stops at the first refill that returns false, returns 2
// and keeps the channel's three entries.
TEST(StreamEvents, AFailedRefillEndsTheWaitAndStaysRegistered) {
    Rig rig;
    const auto a = rig.AddChannel(Channel(0));
    rig.refill_result = false;
    a[1]->Set();
    EXPECT_EQ(rig.events.WaitStreamEvents(), 2);
    EXPECT_EQ(rig.events.Count(), 3);
    ASSERT_EQ(rig.refills.size(), 1u);
    EXPECT_EQ(rig.refills[0].second, 2);
}

// The orphan's event is set but never refilled because it has no channel; with nothing else
// pending, the fast tick ends the wait with 0.
TEST(StreamEvents, EntriesWithoutAChannelAreSkippedAndTheTickEndsTheWait) {
    Rig rig;
    rig.events.SetFastTick(true);
    platform::Event* orphan = rig.events.AddStreamEvent(nullptr, 1);
    orphan->Set();
    const uint32_t start = platform::RealTimeMs();
    EXPECT_EQ(rig.events.WaitStreamEvents(), 0);
    const uint32_t took = platform::RealTimeMs() - start;
    // 90 rather than 100 leaves room for clock granularity.
    EXPECT_GE(took, 90u);
    EXPECT_TRUE(rig.refills.empty());
}

// An event is set about every 10 ms, so there is always another refill to serve; the test expects
// the wait still to end on the 100 ms tick with 0, well under a second, after at least two
// refills.
TEST(StreamEvents, RefillsThatFollowClosePerTickDoNotHoldTheTickBack) {
    Rig rig;
    rig.events.SetFastTick(true);  // 100 ms
    const auto a = rig.AddChannel(Channel(0));
    std::atomic<bool> stop{false};
    std::thread notifier([&] {
        while (!stop) {
            a[0]->Set();
            platform::SleepMs(10);
        }
    });
    const uint32_t start = platform::RealTimeMs();
    const int result = rig.events.WaitStreamEvents();
    const uint32_t took = platform::RealTimeMs() - start;
    // Cleared before join so the notifier leaves its loop within one 10 ms sleep.
    stop = true;
    notifier.join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(took, 1000u);
    EXPECT_GE(rig.refills.size(), 2u);
}

// A buffer of 12,000 bytes in 16-bit stereo is 3,000 frames of 4 bytes, so its three segments are
// 1,000 frames (4,000 bytes) each.
TEST(StreamEvents, BufferPositionsPassedByTheMixerAreRefilledInTheWait) {
    using namespace platform;
    Rig rig;
    auto capture = std::make_unique<CaptureAudioOutput>();
    CaptureAudioOutput* output = capture.get();
    auto device = SoundDevice::CreateWithOutput(std::move(capture));
    // Three segments of 1,000 frames; each event asks for the segment before its offset.
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(0xC1C8, 12000, MakePcm16Format(2, 44100), &buffer),
              kSoundOk);
    const auto events = rig.AddChannel(Channel(0));
    const NotifyPosition positions[] = {{4000, events[0]},
                                        {8000, events[1]},
                                        {0, events[2]},
                                        {kNotifyOffsetStop, rig.events.GetStreamMainEvent()}};
    ASSERT_EQ(buffer->SetNotificationPositions(positions), kSoundOk);
    buffer->Play(0, 0, kPlayLooping);
    // 3,500 frames are 14,000 bytes: one lap of 12,000 plus 2,000 more.
    output->Render(3500);  // passes 4000, 8000 and the wrap to 0, then stops at 2000
    rig.queue.Post(0x500, 0, 0);
    // The three crossed positions come back as one refill per segment in table order.
    EXPECT_EQ(rig.events.WaitStreamEvents(), 1);
    const std::vector<std::pair<SoundStream*, int32_t>> expect = {
        {Channel(0), 1}, {Channel(0), 2}, {Channel(0), 0}};
    EXPECT_EQ(rig.refills, expect);
    // Stopping sets only the main event, which nobody waits for.
    buffer->Stop();
    // With the message gone and the fast tick on, the wait can only end on the 100 ms timeout.
    rig.queue.RemoveAll(0x500);
    rig.events.SetFastTick(true);
    EXPECT_EQ(rig.events.WaitStreamEvents(), 0);
    EXPECT_EQ(rig.refills.size(), 3u);
    // The buffer goes before its events are closed.
    buffer.reset();
    rig.events.RemoveStreamEvents(Channel(0));
}

}  // namespace
}  // namespace engine
