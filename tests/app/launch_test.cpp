/*
 * Checks how the engine starts other processes, through a recording spawner that keeps each
 * attempt and each started argument list. It covers the run-on-exit request that relaunches the
 * engine with a program file and a flag, the folder browser, the volume control fallback, and the
 * real spawner with its child reaping. The fixture maps drive letters to temporary folders,
 * installs the spawner, fixes the engine's own path and clears any leftover request.
 */
#include "app/launch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/clock.h"
#include "platform/os/spawn.h"
#include "support/temp_folders.h"

namespace {

using namespace engine;

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MapDrivesTo(folders_);
        platform::SetSpawnerForTesting(&spawner_);
        SetExecutableHostPath("/opt/engine/movra");
        ClearRunOnExit();
    }
    void TearDown() override { platform::SetSpawnerForTesting(nullptr); }

    // The absolute path of a file in the temporary program folder, which is where a relative name
    // is expected to resolve.
    std::string Host(const std::string& relative) {
        return (folders_.ProgramFolder() / relative).string();
    }

    testsupport::TempFolders folders_;
    platform::RecordingSpawner spawner_;
};

// The spawned arguments are the engine path, the resolved file and the flag as "1" or "0".
TEST_F(LaunchTest, TheFollowUpProcessIsTheEngineWithTheNamedFileAndTheFlag) {
    folders_.WriteProgramFile("readme.txt", "x");
    SetRunOnExit("readme.txt", 1);
    RunOnExit();
    ASSERT_EQ(spawner_.started.size(), 1u);
    EXPECT_EQ(spawner_.started[0],
              (std::vector<std::string>{"/opt/engine/movra", Host("readme.txt"), "1"}));

    // Any non-zero flag counts as 1; the request stays after a start.
    SetRunOnExit("readme.txt", 7);
    RunOnExit();
    RunOnExit();
    ASSERT_EQ(spawner_.started.size(), 3u);
    EXPECT_EQ(spawner_.started[2].back(), "1");
    SetRunOnExit("readme.txt", 0);
    RunOnExit();
    EXPECT_EQ(spawner_.started.back().back(), "0");
}

// A null name clears both flags and empties the name, so RunOnExit makes no attempt at all.
TEST_F(LaunchTest, ANullNameForgetsTheRequest) {
    SetRunOnExit("readme.txt", 1);
    SetRunOnExit(nullptr, 1);
    EXPECT_EQ(g_bRunOnExit, 0u);
    EXPECT_EQ(g_bRunOnExitFlag, 0u);
    EXPECT_EQ(g_szRunOnExitName[0], '\0');
    RunOnExit();
    EXPECT_TRUE(spawner_.attempts.empty());
}

// The copy stops one character short of the buffer, leaving room for the terminating zero.
TEST_F(LaunchTest, AnOverlongNameIsCutToItsBuffer) {
    const std::string name(400, 'a');
    SetRunOnExit(name.c_str(), 1);
    EXPECT_EQ(std::string(g_szRunOnExitName).size(), sizeof(g_szRunOnExitName) - 1);
}

TEST_F(LaunchTest, TheFileBrowserOpensOnlyExistingFolders) {
    std::filesystem::create_directories(folders_.ProgramFolder() / "save");
    folders_.WriteProgramFile("run.sh", "#!/bin/sh\n");
    EXPECT_EQ(OpenFolderInExplorer("save\\", nullptr), 1);
    ASSERT_EQ(spawner_.started.size(), 1u);
    EXPECT_EQ(spawner_.started[0][0], "xdg-open");
    EXPECT_EQ(std::filesystem::path(spawner_.started[0][1]).lexically_normal(),
              (folders_.ProgramFolder() / "save").lexically_normal());
    EXPECT_EQ(spawner_.started[0].size(), 2u);

    // A file would be run by its program, and a missing folder opens nothing.
    EXPECT_EQ(OpenFolderInExplorer("run.sh", nullptr), 0);
    EXPECT_EQ(OpenFolderInExplorer("nothing\\", nullptr), 0);
    // An empty name with a drive path in the second argument opens that folder through the mapped
    // drive.
    EXPECT_EQ(OpenFolderInExplorer("", "G:\\save\\"), 1);
    EXPECT_EQ(spawner_.started.size(), 2u);
}

// With the first program missing, the second is tried and started with its whole argument list.
// With both missing, 0 is returned.
TEST_F(LaunchTest, TheVolumeControlFallsBackToTheSecondProgram) {
    spawner_.missing_programs = {kVolumeControlPrograms[0][0]};
    EXPECT_EQ(OpenVolumeControl(), 1);
    ASSERT_EQ(spawner_.attempts.size(), 2u);
    EXPECT_EQ(spawner_.started.at(0), kVolumeControlPrograms[1]);

    spawner_.missing_programs = {kVolumeControlPrograms[0][0], kVolumeControlPrograms[1][0]};
    EXPECT_EQ(OpenVolumeControl(), 0);
}

TEST(Spawn, StartsWithAnArgumentVectorAndLeavesNoChildBehind) {
    testsupport::TempFolders folders;
    const auto marker = folders.Root() / "it ran; rm -rf x";
    // Blanks and shell characters in an argument reach the program as they are.
    EXPECT_EQ(RunProcess({"touch", marker.string()}, false), 1);
    // The child stays counted until it is reaped; the loop polls up to 200 times, 10 ms apart,
    // reaping each time.
    EXPECT_EQ(platform::UnreapedChildCount(), 1u);
    for (int i = 0; i < 200 && platform::UnreapedChildCount() != 0; ++i) {
        platform::SleepMs(10);
        platform::ReapChildren();
    }
    EXPECT_EQ(platform::UnreapedChildCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(marker));

    // The final zero count shows that the child run with true, the missing program and the empty
    // list all leave nothing to reap.
    EXPECT_EQ(RunProcess({"true"}, true), 1);
    EXPECT_EQ(RunProcess({"no-such-program-here"}, false), 0);
    EXPECT_EQ(RunProcess({}, false), 0);
    EXPECT_EQ(platform::UnreapedChildCount(), 0u);
}

}  // namespace
