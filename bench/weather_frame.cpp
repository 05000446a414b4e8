// The CPU time of one frame of the reference scene, and of the same scene with the heaviest
// weather the effects allow, side by side, on each renderer: the Direct3D renderer on the
// device layer and the software renderer (/B), which does not move or draw the weather.
//
//   build/release/bench/bench_weather_frame --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// The reference scene is that of d3d_reference_scene.cpp made of graphic objects: an opaque
// 800 x 600 background, three 400 x 600 alpha-blended figures, an 800 x 150 translucent window
// and 60 glyph-sized (28 x 28) pictures over it. The heaviest weather runs all three effects at
// their largest counts: 10,000 drops at the fixed rain's speed (200 a frame, the longest streaks
// the rain commands give), 256 petals of 64 pixels and 256 flakes of the sample game's 32-pixel
// flake with the near limit of 24 (the largest flakes); every effect has run long enough for
// all of its particles to be active. Each effect is also measured alone, to show its share. Each
// frame is the renderer's whole frame step (DrawFrame: the updates, the clear, the objects, the
// weather passes, the end-of-frame sweep), drawn afresh; presenting it is not counted. Measure the
// release build on a quiet machine and give the processor and the load (`lscpu`, `uptime`) with the
// figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "effects/weather.h"
#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "object_reference_scene.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"
#include "support/scenario_assembler.h"
#include "support/temp_folders.h"

namespace {

using benchsupport::AddReferenceScene;
using testsupport::EpOfPixels;

void WritePictures(const testsupport::TempFolders& folders) {
    benchsupport::WriteReferenceScenePictures(folders);
    const std::filesystem::path graph = folders.ProgramFolder() / "graph";
    testsupport::WriteBytes(graph / "snow.epa", EpOfPixels(32, 32, [](uint32_t x, uint32_t y) {
                                const double d = std::hypot(x - 15.5, y - 15.5) / 15.5;
                                return uint32_t(std::lround(std::fmax(0.0, 1.0 - d) * 255)) << 24 |
                                       0xFFFFFFu;
                            }));
    testsupport::WriteBytes(graph / "sakura.epa", EpOfPixels(512, 256, [](uint32_t x, uint32_t y) {
                                const double dx = x % 64 - 31.5, dy = y % 64 - 31.5;
                                return dx * dx / 900 + dy * dy / 300 <= 1.0 ? 0xFFFF90B8u : 0u;
                            }));
}

// Which effects run: the three together are the heaviest weather; each alone shows its share.
enum Weather : uint32_t { kNone = 0, kRain = 1, kPetals = 2, kSnow = 4, kAll = 7 };

void StartHeaviestWeather(uint32_t weather) {
    using namespace engine;
    if (weather & kRain) {
        InitRain();
        SetRainParam(5, RAIN_MAX_DROPS);
        SetRainParam(4, 2000);
        StartRain(1);
    }
    if (weather & kPetals) {
        LoadSakura("sakura.epa");
        SetSakuraParam(5, SAKURA_PETALS);
        SetSakuraParam(4, 60);
        SetSakuraParam(8, 10);
        StartSakura(0);
    }
    if (weather & kSnow) {
        LoadSnow("snow.epa");
        SetSnowParam(5, SNOW_FLAKES);
        SetSnowParam(4, 240);
        SetSnowParam(8, 240);
        StartSnow(0);
    }
}

void ComposeFrame(benchmark::State& state, bool direct3d, uint32_t weather) {
    testsupport::TempFolders folders;
    WritePictures(folders);
    testsupport::MapDrivesTo(folders);
    std::unique_ptr<testsupport::D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<testsupport::D3DRendererHost>();
        benchsupport::SetDrawingWorkers(*device, state.range(0));
        engine::InstallDirect3DRenderer();
    }
    engine::InstallWeatherHooks();
    if (engine::InitGraphics("bench", direct3d ? engine::RENDERER_D3D : engine::RENDERER_SOFT) !=
        1) {
        state.SkipWithError("graphics did not start");
        return;
    }
    AddReferenceScene();
    if (weather != kNone) {
        StartHeaviestWeather(weather);
        // Every petal and flake active, the drops streaming through the volume.
        for (int frame = 0; frame < 300; ++frame) {
            engine::UpdateSnow();
            engine::UpdateRain();
            engine::UpdateSakura();
        }
    }
    engine::DrawFrame();

    for (auto _ : state) {
        engine::ForgetStillFrame();
        engine::DrawFrame();
    }
    state.counters["objects"] = double(engine::g_nObjects);
    int32_t streaks = 0;
    for (const engine::RainDrop& d : engine::Rain().drops) streaks += d.alive && d.visible;
    state.counters["streaks"] = double(streaks);

    engine::ClearAllWeather();
    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
    engine::InstallGraphicsHooks({});
}

BENCHMARK_CAPTURE(ComposeFrame, direct3d_reference, true, kNone)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_heaviest_weather, true, kAll)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_rain_only, true, kRain)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_petals_only, true, kPetals)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_snow_only, true, kSnow)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, software_reference, false, kNone)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeFrame, software_heaviest_weather, false, kAll)
    ->Apply(benchsupport::WallAndCpuTime);

}  // namespace
