/*
 * Implements the streamed channel and the volume helpers it shares with the sound-effect slots. A
 * channel is made by CreateStreamBuffer and given a source by OpenStream or OpenLVListStream. It
 * is fed one segment at a time by DecodeStreamChunk followed by WriteStreamSegment, then started
 * with PlayStream. UpdateStream runs each tick while the channel plays: it handles the automatic
 * stop, the ducking state machine and fades, then hands the product of base volume, ducking level
 * and fade factor to ApplyStreamVolume. Ducking ramps and fades turn on the fast tick of events_
 * while they run.
 */
#include "sound/sound_stream.h"

#include <cmath>
#include <cstring>

#include "platform/os/arith.h"
#include "platform/os/clock.h"

namespace engine {
namespace {

using platform::MulDiv;

// A ducking ramp takes this many ticks each way.
constexpr int32_t kDuckTicks = 5;

// The notification offsets: one second into each segment, the next segment is asked for.
constexpr uint32_t kNotifySegment1 = 176400;
constexpr uint32_t kNotifySegment2 = 705600;
constexpr uint32_t kNotifySegment0 = 1234800;

platform::WaveFormat StreamFormat() {
    return platform::MakePcm16Format(2, 44100);
}

}  // namespace

// Converts to 20·log10(volume/10000) in hundredths of a decibel, truncated toward zero: 5000 gives
// log10(0.5)·2000 ≈ -602.06, so -602. Volumes below 1, and results under kVolumeMin, give
// kVolumeMin; 10000 and above give 0.
int32_t VolumeToCentibels(int32_t volume) {
    if (volume < 1) return platform::kVolumeMin;
    if (volume >= kFullFactor) return 0;
    const float x = static_cast<float>(volume) / 10000.0f;
    const auto db = static_cast<int32_t>(std::log10(x) * 20.0f * 100.0f);
    return db < platform::kVolumeMin ? platform::kVolumeMin : db;
}

// The read-back tells the caller whether the device took the value; when it did not,
// ApplyStreamVolume keeps volume_pending_ set and retries on later ticks.
bool SetBufferVolume(platform::SoundBuffer* buffer, int32_t volume) {
    if (buffer == nullptr) return false;
    const int32_t db = VolumeToCentibels(volume);
    buffer->SetVolume(db);
    int32_t read_back = 0;
    return platform::SoundSucceeded(buffer->GetVolume(&read_back)) && read_back == db;
}

int32_t FadeProgress(uint32_t elapsed, uint32_t length) {
    if (length == 0) return kFullFactor;
    // 64-bit so that elapsed·10000 cannot overflow; elapsed 250 and length 1000 give (2500000 +
    // 500) / 1000 = 2500.
    const uint64_t scaled = static_cast<uint64_t>(elapsed) * kFullFactor;
    const uint64_t rounded = (scaled + length / 2) / length;
    return rounded > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(rounded);
}

uint32_t PauseBitsAfter(uint32_t bits, uint32_t mode, bool on) {
    if (mode == 0) return bits ^ 1;
    return on ? bits | 2 : bits & ~2u;
}

SoundStream::SoundStream(StreamEvents& events) : events_(events) {}

SoundStream::SoundStream(StreamEvents& events, bool voice, SoundStream* head)
    : events_(events), voice_(voice), next_(head) {
    // The new channel becomes head's predecessor; its own prev_ stays null, as the new head has
    // none.
    if (head != nullptr) head->prev_ = this;
}

SoundStream::~SoundStream() {
    // The neighbours are joined around this channel before it stops, so the list stays whole
    // whichever channel is destroyed.
    if (next_ != nullptr) next_->prev_ = prev_;
    if (prev_ != nullptr) prev_->next_ = next_;
    StopStream(0);
    ReleaseStreamBuffer();
}

bool SoundStream::CreateStreamBuffer(platform::SoundDevice* device) {
    if (device == nullptr ||
        !platform::SoundSucceeded(device->CreateSoundBuffer(kSoundBufferFlags, STREAM_BUFFER_BYTES,
                                                            StreamFormat(), &buffer_))) {
        ReleaseStreamBuffer();
        return false;
    }
    // The three segment events carry the numbers 1, 2 and 0 in the order of their offsets, so the
    // point reached in each segment names the segment after it. The fourth entry signals the main
    // event when the buffer stops.
    notify_[0] = {kNotifySegment1, events_.AddStreamEvent(this, 1)};
    notify_[1] = {kNotifySegment2, events_.AddStreamEvent(this, 2)};
    notify_[2] = {kNotifySegment0, events_.AddStreamEvent(this, 0)};
    notify_[3] = {platform::kNotifyOffsetStop, events_.GetStreamMainEvent()};
    // A full event table gives a null event, which the buffer refuses.
    if (!platform::SoundSucceeded(buffer_->SetNotificationPositions(notify_))) {
        ReleaseStreamBuffer();
        return false;
    }
    // staging_ holds one decoded chunk between DecodeStreamChunk and WriteStreamSegment; it is
    // empty only while the channel has no buffer.
    staging_.assign(STREAM_STAGING_BYTES, 0);
    if (!source_.ogg_reader) source_.ogg_reader = std::make_unique<COggReader>();
    return true;
}

void SoundStream::ReleaseStreamBuffer() {
    StopStream(0);
    CloseStreamSource(source_);
    source_.ogg_reader.reset();
    source_.ogg_list_reader.reset();
    // The buffer leaves the mixer before its events are closed: nothing sets them afterwards.
    buffer_.reset();
    for (platform::NotifyPosition& n : notify_) n = {};
    staging_.clear();
    staging_.shrink_to_fit();
    // The fast tick is given back here, so a channel released in the middle of a fade or a ramp
    // leaves none requested.
    SetStreamFastTick(false);
    effective_volume_ = 0;
    events_.RemoveStreamEvents(this);
}

bool SoundStream::OpenStream(const char* name, bool loop) {
    StopStream(0);
    CloseStreamSource(source_);
    // The third argument is true for a music channel and false for a voice.
    OpenStreamSource(source_, name, !voice_, loop);
    if (!source_.open) return false;
    // Drops any chunk decoded from the previous source, so that chunk is never written.
    chunk_ready_ = false;
    return true;
}

bool SoundStream::OpenLVListStream(const LVNameList& list) {
    StopStream(0);
    CloseStreamSource(source_);
    OpenLVList(source_, list);
    if (!source_.open) return false;
    chunk_ready_ = false;
    return true;
}

bool SoundStream::DecodeStreamChunk() {
    if (!source_.open || staging_.empty()) return false;
    FillStreamSegment(source_, staging_.data());
    chunk_ready_ = true;
    return true;
}

bool SoundStream::WriteStreamSegment(int32_t segment) {
    if (!chunk_ready_ || !buffer_ || segment < 0 || segment > 2) return false;
    uint32_t offset = static_cast<uint32_t>(segment) * STREAM_SEGMENT_BYTES;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    bool locked = false;
    // The asked segment, else the two after it.
    for (int attempt = 0; attempt < 3 && !locked; ++attempt) {
        locked = platform::SoundSucceeded(
            buffer_->Lock(offset, STREAM_SEGMENT_BYTES, &p1, &n1, &p2, &n2, 0));
        if (!locked) {
            offset += STREAM_SEGMENT_BYTES;
            // Wraps past the last segment: asking for segment 2 tries 2, then 0, then 1.
            if (offset >= STREAM_BUFFER_BYTES) offset = 0;
        }
    }
    if (!locked) return false;
    std::memcpy(p1, staging_.data(), n1);
    // A second region is given only when the locked range wraps past the end of the buffer; it
    // takes the rest of the chunk.
    if (p2 != nullptr && n2 != 0) std::memcpy(p2, staging_.data() + n1, n2);
    // Cleared before Unlock, so a chunk is written at most once even when Unlock fails.
    chunk_ready_ = false;
    return platform::SoundSucceeded(buffer_->Unlock(p1, n1, p2, n2));
}

bool SoundStream::PlayStream(uint32_t fade_in_ms) {
    if (!source_.open) return false;
    if (playing_) StopStream(0);
    if (fade_in_ms != 0) {
        fade_mode_ = kFadeIn;
        fade_length_ = fade_in_ms;
        fade_start_ = platform::TimeMs();
        // A fade-in starts at factor 0, so the first volume written is fully faded and StepFade
        // raises it each tick.
        fade_factor_ = 0;
        SetStreamFastTick(true);
    } else {
        fade_mode_ = kFadeNone;
        fade_factor_ = kFullFactor;
    }
    if (!buffer_) return false;
    // Playback always begins at the buffer start and loops the ring. A sound that does not loop is
    // ended by UpdateStream from its length, not by the buffer.
    buffer_->SetCurrentPosition(0);
    ApplyStreamVolume(true);
    if (!platform::SoundSucceeded(buffer_->Play(0, 0, platform::kPlayLooping))) return false;
    start_time_ = platform::TimeMs();
    playing_ = true;
    // Any pause set while the channel was stopped is dropped by a new Play.
    pause_bits_ = 0;
    return true;
}

void SoundStream::StopStream(uint32_t fade_out_ms) {
    if (!playing_) return;
    if (fade_out_ms != 0) {
        // A second fade-out while one runs changes nothing.
        if (fade_mode_ == kFadeOut) return;
        // The stop is only scheduled: StepFade lowers fade_factor_ each tick and calls
        // StopStream(0) when the fade ends. A StopStream(0) during the fade stops at once.
        fade_mode_ = kFadeOut;
        fade_length_ = fade_out_ms;
        fade_start_ = platform::TimeMs();
        fade_factor_ = kFullFactor;
        SetStreamFastTick(true);
        return;
    }
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
    // Both buffer and source return to their starts and pending segment events are reset, so a
    // later Play refills from the beginning.
    RewindStreamSource(source_);
    events_.ResetStreamEvents(this);
    playing_ = false;
    SetStreamFastTick(false);
}

void SoundStream::PauseStream(uint32_t mode, bool on) {
    const uint32_t old = pause_bits_;
    // The bits change even while the channel is stopped. Only a change between all-clear and
    // any-set touches the buffer, so a user pause on top of a held system pause does nothing
    // audible.
    pause_bits_ = PauseBitsAfter(pause_bits_, mode, on);
    if (!playing_) return;
    if (old != 0 && pause_bits_ == 0) {
        // The sound goes on from where it stopped: its start moves by the time it was held,
        // so that the automatic stop still comes at its end.
        start_time_ += platform::TimeMs() - paused_at_;
        ApplyStreamVolume(true);
        buffer_->Play(0, 0, platform::kPlayLooping);
    } else if (old == 0 && pause_bits_ != 0) {
        // Recorded so the resume can shift start_time_: a channel paused at 5000 ms and resumed at
        // 7000 ms has it moved by 2000.
        paused_at_ = platform::TimeMs();
        buffer_->Stop();
    }
}

void SoundStream::SetStreamVolume(int32_t volume) {
    if (volume == base_volume_) return;
    base_volume_ = volume;
    ApplyStreamVolume(true);
}

void SoundStream::SetStreamPan(int32_t pan) {
    if (pan == pan_) return;
    if (buffer_) buffer_->SetPan(pan);
    pan_ = pan;
}

void SoundStream::SetStreamMute(bool on) {
    if (on) {
        if (muted_) return;
        muted_ = true;
        // effective_volume_ is kept, so unmuting recomputes and writes the whole product again.
        SetBufferVolume(buffer_.get(), 0);
        return;
    }
    muted_ = false;
    ApplyStreamVolume(true);
}

void SoundStream::StartDuckRamp(int32_t target, int32_t from) {
    duck_target_ = target;
    duck_from_ = from;
    duck_tick_ = 0;
    duck_state_ = kDuckRampDown;
    SetStreamFastTick(true);
}

void SoundStream::ChangeHeldDuckLevel(int32_t level) {
    if (duck_level_ == level) return;
    duck_level_ = level;
    ApplyStreamVolume(true);
}

void SoundStream::StartStreamDuck(uint32_t ratio) {
    const int32_t level = DuckLevelOfRatio(ratio);
    switch (duck_state_) {
        case kDuckIdle:
            // An equal level needs no ramp, and the state stays idle.
            if (duck_level_ != level) StartDuckRamp(level, duck_level_);
            break;
        case kDuckRampDown:
            duck_target_ = level;
            break;
        case kDuckHeld:
            ChangeHeldDuckLevel(level);
            break;
        case kDuckRampBack:
            duck_target_ = level;
            duck_from_ = duck_level_;
            // If the reached level already equals the new one, it is held at once. Otherwise
            // duck_tick_ is kept: a ramp back reversed at tick 3 ends two ticks later.
            if (duck_from_ == duck_target_) {
                duck_state_ = kDuckHeld;
                duck_level_ = level;
                SetStreamFastTick(false);
                ApplyStreamVolume(true);
            } else {
                // The ramp down goes on from the tick the ramp back had reached.
                duck_state_ = kDuckRampDown;
            }
            break;
    }
}

// Changes the level of a duck already in progress without starting one; when idle the call is
// ignored. During a ramp back it moves the ramp's starting point, not its end.
void SoundStream::SetStreamDuckLevel(uint32_t ratio) {
    const int32_t level = DuckLevelOfRatio(ratio);
    switch (duck_state_) {
        case kDuckRampDown:
            duck_target_ = level;
            break;
        case kDuckHeld:
            ChangeHeldDuckLevel(level);
            break;
        case kDuckRampBack:
            duck_from_ = level;
            break;
        default:
            break;
    }
}

void SoundStream::AdvanceDuckRamp(int32_t end_state) {
    ++duck_tick_;
    if (duck_tick_ < kDuckTicks) {
        // Linear steps: going from 10000 to 5000 gives 9000, 8000, 7000 and 6000 on ticks 1 to 4,
        // and tick 5 sets 5000 and the end state.
        duck_level_ = duck_from_ + MulDiv(duck_target_ - duck_from_, duck_tick_, kDuckTicks);
        return;
    }
    duck_state_ = end_state;
    duck_level_ = duck_target_;
    SetStreamFastTick(false);
}

void SoundStream::StartRampBack() {
    duck_from_ = duck_level_;
    duck_target_ = kFullFactor;
    duck_tick_ = 0;
    duck_state_ = kDuckRampBack;
}

// Returns true on ticks where a ramp moved or turned back, so that ApplyStreamVolume recomputes
// the volume.
bool SoundStream::StepDucking(bool voice_playing) {
    switch (duck_state_) {
        case kDuckRampDown:
            // The fast tick taken for the ramp down stays for the ramp back.
            if (voice_playing) {
                AdvanceDuckRamp(kDuckHeld);
            } else {
                // A voice that ends during the ramp down turns the ramp around at once, from the
                // level reached, with no held phase.
                StartRampBack();
            }
            return true;
        case kDuckHeld:
            if (!voice_playing) {
                StartRampBack();
                // AdvanceDuckRamp gave the fast tick back on reaching the held state, so the ramp
                // back must ask for it again.
                SetStreamFastTick(true);
            }
            return false;
        case kDuckRampBack:
            AdvanceDuckRamp(kDuckIdle);
            return true;
        default:
            return false;
    }
}

bool SoundStream::StepFade(uint32_t now) {
    // Unsigned subtraction stays correct across a wrap of the millisecond clock.
    const uint32_t elapsed = now - fade_start_;
    if (fade_mode_ == kFadeIn) {
        if (elapsed < fade_length_) {
            fade_factor_ = FadeProgress(elapsed, fade_length_);
        } else {
            fade_mode_ = kFadeNone;
            fade_factor_ = kFullFactor;
            SetStreamFastTick(false);
        }
        return true;
    }
    if (fade_mode_ == kFadeOut) {
        if (elapsed < fade_length_) {
            // The mirror of the fade-in: elapsed 250 of length 1000 gives 7500.
            fade_factor_ = kFullFactor - FadeProgress(elapsed, fade_length_);
        } else {
            StopStream(0);
            fade_mode_ = kFadeNone;
            // The factor stays 0 after the stop until PlayStream sets it again.
            fade_factor_ = 0;
        }
        return true;
    }
    return false;
}

void SoundStream::UpdateStream(bool voice_playing) {
    // A paused or stopped channel skips the whole step, including ducking and fades.
    if (!playing_ || pause_bits_ != 0) return;
    const uint32_t now = platform::TimeMs();
    // Counted from Play, without the time spent paused.
    if (!source_.looping && now - start_time_ > source_.length) StopStream(0);
    bool changed = StepDucking(voice_playing);
    // StepFade runs even when ducking already changed the volume, so a fade advances on every
    // tick.
    if (StepFade(now)) changed = true;
    ApplyStreamVolume(changed);
}

void SoundStream::ApplyStreamVolume(bool changed) {
    if (changed) {
        // The result is base × duck / 10000 × fade / 10000, skipping factors at full: base 8000,
        // duck 5000 and fade 2500 give 4000, then 1000.
        int32_t effective = base_volume_;
        if (duck_level_ != kFullFactor) effective = MulDiv(effective, duck_level_, kFullFactor);
        if (fade_factor_ != kFullFactor) effective = MulDiv(effective, fade_factor_, kFullFactor);
        effective_volume_ = effective;
        if (muted_) {
            // While muted, the product is kept but not written; unmuting writes it, so nothing is
            // left pending.
            volume_pending_ = false;
            return;
        }
        volume_pending_ = !SetBufferVolume(buffer_.get(), effective_volume_);
        return;
    }
    if (!muted_ && volume_pending_) {
        if (SetBufferVolume(buffer_.get(), effective_volume_)) volume_pending_ = false;
    }
}

void SoundStream::SetStreamFastTick(bool on) {
    // Only changes are passed to events_, so repeated requests from ducking and fades count once
    // per channel.
    if (on == fast_tick_) return;
    events_.SetFastTick(on);
    fast_tick_ = on;
}

}  // namespace engine
