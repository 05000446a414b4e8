// The sample game's particles in the real program (see end_to_end_particles.sh), on the
// Direct3D renderer: the Left key's shower of sparks falls about the middle of the screen and
// moves from frame to frame; the camera's pan by a timeline takes it to the left, where it
// goes on moving; a game saved then and loaded in a new run (which started without sparks)
// shows the shower running on the left again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_particles.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr size_t kPixels = 800u * 600u;

bool SparkColoured(uint32_t rgb) {
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return g > 230 && r < 100 && b > 170;
}

// Spark-coloured pixels above the message window between two columns (the right one
// excluded).
size_t SparksBetween(const std::vector<uint8_t>& shot, int32_t left, int32_t right) {
    size_t n = 0;
    for (int32_t y = kSampleSparksTop; y < kSampleSparksBottom; ++y) {
        for (int32_t x = left; x < right; ++x)
            n += SparkColoured(ShotPixel(shot, size_t(y) * 800 + x));
    }
    return n;
}

// Pixels above the message window that differ between two pictures.
size_t MovedBetween(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = size_t(kSampleSparksTop) * 800; i < size_t(kSampleSparksBottom) * 800; ++i) {
        n += ShotPixel(a, i) != ShotPixel(b, i);
    }
    return n;
}

TEST(EndToEndParticles, TheShowerFallsIsPannedByItsCameraAndRunsOnAfterALoad) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    const int status = RunOnSampleGame("end_to_end_particles.sh", folders, {out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    auto read = [&](const std::string& name) {
        std::vector<uint8_t> shot = ReadHostFile(out / (name + ".rgb"));
        EXPECT_EQ(shot.size(), kPixels * 3) << name;
        shot.resize(kPixels * 3);
        return shot;
    };
    EXPECT_EQ(SparksBetween(read("before"), 0, 800), 0u) << "no sparks before the Left key";
    EXPECT_EQ(SparksBetween(read("started"), 0, 800), 0u) << "none at the start of a run";

    struct Scene {
        const char* name;
        int32_t left, right;  // where sparks are seen
        bool panned;          // none right of where the panned shower keeps
    } scenes[] = {
        {"shower", kSampleSparksLeft, kSampleSparksRight, false},
        {"panned", 0, kSamplePannedRight, true},
        {"loaded", 0, kSamplePannedRight, true},
    };
    for (const Scene& scene : scenes) {
        std::vector<std::vector<uint8_t>> frames;
        for (int n = 0; n < 4; ++n)
            frames.push_back(read(std::string(scene.name) + "_" + std::to_string(n)));
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(std::string(scene.name) + " " + std::to_string(n));
            EXPECT_GE(SparksBetween(frames[n], scene.left, scene.right), 30u);
            if (scene.panned) {
                EXPECT_EQ(SparksBetween(frames[n], kSamplePannedRight, 800), 0u);
            }
            if (n > 0) {
                EXPECT_GT(MovedBetween(frames[n - 1], frames[n]), 50u) << "the sparks move";
            }
        }
    }
}

}  // namespace
