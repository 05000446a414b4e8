// The software mixer behind the sound buffers: every playing buffer is resampled to the
// 44,100 Hz stereo output, scaled by its volume and pan, and summed.
//
// One mutex guards the list of buffers and the play state of each. An output calls Render from
// its own thread; the sound thread changes the play state through SoundBuffer. Buffer memory is
// written through Lock/Unlock without the mutex, into bytes that are not being played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/wave_format.h"

namespace platform {

class Event;

struct NotifyPosition {
    uint32_t offset = 0;  // byte offset, or kNotifyOffsetStop
    Event* event = nullptr;
};

// The state of one secondary buffer as the mixer sees it.
struct MixerVoice {
    WaveFormat format;
    uint32_t flags = 0;
    uint32_t bytes = 0;   // size of the buffer memory
    uint32_t frames = 0;  // whole frames in it
    std::unique_ptr<uint8_t[]> data;
    // Play position in source frames, 32.32 fixed point, and its step per output frame.
    uint64_t position = 0;
    uint64_t step = 0;
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    std::vector<NotifyPosition> notify;
};

// Left and right gain of a volume and pan in hundredths of a decibel.
struct StereoGain {
    float left = 1.0f;
    float right = 1.0f;
};
StereoGain GainOf(int32_t volume, int32_t pan);

class Mixer {
public:
    // Mixes the playing buffers into frames interleaved stereo frames (the memory is
    // overwritten, silence when nothing plays), advancing them and setting the events of the
    // positions they pass.
    void Render(int16_t* out, size_t frames);

    void Add(MixerVoice* voice);
    void Remove(MixerVoice* voice);
    std::mutex& Mutex() { return mutex_; }

private:
    void MixVoice(MixerVoice& voice, float* acc, size_t frames);

    std::mutex mutex_;
    std::vector<MixerVoice*> voices_;
    std::vector<float> scratch_;
};

}  // namespace platform
