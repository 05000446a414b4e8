// One frame of the reference scene, and of the same scene with the heaviest weather the effects
// allow, side by side, on each renderer: the Direct3D renderer on the device layer and the
// software renderer (/B), which does not move or draw the weather. Wall time per frame, with the
// process's CPU time beside it (see object_reference_scene.h: the Direct3D frames with one
// drawing thread and with as many as the machine offers).
//
//   taskset -c 2-7 build/release/bench/bench_weather_frame --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// The reference scene is that of d3d_reference_scene.cpp made of graphic objects: an opaque
// 800 x 600 background, three 400 x 600 alpha-blended figures, an 800 x 150 translucent window
// and 60 glyph-sized (28 x 28) pictures over it. The heaviest weather runs rain, petals and snow
// at their largest counts (heaviest_effects.h); each effect is also measured alone, to show its
// share. Each frame is the renderer's whole frame step (DrawFrame: the updates, the clear, the
// objects, the weather passes, the end-of-frame sweep), drawn afresh; presenting it is not
// counted. Measure the release build on a quiet machine and give the processor, the cores and
// the load (`lscpu`, `uptime`) with the figures.
#include <benchmark/benchmark.h>

#include "effects/weather.h"
#include "effects/weather_rain.h"
#include "frame_bench_scene.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "graphics/still_frame.h"
#include "heaviest_effects.h"
#include "object_reference_scene.h"

namespace {

using benchsupport::kAllWeather;
using benchsupport::kNoWeather;
using benchsupport::kPetals;
using benchsupport::kRain;
using benchsupport::kSnow;

void ComposeFrame(benchmark::State& state, bool direct3d, uint32_t weather) {
    benchsupport::FrameBenchScene scene(state, direct3d, {engine::InstallWeatherHooks});
    if (!scene.Started()) return;
    benchsupport::StartHeaviestWeather(weather);
    engine::DrawFrame();

    for (auto _ : state) {
        engine::ForgetStillFrame();
        engine::DrawFrame();
    }
    state.counters["objects"] = double(engine::g_nObjects);
    int32_t streaks = 0;
    for (const engine::RainDrop& d : engine::Rain().drops) streaks += d.alive && d.visible;
    state.counters["streaks"] = double(streaks);
}

BENCHMARK_CAPTURE(ComposeFrame, direct3d_reference, true, kNoWeather)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_heaviest_weather, true, kAllWeather)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_rain_only, true, kRain)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_petals_only, true, kPetals)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_snow_only, true, kSnow)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, software_reference, false, kNoWeather)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeFrame, software_heaviest_weather, false, kAllWeather)
    ->Apply(benchsupport::WallAndCpuTime);

}  // namespace
