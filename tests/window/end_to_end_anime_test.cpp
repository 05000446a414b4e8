// The sample game's animated sprite in the real program (see end_to_end_anime.sh): while its
// program runs, the window shows the rest of the scene unchanged and the sprite somewhere along
// its path; once the program has ended, the sprite rests where it was made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_anime.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// Where the sprite can be while its program runs: its move, and its growth about the middle
// of its bottom edge.
bool OnThePath(size_t pixel) {
    const size_t x = pixel % 800, y = pixel / 800;
    return x >= 60 && x < 360 && y < 140;
}

// Where it rests: its 64 x 64 picture where its definition puts it.
constexpr int kStarEdge = 64;
bool AtRest(size_t pixel) {
    const int x = int(pixel % 800) - kSampleAnimeX, y = int(pixel / 800) - kSampleAnimeY;
    return x >= 0 && x < kStarEdge && y >= 0 && y < kStarEdge;
}

// Pixels that differ between a picture and the settled one, on and off the sprite's path.
struct Differences {
    size_t on_path = 0, elsewhere = 0;
};

Differences Compare(const std::vector<uint8_t>& shot, const std::vector<uint8_t>& settled) {
    Differences d;
    for (size_t i = 0; i < 800u * 600u; ++i) {
        if (ShotPixel(shot, i) == ShotPixel(settled, i)) continue;
        ++(OnThePath(i) ? d.on_path : d.elsewhere);
    }
    return d;
}

TEST(EndToEndAnime, TheSpritePlaysItsProgramInTheWindow) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    const int status = RunOnSampleGame("end_to_end_anime.sh", folders,
                                       {out.string(), std::to_string(kSampleAnimeX),
                                        std::to_string(kSampleAnimeY), std::to_string(kStarEdge)});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    const std::vector<uint8_t> first = ReadHostFile(out / "first.rgb");
    const std::vector<uint8_t> settled = ReadHostFile(out / "settled.rgb");
    ASSERT_EQ(first.size(), 800u * 600u * 3u);
    ASSERT_EQ(settled.size(), 800u * 600u * 3u);
    // Once the program is over, the picture differs from the one without the sprite only where
    // the sprite rests.
    size_t at_rest = 0, elsewhere = 0;
    for (size_t i = 0; i < 800u * 600u; ++i) {
        if (ShotPixel(first, i) != ShotPixel(settled, i)) ++(AtRest(i) ? at_rest : elsewhere);
    }
    EXPECT_GT(at_rest, 1000u);
    EXPECT_EQ(elsewhere, 0u);
    // Some picture taken while the program ran shows the rest of the scene as it settled and
    // the sprite elsewhere on its path, or changed.
    int moving = 0;
    for (int n = 0; fs::exists(out / ("early_" + std::to_string(n) + ".rgb")); ++n) {
        const std::vector<uint8_t> shot =
            ReadHostFile(out / ("early_" + std::to_string(n) + ".rgb"));
        if (shot.size() != settled.size()) continue;
        const Differences d = Compare(shot, settled);
        if (d.elsewhere == 0 && d.on_path > 0) ++moving;
    }
    EXPECT_GT(moving, 0);
}

}  // namespace
