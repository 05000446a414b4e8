/*
 * Chooses and runs the output that pulls sound from the mixer. StartDefaultAudioOutput asks the
 * test factory, or SDL when no factory is set, and falls back to the silent output when that
 * output is null or fails to start. The silent output's thread renders exactly as many frames as
 * real time has made due and discards them. The capture output renders only when a test asks,
 * under its own mutex so that Start and Stop cannot swap the mixer during a render.
 */
#include "platform/audio/audio_output.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace platform {
namespace {

std::mutex g_factory_mutex;
AudioOutputFactory g_factory;

// Mixes in steps of about 10 ms against the monotonic clock and throws the sound away.
class SilentAudioOutput : public AudioOutput {
public:
    ~SilentAudioOutput() override { Stop(); }

    bool Start(std::shared_ptr<Mixer> mixer) override {
        // Stopping first joins any thread left from an earlier Start, so that a restart never
        // leaves two threads rendering.
        Stop();
        mixer_ = std::move(mixer);
        stopping_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override {
        {
            std::lock_guard lock(mutex_);
            // The flag is set under the mutex so that Run's wait cannot miss it between its check
            // and its sleep.
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        // The mixer is released only after the join, so Run never calls a reset pointer.
        mixer_.reset();
    }

    bool IsSilent() const override { return true; }

private:
    void Run() {
        using Clock = std::chrono::steady_clock;
        constexpr size_t kMaxStep = 4096;
        std::vector<int16_t> scratch(kMaxStep * kOutputChannels);
        const Clock::time_point start = Clock::now();
        uint64_t frames_done = 0;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // The lock is dropped while mixing so that Stop can set the flag without waiting for a
            // render.
            lock.unlock();
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            // Frames due are counted from the start time, not summed from sleeps, so late wake-ups
            // cause no drift: at 44,100 frames a second, 25 ms elapsed gives 1,102 frames due.
            const uint64_t due = static_cast<uint64_t>(elapsed.count()) * kOutputRate / 1000000;
            while (frames_done < due) {
                // Work is split into steps of at most kMaxStep frames, the size of the scratch
                // buffer, which matters after a long stall.
                const size_t n =
                    static_cast<size_t>(std::min<uint64_t>(due - frames_done, kMaxStep));
                mixer_->Render(scratch.data(), n);
                frames_done += n;
            }
            lock.lock();
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopping_; });
        }
    }

    std::shared_ptr<Mixer> mixer_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSilentAudioOutput() {
    return std::make_unique<SilentAudioOutput>();
}

bool CaptureAudioOutput::Start(std::shared_ptr<Mixer> mixer) {
    std::lock_guard lock(mutex_);
    mixer_ = std::move(mixer);
    return true;
}

void CaptureAudioOutput::Stop() {
    std::lock_guard lock(mutex_);
    mixer_.reset();
}

std::vector<int16_t> CaptureAudioOutput::Render(size_t frames) {
    // The buffer starts as zeros, so a render with no mixer returns silence of the requested
    // length.
    std::vector<int16_t> out(frames * kOutputChannels, 0);
    std::lock_guard lock(mutex_);
    if (mixer_) mixer_->Render(out.data(), frames);
    return out;
}

void SetAudioOutputFactoryForTesting(AudioOutputFactory factory) {
    std::lock_guard lock(g_factory_mutex);
    g_factory = std::move(factory);
}

std::unique_ptr<AudioOutput> StartDefaultAudioOutput(const std::shared_ptr<Mixer>& mixer) {
    std::unique_ptr<AudioOutput> output;
    {
        std::lock_guard lock(g_factory_mutex);
        // An empty factory means SDL.
        output = g_factory ? g_factory() : MakeSdlAudioOutput();
    }
    if (output && output->Start(mixer)) return output;
    // No device: the silent output keeps play positions moving in real time.
    output = MakeSilentAudioOutput();
    output->Start(mixer);
    return output;
}

}  // namespace platform
