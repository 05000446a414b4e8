/*
 * Drives the game thread's start-up, turns and shut-down against recording fakes. The fakes are a
 * clock that moves only when slept on or moved by a case, services that note each call by name and
 * let a case script the interpreter and the wait mode, and a recording UI bridge. The fixture
 * installs all three as the process-wide ones before each case and removes them after, resetting
 * the shared globals the thread reads. Whole-thread cases call InitGameThread or GameThreadProc.
 * Turn cases call BeginTurns once and then RunTurn on one GameTurn, posting to the current
 * thread's queue between turns. A subclass swaps in the real interpreter to run assembled particle
 * run-ahead scenarios.
 */
#include "script/game_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "app/main_window.h"
#include "app/startup.h"
#include "effects/particles.h"
#include "platform/os/arith.h"
#include "platform/os/clock.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "platform/text/sjis.h"
#include "platform/window/message_box_fake.h"
#include "platform/window/ui_bridge.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "support/kept_settings.h"
#include "support/quiet_game_services.h"
#include "support/scenario_assembler.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using platform::ThreadMessage;

// A clock that moves only when slept on (or when the test moves it), and keeps every sleep.
class StepClock : public platform::Clock {
public:
    // Starts at the given millisecond count; the fixture passes 0xFFFFFFF0, 16 ms below the 32-bit
    // wrap, so pacing and turn budgets are checked across the overflow.
    explicit StepClock(uint32_t start) : now(start) {}
    uint32_t NowMs() override { return now; }
    // Keeps each requested sleep and advances the clock by it, so a case can compare the exact
    // sleeps a turn made.
    void SleepMs(uint32_t ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    uint32_t now;
    std::vector<uint32_t> sleeps;
};

// Game services that note each call as a short string in calls, in call order, so a case can
// compare whole sequences or count one call.
class RecordingServices : public testsupport::QuietGameServices {
public:
    // Notes the renderer's low four bits, plus " full" when the full-screen bit is set; it fails
    // only when direct3d_fails is set and the low bits are kRendererDirect3D.
    bool InitGraphics(uint32_t renderer) override {
        Note("graphics " + std::to_string(renderer & 0xF) +
             ((renderer & kRendererFullScreen) ? " full" : ""));
        return !(direct3d_fails && (renderer & 0xF) == kRendererDirect3D);
    }
    void InitTextEngine() override { Note("text"); }
    void InitSound() override { Note("sound"); }
    void ApplyVolumes() override { Note("volumes"); }
    void SetMovieOwner() override { Note("movie owner"); }
    bool InitCallStack() override {
        Note("call stack");
        return !call_stack_fails;
    }
    void FreeCallStack() override { Note("free call stack"); }
    void ResetEngineState() override { Note("globals"); }
    // Counts every command. With no exec hook each command sets WAIT_HALT and succeeds, so a turn
    // runs one command and halts.
    bool ExecScriptCommand(GameTurn& turn) override {
        ++commands;
        return exec ? exec(turn) : (turn.dwGameMode = WAIT_HALT, true);
    }
    void RunWaitMode(GameTurn& turn) override {
        if (wait_mode) wait_mode(turn);
    }
    // True means the script has taken the close request; false lets the close end the game.
    bool EnterCloseHandler(GameTurn&) override { return has_close_handler; }
    void ShowObjectsAtPriority(int priority, bool show) override {
        Note("priority " + std::to_string(priority) + (show ? " on" : " off"));
    }
    // Counts ticks and reports the timeline over once the count reaches vibration_ends_at; the
    // default of 1000 keeps it running in any case that does not lower it.
    bool TickVibration(uint32_t) override { return ++ticks >= vibration_ends_at; }
    void PresentToWindow() override { Note("present"); }
    void PauseAnimations(bool pause) override { Note(pause ? "pause" : "resume"); }
    void ClearWeather() override { Note("weather"); }
    void DeleteTimelines() override { Note("timelines"); }
    void DeleteControls() override { Note("controls"); }
    void SaveSystemData() override { Note("save system data"); }
    void TermSound() override { Note("term sound"); }
    void TermTextEngine() override { Note("term text"); }
    void ShutdownGraphics() override { Note("shutdown graphics"); }
    void FreeInputHandlers() override { Note("free input handlers"); }
    void FreeScriptData() override { Note("free script"); }
    void FreeSystemData() override { Note("free system data"); }
    void FreeSaveImage() override { Note("free save image"); }
    void ClearHistory() override { Note("clear history"); }

