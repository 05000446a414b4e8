/*
 * Implements the sound device, its primary buffer and its secondary buffers on top of a shared
 * Mixer that an AudioOutput renders from. Each SoundBuffer owns one MixerVoice and registers it
 * with the mixer for its whole life; every method that reads or changes voice state the mixer also
 * reads takes the mixer's mutex first. Positions are kept as 32.32 fixed-point frame counts, so a
 * voice's step says how far it advances per output frame. PrimaryBuffer only records a format and
 * forwards loss checks and restores to its SoundDevice, which swaps outputs while keeping the same
 * mixer.
 */
#include "platform/audio/sound_device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/os/event.h"

namespace platform {
namespace {

// Only plain PCM with one or two channels, 8 or 16 bits and a rate in the allowed range passes,
// and the block size must match exactly: stereo 16-bit needs block_align 4, mono 8-bit needs 1.
bool IsPlayableFormat(const WaveFormat& f) {
    if (f.format_tag != kWaveFormatPcm) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bits_per_sample != 8 && f.bits_per_sample != 16) return false;
    if (f.samples_per_sec < kBufferRateMin || f.samples_per_sec > kBufferRateMax) return false;
    return f.block_align == f.channels * f.bits_per_sample / 8;
}

// 8-bit PCM is unsigned: its silence is 0x80.
uint8_t SilenceByte(const WaveFormat& f) {
    return f.bits_per_sample == 8 ? 0x80 : 0x00;
}

}  // namespace

// Derives the block and byte rate from the other fields: 2 channels, 44,100 Hz, 16 bits give
// block_align 4 and avg_bytes_per_sec 176,400.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t samples_per_sec, uint16_t bits_per_sample) {
    WaveFormat f;
    f.format_tag = kWaveFormatPcm;
    f.channels = channels;
    f.samples_per_sec = samples_per_sec;
    f.block_align = static_cast<uint16_t>(channels * bits_per_sample / 8);
    f.avg_bytes_per_sec = samples_per_sec * f.block_align;
    f.bits_per_sample = bits_per_sample;
    return f;
}

WaveFormat MakePcm16Format(uint16_t channels, uint32_t samples_per_sec) {
    return MakePcmFormat(channels, samples_per_sec, 16);
}

// ---- SoundBuffer -------------------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, std::unique_ptr<MixerVoice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {
    // The voice joins the mixer at once but stays silent until Play sets it playing.
    mixer_->Add(voice_.get());
}

SoundBuffer::~SoundBuffer() {
    // Removal from the mixer is what the header's promise rests on: after this no render touches
    // the voice's memory or events.
    mixer_->Remove(voice_.get());
}

int32_t SoundBuffer::SetNotificationPositions(std::span<const NotifyPosition> positions) {
    // Every entry is checked before the lock is taken, so one bad entry leaves the previous set in
    // place.
    if (!(voice_->flags & kBufferCapsCtrlPositionNotify)) return kSoundControlUnavailable;
    for (const NotifyPosition& p : positions) {
        if (p.event == nullptr) return kSoundInvalidParam;
        // Offsets must fall inside the buffer; only the stop sentinel may lie outside it.
        if (p.offset != kNotifyOffsetStop && p.offset >= voice_->bytes) return kSoundInvalidParam;
    }
    std::lock_guard lock(mixer_->Mutex());
    // The playing check runs under the lock so the mixer cannot be reading the list while it is
    // replaced.
    if (voice_->playing) return kSoundInvalidCall;
    voice_->notify.assign(positions.begin(), positions.end());
    return kSoundOk;
}

int32_t SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2,
                          uint32_t* n2, uint32_t /*flags*/) {
    const uint32_t size = voice_->bytes;
    if (p1 == nullptr || n1 == nullptr) return kSoundInvalidParam;
    // Asking for the whole buffer is allowed, but an offset at or past the end or a zero length is
    // not.
    if (offset >= size || bytes == 0 || bytes > size) return kSoundInvalidParam;
    uint8_t* data = voice_->data.get();
    // Example: a 1,000-byte buffer locked at offset 900 for 300 bytes gives 100 bytes at 900 in p1
    // and 200 bytes from the start in p2.
    const uint32_t first = std::min(bytes, size - offset);
    *p1 = data + offset;
    *n1 = first;
    const uint32_t rest = bytes - first;
    // A wrapping region needs both second-region pointers; when it does not wrap, either may be
    // null and, if given, p2 becomes null and n2 zero.
    if (rest != 0 && (p2 == nullptr || n2 == nullptr)) return kSoundInvalidParam;
    if (p2 != nullptr) *p2 = rest != 0 ? data : nullptr;
    if (n2 != nullptr) *n2 = rest;
    return kSoundOk;
}

