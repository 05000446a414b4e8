// Particle cameras: their list by id, their placement, turn and projection, and where a point
// of the world lands on the 800 x 600 screen through one of them.
//
// The script and saved games hand in every value of a camera, so the projection never divides
// by a difference that may be zero: a fade of no width is a step, and a scale line that cannot
// be drawn keeps the near scale. A point that cannot be placed (not a number, or infinitely
// far) is not seen.
#include <cmath>
#include <new>

#include "effects/particles.h"

namespace engine {

ParticleCamera* g_pCameraList = nullptr;

namespace {

int32_t g_nCameras = 0;

constexpr float kScreenCentreX = 400.0f;
constexpr float kScreenCentreY = 300.0f;
constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 600.0f;

// The depth measured from the camera to the layer point. It takes the matrix's last row
// (m6, m7, m8), not the depth axis of the projection (m2, m5, m8), as the layers have always
// been split.
void UpdateLayerDepth(ParticleCamera& c) {
    const float* l = g_ParticleGlobals.layer_point;
    const float* m = c.matrix;
    c.layer_depth = (l[0] - c.position[0]) * m[6] + (l[1] - c.position[1]) * m[7] +
                    (l[2] - c.position[2]) * m[8];
}

void BuildMatrix(ParticleCamera& c) {
    const float sx = std::sin(c.rotation[0]), cx = std::cos(c.rotation[0]);
    const float sy = std::sin(c.rotation[1]), cy = std::cos(c.rotation[1]);
    const float sz = std::sin(c.rotation[2]), cz = std::cos(c.rotation[2]);
    float* m = c.matrix;
    m[0] = cy * cz;
    m[1] = cy * sz;
    m[2] = -sy;
    m[3] = sx * sy * cz - cx * sz;
    m[4] = sx * sy * sz + cx * cz;
    m[5] = sx * cy;
    m[6] = cx * sy * cz + sx * sz;
    m[7] = cx * sy * sz - sx * cz;
    m[8] = cx * cy;
}

// The alpha of a depth by the near and far fades; a fade of no width hides everything on its
// side of its edge.
float FadeByDepth(const ParticleCamera& c, float depth, float a) {
    if (depth <= c.near_fade_end) {
        const float width = c.near_fade_end - c.near_distance;
        return width == 0.0f ? 0.0f : (depth - c.near_distance) * a / width;
    }
    if (depth >= c.far_fade_start) {
        const float width = c.far_distance - c.far_fade_start;
        return width == 0.0f ? 0.0f : (c.far_distance - depth) * a / width;
    }
    return a;
}

float ScaleAt(const ParticleCamera& c, float distance) {
    if (c.flat_scale) return c.near_scale;
    return (c.scale_origin - distance) * c.scale_slope;
}

}  // namespace

bool SetCamera(int32_t id, const stCP* d) {
    if (!d) return false;
    ParticleCamera* camera = FindCamera(id);
    if (!camera) {
        if (g_nCameras >= kMaxParticleCameras) return false;
        camera = new (std::nothrow) ParticleCamera{};
        if (!camera) return false;
        camera->id = id;
        ParticleCamera* last = g_pCameraList;
        while (last && last->next) last = last->next;
        camera->prev = last;
        (last ? last->next : g_pCameraList) = camera;
        ++g_nCameras;
    }
    SetCameraPosition(camera, true, d->position[0], d->position[1], d->position[2]);
    SetCameraRotation(camera, true, d->rotation[0], d->rotation[1], d->rotation[2]);
    SetCameraProjection(camera, d->near_distance, d->far_distance, d->near_fade_end,
                        d->far_fade_start, d->near_scale, d->far_scale, d->focal_length);
    SetCameraScalar(camera, true, d->scalar);
    return true;
}

ParticleCamera* FindCamera(int32_t id) {
    for (ParticleCamera* c = g_pCameraList; c; c = c->next) {
        if (c->id == id) return c;
    }
    return nullptr;
}

void SetCameraPosition(ParticleCamera* camera, bool absolute, float x, float y, float z) {
    if (!camera) return;
    const float values[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        camera->position[i] = absolute ? values[i] : camera->position[i] + values[i];
    }
    UpdateLayerDepth(*camera);
    NoteParticlesChanged();
}

void SetCameraRotation(ParticleCamera* camera, bool absolute, float rx, float ry, float rz) {
    if (!camera) return;
    const float values[3] = {rx, ry, rz};
    for (int i = 0; i < 3; ++i) {
        camera->rotation[i] = absolute ? values[i] : camera->rotation[i] + values[i];
    }
    BuildMatrix(*camera);
    UpdateLayerDepth(*camera);
    NoteParticlesChanged();
}

void SetCameraProjection(ParticleCamera* camera, float near_distance, float far_distance,
                         float near_fade_end, float far_fade_start, float near_scale,
                         float far_scale, float focal_length) {
    if (!camera) return;
    ParticleCamera& c = *camera;
    c.near_distance = near_distance;
    c.far_distance = far_distance;
    c.near_fade_end = near_fade_end;
    c.far_fade_start = far_fade_start;
    c.near_scale = near_scale;
    c.far_scale = far_scale;
    c.focal_length = focal_length;
    // The scale falls along a straight line from the near scale at the near distance to the
    // far scale at the far distance (to 0 there when the far scale is 0).
    c.scale_origin = far_scale != 0.0f ? (near_scale * far_distance - far_scale * near_distance) /
                                             (near_scale - far_scale)
                                       : far_distance;
    c.scale_slope = near_scale / (c.scale_origin - near_distance);
    c.flat_scale = !std::isfinite(c.scale_origin) || !std::isfinite(c.scale_slope);
    NoteParticlesChanged();
}

void SetCameraScalar(ParticleCamera* camera, bool absolute, float value) {
    if (!camera) return;
    camera->scalar = absolute ? value : camera->scalar + value;
    NoteParticlesChanged();
}

bool MoveCamera(int32_t id, bool absolute, float x, float y, float z) {
    ParticleCamera* camera = FindCamera(id);
    SetCameraPosition(camera, absolute, x, y, z);
    return camera != nullptr;
}

bool RotateCamera(int32_t id, bool absolute, float rx, float ry, float rz) {
    ParticleCamera* camera = FindCamera(id);
    SetCameraRotation(camera, absolute, rx, ry, rz);
    return camera != nullptr;
}

bool SetCameraScalarById(int32_t id, bool absolute, float value) {
    ParticleCamera* camera = FindCamera(id);
    SetCameraScalar(camera, absolute, value);
    return camera != nullptr;
}

int32_t GetCameraCount() {
    return g_nCameras;
}

bool GetCameraDef(const ParticleCamera* camera, int32_t* id, stCP* out) {
    if (!camera) return false;
    if (id) *id = camera->id;
    if (out) {
        const ParticleCamera& c = *camera;
        for (int i = 0; i < 3; ++i) {
            out->position[i] = c.position[i];
            out->rotation[i] = c.rotation[i];
        }
        out->near_distance = c.near_distance;
        out->near_fade_end = c.near_fade_end;
        out->far_distance = c.far_distance;
        out->far_fade_start = c.far_fade_start;
        out->focal_length = c.focal_length;
        out->far_scale = c.far_scale;
        out->near_scale = c.near_scale;
        out->scalar = c.scalar;
    }
    return true;
}

bool IsCameraVisible(const ParticleCamera* camera) {
    return camera && camera->scalar > 0.0f;
}

void DeleteAllCameras() {
    ParticleCamera* c = g_pCameraList;
    g_pCameraList = nullptr;
    g_nCameras = 0;
    while (c) {
        ParticleCamera* next = c->next;
        delete c;
        c = next;
    }
}

int32_t ProjectParticle(const ParticleCamera* camera, float x, float y, float z, float life,
                        float sprite_width, float sprite_height, ParticleView* out) {
    const ParticleCamera& c = *camera;
    float a = life * c.scalar;
    if (!(a > 0.0f)) return -1;
    const float* m = c.matrix;
    const float dx = x - c.position[0], dy = y - c.position[1], dz = z - c.position[2];
    const float depth = dx * m[2] + dy * m[5] + dz * m[8];
    if (!(depth > 0.0f)) return -1;
    const float cx = dx * m[0] + dy * m[3] + dz * m[6];
    const float cy = dx * m[1] + dy * m[4] + dz * m[7];
    const float distance = std::sqrt(cx * cx + cy * cy + depth * depth);
    const float screen_x = cx * c.focal_length / depth + kScreenCentreX;
    const float screen_y = cy * c.focal_length / depth + kScreenCentreY;
    if (!std::isfinite(distance) || !std::isfinite(screen_x) || !std::isfinite(screen_y)) {
        return -1;
    }
    // The whole sprite times the near scale on each side of its centre: generous, so that a
    // sprite whose centre is off the screen but which reaches into it is kept.
    const float hw = sprite_width * c.near_scale, hh = sprite_height * c.near_scale;
    if (screen_x - hw >= kScreenWidth || screen_x + hw < 0.0f || screen_y - hh >= kScreenHeight ||
        screen_y + hh < 0.0f) {
        return -1;
    }
    a = FadeByDepth(c, depth, a);
    if (!(a > 0.0f)) return -1;
    out->x = screen_x;
    out->y = screen_y;
    out->distance = distance;
    out->scale = ScaleAt(c, distance);
    out->alpha = a;
    return depth < c.layer_depth ? 1 : 0;
}

}  // namespace engine
