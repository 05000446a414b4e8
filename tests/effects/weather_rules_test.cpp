// The rules the three weather effects share and their own settings: the volume's projection,
// the gradual activation and a lowered count, starting twice, the parameter tables, the
// rain's direction and spread, the petals' growth in a tilted volume, the snow's fade-in and
// near limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/shared_helpers.h"
#include "effects/weather.h"
#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "effects/weather_volume.h"
#include "platform/os/arith.h"
#include "platform/os/fake_clock.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;

// Each test starts from the generator's fresh state with the random call counter at zero, so every
// test draws the same numbers; TearDown clears all weather so an effect left running by a failing
// test does not reach the next one.
class WeatherRules : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CrtRandReset();
        ResetRandomCounter();
    }
    void TearDown() override { ClearAllWeather(); }

    // The clock starts 0x1000 (4096) ms below the 32-bit wrap, so the snow fade steps later in
    // this file, up to 5000 ms after the start, carry the clock value past zero.
    platform::ScopedFakeClock clock_{0xFFFFF000u};
};

// A depth of 222.2 gives scale 1, so scale is 222.2 over the distance in front of the eye: z =
// -1000 gives 0.22222. On screen x moves 1.5 times as far per unit of scale as y: x = 100 at scale
// 1.0001 lands at 400 + 150.015, while y = 50 lands at 300 + 50.005.
TEST(WeatherVolume, PointsProjectByDepthAndTheTiltTurnsTheVolumeBy628Hundredths) {
    struct Case {
        float x, y, z;
        int32_t tilt;
        float scale, screen_x, screen_y;
    };
    const Case cases[] = {
        // Straight on, a depth of 222.2 is about scale 1.
        {100, 50, -222.2f, 0, 1.0001f, 550.015f, 350.005f},
        {-200, 0, -1000, 0, 0.22222f, 333.333f, 300},
        // At the eye and behind it nothing has a scale: the point lands on the centre.
        {300, 200, 0, 0, 0, 400, 300},
        {300, 200, 500, 0, 0, 400, 300},
        // Tilt 900 is 1.57 radians, not quite a right angle: z still adds a little depth.
        {0, 0, -1000, 900, 279.08f, 400, 279377.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + " tilt " + std::to_string(c.tilt));
        const WeatherPoint p = ProjectWeather(c.x, c.y, c.z, WeatherTilt(c.tilt));
        // The tolerance is relative, plus a tiny absolute part, so the zero-scale cases must still
        // come out at zero.
        EXPECT_NEAR(p.scale, c.scale, std::abs(c.scale) * 1e-3f + 1e-6f);
        EXPECT_NEAR(p.x, c.screen_x, 0.05f);
        // The y tolerance grows with the value because the tilted case lands near 279,377, where a
        // fixed 0.05 would be finer than float precision.
        EXPECT_NEAR(p.y, c.screen_y, std::abs(c.screen_y) * 1e-3f + 0.05f);
    }
    // Exact equality fixes the float expression itself: 900 times 6.28, then divided by 3600, so
    // 3600 units make one turn.
    EXPECT_EQ(WeatherTilt(900), 900.0f * 6.28f / 3600.0f);
    // The boundary depth -700 itself belongs to the back layer, and anything nearer than it to the
    // front layer.
    EXPECT_EQ(WeatherLayerOf(-700.0f), kWeatherBackLayer);
    EXPECT_EQ(WeatherLayerOf(-699.9f), kWeatherFrontLayer);
}

// RampActiveCount raises the count by one per call up to the limit but drops it straight to a
// lower limit. For example, 0 of 256 becomes 1, 256 of 32 becomes 32 in a single call, and a limit
// of 0 empties it.
TEST(WeatherVolume, TheActiveCountClimbsOneAFrameAndDropsAtOnce) {
    struct Case {
        int32_t active, count, expected;
    };
    for (const Case& c : {Case{0, 256, 1}, Case{255, 256, 256}, Case{256, 256, 256},
                          Case{256, 32, 32}, Case{10, 0, 0}}) {
        int32_t active = c.active;
        RampActiveCount(&active, c.count);
        EXPECT_EQ(active, c.expected) << c.active << " of " << c.count;
    }
}