int32_t SoundBuffer::Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2) {
    // The memory is the mixer's own; writes are visible once Unlock returns because the
    // mixer reads the buffer under the mutex that this call takes.
    uint8_t* begin = voice_->data.get();
    uint8_t* end = begin + voice_->bytes;
    // A null pointer passes only with length zero, and a region may end exactly at the end of the
    // buffer but not past it.
    auto inside = [&](void* p, uint32_t n) {
        if (p == nullptr) return n == 0;
        uint8_t* b = static_cast<uint8_t*>(p);
        return b >= begin && b <= end && n <= static_cast<uint32_t>(end - b);
    };
    if (!inside(p1, n1) || !inside(p2, n2)) return kSoundInvalidParam;
    std::lock_guard lock(mixer_->Mutex());
    return kSoundOk;
}

int32_t SoundBuffer::Play(uint32_t /*reserved1*/, uint32_t /*priority*/, uint32_t flags) {
    std::lock_guard lock(mixer_->Mutex());
    // The looping flag is rewritten on every call, so calling Play again without kPlayLooping
    // turns looping off.
    voice_->looping = (flags & kPlayLooping) != 0;
    voice_->playing = true;
    return kSoundOk;
}

int32_t SoundBuffer::Stop() {
    std::lock_guard lock(mixer_->Mutex());
    // Stop events are set only on a playing-to-stopped change; a second Stop sets nothing.
    if (!voice_->playing) return kSoundOk;
    voice_->playing = false;
    for (const NotifyPosition& n : voice_->notify) {
        if (n.offset == kNotifyOffsetStop) n.event->Set();
    }
    return kSoundOk;
}

int32_t SoundBuffer::SetCurrentPosition(uint32_t position) {
    if (position >= voice_->bytes) return kSoundInvalidParam;
    std::lock_guard lock(mixer_->Mutex());
    // Block-aligned; the jump passes no notification.
    uint32_t frame = position / voice_->format.block_align;
    // Rounding down to a whole frame can still land on the last frame when the buffer ends with a
    // partial block, so it is clamped there.
    if (frame >= voice_->frames) frame = voice_->frames - 1;
    voice_->position = static_cast<uint64_t>(frame) << 32;
    return kSoundOk;
}

int32_t SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard lock(mixer_->Mutex());
    // Only the whole-frame part of the 32.32 position counts: frame 10 of a stereo 16-bit buffer
    // reads back as byte 40.
    const uint32_t cursor =
        static_cast<uint32_t>(voice_->position >> 32) * voice_->format.block_align;
    if (play != nullptr) *play = cursor;
    if (write != nullptr) *write = cursor;
    return kSoundOk;
}

int32_t SoundBuffer::GetStatus(uint32_t* status) {
    if (status == nullptr) return kSoundInvalidParam;
    std::lock_guard lock(mixer_->Mutex());
    *status = 0;
    // The looping bit is reported only while the buffer is playing.
    if (voice_->playing) *status |= kStatusPlaying | (voice_->looping ? kStatusLooping : 0);
    return kSoundOk;
}

int32_t SoundBuffer::SetVolume(int32_t centibels) {
    if (!(voice_->flags & kBufferCapsCtrlVolume)) return kSoundControlUnavailable;
    // The range check comes after the capability check, so a buffer without volume control reports
    // that first whatever value is passed.
    if (centibels < kVolumeMin || centibels > kVolumeMax) return kSoundInvalidParam;
    std::lock_guard lock(mixer_->Mutex());
    voice_->volume = centibels;
    return kSoundOk;
}

int32_t SoundBuffer::GetVolume(int32_t* centibels) {
    if (!(voice_->flags & kBufferCapsCtrlVolume)) return kSoundControlUnavailable;
    if (centibels == nullptr) return kSoundInvalidParam;
    std::lock_guard lock(mixer_->Mutex());
    *centibels = voice_->volume;
    return kSoundOk;
}

int32_t SoundBuffer::SetPan(int32_t pan) {
    if (!(voice_->flags & kBufferCapsCtrlPan)) return kSoundControlUnavailable;
    if (pan < kPanLeft || pan > kPanRight) return kSoundInvalidParam;
    std::lock_guard lock(mixer_->Mutex());
    voice_->pan = pan;
    return kSoundOk;
}

int32_t SoundBuffer::GetPan(int32_t* pan) {
    if (!(voice_->flags & kBufferCapsCtrlPan)) return kSoundControlUnavailable;
    if (pan == nullptr) return kSoundInvalidParam;
    std::lock_guard lock(mixer_->Mutex());
    *pan = voice_->pan;
    return kSoundOk;
}

// ---- PrimaryBuffer -----------------------------------------------------------------------

