#include "effects/weather_rain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/shared_helpers.h"
#include "effects/weather_volume.h"
#include "graphics/d3d_states.h"
#include "graphics/graphic_object.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kStraightDown = 1.5707964f;    // pi / 2
constexpr float kDefaultSpread = 0.17453292f;  // pi / 18, ten degrees
constexpr int32_t kDefaultCount = 256;
constexpr float kDefaultSpeed = 40.0f;
// Streaks are added onto the picture: source one over the inverse source colour, from the
// vertex colour alone.
constexpr int32_t kRainBlend = 16;

RainState g_rain;

// Without branches: whether a drop shows is as good as random.
bool InsideScreen(int32_t x, int32_t y) {
    return (x > 0) & (x < 800) & (y > 0) & (y < 600);
}

// A drop placed afresh above the view, heading along the direction within the spread: it
// crosses y = 0 at a uniformly random x in -1000 .. 1000. Draws four numbers in this order.
void ResetRainDrop(RainDrop& d) {
    const float a = (WeatherRandom() - 0.5f) * g_rain.spread + g_rain.direction;
    d.y = -500.0f - WeatherRandom() * 2000.0f;
    const float sin_a = std::sin(a);
    if (sin_a == 0.0f) {
        d.x = (WeatherRandom() - 0.5f) * 2000.0f;
    } else if (sin_a > 0.0f) {
        const float along = d.y / std::tan(a);
        d.x = along + (WeatherRandom() - 0.5f) * 2000.0f;
    } else {
        const float along = d.y / std::tan(a);
        d.x = (WeatherRandom() - 0.5f) * 2000.0f - along;
    }
    const float v = (WeatherRandom() - 0.5f) * 0.4f + g_rain.speed;
    d.velocity_x = v * std::cos(a);
    d.velocity_y = v * std::sin(a);
    d.previous_x = d.x;
    d.previous_y = d.y;
    d.visible = 0;
}

void ActivateRainDrop(RainDrop& d) {
    d.alive = 1;
    d.layer = WeatherLayerOf(d.z);
    d.brightness = d.layer == kWeatherBackLayer ? GetRandomCopy(78) + 50 : GetRandomCopy(50) + 100;
}

void SetStreak(RainDrop& d, const WeatherPoint& head, const WeatherPoint& tail) {
    d.head_x = WeatherTrunc(head.x);
    d.head_y = WeatherTrunc(head.y);
    d.tail_x = WeatherTrunc(tail.x);
    d.tail_y = WeatherTrunc(tail.y);
}

// One frame of a drop with the volume seen straight on: its scale stays as the start fixed it.
void MoveUntilted(RainDrop& d) {
    const float s = d.scale;
    if (s > kWeatherNearLimit || d.y > kWeatherFloor) {
        ResetRainDrop(d);
        return;
    }
    const WeatherPoint head{s, d.x * s * 1.5f + 400.0f, d.y * s + 300.0f};
    const WeatherPoint tail{s, d.previous_x * s * 1.5f + 400.0f, d.previous_y * s + 300.0f};
    SetStreak(d, head, tail);
    d.visible = InsideScreen(d.head_x, d.head_y) || InsideScreen(d.tail_x, d.tail_y);
}

void MoveTilted(RainDrop& d, float theta) {
    const WeatherPoint head = ProjectWeather(d.x, d.y, d.z, theta);
    const WeatherPoint tail = ProjectWeather(d.previous_x, d.previous_y, d.z, theta);
    if (tail.scale > kWeatherNearLimit || d.y > kWeatherFloor) {
        ResetRainDrop(d);
        return;
    }
    SetStreak(d, head, tail);
    d.visible = InsideScreen(d.head_x, d.head_y) || InsideScreen(d.tail_x, d.tail_y);
}

// Runs n frames at once: every drop jumps n steps along its way; the warm-up of a start.
void AdvanceRain(int32_t n) {
    g_rain.active_count = g_rain.count;
    const float theta = WeatherTilt(g_rain.tilt);
    const float frames = float(n);
    for (int32_t i = 0; i < RAIN_MAX_DROPS; ++i) {
        RainDrop& d = g_rain.drops[i];
        if (i < g_rain.active_count && !d.alive) ActivateRainDrop(d);
        d.x += frames * d.velocity_x;
        d.y += frames * d.velocity_y;
        d.previous_x = d.x - d.velocity_x;
        d.previous_y = d.y - d.velocity_y;
        const WeatherPoint head = ProjectWeather(d.x, d.y, d.z, theta);
        const WeatherPoint tail = ProjectWeather(d.previous_x, d.previous_y, d.z, theta);
        if (head.scale > kWeatherNearLimit || d.y > kWeatherFloor) {
            ResetRainDrop(d);
            continue;
        }
        SetStreak(d, head, tail);
        d.visible = d.head_x > 0 && d.tail_x < 800 && d.head_y > 0 && d.tail_y < 600 &&
                    WeatherSizeClass(head.scale) >= 1;
    }
}

