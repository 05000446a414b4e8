// Speed of scaling an 800 x 600 picture: nearest enlargement and reduction (zoomed objects of
// the software renderer) and the filtered reduction to a 100 x 75 save-game thumbnail.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "graphics/pixel_scalers.h"

namespace {

// Each pixel is its index times a fixed multiplier, wrapping in 32 bits, so neighbouring pixels
// differ; the OR sets the top byte, so every pixel is fully opaque.
std::vector<uint32_t> Frame() {
    std::vector<uint32_t> p(800 * 600);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint32_t(i * 2654435761u) | 0xFF000000u;
    return p;
}

void BM_EnlargeNearest800x600To1200x900(benchmark::State& state) {
    std::vector<uint32_t> src = Frame(), dst(1200 * 900);
    for (auto _ : state) {
        // Pitches are row widths in bytes (800 four-byte pixels make 3200, 1200 make 4800): the
        // picture grows by half in each direction.
        engine::EnlargePixelsNearest(src.data(), 800, 600, 3200, dst.data(), 1200, 900, 4800);
        // Keeps the compiler from dropping the writes to the target that nothing reads.
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_EnlargeNearest800x600To1200x900)->Unit(benchmark::kMillisecond);

void BM_ShrinkNearest800x600To400x300(benchmark::State& state) {
    std::vector<uint32_t> src = Frame(), dst(400 * 300);
    for (auto _ : state) {
        // Halves each side, so the target pitch is 400 × 4 = 1600 bytes.
        engine::ShrinkPixelsNearest(src.data(), 800, 600, 3200, dst.data(), 400, 300, 1600);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_ShrinkNearest800x600To400x300)->Unit(benchmark::kMillisecond);

void BM_ResampleFiltered800x600To100x75(benchmark::State& state) {
    std::vector<uint32_t> src = Frame(), dst(100 * 75);
    for (auto _ : state) {
        // One eighth of each side, so each thumbnail pixel covers 8 × 8 source pixels; 100 pixels
        // × 4 bytes give the 400-byte pitch.
        engine::ResamplePixelsFiltered(src.data(), 800, 600, 3200, dst.data(), 100, 75, 400);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_ResampleFiltered800x600To100x75)->Unit(benchmark::kMillisecond);

}  // namespace
