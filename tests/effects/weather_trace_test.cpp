// One drop, one petal and one flake followed frame by frame from a known generator state and
// a fixed clock (the petals unturned, as a new game finds them). The expected values were
// worked out outside the engine, in single precision, from the generator's numbers in the
// order the effects draw them (each start places every one of the 10,000 drops, 256
// petals or 256 flakes, so the traced particle's later numbers come after all of theirs): a changed
// draw order, a missing or extra draw, a double-precision step or a changed projection moves every
// value after it.
#include <gtest/gtest.h>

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

// The random numbers of the generator's fresh state and the call counter's start; the low 16
// bits of the clock take part in GetRandom.
class WeatherTrace : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CrtRandReset();
        ResetRandomCounter();
        ResetSakura();  // the petals unturned, as a new game finds them
    }
    void TearDown() override { ClearAllWeather(); }

    platform::ScopedFakeClock clock_{0xFFFFFF00u};
};

struct DropFrame {
    int frame;
    float x, y;
    int32_t head_x, head_y, tail_x, tail_y;
};

TEST_F(WeatherTrace, ADropFallsStraightOnFrameByFrameAndStartsAgainAboveTheView) {
    InitRain();
    SetRainParam(5, 1);
    StartRain(0);
    const RainDrop& d = Rain().drops[0];
    // z = (41 / 32768 - 0.7) x 2000, far enough for the back layer.
    EXPECT_EQ(d.z, -1397.49755859375f);
    EXPECT_EQ(d.scale, 0.15901440382003784f);
    EXPECT_EQ(d.x, 627.2686157226562f);
    EXPECT_EQ(d.y, -886.5966796875f);
    EXPECT_EQ(d.velocity_x, -0.4441574215888977f);
    EXPECT_EQ(d.velocity_y, 40.031532287597656f);
    EXPECT_FALSE(d.alive) << "no drop is active before the first frame";

    const std::vector<DropFrame> expected = {
        {1, 626.824462890625f, -846.5651245117188f, 549, 165, 549, 159},
        {2, 626.3803100585938f, -806.5335693359375f, 549, 171, 549, 165},
        {6, 624.6036987304688f, -646.4073486328125f, 548, 197, 549, 190},
        {23, 617.0531005859375f, 34.128700256347656f, 547, 305, 547, 299},
        {42, 608.6141967773438f, 794.7279052734375f, 545, 426, 545, 420},
        // Past y = 800 the drop starts again above the view, with four fresh numbers.
        {43, -812.6171264648438f, -586.669921875f, 545, 426, 545, 420},
        {44, -811.4561157226562f, -546.8018188476562f, 206, 213, 206, 206},
    };
    int frame = 0;
    for (const DropFrame& e : expected) {
        while (frame < e.frame) {
            UpdateRain();
            ++frame;
        }
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(d.x, e.x);
        EXPECT_EQ(d.y, e.y);
        EXPECT_EQ(d.head_x, e.head_x);
        EXPECT_EQ(d.head_y, e.head_y);
        EXPECT_EQ(d.tail_x, e.tail_x);
        EXPECT_EQ(d.tail_y, e.tail_y);
        EXPECT_EQ(d.visible, e.frame == 43 ? 0 : 1);
    }
    EXPECT_EQ(d.velocity_x, 1.1610321998596191f);
    EXPECT_EQ(d.velocity_y, 39.86809539794922f);
    // Activated on the first frame: back layer, grey (0xFF00 + 1 + 2804) mod 78 + 50 (the
    // clock's low bits, the call counter, the generator's 50,001st number).
    EXPECT_EQ(d.layer, kWeatherBackLayer);
    EXPECT_EQ(d.brightness, 119u);
    EXPECT_EQ(Rain().drops[1].alive, 0) << "the count is 1";
}

struct PetalFrame {
    int frame;
    int32_t state, cell_frame;
    float x, y, angle, fade;
    int32_t left, top, alpha;
};

