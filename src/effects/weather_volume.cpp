/*
 * Implements the helpers that rain, petals and snow share: random draws scaled to [0, 1), start
 * depths, the layer a depth falls in, a perspective projection of the tilted volume onto the
 * screen, size and alpha clamps, the per-update ramp of active particles, and drawing. Both draw
 * functions first copy WeatherVertex points into the shared buffer g_TLVertices with PlaceVertices
 * and then issue one device call, so each call overwrites what the previous one placed. A
 * file-local flag holds a noted change until TakeWeatherChange reads and clears it.
 */
#include "effects/weather_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "graphics/d3d_draw.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphic_object.h"
#include "platform/d3d/device.h"
#include "platform/os/arith.h"

namespace engine {

namespace {

// ProjectWeather divides by depth times this factor: a depth of about 222 gives scale 1, a depth
// of 1000 gives about 0.222.
constexpr float kDepthScale = 0.0045f;
constexpr float kScreenCentreX = 400.0f;
constexpr float kScreenCentreY = 300.0f;
constexpr float kWidthStretch = 1.5f;
constexpr uint16_t kLineIndices[6] = {0, 1, 1, 2, 2, 3};

// Sets only position, colour and texture coordinates of the first count buffer vertices; other
// vertex fields keep what they held, and count must not pass the buffer's size.
void PlaceVertices(const WeatherVertex* points, size_t count = 4) {
    for (size_t i = 0; i < count; ++i) {
        platform::d3d::TLVertex& v = g_TLVertices[i];
        v.x = points[i].x;
        v.y = points[i].y;
        v.diffuse = points[i].colour;
        v.u = points[i].u;
        v.v = points[i].v;
    }
}

}  // namespace

float WeatherRandom() {
    return WeatherFraction(platform::CrtRand());
}

float WeatherDepth() {
    // r in [0, 1) gives z in [-1400, 600); r at or below 0.35 gives z at or below -700, so about
    // 35% of particles start in the back layer.
    return (WeatherRandom() - 0.7f) * 2000.0f;
}

uint32_t WeatherLayerOf(float z) {
    return z <= kWeatherBackDepth ? kWeatherBackLayer : kWeatherFrontLayer;
}

float WeatherTilt(int32_t tenths) {
    // Example: 900 tenths gives 900 x 6.28 / 3600 = 1.57 radians.
    return float(tenths) * 6.28f / 3600.0f;
}

WeatherPoint ProjectWeather(float x, float y, float z, float theta) {
    const float c = std::cos(theta), s = std::sin(theta);
    // With theta 0 the depth is -z, so a particle at z = -1000 has scale 1 / 4.5, about 0.222, and
    // x = 100 lands at 100 x 0.222 x 1.5 + 400, about 433. A point with depth at or below zero
    // gets scale 0 and lands on the screen centre.
    const float depth = -(z * c + y * s);
    WeatherPoint p;
    p.scale = depth > 0.0f ? 1.0f / (depth * kDepthScale) : 0.0f;
    p.x = x * p.scale * kWidthStretch + kScreenCentreX;
    p.y = (y * c - z * s) * p.scale + kScreenCentreY;
    return p;
}

// Example: scale 0.222 gives 3.33, truncated to class 3.
int32_t WeatherSizeClass(float scale) {
    // Held in floating point first: a point right at the eye has an enormous scale.
    return int32_t(std::clamp(scale * 15.0f, 0.0f, 9.0f));
}

int32_t WeatherAlpha(float fade) {
    return int32_t(std::clamp(fade * 255.0f, 0.0f, 255.0f));
}

int32_t FadedAlpha(int32_t alpha, int32_t level) {
    // Integer scaling truncates: alpha 200 at level 128 gives 25600 / 255 = 100; a negative level
    // counts as 0.
    if (level < 255) alpha = alpha * std::max(level, 0) / 255;
    return std::clamp(alpha, 0, 255);
}

void RampActiveCount(int32_t* active, int32_t count) {
    // Example: active 5 with count 3 drops to 3 at once; active 2 with count 3 reaches 3 on the
    // next update.
    if (*active > count) {
        *active = count;
    } else if (*active < count) {
        ++*active;
    }
}

bool WeatherCanDraw() {
    return g_pD3DDevice != nullptr && IsDirect3DRenderer();
}

void DrawWeatherStrip(const WeatherVertex (&corners)[4]) {
    if (!g_pD3DDevice) return;
    PlaceVertices(corners);
    // The four corners go out as one triangle strip through the shared strip indices.
    g_pD3DDevice->DrawIndexedPrimitive(platform::d3d::PrimitiveType::TriangleStrip,
                                       platform::d3d::kFvfTLVertex, g_TLVertices, 4,
                                       g_awStripIndices, 4, 0);
}

void DrawWeatherLineStreaks(const WeatherVertex* points, size_t streaks) {
    if (!g_pD3DDevice) return;
    // As many streaks as the shared buffer holds go in one call; the device draws their lines
    // one after another, as it would over separate calls.
    constexpr size_t kStreaksPerDraw = kTLVertexCount / 4;
    static_assert(kStreaksPerDraw == kWeatherStreaksPerDraw);
    // Built once on first use: streak n uses vertices 4n to 4n + 3 paired as 0-1, 1-2, 2-3, so
    // entry 7 is 4 + 1 = 5.
    static const std::array<uint16_t, kStreaksPerDraw* 6> indices = [] {
        std::array<uint16_t, kStreaksPerDraw * 6> list{};
        for (size_t k = 0; k < list.size(); ++k)
            list[k] = uint16_t(k / 6 * 4 + kLineIndices[k % 6]);
        return list;
    }();
    // Example: 300 streaks take two calls, 256 then 44, each refilling the buffer from its start.
    for (size_t at = 0; at < streaks; at += kStreaksPerDraw) {
        const size_t count = std::min(kStreaksPerDraw, streaks - at);
        PlaceVertices(points + at * 4, count * 4);
        g_pD3DDevice->DrawIndexedPrimitive(
            platform::d3d::PrimitiveType::LineList, platform::d3d::kFvfTLVertex, g_TLVertices,
            uint32_t(count * 4), indices.data(), uint32_t(count * 6), 0);
    }
}

platform::d3d::Surface* WeatherTileTexture(const GraphicObject* object, int32_t tile) {
    // Only an image cut into tile textures has them; a definition may give a texture object
    // drawn as coloured quads instead, and a small image has a single tile.
    if (!object || !object->image || object->draw_kind != kDrawImageTiles ||
        tile >= object->count || !IsDirect3DRenderer()) {
        return nullptr;
    }
    // The image of a tiled object holds count surface pointers, one per tile, indexed directly.
    return static_cast<platform::d3d::Surface* const*>(object->image)[tile];
}

namespace {
bool g_weather_changed = false;
}  // namespace

void NoteWeatherChanged() {
    g_weather_changed = true;
}

bool TakeWeatherChange() {
    // Clears the flag while returning it, so a second call returns false unless NoteWeatherChanged
    // ran in between.
    return std::exchange(g_weather_changed, false);
}

}  // namespace engine
