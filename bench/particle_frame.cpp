// The CPU time of one frame of the reference scene, and of the same scene with the heaviest
// particles, side by side, on each renderer: the Direct3D renderer on the device layer and the
// software renderer (/B), which does not move or draw the particles.
//
//   build/release/bench/bench_particle_frame --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// The reference scene is that of weather_frame.cpp: an opaque 800 x 600 background, three
// 400 x 600 alpha-blended figures, an 800 x 150 translucent window and 60 glyph-sized pictures.
// An emitter holds at most 1024 particles and a frame draws at most 1024 sprites; no limit is
// set on the number of emitters, which only adds to the ticking. So the heaviest frame here is
// one emitter at the largest maximum, every particle alive and in view through one camera
// (1024 sprites of the 64-pixel sprite, about their own size, half in each layer); the same
// with eight such emitters shows what each further emitter costs (8192 particles ticked and
// projected, the queue still full at 1024). Each frame is the renderer's whole frame step
// (DrawFrame: the updates, the clear, the objects, the particle passes, the end-of-frame sweep),
// drawn afresh; presenting it is not counted. Measure the release build on a quiet machine and
// give the processor and the load (`lscpu`, `uptime`) with the figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "effects/particles.h"
#include "effects/weather.h"
#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/still_frame.h"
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
    testsupport::WriteBytes(graph / "spark.epa", EpOfPixels(64, 64, [](uint32_t x, uint32_t y) {
                                const double d = std::hypot(x - 31.5, y - 31.5) / 31.5;
                                return uint32_t(std::lround(std::fmax(0.0, 1.0 - d) * 255)) << 24 |
                                       0x40FFE0u;
                            }));
}

// Emitters of 1024 particles held in a box in view of the camera: no fall and no wind, so that
// none ever leaves the view, but scatter and drift computed for every particle in every frame.
void StartHeaviestParticles(int emitters) {
    using namespace engine;
    *GetParticleGlobals() = ParticleGlobals{};
    for (int id = 0; id < emitters; ++id) {
        stFPOP d{};
        std::snprintf(d.name, sizeof(d.name), "spark");
        d.maximum = kParticlesPerEmitter;
        d.centre[1] = 300.0f;
        d.spread[0] = 600.0f, d.spread[1] = 400.0f, d.spread[2] = 600.0f;
        d.drift_weight = 1.0f;
        d.scatter = 0.01f;
        SetEmitter(id, &d);
    }
    // Looking at the box from 1000 before it; the layer point in its middle splits the layers.
    const stCP camera{{0, 300, -1000}, {0, 0, 0}, 10, 50, 5000, 4000, 800, 0.8f, 1.2f, 1.0f};
    SetCamera(1, &camera);
    StartParticles();
    AdvanceParticles(kParticlesPerEmitter);
}

void ComposeFrame(benchmark::State& state, bool direct3d, int emitters) {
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
    engine::InstallParticleHooks();
    if (engine::InitGraphics("bench", direct3d ? engine::RENDERER_D3D : engine::RENDERER_SOFT) !=
        1) {
        state.SkipWithError("graphics did not start");
        return;
    }
    AddReferenceScene();
    if (emitters > 0) StartHeaviestParticles(emitters);
    engine::DrawFrame();

    for (auto _ : state) {
        engine::ForgetStillFrame();
        engine::DrawFrame();
    }
    state.counters["objects"] = double(engine::g_nObjects);
    state.counters["sprites"] = double(engine::g_nParticleSprites);
    int32_t front = 0;
    double covered = 0;  // the screen's pixels the sprites cover, counted as often as covered
    for (int32_t i = 0; i < engine::g_nParticleSprites; ++i) {
        const engine::ParticleSprite& s = engine::g_aParticleSprites[i];
        front += s.layer;
        covered += double(std::fmax(0.0f, std::fmin(s.right, 800.0f) - std::fmax(s.left, 0.0f))) *
                   double(std::fmax(0.0f, std::fmin(s.bottom, 600.0f) - std::fmax(s.top, 0.0f)));
    }
    state.counters["front"] = double(front);
    state.counters["sprite_pixels"] = covered;

    engine::ClearAllParticles();
    engine::ShutdownGraphics();
    engine::SetDirect3DBackEnd(nullptr);
    engine::InstallGraphicsHooks({});
}

BENCHMARK_CAPTURE(ComposeFrame, direct3d_reference, true, 0)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_one_full_emitter, true, 1)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, direct3d_eight_full_emitters, true, 8)
    ->Apply(benchsupport::WallAndCpuTimeByWorkers);
BENCHMARK_CAPTURE(ComposeFrame, software_reference, false, 0)->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeFrame, software_one_full_emitter, false, 1)
    ->Apply(benchsupport::WallAndCpuTime);
BENCHMARK_CAPTURE(ComposeFrame, software_eight_full_emitters, false, 8)
    ->Apply(benchsupport::WallAndCpuTime);

}  // namespace
