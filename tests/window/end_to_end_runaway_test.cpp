// A scenario that loops without a wait, in the real program (see end_to_end_runaway.sh): the
// player can still quit through the quit question.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/scenario_assembler.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(EndToEndRunaway, AScenarioThatNeverWaitsStillEndsThroughTheQuitQuestion) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    // The sample game's files, with a scenario that is nothing but a jump to itself.
    WriteSampleGame(folders.ProgramFolder());
    ScenarioAssembler code;
    code.Label("again").Jump("again");
    WriteBytes(folders.ProgramFolder() / "scenario.dat", code.Build());
    const int status = RunOnSampleGame("end_to_end_runaway.sh", folders, {});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    EXPECT_EQ(status, 0);
}

}  // namespace