    void Note(std::string call) { calls.push_back(std::move(call)); }
    // How many noted calls have exactly this text.
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<std::string> calls;
    std::function<bool(GameTurn&)> exec;
    std::function<void(GameTurn&)> wait_mode;
    bool direct3d_fails = false;
    bool call_stack_fails = false;
    bool has_close_handler = false;
    int commands = 0;
    int ticks = 0;
    int vibration_ends_at = 1000;
};

// Each case starts with no system flags, display option 2, no input flags, Direct3D allowed and
// the application active.
class GameThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClockForTesting(&clock_);
        SetGameServices(&services_);
        SetUiBridge(&bridge_);
        g_dwSystemFlags = 0;
        g_dwDisplayOption = 2;
        g_dwInputFlags = 0;
        g_bForceSoftwareRenderer = 0;
        g_bAppActive = 1;
    }
    void TearDown() override {
        // Cases hold skip sources or auto mode, or ask for the software renderer: the next case
        // would start skipping, or never try the Direct3D one.
        g_dwInputFlags = 0;
        g_bForceSoftwareRenderer = 0;
        SetUiBridge(nullptr);
        SetGameServices(nullptr);
        platform::SetClockForTesting(nullptr);
    }
    // Asserts the post succeeded, so a case never runs a turn expecting a message that was not
    // queued.
    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        ASSERT_TRUE(platform::CurrentThreadQueue().Post(message, wParam, lParam));
    }

    testsupport::KeptSettings settings_;  // the screen mode and the display option
    StepClock clock_{0xFFFFFFF0u};        // near the wrap
    RecordingServices services_;
    platform::RecordingUiBridge bridge_;
};

// With the full-screen flag the first renderer tried is kind 1 with the full-screen bit. The
// services then start in this fixed order, and a successful start leaves display option 2 as it
// was.
TEST_F(GameThreadTest, StartsItsServicesInOrder) {
    g_dwSystemFlags = kSystemFlagFullScreen;
    ASSERT_TRUE(InitGameThread());
    EXPECT_EQ(services_.calls,
              (std::vector<std::string>{"graphics 1 full", "text", "sound", "volumes",
                                        "movie owner", "call stack", "globals"}));
    EXPECT_EQ(g_dwDisplayOption.load(), 2u);
}

// A failed Direct3D start is retried with kind 4 and sets display option 0. Exactly one message
// box is shown, owned by the main window and routed through the UI bridge; its text is held as
// CP932 and converted before comparing.
TEST_F(GameThreadTest, AWeakDeviceIsReportedOnceAndTheSoftwareRendererTakesOver) {
    platform::ScopedFakeMessageBoxes boxes;
    services_.direct3d_fails = true;
    ASSERT_TRUE(InitGameThread());
    EXPECT_EQ(services_.calls[0], "graphics 1");
    EXPECT_EQ(services_.calls[1], "graphics 4");
    EXPECT_EQ(g_dwDisplayOption.load(), 0u);
    const auto shown = boxes->Boxes();
    ASSERT_EQ(shown.size(), 1u);
    std::string text;
    ASSERT_TRUE(platform::Cp932ToUtf8(shown[0].text, &text));
    EXPECT_EQ(text,
              "ご使用のグラフィックデバイスでは、充分な機能が使用出来ません。\r\n"
              "DirectXの使用を停止します。");
    EXPECT_EQ(shown[0].owner, platform::MessageBoxOwner::kMainWindow);
    // The box is shown on the UI thread.
    EXPECT_EQ(bridge_.Calls(), (std::vector<std::string>{"message-box"}));
}

// The forced software renderer skips the Direct3D attempt: kind 4 is the first graphics start, and
// the display option drops to 0 as on a failed start.
TEST_F(GameThreadTest, TheCommandLineSwitchGoesStraightToTheSoftwareRenderer) {
    g_bForceSoftwareRenderer = 1;
    ASSERT_TRUE(InitGameThread());
    EXPECT_EQ(services_.calls[0], "graphics 4");
    EXPECT_EQ(services_.Count("graphics 1"), 0u);
    EXPECT_EQ(g_dwDisplayOption.load(), 0u);
}

