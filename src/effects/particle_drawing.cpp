// The particles in the Direct3D frame: the per-frame update that ticks the emitters and
// projects their particles into the draw queue, the queue itself (at most 1024 sprites, kept
// in order of distance), the two layer passes that draw it, and the hooks that join all this
// to the frame, the graphics start and end, and the timelines' camera steps.
#include <algorithm>
#include <cstring>
#include <utility>

#include "effects/particles.h"
#include "effects/timeline.h"
#include "effects/weather_volume.h"
#include "graphics/d3d_states.h"
#include "graphics/graphic_object.h"
#include "graphics/graphics_hooks.h"

namespace engine {

ParticleSprite g_aParticleSprites[kParticleSpriteSlots];
int32_t g_nParticleSprites = 0;

namespace {

bool g_particles_changed = false;

// The frame hooks the particles share with the weather: the weather's own first, then the
// particles'. Types of their own, so that a second install finds the join already made.
struct UpdateAfterWeather {
    std::function<void()> weather;
    void operator()() const {
        CallHook(weather);
        UpdateParticles();
    }
};

struct DrawAfterWeather {
    std::function<void(int)> weather;
    void operator()(int layer) const {
        CallHook(weather, layer);
        DrawParticles(layer);
    }
};

bool IsSystemLive() {
    return g_dwParticleRunning && g_pEmitterList && g_pCameraList;
}

bool CameraExists(int32_t id) {
    return FindCamera(id) != nullptr;
}

}  // namespace

uint32_t ParticleSpriteColour(float alpha, uint32_t blend) {
    // Held to one byte: a scalar above 1 would otherwise spill into the next colour byte.
    const uint32_t v = uint32_t(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
    return blend == 0 ? v << 24 | 0x00FFFFFFu : v * 0x01010101u;
}

namespace {

void PlaceParticleSprite(ParticleSprite* at, const ParticleEmitter* emitter, uint8_t layer,
                         const ParticleView& view) {
    const float hw = emitter->sprite_width * view.scale / 2.0f;
    const float hh = emitter->sprite_height * view.scale / 2.0f;
    at->sprite = emitter->sprite;
    at->layer = layer;
    at->left = view.x - hw;
    at->right = view.x + hw;
    at->top = view.y - hh;
    at->bottom = view.y + hh;
    at->distance = view.distance;
    at->colour = ParticleSpriteColour(view.alpha, emitter->sprite->blend);
}

bool Nearer(const ParticleSprite& a, const ParticleSprite& b) {
    return a.distance < b.distance;
}

}  // namespace

void QueueParticleSprite(const ParticleEmitter* emitter, uint8_t layer, const ParticleView& view) {
    if (g_nParticleSprites >= kParticleSpriteSlots || !emitter || !emitter->sprite) return;
    ParticleSprite* begin = g_aParticleSprites;
    ParticleSprite* end = begin + g_nParticleSprites;
    // Behind every sprite as near or nearer: equal distances keep the order of queuing.
    ParticleSprite* at = std::upper_bound(
        begin, end, view.distance,
        [](float distance, const ParticleSprite& s) { return distance < s.distance; });
    std::memmove(at + 1, at, size_t(end - at) * sizeof(ParticleSprite));
    PlaceParticleSprite(at, emitter, layer, view);
    ++g_nParticleSprites;
}

void QueueCameraSprites(const ParticleCamera* camera) {
    // The camera's sprites are put behind the queue in the order they come, and then into
    // order of distance all at once, by a stable sort and merge: the very queue that putting
    // each in its place as it comes (QueueParticleSprite) makes, without moving half the
    // queue for each of a thousand sprites. Once the queue is full, the rest could only be
    // dropped.
    const int32_t before = g_nParticleSprites;
    for (const ParticleEmitter* e = g_pEmitterList; e; e = e->next) {
        // An emitter without its sprite has nothing to draw with.
        if (!e->sprite) continue;
        const int32_t released = std::min(e->released, kParticlesPerEmitter);
        for (int32_t i = 0; i < released && g_nParticleSprites < kParticleSpriteSlots; ++i) {
            const Particle& p = e->particles[i];
            if (!p.alive) continue;
            ParticleView view;
            const int32_t layer = ProjectParticle(camera, p.x, p.y, p.z, p.life, e->sprite_width,
                                                  e->sprite_height, &view);
            if (layer < 0) continue;
            PlaceParticleSprite(&g_aParticleSprites[g_nParticleSprites], e, uint8_t(layer), view);
            ++g_nParticleSprites;
        }
    }
    ParticleSprite* begin = g_aParticleSprites;
    ParticleSprite* end = begin + g_nParticleSprites;
    std::stable_sort(begin + before, end, Nearer);
    std::inplace_merge(begin, begin + before, end, Nearer);
}

void ResetParticleDrawQueue() {
    g_nParticleSprites = 0;
}

void ForgetQueuedSprites(const GraphicObject* sprite) {
    ParticleSprite* end =
        std::remove_if(g_aParticleSprites, g_aParticleSprites + g_nParticleSprites,
                       [sprite](const ParticleSprite& s) { return s.sprite == sprite; });
    g_nParticleSprites = int32_t(end - g_aParticleSprites);
    NoteParticlesChanged();
}

void UpdateParticles() {
    if (!IsSystemLive()) return;
    UpdateParticleWind();
    ResetParticleDrawQueue();
    for (ParticleEmitter* e = g_pEmitterList; e; e = e->next) TickEmitter(e);
    for (const ParticleCamera* c = g_pCameraList; c; c = c->next) {
        if (IsCameraVisible(c)) QueueCameraSprites(c);
    }
}

void DrawParticles(int layer) {
    if (!g_dwParticleRunning || !WeatherCanDraw()) return;
    const bool front = layer != 0;
    const GraphicObject* bound = nullptr;
    for (int32_t i = 0; i < g_nParticleSprites; ++i) {
        const ParticleSprite& s = g_aParticleSprites[i];
        if ((s.layer != 0) != front) continue;
        // Sprites of one emitter next to each other in the queue share one state change.
        if (s.sprite != bound) {
            SetD3DTexture(WeatherTileTexture(s.sprite, 0));
            SetD3DBlendMode(int32_t(s.sprite->blend));
            bound = s.sprite;
        }
        const WeatherVertex quad[4] = {
            {s.left, s.top, s.colour, 0.0f, 0.0f},
            {s.right, s.top, s.colour, 1.0f, 0.0f},
            {s.left, s.bottom, s.colour, 0.0f, 1.0f},
            {s.right, s.bottom, s.colour, 1.0f, 1.0f},
        };
        DrawWeatherStrip(quad);
    }
}

void NoteParticlesChanged() {
    g_particles_changed = true;
}

bool ParticlesMoving() {
    const bool changed = std::exchange(g_particles_changed, false);
    return changed || (IsSystemLive() && IsDirect3DRenderer());
}

void InstallParticleHooks() {
    GraphicsHooks& hooks = Hooks();
    if (!hooks.update_weather.target<UpdateAfterWeather>()) {
        hooks.update_weather = UpdateAfterWeather{hooks.update_weather};
    }
    if (!hooks.draw_weather.target<DrawAfterWeather>()) {
        hooks.draw_weather = DrawAfterWeather{hooks.draw_weather};
    }
    hooks.particles_moving = ParticlesMoving;
    hooks.clear_all_particles = ClearAllParticles;
    hooks.clear_particles = ClearParticles;

    // The timelines' camera steps change the cameras by adding to them, found by id at every
    // change: a camera the script cleared meanwhile is not touched.
    TimelineLinks links = CurrentTimelineLinks();
    links.camera_exists = CameraExists;
    links.move_camera_by = [](int32_t id, float dx, float dy, float dz) {
        return MoveCamera(id, false, dx, dy, dz);
    };
    links.rotate_camera_by = [](int32_t id, float drx, float dry, float drz) {
        return RotateCamera(id, false, drx, dry, drz);
    };
    links.add_camera_scalar = [](int32_t id, float d) { return SetCameraScalarById(id, false, d); };
    SetTimelineLinks(links);
}

}  // namespace engine
