#include "script/movie_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "graphics/graphics_system.h"
#include "platform/media/movie_graph_fake.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "platform/window/capture_presenter.h"
#include "platform/window/display_modes.h"
#include "platform/window/events.h"
#include "platform/window/ui_bridge.h"
#include "script/engine_services.h"
#include "script/game_messages.h"
#include "sound/movie_player.h"
#include "support/graphics_scene.h"
#include "support/recording_game_services.h"
#include "support/temp_folders.h"

namespace {

using namespace engine;

class MovieLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_dwSystemFlags = 0;
        g_dwGraphicsOptions = 0;
        g_bAppActive = 1;
    }
    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        ASSERT_TRUE(platform::CurrentThreadQueue().Post(message, wParam, lParam));
    }
    testsupport::RecordingGameServices services_;
};

TEST_F(MovieLoopTest, TheMovieEndsByItsEndAClickOrACloseRequest) {
    services_.movie_starts = false;
    EXPECT_EQ(PlayMovieModal("a.mpg"), 0u);
    services_.movie_starts = true;

    platform::Event event;
    Post(GM_LBUTTONUP);  // input is dropped
    Post(GM_PING, 0, reinterpret_cast<intptr_t>(&event));
    Post(GM_MOVIE_EVENT);  // not yet the end
    Post(GM_MBUTTONUP);
    EXPECT_EQ(PlayMovieModal("a.mpg"), 0u);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_EQ(services_.Joined(), "PlayMovie a.mpg, PlayMovie a.mpg, StopMovie");

    Post(GM_CLOSE);
    EXPECT_EQ(PlayMovieModal("a.mpg"), kMovieClosed);
    services_.movie_ended = true;
    Post(GM_MOVIE_EVENT);
    EXPECT_EQ(PlayMovieModal("a.mpg"), 0u);
}

TEST_F(MovieLoopTest, TheScreenModeSwitchesWithTheMovieHeld) {
    struct Case {
        uint32_t flags, options;
        const char* calls;
    } cases[] = {
        {kSystemFlagFullScreen, 0, "SuspendMovie 1, ToggleFullscreen, SuspendMovie 0"},
        {0, 0x8, "ToggleFullscreen"},
        {0, 0, "SuspendMovie 1, ToggleFullscreen, SuspendMovie 0"},
    };
    for (const auto& c : cases) {
        g_dwSystemFlags = c.flags;
        g_dwGraphicsOptions = c.options;
        Post(GM_TOGGLE_FULLSCREEN);
        Post(GM_MBUTTONUP);
        services_.calls.clear();
        PlayMovieModal("m");
        services_.calls.erase(services_.calls.begin());  // PlayMovie
        services_.calls.pop_back();                      // StopMovie
        EXPECT_EQ(services_.Joined(), c.calls);
    }
    // Focus changes only release or re-create the device, in full screen.
    g_dwSystemFlags = kSystemFlagFullScreen;
    g_dwGraphicsOptions = 0;
    Post(platform::kWmActivateApp, 0);
    Post(GM_MBUTTONUP);
    services_.calls.clear();
    PlayMovieModal("m");
    EXPECT_EQ(services_.Joined(), "PlayMovie m, Release 1, StopMovie");
    EXPECT_EQ(g_bAppActive, 0u);
}

// A sound muted for a focus lost before the movie comes back when the focus does during the
// movie: the game itself would not see the focus return after the movie.
TEST_F(MovieLoopTest, TheFocusReturningDuringTheMovieEndsTheMute) {
    g_bAppActive = 0;
    g_bSoundMuted = 1;
    Post(platform::kWmActivateApp, 1);
    Post(GM_MBUTTONUP);
    PlayMovieModal("m");
    EXPECT_EQ(services_.Joined(), "PlayMovie m, MuteSound 0, StopMovie");
    EXPECT_EQ(g_bAppActive, 1u);
    EXPECT_EQ(g_bSoundMuted, 0u);
}