// A failed call stack start makes GameThreadProc return 0 once the call stack is freed, before any
// command runs and with nothing sent to the window.
TEST_F(GameThreadTest, WithoutACallStackTheThreadEndsAtOnceWithoutAskingTheWindow) {
    services_.call_stack_fails = true;
    EXPECT_EQ(GameThreadProc(), 0u);
    EXPECT_EQ(services_.calls.back(), "free call stack");
    EXPECT_EQ(services_.commands, 0);
    EXPECT_TRUE(bridge_.Calls().empty());
}

TEST_F(GameThreadTest, AScriptThatEndsAtOnceShutsDownInOrderAndAsksTheWindowToGo) {
    services_.exec = [](GameTurn& turn) {
        turn.dwGameMode = WAIT_END;
        return true;
    };
    EXPECT_EQ(GameThreadProc(), 0u);
    // Only the tail is compared, since the start-up calls come first.
    const std::vector<std::string> end(services_.calls.end() - 13, services_.calls.end());
    EXPECT_EQ(end, (std::vector<std::string>{
                       "weather", "timelines", "controls", "save system data", "term sound",
                       "term text", "shutdown graphics", "free call stack", "free input handlers",
                       "free script", "free system data", "free save image", "clear history"}));
    EXPECT_EQ(bridge_.Calls(), (std::vector<std::string>{"post-message"}));
    // The end runs once, however often it is asked for.
    ExitGame();
    EXPECT_EQ(services_.Count("save system data"), 1u);
}

// A false return from a command is fatal: the thread ends through the full shutdown, saving system
// data once.
TEST_F(GameThreadTest, AFatalInterpreterResultEndsTheGame) {
    services_.exec = [](GameTurn&) { return false; };
    EXPECT_EQ(GameThreadProc(), 0u);
    EXPECT_EQ(services_.Count("save system data"), 1u);
}

// Each row gives when the frame finishes drawing and the sleeps the turn then makes. At 10, 29 and
// 30 ms the present falls 30 ms after the previous one (10+20, 29+1, 30+0). At 31 and 32 ms there
// is no sleep, and at 33 and 40 ms there is a sleep of 1. Every row presents once, stamps
// last_present with the clock after any sleep and clears drawn.
TEST_F(GameThreadTest, FramesArePacedTo33Milliseconds) {
    struct Case {
        uint32_t drawn_after;  // ms since the last present when the frame is done
        std::vector<uint32_t> sleeps;
    } cases[] = {
        {10, {20}}, {29, {1}}, {30, {0}}, {31, {}}, {32, {}}, {33, {1}}, {40, {1}},
    };
    for (const auto& c : cases) {
        // A fresh turn for each row, so nothing from the previous row's turn carries over.
        GameTurn turn;
        BeginTurns(turn);
        services_.wait_mode = [&](GameTurn& t) {
            clock_.now += c.drawn_after;
            t.drawn = true;
        };
        services_.exec = [](GameTurn& t) {
            t.dwGameMode = 1;
            return true;
        };
        // Clears what earlier rows recorded, so each row's sleeps and present count are its own.
        clock_.sleeps.clear();
        services_.calls.clear();
        RunTurn(turn);
        EXPECT_EQ(clock_.sleeps, c.sleeps) << c.drawn_after;
        EXPECT_EQ(services_.Count("present"), 1u);
        EXPECT_EQ(turn.last_present, clock_.now);
        EXPECT_FALSE(turn.drawn);
    }
}

// With a skip source in g_dwInputFlags, a wait that ends while drawing sleeps only 1 ms rather
// than the rest of the frame.
TEST_F(GameThreadTest, WhileSkippingAnEndedWaitSleepsOnlyOneMillisecond) {
    GameTurn turn;
    BeginTurns(turn);
    g_dwInputFlags = 1;
    turn.dwGameMode = 1;
    services_.wait_mode = [](GameTurn& t) {
        t.drawn = true;
        t.dwGameMode = WAIT_NONE;  // the click wait ended
    };
    RunTurn(turn);
    EXPECT_EQ(clock_.sleeps, (std::vector<uint32_t>{1}));
}

// The first turn runs the default command, which halts, and does not sleep. The second finds the
// halt, runs nothing, draws nothing and sleeps 1 ms.
TEST_F(GameThreadTest, AHaltedTurnSleepsOneMillisecondAndABusyOneDoesNot) {
    GameTurn turn;
    BeginTurns(turn);
    RunTurn(turn);  // runs a command that halts
    EXPECT_TRUE(clock_.sleeps.empty());
    EXPECT_EQ(services_.commands, 1);
    RunTurn(turn);  // nothing to run, nothing drawn
    EXPECT_EQ(clock_.sleeps, (std::vector<uint32_t>{1}));
    EXPECT_EQ(services_.commands, 1);
}

