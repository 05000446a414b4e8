// The software mixer behind the sound buffers: every playing buffer is resampled to the
// 44,100 Hz stereo output, scaled by its volume and pan, and summed.
//
// One mutex guards the list of buffers and the play state of each. An output calls Render from
// its own thread; the sound thread changes the play state through SoundBuffer. Buffer memory is
// written through Lock/Unlock without the mutex, into bytes that are not being played.
//
// Beside the buffers, streams (MixerStream) carry sound that another part of the program
// decodes as it plays (a movie's sound): they join the same output, so there is one device,
// one volume scale and one recording of everything the program plays.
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

class MixerStream;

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
    friend class MixerStream;

    void MixVoice(MixerVoice& voice, float* acc, size_t frames);
    void MixStream(MixerStream& stream, float* acc, size_t frames);

    std::mutex mutex_;
    std::vector<MixerVoice*> voices_;
    std::vector<MixerStream*> streams_;
    std::vector<float> scratch_;
};

// Sound fed while it plays: a producer on any thread appends 44,100 Hz 16-bit stereo frames,
// and the mixer plays them in order at the stream's volume. A stream that runs dry plays
// silence and starts again only once it holds kStreamPrebufferFrames, so that a producer that
// delivers in real time does not make every block of the output a gap.
constexpr size_t kStreamPrebufferFrames = kOutputRate / 10;

class MixerStream {
public:
    // A stream of the given capacity, joined to the mixer.
    MixerStream(std::shared_ptr<Mixer> mixer, size_t capacity_frames);
    // Taken out of the mixer: once the destructor returns the mixer no longer reads it.
    ~MixerStream();
    MixerStream(const MixerStream&) = delete;
    MixerStream& operator=(const MixerStream&) = delete;

    // Appends interleaved stereo frames; what does not fit is dropped. Returns the frames taken.
    size_t Write(const int16_t* frames, size_t count);
    // Drops every frame not yet played (a jump in the sound).
    void Clear();
    // Volume in hundredths of a decibel, clamped to kVolumeMin..kVolumeMax.
    void SetVolume(int32_t centibels);
    int32_t Volume();
    size_t QueuedFrames();

private:
    friend class Mixer;

    std::shared_ptr<Mixer> mixer_;
    // A ring of frames: read_ is where the next played frame lies, queued_ how many follow.
    std::vector<int16_t> ring_;
    size_t capacity_ = 0;
    size_t read_ = 0;
    size_t queued_ = 0;
    bool running_ = false;  // false until the first frames were gathered, and after a gap
    int32_t volume_ = 0;
};

}  // namespace platform
