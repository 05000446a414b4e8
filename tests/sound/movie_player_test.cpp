// The movie player over the fake movie graph: what it asks of the graph and of the video
// window when it plays, stops, suspends and resumes a movie, the volume rule and the mute, and
// how a movie that cannot play leaves nothing behind.
#include "sound/movie_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/player_settings.h"
#include "platform/audio/audio_output.h"
#include "platform/media/movie_graph_fake.h"
#include "platform/os/clock.h"
#include "platform/window/capture_presenter.h"
#include "sound/sound_calls.h"
#include "sound/sound_thread.h"
#include "support/temp_folders.h"

namespace {

using namespace engine;
using platform::FakeMovie;
using platform::FakeMovieLibrary;

const platform::VideoPlacement kPlacement{10, 20, 800, 600, 820, 640, false};

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::MapDrivesTo(folders_);
        platform::SetMovieGraphFactoryForTesting(library_.Factory());
        SetMovieRunTimingsForTesting({3, 1, 1, 5});
        MovieOwner owner;
        owner.window = &window_;
        owner.placement = [] { return kPlacement; };
        owner.notify = [this] { ++notifications_; };
        SetMovieOwner(std::move(owner));
        g_dwMovieVolume = 10000;
        SetMovieMute(0);
    }
    void TearDown() override {
        StopMovie();
        SetMovieOwner({});
        platform::SetMovieGraphFactoryForTesting(nullptr);
        SetMovieRunTimingsForTesting({});
    }

    // A movie file the fake knows by the host path the player will ask for.
    void AddMovie(const std::string& name, FakeMovie movie = {}) {
        folders_.WriteProgramFile(name, "movie");
        library_.movies[(folders_.ProgramFolder() / name).string()] = movie;
    }
    std::string Host(const std::string& name) { return (folders_.ProgramFolder() / name).string(); }
    std::string Calls() {
        std::string joined;
        for (const std::string& call : library_.Calls()) {
            joined += (joined.empty() ? "" : ", ") + call;
        }
        library_.ClearCalls();
        return joined;
    }

    testsupport::TempFolders folders_;
    FakeMovieLibrary library_;
    platform::CapturePresenter window_;
    int notifications_ = 0;
};

TEST_F(MoviePlayerTest, VolumesFollowTheEngineRule) {
    const struct {
        uint32_t volume;
        int32_t centibels;
    } cases[] = {{0, -10000}, {1, -8000}, {5000, -602},    {9999, 0},
                 {10000, 0},  {70000, 0}, {0x80000000u, 0}};
    for (const auto& c : cases) EXPECT_EQ(MovieVolumeCentibels(c.volume), c.centibels) << c.volume;
}

// A movie runs at the movie volume with its pictures over the picture; a second one replaces
// it; stopping hides the window and releases the graph.
TEST_F(MoviePlayerTest, PlaysAMovieAtTheMovieVolumeOverThePicture) {
    AddMovie("movie/a.ogv");
    AddMovie("movie/b.ogv");
    g_dwMovieVolume = 5000;
    ASSERT_TRUE(PlayMovie("movie\\a.ogv", 0.0));
    EXPECT_EQ(Calls(),
              "RenderFile " + Host("movie/a.ogv") + ", SetPosition 0, SetVolume -602, Run");
    EXPECT_TRUE(window_.IsVideoShown());
    EXPECT_EQ(window_.LastVideoPlacement(), kPlacement);
    ASSERT_NE(library_.Current(), nullptr);
    library_.Current()->ShowPicture(0x00FF8040);
    EXPECT_EQ(window_.VideoFrameCount(), 1u);
    EXPECT_EQ(window_.LastVideoFrame().front(), 0x00FF8040u);

    ASSERT_TRUE(PlayMovie("movie\\b.ogv", 1.5));
    EXPECT_EQ(Calls(), "Stop, Release, RenderFile " + Host("movie/b.ogv") +
                           ", SetPosition 1.5, SetVolume -602, Run");
    StopMovie();
    EXPECT_EQ(Calls(), "Stop, Release");
    EXPECT_FALSE(window_.IsVideoShown());
    EXPECT_FALSE(IsMovieLoadedForTesting());
    EXPECT_TRUE(PollMovieEvent()) << "with no movie the loop must end";
}

// Muted before it starts, a movie plays silent until the mute ends; a movie without sound
// takes no volume.
TEST_F(MoviePlayerTest, TheMuteReachesTheMovie) {
    AddMovie("m.ogv");
    FakeMovie silent;
    silent.audio = false;
    AddMovie("silent.ogv", silent);
    EXPECT_FALSE(ApplyMovieVolume()) << "no movie";
    SetMovieMute(1);
    ASSERT_TRUE(PlayMovie("m.ogv", 0.0));
    EXPECT_EQ(library_.Current()->Volume(), -10000);
    SetMovieMute(0);
    EXPECT_EQ(library_.Current()->Volume(), 0);
    g_dwMovieVolume = 0;
    EXPECT_TRUE(ApplyMovieVolume());
    EXPECT_EQ(library_.Current()->Volume(), -10000);

    ASSERT_TRUE(PlayMovie("silent.ogv", 0.0));
    EXPECT_FALSE(ApplyMovieVolume());
    EXPECT_FALSE(window_.LastVideoFrame().size() > 0 && !window_.IsVideoShown());
}

