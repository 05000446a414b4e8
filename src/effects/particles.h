// The particle effect: emitters that release falling, drifting sprites into a three-dimensional
// world, and cameras through which the player sees them.
//
// Each emitter owns 1024 particles that share one sprite image. It releases one more particle
// a frame up to its maximum; a particle falls towards a terminal speed with a sideways scatter
// and the common wind, and once it has left the bottom of the world (y above 600) it fades out
// over ten frames and is spawned again inside the emitter's box. A camera has a position, a
// rotation, a projection with near and far limits and fades, a sprite scale that changes with
// distance, and a scalar that both hides it (0 or less) and scales the opacity of what it sees.
//
// Every updating frame of the Direct3D renderer ticks the emitters and projects every living
// particle through every visible camera into one draw queue of at most 1024 sprites, nearest
// first; a sprite nearer than its camera's layer depth goes to the front layer. The back layer
// is drawn after the objects of priority below 4, the front layer after those below 8, each
// sprite a textured quad with its emitter's blend. The software renderer neither moves nor
// draws the particles; the commands still keep their state there.
//
// Everything runs on the game thread, driven by the script's commands, the timelines' camera
// steps and the frame.
#pragma once

#include <cstdint>

namespace engine {

struct GraphicObject;

constexpr int32_t kParticlesPerEmitter = 1024;
// The most emitters and cameras the system holds at once; a definition of a new one beyond
// them is refused as one that cannot be allocated. Every emitter carries its 1024 particles
// and every frame projects every particle through every camera, and a saved game that listed
// more than the commands can make would have its load allocate and run ahead without bound
// (a few megabytes of file could cost gigabytes and minutes).
constexpr int32_t kMaxParticleEmitters = 64;
constexpr int32_t kMaxParticleCameras = 16;
constexpr int32_t kParticleSpriteSlots = 1024;
constexpr size_t kParticleSpriteNameSize = 128;

// A particle below this y is in the world; beyond it, it fades out and starts again.
constexpr float kParticleWorldBottom = 600.0f;
// Frames of pre-run a loaded running system gets, so that it shows particles on their way.
constexpr int32_t kParticleLoadPreRun = 1000;

// An emitter's definition as the script hands it in and a saved game keeps it.
struct stFPOP {
    char name[kParticleSpriteNameSize];  // the sprite: a graphic definition or an image file
    int32_t maximum;                     // particles in play; at most 1024 exist
    float centre[3];                     // the emission box, world units (y grows downwards)
    float spread[3];
    float fall_rate;     // the share of the way to the fall speed taken each frame
    float fall_speed;    // the terminal vertical velocity per frame
    float drift_weight;  // the base of each particle's response to the wind
    float scatter;       // the sideways scatter, relative to the vertical velocity
};
static_assert(sizeof(stFPOP) == 172);

// A camera's definition as the script hands it in and a saved game keeps it.
struct stCP {
    float position[3];
    float rotation[3];  // radians
    float near_distance;
    float near_fade_end;
    float far_distance;
    float far_fade_start;
    float focal_length;
    float far_scale;
    float near_scale;
    float scalar;
};
static_assert(sizeof(stCP) == 56);

struct Particle {
    uint8_t alive;
    float x, y, z;
    float velocity_x, velocity_y, velocity_z;
    float drift_x, drift_y, drift_z;
    float life;
    float drift_weight;
};

struct ParticleEmitter {
    uint8_t started;
    stFPOP definition;  // as last set
    int32_t id;
    ParticleEmitter* prev;
    ParticleEmitter* next;
    // Unregistered, made from the definition's name: its image is the texture and its blend
    // the blend of every particle. Null when it could not be made (nothing is drawn then).
    GraphicObject* sprite;
    float sprite_width, sprite_height;
    int32_t released;  // particles released so far, 0 .. the maximum (at most 1024)
    Particle particles[kParticlesPerEmitter];
};

struct ParticleCamera {
    float position[3];
    float rotation[3];
    float matrix[9];  // m0 .. m8, from the rotation
    float near_distance;
    float far_distance;
    float near_fade_end;
    float far_fade_start;
    float near_scale;  // also the half-extent factor of the on-screen test
    float far_scale;
    float focal_length;  // screen pixels per unit of lateral offset at depth 1
    float layer_depth;   // sprites nearer than this go to the front layer
    // scale = (scale_origin - distance) x scale_slope; a projection whose line cannot be
    // drawn (equal scales, or the origin at the near distance) keeps the near scale.
    float scale_origin, scale_slope;
    uint8_t flat_scale;
    float scalar;  // opacity; the camera shows nothing unless it is above 0
    int32_t id;
    ParticleCamera* prev;
    ParticleCamera* next;
};

// One sprite of the draw queue.
struct ParticleSprite {
    uint8_t layer;  // 0 back, 1 front
    float left, top, right, bottom;
    float distance;
    uint32_t colour;  // 0xAARRGGBB
    GraphicObject* sprite;
};

// The nine values the script sets: wind maximum x, y, z; wind minimum x, y, z; layer point
// x, y, z (from which the cameras measure their layer depth).
struct ParticleGlobals {
    float wind_max[3];
    float wind_min[3];
    float layer_point[3];
};
static_assert(sizeof(ParticleGlobals) == 36);

// The wind all particles drift with, drawn afresh every 10 to 99 frames.
struct ParticleWind {
    int32_t timer;
    float x, y, z;
};

extern ParticleGlobals g_ParticleGlobals;
extern ParticleWind g_ParticleWind;
extern uint32_t g_dwParticleRunning;
extern ParticleEmitter* g_pEmitterList;
extern ParticleCamera* g_pCameraList;
extern ParticleSprite g_aParticleSprites[kParticleSpriteSlots];
extern int32_t g_nParticleSprites;

// --- Emitters.

ParticleGlobals* GetParticleGlobals();
// The nine values and the wind as the program starts them (all 0): a new game, whose clear at
// the graphics start takes the emitters and cameras but not these, does not find the last one's.
void ResetParticleGlobals();
// Creates the emitter with this id behind the others, or updates it: the old sprite goes,
// the definition is copied, the sprite is made from its name, every particle is dead and the
// emitter waits for StartParticles again. A new emitter whose sprite cannot be made stays
// without one and gives false (as does one that cannot be allocated, or one past
// kMaxParticleEmitters, which is not added); an existing one gives true.
bool SetEmitter(int32_t id, const stFPOP* definition);
// Every emitter not yet started spawns its particles; the wind is drawn afresh on the next
// frame; the system runs.
void StartParticles();
// Runs every started emitter n frames at once, without wind, scatter or fading.
void AdvanceParticles(int32_t n);
// The same run-ahead in parts, for counts too large to run at once: Begin notes n frames for
// every emitter, in place of any run-ahead still going; each Continue runs at most
// emitter_frames of them, emitter after emitter as AdvanceParticles does, so that the end is
// the same, and says whether some is left. A clear drops what is left, as does End.
void BeginParticleRunAhead(int32_t n);
bool ContinueParticleRunAhead(int64_t emitter_frames);
bool IsParticleRunAheadPending();
void EndParticleRunAhead();
// Deletes every emitter and camera and empties the draw queue; the system stops.
void ClearAllParticles();
// The same, for the script and a saved game's load.
void ClearParticles();
int32_t GetEmitterCount();
// The emitter's id and definition as last set.
bool GetEmitterDef(const ParticleEmitter* emitter, int32_t* id, stFPOP* out);
// One frame of a started emitter.
void TickEmitter(ParticleEmitter* emitter);
// Once a frame before the emitters tick.
void UpdateParticleWind();

// --- Cameras.

// Creates the camera with this id behind the others, or updates it; false only when a new
// camera cannot be allocated or would be one past kMaxParticleCameras (it is not added).
bool SetCamera(int32_t id, const stCP* definition);
ParticleCamera* FindCamera(int32_t id);
// Sets (absolute) or adds to the position, rotation or scalar.
void SetCameraPosition(ParticleCamera* camera, bool absolute, float x, float y, float z);
void SetCameraRotation(ParticleCamera* camera, bool absolute, float rx, float ry, float rz);
void SetCameraProjection(ParticleCamera* camera, float near_distance, float far_distance,
                         float near_fade_end, float far_fade_start, float near_scale,
                         float far_scale, float focal_length);
void SetCameraScalar(ParticleCamera* camera, bool absolute, float value);
// By id: false, and nothing changed, when no camera has the id.
bool MoveCamera(int32_t id, bool absolute, float x, float y, float z);
bool RotateCamera(int32_t id, bool absolute, float rx, float ry, float rz);
bool SetCameraScalarById(int32_t id, bool absolute, float value);
int32_t GetCameraCount();
// The camera's id and definition as it stands now (moved and turned).
bool GetCameraDef(const ParticleCamera* camera, int32_t* id, stCP* out);
bool IsCameraVisible(const ParticleCamera* camera);

// Where a point of the world lands through a camera: -1 when it is not seen; otherwise 1 for
// the front layer, 0 for the back, with the screen point, the distance, the sprite scale and
// the alpha (above 0) in the outputs.
struct ParticleView {
    float x, y;
    float distance;
    float scale;
    float alpha;
};
int32_t ProjectParticle(const ParticleCamera* camera, float x, float y, float z, float life,
                        float sprite_width, float sprite_height, ParticleView* out);

// --- The draw queue and the frame.

// The colour of a sprite of the given alpha and blend: white with the alpha for the normal
// blend, the alpha in every byte for the others. An alpha above 1 counts as 1.
uint32_t ParticleSpriteColour(float alpha, uint32_t blend);
void QueueParticleSprite(const ParticleEmitter* emitter, uint8_t layer, const ParticleView& view);
void QueueCameraSprites(const ParticleCamera* camera);
void ResetParticleDrawQueue();
// Once per updating Direct3D frame: the wind, every emitter's frame, and the queue rebuilt
// through every visible camera. Nothing unless the system runs with an emitter and a camera.
void UpdateParticles();
// Draws the queue's sprites of layer 0 (back) or 1 (front), nearest first.
void DrawParticles(int layer);

// True while the particles' part of the next frame may differ from the last: the system runs
// with emitters and cameras on the Direct3D renderer, or something drawn changed since this
// was last asked (a clear, a redefinition, a start).
bool ParticlesMoving();

// Between the particle system's own parts: a sprite about to be destroyed leaves the queue
// (frames that do not update draw the queue as it stands), a change outside the running
// frames is noted for the still frame, and the cameras go with the emitters.
void ForgetQueuedSprites(const GraphicObject* sprite);
void NoteParticlesChanged();
void DeleteAllCameras();

// Joins the particles to the Direct3D frame (updated after the weather, drawn after each of
// the weather's two passes), to the graphics start and shut-down, and to the timelines' camera
// steps. Call after InstallWeatherHooks, which would put its own frame hooks in their place.
void InstallParticleHooks();

}  // namespace engine
