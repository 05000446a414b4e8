// Mixing twelve playing buffers, as the sound thread can have them: two music streams, a voice
// and nine sound effects of mixed formats, with volumes and pans set.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/sound_device.h"

namespace {

using namespace platform;

WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    return MakePcmFormat(channels, rate, bits);
}

// Owns the device and its twelve buffers for the run; Run renders through output, the capture
// handed to the device.
struct Mix {
    CaptureAudioOutput* output;
    std::unique_ptr<SoundDevice> device;
    std::vector<std::unique_ptr<SoundBuffer>> buffers;

    explicit Mix(const std::vector<std::pair<WaveFormat, uint32_t>>& streams) {
        auto capture = std::make_unique<CaptureAudioOutput>();
        // The raw pointer is taken before the move, since capture is empty once moved into the
        // device.
        output = capture.get();
        device = SoundDevice::CreateWithOutput(std::move(capture));
        int k = 0;
        for (const auto& [format, bytes] : streams) {
            std::unique_ptr<SoundBuffer> b;
            device->CreateSoundBuffer(0xC1C8, bytes, format, &b);
            void *p1, *p2;
            uint32_t n1, n2;
            b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0);
            auto* data = static_cast<uint8_t*>(p1);
            // k shifts each buffer's byte pattern: buffer 1 starts 1, 38, 75.
            for (uint32_t i = 0; i < n1; ++i) data[i] = static_cast<uint8_t>(i * 37 + k);
            b->Unlock(p1, n1, p2, n2);
            // Volumes cycle 0, -300, -600, -900 over k = 0..3 and pans -500, 0, 500 over k = 0..2,
            // so the buffers get unequal gains on each side.
            b->SetVolume(-300 * (k % 4));
            b->SetPan((k % 3 - 1) * 500);
            // Looping keeps every buffer playing however many frames are rendered.
            b->Play(0, 0, kPlayLooping);
            buffers.push_back(std::move(b));
            ++k;
        }
    }
};

constexpr size_t kFrames = 1024;  // one SDL callback

void Run(benchmark::State& state, Mix& mix) {
    for (auto _ : state) {
        auto out = mix.output->Render(kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    // kIsRate divides iterations times 1024 frames over kOutputRate by the elapsed time, so 10
    // means mixing ran ten times faster than that rate.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / kOutputRate,
                           benchmark::Counter::kIsRate);
}

void BM_Mix12_GameMix(benchmark::State& state) {
    std::vector<std::pair<WaveFormat, uint32_t>> streams;
    // 1587600 bytes is nine seconds of 16-bit stereo at 44100 Hz (176400 bytes a second); the
    // voice buffer of that size lasts 36 s.
    streams.push_back({Pcm(2, 44100, 16), 1587600});  // music
    streams.push_back({Pcm(2, 44100, 16), 1587600});  // music cross-fading in
    streams.push_back({Pcm(1, 22050, 16), 1587600});  // voice
    // Nine effects.
    for (int i = 0; i < 9; ++i)
        streams.push_back({i % 3 == 0 ? Pcm(1, 22050, 8) : Pcm(i % 2 + 1, 44100, 16), 88200});
    // Effects 0, 3 and 6 are 8-bit mono at 22050 Hz; the other six alternate 16-bit stereo and
    // mono at 44100 Hz.
    Mix mix(streams);
    Run(state, mix);
}
BENCHMARK(BM_Mix12_GameMix);

void BM_Mix12_AllStereoAtOutputRate(benchmark::State& state) {
    Mix mix(std::vector<std::pair<WaveFormat, uint32_t>>(12, {Pcm(2, 44100, 16), 1587600}));
    Run(state, mix);
}
BENCHMARK(BM_Mix12_AllStereoAtOutputRate);

void BM_Mix12_AllResampled(benchmark::State& state) {
    Mix mix(std::vector<std::pair<WaveFormat, uint32_t>>(12, {Pcm(2, 32000, 16), 1587600}));
    Run(state, mix);
}
BENCHMARK(BM_Mix12_AllResampled);

}  // namespace
