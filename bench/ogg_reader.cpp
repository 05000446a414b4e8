// The engine's Ogg reader against the bare decode loop over the same file in memory: opening
// a ten-second stereo file and decoding it whole, the reader in the 3-second chunks the
// streamed channel asks for, the bare loop with ov_read into one fixed buffer that is
// overwritten every time, so that the anchor pays for nothing but opening and decoding.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/ogg_reading.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"

namespace {

const std::vector<uint8_t>& TenSeconds() {
    static const std::vector<uint8_t> file =
        testsupport::EncodeOggVorbis(testsupport::Tone(441000, 2, 44100, 440, 12000), 2, 44100);
    return file;
}

// The file in memory for libvorbisfile's callbacks.
struct MemorySource {
    const std::vector<uint8_t>* file;
    size_t position = 0;
};

size_t ReadMemory(void* to, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    const size_t n = std::min(size * count, m->file->size() - m->position);
    std::memcpy(to, m->file->data() + m->position, n);
    m->position += n;
    return n;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(m->position);
    if (whence == SEEK_END) to += static_cast<ogg_int64_t>(m->file->size());
    if (to < 0 || to > static_cast<ogg_int64_t>(m->file->size())) return -1;
    m->position = static_cast<size_t>(to);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->position);
}

void BM_BareOvReadLoop(benchmark::State& state) {
    const auto& file = TenSeconds();
    const ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    char buffer[4096];
    uint64_t bytes = 0;
    for (auto _ : state) {
        MemorySource source{&file};
        OggVorbis_File vf;
        if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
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
