// Sakura petals: up to 256 cherry-blossom petals drifting down through the weather volume.
// Each flutters through a small state machine (calm drifting, sideways gusts towards the
// wind, short fast drops), spins about its centre and cycles through eight frames of one of
// four petal designs of a sprite sheet; petals fade in over ten frames as they come into view
// and out over ten as they leave it. Drawn by the Direct3D renderer only. One instance, game
// thread only.
//
// The sprite sheet is the texture object's first two tile textures, each a 4 x 4 grid of cells:
// designs 0 and 1 on the first, 2 and 3 on the second; designs 0 and 2 use rows 0 (frames 0 to
// 3) and 1 (frames 4 to 7), designs 1 and 3 rows 2 and 3.
#pragma once

#include <cstdint>

namespace engine {

struct GraphicObject;

constexpr int32_t SAKURA_PETALS = 256;

enum PetalState : int32_t {
    kPetalDrift = 0,
    kPetalGust = 1,
    kPetalDropStart = 2,
    kPetalFastDrop = 3,
    kPetalDropEnd = 4,
};

struct SakuraPetal {
    int32_t state;
    uint8_t alive;
    float x, y, z;
    float velocity_x, velocity_y;
    float target_x, target_y;  // the velocities it eases towards
    float fade;                // 0 .. 1 in steps of 0.1
    int32_t alpha;
    uint32_t layer;
    uint8_t visible;
    int32_t left, top;  // the quad's top-left corner before its turn
    float quad_size;
    int32_t design;  // 0 .. 3
    int32_t frame_timer;
    int32_t frame;  // 0 .. 7
    int32_t frames_per_step;
    float angle;  // radians
    float spin;   // radians per frame
    float drift_spin, fast_spin;
};

struct SakuraState {
    int32_t count;
    int32_t size;  // pixels
    int32_t param7;
    uint8_t running;
    int32_t fade_level;  // scales every petal's alpha while below 255
    int32_t param1, param2;
    int32_t tilt;  // tenths of a degree
    int32_t active_count;
    float speed;   // per frame
    int32_t wind;  // the sideways speed the petals drift towards
    SakuraPetal petals[SAKURA_PETALS];
    GraphicObject* texture;
};

const SakuraState& Sakura();

// Frees the previous texture object, puts the defaults back, stops the petals and makes the
// texture object of the file; when it is made the size is 64 and every petal is dead.
void LoadSakura(const char* file_name);
// 0: nothing; 1, 2, 7 kept; 3 tilt; 4 speed = value / 10; 5 count (0 .. 256); 8 wind; 9 size.
// False for 6 and above 9.
bool SetSakuraParam(int32_t index, int32_t value);
// Nothing while running; else every petal is placed afresh and the petals run.
void StartSakura(int32_t unused);
void StopSakura();
// Stops, kills every petal and frees the texture object.
void ClearSakura();
// ClearSakura, then everything as the program starts it, the petals unturned: a petal keeps
// its turn through a clear and a start, and a new game must not find the last one's.
void ResetSakura();

void UpdateSakura();
void DrawSakuraBack();
void DrawSakuraFront();

}  // namespace engine
