// The sample game played headless: the engine's services and the game thread's turns on the
// sample game's own files, on a fake clock that the turns' pacing moves, with the software
// renderer, the fake fonts and no sound device.
#include <gtest/gtest.h>

#include <functional>

#include "app/engine_script_host.h"
#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/anime_graphics_hooks.h"
#include "effects/particles.h"
#include "effects/transition_hooks.h"
#include "effects/weather.h"
#include "gamefiles/game_file.h"
#include "gamefiles/startup_config.h"
#include "graphics/object_list.h"
#include "platform/font/fake_font_provider.h"
#include "platform/os/fake_clock.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/call_stack.h"
#include "script/engine_services.h"
#include "script/game_messages.h"
#include "script/game_thread.h"
#include "script/script_data.h"
#include "script/system_data.h"
#include "script/variables.h"
#include "support/sample_game_messages.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "text/text_box.h"

namespace {

using namespace engine;

// The engine's services without the sound thread: every sound call returns at once while no
// sound runs.
class SilentEngineServices : public EngineServices {
public:
    void InitSound() override {}
};

class SampleGameSession {
public:
    SampleGameSession() {
        testsupport::WriteSampleGame(folders_.ProgramFolder());
        testsupport::MapDrivesTo(folders_);
        InitGameFileIndexes();
        LoadSaveFolder();
        loaded_ = LoadScriptData();
        LoadSystemData(ScriptSystemDataSizes());
        SetGameServices(&services_);
        SetScriptHost(&host_);
        InstallAnimationHooks();
        InstallTransitionHooks();
        InstallWeatherHooks();
        InstallParticleHooks();
        g_bForceSoftwareRenderer = 1;
        g_bAppActive = 1;
        g_dwInputFlags = 0;  // neither skipping nor auto mode: the lines wait for clicks
        started_ = loaded_ && InitGameThread();
        if (started_) BeginTurns(turn_);
    }
    ~SampleGameSession() {
        if (started_) ExitGame();
        g_bForceSoftwareRenderer = 0;
        SetScriptHost(nullptr);
        SetGameServices(nullptr);
        DestroyGameFileIndexes();
    }
    bool Started() const { return started_; }
    GameTurn& Turn() { return turn_; }

    // Runs turns until done() holds; false when it did not within max_turns.
    bool RunUntil(const std::function<bool()>& done, int max_turns = 2000) {
        for (int i = 0; i < max_turns; ++i) {
            if (done()) return true;
            RunTurn(turn_);
        }
        return done();
    }
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        platform::CurrentThreadQueue().Post(message, wParam, lParam);
    }
    void Click(int x, int y) { Post(GM_LBUTTONUP, 0, intptr_t(uint32_t(y) << 16 | uint32_t(x))); }
    void Key(uint32_t key) { Post(GM_KEYDOWN, key, 0); }

private:
    platform::ScopedFakeClock clock_{0xFFFF0000u};
    platform::ScopedFakeFonts fonts_;
    testsupport::TempFolders folders_;
    SilentEngineServices services_;
    EngineScriptHost host_;
    GameTurn turn_;
    bool loaded_ = false;
    bool started_ = false;
};

int CountAtPriority(int32_t priority) {
    int n = 0;
    uint32_t cursor = 0;
    while (FindObjectByPriority(priority, &cursor)) ++n;
    return n;
}

constexpr int32_t kWindowBackground = 11;
constexpr uint32_t kMessageBox = 301;

// Down plays the story again, but only once it has ended: pressed during a line or during the
// window's fade at its end, it starts no second story over the first, whose window and dimmed
// line would stay on screen (and in a save) beside the new one's.
TEST(SampleStory, DownPlaysTheStoryAgainOnlyOnceItHasEnded) {
    SampleGameSession game;
    ASSERT_TRUE(game.Started());
    GameTurn& turn = game.Turn();
    auto mode_is = [&turn](uint32_t mode) {
        return [&turn, mode] { return turn.dwGameMode == mode; };
    };
    auto few_turns = [&game] { game.RunUntil([] { return false; }, 3); };
    for (int click = 0; click < 3; ++click) {
        ASSERT_TRUE(game.RunUntil(mode_is(WAIT_CLICK))) << click;
        game.Click(700, 560);
        few_turns();
    }
    ASSERT_TRUE(game.RunUntil(mode_is(WAIT_CHOICE)));
    game.Click(400, 324);  // the question's first line, then the story

    ASSERT_TRUE(game.RunUntil(mode_is(WAIT_CLICK)));
    const uint32_t depth = CallStackDepth();
    game.Key(platform::kVkDown);
    few_turns();
    EXPECT_EQ(turn.dwGameMode, WAIT_CLICK) << "the line waits on";
    EXPECT_EQ(CallStackDepth(), depth);
    EXPECT_EQ(CountAtPriority(kWindowBackground), 1);
    for (int line = 0; line < testsupport::kSampleLines; ++line) {
        ASSERT_TRUE(game.RunUntil(mode_is(WAIT_CLICK))) << line;
        game.Click(700, 300);
        few_turns();
    }

    const int32_t ends = g_aiSystemVar[testsupport::kSampleVarStoryEnds];
    ASSERT_TRUE(game.RunUntil(mode_is(WAIT_WINDOW_FADE)));
    game.Key(platform::kVkDown);
    ASSERT_TRUE(game.RunUntil(mode_is(WAIT_CLICK)));
    EXPECT_EQ(g_aiSystemVar[testsupport::kSampleVarStoryEnds], ends + 1)
        << "a story began in the fade";
    EXPECT_EQ(CountAtPriority(kWindowBackground), 0);

    // Once it has ended, Down plays it again, in one window with its lines whole.
    game.Key(platform::kVkDown);
    few_turns();
    ASSERT_TRUE(game.RunUntil(mode_is(WAIT_CLICK)));
    EXPECT_EQ(CountAtPriority(kWindowBackground), 1);
    const TextBox* message = FindTextBox(kMessageBox);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->alpha, 255);
}

}  // namespace
