/*
 * Drives the sound thread's work by hand: the constructor routes the thread's device to a capture
 * output, Render pulls samples from it while moving the fake clock and serving refills, and Run
 * repeats that in tick-sized steps with the periodic step after each one.
 */
#include "support/sound_thread_rig.h"

#include <algorithm>

#include "gamefiles/program_folder.h"
#include "platform/os/event.h"
#include "sound/stream_source.h"
#include "support/wav_writer.h"

namespace testsupport {
namespace {

// A message the thread takes and ignores: it ends the wait once the refills are served.
constexpr uint32_t kIgnoredMessage = 0x50C;
constexpr size_t kFramesPerSecond = 44100;

}  // namespace

SoundThreadRig::SoundThreadRig(uint32_t clock_start) : clock(clock_start) {
    answers.bgm_loaded = platform::CreateNamedEvent("");
    answers.se_loaded = platform::CreateNamedEvent("");
    answers.lv_started = platform::CreateNamedEvent("");
    answers.info = platform::CreateNamedEvent("");
    // The factory is installed before the thread is built and set up, and keeps a raw pointer to
    // the capture output, which the device owns, for Render to pull from.
    engine::SetSoundDeviceFactoryForTesting([this](std::unique_ptr<platform::SoundDevice>* out) {
        auto output = std::make_unique<platform::CaptureAudioOutput>();
        capture_ = output.get();
        *out = platform::SoundDevice::CreateWithOutput(std::move(output));
        return platform::kSoundOk;
    });
    thread = std::make_unique<engine::SoundThread>(&queue, answers, nullptr);
    setup_code = thread->SetUp();
}

SoundThreadRig::~SoundThreadRig() {
    // The thread goes first, while the device factory and BGM ini text it may use are still in
    // place.
    thread.reset();
    engine::SetSoundDeviceFactoryForTesting(nullptr);
    engine::SetBgmIniText(nullptr);
}

void SoundThreadRig::AddFile(const std::string& relative, std::vector<uint8_t> bytes) {
    // Files match by exact name, so the key carries the program folder ahead of the relative path.
    files.Add(std::string(engine::g_szProgramFolder) + relative, std::move(bytes));
}

void SoundThreadRig::SetBgmIni(const std::string& text) {
    engine::SetBgmIniText(std::make_shared<const std::string>(text));
}

void SoundThreadRig::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    thread->HandleMessage({message, wParam, lParam});
}

void SoundThreadRig::SendName(uint32_t message, const char* name, intptr_t lParam) {
    Send(message, engine::NewSoundName(name), lParam);
}

void SoundThreadRig::ServeRefills() {
    // The posted message gives Wait something to end on once fired refills are served; only a
    // result of 1 drains the queue, taking that message back out.
    queue.Post(kIgnoredMessage, 0, 0);
    if (thread->Wait() == 1) thread->DrainMessages();
}

std::vector<int16_t> SoundThreadRig::Render(size_t frames) {
    std::vector<int16_t> out;
    out.reserve(frames * 2);
    while (frames > 0) {
        // Chunks are at most half a second, 22050 frames, and each one is followed by a refill
        // pass.
        const size_t n = std::min(frames, kFramesPerSecond / 2);
        const std::vector<int16_t> part = capture_->Render(n);
        out.insert(out.end(), part.begin(), part.end());
        // The clock follows the sound to the millisecond.
        const uint64_t before = frames_rendered_ * 1000 / kFramesPerSecond;
        frames_rendered_ += n;
        clock->Advance(static_cast<uint32_t>(frames_rendered_ * 1000 / kFramesPerSecond - before));
        ServeRefills();
        frames -= n;
    }
    return out;
}

std::vector<int16_t> SoundThreadRig::Run(uint32_t ms) {
    std::vector<int16_t> out;
    for (uint32_t done = 0; done < ms;) {
        // Each step is the thread's wait timeout or the time left, whichever is less; a 10 ms step
        // renders 441 frames.
        const uint32_t step = std::min(thread->Events().WaitTimeoutMs(), ms - done);
        const std::vector<int16_t> part = Render(step * kFramesPerSecond / 1000);
        out.insert(out.end(), part.begin(), part.end());
        Tick();
        done += step;
    }
    return out;
}

std::vector<uint8_t> Wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    return PcmWav(channels, rate, 16, SampleBytes(samples));
}

std::vector<int16_t> Level(size_t frames, int channels, int16_t value) {
    // 3 frames of 2 channels give 6 equal samples.
    return std::vector<int16_t>(frames * static_cast<size_t>(channels), value);
}

}  // namespace testsupport