// Every helper clamps its input. The size class stops at 9, even for infinity. WeatherTrunc cuts
// toward zero (-16.7 gives -16), caps at 2,000,000,000 and maps NaN to 0. FadedAlpha scales by
// fade/255 and rounds down: 200 × 128 / 255 = 100.39 gives 100.
TEST(WeatherVolume, SizesAndPositionsFarOffTheScreenStayWithinTheirRanges) {
    EXPECT_EQ(WeatherSizeClass(0.06f), 0);
    EXPECT_EQ(WeatherSizeClass(0.0667f), 1);
    EXPECT_EQ(WeatherSizeClass(1.0e30f), 9);
    EXPECT_EQ(WeatherSizeClass(INFINITY), 9);
    EXPECT_EQ(WeatherTrunc(-16.7f), -16);
    EXPECT_EQ(WeatherTrunc(1.0e30f), 2000000000);
    EXPECT_EQ(WeatherTrunc(NAN), 0);
    EXPECT_EQ(WeatherAlpha(1.0000001f), 255);
    EXPECT_EQ(WeatherAlpha(-0.1f), 0);
    EXPECT_EQ(FadedAlpha(200, 255), 200);
    EXPECT_EQ(FadedAlpha(200, 128), 100);
    EXPECT_EQ(FadedAlpha(200, -5), 0);
}

// The three effects seen through what they share.
struct Effect {
    const char* name;
    int32_t capacity;
    // Does whatever the effect needs before its first start; start alone is kept separate so a
    // second start can be checked against a running effect.
    std::function<void()> set_up_and_start;
    std::function<void()> start;
    std::function<void()> update;
    // Parameter index 5 is the particle count for all three effects.
    std::function<void(int32_t)> set_count;
    std::function<bool(int32_t)> alive;
    std::function<bool(int32_t)> visible;
    std::function<int32_t()> active;
    // A raw byte snapshot of the effect's whole state, so two moments can be compared with a
    // single ==.
    std::function<std::vector<uint8_t>()> state;
};

template <typename T>
std::vector<uint8_t> Bytes(const T& state) {
    // Copies the object's bytes as they lie in memory, so the comparison covers every field
    // without naming any.
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &state, sizeof(T));
    return bytes;
}

std::vector<Effect> Effects() {
    return {
        {"rain", RAIN_MAX_DROPS,
         [] {
             InitRain();
             StartRain(0);
         },
         [] { StartRain(0); }, UpdateRain, [](int32_t n) { SetRainParam(5, n); },
         [](int32_t i) { return Rain().drops[i].alive != 0; },
         [](int32_t i) { return Rain().drops[i].visible != 0; }, [] { return Rain().active_count; },
         [] { return Bytes(Rain()); }},
        {"sakura", SAKURA_PETALS,
         [] {
             LoadSakura("sakura.epa");
             // Index 9 is the petal size, as the parameter table test checks through
             // Sakura().size.
             SetSakuraParam(9, 64);
             StartSakura(0);
         },
         [] { StartSakura(0); }, UpdateSakura, [](int32_t n) { SetSakuraParam(5, n); },
         [](int32_t i) { return Sakura().petals[i].alive != 0; },
         [](int32_t i) { return Sakura().petals[i].visible != 0; },
         [] { return Sakura().active_count; }, [] { return Bytes(Sakura()); }},
        {"snow", SNOW_FLAKES,
         [] {
             LoadSnow("snow.epa");
             StartSnow(0);
         },
         [] { StartSnow(0); }, UpdateSnow, [](int32_t n) { SetSnowParam(5, n); },
         [](int32_t i) { return Snow().flakes[i].alive != 0; },
         [](int32_t i) { return Snow().flakes[i].visible != 0; },
         [] { return Snow().active_count; }, [] { return Bytes(Snow()); }},
    };
}

// Counts the indexes in [from, to) that pass the test; an empty range gives 0.
int32_t CountOf(const std::function<bool(int32_t)>& test, int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t i = from; i < to; ++i) n += test(i) ? 1 : 0;
    return n;
}

// Start activates nothing by itself; each update activates the next index, so five updates leave
// exactly indexes 0 to 4 alive. Calling start again while the effect runs must leave every byte of
// its state unchanged.
TEST_F(WeatherRules, AStartFillsInOneParticleAFrameAndASecondStartChangesNothing) {
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        e.set_up_and_start();
        EXPECT_EQ(CountOf(e.alive, 0, e.capacity), 0);
        for (int frame = 0; frame < 5; ++frame) e.update();
        EXPECT_EQ(e.active(), 5);
        EXPECT_EQ(CountOf(e.alive, 0, 5), 5);
        EXPECT_EQ(CountOf(e.alive, 5, e.capacity), 0);
        const std::vector<uint8_t> before = e.state();
        e.start();
        EXPECT_EQ(e.state(), before);
        // Cleared so the next effect in the list starts with nothing alive.
        ClearAllWeather();
    }
}

