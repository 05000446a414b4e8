// The sample game's weather in the real program (see end_to_end_weather.sh), on the Direct3D
// renderer: while the snow and the rain fall, and while the petals blow and the scene behind them
// shakes, pictures of successive frames differ above the ground and nowhere else, with flakes
// (white), the rain's streaks and petals (pink) to be seen in the sky; after the stop command the
// picture stands still and is again the scene from before the weather (but for what the shake's
// sub-pixel steps may leave in the last bit of a colour).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_weather.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr size_t kPixels = 800u * 600u;
constexpr size_t kGroundStart = size_t(kSampleGroundTop) * 800u;

struct Difference {
    size_t above_ground = 0;
    size_t on_ground = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i < kPixels; ++i) {
        if (ShotPixel(a, i) == ShotPixel(b, i)) continue;
        ++(i < kGroundStart ? d.above_ground : d.on_ground);
    }
    return d;
}

// Pixels of the sky that look like a flake or a petal and did not before the weather.
size_t SkyPixelsLike(const std::vector<uint8_t>& shot, const std::vector<uint8_t>& before,
                     bool (*like)(uint32_t rgb)) {
    size_t n = 0;
    for (size_t i = 0; i < kGroundStart; ++i) {
        n += like(ShotPixel(shot, i)) && !like(ShotPixel(before, i)) ? 1 : 0;
    }
    return n;
}

bool Whitish(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) > 200;
}

bool Pinkish(uint32_t rgb) {
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r > 220 && r - g > 50 && b > g && b > 140;
}

// Whether the pixel at (x, y) is lighter than the night sky there by a streak's grey.
bool LitAboveNightSky(const std::vector<uint8_t>& shot, size_t x, size_t y) {
    const uint32_t rgb = ShotPixel(shot, y * 800 + x), sky = SampleNightSkyAt(int32_t(y));
    for (int shift : {16, 8, 0}) {
        if ((rgb >> shift & 0xFF) < (sky >> shift & 0xFF) + 24) return false;
    }
    return true;
}

// Pixels above the ground that lie in a rain streak: lit along twelve rows and unlit three
// columns to either side, and other in the picture of another frame (a streak runs from where
// its drop was a frame earlier to where it is). A flake as tall is as wide; a thin edge of the
// scene's pictures stays where it is.
size_t RainStreakPixels(const std::vector<uint8_t>& shot, const std::vector<uint8_t>& other) {
    constexpr size_t kRun = 12, kSide = 3;
    size_t n = 0;
    for (size_t y = 0; y + kRun <= size_t(kSampleGroundTop); ++y) {
        for (size_t x = kSide; x + kSide < 800; ++x) {
            bool run = true;
            for (size_t k = 0; k < kRun && run; ++k) run = LitAboveNightSky(shot, x, y + k);
            const size_t middle = y + kRun / 2;
            n += run && !LitAboveNightSky(shot, x - kSide, middle) &&
                 !LitAboveNightSky(shot, x + kSide, middle) &&
                 ShotPixel(shot, middle * 800 + x) != ShotPixel(other, middle * 800 + x);
        }
    }
    return n;
}

TEST(EndToEndWeather, SnowRainAndPetalsMoveAboveTheGroundOnlyAndStopOnTheirCommand) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    const int status = RunOnSampleGame("end_to_end_weather.sh", folders, {out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    auto read = [&](const std::string& name) {
        std::vector<uint8_t> shot = ReadHostFile(out / (name + ".rgb"));
        EXPECT_EQ(shot.size(), kPixels * 3) << name;
        shot.resize(kPixels * 3);
        return shot;
    };
    const std::vector<uint8_t> before = read("before");
    std::vector<uint8_t> ground;
    for (const char* scene : {"snow", "petals"}) {
        std::vector<std::vector<uint8_t>> frames;
        for (int n = 0; n < 4; ++n)
            frames.push_back(read(std::string(scene) + "_" + std::to_string(n)));
        for (int n = 1; n < 4; ++n) {
            SCOPED_TRACE(std::string(scene) + " " + std::to_string(n));
            const Difference d = Compare(frames[n - 1], frames[n]);
            EXPECT_GT(d.above_ground, 100u) << "the weather moves";
            EXPECT_EQ(d.on_ground, 0u) << "nothing moves in front of the ground";
        }
        const bool snow = std::string(scene) == "snow";
        EXPECT_GE(SkyPixelsLike(frames[0], before, snow ? Whitish : Pinkish), 50u) << scene;
        if (snow) {
            for (int n = 0; n < 4; ++n) {
                EXPECT_GE(RainStreakPixels(frames[n], frames[(n + 1) % 4]), 20u) << "rain " << n;
            }
        }
        // The same ground in both scenes.
        if (ground.empty()) {
            ground = frames[0];
        } else {
            EXPECT_EQ(Compare(ground, frames[0]).on_ground, 0u);
        }
    }

    const std::vector<uint8_t> after = read("after");
    EXPECT_EQ(Compare(after, read("after_later")).above_ground, 0u) << "the weather has stopped";
    size_t apart = 0, first = 0;
    for (size_t i = 0; i < kPixels; ++i) {
        if (ChannelsApart(ShotPixel(after, i), ShotPixel(before, i), 2) && apart++ == 0) first = i;
    }
    EXPECT_EQ(apart, 0u) << "first at (" << first % 800 << ", " << first / 800 << ")";
    EXPECT_EQ(SkyPixelsLike(after, before, Pinkish), 0u);
    EXPECT_EQ(SkyPixelsLike(after, before, Whitish), 0u);
}

}  // namespace