// The loop's exits with the engine's movie player over the fake graph: the movie's end or an
// error, a click, a close request, and a full-screen switch whose resume fails; every exit
// leaves no movie and no video window. A movie that does not start leaves the queue alone.
TEST(MovieLoopOnThePlayerTest, EveryExitLeavesNoMovie) {
    testsupport::TempFolders folders;
    testsupport::MapDrivesTo(folders);
    folders.WriteProgramFile("m.ogv", "movie");
    platform::FakeMovieLibrary library;
    platform::SetMovieGraphFactoryForTesting(library.Factory());
    platform::CapturePresenter window;
    platform::MessageQueue& queue = platform::CurrentThreadQueue();
    MovieOwner owner;
    owner.window = &window;
    owner.notify = [&queue] { queue.Post(GM_MOVIE_EVENT, 0, 0); };
    SetMovieOwner(owner);
    EngineServices services;
    SetGameServices(&services);
    g_dwSystemFlags = 0;
    g_dwGraphicsOptions = 0;
    g_bAppActive = 1;

    const std::string host = (folders.ProgramFolder() / "m.ogv").string();
    const struct {
        const char* name;
        std::vector<int32_t> events_on_run;
        std::vector<uint32_t> messages;
        int renders_left;
        uint32_t result;
    } cases[] = {
        {"its end", {platform::kMovieEventComplete}, {}, -1, 0},
        {"an error", {platform::kMovieEventErrorAbort}, {}, -1, 0},
        {"its end after another event", {0x0D, platform::kMovieEventComplete}, {}, -1, 0},
        {"a click (input is dropped)", {}, {GM_LBUTTONUP, GM_MBUTTONUP}, -1, 0},
        {"a close request", {}, {GM_CLOSE}, -1, kMovieClosed},
        {"a switch, then a click", {}, {GM_TOGGLE_FULLSCREEN, GM_MBUTTONUP}, -1, 0},
        {"a switch whose resume fails", {}, {GM_TOGGLE_FULLSCREEN}, 1, 0},
    };
    for (const auto& c : cases) {
        library.movies[host] = platform::FakeMovie{10.0, true, true, c.events_on_run};
        library.renders_left = c.renders_left;
        library.ClearCalls();
        for (uint32_t message : c.messages) queue.Post(message, 0, 0);
        EXPECT_EQ(PlayMovieModal("m.ogv"), c.result) << c.name;
        EXPECT_FALSE(IsMovieLoadedForTesting()) << c.name;
        EXPECT_FALSE(window.IsVideoShown()) << c.name;
        platform::ThreadMessage left;
        EXPECT_FALSE(queue.TryTake(&left)) << c.name << ": a message was left";
    }
    // The switch resumed the movie where it was.
    library.movies[host] = platform::FakeMovie{};
    library.renders_left = -1;
    library.ClearCalls();
    queue.Post(GM_TOGGLE_FULLSCREEN, 0, 0);
    queue.Post(GM_MBUTTONUP, 0, 0);
    ASSERT_EQ(PlayMovieModal("m.ogv"), 0u);
    const std::vector<std::string> calls = library.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RenderFile " + host), 2);

    // A movie that does not start: the loop does not run.
    queue.Post(GM_MBUTTONUP, 0, 0);
    EXPECT_EQ(PlayMovieModal("missing.ogv"), 0u);
    platform::ThreadMessage left;
    EXPECT_TRUE(queue.TryTake(&left));

    SetGameServices(nullptr);
    SetMovieOwner({});
    platform::SetMovieGraphFactoryForTesting(nullptr);
}

// The window as the movie loop sees it: it keeps the style it was last given.
class StyledWindow : public MainWindowTarget {
public:
    intptr_t WndProc(uint32_t message, uintptr_t wParam, intptr_t) override {
        if (message == UM_SET_FULLSCREEN) full_screen_style = wParam != 0;
        return 0;
    }
    void Minimize() override {}
    void Restore() override {}
    bool TakeDirtyRect(RECT*) override { return false; }
    bool full_screen_style = false;
};

// With the software renderer, Alt+Enter during a movie switches the saved setting and the
// display together with the window's style, as the switch outside a movie does: after the
// movie the game, the window and the next start agree on the screen mode.
TEST(MovieLoopOnThePlayerTest, WithTheSoftwareRendererTheSettingFollowsTheWindow) {
    platform::FakeDisplayModes modes;
    platform::SetDisplayModesForTesting(&modes);
    platform::RecordingUiBridge bridge;
    platform::SetCurrentUiBridge(&bridge);
    StyledWindow window;
    SetMainWindowTarget(&window);
    g_dwSystemFlags = 0;
    g_dwGraphicsOptions = 0;
    g_bAppActive = 1;
    {
        testsupport::SoftGraphics graphics;
        ASSERT_TRUE(graphics.Start({}, RENDERER_SOFT));
        graphics.WriteProgramFile("m.ogv", "movie");
        platform::FakeMovieLibrary library;
        library.movies[(graphics.ProgramFolder() / "m.ogv").string()] = platform::FakeMovie{};
        platform::SetMovieGraphFactoryForTesting(library.Factory());
        platform::CapturePresenter presenter;
        MovieOwner owner;
        owner.window = &presenter;
        SetMovieOwner(owner);
        EngineServices services;
        SetGameServices(&services);

        const struct {
            bool full_screen;
            const char* display;
        } switches[] = {{true, "apply 800x600"}, {false, "restore"}};
        for (const auto& s : switches) {
            platform::CurrentThreadQueue().Post(GM_TOGGLE_FULLSCREEN, 0, 0);
            platform::CurrentThreadQueue().Post(GM_MBUTTONUP, 0, 0);
            ASSERT_EQ(PlayMovieModal("m.ogv"), 0u);
            EXPECT_EQ(window.full_screen_style, s.full_screen);
            EXPECT_EQ((g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0, s.full_screen);
            ASSERT_FALSE(modes.log.empty());
            EXPECT_EQ(modes.log.back(), s.display);
        }

        SetGameServices(nullptr);
        SetMovieOwner({});
        platform::SetMovieGraphFactoryForTesting(nullptr);
    }
    g_dwSystemFlags = 0;
    ClearMainWindowTarget(&window);
    platform::SetCurrentUiBridge(nullptr);
    platform::SetDisplayModesForTesting(nullptr);
}

}  // namespace
