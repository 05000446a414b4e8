#include "sound/stream_events.h"

#include <cstdio>
#include <vector>

#include "platform/os/clock.h"

namespace engine {
namespace {

constexpr const char* kMainEventName = "MVSTE0000";

}  // namespace

std::string StreamEventName(int32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "MVSTE%04d", static_cast<int>(number % 10000));
    return name;
}

StreamEvents::StreamEvents(StreamRefill refill, platform::MessageQueue* queue)
    : refill_(std::move(refill)), queue_(queue) {}

StreamEvents::~StreamEvents() {
    RemoveStreamEvents(nullptr);
}

void StreamEvents::InitStreamEvents() {
    for (Entry& e : entries_) e = Entry{};
    main_event_ = platform::CreateNamedEvent(kMainEventName);
    count_ = 0;
    next_number_ = 1;
    wait_timeout_ms_ = kSlowTickMs;
    fast_tick_count_ = 0;
    voice_lists_ = VoiceListPaths{};
}

bool StreamEvents::NameInUse(const std::string& name) const {
    if (main_event_ && name == kMainEventName) return true;
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].name == name) return true;
    }
    return false;
}

platform::Event* StreamEvents::AddStreamEvent(SoundStream* channel, int32_t segment) {
    if (count_ >= kMaxEntries) return nullptr;
    // Names come back after 10,000 creations. A name still in use would give the event that
    // already carries it, so that one event served two entries: such names are passed over.
    // At most 129 names are in use, so this ends.
    std::string name;
    do {
        const int32_t n = next_number_;
        next_number_ = n == INT32_MAX ? 1 : n + 1;
        name = StreamEventName(n);
    } while (NameInUse(name));
    Entry& entry = entries_[count_];
    entry.event = platform::CreateNamedEvent(name);
    entry.channel = channel;
    entry.segment = segment;
    entry.name = name;
    ++count_;
    return entry.event.get();
}

void StreamEvents::ResetStreamEvents(SoundStream* channel) {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].channel == channel) entries_[i].event->Reset();
    }
}

void StreamEvents::RemoveStreamEvents(SoundStream* channel) {
    if (channel == nullptr) {
        for (Entry& e : entries_) e = Entry{};
        count_ = 0;
        main_event_.reset();
        return;
    }
    int i = 0;
    while (i < count_) {
        if (entries_[i].channel != channel) {
            ++i;
            continue;
        }
        // Later entries move down one place, each keeping its channel, event and segment.
        for (int j = i; j + 1 < kMaxEntries; ++j) entries_[j] = std::move(entries_[j + 1]);
        entries_[kMaxEntries - 1] = Entry{};
        --count_;
    }
}

int StreamEvents::WaitStreamEvents() {
    // The tick's time counts from the start of this call, not afresh after every refill:
    // streams whose refills come closer together than the tick would otherwise hold the
    // thread's per-tick step (fades, ducking, automatic stops) back for as long as they play.
    const uint32_t start = platform::RealTimeMs();
    const uint32_t timeout = wait_timeout_ms_;
    std::vector<platform::Event*> events;
    for (;;) {
        const uint32_t elapsed = platform::RealTimeMs() - start;
        if (elapsed >= timeout) return 0;
        events.clear();
        for (int i = 0; i < count_; ++i) events.push_back(entries_[i].event.get());
        const uint32_t r = platform::WaitForEventsOrMessage(events, queue_, timeout - elapsed);
        if (r == platform::kWaitTimeout) return 0;
        if (r >= events.size()) return 1;
        const Entry& entry = entries_[r];
        if (entry.channel == nullptr) continue;
        if (!refill_ || !refill_(entry.channel, entry.segment)) return 2;
    }
}

void StreamEvents::SetFastTick(bool on) {
    if (on) {
        wait_timeout_ms_ = kFastTickMs;
        ++fast_tick_count_;
        return;
    }
    if (fast_tick_count_ > 0) --fast_tick_count_;
    if (fast_tick_count_ == 0) wait_timeout_ms_ = kSlowTickMs;
}

}  // namespace engine