TEST_F(WeatherTrace, APetalFluttersSpinsAndFadesFrameByFrame) {
    LoadSakura("sakura.epa");  // graphics are down: no texture, the petals move all the same
    SetSakuraParam(5, 1);
    SetSakuraParam(4, 60);
    SetSakuraParam(3, 0);
    SetSakuraParam(8, 10);
    SetSakuraParam(9, 64);
    StartSakura(100);
    const SakuraPetal& p = Sakura().petals[0];
    EXPECT_EQ(p.z, -1397.49755859375f);
    EXPECT_EQ(p.x, 127.13623046875f);
    EXPECT_EQ(p.y, -386.5966796875f);
    EXPECT_EQ(p.target_x, 11.23486328125f);
    EXPECT_EQ(p.target_y, 6.03399658203125f);
    EXPECT_EQ(p.drift_spin, -0.006324463058263063f);
    EXPECT_EQ(p.design, 3);
    EXPECT_EQ(p.frames_per_step, 2);

    const std::vector<PetalFrame> expected = {
        {1, 1, 0, 138.37109375f, -380.56268310546875f, -0.006324463058263063f, 0.10000000149011612f,
         417, 223, 25},
        {2, 1, 1, 149.60595703125f, -374.5286865234375f, -0.012648926116526127f,
         0.20000000298023224f, 419, 224, 51},
        {8, 0, 4, 213.2505645751953f, -338.32470703125f, -0.05059570446610451f, 0.8000000715255737f,
         434, 230, 204},
        {10, 1, 5, 233.78802490234375f, -326.2567138671875f, -0.06324463337659836f,
         1.0000001192092896f, 439, 232, 255},
        {50, 4, 1, 640.5396118164062f, -40.09090805053711f, -0.5191893577575684f,
         1.0000001192092896f, 536, 277, 255},
        {100, 3, 2, 1148.9019775390625f, 414.8662109375f, -1.0765948295593262f, 1.0000001192092896f,
         658, 349, 255},
        // Below y = 800 it fades out over ten frames...
        {150, 1, 3, 1656.2593994140625f, 880.8734741210938f, -1.563462734222412f,
         1.4901161193847656e-08f, 779, 424, 0},
        // ... and starts again above the view.
        {152, 0, 4, 281.55517578125f, -1901.30615234375f, -1.576295256614685f, 0.0f, 781, 425, 0},
        {200, 3, 4, 771.4666137695312f, -1459.318359375f, -1.186992883682251f, 1.0000001192092896f,
         568, 51, 255},
    };
    int frame = 0;
    for (const PetalFrame& e : expected) {
        while (frame < e.frame) {
            UpdateSakura();
            ++frame;
        }
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(p.state, e.state);
        EXPECT_EQ(p.frame, e.cell_frame);
        EXPECT_EQ(p.x, e.x);
        EXPECT_EQ(p.y, e.y);
        EXPECT_EQ(p.angle, e.angle);
        EXPECT_EQ(p.fade, e.fade);
        EXPECT_EQ(p.left, e.left);
        EXPECT_EQ(p.top, e.top);
        EXPECT_EQ(p.alpha, e.alpha);
        // Far away (scale 0.159, size class 2): 64 x 3 / 10 whole pixels.
        EXPECT_EQ(p.quad_size, 19.0f);
    }
}

TEST_F(WeatherTrace, AGustEasesThePetalAFifthOfTheWayToTheWind) {
    LoadSakura("sakura.epa");
    SetSakuraParam(5, 1);
    SetSakuraParam(4, 60);
    SetSakuraParam(8, 10);
    StartSakura(0);
    const SakuraPetal& p = Sakura().petals[0];
    UpdateSakura();  // calm, then a gust is drawn
    ASSERT_EQ(p.state, kPetalGust);
    const float before = p.velocity_x;
    UpdateSakura();
    EXPECT_EQ(p.velocity_x, before + (10.0f - before) * 0.2f);
}

struct FlakeFrame {
    int frame;
    float x, y, velocity_x, velocity_y, fade;
    int32_t left, top, alpha;
    uint8_t visible;
};

TEST_F(WeatherTrace, AFlakeDriftsTowardsItsTargetsAndFadesOutBelowTheView) {
    testsupport::SoftGraphics graphics;
    graphics.WriteImage("snow.epa", 32, 32, 0xFFFFFFFFu);
    ASSERT_TRUE(graphics.Start());
    LoadSnow("snow.epa");
    ASSERT_EQ(Snow().texture_width, 32);
    SetSnowParam(5, 1);
    platform::CrtRandReset();
    StartSnow(0);
    const SnowFlake& f = Snow().flakes[0];
    EXPECT_EQ(f.x, 127.13623046875f);
    EXPECT_EQ(f.y, -886.5966796875f);
    EXPECT_EQ(f.target_x, 1.23486328125f);
    EXPECT_EQ(f.target_y, 12.03399658203125f);

    const std::vector<FlakeFrame> expected = {
        {1, 128.37109375f, -874.5626831054688f, 1.23486328125f, 12.03399658203125f,
         0.10000000149011612f, 414, 144, 25, 1},
        {20, 151.83349609375f, -645.916748046875f, 1.23486328125f, 12.03399658203125f,
         1.0000001192092896f, 420, 181, 255, 1},
        // A fresh falling target on frame 76 and a sideways one on frame 101.
        {80, 225.92529296875f, 76.10350799560547f, 1.23486328125f, 12.021185874938965f,
         1.0000001192092896f, 437, 296, 255, 1},
        {120, 273.192138671875f, 555.0811157226562f, 1.0133368968963623f, 11.93681812286377f,
         1.0000001192092896f, 449, 372, 255, 1},
        {141, 292.71453857421875f, 805.5025024414062f, 0.8496545553207397f, 11.913365364074707f,
         0.9000000953674316f, 453, 412, 229, 1},
        {151, 300.9466857910156f, 924.598388671875f, 0.7929951548576355f, 11.905245780944824f,
         -0.09999998658895493f, 455, 431, 0, 1},
        {152, 568.42041015625f, -800.23193359375f, 0.17041015625f, 12.075610160827637f, 0.0f, 455,
         431, 0, 0},
        {153, 568.5908203125f, -788.1563110351562f, 0.17041015625f, 12.075610160827637f,
         0.10000000149011612f, 519, 158, 25, 1},
    };
    int frame = 0;
    for (const FlakeFrame& e : expected) {
        while (frame < e.frame) {
            UpdateSnow();
            ++frame;
        }
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(f.x, e.x);
        EXPECT_EQ(f.y, e.y);
        EXPECT_EQ(f.velocity_x, e.velocity_x);
        EXPECT_EQ(f.velocity_y, e.velocity_y);
        EXPECT_EQ(f.fade, e.fade);
        EXPECT_EQ(f.left, e.left);
        EXPECT_EQ(f.top, e.top);
        EXPECT_EQ(f.alpha, e.alpha);
        EXPECT_EQ(f.visible, e.visible);
        // 16 pixels up and left of its point whatever its size: 32 x 3 / 10 pixels.
        EXPECT_EQ(f.quad_size, 9.0f);
    }
}

}  // namespace