TEST_F(WeatherRules, ALoweredCountLetsTheOthersFinishTheirWayThenTheyStayGone) {
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        e.set_up_and_start();
        // 300 frames is more than the 256 that the one-a-frame ramp needs to pass index 256.
        for (int frame = 0; frame < 300; ++frame) e.update();
        ASSERT_GT(CountOf(e.visible, 32, 256), 0) << "some of the later ones are on the screen";
        // The count drops to 32 at once, but the particles above it are not cut off: they stay
        // visible until they finish their path.
        e.set_count(32);
        e.update();
        EXPECT_EQ(e.active(), 32);
        EXPECT_GT(CountOf(e.visible, 32, 256), 0) << "they finish their way";
        // The 1500-frame cap ends the loop even if a particle never finishes; the check after the
        // loop then reports it.
        for (int frame = 0; frame < 1500 && CountOf(e.visible, 32, e.capacity) > 0; ++frame) {
            e.update();
        }
        EXPECT_EQ(CountOf(e.visible, 32, e.capacity), 0);
        // Gone for good, while the first 32 go on.
        for (int frame = 0; frame < 200; ++frame) e.update();
        EXPECT_EQ(CountOf(e.visible, 32, e.capacity), 0);
        EXPECT_GT(CountOf(e.visible, 0, 32), 0);
        ClearAllWeather();
    }
}

TEST_F(WeatherRules, EachEffectTakesItsOwnParameterIndices) {
    struct Case {
        const char* effect;
        int32_t index, value;
        bool taken;
        std::function<bool()> check;
    };
    // The cases run in order on the same three states, so each case sees the values the cases
    // before it left behind.
    InitRain();
    LoadSakura("none");
    LoadSnow("none");
    const Case cases[] = {
        {"rain", 0, 7, true, [] { return Rain().count == 256; }},
        {"rain", 5, 20000, true, [] { return Rain().count == RAIN_MAX_DROPS; }},
        {"rain", 5, -5, true, [] { return Rain().count == 0; }},
        {"rain", 4, 2000, true, [] { return Rain().speed == 200.0f; }},
        {"rain", 3, 450, true, [] { return Rain().tilt == 450; }},
        {"rain", 7, 300, true, [] { return Rain().param7 == 300; }},
        {"rain", 8, 0, true, [] { return Rain().direction == 900.0f / 3600.0f * 6.2831855f; }},
        {"rain", 9, 0, true, [] { return Rain().spread == 0.0f; }},
        {"rain", 6, 1, false, nullptr},
        {"rain", 10, 1, false, nullptr},
        {"sakura", 5, 300, true, [] { return Sakura().count == SAKURA_PETALS; }},
        {"sakura", 4, 60, true, [] { return Sakura().speed == 6.0f; }},
        {"sakura", 8, 10, true, [] { return Sakura().wind == 10; }},
        {"sakura", 9, 48, true, [] { return Sakura().size == 48; }},
        {"sakura", 7, 500, true, [] { return Sakura().param7 == 500; }},
        {"sakura", 6, 1, false, nullptr},
        {"sakura", 10, 1, false, nullptr},
        {"snow", 5, -1, true, [] { return Snow().count == 0; }},
        {"snow", 4, 120, true, [] { return Snow().speed == 12.0f; }},
        {"snow", 7, 2000, true, [] { return Snow().fade_in_ms == 2000; }},
        {"snow", 8, 240, true, [] { return Snow().near_limit == 24.0f; }},
        {"snow", 6, 1, false, nullptr},
        {"snow", 9, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " " + std::to_string(c.index));
        const std::string effect = c.effect;
        // Every name other than rain or sakura goes to the snow setter.
        const bool taken = effect == "rain"     ? SetRainParam(c.index, c.value)
                           : effect == "sakura" ? SetSakuraParam(c.index, c.value)
                                                : SetSnowParam(c.index, c.value);
        EXPECT_EQ(taken, c.taken);
        // Refused indexes carry no check, because nothing they might have set is inspected.
        if (c.check) {
            EXPECT_TRUE(c.check());
        }
    }
}

