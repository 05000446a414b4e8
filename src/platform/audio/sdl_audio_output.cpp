// The sound card through SDL2's audio device.
#include <SDL2/SDL.h>

#include "platform/audio/audio_output.h"

namespace platform {
namespace {

class SdlAudioOutput : public AudioOutput {
public:
    ~SdlAudioOutput() override { Stop(); }

    bool Start(std::shared_ptr<Mixer> mixer) override {
        Stop();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initialised_ = true;
        mixer_ = std::move(mixer);
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = kOutputChannels;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to the hardware's format itself.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            Stop();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Stop() override {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);  // waits for a running callback
            device_ = 0;
        }
        if (initialised_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            initialised_ = false;
            // SDL keeps per-thread data (its error text) for the thread that set the output
            // up; a thread SDL did not start would leave it behind when it ends.
            SDL_TLSCleanup();
        }
        mixer_.reset();
    }

    bool IsLost() const override {
        // A removed device stops for good: SDL reports it stopped rather than playing.
        return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    }

private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioOutput*>(userdata);
        const size_t frames = static_cast<size_t>(len) / (kOutputChannels * sizeof(int16_t));
        self->mixer_->Render(reinterpret_cast<int16_t*>(stream), frames);
    }

    std::shared_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSdlAudioOutput() {
    return std::make_unique<SdlAudioOutput>();
}

}  // namespace platform
