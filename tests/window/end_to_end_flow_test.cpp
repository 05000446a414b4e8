// The sample game's scenario in the real program (see end_to_end_flow.sh): what it leaves in
// syssave.dat after two runs shows that it ran, that its close handler ran on quitting, and
// that the second start read back what the first one saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_graphics.h"
#include "support/sample_game_scenario.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(EndToEndFlow, TheScenarioRunsAndASecondStartReadsBackWhatTheFirstSaved) {
    const fs::path engine = EngineExecutable();
    ASSERT_TRUE(fs::exists(engine)) << engine;
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const int status = RunOnSampleGame("end_to_end_flow.sh", folders, {"2"});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // Without Install.ini the save folder is the program folder's save folder, made at start.
    const std::vector<uint8_t> plain = SavedSystemData(folders);
    ASSERT_FALSE(plain.empty()) << "no syssave.dat that unscrambles";
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 16), "MVSYSDAT_Rev1.00");
    EXPECT_EQ(SystemVariable(plain, kSampleVarFlowRan), kSampleFlowMark);
    EXPECT_EQ(SystemVariable(plain, kSampleVarCloseHandler), kSampleCloseMark);
    EXPECT_EQ(SystemVariable(plain, kSampleVarStarts), 2);
    EXPECT_EQ(SystemVariable(plain, kSampleVarClicks), 2);
    EXPECT_EQ(SystemVariable(plain, kSampleVarRightClicks), 2);
    // The second start found the settings the first one changed.
    EXPECT_EQ(SystemVariable(plain, kSampleVarBgmVolumeAtStart), kSampleBgmVolume);
    const size_t settings = SettingsBlockAt(plain);
    EXPECT_EQ(WordAt(plain, settings + 112), kSampleBgmVolume);
    EXPECT_EQ(WordAt(plain, settings + 56), kSampleTextSpeed);
}

}  // namespace
