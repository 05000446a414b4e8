// Snow: up to 256 flakes sinking through the weather volume, drifting sideways towards slowly
// changing random targets. Each flake is the whole flake texture drawn as an upright square
// that grows with nearness; flakes fade in over ten frames as they come into view and out over
// ten as they leave it. The whole snowfall can fade in from nothing over a given time, the
// volume filled beforehand so that the screen is not empty at first. Drawn by the Direct3D
// renderer only. One instance, game thread only.
#pragma once

#include <cstdint>

namespace engine {

struct GraphicObject;

constexpr int32_t SNOW_FLAKES = 256;

struct SnowFlake {
    uint8_t alive;
    float x, y, z;
    float velocity_x, velocity_y;
    float target_x, target_y;
    float fade;  // 0 .. 1 in steps of 0.1
    int32_t alpha;
    uint32_t layer;
    uint8_t visible;
    int32_t left, top;
    float quad_size;
};

struct SnowState {
    int32_t tilt;        // tenths of a degree
    float near_limit;    // the largest scale at which a flake stays in view
    int32_t fade_level;  // 0 .. 255: scales every flake's alpha while below 255
    int32_t texture_height, texture_width;
    float speed;
    int32_t param1, param2;
    int32_t count;
    int32_t fade_in_ms;  // 0: none
    SnowFlake flakes[SNOW_FLAKES];
    int32_t active_count;
    uint32_t fade_start;
    GraphicObject* texture;
    uint8_t running;
};

const SnowState& Snow();

// Frees the previous texture object, puts the defaults back, stops the snow and makes the
// texture object of the file; when it is made its size is taken and every flake is dead.
void LoadSnow(const char* file_name);
// 0: nothing; 1, 2 kept; 3 tilt; 4 speed = value / 10; 5 count (0 .. 256); 7 fade-in time in
// ms; 8 near limit = value / 10. False for 6 and above 8.
bool SetSnowParam(int32_t index, int32_t value);
// Nothing while running; else every flake is placed afresh (with a fade-in, 100 frames are run
// at once and the snowfall starts invisible) and the snow runs.
void StartSnow(int32_t unused);
void StopSnow();
void ClearSnow();

void UpdateSnow();
void DrawSnowBack();
void DrawSnowFront();

}  // namespace engine
