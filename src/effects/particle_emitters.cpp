// Particle emitters: their list by id, their definitions and sprites, the release and fall of
// their particles frame by frame, the wind, and the pre-run that advances them without
// drawing. The random numbers come from the game thread's generator, in a fixed order per
// particle, so that a run from a known generator state is the same every time.
#include <algorithm>
#include <cstring>
#include <new>

#include "common/shared_helpers.h"
#include "effects/particles.h"
#include "effects/weather_volume.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/arith.h"

namespace engine {

ParticleGlobals g_ParticleGlobals;
ParticleWind g_ParticleWind;
uint32_t g_dwParticleRunning = 0;
ParticleEmitter* g_pEmitterList = nullptr;

namespace {

int32_t g_nEmitters = 0;

// The run-ahead left to do: the emitter it stands at (null: none), the frames that one still
// runs, and the frames each later emitter runs.
struct RunAhead {
    ParticleEmitter* emitter = nullptr;
    int32_t left = 0;
    int32_t frames = 0;
};
RunAhead g_runAhead;

// The emitters draw their numbers through a run of the generator taken for the whole
// emitter: some thirty thousand a frame for eight full emitters, one after another.
using RandomRun = platform::CrtRandRun;

// A number in [0, 1) of the generator.
float Random01(RandomRun& run) {
    return WeatherFraction(run.Next());
}

// A number in [-1, 1) of the generator.
float RandomSigned(RandomRun& run) {
    return float(run.Next()) / 16384.0f - 1.0f;
}

// The particles that may be in play: the maximum, held to the ones that exist.
int32_t Capacity(const ParticleEmitter& e) {
    return std::clamp(e.definition.maximum, 0, kParticlesPerEmitter);
}

// A particle placed afresh in its emitter's box, at rest. Draws four numbers: x, y, z and
// the drift weight.
void SpawnParticle(const ParticleEmitter& e, Particle& p, RandomRun& run) {
    const stFPOP& d = e.definition;
    p.life = 1.0f;
    p.x = d.centre[0] + (Random01(run) - 0.5f) * d.spread[0];
    p.y = d.centre[1] + (Random01(run) - 0.5f) * d.spread[1];
    p.z = d.centre[2] + (Random01(run) - 0.5f) * d.spread[2];
    p.velocity_x = p.velocity_y = p.velocity_z = 0.0f;
    p.drift_x = p.drift_y = p.drift_z = 0.0f;
    p.drift_weight = (Random01(run) + 0.5f) * d.drift_weight;
}

// The particle's drift takes a tenth of the way towards the wind it feels.
void DriftParticle(Particle& p, RandomRun& run) {
    const float k = (Random01(run) + 0.5f) * p.drift_weight;
    p.drift_x += (g_ParticleWind.x * k - p.drift_x) * 0.1f;
    p.drift_y += (g_ParticleWind.y * k - p.drift_y) * 0.1f;
    p.drift_z += (g_ParticleWind.z * k - p.drift_z) * 0.1f;
}

// Whether the particle at index i takes part in a frame: the released ones come alive; the
// others only while they still live (beyond a lowered maximum they live on until they
// start again).
bool TakesPart(ParticleEmitter& e, int32_t i) {
    Particle& p = e.particles[i];
    if (i < e.released) {
        p.alive = 1;
        return true;
    }
    return p.alive != 0;
}

void TickParticle(ParticleEmitter& e, Particle& p, RandomRun& run) {
    const stFPOP& d = e.definition;
    p.x += p.velocity_x + p.drift_x;
    p.y += p.velocity_y + p.drift_y;
    p.z += p.velocity_z + p.drift_z;
    // Below the world a particle fades out, then starts again.
    if (p.y > kParticleWorldBottom) {
        if (p.life <= 0.0f) {
            SpawnParticle(e, p, run);
            return;
        }
        p.life -= 0.1f;
    }
    p.velocity_y += (d.fall_speed - p.velocity_y) * d.fall_rate;
    if (d.scatter != 0.0f) {
        const float s1 = RandomSigned(run);
        const float s2 = RandomSigned(run);
        const float s3 = RandomSigned(run);
        p.velocity_x = s1 * p.velocity_y * d.scatter;
        p.velocity_z = s2 * p.velocity_y * d.scatter;
        p.velocity_y = p.velocity_y + s3 * p.velocity_y * d.scatter;
    }
    DriftParticle(p, run);
}

void StartEmitter(ParticleEmitter& e) {
    if (e.started) return;
    RandomRun run;
    for (Particle& p : e.particles) {
        p.alive = 0;
        SpawnParticle(e, p, run);
    }
    e.released = 0;
    e.started = 1;
}

void AdvanceEmitter(ParticleEmitter& e, int32_t n) {
    if (!e.started) return;
    const stFPOP& d = e.definition;
    RandomRun run;
    for (int32_t frame = 0; frame < n; ++frame) {
        if (e.released < Capacity(e)) ++e.released;
        for (int32_t i = 0; i < kParticlesPerEmitter; ++i) {
            if (!TakesPart(e, i)) continue;
            Particle& p = e.particles[i];
            p.x += p.velocity_x;
            p.y += p.velocity_y;
            p.z += p.velocity_z;
            if (p.y <= kParticleWorldBottom) {
                p.velocity_y += (d.fall_speed - p.velocity_y) * d.fall_rate;
            } else {
                SpawnParticle(e, p, run);
            }
        }
    }
}

void DestroySprite(ParticleEmitter& e) {
    if (!e.sprite) return;
    ForgetQueuedSprites(e.sprite);
    DestroyGraphicObject(e.sprite, true);
    e.sprite = nullptr;
}

// The new definition with a new sprite; every particle dead, the emitter not started.
bool SetEmitterDef(ParticleEmitter& e, const stFPOP& definition) {
    DestroySprite(e);
    e.definition = definition;
    e.definition.name[kParticleSpriteNameSize - 1] = 0;
    e.sprite_width = e.sprite_height = 0.0f;
    e.sprite = CreateGraphicObject(e.definition.name, -1, nullptr, 0);
    if (e.sprite) {
        int32_t w = 0, h = 0;
        GetObjectSize(e.sprite, &w, &h);
        e.sprite_width = float(w);
        e.sprite_height = float(h);
    }
    for (Particle& p : e.particles) p.alive = 0;
    e.released = 0;
    e.started = 0;
    NoteParticlesChanged();
    return e.sprite != nullptr;
}

void DeleteAllEmitters() {
    g_runAhead = {};
    ParticleEmitter* e = g_pEmitterList;
    g_pEmitterList = nullptr;
    g_nEmitters = 0;
    while (e) {
        ParticleEmitter* next = e->next;
        DestroySprite(*e);
        delete e;
        e = next;
    }
}

}  // namespace

ParticleGlobals* GetParticleGlobals() {
    return &g_ParticleGlobals;
}

void ResetParticleGlobals() {
    g_ParticleGlobals = ParticleGlobals{};
    g_ParticleWind = ParticleWind{};
}

bool SetEmitter(int32_t id, const stFPOP* definition) {
    if (!definition) return false;
    ParticleEmitter* last = nullptr;
    for (ParticleEmitter* e = g_pEmitterList; e; e = e->next) {
        if (e->id == id) {
            SetEmitterDef(*e, *definition);
            return true;
        }
        last = e;
    }
    if (g_nEmitters >= kMaxParticleEmitters) return false;
    ParticleEmitter* e = new (std::nothrow) ParticleEmitter{};
    if (!e) return false;
    e->id = id;
    e->prev = last;
    (last ? last->next : g_pEmitterList) = e;
    ++g_nEmitters;
    return SetEmitterDef(*e, *definition);
}

void StartParticles() {
    for (ParticleEmitter* e = g_pEmitterList; e; e = e->next) StartEmitter(*e);
    g_ParticleWind.timer = 0;
    g_dwParticleRunning = 1;
    NoteParticlesChanged();
}

void AdvanceParticles(int32_t n) {
    for (ParticleEmitter* e = g_pEmitterList; e; e = e->next) AdvanceEmitter(*e, n);
    NoteParticlesChanged();
}

void BeginParticleRunAhead(int32_t n) {
    g_runAhead = n > 0 && g_pEmitterList ? RunAhead{g_pEmitterList, n, n} : RunAhead{};
}

bool ContinueParticleRunAhead(int64_t emitter_frames) {
    RunAhead& r = g_runAhead;
    if (!r.emitter) return false;
    while (r.emitter && emitter_frames > 0) {
        ParticleEmitter& e = *r.emitter;
        // An emitter not started does not run, and costs nothing.
        const int32_t k = e.started ? int32_t(std::min<int64_t>(r.left, emitter_frames)) : 0;
        AdvanceEmitter(e, k);
        emitter_frames -= k;
        r.left -= k;
        if (r.left == 0 || !e.started) {
            r.emitter = e.next;
            r.left = r.frames;
        }
    }
    NoteParticlesChanged();
    return r.emitter != nullptr;
}

bool IsParticleRunAheadPending() {
    return g_runAhead.emitter != nullptr;
}

void EndParticleRunAhead() {
    g_runAhead = {};
}

void ClearAllParticles() {
    DeleteAllEmitters();
    DeleteAllCameras();
    g_dwParticleRunning = 0;
    ResetParticleDrawQueue();
    NoteParticlesChanged();
}

void ClearParticles() {
    ClearAllParticles();
}

int32_t GetEmitterCount() {
    return g_nEmitters;
}

bool GetEmitterDef(const ParticleEmitter* emitter, int32_t* id, stFPOP* out) {
    if (!emitter) return false;
    if (id) *id = emitter->id;
    if (out) *out = emitter->definition;
    return true;
}

void TickEmitter(ParticleEmitter* emitter) {
    if (!emitter || !emitter->started) return;
    ParticleEmitter& e = *emitter;
    const int32_t capacity = Capacity(e);
    if (e.released < capacity) {
        ++e.released;
    } else if (e.released > capacity) {
        e.released = capacity;
    }
    RandomRun run;
    for (int32_t i = 0; i < kParticlesPerEmitter; ++i) {
        if (TakesPart(e, i)) TickParticle(e, e.particles[i], run);
    }
}

void UpdateParticleWind() {
    ParticleWind& w = g_ParticleWind;
    const ParticleGlobals& g = g_ParticleGlobals;
    if (w.timer == 0) {
        w.x = WeatherRandom() * (g.wind_max[0] - g.wind_min[0]) + g.wind_min[0];
        w.y = WeatherRandom() * (g.wind_max[1] - g.wind_min[1]) + g.wind_min[1];
        w.z = WeatherRandom() * (g.wind_max[2] - g.wind_min[2]) + g.wind_min[2];
        w.timer = int32_t(GetRandomCopy(90)) + 10;
    }
    --w.timer;
}

}  // namespace engine
