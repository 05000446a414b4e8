// The sound thread's state driven by hand on the test's own thread: its device on the capture
// output, its files in memory, the engine clock faked. Rendering moves the clock with the
// sound and serves the refills the buffers asked for, as the thread's wait would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/os/fake_clock.h"
#include "platform/os/message_queue.h"
#include "sound/sound_thread.h"
#include "support/sound_memory_files.h"

namespace testsupport {

class SoundThreadRig {
public:
    // The clock starts near the wrap of its 32-bit count. The thread is set up at once.
    explicit SoundThreadRig(uint32_t clock_start = 0xFFFFF000u);
    ~SoundThreadRig();

    SoundMemoryFiles files;
    platform::ScopedFakeClock clock;
    engine::SoundAnswerEvents answers;
    platform::MessageQueue queue;
    std::unique_ptr<engine::SoundThread> thread;
    uint32_t setup_code = 0;

    // Adds a file of the program folder ("bgm\\a.ogg").
    void AddFile(const std::string& relative, std::vector<uint8_t> bytes);
    void SetBgmIni(const std::string& text);

    // Handles one request as the thread would take it from its queue.
    void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // The same for the load requests, whose names the message owns.
    void SendName(uint32_t message, const char* name, intptr_t lParam);
    // Renders frames of output (interleaved stereo), moving the clock with them and serving
    // refills after every second of sound.
    std::vector<int16_t> Render(size_t frames);
    // Lets ms pass in steps of the thread's tick: sound rendered, refills served, the
    // periodic step run after each step. The sound is returned.
    std::vector<int16_t> Run(uint32_t ms);
    // Serves the refills whose notifications fired.
    void ServeRefills();
    void Tick() { thread->PeriodicStep(); }

private:
    platform::CaptureAudioOutput* capture_ = nullptr;
    uint64_t frames_rendered_ = 0;
};

// A WAV file of 16-bit samples (channels interleaved).
std::vector<uint8_t> Wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);
// Frames of a constant level in every channel.
std::vector<int16_t> Level(size_t frames, int channels, int16_t value);

}  // namespace testsupport
