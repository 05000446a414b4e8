// The heaviest weather and particles the effects allow, for the whole-frame benchmarks.
//
// The heaviest weather runs all three effects at their largest counts: 10,000 drops at the fixed
// rain's speed (200 a frame, the longest streaks the rain commands give), 256 petals of 64
// pixels and 256 flakes of the sample game's 32-pixel flake with the near limit of 24 (the
// largest flakes), each run long enough for all of its particles to be active.
//
// The heaviest particles: an emitter holds at most 1024 particles and a frame draws at most 1024
// sprites; no limit is set on the number of emitters, which only adds to the ticking. So each
// emitter is at the largest maximum, every particle alive and in view through one camera (1024
// sprites of a 64-pixel spark, about their own size, half in each layer).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "effects/particles.h"
#include "effects/weather.h"
#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "support/image_store_folder.h"
#include "support/scenario_assembler.h"
#include "support/temp_folders.h"

namespace benchsupport {

// Which effects run: the three together are the heaviest weather; each alone shows its share.
enum Weather : uint32_t { kNoWeather = 0, kRain = 1, kPetals = 2, kSnow = 4, kAllWeather = 7 };

// The flake, petal and spark pictures.
inline void WriteEffectPictures(const testsupport::TempFolders& folders) {
    using testsupport::EpOfPixels;
    const std::filesystem::path graph = folders.ProgramFolder() / "graph";
    std::filesystem::create_directories(graph);
    testsupport::WriteBytes(graph / "snow.epa", EpOfPixels(32, 32, [](uint32_t x, uint32_t y) {
                                const double d = std::hypot(x - 15.5, y - 15.5) / 15.5;
                                return uint32_t(std::lround(std::fmax(0.0, 1.0 - d) * 255)) << 24 |
                                       0xFFFFFFu;
                            }));
    testsupport::WriteBytes(graph / "sakura.epa", EpOfPixels(512, 256, [](uint32_t x, uint32_t y) {
                                const double dx = x % 64 - 31.5, dy = y % 64 - 31.5;
                                return dx * dx / 900 + dy * dy / 300 <= 1.0 ? 0xFFFF90B8u : 0u;
                            }));
    testsupport::WriteBytes(graph / "spark.epa", EpOfPixels(64, 64, [](uint32_t x, uint32_t y) {
                                const double d = std::hypot(x - 31.5, y - 31.5) / 31.5;
                                return uint32_t(std::lround(std::fmax(0.0, 1.0 - d) * 255)) << 24 |
                                       0x40FFE0u;
                            }));
}

// Starts the chosen effects (graphics started, the pictures written) and runs them until every
// particle is active.
inline void StartHeaviestWeather(uint32_t weather) {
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
    if (weather == kNoWeather) return;
    // Every petal and flake active, the drops streaming through the volume.
    for (int frame = 0; frame < 300; ++frame) {
        UpdateSnow();
        UpdateRain();
        UpdateSakura();
    }
}

// Emitters of 1024 particles held in a box in view of the camera: no fall and no wind, so that
// none ever leaves the view, but scatter and drift computed for every particle in every frame.
// Falling ones pass the bottom in one frame at full speed and start again in the next.
inline void StartHeaviestParticles(int emitters, bool falling = false) {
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
        if (falling) d.fall_rate = 1.0f, d.fall_speed = 10000.0f;
        SetEmitter(id, &d);
    }
    // Looking at the box from 1000 before it; the layer point in its middle splits the layers.
    const stCP camera{{0, 300, -1000}, {0, 0, 0}, 10, 50, 5000, 4000, 800, 0.8f, 1.2f, 1.0f};
    SetCamera(1, &camera);
    StartParticles();
    AdvanceParticles(kParticlesPerEmitter);
}

}  // namespace benchsupport
