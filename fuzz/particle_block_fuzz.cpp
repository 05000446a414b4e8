// The particle block of a saved game as the load parses it. A block that parses has its
// cameras set up as the load sets them, and every emitter's box (its centre and corners) is
// projected through every camera, with the sprite's colour and quad worked out as the draw
// queue does: the cameras' values come from the file, and no value of theirs may divide by
// zero into a colour or a place. No pre-run: a block's emitters are only defined, and their
// particles need graphics to be drawn.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "effects/particle_save_block.h"
#include "effects/particles.h"

namespace {

void ProjectBox(const engine::ParticleCamera* camera, const engine::ParticleEmitterEntry& e) {
    for (int corner = 0; corner < 9; ++corner) {
        float p[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float side = corner == 8 ? 0.0f : ((corner >> axis) & 1) ? 0.5f : -0.5f;
            p[axis] = e.centre[axis] + side * e.spread[axis];
        }
        engine::ParticleView view{};
        if (engine::ProjectParticle(camera, p[0], p[1], p[2], 1.0f, 32.0f, 32.0f, &view) < 0) {
            continue;
        }
        const volatile uint32_t normal = engine::ParticleSpriteColour(view.alpha, 0);
        const volatile uint32_t added = engine::ParticleSpriteColour(view.alpha, 5);
        const volatile float half = 32.0f * view.scale / 2.0f;
        (void)normal, (void)added, (void)half;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ParticleSaveState state;
    size_t used = 0;
    if (!engine::ParseParticleBlock(data, size, &state, &used)) return 0;
    static_assert(sizeof(state.globals) == sizeof(engine::ParticleGlobals));
    std::memcpy(engine::GetParticleGlobals(), state.globals, sizeof(state.globals));
    for (const engine::ParticleCameraEntry& c : state.cameras) {
        const engine::stCP definition{{c.position[0], c.position[1], c.position[2]},
                                      {c.rotation[0], c.rotation[1], c.rotation[2]},
                                      c.near_distance,
                                      c.near_fade_end,
                                      c.far_distance,
                                      c.far_fade_start,
                                      c.focal_length,
                                      c.far_scale,
                                      c.near_scale,
                                      c.scalar};
        engine::SetCamera(c.id, &definition);
    }
    for (const engine::ParticleCamera* camera = engine::g_pCameraList; camera;
         camera = camera->next) {
        for (const engine::ParticleEmitterEntry& e : state.emitters) ProjectBox(camera, e);
    }
    engine::ClearAllParticles();
    return 0;
}