int32_t PrimaryBuffer::SetFormat(const WaveFormat& format) {
    // Only the tag, channel count and block size are checked; the format is stored and read back
    // by GetFormat.
    if (format.format_tag != kWaveFormatPcm || format.channels == 0 || format.block_align == 0)
        return kSoundInvalidParam;
    format_ = format;
    return kSoundOk;
}

int32_t PrimaryBuffer::GetFormat(WaveFormat* format) {
    if (format == nullptr) return kSoundInvalidParam;
    *format = format_;
    return kSoundOk;
}

int32_t PrimaryBuffer::GetStatus(uint32_t* status) {
    if (status == nullptr) return kSoundInvalidParam;
    *status = device_->IsOutputLost() ? kStatusBufferLost : 0;
    return kSoundOk;
}

int32_t PrimaryBuffer::Restore() {
    return device_->RestoreOutput() ? kSoundOk : kSoundGeneric;
}

// ---- SoundDevice -------------------------------------------------------------------------

SoundDevice::SoundDevice(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}

int32_t SoundDevice::Create(std::unique_ptr<SoundDevice>* out) {
    if (out == nullptr) return kSoundInvalidParam;
    // The device starts with no output so its mixer exists before the default output is started on
    // it.
    std::unique_ptr<SoundDevice> device(new SoundDevice(nullptr));
    device->output_ = StartDefaultAudioOutput(device->mixer_);
    *out = std::move(device);
    return kSoundOk;
}

std::unique_ptr<SoundDevice> SoundDevice::CreateWithOutput(std::unique_ptr<AudioOutput> output) {
    std::unique_ptr<SoundDevice> device(new SoundDevice(std::move(output)));
    // When the given output will not start, the device falls back to a silent output so it still
    // has one; that output's Start result is not checked.
    if (!device->output_->Start(device->mixer_)) {
        device->output_ = MakeSilentAudioOutput();
        device->output_->Start(device->mixer_);
    }
    return device;
}

SoundDevice::~SoundDevice() {
    // Stopping the output ends its rendering of the mixer before the device and its mixer
    // reference go away.
    if (output_) output_->Stop();
}

int32_t SoundDevice::SetCooperativeLevel(uint32_t level) {
    cooperative_level_ = level;
    return kSoundOk;
}

int32_t SoundDevice::CreatePrimaryBuffer(std::unique_ptr<PrimaryBuffer>* out) {
    if (out == nullptr) return kSoundInvalidParam;
    *out = std::make_unique<PrimaryBuffer>(this);
    return kSoundOk;
}

int32_t SoundDevice::CreateSoundBuffer(uint32_t flags, uint32_t bytes, const WaveFormat& format,
                                       std::unique_ptr<SoundBuffer>* out) {
    // The primary buffer comes from CreatePrimaryBuffer, so the primary flag is refused here.
    if (out == nullptr || (flags & kBufferCapsPrimary)) return kSoundInvalidParam;
    if (bytes < kBufferBytesMin || bytes > kBufferBytesMax) return kSoundInvalidParam;
    if (!IsPlayableFormat(format)) return kSoundInvalidParam;
    auto voice = std::make_unique<MixerVoice>();
    // The nothrow form lets a failed allocation come back as kSoundOutOfMemory rather than an
    // exception.
    voice->data.reset(new (std::nothrow) uint8_t[bytes]);
    if (!voice->data) return kSoundOutOfMemory;
    // Filling with the format's silence byte makes an unwritten buffer play as silence for both
    // 8-bit and 16-bit data.
    std::memset(voice->data.get(), SilenceByte(format), bytes);
    voice->format = format;
    voice->flags = flags;
    voice->bytes = bytes;
    // A trailing partial block is not counted: 1,001 bytes of stereo 16-bit make 250 frames.
    voice->frames = bytes / format.block_align;
    // The step is the source rate over the output rate in 32.32 fixed point: a 22,050 Hz buffer on
    // the 44,100 Hz output gets 2^31, half a frame per output frame.
    voice->step = (static_cast<uint64_t>(format.samples_per_sec) << 32) / kOutputRate;
    *out = std::make_unique<SoundBuffer>(mixer_, std::move(voice));
    return kSoundOk;
}

bool SoundDevice::IsOutputLost() const {
    return output_->IsLost();
}

bool SoundDevice::IsSilent() const {
    return output_->IsSilent();
}

bool SoundDevice::RestoreOutput() {
    // An output that is still present is left alone; a lost one is stopped and replaced on the
    // same mixer, so existing buffers keep playing through the new output. Both paths return true.
    if (!output_->IsLost()) return true;
    output_->Stop();
    output_ = StartDefaultAudioOutput(mixer_);
    return true;
}

}  // namespace platform
