// The weather in the frames of the two renderers: on the Direct3D renderer a drop is a grey
// streak added onto the picture, a flake its texture's square, a petal its design's cell
// turned about its centre, each drawn in its layer between the priority bands, and a running
// effect keeps the frames coming; a sheet of one tile draws only the designs it holds, and a
// missing texture draws nothing. The software renderer neither moves nor draws the weather.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/shared_helpers.h"
#include "effects/weather.h"
#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "effects/weather_volume.h"
#include "graphics/d3d_frame.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "platform/d3d/device.h"
#include "platform/os/arith.h"
#include "support/d3d_graphics.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;
using platform::d3d::DeviceCall;

constexpr uint32_t kBlack = 0xFF000000u, kFlake = 0xFFFF2020u, kGreen = 0xFF00FF00u;

// The colour of a cell of the petal sheet: its sheet, row and column.
uint32_t CellColour(uint32_t sheet, uint32_t row, uint32_t column) {
    return 0xFF000000u | (0x40u + sheet * 0x80u) << 16 | (0x20u + row * 0x30u) << 8 |
           (0x20u + column * 0x30u);
}

class WeatherDraw : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("snow.epa", 32, 32, kFlake);
        // Two sheets side by side, each 4 x 4 cells of 64 pixels.
        graphics_.WriteGraph("sakura.epa",
                             testsupport::EpOfPixels(512, 256, [](uint32_t x, uint32_t y) {
                                 return CellColour(x / 256, y / 64, x % 256 / 64);
                             }));
        graphics_.WriteGraph("sakura_one.epa",
                             testsupport::EpOfPixels(256, 256, [](uint32_t x, uint32_t y) {
                                 return CellColour(0, y / 64, x / 64);
                             }));
        ASSERT_TRUE(graphics_.Start());
        InstallWeatherHooks();
        ResetSakura();  // the petals unturned, as a new game finds them
    }
    void TearDown() override {
        g_pD3DDevice->SetCallLogForTesting(nullptr);
        // The textures go before the graphics.
        ClearAllWeather();
    }

    // The generator's fresh state and a clock whose low bits the traces were worked out with.
    void Reseed() {
        graphics_.host.clock->Set(0xFFFFFF00u);
        platform::CrtRandReset();
        ResetRandomCounter();
    }

    // Draws the scene as it stands, without moving anything.
    void Compose() { RenderD3DFrame(false, true, false); }

    uint32_t Rgb(int x, int y) const { return graphics_.Pixel(x, y) & 0xFFFFFFu; }

    int32_t DrawsOf(void (*pass)()) {
        std::vector<DeviceCall> log;
        g_pD3DDevice->SetCallLogForTesting(&log);
        g_pD3DDevice->BeginScene();
        pass();
        g_pD3DDevice->EndScene();
        g_pD3DDevice->SetCallLogForTesting(nullptr);
        int32_t draws = 0;
        for (const DeviceCall& c : log) draws += c.kind == DeviceCall::Kind::Draw;
        return draws;
    }

    testsupport::D3DGraphics graphics_;
};

TEST_F(WeatherDraw, ADropIsAGreyStreakAddedOntoThePictureBehindTheMiddlePriorities) {
    Reseed();
    InitRain();
    SetRainParam(5, 1);
    StartRain(0);
    UpdateRain();
    const RainDrop& d = Rain().drops[0];
    ASSERT_EQ(d.layer, kWeatherBackLayer);
    ASSERT_EQ(d.head_x, 549);
    ASSERT_EQ(d.head_y, 165);
    ASSERT_EQ(d.tail_y, 159);
    const uint32_t grey = d.brightness * 0x010101u;

    // Between the quarter points the streak is its grey; its clear ends fade towards the head
    // and the tail, and nothing is drawn beside it.
    Compose();
    for (int y = 161; y <= 163; ++y) EXPECT_EQ(Rgb(549, y), grey) << y;
    EXPECT_LT(Rgb(549, 164) & 0xFFu, grey & 0xFFu);
    EXPECT_LT(Rgb(549, 160) & 0xFFu, grey & 0xFFu);
    EXPECT_EQ(Rgb(548, 162), 0u);
    EXPECT_EQ(Rgb(550, 162), 0u);
    EXPECT_EQ(Rgb(549, 170), 0u);

    // An opaque picture of priority 4 hides the back layer; one of priority 3 does not.
    AddColorObject(0, kGreen, 3, 0);
    Compose();
    EXPECT_NE(Rgb(549, 162), kGreen & 0xFFFFFFu);
    AddColorObject(0, kGreen, 4, 0);
    Compose();
    EXPECT_EQ(Rgb(549, 162), kGreen & 0xFFFFFFu);
    EXPECT_EQ(DrawsOf(DrawRainBack), 1);
    EXPECT_EQ(DrawsOf(DrawRainFront), 0);
}

TEST_F(WeatherDraw, AFlakeIsItsTextureSquareAtItsPlace) {
    LoadSnow("snow.epa");
    SetSnowParam(5, 1);
    Reseed();
    StartSnow(0);
    for (int frame = 0; frame < 20; ++frame) UpdateSnow();
    const SnowFlake& f = Snow().flakes[0];
    ASSERT_EQ(f.left, 420);
    ASSERT_EQ(f.top, 181);
    ASSERT_EQ(f.quad_size, 9.0f);
    ASSERT_EQ(f.alpha, 255);
    Compose();
    for (int y = 181; y < 190; ++y) {
        for (int x = 420; x < 429; ++x) ASSERT_EQ(graphics_.Pixel(x, y), kFlake) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{419, 185}, {429, 185}, {424, 180}, {424, 190}}) {
        EXPECT_EQ(Rgb(x, y), 0u) << x << "," << y;
    }
    EXPECT_EQ(DrawsOf(DrawSnowBack), 1);
    EXPECT_EQ(DrawsOf(DrawSnowFront), 0);
}

