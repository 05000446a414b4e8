// Where the mixer's sound goes: the sound card through SDL, a silent output that runs in real
// time when no device opens, or a capture output that tests advance by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/mixer.h"

namespace platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling sound from the mixer; false when the output cannot run.
    virtual bool Start(std::shared_ptr<Mixer> mixer) = 0;
    // Stops pulling; after it returns the mixer is no longer called.
    virtual void Stop() = 0;
    // True once the device went away (unplugged, or the sound server ended).
    virtual bool IsLost() const { return false; }
    // True for an output that plays nothing.
    virtual bool IsSilent() const { return false; }
};

// The sound card through SDL's default device at 44,100 Hz, 16-bit stereo.
std::unique_ptr<AudioOutput> MakeSdlAudioOutput();
// Advances the mixer in real time and discards what it mixes, so that everything that waits
// for play positions behaves as with a device.
std::unique_ptr<AudioOutput> MakeSilentAudioOutput();

// Nothing advances until the test renders.
class CaptureAudioOutput : public AudioOutput {
public:
    bool Start(std::shared_ptr<Mixer> mixer) override;
    void Stop() override;
    bool IsLost() const override { return lost_; }

    // Mixes the next `frames` frames and returns them, interleaved left then right.
    std::vector<int16_t> Render(size_t frames);
    // Makes the output report itself lost, as a removed device does.
    void SetLost(bool lost) { lost_ = lost; }

private:
    std::mutex mutex_;
    std::shared_ptr<Mixer> mixer_;
    bool lost_ = false;
};

// The output a new sound device uses: SDL when a device opens, else the silent output. Tests
// replace it (an empty function restores the default).
using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
void SetAudioOutputFactoryForTesting(AudioOutputFactory factory);
// Starts an output from the current factory on the mixer; never fails for lack of a device.
std::unique_ptr<AudioOutput> StartDefaultAudioOutput(const std::shared_ptr<Mixer>& mixer);

}  // namespace platform