// A scenario that never waits: each turn stops running commands once its time for them is
// used up, whether its commands are quick or slow, so that the next turn answers the queue;
// then the commands go on.
TEST_F(GameThreadTest, AScenarioThatNeverWaitsLeavesEachTurnInTimeToAnswerItsQueue) {
    struct Case {
        const char* name;
        int commands_per_step;  // commands that pass before the clock moves
        uint32_t step_ms;       // how far it then moves
    } cases[] = {
        {"quick commands", 100000, 1},
        {"commands of 1 ms", 1, 1},
        {"commands of 3 ms", 1, 3},
        {"commands of 40 ms", 1, 40},
        {"quick commands, then a slow one", 5000, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTurn turn;
        BeginTurns(turn);
        services_.commands = 0;
        // The command count is raised before this hook runs. The clock moves by step_ms on every
        // commands_per_step-th command, so quick commands advance it rarely and slow ones every
        // time; the mode is never changed, so no command waits.
        services_.exec = [&](GameTurn&) {
            if (services_.commands % c.commands_per_step == 0) clock_.now += c.step_ms;
            return true;  // never a wait
        };
        // Three turns in a row each stay in WAIT_NONE and run at least one command.
        for (int t = 0; t < 3; ++t) {
            const uint32_t start = clock_.now;
            const int before = services_.commands;
            RunTurn(turn);
            EXPECT_EQ(turn.dwGameMode, WAIT_NONE);
            EXPECT_GT(services_.commands, before);
            // The turn ends with the first command that finds its time used up.
            EXPECT_LT(clock_.now - start, kCommandTurnMs + std::max(c.step_ms, 1u));
        }
        // A ping carries an event's address in lParam; the next turn must signal it even though
        // commands never stop asking for time.
        platform::Event event;
        Post(GM_PING, 0, reinterpret_cast<intptr_t>(&event));
        RunTurn(turn);
        EXPECT_TRUE(event.Wait(0));
    }
}

// The turns run the real interpreter on a scenario whose level-0 close handler sets the result
// to 9: two emitters of 1024 particles each, started with a run-ahead of `frames` frames, then
// the result set to 7.
class ParticleRunAheadTest : public GameThreadTest {
protected:
    // Sends commands and close requests to the real interpreter and keeps every other recorded
    // call.
    struct ScriptServices : RecordingServices {
        bool ExecScriptCommand(GameTurn& turn) override { return ExecNextCommand(turn); }
        bool EnterCloseHandler(GameTurn& turn) override { return EnterScriptCloseHandler(turn); }
    };

    void SetUp() override {
        GameThreadTest::SetUp();
        // Replaces the recording services the base SetUp installed; the base TearDown still
        // uninstalls whichever are set.
        SetGameServices(&script_services_);
        // A fixed seed, so two runs of the same emitters draw the same random numbers.
        platform::CrtRandReset(1);
    }
    void TearDown() override {
        // Removes the scenario's emitters before the base uninstalls the services, so the next
        // case starts with none.
        ClearAllParticles();
        GameThreadTest::TearDown();
    }
    static std::vector<uint8_t> Scenario(int32_t frames) {
        using testsupport::Imm;
        testsupport::ScenarioAssembler code;
        code.SetInputHandler(13, "close")
            .Emit(0x0403000A,
                  {Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0), Imm(0)});
        for (int32_t id : {1, 2}) {
            code.Emit(0x0403010E, {Imm(id), 0, Imm(1024), Imm(0), Imm(300), Imm(0), Imm(800),
                                   Imm(600), Imm(800), Imm(50), Imm(4000), Imm(1000), Imm(0)});
        }
        code.Emit(0x04030302, {Imm(frames)})
            .Emit(0x01000B02, {Imm(7)})
            .Halt()
            .Label("close")
            .Emit(0x01000B02, {Imm(9)})
            .Halt();
        return code.Build();
    }
    // The emitters' particles as they stand.
    static std::vector<Particle> Particles() {
        std::vector<Particle> all;
        // Walks the emitter list from its head and joins each emitter's particles in list order,
        // so two snapshots line up index by index.
        for (ParticleEmitter* e = g_pEmitterList; e; e = e->next) {
            all.insert(all.end(), std::begin(e->particles), std::end(e->particles));
        }
        return all;
    }

    ScriptServices script_services_;
};