// The direction of a drop's velocity, in degrees away from straight down (positive: right).
float LeanOf(const RainDrop& d) {
    // atan2 of (vx, vy) measures the angle from straight down, with positive vx giving a positive
    // lean; 180/π turns radians into degrees.
    return std::atan2(d.velocity_x, d.velocity_y) * 180.0f / 3.14159265f;
}

// Direction and spread are in tenths of a degree, and the spread is the full width centred on the
// direction: direction -200 with spread 100 gives leans from -25 to -15 degrees. A -1 in a case
// leaves that setting at its default.
TEST_F(WeatherRules, RainFallsAlongItsDirectionWithinItsSpread) {
    struct Case {
        int32_t direction, spread;
        float lean_min, lean_max;
    };
    // Without settings: straight down, spread over ten degrees.
    for (const Case& c : {Case{-1, -1, -5.0f, 5.0f}, Case{0, 0, 0.0f, 0.0f},
                          Case{100, 0, 10.0f, 10.0f}, Case{-200, 100, -25.0f, -15.0f}}) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.spread));
        InitRain();
        if (c.direction != -1) SetRainParam(8, c.direction);
        if (c.spread != -1) SetRainParam(9, c.spread);
        StartRain(0);
        // The bounds start at ±90 so the first real lean replaces both of them.
        float lowest = 90, highest = -90;
        for (const RainDrop& d : Rain().drops) {
            lowest = std::min(lowest, LeanOf(d));
            highest = std::max(highest, LeanOf(d));
        }
        EXPECT_NEAR(lowest, c.lean_min, 0.05f);
        EXPECT_NEAR(highest, c.lean_max, 0.05f);
        // Each drop crosses y = 0 somewhere in -1000 .. 1000.
        for (const RainDrop& d : Rain().drops) {
            // The drop's path reaches y = 0 at step t = -y/vy, which gives x + t·vx; the half-unit
            // margin allows for float rounding.
            const float x_at_zero = d.x - d.y * d.velocity_x / d.velocity_y;
            ASSERT_GE(x_at_zero, -1000.5f);
            ASSERT_LE(x_at_zero, 1000.5f);
        }
        ClearRain();
    }
}

// A non-zero warm-up activates all 256 drops at start, and one update then shows more than 100 of
// them. Without a warm-up, the single update can activate at most one drop.
TEST_F(WeatherRules, AWarmedUpRainStartsWithEveryDropActive) {
    auto visible = [](int32_t i) { return Rain().drops[i].visible != 0; };
    for (const int32_t warm_up : {0, 100}) {
        SCOPED_TRACE(warm_up);
        InitRain();
        StartRain(warm_up);
        EXPECT_EQ(Rain().active_count, warm_up ? 256 : 0);
        EXPECT_EQ(CountOf([](int32_t i) { return Rain().drops[i].alive != 0; }, 0, RAIN_MAX_DROPS),
                  warm_up ? 256 : 0);
        UpdateRain();
        if (warm_up) {
            EXPECT_GT(CountOf(visible, 0, RAIN_MAX_DROPS), 100);
        } else {
            EXPECT_LE(CountOf(visible, 0, RAIN_MAX_DROPS), 1);
        }
        ClearRain();
    }
}

TEST_F(WeatherRules, DropsAtOrBehindTheEyeSitOnTheCentreAsPoints) {
    InitRain();
    SetRainParam(5, RAIN_MAX_DROPS);
    StartRain(1);
    UpdateRain();
    int32_t points = 0;
    for (const RainDrop& d : Rain().drops) {
        // Only drops at or behind the eye are checked, and their scale must be exactly zero.
        if (d.z < 0.0f) continue;
        EXPECT_EQ(d.scale, 0.0f);
        // Drops past y = 800 are skipped because they start again above the view rather than
        // drawing at the centre.
        if (d.y > 800.0f) continue;
        EXPECT_EQ(d.head_x, 400);
        EXPECT_EQ(d.head_y, 300);
        EXPECT_EQ(d.tail_x, 400);
        EXPECT_EQ(d.tail_y, 300);
        EXPECT_TRUE(d.visible);
        ++points;
    }
    // More than 1000 drops sit at the centre as visible points, each with its head and tail on
    // (400, 300).
    EXPECT_GT(points, 1000);
}

