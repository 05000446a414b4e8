// Speed of decoding EP images: an 800 x 600 32-bit picture (a background) and a 256 x 256
// 8-bit picture with an alpha plane, both compressed by the test writer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "graphics/ep_image.h"
#include "support/ep_writer.h"

namespace {

// Smooth gradients with a band of noise, like a painted background with detail.
std::vector<uint8_t> Picture(uint32_t w, uint32_t h) {
    // Four bytes per pixel; the size_t cast makes the product use size_t arithmetic instead of
    // uint32_t.
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    uint32_t seed = 1;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            // A linear congruential step from a fixed seed, so every run builds the same picture
            // and the same compressed file.
            seed = seed * 1664525u + 1013904223u;
            // Noise fills only bands of 40 rows where y / 40 is a multiple of 3: for example, y =
            // 130 gives 3, so that row is noisy. seed >> 29 gives 0 to 7.
            uint8_t noise = (y / 40) % 3 == 0 ? uint8_t(seed >> 29) : 0;
            // The uint8_t casts wrap at 256, so the gradients repeat.
            p[0] = uint8_t(x / 4 + noise);
            p[1] = uint8_t(y / 3);
            p[2] = uint8_t((x + y) / 8);
            p[3] = 255;
        }
    }
    return bgra;
}

// The one output buffer of four bytes per pixel is reused by every iteration.
void DecodeBenchmark(benchmark::State& state, const std::vector<uint8_t>& file, size_t pixels) {
    std::vector<uint8_t> out(pixels * 4);
    for (auto _ : state) {
        int r = engine::DecodeEPImage(file.data(), file.size(), out.data());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the decoded output bytes; the compressed size is reported separately.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["file_bytes"] = double(file.size());
}

void BM_DecodeEp800x600Rgba(benchmark::State& state) {
    // Built once, on the first call, outside the timed loop.
    static const std::vector<uint8_t> file = [] {
        testsupport::EpFile f;
        f.pixel_type = testsupport::kEpRgba;
        f.width = 800;
        f.height = 600;
        f.planes = testsupport::PlanesFromPixels(Picture(800, 600), testsupport::kEpRgba);
        return testsupport::WriteEp(f);
    }();
    DecodeBenchmark(state, file, 800 * 600);
}
BENCHMARK(BM_DecodeEp800x600Rgba)->Unit(benchmark::kMillisecond);

void BM_DecodeEp256x256IndexedAlpha(benchmark::State& state) {
    static const std::vector<uint8_t> file = [] {
        testsupport::EpFile f;
        f.pixel_type = testsupport::kEpIndexedAlpha;
        f.width = 256;
        f.height = 256;
        std::vector<uint8_t> bgra = Picture(256, 256);
        // Two planes one after the other: each pixel's first byte, then its second byte.
        f.planes.resize(256 * 256 * 2);
        for (size_t i = 0; i < 256 * 256; ++i) {
            f.planes[i] = bgra[4 * i];
            f.planes[256 * 256 + i] = bgra[4 * i + 1];
        }
        return testsupport::WriteEp(f);
    }();
    DecodeBenchmark(state, file, 256 * 256);
}
BENCHMARK(BM_DecodeEp256x256IndexedAlpha)->Unit(benchmark::kMicrosecond);

}  // namespace
