// The time a saved game's particle block can cost its load at most: the block with the most
// emitters and cameras the system holds, every emitter running at the largest maximum, so that
// the load makes them all and runs each ahead 1000 frames. Sprites are not made (graphics are
// down): they come from the image cache, which shares one image between equal names.
//
//   build/release/bench/bench_particle_load --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
//
// The counters give the block's bytes and the memory the emitters and cameras take. Measure the
// release build on a quiet machine and give the processor and the load (`lscpu`, `uptime`)
// with the figures.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "effects/particle_save_block.h"
#include "effects/particles.h"

namespace {

engine::ParticleSaveState FullestRunningSystem() {
    engine::ParticleSaveState state;
    state.running = 1;
    for (int32_t id = 0; id < engine::kMaxParticleEmitters; ++id) {
        engine::ParticleEmitterEntry e;
        e.id = id;
        std::snprintf(e.sprite, sizeof(e.sprite), "spark");
        e.maximum = engine::kParticlesPerEmitter;
        e.centre[1] = 300.0f;
        e.spread[0] = 600.0f, e.spread[1] = 400.0f, e.spread[2] = 600.0f;
        e.fall_rate = 0.1f;
        e.fall_speed = 2.0f;
        e.drift_weight = 1.0f;
        state.emitters.push_back(e);
    }
    for (int32_t id = 0; id < engine::kMaxParticleCameras; ++id) {
        engine::ParticleCameraEntry c;
        c.id = id;
        c.position[1] = 300.0f, c.position[2] = -1000.0f;
        c.near_distance = 10, c.near_fade_end = 50, c.far_distance = 5000, c.far_fade_start = 4000,
        c.focal_length = 800, c.far_scale = 0.8f, c.near_scale = 1.2f, c.scalar = 1.0f;
        state.cameras.push_back(c);
    }
    return state;
}

void LoadFullestParticleBlock(benchmark::State& bench) {
    const engine::ParticleSaveState state = FullestRunningSystem();
    for (auto _ : bench) engine::LoadParticles(state);
    bench.counters["block_bytes"] =
        double(engine::kParticleBlockFixedBytes +
               engine::kParticleEmitterEntryBytes * state.emitters.size() +
               engine::kParticleCameraEntryBytes * state.cameras.size());
    bench.counters["memory_bytes"] =
        double(sizeof(engine::ParticleEmitter) * state.emitters.size() +
               sizeof(engine::ParticleCamera) * state.cameras.size());
    engine::ClearAllParticles();
}

BENCHMARK(LoadFullestParticleBlock)->Unit(benchmark::kMillisecond);

}  // namespace
