// The full-screen round trip in the real program (see end_to_end_fullscreen.sh): on the
// Direct3D renderer, Alt+Enter, also held past the keyboard's repeat delay, covers the screen
// once with the picture scaled, aspect kept, and brings the 800 x 600 window back where it was;
// a switch made while the window lacks the focus as well, leaving nothing behind at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/sample_game_graphics.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(EndToEndFullScreen, AltEnterCoversTheScreenAndBringsTheWindowBack) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    const int status = RunOnSampleGame("end_to_end_fullscreen.sh", folders, {out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // The 800 x 600 frame fills the 1024 x 768 screen (the same 4:3 shape): the screen shows
    // the frame enlarged, each screen pixel close to the frame pixel it comes from.
    const std::vector<uint8_t> screen = ReadHostFile(out / "full.rgb");
    ASSERT_EQ(screen.size(), 1024u * 768u * 3u);
    MapDrivesTo(folders);
    const std::vector<uint32_t> frame = ComposeSampleFrame(folders.ProgramFolder(), false, true);
    ASSERT_EQ(frame.size(), 800u * 600u);
    int far = 0;
    for (int y = 4; y < 768; y += 37) {
        for (int x = 4; x < 1024; x += 41) {
            const uint32_t f = frame[(y * 600 / 768) * 800 + x * 800 / 1024];
            far += ChannelsApart(ShotPixel(screen, size_t(y) * 1024 + x), f, 48);
        }
    }
    EXPECT_LT(far, 20) << "the screen does not show the scaled frame";
}

}  // namespace
