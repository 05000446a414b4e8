// The particle system's block of a saved game: whether it was running, its nine-value
// parameter block, and the definition of every emitter and camera (not the particles
// themselves). A load parses the block first, so that a damaged one is refused before
// anything is touched, then rebuilds the particle system from the parsed definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/particles.h"

namespace engine {

inline constexpr size_t kParticleBlockFixedBytes = 48;
inline constexpr size_t kParticleEmitterEntryBytes = 176;
inline constexpr size_t kParticleCameraEntryBytes = 60;
inline constexpr size_t kParticleSpriteNameBytes = 128;

struct ParticleEmitterEntry {
    int32_t id = 0;
    char sprite[kParticleSpriteNameBytes] = {};
    int32_t maximum = 0;
    float centre[3] = {};
    float spread[3] = {};
    float fall_rate = 0;
    float fall_speed = 0;
    float drift_weight = 0;
    float scatter = 0;
};

struct ParticleCameraEntry {
    int32_t id = 0;
    float position[3] = {};
    float rotation[3] = {};  // radians
    float near_distance = 0;
    float near_fade_end = 0;
    float far_distance = 0;
    float far_fade_start = 0;
    float focal_length = 0;
    float far_scale = 0;
    float near_scale = 0;
    float scalar = 0;
};

struct ParticleSaveState {
    uint32_t running = 0;
    // Wind maximum x, y, z; wind minimum x, y, z; layer point x, y, z.
    float globals[9] = {};
    std::vector<ParticleEmitterEntry> emitters;
    std::vector<ParticleCameraEntry> cameras;
};

// Writes the block of the particle system as it stands, or only sizes it when buffer is null:
// 48 + 176 x emitters + 60 x cameras.
uint32_t SaveParticles(uint8_t* buffer);

// Parses the block at the start of `size` bytes (the block carries no length of its own: it
// ends after its last camera). False when its counts run past the bytes or past what the
// system holds (kMaxParticleEmitters, kMaxParticleCameras), or a sprite name has no
// terminator; *used is the block's length.
bool ParseParticleBlock(const uint8_t* bytes, size_t size, ParticleSaveState* parsed, size_t* used);

// The system's definitions as they stand now (running flag, parameters, emitters and cameras
// in list order, each camera at its current position and rotation).
ParticleSaveState CurrentParticleState();
// Rebuilds the system from loaded definitions (every emitter and camera of before goes); a
// system that was running is started and run ahead, so that it shows its particles on their
// way rather than all at their start.
void LoadParticles(const ParticleSaveState& state);

}  // namespace engine
