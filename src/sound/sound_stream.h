// The streamed channel: one long sound, a piece of music or a voice, played through a looping
// sound buffer of three 3-second segments that is refilled one segment at a time as the play
// cursor passes. On top of playback it keeps the volume as base x ducking level x fade factor
// and runs fades, the ducking of music under voices, pause, mute, pan and the automatic stop
// of sounds that do not loop. Sound thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/player_settings.h"
#include "platform/audio/sound_device.h"
#include "sound/stream_events.h"
#include "sound/stream_source.h"

namespace engine {

// The buffer: three segments.
constexpr uint32_t STREAM_BUFFER_BYTES = 3 * STREAM_SEGMENT_BYTES;
// The creation flags of stream and sound-effect buffers.
constexpr uint32_t kSoundBufferFlags =
    platform::kBufferCapsLocSoftware | platform::kBufferCapsCtrlPan |
    platform::kBufferCapsCtrlVolume | platform::kBufferCapsCtrlPositionNotify |
    platform::kBufferCapsStickyFocus | platform::kBufferCapsGlobalFocus;
static_assert(kSoundBufferFlags == 0xC1C8);

// Writes a linear volume (0..10000) as hundredths of a decibel; true when it reads back. A
// null buffer gives false.
bool SetBufferVolume(platform::SoundBuffer* buffer, int32_t volume);
// The hundredths of a decibel of a linear volume.
int32_t VolumeToCentibels(int32_t volume);

// round(10000 * elapsed / length) for a running fade, with 64-bit arithmetic; 10000 for a
// fade of no length.
int32_t FadeProgress(uint32_t elapsed, uint32_t length);

// The pause bits of a channel after a pause request: mode 0 flips bit 0; any other mode sets
// (on) or clears bit 1. A channel plays only while both are clear.
uint32_t PauseBitsAfter(uint32_t bits, uint32_t mode, bool on);

enum DuckState : int32_t { kDuckIdle = 0, kDuckRampDown = 1, kDuckHeld = 2, kDuckRampBack = 3 };
enum FadeMode : int32_t { kFadeNone = 0, kFadeIn = 1, kFadeOut = 2 };
// Fade factors and ducking levels scale signed volumes, so full volume is kept signed here.
constexpr int32_t kFullFactor = static_cast<int32_t>(kFullVolume);

class SoundStream {
public:
    // A music channel.
    explicit SoundStream(StreamEvents& events);
    // A voice channel, linked in front of head; the caller makes it the new head.
    SoundStream(StreamEvents& events, bool voice, SoundStream* head);
    // Unlinks the channel, stops it at once and releases its buffer.
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    bool CreateStreamBuffer(platform::SoundDevice* device);
    void ReleaseStreamBuffer();

    bool OpenStream(const char* name, bool loop);
    bool OpenLVListStream(const LVNameList& list);
    bool DecodeStreamChunk();
    bool WriteStreamSegment(int32_t segment);
    bool PlayStream(uint32_t fade_in_ms);
    void StopStream(uint32_t fade_out_ms);
    // Mode 0 toggles the user pause; another mode sets (on) or clears the system pause.
    void PauseStream(uint32_t mode, bool on);
    void SetStreamVolume(int32_t volume);
    void SetStreamPan(int32_t pan);
    void SetStreamMute(bool on);
    void StartStreamDuck(uint32_t ratio);
    void SetStreamDuckLevel(uint32_t ratio);
    // The per-tick step: automatic stop, ducking, fades, volume.
    void UpdateStream(bool voice_playing);
    void ApplyStreamVolume(bool changed);
    void SetStreamFastTick(bool on);

    bool IsPlaying() const { return playing_; }
    uint32_t LengthMs() const { return source_.length; }
    bool IsChunkReady() const { return chunk_ready_; }
    SoundStream* Next() const { return next_; }
    int32_t Id() const { return id_; }
    void SetId(int32_t id) { id_ = id; }

    // Seen by tests.
    const StreamSource& Source() const { return source_; }
    platform::SoundBuffer* Buffer() const { return buffer_.get(); }
    int32_t EffectiveVolume() const { return effective_volume_; }
    int32_t DuckLevel() const { return duck_level_; }
    int32_t DuckStateNow() const { return duck_state_; }
    int32_t FadeFactor() const { return fade_factor_; }
    uint32_t PauseBits() const { return pause_bits_; }
    bool IsMuted() const { return muted_; }
    bool HasFastTick() const { return fast_tick_; }

private:
    // The ducking step of the per-tick step; true when the volume changed.
    bool StepDucking(bool voice_playing);
    bool StepFade(uint32_t now);
    void StartDuckRamp(int32_t target, int32_t from);
    // While the ducking level is held: a new level applies at once.
    void ChangeHeldDuckLevel(int32_t level);
    void AdvanceDuckRamp(int32_t end_state);
    void StartRampBack();

    StreamEvents& events_;
    StreamSource source_;
    std::unique_ptr<platform::SoundBuffer> buffer_;
    platform::NotifyPosition notify_[4] = {};
    uint32_t start_time_ = 0;  // of the last Play, moved on by the time spent paused since
    uint32_t paused_at_ = 0;   // when the pause that holds the channel began
    int32_t base_volume_ = 10000;
    int32_t duck_level_ = 10000;
    int32_t duck_target_ = 10000;
    int32_t duck_from_ = 10000;
    int32_t duck_tick_ = 0;
    int32_t duck_state_ = kDuckIdle;
    int32_t fade_factor_ = 10000;
    uint32_t fade_length_ = 0;
    uint32_t fade_start_ = 0;
    int32_t fade_mode_ = kFadeNone;
    bool voice_ = false;
    std::vector<uint8_t> staging_;
    bool playing_ = false;
    uint32_t pause_bits_ = 0;
    int32_t pan_ = 0;
    bool fast_tick_ = false;
    bool volume_pending_ = false;
    int32_t effective_volume_ = 0;
    bool chunk_ready_ = false;
    bool muted_ = false;
    SoundStream* next_ = nullptr;
    SoundStream* prev_ = nullptr;
    int32_t id_ = 0;
};

}  // namespace engine
