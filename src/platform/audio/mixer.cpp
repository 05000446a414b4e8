/*
 * Mixes every playing voice and every stream into a float accumulator, then rounds and clamps the
 * sum to 16-bit interleaved stereo. MixVoice splits a voice's 32.32 fixed-point position into runs
 * that stay inside its buffer, so MixRun never checks bounds. After each run it sets the events of
 * the byte offsets passed, then wraps or stops the voice at the buffer's end. Streams are rings
 * that Write fills and MixStream drains, and each MixerStream call takes the mixer's mutex.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/os/event.h"

namespace platform {
namespace {

// Hundredths of a decibel to a linear factor; the bottom of the range is silence.
float AttenuationFactor(int32_t centibels) {
    if (centibels <= kVolumeMin) return 0.0f;
    if (centibels >= 0) return 1.0f;
    // Each -2000 cB divides the level by ten: -600 cB gives 10^-0.3, about 0.5.
    return static_cast<float>(std::pow(10.0, centibels / 2000.0));
}

template <int Bits>
int32_t SampleAt(const uint8_t* p) {
    if constexpr (Bits == 8) {
        // Unsigned 8-bit samples centred on 128 are moved onto the 16-bit scale: 255 becomes 32512
        // and 0 becomes -32768.
        return (static_cast<int32_t>(p[0]) - 128) * 256;
    } else {
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
}

// Linear interpolation between two samples with a 16-bit fraction; a fraction of 0 gives the
// first sample exactly.
inline int32_t Interpolate(int32_t a, int32_t b, uint32_t frac16) {
    // Between 0 and 1000 with a fraction of 0x8000 this gives 500.
    return a + (((b - a) * static_cast<int32_t>(frac16)) >> 16);
}

// Mixes `count` output frames of one voice from its current position, which stays inside the
// buffer for the whole run.
template <int Bits, int Channels>
void MixRun(const MixerVoice& v, uint64_t position, StereoGain gain, float* acc, size_t count) {
    constexpr uint32_t kBytes = Bits / 8;
    const uint8_t* data = v.data.get();
    const uint32_t align = v.format.block_align;
    const uint32_t last = v.frames - 1;
    for (size_t i = 0; i < count; ++i) {
        // The high 32 bits are the frame and bits 16 to 31 the fraction used: position
        // 0x2_8000_0000 is frame 2, fraction 0x8000.
        const uint32_t frame = static_cast<uint32_t>(position >> 32);
        const uint32_t frac = static_cast<uint32_t>(position >> 16) & 0xFFFF;
        // The frame after the last is the first again for a looping buffer; a one-shot holds
        // its last sample.
        const uint32_t next = frame < last ? frame + 1 : (v.looping ? 0 : last);
        const uint8_t* a = data + static_cast<size_t>(frame) * align;
        const uint8_t* b = data + static_cast<size_t>(next) * align;
        int32_t left = SampleAt<Bits>(a);
        // A mono source feeds the same sample to both sides.
        int32_t right = Channels == 2 ? SampleAt<Bits>(a + kBytes) : left;
        if (frac != 0) {
            left = Interpolate(left, SampleAt<Bits>(b), frac);
            right = Channels == 2 ? Interpolate(right, SampleAt<Bits>(b + kBytes), frac) : left;
        }
        acc[2 * i] += static_cast<float>(left) * gain.left;
        acc[2 * i + 1] += static_cast<float>(right) * gain.right;
        position += v.step;
    }
}

void MixRunFor(const MixerVoice& v, uint64_t position, StereoGain gain, float* acc, size_t count) {
    const bool stereo = v.format.channels == 2;
    // Any width other than 8 bits is read as 16-bit, and any channel count other than 2 as mono.
    if (v.format.bits_per_sample == 8) {
        stereo ? MixRun<8, 2>(v, position, gain, acc, count)
               : MixRun<8, 1>(v, position, gain, acc, count);
    } else {
        stereo ? MixRun<16, 2>(v, position, gain, acc, count)
               : MixRun<16, 1>(v, position, gain, acc, count);
    }
}

// Sets the events of the offsets the play cursor passed while moving from byte `from` to byte
// `to` (from < offset <= to), in the order the notifications were given.
void SignalCrossed(const MixerVoice& v, uint64_t from, uint64_t to) {
    for (const NotifyPosition& n : v.notify) {
        // The stop offset fires only through SignalOffset when a one-shot ends.
        if (n.offset == kNotifyOffsetStop) continue;
        if (from < n.offset && n.offset <= to) n.event->Set();
    }
}

void SignalOffset(const MixerVoice& v, uint32_t offset) {
    for (const NotifyPosition& n : v.notify) {
        // This matches exactly, unlike SignalCrossed, whose range excludes its start and so would
        // miss offset 0 at a wrap.
        if (n.offset == offset) n.event->Set();
    }
}

}  // namespace

StereoGain GainOf(int32_t volume, int32_t pan) {
    const float level = AttenuationFactor(volume);
    StereoGain gain{level, level};
    // A pan to one side attenuates the other side by its amount.
    if (pan > 0) gain.left *= AttenuationFactor(-pan);
    if (pan < 0) gain.right *= AttenuationFactor(pan);
    return gain;
}

void Mixer::Add(MixerVoice* voice) {
    std::lock_guard lock(mutex_);
    voices_.push_back(voice);
}

void Mixer::Remove(MixerVoice* voice) {
    std::lock_guard lock(mutex_);
    // This removes every copy of the pointer; the mixer never owns a voice.
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void Mixer::Render(int16_t* out, size_t frames) {
    std::lock_guard lock(mutex_);
    // Sums build in floats from zero, so output stays silent when nothing plays and loud sums clip
    // only once, at the clamp.
    scratch_.assign(frames * kOutputChannels, 0.0f);
    for (MixerVoice* voice : voices_) {
        if (voice->playing) MixVoice(*voice, scratch_.data(), frames);
    }
    for (MixerStream* stream : streams_) MixStream(*stream, scratch_.data(), frames);
    for (size_t i = 0; i < frames * kOutputChannels; ++i) {
        const float s = std::nearbyint(scratch_[i]);
        out[i] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
    }
}

void Mixer::MixVoice(MixerVoice& v, float* acc, size_t frames) {
    const StereoGain gain = GainOf(v.volume, v.pan);
    // This is the buffer's end in the same 32.32 units as position.
    const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
    size_t done = 0;
    while (done < frames && v.playing) {
        // This is the number of output frames before the position reaches the end, rounded up.
        // With 100 frames, position 98.0 and a step of 0.5, it is 4, so the run ends exactly at
        // the end.
        const uint64_t left_in_buffer = (end - v.position + v.step - 1) / v.step;
        const size_t run = static_cast<size_t>(std::min<uint64_t>(frames - done, left_in_buffer));
        const uint64_t from_byte = (v.position >> 32) * v.format.block_align;
        MixRunFor(v, v.position, gain, acc + 2 * done, run);
        v.position += v.step * run;
        done += run;
        if (v.position < end) {
            SignalCrossed(v, from_byte, (v.position >> 32) * v.format.block_align);
            continue;
        }
        // The cursor reached the end of the buffer: everything up to its size was passed.
        SignalCrossed(v, from_byte, v.bytes);
        if (v.looping) {
            // The wrap keeps the overshoot, so a loop does not lose a fraction of a frame.
            v.position %= end;
            SignalOffset(v, 0);
            SignalCrossed(v, 0, (v.position >> 32) * v.format.block_align);
        } else {
            // The voice is rewound, and the loop ends because playing is now false; the rest of
            // this render gets nothing from it.
            v.playing = false;
            v.position = 0;
            SignalOffset(v, kNotifyOffsetStop);
        }
    }
}

void Mixer::MixStream(MixerStream& s, float* acc, size_t frames) {
    if (!s.running_) {
        // A ring smaller than the prebuffer starts once it is full, rather than never.
        if (s.queued_ < std::min(kStreamPrebufferFrames, s.capacity_)) return;
        s.running_ = true;
    }
    const StereoGain gain = GainOf(s.volume_, 0);
    const size_t count = std::min(frames, s.queued_);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 * ((s.read_ + i) % s.capacity_);
        acc[2 * i] += static_cast<float>(s.ring_[at]) * gain.left;
        acc[2 * i + 1] += static_cast<float>(s.ring_[at + 1]) * gain.right;
    }
    s.read_ = (s.read_ + count) % s.capacity_;
    s.queued_ -= count;
    // A shortfall means the ring is now empty.
    if (count < frames) s.running_ = false;  // ran dry: gather again before going on
}

// The capacity is at least 1, so the modulo on it never divides by zero; the ring holds two
// samples per frame.
MixerStream::MixerStream(std::shared_ptr<Mixer> mixer, size_t capacity_frames)
    : mixer_(std::move(mixer)),
      ring_(2 * std::max<size_t>(capacity_frames, 1)),
      capacity_(std::max<size_t>(capacity_frames, 1)) {
    std::lock_guard lock(mixer_->mutex_);
    mixer_->streams_.push_back(this);
}

MixerStream::~MixerStream() {
    // Removing the stream under the mixer's mutex means no Render can be reading it once the
    // destructor returns.
    std::lock_guard lock(mixer_->mutex_);
    auto& streams = mixer_->streams_;
    streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
}

size_t MixerStream::Write(const int16_t* frames, size_t count) {
    std::lock_guard lock(mixer_->mutex_);
    // Only free slots are taken. With capacity 8, read_ 6 and queued_ 3, writing starts at slot 1
    // with room for 5.
    const size_t taken = std::min(count, capacity_ - queued_);
    size_t at = (read_ + queued_) % capacity_;
    for (size_t i = 0; i < taken; ++i) {
        ring_[2 * at] = frames[2 * i];
        ring_[2 * at + 1] = frames[2 * i + 1];
        at = at + 1 == capacity_ ? 0 : at + 1;
    }
    queued_ += taken;
    return taken;
}

void MixerStream::Clear() {
    std::lock_guard lock(mixer_->mutex_);
    read_ = 0;
    queued_ = 0;
    // Clearing also stops the stream, so it gathers the prebuffer again before playing.
    running_ = false;
}

void MixerStream::SetVolume(int32_t centibels) {
    std::lock_guard lock(mixer_->mutex_);
    volume_ = std::clamp(centibels, kVolumeMin, kVolumeMax);
}

int32_t MixerStream::Volume() {
    std::lock_guard lock(mixer_->mutex_);
    return volume_;
}

size_t MixerStream::QueuedFrames() {
    std::lock_guard lock(mixer_->mutex_);
    return queued_;
}

}  // namespace platform
