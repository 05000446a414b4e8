// The sample game's movie as the real program plays it (see end_to_end_movie.sh): its
// pictures cover the game's and move on, its sound is heard in the recording while the music
// has stopped, a click ends it well before its end, and the game's picture comes back and the
// game answers the next click.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/sample_game_movie.h"
#include "support/sample_game_scenario.h"
#include "support/sample_game_sound.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr size_t kWindowFrames = kToneWindowFrames;

// The script's steps while the movie plays (two switches of the screen, with looks at each)
// can take longer than the sample's movie lasts on a busy machine: the test plays a movie of
// its own in its place, as long as the script may need, at a frame rate that keeps it as cheap
// to write.
constexpr double kMovieSeconds = 40.0;
constexpr int kMovieFramesPerSecond = 5;

// How many different colours a part of a picture of the given width shows, counted on a
// coarse grid.
size_t Colours(const std::vector<uint8_t>& shot, size_t width, size_t left, size_t top,
               size_t right, size_t bottom) {
    std::set<uint32_t> colours;
    for (size_t y = top + 5; y < bottom; y += 10) {
        for (size_t x = left + 5; x < right; x += 10) {
            colours.insert(ShotPixel(shot, y * width + x) & 0xF0F0F0);
        }
    }
    return colours.size();
}

size_t Colours(const std::vector<uint8_t>& shot) {
    return Colours(shot, 800, 0, 0, 800, 600);
}

TEST(EndToEndMovie, TheMoviePlaysOverTheGameAndAClickEndsIt) {
    TempFolders folders;
    WriteSampleGame(folders.ProgramFolder());
    ASSERT_TRUE(WriteSampleMovie(folders.ProgramFolder(), kMovieSeconds, kMovieFramesPerSecond))
        << "the movie was not written";
    const fs::path recording = folders.Root() / "output.raw";
    const fs::path out = MakePicturesFolder(folders);
    const int status =
        RunOnSampleGame("end_to_end_movie.sh", folders, {recording.string(), out.string()});
    if (status == 77) GTEST_SKIP() << "no X server or X tools here";
    ASSERT_EQ(status, 0);

    // The movie's pictures cover the game's, show its colour bars and move on.
    const std::vector<uint8_t> game = ReadHostFile(out / "game.rgb");
    const std::vector<uint8_t> movie_1 = ReadHostFile(out / "movie_1.rgb");
    const std::vector<uint8_t> movie_2 = ReadHostFile(out / "movie_2.rgb");
    ASSERT_EQ(game.size(), 800u * 600u * 3u);
    ASSERT_EQ(movie_1.size(), game.size());
    ASSERT_EQ(movie_2.size(), game.size());
    size_t covered = 0, moved = 0;
    for (size_t i = 0; i < 800u * 600u; ++i) {
        covered += ChannelsApart(ShotPixel(game, i), ShotPixel(movie_1, i), 16) != 0;
        moved += ChannelsApart(ShotPixel(movie_1, i), ShotPixel(movie_2, i), 16) != 0;
    }
    EXPECT_GT(covered, 800u * 600u / 2) << "the movie does not cover the game's picture";
    EXPECT_GT(moved, 800u * 600u / 20) << "the movie's pictures do not move";
    EXPECT_GE(Colours(movie_1), 7u) << "no colour bars";
    EXPECT_GE(Colours(movie_2), 7u) << "no colour bars";

    // In full screen the movie is scaled with the picture over the whole 4:3 screen: colour
    // bars in each of its halves. Back in the window it goes on.
    const std::vector<uint8_t> full = ReadHostFile(out / "full.rgb");
    ASSERT_EQ(full.size(), 1024u * 768u * 3u);
    EXPECT_GE(Colours(full, 1024, 0, 0, 512, 500), 3u) << "the left of the screen";
    EXPECT_GE(Colours(full, 1024, 512, 0, 1024, 500), 3u) << "the right of the screen";
    const std::vector<uint8_t> movie_3 = ReadHostFile(out / "movie_3.rgb");
    ASSERT_EQ(movie_3.size(), game.size());
    EXPECT_GE(Colours(movie_3), 7u) << "the movie did not go on in the window";

    // After the movie the game's picture is back, and the game answers the next click.
    const std::vector<uint8_t> after = ReadHostFile(out / "after.rgb");
    const std::vector<uint8_t> clicked = ReadHostFile(out / "clicked.rgb");
    EXPECT_EQ(after, game) << "the game's picture did not come back";
    EXPECT_NE(clicked, after) << "the game did not go on after the movie";
    const std::vector<uint8_t> plain = UnscrambledSystemData(out / "syssave.dat");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(SystemVariable(plain, kSampleVarMovies), 1);
    EXPECT_EQ(SystemVariable(plain, kSampleVarClicks), 1)
        << "only the click after the movie reaches the game";

    // The sound: the music, then the movie's tone alone, cut short by the click, then quiet.
    const std::vector<uint8_t> bytes = ReadHostFile(recording);
    const std::vector<int16_t> samples = RecordedSamples(bytes);
    const size_t frames = samples.size() / 2;
    struct Window {
        double music, movie;
    };
    std::vector<Window> windows;
    for (size_t at = 0; at + kWindowFrames <= frames; at += kWindowFrames) {
        windows.push_back({ToneAmplitude(samples, at, kSampleMusicHz),
                           ToneAmplitude(samples, at, kSampleMovieHz)});
    }
    auto movie_heard = [](const Window& w) { return w.movie > 4000; };
    const auto first = std::find_if(windows.begin(), windows.end(), movie_heard);
    ASSERT_NE(first, windows.end()) << "the movie's sound is not heard";
    const auto last = std::find_if(windows.rbegin(), windows.rend(), movie_heard).base() - 1;
    // The movie is held while the screen switches: what is heard is what it played.
    const double heard_seconds = double(std::count_if(first, last + 1, movie_heard)) / 20.0;
    EXPECT_GT(heard_seconds, 1.0);
    EXPECT_LT(heard_seconds, kMovieSeconds - 1.0) << "the click did not end the movie";
    const size_t music_before =
        std::count_if(windows.begin(), first, [](const Window& w) { return w.music > 1000; });
    EXPECT_GE(music_before, 20u) << "the music is not heard before the movie";
    // The music stopped for the movie and stays stopped after it.
    const size_t music_after =
        std::count_if(first + 2, windows.end(), [](const Window& w) { return w.music > 1000; });
    EXPECT_EQ(music_after, 0u);
    // The last second before the click is the movie going on in the window after the switch.
    EXPECT_GE(std::count_if(last - 19, last + 1, movie_heard), 18) << "the sound breaks up";
}

}  // namespace
