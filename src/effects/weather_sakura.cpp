/*
 * Runs the cherry-blossom petal effect as one global state. LoadSakura makes the texture object
 * and SetSakuraParam adjusts settings. StartSakura places every petal, UpdateSakura moves each
 * live petal once a frame, and DrawSakuraBack and DrawSakuraFront each draw the petals of one
 * layer. Each frame a petal moves by its velocity, turns by its spin, steps its flutter state
 * machine and may get fresh targets; it is then projected to decide its fade and whether it shows.
 * Without a successful LoadSakura the draw calls return at once.
 */
#include "effects/weather_sakura.h"

#include <cmath>

#include "common/shared_helpers.h"
#include "effects/weather_volume.h"
#include "graphics/d3d_states.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"

namespace engine {

namespace {

constexpr int32_t kDefaultCount = 256;
constexpr int32_t kDefaultSize = 64;
constexpr float kDefaultSpeed = 12.0f;
// A design's frames run 0 to 7 over four cells across, so frames 4 to 7 use the row below frames 0
// to 3.
constexpr int32_t kFramesPerDesign = 8;
constexpr int32_t kCellsAcross = 4;
// Width and height of one cell in texture coordinates, a quarter of the sheet each way.
constexpr float kCell = 0.25f;
// Textured quads blended over the picture: source alpha over inverse source alpha, texture
// times vertex colour.
constexpr int32_t kPetalBlend = 0;

SakuraState g_sakura;

// A petal placed afresh above the view, calm, fully faded out. Draws five numbers in this
// order; its depth, design, frames and turn stay.
void ResetPetal(SakuraPetal& p) {
    p.fade = 0.0f;
    p.x = (WeatherRandom() - 0.5f) * 2000.0f;
    p.y = -WeatherRandom() * 2000.0f;
    // The sideways target sits around the wind: a draw of 0.75 gives wind + 1.
    p.target_x = (WeatherRandom() - 0.5f) * 4.0f + float(g_sakura.wind);
    p.velocity_x = p.target_x;
    p.target_y = (WeatherRandom() - 0.5f) * 0.4f + g_sakura.speed;
    p.velocity_y = p.target_y;
    p.drift_spin = (WeatherRandom() - 0.5f) * 0.314f;
    p.spin = p.drift_spin;
    // fast_spin keeps the drift spin's sense at three times its rate: a drift spin of 0.1 gives
    // 0.3 radians per frame.
    p.fast_spin = 3.0f * p.drift_spin;
    p.state = kPetalDrift;
    p.visible = 0;
}

// Moves each velocity 2% of the way to its target per call: velocity 0 with target 10 becomes 0.2.
void EaseVelocities(SakuraPetal& p) {
    p.velocity_x += (p.target_x - p.velocity_x) * 0.02f;
    p.velocity_y += (p.target_y - p.velocity_y) * 0.02f;
}

// One step of the flutter, with one fresh number.
void StepPetalState(SakuraPetal& p) {
    const float r = WeatherRandom();
    switch (p.state) {
        case kPetalDrift:
            EaseVelocities(p);
            p.spin += (p.drift_spin - p.spin) * 0.1f;
            // Drift becomes a gust for a draw above 0.5. A gust turns into a fast drop above 0.99,
            // goes back to drift above 0.9 up to 0.99, and otherwise carries on.
            if (r > 0.5f) p.state = kPetalGust;
            break;
        case kPetalGust:
            // A gust pulls the sideways velocity a fifth of the way to the wind itself, not to the
            // petal's own target_x.
            p.velocity_x += (float(g_sakura.wind) - p.velocity_x) * 0.2f;
            p.velocity_y += (p.target_y - p.velocity_y) * 0.02f;
            p.spin += (p.drift_spin - p.spin) * 0.1f;
            if (r > 0.99f) {
                p.state = kPetalDropStart;
            } else if (r > 0.9f) {
                p.state = kPetalDrift;
            }
            break;
        case kPetalDropStart:
            // The falling target triples for exactly one step and kPetalDropEnd divides it back,
            // so each fast drop is bracketed by these two one-frame states.
            p.target_y *= 3.0f;
            p.state = kPetalFastDrop;
            break;
        case kPetalFastDrop:
            EaseVelocities(p);
            p.spin += (p.fast_spin - p.spin) * 0.2f;
            if (r > 0.95f) p.state = kPetalDropEnd;
            break;
        case kPetalDropEnd:
            p.target_y /= 3.0f;
            p.state = kPetalDrift;
            break;
        default:
            break;
    }
}

// Now and then the wind around a petal changes: a fresh sideways or falling target.
void RefreshPetalTargets(SakuraPetal& p) {
    const float r = WeatherRandom();
    // At most one target is redrawn a frame: the sideways one above 0.994, the falling one above
    // 0.986 up to 0.994.
    if (r > 0.994f) {
        p.target_x = (WeatherRandom() - 0.5f) * 4.0f + float(g_sakura.wind);
    } else if (r > 0.986f) {
        p.target_y = (WeatherRandom() - 0.5f) * 0.4f + g_sakura.speed;
    }
}

void UpdatePetal(SakuraPetal& p, float theta) {
    // The frame advances when the timer reaches frames_per_step and wraps from 7 to 0; with
    // frames_per_step 3 it changes every third update.
    if (++p.frame_timer == p.frames_per_step) {
        p.frame_timer = 0;
        p.frame = (p.frame + 1) % kFramesPerDesign;
    }
    // Position and angle move with the velocity and spin left by the previous step; the state
    // machine then changes them for the next frame.
    p.x += p.velocity_x;
    p.y += p.velocity_y;
    p.angle += p.spin;
    StepPetalState(p);
    RefreshPetalTargets(p);

    const WeatherPoint at = ProjectWeather(p.x, p.y, p.z, theta);
    // In view the fade rises by 0.1 a frame up to 1. Out of view it falls by 0.1 a frame, and the
    // petal is placed afresh only once the fade is at 0, so a leaving petal is still placed and
    // drawn while it fades.
    if (at.scale <= kWeatherNearLimit && p.y <= kWeatherFloor) {
        if (p.fade < 1.0f) p.fade += 0.1f;
    } else if (p.fade <= 0.0f) {
        ResetPetal(p);
        return;
    } else {
        p.fade -= 0.1f;
    }
    const int32_t left = WeatherTrunc(at.x - 16.0f), top = WeatherTrunc(at.y - 16.0f);
    const int32_t size_class = WeatherSizeClass(at.scale);
    const int32_t alpha = WeatherAlpha(p.fade);
    // The corner sits 16 pixels up and left of the projected point, and the bounds allow an
    // overhang of under 32 pixels at the top and left; size class 0 hides the petal. With size 64
    // and size class 3 the quad is 64 * 4 / 10 = 25 pixels, the fraction dropped.
    if (left > -32 && left < 800 && top > -32 && top < 600 && size_class >= 1) {
        p.left = left;
        p.top = top;
        // Whole pixels, as the size is.
        p.quad_size = float(int64_t{g_sakura.size} * (size_class + 1) / 10);
        p.alpha = alpha;
        p.visible = 1;
    } else {
        p.visible = 0;
    }
}

// The petal's quad turned about its centre, showing its design's cell for its frame.
void DrawPetal(const SakuraPetal& p) {
    // FadedAlpha of the petal's alpha and the global fade_level goes in the top byte over white,
    // so the texture keeps its own colours.
    const uint32_t colour = uint32_t(FadedAlpha(p.alpha, g_sakura.fade_level)) << 24 | 0x00FFFFFFu;
    const float q = p.quad_size;
    const float left = float(p.left), top = float(p.top);
    const float cx = left + q / 2.0f, cy = top + q / 2.0f;
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    // For design 3, frame 6, the column is 6 % 4 = 2 (u 0.5 to 0.75) and the row is 2 + 6 / 4 = 3
    // (v 0.75 to 1), on sheet 3 / 2 = 1.
    const float u0 = kCell * float(p.frame % kCellsAcross), u1 = u0 + kCell;
    const int32_t row = (p.design % 2) * 2 + p.frame / kCellsAcross;
    const float v0 = kCell * float(row), v1 = v0 + kCell;
    const float corners[4][4] = {{left, top, u0, v0},
                                 {left + q, top, u1, v0},
                                 {left, top + q, u0, v1},
                                 {left + q, top + q, u1, v1}};
    WeatherVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        // Each corner is turned about the quad's centre by angle, and the cell's texture
        // coordinates go with it unchanged.
        const float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
        quad[i] = {c * dx + s * dy + cx, -s * dx + c * dy + cy, colour, corners[i][2],
                   corners[i][3]};
    }
    DrawWeatherStrip(quad);
}

// Binds one sheet once, then draws every live, visible petal of the layer whose design lies on it:
// designs 0 and 1 on sheet 0, 2 and 3 on sheet 1.
void DrawPetalsOfSheet(int32_t sheet, uint32_t layer) {
    // An image that fits one tile has no second sheet: its designs are not drawn.
    platform::d3d::Surface* texture = WeatherTileTexture(g_sakura.texture, sheet);
    if (!texture) return;
    SetD3DTexture(texture);
    for (const SakuraPetal& p : g_sakura.petals) {
        if (p.alive && p.visible && p.layer == layer && p.design / 2 == sheet) DrawPetal(p);
    }
}

void DrawSakuraLayer(uint32_t layer) {
    if (!g_sakura.running || !g_sakura.texture || !WeatherCanDraw()) return;
    SetD3DBlendMode(kPetalBlend);
    DrawPetalsOfSheet(0, layer);
    DrawPetalsOfSheet(1, layer);
}

// Nulling the pointer makes a second call do nothing, so LoadSakura and ClearSakura can both call
// it.
void FreeSakuraTexture() {
    if (g_sakura.texture) DestroyGraphicObject(g_sakura.texture, true);
    g_sakura.texture = nullptr;
}

}  // namespace

