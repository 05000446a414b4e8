// One frame of the reference scene, and of the same scene with the heaviest particles, side by
// side, on each renderer: the Direct3D renderer on the device layer and the software renderer
// (/B), which does not move or draw the particles. Wall time per frame, with the process's CPU
// time beside it (see object_reference_scene.h: the Direct3D frames with one drawing thread and
// with as many as the machine offers).
//
//   taskset -c 2-7 build/release/bench/bench_particle_frame --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// The reference scene is that of weather_frame.cpp: an opaque 800 x 600 background, three
// 400 x 600 alpha-blended figures, an 800 x 150 translucent window and 60 glyph-sized pictures.
// The heaviest frame is one emitter at the largest maximum, every particle alive and in view
// (heaviest_effects.h); the same with eight such emitters shows what each further emitter costs
// (8192 particles ticked and projected, the queue still full at 1024). Each frame is the
// renderer's whole frame step (DrawFrame: the updates, the clear, the objects, the particle
// passes, the end-of-frame sweep), drawn afresh; presenting it is not counted. sprite_pixels
// counts the screen's pixels the sprites cover, as often as they cover them. Measure the release
// build on a quiet machine and give the processor, the cores and the load (`lscpu`, `uptime`)
// with the figures.
//
// The _avx2 frames are drawn with the device's span loops held to AVX2, as on a processor
// without AVX-512.
//
// RunAheadShare is the most work a game-thread turn does for a particle run-ahead: one share
// of a run-ahead without end, on a full emitter whose particles stay in the box (held) or
// fall out of it and start again every other frame (falling).
//
// ParticleUpdate is the particles' own part of a frame of eight full emitters, which the
// drawing thread does alone before the drawing is shared: the emitters' tick, the projection
// and the sort of the draw queue.
#include <benchmark/benchmark.h>

#include <cmath>

#include "effects/particles.h"
#include "effects/weather.h"
#include "frame_bench_scene.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "graphics/still_frame.h"
#include "heaviest_effects.h"
#include "object_reference_scene.h"
#include "platform/d3d/span_kernels.h"
#include "script/particle_commands.h"
#include "support/temp_folders.h"

namespace {

void ComposeFrame(benchmark::State& state, bool direct3d, int emitters,
                  platform::d3d::SimdLevel level = platform::d3d::SupportedSimdLevel()) {
    struct HeldLevel {
        explicit HeldLevel(platform::d3d::SimdLevel l) { platform::d3d::SetSimdLevelForTesting(l); }
        ~HeldLevel() { platform::d3d::SetSimdLevelForTesting(platform::d3d::SupportedSimdLevel()); }
    } held(level);
    benchsupport::FrameBenchScene scene(
        state, direct3d, {engine::InstallWeatherHooks, engine::InstallParticleHooks});
    if (!scene.Started()) return;
    if (emitters > 0) benchsupport::StartHeaviestParticles(emitters);
    engine::DrawFrame();

    for (auto _ : state) {
        engine::ForgetStillFrame();
        engine::DrawFrame();
    }
    state.counters["objects"] = double(engine::g_nObjects);
    state.counters["sprites"] = double(engine::g_nParticleSprites);
    int32_t front = 0;
    double covered = 0;
    for (int32_t i = 0; i < engine::g_nParticleSprites; ++i) {
        const engine::ParticleSprite& s = engine::g_aParticleSprites[i];
        front += s.layer;
        covered += double(std::fmax(0.0f, std::fmin(s.right, 800.0f) - std::fmax(s.left, 0.0f))) *
                   double(std::fmax(0.0f, std::fmin(s.bottom, 600.0f) - std::fmax(s.top, 0.0f)));
    }
    state.counters["front"] = double(front);
    state.counters["sprite_pixels"] = covered;
}

void RunAheadShare(benchmark::State& state, bool falling) {
    testsupport::TempFolders folders;
    benchsupport::WriteReferenceScenePictures(folders);
    benchsupport::WriteEffectPictures(folders);
    testsupport::MapDrivesTo(folders);
    engine::InstallParticleHooks();
    if (engine::InitGraphics("bench", engine::RENDERER_SOFT) != 1) {
        state.SkipWithError("graphics did not start");
        return;
    }
    benchsupport::StartHeaviestParticles(1, falling);
    engine::BeginParticleRunAhead(INT32_MAX);
    for (auto _ : state) engine::ContinueParticleRunAheadShare();
    state.counters["emitter_frames"] = double(engine::kParticleRunAheadFramesPerTurn);

    engine::ClearAllParticles();
    engine::ShutdownGraphics();
    engine::InstallGraphicsHooks({});
}

void ParticleUpdate(benchmark::State& state) {
    benchsupport::FrameBenchScene scene(
        state, true, {engine::InstallWeatherHooks, engine::InstallParticleHooks});
    if (!scene.Started()) return;
    benchsupport::StartHeaviestParticles(8);
    engine::DrawFrame();
    for (auto _ : state) engine::UpdateParticles();
}

BENCHMARK_CAPTURE(RunAheadShare, held, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunAheadShare, falling, true)->Unit(benchmark::kMillisecond);
// One drawing thread: the update does not share.
BENCHMARK(ParticleUpdate)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(ComposeFrame, direct3d_reference, true, 0)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_one_full_emitter, true, 1)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_eight_full_emitters, true, 8)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_reference_avx2, true, 0, platform::d3d::SimdLevel::Avx2)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_eight_full_emitters_avx2, true, 8,
                  platform::d3d::SimdLevel::Avx2)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, software_reference, false, 0)->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeFrame, software_one_full_emitter, false, 1)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeFrame, software_eight_full_emitters, false, 8)
    ->Apply(benchsupport::WallAndCpuTime);

}  // namespace
