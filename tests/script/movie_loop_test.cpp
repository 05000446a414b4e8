#include "script/movie_loop.h"

#include <gtest/gtest.h>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/game_messages.h"
#include "support/recording_game_services.h"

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

}  // namespace
