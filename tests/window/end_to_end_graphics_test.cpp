// The sample game's pictures in the real program (see end_to_end_graphics.sh): the window shows,
// pixel for pixel, the frames the renderer in use composes of the same scene, before and after
// the click that changes one sprite: the Direct3D renderer the program takes by itself, and the
// software renderer the command line asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_graphics.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// Compares a picture of the window (R, G, B bytes) with a composed frame (0xAARRGGBB).
void ExpectSamePicture(const std::vector<uint8_t>& shot, const std::vector<uint32_t>& frame,
                       const char* what) {
    ASSERT_EQ(frame.size(), 800u * 600u) << what;
    ASSERT_EQ(shot.size(), 800u * 600u * 3u) << what;
    size_t first = 0;
    EXPECT_EQ(DifferingPixels(shot, frame, &first), 0u)
        << what << ": first at (" << first % 800 << ", " << first / 800 << ")";
}

TEST(EndToEndGraphics, TheWindowShowsTheFramesTheRendererComposes) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    struct Renderer {
        const char* name;
        std::vector<std::string> switches;
        bool direct3d;
    } renderers[] = {{"Direct3D", {}, true}, {"software", {"/B"}, false}};
    for (const Renderer& r : renderers) {
        TempFolders folders;
        WriteSampleGame(folders.ProgramFolder());
        const fs::path out = MakePicturesFolder(folders);
        std::vector<std::string> rest{out.string()};
        rest.insert(rest.end(), r.switches.begin(), r.switches.end());
        const int status = RunOnSampleGame("end_to_end_graphics.sh", folders, rest);
        if (status == 77) GTEST_SKIP() << "no X server or X tools here";
        ASSERT_EQ(status, 0) << r.name;

        MapDrivesTo(folders);
        const std::string before = std::string(r.name) + ", before the click";
        const std::string after = std::string(r.name) + ", after the click";
        ExpectSamePicture(ReadHostFile(out / "before.rgb"),
                          ComposeSampleFrame(folders.ProgramFolder(), false, r.direct3d),
                          before.c_str());
        ExpectSamePicture(ReadHostFile(out / "after.rgb"),
                          ComposeSampleFrame(folders.ProgramFolder(), true, r.direct3d),
                          after.c_str());
    }
}

}  // namespace
