// The sample game's question in the real program (see end_to_end_controls.sh): the line clicked
// where it stands on the screen takes its branch, whose picture then shows in the window, and
// the settings slider dragged to the middle leaves the music volume at 5000 in syssave.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/sample_game_controls.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(EndToEndControls, AClickedChoiceTakesItsBranchAndTheSliderSetsTheMusicVolume) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    const int status = RunOnSampleGame("end_to_end_controls.sh", folders, {out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // The second branch's picture fills its square (the software renderer's blend may take a
    // step or two off each channel of an opaque picture).
    const std::vector<uint8_t> shot = ReadHostFile(out / "branch.rgb");
    ASSERT_EQ(shot.size(), 800u * 600u * 3u);
    size_t differing = 0;
    for (int32_t y = kSampleBranchY; y < kSampleBranchY + kSampleBranchSize; ++y) {
        for (int32_t x = kSampleBranchX; x < kSampleBranchX + kSampleBranchSize; ++x) {
            const uint32_t pixel = ShotPixel(shot, size_t(y) * 800 + size_t(x));
            if (ChannelsApart(pixel, kSampleSecondBranchColour, 3) > 0) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);

    const std::vector<uint8_t> plain = SavedSystemData(folders);
    ASSERT_FALSE(plain.empty()) << "no syssave.dat that unscrambles";
    EXPECT_EQ(SystemVariable(plain, kSampleVarBranch), 2);
    EXPECT_EQ(WordAt(plain, SettingsBlockAt(plain) + 112), 5000);  // the music volume
}

}  // namespace
