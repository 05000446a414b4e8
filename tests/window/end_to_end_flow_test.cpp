// The sample game's scenario in the real program (see end_to_end_flow.sh): what it leaves in
// syssave.dat after two runs shows that it ran, that its close handler ran on quitting, and
// that the second start read back what the first one saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/system_data.h"
#include "script/system_data_scramble.h"
#include "support/sample_game_graphics.h"
#include "support/sample_game_scenario.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_run.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int32_t WordAt(const std::vector<uint8_t>& plain, size_t at) {
    const uint8_t* p = plain.data() + at;
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// System variable i of a plain system-data image (section A follows the 32-byte header).
int32_t SystemVariable(const std::vector<uint8_t>& plain, uint32_t i) {
    return WordAt(plain, 32 + 4 * size_t(i));
}

TEST(EndToEndFlow, TheScenarioRunsAndASecondStartReadsBackWhatTheFirstSaved) {
    const fs::path engine = EngineExecutable();
    ASSERT_TRUE(fs::exists(engine)) << engine;
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const int status = RunEndToEndScript(
        "end_to_end_flow.sh",
        {engine.string(), folders.ProgramFolder().string(), kSampleGameTitleUtf8, "2"});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // Without Install.ini the save folder is the program folder's save folder, made at start.
    const std::vector<uint8_t> file =
        ReadFileBytes(folders.ProgramFolder() / "save" / "syssave.dat");
    ASSERT_FALSE(file.empty());
    std::vector<uint8_t> plain(file.size());
    ASSERT_NE(
        engine::UnscrambleSysData(file.data(), plain.data(), static_cast<uint32_t>(file.size())),
        0u);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 16), "MVSYSDAT_Rev1.00");
    EXPECT_EQ(SystemVariable(plain, kSampleVarFlowRan), kSampleFlowMark);
    EXPECT_EQ(SystemVariable(plain, kSampleVarCloseHandler), kSampleCloseMark);
    EXPECT_EQ(SystemVariable(plain, kSampleVarStarts), 2);
    EXPECT_EQ(SystemVariable(plain, kSampleVarClicks), 2);
    EXPECT_EQ(SystemVariable(plain, kSampleVarRightClicks), 2);
    // The second start found the settings the first one changed.
    EXPECT_EQ(SystemVariable(plain, kSampleVarBgmVolumeAtStart), kSampleBgmVolume);
    // The settings block follows sections A, B and C, whose sizes the header gives.
    const size_t settings =
        32 + size_t(WordAt(plain, 16)) + size_t(WordAt(plain, 20)) + size_t(WordAt(plain, 24));
    EXPECT_EQ(WordAt(plain, settings + 112), kSampleBgmVolume);
    EXPECT_EQ(WordAt(plain, settings + 56), kSampleTextSpeed);
}

}  // namespace
