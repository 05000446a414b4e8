// The sample game's story in the real program (see end_to_end_messages.sh): each line's picture
// is, pixel for pixel, the frame this process composes of the window, the speaker's name and
// the whole line (the click mark in either phase of its blink) over the scene the window leaves
// behind when it goes; and the later runs got through the three read lines by skipping with
// Ctrl and by auto mode, without a click.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/system_data_scramble.h"
#include "support/sample_game_messages.h"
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

uint32_t WordAt(const std::vector<uint8_t>& plain, size_t at) {
    const uint8_t* p = plain.data() + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Pixels of a picture of the window (R, G, B bytes) that differ from a composed frame
// (0xAARRGGBB).
size_t Differing(const std::vector<uint8_t>& shot, const std::vector<uint32_t>& frame) {
    if (frame.size() != 800u * 600u || shot.size() != 800u * 600u * 3u) return ~size_t{0};
    size_t differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const uint32_t rgb = uint32_t(shot[3 * i]) << 16 | uint32_t(shot[3 * i + 1]) << 8 |
                             uint32_t(shot[3 * i + 2]);
        differing += rgb != (frame[i] & 0xFFFFFFu);
    }
    return differing;
}

TEST(EndToEndMessages, LinesAreShownAsComposedThenSkippedAndRunByAutoMode) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = folders.Root() / "pictures";
    fs::create_directories(out);
    const int status = RunEndToEndScript(
        "end_to_end_messages.sh", {EngineExecutable().string(), folders.ProgramFolder().string(),
                                   kSampleGameTitleUtf8, out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // The scene behind the window is the picture once the window has gone.
    MapDrivesTo(folders);
    const std::vector<uint8_t> after = ReadFileBytes(out / "after.rgb");
    ASSERT_EQ(after.size(), 800u * 600u * 3u);
    for (int line = 0; line < kSampleLines; ++line) {
        const std::vector<uint8_t> shot =
            ReadFileBytes(out / ("line_" + std::to_string(line) + ".rgb"));
        const size_t with_mark = Differing(shot, ComposeSampleMessageFrame(after, line, true));
        const size_t without_mark = Differing(shot, ComposeSampleMessageFrame(after, line, false));
        EXPECT_EQ(std::min(with_mark, without_mark), 0u) << "line " << line;
    }

    // Each run reached the story's end: by clicks, by skipping, by auto mode. Without
    // Install.ini the save folder is the program folder's save folder.
    for (uint32_t run = 1; run <= 3; ++run) {
        const std::vector<uint8_t> file =
            ReadFileBytes(out / ("syssave_" + std::to_string(run) + ".dat"));
        ASSERT_FALSE(file.empty()) << run;
        std::vector<uint8_t> plain(file.size());
        ASSERT_NE(engine::UnscrambleSysData(file.data(), plain.data(), uint32_t(file.size())), 0u);
        EXPECT_EQ(WordAt(plain, 32 + 4 * kSampleVarStoryEnds), run);
        // The read marks of the three lines: section B follows the variables of section A.
        EXPECT_EQ(WordAt(plain, 32 + WordAt(plain, 16)) & 7u, 7u) << run;
    }
}

}  // namespace
