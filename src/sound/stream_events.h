// The sound thread's notification events and its wait.
//
// Each streamed channel registers three events, set by its sound buffer as the play cursor
// passes the segments; the wait serves those refills by itself and returns only for a message
// in the thread's queue, a time-out (the thread's tick) or a refill that failed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/event.h"
#include "platform/os/message_queue.h"

namespace engine {

class SoundStream;

// Refills one segment of a channel's buffer and decodes its next chunk; false when either
// fails.
using StreamRefill = std::function<bool(SoundStream* channel, int32_t segment)>;

// The path buffers of a voice list: the names of the files it plays.
struct VoiceListPaths {
    static constexpr int kMaxNames = 16;
    std::array<std::string, kMaxNames> paths;
    int32_t count = 0;
};

class StreamEvents {
public:
    static constexpr int kMaxEntries = 128;
    static constexpr uint32_t kSlowTickMs = 300;
    static constexpr uint32_t kFastTickMs = 100;

    struct Entry {
        SoundStream* channel = nullptr;
        platform::EventHandle event;
        int32_t segment = 0;
        std::string name;
    };

    // refill serves the notifications; queue is the thread's own message queue.
    StreamEvents(StreamRefill refill, platform::MessageQueue* queue);
    ~StreamEvents();
    StreamEvents(const StreamEvents&) = delete;
    StreamEvents& operator=(const StreamEvents&) = delete;

    // Sets everything up: an empty table, the main event, the slow tick, empty voice-list
    // paths. Called once by the sound thread before it creates its channels.
    void InitStreamEvents();
    // Creates and registers one event of a channel; null when the table is full.
    platform::Event* AddStreamEvent(SoundStream* channel, int32_t segment);
    // The event every channel uses for its stop position; nobody waits for it.
    platform::Event* GetStreamMainEvent() const { return main_event_.get(); }
    // Clears every event of the channel.
    void ResetStreamEvents(SoundStream* channel);
    // Closes the events of a channel, or, for null, every event and the main event.
    void RemoveStreamEvents(SoundStream* channel);
    // Waits and serves refills: 1 when a message is waiting, 2 when a refill failed, 0 when
    // the tick's time ran out.
    int WaitStreamEvents();
    // Counts one channel or slot with a running fade or ducking ramp in (true) or out.
    void SetFastTick(bool on);

    int32_t Count() const { return count_; }
    const Entry& EntryAt(int index) const { return entries_[index]; }
    uint32_t WaitTimeoutMs() const { return wait_timeout_ms_; }
    int32_t FastTickCount() const { return fast_tick_count_; }
    VoiceListPaths& VoiceLists() { return voice_lists_; }

private:
    bool NameInUse(const std::string& name) const;

    StreamRefill refill_;
    platform::MessageQueue* queue_;
    std::array<Entry, kMaxEntries> entries_;
    int32_t count_ = 0;
    int32_t next_number_ = 1;
    platform::EventHandle main_event_;
    uint32_t wait_timeout_ms_ = kSlowTickMs;
    int32_t fast_tick_count_ = 0;
    VoiceListPaths voice_lists_;
};

// The name of a channel event: "MVSTE" and four digits of the number modulo 10,000.
std::string StreamEventName(int32_t number);

}  // namespace engine