// Exact == on each listed field, with no tolerance: the split run and the single run must agree
// exactly.
bool SameParticle(const Particle& a, const Particle& b) {
    return a.alive == b.alive && a.x == b.x && a.y == b.y && a.z == b.z &&
           a.velocity_x == b.velocity_x && a.velocity_y == b.velocity_y &&
           a.velocity_z == b.velocity_z && a.drift_x == b.drift_x && a.drift_y == b.drift_y &&
           a.drift_z == b.drift_z && a.life == b.life && a.drift_weight == b.drift_weight;
}

// A run-ahead too long for one turn goes on turn after turn, the queue answered between its
// parts, and the command behind it runs once it is over; the particles end as one run of the
// whole count leaves them.
TEST_F(ParticleRunAheadTest, GoesOnTurnByTurnAndEndsAsOneRunWould) {
    constexpr int32_t kFrames = 3000;
    testsupport::LoadScript(Scenario(kFrames));
    GameTurn turn;
    BeginTurns(turn);
    // The first turn cannot finish 3000 frames, so the result is not yet 7.
    RunTurn(turn);
    EXPECT_NE(g_iResult, 7) << "the run-ahead took one turn";
    platform::Event event;
    Post(GM_PING, 0, reinterpret_cast<intptr_t>(&event));
    RunTurn(turn);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_NE(g_iResult, 7);
    // Two turns have run. Keep turning until the result is 7, stopping at 100 so a run-ahead that
    // never ends fails the case instead of hanging it.
    int turns = 2;
    while (g_iResult != 7 && turns < 100) {
        RunTurn(turn);
        ++turns;
    }
    EXPECT_EQ(g_iResult, 7);
    EXPECT_GE(turns, 3);
    const std::vector<Particle> run = Particles();

    // The same emitters run ahead in one go.
    testsupport::LoadScript(Scenario(0));
    // Reseeding after the reload repeats the first run's random draws. The run-ahead of 0 frames
    // then lets AdvanceParticles do all 3000 frames outside any turn.
    platform::CrtRandReset(1);
    BeginTurns(turn);
    RunTurn(turn);
    ASSERT_EQ(g_iResult, 7);
    AdvanceParticles(kFrames);
    const std::vector<Particle> whole = Particles();
    ASSERT_EQ(run.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < run.size(); ++i) differing += !SameParticle(run[i], whole[i]);
    EXPECT_EQ(differing, 0u);
}

// A close request during a run-ahead: the level-0 close handler, which returns to the END word
// and never to the story, runs at once; the rest of the run-ahead is dropped.
TEST_F(ParticleRunAheadTest, ACloseHandlerRunsAtOnce) {
    // 20000 frames keeps the run-ahead going well past the first turn, so the close arrives in the
    // middle of it.
    testsupport::LoadScript(Scenario(20000));
    GameTurn turn;
    BeginTurns(turn);
    RunTurn(turn);
    EXPECT_NE(g_iResult, 7);
    Post(GM_CLOSE);
    RunTurn(turn);
    EXPECT_EQ(g_iResult, 9);
    EXPECT_EQ(turn.dwGameMode, WAIT_HALT);
}

// The first turn settles the indicators before the flags are set. After that, each change switches
// priorities 17 and 18 once: the first turn after the change switches both, and the second adds
// nothing.
TEST_F(GameThreadTest, IndicatorsSwitchOnceWhenSkippingOrAutoModeStartsAndEnds) {
    GameTurn turn;
    BeginTurns(turn);
    RunTurn(turn);
    g_dwInputFlags = 2 | 0x800;  // a skip source and auto mode
    services_.calls.clear();
    RunTurn(turn);
    RunTurn(turn);
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"priority 17 on", "priority 18 on"}));
    g_dwInputFlags = 0;
    services_.calls.clear();
    RunTurn(turn);
    RunTurn(turn);
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"priority 17 off", "priority 18 off"}));
}

// While control is held in an active application the turn sets input bit 4; once g_bAppActive is
// 0, the next turn clears it.
TEST_F(GameThreadTest, CtrlIsASkipSourceOnlyWhileHeldInAnActiveWindow) {
    struct ControlHeld : RecordingServices {
        bool IsControlHeld() override { return true; }
    } held;
    SetGameServices(&held);
    GameTurn turn;
    BeginTurns(turn);
    RunTurn(turn);
    EXPECT_EQ(g_dwInputFlags.load(), 4u);
    g_bAppActive = 0;
    RunTurn(turn);
    EXPECT_EQ(g_dwInputFlags.load(), 0u);
}

