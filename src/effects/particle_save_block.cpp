/*
 * Turns the particle system into the flat block of a saved game and back. Saving takes a snapshot
 * through CurrentParticleState and writes the running flag, the nine parameters, then a count and
 * entries for the emitters and another for the cameras. Parsing reads into a local
 * ParticleSaveState and hands it out only when every count and read checks out. Loading clears the
 * system and remakes each emitter and camera with SetEmitter and SetCamera, converting each entry
 * field by field to the script's definition types.
 */
#include "effects/particle_save_block.h"

#include <cstring>

#include "common/byte_fields.h"

namespace engine {
namespace {

// The fixed part is the flag, the nine parameters and the two counts (4 + 36 + 4 + 4 = 48).
static_assert(4 + 9 * 4 + 4 + 4 == kParticleBlockFixedBytes);
static_assert(4 + kParticleSpriteNameBytes + 4 + 6 * 4 + 4 * 4 == kParticleEmitterEntryBytes);
static_assert(4 + 14 * 4 == kParticleCameraEntryBytes);
static_assert(kParticleSpriteNameBytes == kParticleSpriteNameSize);
// Each entry is its id followed by exactly the bytes of the in-memory definition: 4 + 172 = 176
// for an emitter, 4 + 56 = 60 for a camera.
static_assert(4 + sizeof(stFPOP) == kParticleEmitterEntryBytes);
static_assert(4 + sizeof(stCP) == kParticleCameraEntryBytes);

// The field order here must match ReadEmitter exactly: 4 + 128 + 4 + 12 + 12 + 16 = 176 bytes.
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

// Writes 4 + 12 + 12 + 32 = 60 bytes, in the order ReadCamera reads them back.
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

// Returns the bytes written. With 2 emitters and 1 camera that is 48 + 2 x 176 + 60 = 460.
uint32_t SaveParticles(uint8_t* buffer) {
    const ParticleSaveState state = CurrentParticleState();
    ByteWriter w(buffer);
    // Any non-zero running state is written as 1.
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
    // No more than the system can hold: a load makes every one of them and runs it ahead.
    const uint32_t emitters = in.U32();
    // The count is checked by division against the bytes left, so a huge count cannot overflow a
    // multiplication. For example, 400 bytes left admit at most 400 / 176 = 2 emitters.
    if (!in.Ok() || emitters > uint32_t(kMaxParticleEmitters) ||
        emitters > in.Remaining() / kParticleEmitterEntryBytes) {
        return false;
    }
    out.emitters.reserve(emitters);
    for (uint32_t i = 0; i < emitters; ++i) out.emitters.push_back(ReadEmitter(in));
    const uint32_t cameras = in.U32();
    if (!in.Ok() || cameras > uint32_t(kMaxParticleCameras) ||
        cameras > in.Remaining() / kParticleCameraEntryBytes) {
        return false;
    }
    out.cameras.reserve(cameras);
    for (uint32_t i = 0; i < cameras; ++i) out.cameras.push_back(ReadCamera(in));
    // If a read failed, the block is refused here, before either output is written.
    if (!in.Ok()) return false;
    *used = in.Position();
    *parsed = std::move(out);
    return true;
}

namespace {

// The last byte is forced to 0, so a name that fills all 128 bytes keeps only 127 of them.
void EntryToDefinition(const ParticleEmitterEntry& e, stFPOP* d) {
    std::memcpy(d->name, e.sprite, kParticleSpriteNameBytes);
    d->name[kParticleSpriteNameBytes - 1] = 0;
    d->maximum = e.maximum;
    for (int i = 0; i < 3; ++i) {
        d->centre[i] = e.centre[i];
        d->spread[i] = e.spread[i];
    }
    d->fall_rate = e.fall_rate;
    d->fall_speed = e.fall_speed;
    d->drift_weight = e.drift_weight;
    d->scatter = e.scatter;
}

// GetEmitterDef cannot fail here, because it is given a real emitter.
ParticleEmitterEntry EntryOfEmitter(const ParticleEmitter& emitter) {
    ParticleEmitterEntry e;
    stFPOP d;
    GetEmitterDef(&emitter, &e.id, &d);
    std::memcpy(e.sprite, d.name, kParticleSpriteNameBytes);
    e.sprite[kParticleSpriteNameBytes - 1] = 0;
    e.maximum = d.maximum;
    for (int i = 0; i < 3; ++i) {
        e.centre[i] = d.centre[i];
        e.spread[i] = d.spread[i];
    }
    e.fall_rate = d.fall_rate;
    e.fall_speed = d.fall_speed;
    e.drift_weight = d.drift_weight;
    e.scatter = d.scatter;
    return e;
}

void EntryToDefinition(const ParticleCameraEntry& e, stCP* d) {
    for (int i = 0; i < 3; ++i) {
        d->position[i] = e.position[i];
        d->rotation[i] = e.rotation[i];
    }
    d->near_distance = e.near_distance;
    d->near_fade_end = e.near_fade_end;
    d->far_distance = e.far_distance;
    d->far_fade_start = e.far_fade_start;
    d->focal_length = e.focal_length;
    d->far_scale = e.far_scale;
    d->near_scale = e.near_scale;
    d->scalar = e.scalar;
}

ParticleCameraEntry EntryOfCamera(const ParticleCamera& camera) {
    ParticleCameraEntry e;
    stCP d;
    GetCameraDef(&camera, &e.id, &d);
    for (int i = 0; i < 3; ++i) {
        e.position[i] = d.position[i];
        e.rotation[i] = d.rotation[i];
    }
    e.near_distance = d.near_distance;
    e.near_fade_end = d.near_fade_end;
    e.far_distance = d.far_distance;
    e.far_fade_start = d.far_fade_start;
    e.focal_length = d.focal_length;
    e.far_scale = d.far_scale;
    e.near_scale = d.near_scale;
    e.scalar = d.scalar;
    return e;
}

}  // namespace

// The lists are walked in order. Because SetEmitter and SetCamera append, a load remakes them in
// the same order.
ParticleSaveState CurrentParticleState() {
    ParticleSaveState state;
    state.running = g_dwParticleRunning != 0 ? 1 : 0;
    // This copies 36 bytes, which relies on ParticleGlobals being the nine floats in the order the
    // block keeps.
    std::memcpy(state.globals, GetParticleGlobals(), sizeof(state.globals));
    state.emitters.reserve(size_t(GetEmitterCount()));
    for (const ParticleEmitter* e = g_pEmitterList; e; e = e->next) {
        state.emitters.push_back(EntryOfEmitter(*e));
    }
    state.cameras.reserve(size_t(GetCameraCount()));
    for (const ParticleCamera* c = g_pCameraList; c; c = c->next) {
        state.cameras.push_back(EntryOfCamera(*c));
    }
    return state;
}

void LoadParticles(const ParticleSaveState& state) {
    // The clear comes first so that the block's ids do not update emitters or cameras already
    // present. Two entries with one id still make one emitter, whose definition is the later
    // entry's.
    ClearAllParticles();
    std::memcpy(GetParticleGlobals(), state.globals, sizeof(state.globals));
    for (const ParticleEmitterEntry& e : state.emitters) {
        stFPOP d;
        EntryToDefinition(e, &d);
        // The result is ignored, so an emitter whose sprite cannot be made is still created,
        // without a sprite.
        SetEmitter(e.id, &d);
    }
    for (const ParticleCameraEntry& c : state.cameras) {
        stCP d;
        EntryToDefinition(c, &d);
        SetCamera(c.id, &d);
    }
    // Started before the pre-run: the pre-run moves only emitters that run.
    if (state.running != 0) {
        StartParticles();
        // Each started emitter releases one particle a frame. With a maximum of 1024, this pre-run
        // leaves 1000 released.
        AdvanceParticles(kParticleLoadPreRun);
    }
}

}  // namespace engine
