// The engine's processes in the real program (see end_to_end_launch.sh and
// end_to_end_killed_box.sh): a follow-up started at once comes up after the run that started
// it, a killed write's leftover goes at the next start, and a box does not outlive the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scenario_assembler.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr uint32_t kSetSystemVar = 0x01000C03;
constexpr uint32_t kClickWait = 0x01000602;
constexpr uint32_t kLaunch = 0x01001A04;
constexpr uint32_t kVarStarted = 10;   // 1 once the first run has started its follow-up
constexpr uint32_t kVarFollowUp = 11;  // kFollowUpMark once a later run has begun
constexpr int32_t kFollowUpMark = 4321;

// The sample game with a scenario of its own: its first run starts the engine again at once
// (the follow-up names the game's GAME.ini) and ends; a later run marks that it ran and waits
// for clicks.
void WriteLaunchingGame(const fs::path& program_folder) {
    WriteSampleGame(program_folder);
    FileNameTableWriter files;
    const uint32_t game_ini = files.Add("GAME.ini");
    ScenarioAssembler code;
    code.IfNot(SystemVar(kVarStarted), "first_run")
        .Emit(kSetSystemVar, {Imm(kVarFollowUp), Imm(kFollowUpMark)})
        .Label("loop")
        .Emit(kClickWait, {Imm(0)})
        .Jump("loop")
        .Label("first_run")
        .Emit(kSetSystemVar, {Imm(kVarStarted), Imm(1)})
        .Emit(kLaunch, {game_ini, Imm(0), Imm(1)})
        .End();
    WriteBytes(program_folder / "scenario.dat", code.Build());
    WriteBytes(program_folder / "filename.dat", files.Build());
    WriteBytes(program_folder / "textdata.dat", TextDataWriter().BuildPlain());
}

TEST(EndToEndProcesses, AFollowUpStartedAtOnceComesUpWhenTheRunThatStartedItEnds) {
    TempFolders folders;
    WriteLaunchingGame(folders.ProgramFolder());
    const int status = RunEndToEndScript(
        "end_to_end_launch.sh",
        {EngineExecutable().string(), folders.ProgramFolder().string(), kSampleGameTitleUtf8});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> plain = SavedSystemData(folders);
    ASSERT_FALSE(plain.empty()) << "no syssave.dat that unscrambles";
    EXPECT_EQ(SystemVariable(plain, kVarStarted), 1);
    EXPECT_EQ(SystemVariable(plain, kVarFollowUp), kFollowUpMark);
}

TEST(EndToEndProcesses, ABoxEndsWithTheEngineWhenTheEngineIsKilled) {
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const int status = RunOnSampleGame("end_to_end_killed_box.sh", folders, {});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    EXPECT_EQ(status, 0);
}

}  // namespace
