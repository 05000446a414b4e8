// The sample game's question in the real program (see end_to_end_controls.sh): the line clicked
// where it stands on the screen takes its branch, whose picture then shows in the window, and
// the settings slider dragged to the middle leaves the music volume at 5000 in syssave.dat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "script/system_data_scramble.h"
#include "support/sample_game_controls.h"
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

TEST(EndToEndControls, AClickedChoiceTakesItsBranchAndTheSliderSetsTheMusicVolume) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = folders.Root() / "pictures";
    fs::create_directories(out);
    const int status = RunEndToEndScript(
        "end_to_end_controls.sh", {EngineExecutable().string(), folders.ProgramFolder().string(),
                                   kSampleGameTitleUtf8, out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // The second branch's picture fills its square (the software renderer's blend may take a
    // step or two off each channel of an opaque picture).
    const std::vector<uint8_t> shot = ReadFileBytes(out / "branch.rgb");
    ASSERT_EQ(shot.size(), 800u * 600u * 3u);
    size_t differing = 0;
    for (int32_t y = kSampleBranchY; y < kSampleBranchY + kSampleBranchSize; ++y) {
        for (int32_t x = kSampleBranchX; x < kSampleBranchX + kSampleBranchSize; ++x) {
            const uint8_t* p = &shot[(size_t(y) * 800 + size_t(x)) * 3];
            for (int c = 0; c < 3; ++c) {
                const int wanted = int(kSampleSecondBranchColour >> (16 - 8 * c) & 0xFF);
                if (std::abs(int(p[c]) - wanted) > 3) {
                    ++differing;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0u);

    const std::vector<uint8_t> file =
        ReadFileBytes(folders.ProgramFolder() / "save" / "syssave.dat");
    ASSERT_FALSE(file.empty());
    std::vector<uint8_t> plain(file.size());
    ASSERT_NE(
        engine::UnscrambleSysData(file.data(), plain.data(), static_cast<uint32_t>(file.size())),
        0u);
    EXPECT_EQ(WordAt(plain, 32 + 4 * size_t(kSampleVarBranch)), 2);
    const size_t settings =
        32 + size_t(WordAt(plain, 16)) + size_t(WordAt(plain, 20)) + size_t(WordAt(plain, 24));
    EXPECT_EQ(WordAt(plain, settings + 112), 5000);  // the music volume
}

}  // namespace