const SakuraState& Sakura() {
    return g_sakura;
}

void LoadSakura(const char* file_name) {
    FreeSakuraTexture();
    g_sakura.count = kDefaultCount;
    g_sakura.tilt = 0;
    g_sakura.running = 0;
    g_sakura.speed = kDefaultSpeed;
    g_sakura.param7 = 0;
    g_sakura.wind = 0;
    // When this fails, texture stays null, size and the petals keep their earlier values, and
    // nothing draws until a later load succeeds.
    g_sakura.texture = CreateGraphicObject(file_name, -1, nullptr, 0);
    if (g_sakura.texture) {
        g_sakura.size = kDefaultSize;
        for (SakuraPetal& p : g_sakura.petals) p.alive = 0;
    }
    NoteWeatherChanged();
}

bool SetSakuraParam(int32_t index, int32_t value) {
    switch (index) {
        case 0:
            return true;
        case 1:
            g_sakura.param1 = value;
            return true;
        case 2:
            g_sakura.param2 = value;
            return true;
        case 3:
            g_sakura.tilt = value;
            return true;
        case 4:
            // Tenths: 120 gives 12 per frame.
            g_sakura.speed = float(value) * 0.1f;
            return true;
        case 5:
            // Clamped: 300 gives 256 and -5 gives 0.
            g_sakura.count = value < 0 ? 0 : value > SAKURA_PETALS ? SAKURA_PETALS : value;
            return true;
        case 7:
            // Kept only: nothing arms a fade-in of the petals.
            g_sakura.param7 = value;
            return true;
        case 8:
            g_sakura.wind = value;
            return true;
        case 9:
            g_sakura.size = value;
            return true;
        default:
            return false;
    }
}

