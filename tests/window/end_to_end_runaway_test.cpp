// Scenarios that keep the game thread busy without a wait, in the real program (see
// end_to_end_runaway.sh): the player can still quit through the quit question.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/scenario_assembler.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// The sample game's files with this scenario, run through the quit question: 0 when it ended
// cleanly, 77 when there is no X server here.
int RunAway(const ScenarioAssembler& code) {
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    WriteBytes(folders.ProgramFolder() / "scenario.dat", code.Build());
    return RunOnSampleGame("end_to_end_runaway.sh", folders, {});
}

TEST(EndToEndRunaway, AScenarioThatNeverWaitsStillEndsThroughTheQuitQuestion) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    // Nothing but a jump to itself.
    ScenarioAssembler code;
    code.Label("again").Jump("again");
    const int status = RunAway(code);
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    EXPECT_EQ(status, 0);
}

TEST(EndToEndRunaway, AParticleRunAheadOfAHugeCountStillEndsThroughTheQuitQuestion) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    // An emitter of 1024 particles started with a run-ahead of 134,217,727 frames (minutes of
    // work), then a halt.
    ScenarioAssembler code;
    code.Emit(0x0403000A, {Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0)})
        .Emit(0x0403010E, {Imm(1), 0, Imm(1024), Imm(0), Imm(300), Imm(0), Imm(800), Imm(600),
                           Imm(800), Imm(50), Imm(4000), Imm(1000), Imm(0)})
        .Emit(0x04030302, {Imm(0x07FFFFFF)})
        .Halt();
    const int status = RunAway(code);
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    EXPECT_EQ(status, 0);
}

}  // namespace
