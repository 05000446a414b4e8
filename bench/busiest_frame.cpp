// The busiest frames the engine can be asked to draw on the Direct3D renderer, each beside the
// reference scene of the same run: the heaviest weather and eight full particle emitters at
// once over the reference scene, and a rule transition started over all of that. Wall time per
// frame, with the process's CPU time beside it, with one drawing thread and with as many as the
// machine offers (see object_reference_scene.h).
//
//   taskset -c 2-7 build/release/bench/bench_busiest_frame --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// - reference: the reference scene (object_reference_scene.h), drawn afresh each time by the
//   renderer's whole frame step (DrawFrame).
// - weather_and_particles: the same scene with the heaviest weather (rain, petals and snow at
//   their largest counts) and eight emitters of 1024 particles all in view (heaviest_effects.h),
//   each frame moving and drawing them all: the busiest frame of a running game.
// - rule_transition_start: the turn that starts a rule transition over that scene, to a
//   full-screen picture through a diagonal rule image: both screens drawn with the weather and
//   the particles in them and read back (a rule transition works on the captured screens, so
//   the weather and the particles stand still while it runs), then its first step (each tile
//   mixed through the rule and all twelve drawn). The busiest turn the three make at once.
// Presenting is not counted. Measure the release build on a quiet machine and give the
// processor, the cores and the load (`lscpu`, `uptime`) with the figures.
#include <benchmark/benchmark.h>

#include "effects/particles.h"
#include "effects/transition_hooks.h"
#include "effects/weather.h"
#include "frame_bench_scene.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/still_frame.h"
#include "heaviest_effects.h"
#include "object_reference_scene.h"
#include "support/transition_scene.h"

namespace {

enum class Frame { kReference, kWeatherAndParticles, kRuleTransitionStart };

constexpr uint32_t kTransitionMs = 1000;
constexpr uint32_t kFrameMs = 33;

void MeasureFrame(benchmark::State& state, Frame frame) {
    benchsupport::FrameBenchScene scene(state, true,
                                        {engine::InstallWeatherHooks, engine::InstallParticleHooks,
                                         engine::InstallTransitionHooks});
    if (!scene.Started()) return;
    testsupport::WriteTransitionPictures(scene.Folders().ProgramFolder() / "graph");
    if (frame != Frame::kReference) {
        benchsupport::StartHeaviestWeather(benchsupport::kAllWeather);
        benchsupport::StartHeaviestParticles(8);
    }
    engine::DrawFrame();

    if (frame == Frame::kRuleTransitionStart) {
        // The new scene: the full-screen picture above the old one (the snapshot list).
        engine::AddObject(testsupport::kTransitionNewPicture, -1, 31, 0);
        for (auto _ : state) {
            const uint32_t start =
                engine::StartRuleTransition(testsupport::kTransitionRulePicture, kTransitionMs);
            if (start == 0) {
                state.SkipWithError("the rule transition did not start");
                break;
            }
            benchmark::DoNotOptimize(engine::StepTransition(start, start + kFrameMs));
        }
        engine::EndTransition();
    } else {
        for (auto _ : state) {
            engine::ForgetStillFrame();
            engine::DrawFrame();
        }
    }
    state.counters["sprites"] = double(engine::g_nParticleSprites);
}

BENCHMARK_CAPTURE(MeasureFrame, direct3d_reference, Frame::kReference)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(MeasureFrame, direct3d_weather_and_particles, Frame::kWeatherAndParticles)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(MeasureFrame, direct3d_rule_transition_start, Frame::kRuleTransitionStart)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);

}  // namespace
