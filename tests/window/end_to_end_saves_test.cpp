// The sample game saved and loaded in the real program (see end_to_end_saves.sh), on the
// software renderer and on the Direct3D renderer: the picture after the load in a new run is,
// pixel for pixel, the one taken when the line was saved, the story goes on from that line to
// its end, the save left its file and thumbnail, and the music plays after the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/sample_game_controls.h"
#include "support/sample_game_messages.h"
#include "support/sample_game_scenario.h"
#include "support/sample_game_sound.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

struct Area {
    int32_t left, top, right, bottom;
    bool Holds(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

// What a saved game leaves out of the picture by design: the click mark blinks on its own
// clock, and the settings screen's slider is a control of the running game that no save keeps
// (only the backlog's is).
const Area kNotCompared[] = {
    {kSampleMarkX, kSampleMarkY, kSampleMarkX + kSampleMarkSize, kSampleMarkY + kSampleMarkSize},
    {kSampleSliderBarX, kSampleSliderKnobY,
     kSampleSliderBarX + kSampleSliderTravel + kSampleSliderKnobWidth,
     kSampleSliderKnobY + kSampleSliderKnobHeight},
};

// Pixels of two pictures of the window that differ outside the areas not compared; the first
// of them in `first`.
size_t DifferingOutside(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                        size_t* first) {
    if (a.size() != 800u * 600u * 3u || b.size() != a.size()) return ~size_t{0};
    size_t differing = 0;
    for (size_t i = 0; i < 800u * 600u; ++i) {
        const int32_t x = int32_t(i % 800), y = int32_t(i / 800);
        if (std::any_of(std::begin(kNotCompared), std::end(kNotCompared),
                        [&](const Area& area) { return area.Holds(x, y); })) {
            continue;
        }
        if (ShotPixel(a, i) != ShotPixel(b, i) && differing++ == 0) *first = i;
    }
    return differing;
}

// The amplitude of the music's tone over the `seconds` of a recording's left channel that end
// with its first `bytes_before_end` bytes.
double MusicBefore(const std::vector<uint8_t>& bytes, size_t bytes_before_end, double seconds) {
    const std::vector<int16_t> samples = RecordedSamples(bytes);
    const size_t frames = std::min(samples.size() / 2, bytes_before_end / 4);
    const size_t count = std::min(frames, size_t(seconds * kRecordingRate));
    return ToneAmplitude(samples, frames - count, kSampleMusicHz, count);
}

TEST(EndToEndSaves, ALoadInANewRunShowsTheSavedLineAndTheStoryGoesOn) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    struct Renderer {
        const char* name;
        std::vector<std::string> switches;
    } renderers[] = {{"software", {"/B"}}, {"Direct3D", {}}};
    for (const Renderer& r : renderers) {
        SCOPED_TRACE(r.name);
        TempFolders folders;
        WriteSampleGame(folders.ProgramFolder());
        const fs::path out = MakePicturesFolder(folders);
        std::vector<std::string> rest{out.string()};
        rest.insert(rest.end(), r.switches.begin(), r.switches.end());
        const int status = RunOnSampleGame("end_to_end_saves.sh", folders, rest);
        if (status == 77) GTEST_SKIP() << "no X server or X tools here";
        ASSERT_EQ(status, 0);

        const std::vector<uint8_t> saved = ReadHostFile(out / "saved.rgb");
        const std::vector<uint8_t> loaded = ReadHostFile(out / "loaded.rgb");
        size_t first = 0;
        // Saving does not change the picture; the load brings it back whole in a new run...
        EXPECT_EQ(DifferingOutside(ReadHostFile(out / "before_save.rgb"), saved, &first), 0u)
            << "saving changed the picture at (" << first % 800 << ", " << first / 800 << ")";
        EXPECT_EQ(DifferingOutside(saved, loaded, &first), 0u)
            << "first at (" << first % 800 << ", " << first / 800 << ")";
        // ...which started without the story.
        EXPECT_GT(DifferingOutside(ReadHostFile(out / "started.rgb"), loaded, &first), 10000u);

        // The save's file and its thumbnail, of the default size.
        const fs::path save_folder = folders.ProgramFolder() / "save";
        EXPECT_GT(fs::file_size(save_folder / "save000.sav"), 9992u);
        const std::vector<uint8_t> thumbnail = ReadHostFile(save_folder / "thumb000.gra");
        ASSERT_EQ(thumbnail.size(), 16u + 8u * 100u * 75u);
        EXPECT_EQ(std::string(thumbnail.begin(), thumbnail.begin() + 4), "THUM");

        // The first run ended at the saved line; the second went on from it to the story's
        // end with the two clicks the two lines left take.
        EXPECT_EQ(SystemVariable(UnscrambledSystemData(out / "syssave_1.dat"), kSampleVarStoryEnds),
                  0);
        EXPECT_EQ(SystemVariable(UnscrambledSystemData(out / "syssave_2.dat"), kSampleVarStoryEnds),
                  1);

        // The music plays after the load, up to the quit question (which holds it).
        const std::vector<uint8_t> recording = ReadHostFile(out / "recording.raw");
        ASSERT_GT(recording.size(), 4u * 44100u * 2u) << "the recording is too short";
        const std::vector<uint8_t> mark = ReadHostFile(out / "recorded_before_quit");
        const size_t recorded_before_quit = std::stoul(std::string(mark.begin(), mark.end()));
        EXPECT_GT(MusicBefore(recording, recorded_before_quit, 1.0), 1000.0);
    }
}

}  // namespace
