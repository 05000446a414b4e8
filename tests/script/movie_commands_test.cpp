// The movie commands, run through the interpreter with the movie loop on recorded services:
// the music stops and the display device is given up around the movie loop, and a close
// request during the movie goes to the close handler or ends the game.
#include <gtest/gtest.h>

#include <string>

#include "common/player_settings.h"
#include "platform/os/thread.h"
#include "script/game_messages.h"
#include "script/sound_commands.h"
#include "script/system_data.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::GameVar;
using testsupport::Imm;
using testsupport::Operand;
using testsupport::ScenarioAssembler;

constexpr uint32_t kPlayMovie = 0x05030002;
constexpr uint32_t kPlayMovieWithOperand = 0x05030003;
constexpr uint32_t kStopMovie = 0x05030101;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kHandlerClose = 13;
constexpr int32_t kIntro = 1;

class MovieCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDefaultSettings(1920, 1080);
        ASSERT_TRUE(CreateSystemDataImage({kSystemVariableCount, 0, 8}));
        ResetSoundCommandState();
        names_.Add("movie\\intro.ogv");
        g_aiGameVar[0] = g_aiGameVar[1] = 0;
    }
    void TearDown() override { FreeSystemData(); }

    void Post(uint32_t message) { ASSERT_TRUE(platform::CurrentThreadQueue().Post(message, 0, 0)); }

    // Runs the code (after a close handler when asked for one), then a mark in variable 1; the
    // handler puts a mark in variable 0 and returns.
    testsupport::RunResult Run(const ScenarioAssembler& body, bool close_handler = false) {
        ScenarioAssembler code;
        if (close_handler) code.SetInputHandler(kHandlerClose, "close");
        code.Append(body);
        code.Emit(kMove, {GameVar(1), Imm(1)}).Halt();
        code.Label("close").Emit(kMove, {GameVar(0), Imm(1)}).Return();
        testsupport::LoadScript(code.Build(), names_.Build());
        services_.calls.clear();
        return testsupport::RunScript();
    }

    testsupport::FileNameTableWriter names_;
    testsupport::RecordingGameServices services_;
    testsupport::RecordingScriptHost host_;
};

// Both play commands stop the music (its record stays), give the display up for the movie
// loop and take it back, and mark the file as seen; the script goes on after the movie.
TEST_F(MovieCommandsTest, AMoviePlaysWithTheMusicStoppedAndTheDisplayGivenUp) {
    g_dwCurrentBgm = 3 | kCurrentBgmLoops;
    const struct {
        ScenarioAssembler code;
        bool starts;
        const char* calls;
        uint32_t seen;  // the file's flag afterwards
    } cases[] = {
        {ScenarioAssembler().Emit(kPlayMovie, {Imm(kIntro)}), true,
         "StopBGMForMovie, ReleaseKeepDD, PlayMovie movie\\intro.ogv, StopMovie, Restore", 1},
        {ScenarioAssembler().Emit(kPlayMovieWithOperand, {Imm(kIntro), Imm(99)}), true,
         "StopBGMForMovie, ReleaseKeepDD, PlayMovie movie\\intro.ogv, StopMovie, Restore", 1},
        // A movie that does not start: no loop, the script goes on.
        {ScenarioAssembler().Emit(kPlayMovie, {Imm(kIntro)}), false,
         "StopBGMForMovie, ReleaseKeepDD, PlayMovie movie\\intro.ogv, Restore", 1},
        // No file: nothing plays.
        {ScenarioAssembler().Emit(kPlayMovie, {Imm(0)}), false,
         "StopBGMForMovie, ReleaseKeepDD, PlayMovie (none), Restore", 0},
    };
    for (const auto& c : cases) {
        ClearFileFlags();
        services_.movie_starts = c.starts;
        if (c.starts) Post(GM_MBUTTONUP);  // the click that ends the movie
        const testsupport::RunResult result = Run(c.code);
        EXPECT_EQ(services_.Joined(), c.calls);
        EXPECT_EQ(result.mode, WAIT_HALT);
        EXPECT_EQ(g_aiGameVar[1], 1);
        EXPECT_EQ(GetFileFlag(kIntro), c.seen);
        EXPECT_EQ(g_dwCurrentBgm, 3 | kCurrentBgmLoops);
        g_aiGameVar[1] = 0;
    }
}

// A close request during the movie: after the display is back the close handler runs (its
// return lands on the END behind the scenario); without one the game ends.
TEST_F(MovieCommandsTest, ACloseRequestDuringTheMovieGoesToTheCloseHandler) {
    for (const bool handler : {true, false}) {
        g_aiGameVar[0] = g_aiGameVar[1] = 0;
        Post(GM_CLOSE);
        const testsupport::RunResult result =
            Run(ScenarioAssembler().Emit(kPlayMovie, {Imm(kIntro)}), handler);
        EXPECT_EQ(services_.Joined(),
                  "StopBGMForMovie, ReleaseKeepDD, PlayMovie movie\\intro.ogv, StopMovie, Restore");
        EXPECT_EQ(result.mode, WAIT_END) << handler;
        EXPECT_EQ(g_aiGameVar[0], handler ? 1 : 0) << "the handler ran";
        EXPECT_EQ(g_aiGameVar[1], 0) << "the script went on after the movie";
        EXPECT_EQ(GetFileFlag(kIntro), 1u);
    }
}

TEST_F(MovieCommandsTest, TheStopCommandStopsTheMovieAndGoesOn) {
    const testsupport::RunResult result = Run(ScenarioAssembler().Emit(kStopMovie));
    EXPECT_EQ(services_.Joined(), "StopMovie");
    EXPECT_EQ(result.mode, WAIT_HALT);
    EXPECT_EQ(g_aiGameVar[1], 1);
}

}  // namespace