// For each visible petal the test records the largest frame-to-frame growth and shrinkage of its
// quad size. Growth may appear only with tilt 900, and shrinkage never.
TEST_F(WeatherRules, PetalsGrowAsTheyComeTowardsTheEyeOnlyInATiltedVolume) {
    for (const int32_t tilt : {0, 900}) {
        SCOPED_TRACE(tilt);
        LoadSakura("sakura2.epa");
        SetSakuraParam(3, tilt);
        SetSakuraParam(9, 64);
        StartSakura(0);
        float grew = 0, shrank = 0;
        std::vector<float> last(SAKURA_PETALS, 0);
        for (int frame = 0; frame < 400; ++frame) {
            UpdateSakura();
            for (int32_t i = 0; i < SAKURA_PETALS; ++i) {
                const SakuraPetal& p = Sakura().petals[i];
                if (p.visible && last[i] != 0) {
                    grew = std::max(grew, p.quad_size - last[i]);
                    shrank = std::max(shrank, last[i] - p.quad_size);
                }
                // A hidden petal is stored as 0, so its first visible frame after a restart is not
                // compared with its size from before.
                last[i] = p.visible ? p.quad_size : 0;
            }
        }
        if (tilt == 0) {
            EXPECT_EQ(grew, 0.0f);
        } else {
            EXPECT_GT(grew, 0.0f);
        }
        EXPECT_EQ(shrank, 0.0f);
        ClearSakura();
    }
}

// StartSnow(0) already has all 256 flakes active with the fade level at 0. The level rises to 255
// over the fade-in time, rounded to the nearest step: 500 of 2000 ms gives 63.75, stored as 64,
// and 1999 ms gives 254.87, stored as 255.
TEST_F(WeatherRules, SnowFadesInOverItsTimeFromAVolumeAlreadyFilled) {
    LoadSnow("snow.epa");
    SetSnowParam(7, 2000);
    StartSnow(0);
    EXPECT_EQ(Snow().fade_level, 0);
    EXPECT_EQ(Snow().active_count, 256);
    EXPECT_GT(CountOf([](int32_t i) { return Snow().flakes[i].visible != 0; }, 0, SNOW_FLAKES), 50)
        << "a hundred frames were run ahead";
    struct Step {
        uint32_t after_ms;
        int32_t level;
    };
    for (const Step& s : {Step{0, 0}, Step{500, 64}, Step{1000, 128}, Step{1999, 255},
                          Step{2000, 255}, Step{5000, 255}}) {
        // The 5000 ms step carries the clock value past zero, and the level must still read 255.
        clock_->Set(0xFFFFF000u + s.after_ms);  // the fade runs across the clock's wrap
        UpdateSnow();
        EXPECT_EQ(Snow().fade_level, s.level) << s.after_ms;
    }
}

// The largest scale at which a flake of a volume seen along the fall is still in view (its
// fade does not drop).
float LargestScaleFadingIn(int32_t near_limit) {
    LoadSnow("snow.epa");
    SetSnowParam(3, 900);
    // A near limit of 0 leaves the default setting in place.
    if (near_limit) SetSnowParam(8, near_limit);
    StartSnow(0);
    float largest = 0;
    std::vector<float> fades(SNOW_FLAKES, 0);
    // The same tilt that parameter 3 set, so the scale measured here matches the one the effect
    // projects with.
    const float theta = WeatherTilt(900);
    for (int frame = 0; frame < 400; ++frame) {
        UpdateSnow();
        for (int32_t i = 0; i < SNOW_FLAKES; ++i) {
            const SnowFlake& f = Snow().flakes[i];
            // A flake counts only while its fade is not falling and is above 0.05, so flakes that
            // are fading out near the eye are left out.
            if (f.fade >= fades[i] && f.fade > 0.05f) {
                largest = std::max(largest, ProjectWeather(f.x, f.y, f.z, theta).scale);
            }
            fades[i] = f.fade;
        }
    }
    ClearSnow();
    return largest;
}

TEST_F(WeatherRules, ANearLimitOf24LetsFlakesComeTwiceAsClose) {
    const float usual = LargestScaleFadingIn(0);
    const float near = LargestScaleFadingIn(240);
    // With the default limit the largest in-view scale lies between 6 and 12; a limit of 240,
    // stored as 24, moves it to between 12 and 24.
    EXPECT_LE(usual, 12.0f);
    EXPECT_GT(usual, 6.0f);
    EXPECT_GT(near, 12.0f);
    EXPECT_LE(near, 24.0f);
}

}  // namespace
