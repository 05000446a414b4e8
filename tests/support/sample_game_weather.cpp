#include "support/sample_game_weather.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "support/image_store_folder.h"
#include "support/sample_game_graphics.h"
#include "support/sample_game_scenario.h"

namespace testsupport {
namespace {

constexpr uint32_t kLoadSprite = 0x04000004;
constexpr uint32_t kDeleteSprite = 0x04000102;
constexpr uint32_t kEffectSequence = 0x04020005;
constexpr uint32_t kStopWeather = 0x04020101;
constexpr uint32_t kSakura = 0x04020305;
constexpr uint32_t kRainWithEverySetting = 0x04020408;
constexpr uint32_t kShowSprite = 0x04000E03;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kCompareEqual = 0x02010003;
// Counts this run's clicks (bank 1 starts at 0 in every run), and a scratch word.
constexpr uint32_t kClicksThisRun = 70;

constexpr int32_t kSkyId = 150;
constexpr int32_t kGroundId = 151;
// The skies take the place of the sample's background (hidden meanwhile), behind its figures
// and the far weather; the ground stands in front of everything the weather falls through.
constexpr int32_t kSkyLayer = 3;
constexpr int32_t kGroundLayer = 9;

constexpr const char* kNightSky = "wx_night";
constexpr const char* kDuskSky = "wx_dusk";
// The night sky's colours at its top and bottom rows, shaded evenly between.
constexpr uint32_t kNightSkyTop = 0xFF081028u, kNightSkyBottom = 0xFF24345Cu;
constexpr const char* kGround = "wx_ground";

// Snow pattern 5: 256 flakes sinking 12 a frame, seen straight on, fading in over 600 ms
// (the volume filled beforehand).
constexpr int32_t kSnowPattern = 5, kSnowFadeInMs = 600;
// Rain with the snow: 1,500 drops seen straight on, falling straight down within ten degrees at
// 40 a frame, the volume filled beforehand (60 frames run at once).
constexpr int32_t kRainTilt = 0, kRainDrops = 1500, kRainDownward = 0, kRainSpread = 100;
constexpr int32_t kRainDelay = 0, kRainSpeed = 400, kRainEighth = 0, kRainWarmUp = 60;
// Petals: the first sheet, 64 pixels, 6 a frame, all 256; the back priorities shake from side
// to side (direction code 2) by 6 pixels.
constexpr int32_t kPetalKind = 1, kPetalSize = 64, kPetalSpeed = 60, kPetalCount = 256;
constexpr int32_t kShakeBack = 5, kShakeSideways = 2, kShakeAmplitude = 6;

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    auto channel = [&](int shift) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        return uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Row y of a sky from one colour at the top to another at the bottom.
uint32_t SkyAt(uint32_t top, uint32_t bottom, uint32_t y) {
    return Mix(top, bottom, y / 599.0);
}

std::vector<uint8_t> Sky(uint32_t top, uint32_t bottom) {
    return EpOfPixels(800, 600, [=](uint32_t, uint32_t y) { return SkyAt(top, bottom, y); });
}

// Snow-covered ground with a darker band at its top edge.
std::vector<uint8_t> Ground() {
    return EpOfPixels(800, 600 - kSampleGroundTop, [](uint32_t x, uint32_t y) {
        if (y < 4) return 0xFF506070u;
        return ((x / 16 + y / 8) % 2) ? 0xFFE8ECF4u : 0xFFD8DEEAu;
    });
}

// A flake: white, opaque in the middle and fading to nothing at its edge.
std::vector<uint8_t> Flake() {
    return EpOfPixels(32, 32, [](uint32_t x, uint32_t y) {
        const double d = std::hypot(x - 15.5, y - 15.5) / 15.5;
        const uint32_t a = uint32_t(std::lround(std::clamp(1.0 - d, 0.0, 1.0) * 255));
        return a << 24 | kSampleFlakeColour;
    });
}

// The petal sheet: two tiles of 4 x 4 cells of 64 pixels. A cell holds a petal (an ellipse
// pointed at one end) of its design's shade, turned a little further in each frame and
// narrowing and widening, so that it seems to flutter.
std::vector<uint8_t> PetalSheet() {
    return EpOfPixels(512, 256, [](uint32_t x, uint32_t y) {
        const uint32_t sheet = x / 256, column = x % 256 / 64, row = y / 64;
        const uint32_t design = sheet * 2 + row / 2;
        const uint32_t frame = (row % 2) * 4 + column;
        const double turn = frame * 3.14159265 / 8;
        const double width = 0.35 + 0.25 * std::fabs(std::cos(frame * 3.14159265 / 4));
        const double cx = x % 64 - 31.5, cy = y % 64 - 31.5;
        const double u = (cx * std::cos(turn) + cy * std::sin(turn)) / 28;
        const double v = (-cx * std::sin(turn) + cy * std::cos(turn)) / 28;
        const double r = u * u + (v / width) * (v / width) * (1 + 0.6 * u);
        if (r > 1.0) return 0u;
        const uint32_t shades[4] = {kSamplePetalColour, 0xFFA0C4, 0xFF80AC, 0xFFB0CC};
        const uint32_t alpha = r > 0.85 ? uint32_t((1.0 - r) / 0.15 * 255) : 255;
        return alpha << 24 | (Mix(shades[design], 0xFFFFFF, 0.3 * (1 - r)) & 0xFFFFFFu);
    });
}

void WriteDefinition(const std::filesystem::path& graph, const char* name, int32_t layer,
                     int32_t y) {
    const std::string def = "src = " + std::string(name) +
                            "_pic.epa\r\ntype = " + std::to_string(layer) +
                            "\r\nxpos = 0\r\nypos = " + std::to_string(y) + "\r\n";
    WriteBytes(graph / (std::string(name) + ".def"), def);
}

}  // namespace

void AppendWeatherSection(SampleScenario& s) {
    const uint32_t night = s.files.Add(kNightSky);
    const uint32_t dusk = s.files.Add(kDuskSky);
    const uint32_t ground = s.files.Add(kGround);
    const uint32_t clicks = GameVar(kClicksThisRun);
    const uint32_t which = GameVar(kClicksThisRun + 1);
    auto at_click = [&](int32_t n, const std::string& otherwise) {
        s.routines.Emit(kMove, {which, clicks})
            .Emit(kCompareEqual, {which, Imm(n)})
            .IfNot(which, otherwise);
    };
    s.routines.Label("wx_after_click").Emit(kAdd, {clicks, Imm(1)});
    at_click(kSampleSnowClick, "wx_not_snow");
    s.routines.Emit(kShowSprite, {Imm(kSampleBackgroundId), Imm(0)})
        .Emit(kLoadSprite, {Imm(kSkyId), night, Imm(-1)})
        .Emit(kLoadSprite, {Imm(kGroundId), ground, Imm(-1)})
        .Emit(kEffectSequence, {Imm(3), Imm(kSnowPattern), Imm(0), Imm(kSnowFadeInMs)})
        .Emit(kRainWithEverySetting,
              {Imm(kRainTilt), Imm(kRainDrops), Imm(kRainDownward), Imm(kRainSpread),
               Imm(kRainDelay), Imm(kRainSpeed), Imm(kRainEighth), Imm(kRainWarmUp)})
        .Return()
        .Label("wx_not_snow");
    at_click(kSamplePetalClick, "wx_not_petals");
    s.routines.Emit(kStopWeather)
        .Emit(kLoadSprite, {Imm(kSkyId), dusk, Imm(-1)})
        .Emit(kSakura, {Imm(kPetalKind), Imm(kPetalSize), Imm(kPetalSpeed), Imm(kPetalCount)})
        .Emit(kEffectSequence,
              {Imm(kShakeBack), Imm(kShakeSideways), Imm(kShakeAmplitude), Imm(1000)})
        .Return()
        .Label("wx_not_petals");
    at_click(kSampleWeatherStopClick, "wx_done");
    s.routines.Emit(kStopWeather)
        .Emit(kDeleteSprite, {Imm(kSkyId)})
        .Emit(kDeleteSprite, {Imm(kGroundId)})
        .Emit(kShowSprite, {Imm(kSampleBackgroundId), Imm(1)})
        .Label("wx_done")
        .Return();
    s.after_click.push_back("wx_after_click");
}

uint32_t SampleNightSkyAt(int32_t y) {
    return SkyAt(kNightSkyTop, kNightSkyBottom, uint32_t(y));
}

void WriteSampleWeather(const std::filesystem::path& program_folder) {
    const std::filesystem::path graph = program_folder / "graph";
    std::filesystem::create_directories(graph);
    WriteBytes(graph / (std::string(kNightSky) + "_pic.epa"), Sky(kNightSkyTop, kNightSkyBottom));
    WriteBytes(graph / (std::string(kDuskSky) + "_pic.epa"), Sky(0xFF402860u, 0xFFE8A070u));
    WriteBytes(graph / (std::string(kGround) + "_pic.epa"), Ground());
    WriteDefinition(graph, kNightSky, kSkyLayer, 0);
    WriteDefinition(graph, kDuskSky, kSkyLayer, 0);
    WriteDefinition(graph, kGround, kGroundLayer, kSampleGroundTop);
    // The names the weather commands load.
    WriteBytes(graph / "snow.epa", Flake());
    WriteBytes(graph / "sakura.epa", PetalSheet());
}

}  // namespace testsupport