// Four points along the streak: clear at the head and the tail, grey b (in all four bytes)
// at a quarter and three quarters of the way.
void PlaceRainStreak(const RainDrop& d, WeatherVertex* points) {
    const float hx = float(d.head_x), hy = float(d.head_y);
    const float dx = float(d.tail_x) - hx, dy = float(d.tail_y) - hy;
    const uint32_t grey = d.brightness * 0x01010101u;
    points[0] = {hx, hy, 0, 0.0f, 0.0f};
    points[1] = {hx + dx * 0.25f, hy + dy * 0.25f, grey, 1.0f, 0.0f};
    points[2] = {hx + dx * 0.75f, hy + dy * 0.75f, grey, 0.0f, 1.0f};
    points[3] = {float(d.tail_x), float(d.tail_y), 0, 1.0f, 1.0f};
}

void DrawRainLayer(uint32_t layer) {
    if (!g_rain.running || !WeatherCanDraw()) return;
    SetD3DTexture(nullptr);
    SetD3DBlendMode(kRainBlend);
    // The drops of the layer are picked out first, without branches (the layers of the drops
    // interleave at random), then their streaks go to the device a shared buffer's worth at a
    // time, in drop order.
    static std::vector<int32_t> chosen(RAIN_MAX_DROPS);
    int32_t count = 0;
    for (int32_t i = 0; i < RAIN_MAX_DROPS; ++i) {
        const RainDrop& d = g_rain.drops[i];
        chosen[count] = i;
        count += (d.alive != 0) & (d.visible != 0) & (d.layer == layer);
    }
    WeatherVertex points[kWeatherStreaksPerDraw * 4];
    for (int32_t at = 0; at < count; at += int32_t(kWeatherStreaksPerDraw)) {
        const int32_t streaks = std::min(count - at, int32_t(kWeatherStreaksPerDraw));
        for (int32_t k = 0; k < streaks; ++k) {
            PlaceRainStreak(g_rain.drops[chosen[at + k]], &points[k * 4]);
        }
        DrawWeatherLineStreaks(points, size_t(streaks));
    }
}

}  // namespace

const RainState& Rain() {
    return g_rain;
}

void InitRain() {
    g_rain.count = kDefaultCount;
    g_rain.speed = kDefaultSpeed;
    g_rain.direction = kStraightDown;
    g_rain.spread = kDefaultSpread;
    g_rain.tilt = 0;
    g_rain.running = 0;
    for (RainDrop& d : g_rain.drops) d.alive = 0;
    NoteWeatherChanged();
}

bool SetRainParam(int32_t index, int32_t value) {
    switch (index) {
        case 0:
            return true;
        case 1:
            g_rain.param1 = value;
            return true;
        case 2:
            g_rain.param2 = value;
            return true;
        case 3:
            g_rain.tilt = value;
            return true;
        case 4:
            g_rain.speed = float(value) * 0.1f;
            return true;
        case 5:
            g_rain.count = value < 0 ? 0 : value > RAIN_MAX_DROPS ? RAIN_MAX_DROPS : value;
            return true;
        case 7:
            g_rain.param7 = value;
            return true;
        case 8:
            g_rain.direction = float(int64_t{900} - value) / 3600.0f * kTwoPi;
            return true;
        case 9:
            g_rain.spread = float(value) / 3600.0f * kTwoPi;
            return true;
        default:
            return false;
    }
}

void StartRain(int32_t warm_up_frames) {
    if (g_rain.running) return;
    for (RainDrop& d : g_rain.drops) {
        d.alive = 0;
        d.z = WeatherDepth();
        d.scale = -d.z > 0.0f ? 1.0f / (-d.z * 0.0045f) : 0.0f;
        ResetRainDrop(d);
    }
    g_rain.active_count = 0;
    if (warm_up_frames != 0) AdvanceRain(warm_up_frames);
    g_rain.running = 1;
    NoteWeatherChanged();
}

void StopRain() {
    if (g_rain.running) NoteWeatherChanged();
    g_rain.running = 0;
}

void ClearRain() {
    StopRain();
    for (RainDrop& d : g_rain.drops) d.alive = 0;
    g_rain.active_count = 0;
}

void UpdateRain() {
    if (!g_rain.running) return;
    RampActiveCount(&g_rain.active_count, g_rain.count);
    const float theta = WeatherTilt(g_rain.tilt);
    for (int32_t i = 0; i < RAIN_MAX_DROPS; ++i) {
        RainDrop& d = g_rain.drops[i];
        if (i >= g_rain.active_count) {
            // Drops beyond the count finish their way across the screen, then stay put.
            if (!d.alive || !d.visible) continue;
        } else if (!d.alive) {
            ActivateRainDrop(d);
        }
        d.previous_x = d.x;
        d.previous_y = d.y;
        d.x += d.velocity_x;
        d.y += d.velocity_y;
        if (g_rain.tilt == 0) {
            MoveUntilted(d);
        } else {
            MoveTilted(d, theta);
        }
    }
    NoteWeatherChanged();
}

void DrawRainBack() {
    DrawRainLayer(kWeatherBackLayer);
}

void DrawRainFront() {
    DrawRainLayer(kWeatherFrontLayer);
}

}  // namespace engine
