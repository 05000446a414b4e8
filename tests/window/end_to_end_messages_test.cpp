// The sample game's story in the real program (see end_to_end_messages.sh): on the software
// renderer and on the Direct3D renderer, each line's picture is, pixel for pixel, the frame this
// process's renderer of the same kind composes of the window, the speaker's name and the whole
// line (the click mark in either phase of its blink) over the scene the window leaves behind
// when it goes; and the later runs got through the three read lines by skipping with Ctrl and
// by auto mode, without a click; a line saved in auto mode loads without the auto indicator
// (the script checks that).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_messages.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

TEST(EndToEndMessages, LinesAreShownAsComposedThenSkippedAndRunByAutoMode) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    const int status = RunOnSampleGame("end_to_end_messages.sh", folders, {out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // The scene behind the window is the picture once the window has gone.
    MapDrivesTo(folders);
    for (const bool direct3d : {false, true}) {
        const std::string prefix = direct3d ? "d3d_" : "";
        const std::vector<uint8_t> after = ReadHostFile(out / (prefix + "after.rgb"));
        ASSERT_EQ(after.size(), 800u * 600u * 3u) << prefix;
        auto compose = [&](int line, bool mark) {
            return direct3d
                       ? ComposeSampleMessageFrameD3D(folders.ProgramFolder(), after, line, mark)
                       : ComposeSampleMessageFrame(after, line, mark);
        };
        for (int line = 0; line < kSampleLines; ++line) {
            const std::vector<uint8_t> shot =
                ReadHostFile(out / (prefix + "line_" + std::to_string(line) + ".rgb"));
            const size_t with_mark = DifferingPixels(shot, compose(line, true));
            const size_t without_mark = DifferingPixels(shot, compose(line, false));
            EXPECT_EQ(std::min(with_mark, without_mark), 0u) << prefix << "line " << line;
        }
    }

    // Each run reached the story's end: by clicks on each renderer, by skipping, by auto mode.
    // Without Install.ini the save folder is the program folder's save folder.
    for (int32_t run = 1; run <= 4; ++run) {
        const fs::path saved = out / ("syssave_" + std::to_string(run) + ".dat");
        ASSERT_FALSE(ReadHostFile(saved).empty()) << run;
        const std::vector<uint8_t> plain = UnscrambledSystemData(saved);
        ASSERT_FALSE(plain.empty()) << "does not unscramble: " << run;
        EXPECT_EQ(SystemVariable(plain, kSampleVarStoryEnds), run);
        // The read marks of the three lines: section B follows the variables of section A.
        EXPECT_EQ(WordAt(plain, 32 + size_t(WordAt(plain, 16))) & 7, 7) << run;
    }
}

}  // namespace
