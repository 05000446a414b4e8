// What rain, sakura petals and snow share: the weather volume they fall through and its
// projection onto the 800 x 600 screen, the random numbers they draw, their two layers, the
// gradual activation of their particles, and the quads and lines they draw with.
//
// The volume: x is horizontal with 0 at the screen centre (particles are placed in -1000 ..
// 1000), y grows downwards (particles start above the view and leave it below y = 800), z is
// the depth, drawn once per particle when an effect starts as (r - 0.7) x 2000 and never
// changed. A tilt (tenths of a degree) turns the volume about the x axis, so that a tilt of
// 900 looks along the fall. Everything runs on the game thread, one frame at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::d3d {
class Surface;
}

namespace engine {

struct GraphicObject;

// Particles at or beyond this depth go to the back layer, drawn behind the sprites of
// priorities 4 to 7; the others to the front layer, drawn over them.
constexpr float kWeatherBackDepth = -700.0f;
constexpr uint32_t kWeatherBackLayer = 0;
constexpr uint32_t kWeatherFrontLayer = 1;
// The largest scale at which a drop or a petal is still in view, and the depth below which
// every particle has left it.
constexpr float kWeatherNearLimit = 1.2f;
constexpr float kWeatherFloor = 800.0f;

// A value of the generator as a number in [0, 1).
inline float WeatherFraction(int32_t value) {
    return float(value) / 32768.0f;
}

// A fresh number in [0, 1) from the game thread's generator (rand() / 32768).
float WeatherRandom();
// z of a particle as an effect starts it.
float WeatherDepth();
uint32_t WeatherLayerOf(float z);

// The tilt of a parameter in tenths of a degree, in radians (the factor is 6.28, not 2 pi).
float WeatherTilt(int32_t tenths);

// Where a point of the volume lands on the screen.
struct WeatherPoint {
    float scale;  // 0 for a point at or behind the eye
    float x, y;
};
WeatherPoint ProjectWeather(float x, float y, float z, float theta);

// The size class of a scale, 0 to 9 (trunc(scale x 15), held to that range).
int32_t WeatherSizeClass(float scale);
// Truncation towards zero for screen positions; values far off the screen (or not numbers at
// all) stay within the integers instead of overflowing. Inline: every drop takes four a frame.
inline int32_t WeatherTrunc(float v) {
    if (!(v == v)) return 0;
    return int32_t(std::clamp(v, -2.0e9f, 2.0e9f));
}
// trunc(fade x 255) held to 0 .. 255.
int32_t WeatherAlpha(float fade);
// An alpha scaled by an effect's fade level while that is below 255, held to 0 .. 255.
int32_t FadedAlpha(int32_t alpha, int32_t level);

// Each update raises the active count by one until it reaches the count; a count lowered
// below it cuts it at once.
void RampActiveCount(int32_t* active, int32_t count);

// The weather's drawing: every primitive goes through the shared vertex buffer. Nothing
// without a device.
struct WeatherVertex {
    float x, y;
    uint32_t colour;
    float u, v;
};
void DrawWeatherStrip(const WeatherVertex (&corners)[4]);
// Streaks of four points each (points holds them one after another), each drawn as the three
// lines from point to point, in as few calls as the shared buffer allows.
void DrawWeatherLineStreaks(const WeatherVertex* points, size_t streaks);
// As many streaks as one call of DrawWeatherLineStreaks draws at once.
constexpr size_t kWeatherStreaksPerDraw = 256;
// The texture of an object's tile (0 or 1), null when the object has no such tile texture.
platform::d3d::Surface* WeatherTileTexture(const GraphicObject* object, int32_t tile);
bool WeatherCanDraw();

// What the weather draws changed outside its running frames (a start, a stop, particles
// cleared, a new texture): the next frame is drawn afresh. TakeWeatherChange answers whether
// one was noted since it was last asked, and forgets it.
void NoteWeatherChanged();
bool TakeWeatherChange();

}  // namespace engine