// With the sound thread running, the movie's sound joins its mixer, and the mute of the sound
// calls (a lost focus) reaches the movie.
TEST_F(MoviePlayerTest, TheMovieJoinsTheSoundThreadsOutputAndItsMute) {
    platform::SetAudioOutputFactoryForTesting([] { return platform::MakeSilentAudioOutput(); });
    ASSERT_EQ(InitSound(), 1u);
    AddMovie("m.ogv");
    // The thread publishes its mixer once its device is set up.
    for (int i = 0; i < 500 && !SoundOutputMixer(); ++i) platform::SleepMs(10);
    ASSERT_TRUE(PlayMovie("m.ogv", 0.0));
    EXPECT_TRUE(library_.Current()->HasMixer());
    MuteSound(1);
    EXPECT_EQ(library_.Current()->Volume(), -10000);
    MuteSound(0);
    EXPECT_EQ(library_.Current()->Volume(), 0);
    StopMovie();
    TermSound();
    EXPECT_FALSE(SoundOutputMixer());
    platform::SetAudioOutputFactoryForTesting(nullptr);
}

// The events that end a movie, and the state in which none is looked at.
TEST_F(MoviePlayerTest, PollingReportsTheEndOfTheMovie) {
    AddMovie("m.ogv");
    ASSERT_TRUE(PlayMovie("m.ogv", 0.0));
    EXPECT_FALSE(PollMovieEvent()) << "no event waiting";
    const struct {
        int32_t code;
        bool ends;
    } cases[] = {{platform::kMovieEventComplete, true},
                 {platform::kMovieEventUserAbort, true},
                 {platform::kMovieEventErrorAbort, true},
                 {0x0D, false}};
    for (const auto& c : cases) {
        library_.Current()->Report(c.code);
        EXPECT_EQ(PollMovieEvent(), c.ends) << c.code;
    }
    EXPECT_EQ(notifications_, 4);
    library_.Current()->Advance(20.0);  // past its end
    EXPECT_TRUE(PollMovieEvent());
}

// Suspended, the movie is released with its position kept and polls as not ended; resumed, the
// same file plays again from there. A resume that fails leaves no movie and says so at once.
TEST_F(MoviePlayerTest, SuspendAndResumeAtTheSavedPosition) {
    AddMovie("movie/m.ogv");
    EXPECT_FALSE(SuspendMovie(true)) << "no movie";
    EXPECT_FALSE(SuspendMovie(false)) << "not suspended";
    ASSERT_TRUE(PlayMovie("movie\\m.ogv", 0.0));
    library_.Current()->Advance(2.5);
    Calls();

    EXPECT_TRUE(SuspendMovie(true));
    EXPECT_EQ(Calls(), "Stop, Stop, Release");
    EXPECT_TRUE(IsMovieSuspendedForTesting());
    EXPECT_FALSE(IsMovieLoadedForTesting());
    EXPECT_FALSE(window_.IsVideoShown());
    EXPECT_FALSE(PollMovieEvent());
    EXPECT_FALSE(SuspendMovie(true)) << "already suspended";

    EXPECT_TRUE(SuspendMovie(false));
    EXPECT_EQ(Calls(), "RenderFile " + Host("movie/m.ogv") + ", SetPosition 2.5, SetVolume 0, Run");
    EXPECT_FALSE(IsMovieSuspendedForTesting());
    EXPECT_TRUE(window_.IsVideoShown());

    library_.Current()->Advance(1.0);
    ASSERT_TRUE(SuspendMovie(true));
    library_.renders_left = 0;
    notifications_ = 0;
    EXPECT_TRUE(SuspendMovie(false));
    EXPECT_FALSE(IsMovieLoadedForTesting());
    EXPECT_EQ(notifications_, 1);
    EXPECT_TRUE(PollMovieEvent());
}

// Whatever step fails, PlayMovie answers false and leaves no movie and no video window; no
// wait is without end.
TEST_F(MoviePlayerTest, AMovieThatCannotPlayLeavesNothing) {
    AddMovie("m.ogv");
    FakeMovie empty;
    empty.video = empty.audio = false;
    AddMovie("empty.ogv", empty);
    folders_.WriteProgramFile("unknown.ogv", "not a movie");
    std::filesystem::create_directories(folders_.ProgramFolder() / "folder.ogv");

    const struct {
        const char* path;
        bool run_fails, never_settles;
        int run_pending;
        bool builds;  // a graph is asked to build it
    } cases[] = {
        {nullptr, false, false, 0, false},       {"", false, false, 0, false},
        {"missing.ogv", false, false, 0, false}, {"folder.ogv", false, false, 0, false},
        {"unknown.ogv", false, false, 0, true},  {"empty.ogv", false, false, 0, true},
        {"m.ogv", true, false, 0, true},         {"m.ogv", false, true, 0, true},
        {"m.ogv", false, false, 4, true},  // more answers "under way" than tries
    };
    for (const auto& c : cases) {
        library_.run_fails = c.run_fails;
        library_.never_settles = c.never_settles;
        library_.run_pending = c.run_pending;
        Calls();
        const std::string label = c.path ? c.path : "(null)";
        EXPECT_FALSE(PlayMovie(c.path, 0.0)) << label;
        EXPECT_FALSE(IsMovieLoadedForTesting()) << label;
        EXPECT_FALSE(window_.IsVideoShown()) << label;
        EXPECT_EQ(Calls().find("RenderFile") != std::string::npos, c.builds) << label;
        EXPECT_EQ(library_.Current(), nullptr) << label;
    }
    // Run answering "under way" a few times is waited out.
    library_.run_fails = library_.never_settles = false;
    library_.run_pending = 2;
    EXPECT_TRUE(PlayMovie("m.ogv", 0.0));
    EXPECT_EQ(Calls(),
              "RenderFile " + Host("m.ogv") + ", SetPosition 0, SetVolume 0, Run, Run, Run");
}

}  // namespace