void StartSakura(int32_t /*unused*/) {
    if (g_sakura.running) return;
    // ResetPetal runs first because it sets only motion and fade; design, frame timing and
    // frames_per_step are drawn after it, and angle is left as it was.
    for (SakuraPetal& p : g_sakura.petals) {
        p.alive = 0;
        p.z = WeatherDepth();
        // Only a start value: UpdatePetal recomputes quad_size from size whenever the petal shows.
        p.quad_size = float(g_sakura.size);
        ResetPetal(p);
        p.design = int32_t(GetRandom(4));
        p.frame_timer = 0;
        p.frame = 0;
        p.frames_per_step = int32_t(GetRandom(4)) + 2;
    }
    // Starting from 0, petals come alive as RampActiveCount raises active_count towards count.
    g_sakura.active_count = 0;
    g_sakura.fade_level = 255;
    g_sakura.running = 1;
    NoteWeatherChanged();
}

void StopSakura() {
    if (g_sakura.running) NoteWeatherChanged();
    g_sakura.running = 0;
}

void ClearSakura() {
    StopSakura();
    for (SakuraPetal& p : g_sakura.petals) p.alive = 0;
    g_sakura.active_count = 0;
    FreeSakuraTexture();
}

void ResetSakura() {
    ClearSakura();
    // Value-initialising zeroes every field, the texture pointer included, which is why
    // ClearSakura must free the texture object first.
    g_sakura = SakuraState{};
}

void UpdateSakura() {
    if (!g_sakura.running) return;
    RampActiveCount(&g_sakura.active_count, g_sakura.count);
    const float theta = WeatherTilt(g_sakura.tilt);
    for (int32_t i = 0; i < SAKURA_PETALS; ++i) {
        SakuraPetal& p = g_sakura.petals[i];
        // Petals past active_count are not killed: they move on while alive and visible, then
        // freeze where they are, still alive, and resume from there if the count grows again.
        if (i >= g_sakura.active_count) {
            if (!p.alive || !p.visible) continue;
        } else if (!p.alive) {
            p.alive = 1;
            p.layer = WeatherLayerOf(p.z);
        }
        UpdatePetal(p, theta);
    }
    NoteWeatherChanged();
}

void DrawSakuraBack() {
    DrawSakuraLayer(kWeatherBackLayer);
}

void DrawSakuraFront() {
    DrawSakuraLayer(kWeatherFrontLayer);
}

}  // namespace engine
