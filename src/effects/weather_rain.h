// Rain: up to 10,000 drops falling in straight lines through the weather volume at a fixed
// speed per frame, each drawn as a short grey streak from where it was one frame ago to where
// it is, bright in the middle and fading to nothing at both ends, added onto the picture.
// Untextured; drawn by the Direct3D renderer only. One instance, game thread only.
#pragma once

#include <cstdint>

namespace engine {

constexpr int32_t RAIN_MAX_DROPS = 10000;

struct RainDrop {
    uint8_t alive;
    float x, y, z;
    float previous_x, previous_y;  // where it was one frame earlier: the streak's tail
    float velocity_x, velocity_y;
    float scale;  // fixed when the effect starts; 0 for a drop at or behind the eye
    uint32_t brightness;
    uint32_t layer;
    uint8_t visible;
    int32_t head_x, head_y, tail_x, tail_y;
};

struct RainState {
    int32_t count;
    float speed;      // volume units per frame
    float direction;  // radians, 0 to the right, pi/2 straight down
    float spread;     // radians
    int32_t tilt;     // tenths of a degree
    uint8_t running;
    int32_t active_count;
    int32_t param1, param2, param7;  // kept, without effect on the rain
    RainDrop drops[RAIN_MAX_DROPS];
};

// The rain as it stands (tests, the frame's "is it moving" question).
const RainState& Rain();

void InitRain();
// 0: nothing; 1, 2, 7 kept; 3 tilt; 4 speed = value / 10; 5 count (0 .. 10,000); 8 direction
// in tenths of a degree away from straight down (positive leans right); 9 spread in tenths of
// a degree. False for 6 and above 9.
bool SetRainParam(int32_t index, int32_t value);
// Nothing while running; else every drop is placed afresh, the given number of frames is run
// at once, and the rain runs.
void StartRain(int32_t warm_up_frames);
void StopRain();
void ClearRain();

// The frame hooks.
void UpdateRain();
void DrawRainBack();
void DrawRainFront();

}  // namespace engine
