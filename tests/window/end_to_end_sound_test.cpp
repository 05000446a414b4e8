// The sample game's sound as the real program plays it (see end_to_end_sound.sh), recorded by
// SDL's disk audio driver: the music is heard, the effect and the voice follow the middle
// click, and the music is lowered while the voice speaks and comes back after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/sound_stream.h"
#include "support/sample_game_scenario.h"
#include "support/sample_game_sound.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr int kRate = kRecordingRate;
constexpr size_t kWindowFrames = kToneWindowFrames;

struct Window {
    double music, effect, voice;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

TEST(EndToEndSound, TheMusicIsHeardAndDucksUnderTheVoice) {
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    const fs::path recording = folders.Root() / "output.raw";
    const int status = RunOnSampleGame("end_to_end_sound.sh", folders, {recording.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    const std::vector<uint8_t> bytes = ReadHostFile(recording);
    const std::vector<int16_t> samples = RecordedSamples(bytes);
    const size_t frames = samples.size() / 2;
    ASSERT_GT(frames, size_t{6 * kRate}) << "the recording is too short";

    std::vector<Window> windows;
    for (size_t at = 0; at + kWindowFrames <= frames; at += kWindowFrames) {
        windows.push_back({ToneAmplitude(samples, at, kSampleMusicHz),
                           ToneAmplitude(samples, at, kSampleEffectHz),
                           ToneAmplitude(samples, at, kSampleVoiceHz)});
    }
    auto speaks = [](const Window& w) { return w.voice > 2000; };
    const auto first_voice = std::find_if(windows.begin(), windows.end(), speaks);
    ASSERT_NE(first_voice, windows.end()) << "the voice is not heard";
    const auto last_voice = std::find_if(windows.rbegin(), windows.rend(), speaks).base() - 1;
    const size_t voice_windows = static_cast<size_t>(last_voice - first_voice) + 1;
    EXPECT_NEAR(voice_windows * 50.0, kSampleVoiceMs, 400.0);

    // The music before the voice, at its own level.
    std::vector<double> before;
    for (auto w = windows.begin(); w != first_voice; ++w) {
        if (w->music > 1000) before.push_back(w->music);
    }
    ASSERT_GE(before.size(), 20u) << "the music is not heard before the click";
    const double full = Median(before);
    // The tone's amplitude at the music volume the scenario sets.
    const double expected = kSampleMusicAmplitude *
                            std::pow(10.0, engine::VolumeToCentibels(kSampleBgmVolume) / 2000.0);
    EXPECT_NEAR(full, expected, expected * 0.1);

    // The effect plays with the voice's start.
    EXPECT_TRUE(std::any_of(first_voice - std::min<ptrdiff_t>(10, first_voice - windows.begin()),
                            first_voice + 10, [](const Window& w) { return w.effect > 2000; }))
        << "the effect is not heard";

    // Ducked to half (ratio 2) once the ramp of about half a second is done.
    std::vector<double> ducked;
    for (auto w = first_voice + 15; w < last_voice; ++w) ducked.push_back(w->music / full);
    ASSERT_FALSE(ducked.empty());
    EXPECT_NEAR(Median(ducked), 0.5, 0.08);

    // And back to its level once the voice has ended.
    std::vector<double> after;
    for (auto w = last_voice + 20; w < windows.end() && w < last_voice + 40; ++w) {
        after.push_back(w->music / full);
    }
    ASSERT_GE(after.size(), 10u) << "the recording ends too soon after the voice";
    EXPECT_NEAR(Median(after), 1.0, 0.08);
}

}  // namespace
