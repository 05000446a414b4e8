// The sound thread: it owns the sound device, the two music streams that alternate for
// cross-fades, the nine sound-effect slots and the voice streams, and takes requests only as
// messages in its queue. Its state and its handling of one message, one wait and one
// periodic step are a class of their own, so that tests drive them without a thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/sound_device.h"
#include "platform/os/event.h"
#include "platform/os/message_queue.h"
#include "sound/sound_effect_slot.h"
#include "sound/sound_messages.h"
#include "sound/sound_stream.h"
#include "sound/stream_events.h"

namespace engine {

// The events the load and play requests answer through.
struct SoundAnswerEvents {
    platform::EventHandle bgm_loaded;  // "DSEBGMNew"
    platform::EventHandle se_loaded;   // "DSESENew"
    platform::EventHandle lv_started;  // "DSELVNew"
    platform::EventHandle info;        // "DSEGETInfo"
};

// Where the answer to a voice query goes: the query's number and the answer.
using VoiceQueryAnswer = std::function<void(intptr_t query, bool playing)>;

class SoundThread {
public:
    SoundThread(platform::MessageQueue* queue, SoundAnswerEvents answers,
                VoiceQueryAnswer answer_query);
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // Sets up the device, the streams and the slots: 0, or the code the thread ends with.
    uint32_t SetUp();
    // Waits for a message, a refill or the tick, serving refills: 1 message, 0 tick, 2 a
    // refill failed.
    int Wait() { return events_.WaitStreamEvents(); }
    // Handles every waiting message in order; false once SM_QUIT was taken.
    bool DrainMessages();
    // Handles one message; false for SM_QUIT.
    bool HandleMessage(const platform::ThreadMessage& message);
    void PeriodicStep();
    // Releases everything: slots, streams, voices, events, the device.
    void TearDown();

    // Seen by tests.
    SoundStream& Bgm(int number) { return *bgm_[number - 1]; }
    SoundEffectSlot& Slot(int index) { return *slots_[index]; }
    SoundStream* VoiceHead() const { return voice_head_; }
    int VoiceCount() const;
    int32_t PlayingBgm() const { return playing_bgm_; }
    int32_t LoadedBgm() const { return loaded_bgm_; }
    bool AllMuted() const { return all_muted_; }
    bool AllPaused() const { return all_paused_; }
    StreamEvents& Events() { return events_; }
    platform::SoundDevice* Device() const { return device_.get(); }

private:
    // Music.
    void LoadBgm(const char* name, bool loop);
    void StartBgm();
    void CrossfadeBgm(uint32_t ms);
    template <class F>
    void ForBothBgm(F f) {
        f(*bgm_[0]);
        f(*bgm_[1]);
    }
    // Sound effects.
    SoundEffectSlot* SlotOf(int32_t ch);
    // ch < 0: every slot; else the slot of the channel or id.
    template <class F>
    void ForSlots(int32_t ch, F f) {
        if (ch < 0) {
            for (auto& slot : slots_) f(*slot);
        } else if (SoundEffectSlot* slot = SlotOf(ch)) {
            f(*slot);
        }
    }
    SoundEffectSlot* SlotForLoad(int32_t id);
    void LoadSoundEffect(SoundEffectSlot* slot, const char* name, int32_t id, bool fixed);
    // Voices (voice_requests.cpp).
    void PlayVoice(LVRequest* request, bool list);
    SoundStream* FindVoice(int32_t id) const;
    // id -1: every voice with an id of 0 or more, anonymous ones included; another id: the
    // first voice with it.
    template <class F>
    void ForVoices(int32_t id, F f) {
        if (id != -1) {
            if (SoundStream* s = FindVoice(id)) f(*s);
            return;
        }
        for (SoundStream* s = voice_head_; s != nullptr; s = s->Next()) {
            if (s->Id() >= 0) f(*s);
        }
    }
    void DestroyVoice(SoundStream* stream);
    void SweepVoices();
    bool IsVoicePlaying() const;
    // All sound.
    void PauseAll(bool on);
    void MuteAll(bool on);

    bool Refill(SoundStream* channel, int32_t segment);
    static void Answer(const platform::EventHandle& event) {
        if (event) event->Set();
    }

    platform::MessageQueue* queue_;
    SoundAnswerEvents answers_;
    VoiceQueryAnswer answer_query_;
    StreamEvents events_;
    std::unique_ptr<platform::SoundDevice> device_;
    std::unique_ptr<platform::PrimaryBuffer> primary_;
    std::array<std::unique_ptr<SoundStream>, 2> bgm_;
    std::array<std::unique_ptr<SoundEffectSlot>, kSoundEffectSlots> slots_;
    SoundStream* voice_head_ = nullptr;
    int32_t playing_bgm_ = 0;
    int32_t loaded_bgm_ = 1;
    bool all_muted_ = false;
    bool all_paused_ = false;
};

// The thread's entry: set-up, the loop until SM_QUIT, the end. Reports its end to the main
// window and returns the code it reported.
uint32_t SoundThreadProc(SoundAnswerEvents answers, VoiceQueryAnswer answer_query);

// The mixer of the running sound thread's device, for a movie's sound to join the output of
// everything else; null while no sound thread has a device. Any thread.
std::shared_ptr<platform::Mixer> SoundOutputMixer();

// Frees what a message that will never be handled carries.
void FreeSoundMessage(const platform::ThreadMessage& message);

// Tests: replaces how the thread creates its sound device (an empty function restores the
// default device).
using SoundDeviceFactory = std::function<int32_t(std::unique_ptr<platform::SoundDevice>*)>;
void SetSoundDeviceFactoryForTesting(SoundDeviceFactory factory);

}  // namespace engine