TEST_F(WeatherDraw, APetalShowsItsDesignsCellForItsFrameTurnedAboutItsCentre) {
    LoadSakura("sakura.epa");
    ASSERT_NE(Sakura().texture, nullptr);
    SetSakuraParam(5, 1);
    SetSakuraParam(4, 60);
    SetSakuraParam(8, 10);
    Reseed();
    StartSakura(100);
    const SakuraPetal& p = Sakura().petals[0];
    for (int frame = 0; frame < 10; ++frame) UpdateSakura();
    // Design 3 (second sheet, rows 2 and 3), frame 5: row 3, column 1.
    ASSERT_EQ(p.design, 3);
    ASSERT_EQ(p.frame, 5);
    ASSERT_EQ(p.left, 439);
    ASSERT_EQ(p.top, 232);
    ASSERT_EQ(p.quad_size, 19.0f);
    Compose();
    EXPECT_EQ(graphics_.Pixel(448, 241), CellColour(1, 3, 1));
    EXPECT_EQ(Rgb(448, 228), 0u);
    // Turned clockwise on the screen by 0.063 radians: of the upright square's top row the
    // left end is still covered, the right end no longer, and its top-left pixel neither.
    EXPECT_NE(Rgb(441, 232), 0u);
    EXPECT_EQ(Rgb(457, 232), 0u);
    EXPECT_EQ(Rgb(439, 232), 0u);
}

TEST_F(WeatherDraw, ASheetOfOneTileDrawsOnlyTheDesignsItHoldsAndAMissingOneNothing) {
    struct Case {
        const char* sheet;
        bool all_designs;
    };
    for (const Case& c :
         {Case{"sakura.epa", true}, Case{"sakura_one.epa", false}, Case{"no_such_sheet", false}}) {
        SCOPED_TRACE(c.sheet);
        SetSakuraParam(9, 48);
        LoadSakura(c.sheet);
        if (!Sakura().texture) {
            EXPECT_EQ(Sakura().size, 48) << "keeps its size";
        }
        SetSakuraParam(9, 64);
        StartSakura(0);
        for (int frame = 0; frame < 400; ++frame) UpdateSakura();
        int32_t shown[2] = {}, first_sheet[2] = {};
        for (const SakuraPetal& p : Sakura().petals) {
            if (!p.alive || !p.visible) continue;
            ++shown[p.layer];
            if (p.design < 2) ++first_sheet[p.layer];
        }
        ASSERT_GT(shown[0] + shown[1], 20) << "the petals move without a texture too";
        const int32_t back = DrawsOf(DrawSakuraBack), front = DrawsOf(DrawSakuraFront);
        if (!Sakura().texture) {
            EXPECT_EQ(back + front, 0);
        } else {
            EXPECT_EQ(back, c.all_designs ? shown[0] : first_sheet[0]);
            EXPECT_EQ(front, c.all_designs ? shown[1] : first_sheet[1]);
        }
        ClearSakura();
        EXPECT_EQ(Sakura().texture, nullptr);
    }
}

TEST_F(WeatherDraw, RunningWeatherKeepsTheFramesComingAndStoppedWeatherLetsThemRest) {
    Reseed();
    InitRain();
    SetRainParam(5, 1);
    StartRain(0);
    EXPECT_TRUE(IsWeatherRunning());
    const RainDrop& d = Rain().drops[0];
    for (int frame = 0; frame < 3; ++frame) DrawFrame();
    // Each drawn frame moved the drop: y = -886.6 + 3 x 40.03 (the trace's third frame).
    EXPECT_EQ(d.y, -766.5020141601562f);

    StopRain();
    EXPECT_FALSE(IsWeatherRunning());
    DrawFrame();
    std::vector<DeviceCall> log;
    g_pD3DDevice->SetCallLogForTesting(&log);
    DrawFrame();
    g_pD3DDevice->SetCallLogForTesting(nullptr);
    EXPECT_TRUE(log.empty()) << "the still frame is kept";
    EXPECT_EQ(d.y, -766.5020141601562f);
}

TEST(WeatherSoftware, TheSoftwareRendererNeitherMovesNorDrawsTheWeather) {
    testsupport::SoftGraphics graphics;
    graphics.WriteImage("snow.epa", 32, 32, kFlake);
    ASSERT_TRUE(graphics.Start());
    InstallWeatherHooks();
    AddColorObject(0, kBlack, 1, 0);
    InitRain();
    StartRain(100);
    LoadSnow("snow.epa");
    StartSnow(0);
    const std::vector<uint8_t> rain(reinterpret_cast<const uint8_t*>(&Rain()),
                                    reinterpret_cast<const uint8_t*>(&Rain() + 1));
    for (int frame = 0; frame < 3; ++frame) DrawFrame();
    EXPECT_TRUE(std::equal(rain.begin(), rain.end(), reinterpret_cast<const uint8_t*>(&Rain())));
    EXPECT_EQ(Snow().active_count, 0);
    for (int y = 0; y < 600; y += 7) {
        for (int x = 0; x < 800; x += 7) ASSERT_EQ(graphics.Pixel(x, y) & 0xFFFFFFu, 0u);
    }
    // The operations still work and keep their state.
    StopRain();
    EXPECT_FALSE(Rain().running);
    ClearAllWeather();
    EXPECT_EQ(Snow().texture, nullptr);
    EXPECT_FALSE(IsWeatherRunning());
}

}  // namespace
