// The sample game's backlog in the real program (see end_to_end_backlog.sh), on the Direct3D
// renderer the program takes by itself: once open over the story's three lines its picture is,
// pixel for pixel, the frame this process's Direct3D renderer composes of those lines over the
// scene; a click on the first line plays its voice again (heard in the recording SDL's disk
// audio driver made); and once closed the game shows the scene it showed before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_backlog.h"
#include "support/sample_game_sound.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr int kRate = kRecordingRate;
constexpr size_t kWindowFrames = kToneWindowFrames;

TEST(EndToEndBacklog, TheBacklogShowsTheLinesReplaysAVoiceAndClosesAgain) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path out = MakePicturesFolder(folders);
    const int status = RunOnSampleGame("end_to_end_backlog.sh", folders,
                                       {out.string(), std::to_string(kSampleBacklogFirstLineY)});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // The backlog over the scene, as this process's renderer composes it.
    MapDrivesTo(folders);
    const std::vector<uint8_t> after = ReadHostFile(out / "after.rgb");
    ASSERT_EQ(after.size(), 800u * 600u * 3u);
    const std::vector<uint32_t> frame =
        ComposeSampleBacklogFrameD3D(folders.ProgramFolder(), after);
    ASSERT_EQ(frame.size(), 800u * 600u);
    size_t first = 0;
    EXPECT_EQ(DifferingPixels(ReadHostFile(out / "backlog.rgb"), frame, &first), 0u)
        << "first at " << first % 800 << "," << first / 800;
    // Closed, the game shows what it showed before.
    EXPECT_TRUE(ReadHostFile(out / "closed.rgb") == after);

    // The voice: silent in the second before the click, heard within the second after it, for
    // about as long as it lasts.
    const std::vector<uint8_t> bytes = ReadHostFile(out / "output.raw");
    const std::vector<int16_t> samples = RecordedSamples(bytes);
    const size_t frames = samples.size() / 2;
    const std::vector<uint8_t> at_text = ReadHostFile(out / "replay_at");
    const size_t click = size_t(std::stoull(std::string(at_text.begin(), at_text.end()))) / 4;
    ASSERT_GT(click, size_t(kRate));
    ASSERT_GT(frames, click + 4 * size_t(kRate)) << "the recording ends too soon";
    auto speaks = [&](size_t at) { return ToneAmplitude(samples, at, kSampleVoiceHz) > 2000; };
    for (size_t at = click - kRate; at + kWindowFrames <= click; at += kWindowFrames) {
        EXPECT_FALSE(speaks(at)) << "a voice before the click, " << (click - at) * 1000 / kRate
                                 << " ms before it";
    }
    size_t start = click;
    while (start < click + kRate && !speaks(start)) start += kWindowFrames;
    ASSERT_LT(start, click + kRate) << "the voice is not heard after the click";
    size_t end = start;
    while (end + kWindowFrames <= frames && speaks(end)) end += kWindowFrames;
    EXPECT_NEAR(double(end - start) * 1000 / kRate, kSampleVoiceMs, 400.0);

    // The backlog closed once, through the wheel past the newest line.
    const std::vector<uint8_t> plain = UnscrambledSystemData(out / "syssave.dat");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(SystemVariable(plain, kSampleVarBacklogCloses), 1);
}

}  // namespace
