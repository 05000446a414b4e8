// The engine's Ogg reader against the bare decode loop over the same file in memory: opening
// a ten-second stereo file and decoding it whole, the reader in the 3-second chunks the
// streamed channel asks for, the bare loop with ov_read into one fixed buffer that is
// overwritten every time, so that the anchor pays for nothing but opening and decoding.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <vector>

#include "sound/ogg_reading.h"
#include "support/ogg_memory_source.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"

namespace {

const std::vector<uint8_t>& TenSeconds() {
    static const std::vector<uint8_t> file =
        testsupport::EncodeOggVorbis(testsupport::Tone(441000, 2, 44100, 440, 12000), 2, 44100);
    return file;
}

void BM_BareOvReadLoop(benchmark::State& state) {
    const auto& file = TenSeconds();
    char buffer[4096];
    uint64_t bytes = 0;
    for (auto _ : state) {
        testsupport::OggMemorySource source{&file};
        OggVorbis_File vf;
        if (testsupport::OpenOggInMemory(&source, &vf) != 0) {
            state.SkipWithError("the test file does not open");
            break;
        }
        bytes = 0;
        int section = 0;
        long got;
        while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) bytes += got;
        ov_clear(&vf);
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BareOvReadLoop)->Unit(benchmark::kMillisecond);

void BM_COggReader(benchmark::State& state) {
    testsupport::SoundMemoryFiles files;
    files.Add("bgm.ogg", TenSeconds());
    constexpr uint32_t kChunk = 529200;  // 3 s of 44.1 kHz 16-bit stereo
    std::vector<uint8_t> chunk(kChunk);
    uint64_t bytes = 0;
    for (auto _ : state) {
        engine::COggReader reader;
        reader.Open("", "bgm.ogg", "", "BGM.dat");
        reader.SetLoopCount(0);
        bytes = 0;
        for (;;) {
            const uint32_t got = reader.Read(chunk.data(), kChunk);
            bytes += got;
            if (got < kChunk) break;
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_COggReader)->Unit(benchmark::kMillisecond);

}  // namespace
