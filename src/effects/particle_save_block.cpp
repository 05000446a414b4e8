#include "effects/particle_save_block.h"

#include "common/byte_fields.h"

namespace engine {
namespace {

static_assert(4 + 9 * 4 + 4 + 4 == kParticleBlockFixedBytes);
static_assert(4 + kParticleSpriteNameBytes + 4 + 6 * 4 + 4 * 4 == kParticleEmitterEntryBytes);
static_assert(4 + 14 * 4 == kParticleCameraEntryBytes);

void WriteEmitter(ByteWriter& w, const ParticleEmitterEntry& e) {
    w.I32(e.id);
    w.Name(e.sprite, kParticleSpriteNameBytes);
    w.I32(e.maximum);
    for (float f : e.centre) w.F32(f);
    for (float f : e.spread) w.F32(f);
    for (float f : {e.fall_rate, e.fall_speed, e.drift_weight, e.scatter}) w.F32(f);
}

ParticleEmitterEntry ReadEmitter(ByteReader& in) {
    ParticleEmitterEntry e;
    e.id = in.I32();
    in.Name(e.sprite, kParticleSpriteNameBytes);
    e.maximum = in.I32();
    for (float& f : e.centre) f = in.F32();
    for (float& f : e.spread) f = in.F32();
    for (float* f : {&e.fall_rate, &e.fall_speed, &e.drift_weight, &e.scatter}) *f = in.F32();
    return e;
}

void WriteCamera(ByteWriter& w, const ParticleCameraEntry& c) {
    w.I32(c.id);
    for (float f : c.position) w.F32(f);
    for (float f : c.rotation) w.F32(f);
    for (float f : {c.near_distance, c.near_fade_end, c.far_distance, c.far_fade_start,
                    c.focal_length, c.far_scale, c.near_scale, c.scalar}) {
        w.F32(f);
    }
}

ParticleCameraEntry ReadCamera(ByteReader& in) {
    ParticleCameraEntry c;
    c.id = in.I32();
    for (float& f : c.position) f = in.F32();
    for (float& f : c.rotation) f = in.F32();
    for (float* f : {&c.near_distance, &c.near_fade_end, &c.far_distance, &c.far_fade_start,
                     &c.focal_length, &c.far_scale, &c.near_scale, &c.scalar}) {
        *f = in.F32();
    }
    return c;
}

}  // namespace

uint32_t SaveParticles(uint8_t* buffer) {
    const ParticleSaveState state = CurrentParticleState();
    ByteWriter w(buffer);
    w.U32(state.running != 0 ? 1 : 0);
    for (float f : state.globals) w.F32(f);
    w.U32(static_cast<uint32_t>(state.emitters.size()));
    for (const ParticleEmitterEntry& e : state.emitters) WriteEmitter(w, e);
    w.U32(static_cast<uint32_t>(state.cameras.size()));
    for (const ParticleCameraEntry& c : state.cameras) WriteCamera(w, c);
    return static_cast<uint32_t>(w.Written());
}

bool ParseParticleBlock(const uint8_t* bytes, size_t size, ParticleSaveState* parsed,
                        size_t* used) {
    ByteReader in(bytes, size);
    ParticleSaveState out;
    // The running flag is the flag byte widened: its first byte says.
    out.running = in.U32() & 0xFF;
    for (float& f : out.globals) f = in.F32();
    const uint32_t emitters = in.U32();
    if (!in.Ok() || emitters > in.Remaining() / kParticleEmitterEntryBytes) return false;
    out.emitters.reserve(emitters);
    for (uint32_t i = 0; i < emitters; ++i) out.emitters.push_back(ReadEmitter(in));
    const uint32_t cameras = in.U32();
    if (!in.Ok() || cameras > in.Remaining() / kParticleCameraEntryBytes) return false;
    out.cameras.reserve(cameras);
    for (uint32_t i = 0; i < cameras; ++i) out.cameras.push_back(ReadCamera(in));
    if (!in.Ok()) return false;
    *used = in.Position();
    *parsed = std::move(out);
    return true;
}

// Until the particle system is built there is nothing to save, clear or rebuild.
ParticleSaveState CurrentParticleState() {
    return ParticleSaveState{};
}

void ClearParticles() {}

void LoadParticles(const ParticleSaveState& /*state*/) {}

}  // namespace engine