// With the end at 2, the first turn's tick leaves EFFECT_SHAKE set and the second turn's tick
// clears it in that same turn.
TEST_F(GameThreadTest, TheShakeBitClearsInTheTurnTheTimelineEnds) {
    GameTurn turn;
    BeginTurns(turn);
    services_.vibration_ends_at = 2;
    services_.exec = [](GameTurn& t) {
        t.dwGameMode = WAIT_HALT;
        t.dwEffectMode |= EFFECT_SHAKE;
        return true;
    };
    RunTurn(turn);
    EXPECT_EQ(turn.dwEffectMode & EFFECT_SHAKE, EFFECT_SHAKE);
    RunTurn(turn);
    EXPECT_EQ(services_.ticks, 2);
    EXPECT_EQ(turn.dwEffectMode & EFFECT_SHAKE, 0u);
}

// A ping signals its event within the turn. GM_PAUSE 1 signals, sets paused_by_request, runs no
// command and sleeps a whole 33 ms. GM_PAUSE 0 signals and resumes, so that turn runs a command
// again; pause and resume each reach the animations once.
TEST_F(GameThreadTest, PingAndPauseAreAnsweredAndAPausedGameOnlySleeps) {
    GameTurn turn;
    BeginTurns(turn);
    turn.dwGameMode = 1;
    platform::Event event;
    const auto handle = reinterpret_cast<intptr_t>(&event);
    Post(GM_PING, 0, handle);
    RunTurn(turn);
    EXPECT_TRUE(event.Wait(0));

    Post(GM_PAUSE, 1, handle);
    turn.dwGameMode = WAIT_NONE;
    clock_.sleeps.clear();
    RunTurn(turn);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(turn.paused_by_request);
    EXPECT_EQ(services_.commands, 0);
    EXPECT_EQ(clock_.sleeps, (std::vector<uint32_t>{33}));

    Post(GM_PAUSE, 0, handle);
    RunTurn(turn);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_EQ(services_.commands, 1);
    EXPECT_EQ(services_.Count("pause"), 1u);
    EXPECT_EQ(services_.Count("resume"), 1u);
}

// With a close handler the script takes the request and nothing is saved. Without one,
// GameThreadProc answers the queued close by shutting down, saving system data once.
TEST_F(GameThreadTest, ACloseRequestEndsTheGameUnlessTheScriptHandlesIt) {
    services_.has_close_handler = true;
    GameTurn turn;
    BeginTurns(turn);
    Post(GM_CLOSE);
    RunTurn(turn);
    EXPECT_EQ(services_.Count("save system data"), 0u);

    services_.has_close_handler = false;
    Post(GM_CLOSE);
    EXPECT_EQ(GameThreadProc(), 0u);
    EXPECT_EQ(services_.Count("save system data"), 1u);
}

// Three queued toggles merge into one switch, which sets kSystemFlagFullScreen and sends one
// message to the window; a later single toggle switches back.
TEST_F(GameThreadTest, TheFullScreenSwitchRunsOnceForQueuedDuplicatesAndRestylesTheWindow) {
    GameTurn turn;
    BeginTurns(turn);
    turn.dwGameMode = 1;
    Post(GM_TOGGLE_FULLSCREEN);
    Post(GM_TOGGLE_FULLSCREEN);
    Post(GM_TOGGLE_FULLSCREEN);
    RunTurn(turn);
    EXPECT_EQ(g_dwSystemFlags.load(), kSystemFlagFullScreen);
    EXPECT_EQ(bridge_.Calls(), (std::vector<std::string>{"send-message"}));
    Post(GM_TOGGLE_FULLSCREEN);
    RunTurn(turn);
    EXPECT_EQ(g_dwSystemFlags.load(), 0u);
}

// A call that reaches no services must not vanish without a sign: the process stops and says
// why.
TEST(GameServicesTest, WithNoServicesInstalledAndNoFallbackTheProcessStopsAndSaysWhy) {
    // The threadsafe style reruns the test binary for this case only, so the statement runs in a
    // fresh process where no other case's services are installed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetGameServices(nullptr);
            SetFallbackGameServices(nullptr);
            Services().DrawFrame();
        },
        "services were used before any were installed");
}

}  // namespace
