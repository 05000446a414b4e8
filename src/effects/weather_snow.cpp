/*
 * Runs the snowfall as one global state. LoadSnow makes the flake texture and takes its size, and
 * SetSnowParam adjusts settings. StartSnow places every flake and may pre-run the volume,
 * UpdateSnow moves each live flake once a frame, and DrawSnowBack and DrawSnowFront each draw one
 * layer. A flake moves by its velocity and eases that velocity towards targets that are now and
 * then redrawn; it is then projected to decide its fade, its square and whether it shows. With a
 * fade-in time, the global fade_level climbs by the clock from 0 to 255 and scales every flake's
 * alpha when drawn.
 */
#include "effects/weather_snow.h"

#include <algorithm>

#include "effects/weather_volume.h"
#include "graphics/d3d_states.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/arith.h"
#include "platform/os/clock.h"

namespace engine {

namespace {

constexpr int32_t kDefaultCount = 256;
constexpr float kDefaultSpeed = 12.0f;
// On the parameter side this is in tenths: SetSnowParam(8, 120) gives 12.
constexpr float kDefaultNearLimit = 12.0f;
// With a fade-in the volume is filled first, so that the snow does not start from an empty
// sky.
constexpr int32_t kFadeInPreRunFrames = 100;
constexpr int32_t kFlakeBlend = 0;

SnowState g_snow;

// A flake placed afresh above the view, fully faded out. Draws four numbers in this order.
void ResetFlake(SnowFlake& f) {
    f.fade = 0.0f;
    f.x = (WeatherRandom() - 0.5f) * 2000.0f;
    f.y = -500.0f - WeatherRandom() * 2000.0f;
    // There is no wind here: the sideways target centres on 0.
    f.target_x = (WeatherRandom() - 0.5f) * 4.0f;
    f.velocity_x = f.target_x;
    f.target_y = (WeatherRandom() - 0.5f) * 0.4f + g_snow.speed;
    f.velocity_y = f.target_y;
    f.visible = 0;
}

void ActivateFlake(SnowFlake& f) {
    f.alive = 1;
    f.layer = WeatherLayerOf(f.z);
}

// The flake's square, 16 pixels up and left of its projected point whatever its size; it
// shows when it lies on the screen (and, when asked, is not too far away to be seen).
void PlaceFlake(SnowFlake& f, const WeatherPoint& at, bool needs_size) {
    // The bounds let a square overhang the top and left by up to 31 pixels. Far flakes, size class
    // 0, are hidden only when needs_size is set. A texture width of 32 with size class 2 gives a
    // 32 * 3 / 10 = 9 pixel square.
    const int32_t left = WeatherTrunc(at.x - 16.0f), top = WeatherTrunc(at.y - 16.0f);
    const int32_t size_class = WeatherSizeClass(at.scale);
    if (left <= -32 || left >= 800 || top <= -32 || top >= 600 || (needs_size && size_class == 0)) {
        f.visible = 0;
        return;
    }
    f.left = left;
    f.top = top;
    // Whole pixels, as the texture's width is.
    f.quad_size = float(int64_t{g_snow.texture_width} * (size_class + 1) / 10);
    // alpha is set only here, so a hidden flake keeps the alpha it had when it last showed.
    f.alpha = WeatherAlpha(f.fade);
    f.visible = 1;
}

void UpdateFlake(SnowFlake& f, float theta) {
    // The move uses last frame's velocity; the easing after it affects only the next frame, 2% of
    // the gap per frame.
    f.x += f.velocity_x;
    f.y += f.velocity_y;
    f.velocity_x += (f.target_x - f.velocity_x) * 0.02f;
    f.velocity_y += (f.target_y - f.velocity_y) * 0.02f;
    const float r = WeatherRandom();
    // At most one target is redrawn a frame: the sideways one above 0.994, the falling one above
    // 0.986 up to 0.994.
    if (r > 0.994f) {
        f.target_x = (WeatherRandom() - 0.5f) * 4.0f;
    } else if (r > 0.986f) {
        f.target_y = (WeatherRandom() - 0.5f) * 0.4f + g_snow.speed;
    }
    const WeatherPoint at = ProjectWeather(f.x, f.y, f.z, theta);
    // A flake whose scale passes near_limit, or that drops below the floor, fades out by 0.1 a
    // frame and is placed afresh only once its fade reaches 0.
    if (at.scale <= g_snow.near_limit && f.y <= kWeatherFloor) {
        if (f.fade < 1.0f) f.fade += 0.1f;
    } else if (f.fade <= 0.0f) {
        ResetFlake(f);
        return;
    } else {
        f.fade -= 0.1f;
    }
    PlaceFlake(f, at, true);
}

// Runs n frames at once: every flake jumps n steps along its way; flakes in view are shown
// at once.
void AdvanceSnow(int32_t n) {
    // Every flake is moved, alive or not, but only those below count come alive.
    g_snow.active_count = g_snow.count;
    const float theta = WeatherTilt(g_snow.tilt);
    const float frames = float(n);
    for (int32_t i = 0; i < SNOW_FLAKES; ++i) {
        SnowFlake& f = g_snow.flakes[i];
        if (i < g_snow.active_count && !f.alive) ActivateFlake(f);
        f.x += frames * f.velocity_x;
        f.y += frames * f.velocity_y;
        // The easing is scaled by n instead of being repeated: for n = 100 the factor is 2, so
        // velocity 1 with target 1.5 becomes 2.
        f.velocity_x += (f.target_x - f.velocity_x) * 0.02f * frames;
        f.velocity_y += (f.target_y - f.velocity_y) * 0.02f * frames;
        const WeatherPoint at = ProjectWeather(f.x, f.y, f.z, theta);
        if (at.scale <= g_snow.near_limit && f.y <= kWeatherFloor) {
            // In view the fade jumps straight to 1; out of view it drops by 0.1 only once.
            f.fade = 1.0f;
        } else if (f.fade <= 0.0f) {
            ResetFlake(f);
            continue;
        } else {
            f.fade -= 0.1f;
        }
        // With needs_size false, far flakes also count as visible after the pre-run.
        PlaceFlake(f, at, false);
    }
}

void DrawFlake(const SnowFlake& f) {
    // FadedAlpha of the flake's alpha and fade_level goes in the top byte over white; the square
    // stays upright and shows the whole texture.
    const uint32_t colour = uint32_t(FadedAlpha(f.alpha, g_snow.fade_level)) << 24 | 0x00FFFFFFu;
    const float left = float(f.left), top = float(f.top), q = f.quad_size;
    const WeatherVertex quad[4] = {
        {left, top, colour, 0.0f, 0.0f},
        {left + q, top, colour, 1.0f, 0.0f},
        {left, top + q, colour, 0.0f, 1.0f},
        {left + q, top + q, colour, 1.0f, 1.0f},
    };
    DrawWeatherStrip(quad);
}

void DrawSnowLayer(uint32_t layer) {
    if (!g_snow.running || !WeatherCanDraw()) return;
    // Only the object's first tile texture is used; without one, nothing draws.
    platform::d3d::Surface* texture = WeatherTileTexture(g_snow.texture, 0);
    if (!texture) return;
    SetD3DBlendMode(kFlakeBlend);
    SetD3DTexture(texture);
    for (const SnowFlake& f : g_snow.flakes) {
        if (f.alive && f.visible && f.layer == layer) DrawFlake(f);
    }
}

void FreeSnowTexture() {
    // Nulling the pointer makes repeat calls do nothing.
    if (g_snow.texture) DestroyGraphicObject(g_snow.texture, true);
    g_snow.texture = nullptr;
}

}  // namespace

const SnowState& Snow() {
    return g_snow;
}

void LoadSnow(const char* file_name) {
    FreeSnowTexture();
    g_snow.count = kDefaultCount;
    g_snow.tilt = 0;
    g_snow.running = 0;
    g_snow.speed = kDefaultSpeed;
    g_snow.near_limit = kDefaultNearLimit;
    g_snow.fade_in_ms = 0;
    g_snow.texture = CreateGraphicObject(file_name, -1, nullptr, 0);
    if (g_snow.texture) {
        // Fills texture_width and texture_height; the width sets every flake's square.
        GetObjectSize(g_snow.texture, &g_snow.texture_width, &g_snow.texture_height);
        for (SnowFlake& f : g_snow.flakes) f.alive = 0;
    }
    NoteWeatherChanged();
}

bool SetSnowParam(int32_t index, int32_t value) {
    switch (index) {
        case 0:
            return true;
        case 1:
            g_snow.param1 = value;
            return true;
        case 2:
            g_snow.param2 = value;
            return true;
        case 3:
            g_snow.tilt = value;
            return true;
        case 4:
            g_snow.speed = float(value) * 0.1f;
            return true;
        case 5:
            // Clamped to 0 .. 256: 1000 gives 256.
            g_snow.count = value < 0 ? 0 : value > SNOW_FLAKES ? SNOW_FLAKES : value;
            return true;
        case 7:
            // Read only by StartSnow, so a change applies from the next start.
            g_snow.fade_in_ms = value;
            return true;
        case 8:
            g_snow.near_limit = float(value) * 0.1f;
            return true;
        default:
            return false;
    }
}

void StartSnow(int32_t /*unused*/) {
    if (g_snow.running) return;
    for (SnowFlake& f : g_snow.flakes) {
        f.alive = 0;
        f.z = WeatherDepth();
        // Only a start value: PlaceFlake recomputes quad_size whenever the flake shows.
        f.quad_size = float(g_snow.texture_width);
        ResetFlake(f);
    }
    g_snow.active_count = 0;
    // The pre-run happens before fade_level and the clock are set, so the 100 frames use up none
    // of the fade time.
    if (g_snow.fade_in_ms != 0) {
        AdvanceSnow(kFadeInPreRunFrames);
        g_snow.fade_level = 0;
        g_snow.fade_start = platform::TimeMs();
    } else {
        g_snow.fade_level = 255;
    }
    g_snow.running = 1;
    NoteWeatherChanged();
}

void StopSnow() {
    if (g_snow.running) NoteWeatherChanged();
    g_snow.running = 0;
}

void ClearSnow() {
    StopSnow();
    for (SnowFlake& f : g_snow.flakes) f.alive = 0;
    g_snow.active_count = 0;
    // The texture is freed too, so a LoadSnow is needed before the snow can draw again.
    FreeSnowTexture();
}

void UpdateSnow() {
    if (!g_snow.running) return;
    RampActiveCount(&g_snow.active_count, g_snow.count);
    const float theta = WeatherTilt(g_snow.tilt);
    for (int32_t i = 0; i < SNOW_FLAKES; ++i) {
        SnowFlake& f = g_snow.flakes[i];
        if (i >= g_snow.active_count) {
            // Flakes past active_count move on only while alive and visible, then freeze where
            // they are, still alive.
            if (!f.alive || !f.visible) continue;
        } else if (!f.alive) {
            ActivateFlake(f);
        }
        UpdateFlake(f, theta);
    }
    if (g_snow.fade_in_ms != 0 && g_snow.fade_level < 255) {
        // fade_level follows the share of fade_in_ms passed since the start, so 1000 of 2000 ms
        // gives about 127. It is capped at 255, after which this block no longer runs.
        const uint32_t elapsed = platform::TimeMs() - g_snow.fade_start;
        g_snow.fade_level =
            std::min(255, platform::MulDiv(int32_t(elapsed), 255, g_snow.fade_in_ms));
    }
    NoteWeatherChanged();
}

void DrawSnowBack() {
    DrawSnowLayer(kWeatherBackLayer);
}

void DrawSnowFront() {
    DrawSnowLayer(kWeatherFrontLayer);
}

}  // namespace engine
