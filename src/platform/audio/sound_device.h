// Sound buffers in the shape the sound thread drives them: a device that creates a primary
// buffer and secondary buffers, each secondary buffer with its own PCM format, memory locked
// for writing in one or two regions, play with or without looping, volume and pan in
// hundredths of a decibel, and events set as the play cursor passes given offsets.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/audio/wave_format.h"

namespace platform {

class SoundBuffer {
public:
    SoundBuffer(std::shared_ptr<Mixer> mixer, std::unique_ptr<MixerVoice> voice);
    // Releasing a buffer takes it out of the mixer: once the destructor returns, nothing
    // touches the buffer or its events any more.
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Events set when the cursor passes each offset, or when the buffer stops
    // (kNotifyOffsetStop). Refused while playing, for a null event or an offset outside the
    // buffer; a new call replaces the old set.
    int32_t SetNotificationPositions(std::span<const NotifyPosition> positions);
    // Gives the bytes [offset, offset + bytes) of the buffer: the part up to the end in
    // (*p1, *n1) and the rest from the start in (*p2, *n2) when it wraps.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2,
                 uint32_t flags);
    int32_t Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2);
    // Starts playing from the cursor; on a playing buffer only the looping flag changes.
    int32_t Play(uint32_t reserved1, uint32_t priority, uint32_t flags);
    // Stops and keeps the cursor where it is; the stop events are set.
    int32_t Stop();
    int32_t SetCurrentPosition(uint32_t position);
    // The play cursor; the write cursor is the same here.
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    int32_t GetStatus(uint32_t* status);
    int32_t SetVolume(int32_t centibels);
    int32_t GetVolume(int32_t* centibels);
    int32_t SetPan(int32_t pan);
    int32_t GetPan(int32_t* pan);

private:
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<MixerVoice> voice_;
};

class SoundDevice;

class PrimaryBuffer {
public:
    explicit PrimaryBuffer(SoundDevice* device) : device_(device) {}
    // The format is recorded; the mixer's output is always 44,100 Hz 16-bit stereo.
    int32_t SetFormat(const WaveFormat& format);
    int32_t GetFormat(WaveFormat* format);
    // kStatusBufferLost once the output device went away.
    int32_t GetStatus(uint32_t* status);
    // Opens the default output again (the silent one when no device opens).
    int32_t Restore();

private:
    SoundDevice* device_;
    WaveFormat format_ = MakePcm16Format(2, kOutputRate);
};

class SoundDevice {
public:
    // A device on the default output; without a sound card it runs on the silent output, so
    // creation does not fail for lack of hardware.
    static int32_t Create(std::unique_ptr<SoundDevice>* out);
    // A device on the given output (tests pass a capture output).
    static std::unique_ptr<SoundDevice> CreateWithOutput(std::unique_ptr<AudioOutput> output);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Accepted and kept: the mixer shares its output with nobody.
    int32_t SetCooperativeLevel(uint32_t level);
    int32_t CreatePrimaryBuffer(std::unique_ptr<PrimaryBuffer>* out);
    // A secondary buffer of `bytes` bytes, PCM 8 or 16 bits, one or two channels, any rate
    // from 100 to 200,000 Hz; its memory starts silent.
    int32_t CreateSoundBuffer(uint32_t flags, uint32_t bytes, const WaveFormat& format,
                              std::unique_ptr<SoundBuffer>* out);

    bool IsOutputLost() const;
    bool IsSilent() const;
    bool RestoreOutput();
    // The mixer behind the device's buffers, for sound fed from elsewhere (MixerStream) to
    // join the same output.
    std::shared_ptr<Mixer> OutputMixer() const { return mixer_; }

private:
    explicit SoundDevice(std::unique_ptr<AudioOutput> output);

    std::shared_ptr<Mixer> mixer_ = std::make_shared<Mixer>();
    std::unique_ptr<AudioOutput> output_;
    uint32_t cooperative_level_ = 0;
};

}  // namespace platform
