// The sample game's scene changes in the real program (see end_to_end_transitions.sh), on the
// software renderer and on the Direct3D renderer: a picture taken in the middle of each change
// differs from the pictures before and after it (and the spiral's and the wipe's show parts of
// both), the picture each scene settles on is, pixel for pixel, the frame this process's
// renderer of the same kind composes of it (the wipe's also after a click cut it short), and
// the way back through black ends on the story's scene as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sample_game_scenes.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// A composed frame as the script's pictures are: R, G, B bytes.
void WriteRgb(const fs::path& path, const std::vector<uint32_t>& frame) {
    std::vector<char> bytes;
    for (uint32_t pixel : frame) {
        bytes.push_back(char(pixel >> 16));
        bytes.push_back(char(pixel >> 8));
        bytes.push_back(char(pixel));
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Pixels of a picture that lie within a few levels of another's.
size_t NearPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != 800u * 600u * 3u || b.size() != a.size()) return 0;
    size_t near = 0;
    for (size_t i = 0; i < 800u * 600u; ++i)
        near += ChannelsApart(ShotPixel(a, i), ShotPixel(b, i), 3) == 0;
    return near;
}

TEST(EndToEndTransitions, ScenesChangeThroughTheirTransitionsOnBothRenderers) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    MapDrivesTo(folders);
    std::vector<uint32_t> composed[2][2];  // [direct3d][second scene]
    for (const bool direct3d : {false, true}) {
        const std::string prefix = direct3d ? "d3d_" : "";
        for (const bool second : {false, true}) {
            composed[direct3d][second] = ComposeSampleSceneFrame(second, direct3d);
            ASSERT_EQ(composed[direct3d][second].size(), 800u * 600u);
            WriteRgb(out / (prefix + (second ? "second.rgb" : "first.rgb")),
                     composed[direct3d][second]);
        }
    }
    const int status = RunOnSampleGame("end_to_end_transitions.sh", folders, {out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    for (const bool direct3d : {false, true}) {
        const std::string prefix = direct3d ? "d3d_" : "";
        auto shot = [&](const char* name) { return ReadHostFile(out / (prefix + name + ".rgb")); };
        const std::vector<uint8_t> old_scene = shot("old"), first = shot("first"),
                                   second = shot("second");
        ASSERT_EQ(old_scene.size(), 800u * 600u * 3u) << prefix;

        const std::vector<uint8_t> spiral = shot("spiral_mid");
        EXPECT_NE(spiral, old_scene) << prefix;
        EXPECT_NE(spiral, first) << prefix;
        EXPECT_GE(NearPixels(spiral, first), 30000u) << prefix << "no block of the new scene";
        EXPECT_GE(NearPixels(spiral, old_scene), 30000u) << prefix << "no part of the old one";
        EXPECT_EQ(DifferingPixels(shot("spiral_end"), composed[direct3d][false]), 0u) << prefix;

        const std::vector<uint8_t> wipe = shot("wipe_mid");
        EXPECT_NE(wipe, first) << prefix;
        EXPECT_NE(wipe, second) << prefix;
        EXPECT_LE(NearPixels(wipe, first), 400000u) << prefix << "the wipe had not begun";
        EXPECT_LE(NearPixels(wipe, second), 400000u) << prefix << "the wipe was over";
        EXPECT_EQ(DifferingPixels(shot("wipe_end"), composed[direct3d][true]), 0u)
            << prefix << "a click cut the wipe short";

        const std::vector<uint8_t> back = shot("back_mid");
        EXPECT_NE(back, second) << prefix;
        EXPECT_NE(back, old_scene) << prefix;
        EXPECT_EQ(shot("back_end"), old_scene) << prefix << "the story's scene as it was";
    }
}

}  // namespace
