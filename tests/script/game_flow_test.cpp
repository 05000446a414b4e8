// The game flow between the interpreter's commands: the work of each wait mode, the input
// routing, skipping and auto mode with the auto-advance wait, and the freeze after a focus
// loss. Time runs on a fake clock placed so that the waits cross the wrap of the clock.
#include <gtest/gtest.h>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/fake_clock.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/call_stack.h"
#include "script/flow_control.h"
#include "script/game_messages.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "support/quiet_game_services.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::Imm;

constexpr uint32_t kStart = 0xFFFFFF00u;  // 256 ms before the clock wraps

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A game start on services that do nothing: the end of a game runs once per game, and
        // a test that ended one leaves that behind.
        {
            testsupport::QuietGameServices quiet;
            SetGameServices(&quiet);
            ASSERT_TRUE(InitGameThread());
        }
        SetGameServices(&services_);
        SetDefaultSettings(1920, 1080);
        g_dwInputFlags = 0;
        g_bGameFrozen = g_bSoundPaused = g_bSoundMuted = 0;
        g_bAppActive = 1;
        g_bWaitCanBeCut = 0;
        ResetSkipAutoState();
        testsupport::ScenarioAssembler code;
        code.Halt().Label("handler").Halt().Label("target1").Halt().Label("target2").Halt();
        testsupport::LoadScript(code.Build());
        turn_.ip = 32;
        g_adwWaitStart[0] = kStart;
    }
    // Runs the mode's work `elapsed` ms after the wait started.
    void Work(uint32_t mode, uint32_t elapsed) {
        clock_->Set(kStart + elapsed);
        turn_.dwGameMode = mode;
        turn_.drawn = false;
        services_.calls.clear();
        RunWaitModeWork(turn_);
    }
    bool Route(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = (300 << 16) | 400) {
        services_.calls.clear();
        return RouteInputMessage({message, wParam, lParam}, turn_);
    }

    platform::ScopedFakeClock clock_{kStart};
    testsupport::RecordingGameServices services_;
    testsupport::RecordingScriptHost host_;
    GameTurn turn_;
};

TEST_F(GameFlowTest, EachWaitModeDoesItsWorkOfOneTurn) {
    struct Case {
        const char* what;
        uint32_t mode;
        uint32_t length;
        uint32_t elapsed;
        uint32_t input_flags;  // skipping, auto mode
        bool reveal_running, has_timeline, timeline_ends, transition_ends;
        uint32_t next_mode;
        bool drawn;
        const char* calls;
    } cases[] = {
        {"click, skipping", WAIT_CLICK, 0, 5, kSkipAll, false, false, false, false, WAIT_NONE, true,
         "StopLV 0 -1, CommitHistory, DrawFrame"},
        {"click without length", WAIT_CLICK, 0, 99999, 0, false, false, false, false, WAIT_CLICK,
         true, "DrawFrame"},
        {"click of 500 ms, at 500", WAIT_CLICK, 500, 500, 0, false, false, false, false, WAIT_CLICK,
         true, "DrawFrame"},
        {"click of 500 ms, at 501", WAIT_CLICK, 500, 501, 0, false, false, false, false, WAIT_NONE,
         true, "StopLV 0 -1, CommitHistory, DrawFrame"},
        {"time, skipping", WAIT_TIME, 5000, 0, kSkipRead, false, false, false, false, WAIT_NONE,
         true, "DrawFrame"},
        {"time without length", WAIT_TIME, kNoWaitLength, 99999, 0, false, false, false, false,
         WAIT_TIME, true, "DrawFrame"},
        {"time without length, auto", WAIT_TIME, 0, 301, kAutoMode, false, false, false, false,
         WAIT_NONE, true, "DrawFrame"},
        {"time of 300 at 300", WAIT_TIME, 300, 300, 0, false, false, false, false, WAIT_TIME, true,
         "DrawFrame"},
        {"text revealing", WAIT_TEXT, 0, 0, 0, true, false, false, false, WAIT_TEXT, true,
         "DrawFrame"},
        {"text revealed", WAIT_TEXT, 0, 0, 0, false, false, false, false, WAIT_NONE, true,
         "CommitHistory, DrawFrame"},
        {"text, skipping", WAIT_TEXT, 0, 0, kSkipCtrl, true, false, false, false, WAIT_NONE, true,
         "FinishAllTextReveal, StopLV 0 -1, CommitHistory, DrawFrame"},
        {"text then click, revealed", WAIT_TEXT_CLICK, 900, 0, 0, false, false, false, false,
         WAIT_CLICK, true, "DrawFrame"},
        {"timeline missing", WAIT_TIMELINE, 0, 0, 0, false, false, false, false, WAIT_NONE, false,
         ""},
        {"timeline running", WAIT_TIMELINE, 0, 0, 0, false, true, false, false, WAIT_TIMELINE, true,
         "Tick, DrawFrame"},
        {"timeline ends", WAIT_TIMELINE, 0, 0, 0, false, true, true, false, WAIT_NONE, true,
         "Tick, DrawFrame"},
        {"halt", WAIT_HALT, 0, 0, 0, false, false, false, false, WAIT_HALT, false, ""},
        {"draw", WAIT_DRAW, 0, 0, 0, false, false, false, false, WAIT_NONE, true, "DrawFrame"},
        {"present", WAIT_PRESENT, 0, 0, 0, false, false, false, false, WAIT_NONE, true, ""},
        {"transition running", WAIT_TRANSITION, 0, 0, 0, false, false, false, false,
         WAIT_TRANSITION, true, ""},
        {"transition ends", WAIT_TRANSITION, 0, 0, 0, false, false, false, true, WAIT_NONE, true,
         "EndTransition"},
        {"choice", WAIT_CHOICE, 0, 0, kSkipAll, false, false, false, false, WAIT_CHOICE, true,
         "DrawFrame"},
        {"window fade without timeline", WAIT_WINDOW_FADE, 0, 0, 0, false, false, false, false,
         WAIT_NONE, false, "WindowFade 2 0, ShowMessageWindow 0 1"},
        {"window fade, skipping", WAIT_WINDOW_FADE, 0, 0, kSkipAll, false, true, false, false,
         WAIT_NONE, true, "TickToEnd, WindowFade 2 0, ShowMessageWindow 0 1, DrawFrame"},
        {"choice hidden without list", WAIT_CHOICE_HIDDEN, 0, 0, 0, false, false, false, false,
         WAIT_CHOICE_HIDDEN, false, ""},
        {"no such mode", 13, 0, 0, 0, false, false, false, false, 13, false, ""},
    };
    g_dwSystemFlags = 3u << kSystemFlagAutoWaitShift;  // 300 ms for timed waits in auto mode
    for (const Case& c : cases) {
        g_dwInputFlags = c.input_flags;
        g_adwWaitLength[0] = c.length;
        services_.reveal_running = c.reveal_running;
        services_.has_timeline = c.has_timeline;
        services_.timeline_ends = c.timeline_ends;
        services_.transition_ends = c.transition_ends;
        Work(c.mode, c.elapsed);
        EXPECT_EQ(turn_.dwGameMode, c.next_mode) << c.what;
        EXPECT_EQ(turn_.drawn, c.drawn) << c.what;
        EXPECT_EQ(services_.Joined(), c.calls) << c.what;
    }
}

TEST_F(GameFlowTest, TheStopwatchWaitEndsWhenTheLevelsStopwatchIsOlderThanTheLength) {
    g_adwStopwatch[0] = kStart;
    g_adwWaitLength[0] = 400;  // ends past the wrap
    Work(WAIT_STOPWATCH, 400);
    EXPECT_EQ(turn_.dwGameMode, WAIT_STOPWATCH);
    Work(WAIT_STOPWATCH, 401);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
}

TEST_F(GameFlowTest, AClickThatNoControlTakesActsByTheWaitMode) {
    struct Case {
        uint32_t mode;
        bool cut;
        uint32_t next_mode;
        const char* calls;
    } cases[] = {
        {WAIT_NONE, false, WAIT_NONE, ""},
        {WAIT_CLICK, false, WAIT_NONE, "StopLV 0 -1, CommitHistory"},
        {WAIT_TIME, false, WAIT_NONE, ""},
        {WAIT_TEXT, false, WAIT_NONE, "FinishAllTextReveal, CommitHistory"},
        {WAIT_TEXT_CLICK, false, WAIT_CLICK, "FinishAllTextReveal"},
        {WAIT_TIMELINE, true, WAIT_PRESENT, "TickToEnd"},
        {WAIT_TIMELINE, false, WAIT_TIMELINE, ""},
        {WAIT_TRANSITION, false, WAIT_TRANSITION, ""},
        {WAIT_TRANSITION, true, WAIT_PRESENT, "EndTransition"},
        {WAIT_WINDOW_FADE, true, WAIT_NONE, "TickToEnd, WindowFade 2 0, ShowMessageWindow 0 1"},
        {WAIT_HALT, false, WAIT_HALT, ""},
        {WAIT_BUTTON_ANIM, false, WAIT_BUTTON_ANIM, ""},
    };
    services_.has_timeline = true;
    for (const auto& c : cases) {
        for (uint32_t message : {GM_LBUTTONUP, GM_KEYDOWN}) {
            g_bWaitCanBeCut = c.cut ? 1 : 0;
            turn_.dwGameMode = c.mode;
            // Enter acts exactly as the click.
            EXPECT_TRUE(Route(message, message == GM_KEYDOWN ? platform::kVkReturn : 0));
            EXPECT_EQ(turn_.dwGameMode, c.next_mode) << c.mode << " " << message;
            EXPECT_EQ(services_.Joined(), c.calls) << c.mode << " " << message;
        }
    }
    // The text is shown whole and the wait goes on as a click wait with its mark.
    g_dwClickMarkFile = 0;  // file 0 names nothing: the mark is asked for but not made
    turn_.dwGameMode = WAIT_TEXT_CLICK;
    services_.has_wait_gauge = true;
    Route(GM_LBUTTONUP);
    EXPECT_EQ(services_.Joined(), "FinishAllTextReveal, WaitGaugeOn 1");
    EXPECT_EQ(g_adwWaitLength[0], kNoWaitLength);
}

TEST_F(GameFlowTest, InputHandlersTakeTheirEventWithAFrameThatRestoresTheWait) {
    g_aInputHandlers[0][kHandlerRightClick] = 36;
    turn_.dwGameMode = WAIT_CLICK;
    EXPECT_FALSE(Route(GM_RBUTTONUP));  // the draining ends
    EXPECT_EQ(turn_.ip, 36u);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    ASSERT_EQ(CallStackDepth(), 1u);
    EXPECT_EQ(CallStackFrame(0).offset, 32u);
    EXPECT_EQ(CallStackFrame(0).tag, WAIT_CLICK);

    // Without a handler a right click does nothing; held input is dropped.
    turn_.dwGameMode = WAIT_CLICK;
    EXPECT_TRUE(Route(GM_MBUTTONUP));
    EXPECT_EQ(turn_.dwGameMode, WAIT_CLICK);
    turn_.paused_by_request = true;
    EXPECT_TRUE(Route(GM_RBUTTONUP));
    EXPECT_EQ(CallStackDepth(), 1u);
    turn_.paused_by_request = false;

    // A handler entered with the call stack full ends the game.
    while (PushCallStack(32, 0, 0)) {
    }
    EXPECT_ANY_THROW(Route(GM_RBUTTONUP));
    EXPECT_EQ(services_.Joined(), "SaveSystemData");
}

TEST_F(GameFlowTest, ButtonGroupsTakeClicksByTheButtonResultRule) {
    auto& first = services_.groups[1];
    auto& second = services_.groups[2];
    first = {true, true, 0, 1, 40, false, false};                // target1
    second = {true, true, 0, 1, 44, false, false};               // target2
    services_.groups[3] = {true, true, 1, 1, 36, false, false};  // another level: never asked
    turn_.dwGameMode = WAIT_HALT;
    Route(GM_LBUTTONUP);
    // Both act in slot order: the second target wins, the first is the second frame's return.
    EXPECT_EQ(services_.Joined(), "Click 1 400,300, Click 2 400,300");
    EXPECT_EQ(turn_.ip, 44u);
    ASSERT_EQ(CallStackDepth(), 2u);
    EXPECT_EQ(CallStackFrame(1).offset, 40u);
    EXPECT_EQ(CallStackFrame(0).tag, WAIT_HALT);

    // Enter: only the first group that takes it.
    ClearCallStack();
    Route(GM_KEYDOWN, platform::kVkSpace);
    EXPECT_EQ(services_.Joined(), "Key 1 32");
    EXPECT_EQ(CallStackDepth(), 1u);

    // The auto and skip values switch the modes; a skip button while skipping stops it.
    second.present = false;
    first.result = AUTO_TOGGLE;
    Route(GM_LBUTTONUP);
    EXPECT_TRUE(IsAutoMode());
    first.result = SKIP_ALL;
    Route(GM_LBUTTONUP);
    EXPECT_EQ(g_dwInputFlags.load() & kSkipSources, kSkipAll);
    first.result = SKIP_READ;
    Route(GM_LBUTTONUP);
    EXPECT_FALSE(IsSkipping());
}

TEST_F(GameFlowTest, AGroupsCloseActionFollowsItsDecision) {
    struct Case {
        uint32_t action;
        bool animates;
        uint32_t next_mode;
        const char* calls;
    } cases[] = {
        {0, false, WAIT_NONE, "Delete 1"},  {0, true, WAIT_BUTTON_ANIM, "Closing 1"},
        {1, false, WAIT_NONE, ""},          {1, true, WAIT_BUTTON_ANIM, ""},
        {2, false, WAIT_NONE, "Hide 1"},    {2, true, WAIT_BUTTON_ANIM, "Closing 1"},
        {3, false, WAIT_NONE, "Closing 1"}, {9, false, WAIT_CLICK, ""},
    };
    for (const auto& c : cases) {
        services_.groups[1] = {true, true, 0, c.action, 40, c.animates, false};
        turn_.dwGameMode = WAIT_CLICK;
        Route(GM_LBUTTONUP);
        services_.calls.erase(services_.calls.begin());  // the click itself
        EXPECT_EQ(turn_.dwGameMode, c.next_mode) << c.action << c.animates;
        EXPECT_EQ(services_.Joined(), c.calls) << c.action << c.animates;
    }
    // The decide animation ends the wait, then the close action applies.
    services_.groups[1] = {true, true, 0, 0, 40, true, false};
    turn_.dwGameMode = WAIT_CLICK;
    Route(GM_LBUTTONUP);
    Work(WAIT_BUTTON_ANIM, 0);
    EXPECT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    services_.groups[1].animation_done = true;
    Work(WAIT_BUTTON_ANIM, 0);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(services_.Joined(), "Delete 1");
    Work(WAIT_BUTTON_ANIM, 0);  // its slot is empty now: the wait ends at once
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
}

TEST_F(GameFlowTest, SlidersFollowTheMouseAndTheirDecideAnimationIsTheirOwn) {
    services_.active_slider = 2;
    turn_.dwGameMode = WAIT_HALT;
    Route(GM_LBUTTONDOWN);
    Route(GM_MOUSEMOVE);
    EXPECT_EQ(services_.Joined(), "Apply 2");
    EXPECT_EQ(turn_.dwGameMode, WAIT_HALT);  // a drag during a halt leaves the halt

    services_.slider_animates = true;
    Route(GM_LBUTTONUP);
    EXPECT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    // A button group in the slider's slot number has nothing to do with the wait.
    services_.groups[2] = {true, true, 0, 0, 40, false, true};
    Work(WAIT_BUTTON_ANIM, 0);
    EXPECT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    EXPECT_EQ(services_.Joined(), "DrawFrame");
    services_.slider_animation_done = true;
    Work(WAIT_BUTTON_ANIM, 0);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(services_.Joined(), "");
}

TEST_F(GameFlowTest, OnlyTheNewestMouseMoveOfTheQueueCounts) {
    services_.groups[1] = {true, true, 0, 1, 0xFFFFFFFFu, false, false};
    platform::MessageQueue& queue = platform::CurrentThreadQueue();
    queue.Post(GM_MOUSEMOVE, 0, (20 << 16) | 10);
    queue.Post(GM_LBUTTONDOWN, 0, 0);
    queue.Post(GM_MOUSEMOVE, 0, (40 << 16) | 30);
    Route(GM_MOUSEMOVE, 0, (2 << 16) | 1);
    EXPECT_EQ(services_.Joined(), "Move 1 30,40");
    platform::ThreadMessage left;  // the press stays, and goes with the test
    ASSERT_TRUE(queue.TryTake(&left));
    EXPECT_EQ(left.message, uint32_t(GM_LBUTTONDOWN));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(GameFlowTest, AutoModeAdvancesAfterTheVoiceWaitAcrossTheClockWrap) {
    // k = 10: a voice of 1500 ms waits 10 x 50 + 1500 = 2000 ms, 100 characters 25000 ms.
    g_dwAutoWaitParams = 10 | kAutoWaitVoiceWhenShorter;
    const uint32_t message_at = 0xFFFFF800u;  // 2048 ms before the wrap
    clock_->Set(message_at);
    SetAutoWait(1, 1500, 100);
    EXPECT_EQ(g_adwWaitLength[0], 2000u);
    g_adwWaitStart[0] = message_at;
    g_adwWaitLength[0] = 0;  // the reveal ended: a click wait without a length of its own
    SetAutoState(6, 0);
    services_.has_wait_gauge = true;
    auto turn_at = [&](uint32_t ms) {
        clock_->Set(message_at + ms);
        turn_.dwGameMode = WAIT_CLICK;
        services_.calls.clear();
        RunWaitModeWork(turn_);
    };
    turn_at(1999);
    EXPECT_EQ(turn_.dwGameMode, WAIT_CLICK);
    EXPECT_EQ(services_.Joined(), "StartWaitGauge 1, WaitGaugeOn 1, DrawFrame");
    turn_at(2001);  // past the wrap
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);

    // Without the voice flag the longer text wait counts.
    g_dwAutoWaitParams = 10;
    SetAutoWait(1, 1500, 100);
    EXPECT_EQ(g_adwWaitLength[0], 25000u);
    // The stepped rule: setting 2 waits voice + 500, or 50 per character + 1000.
    g_dwSystemFlags = 2u << kSystemFlagAutoWaitShift;
    SetAutoWait(1, 1500, 40);
    EXPECT_EQ(g_adwWaitLength[0], 2000u);
    SetAutoWait(1, 0, 40);
    EXPECT_EQ(g_adwWaitLength[0], 3000u);
}

TEST_F(GameFlowTest, ReadSkippingStartsOnReadTextAndStopsAtUnreadText) {
    SetSkipState(1, 7);  // a bound SKIP_READ button, group 7 item 2
    SetSkipState(2, 2);
    SetSkipState(3, SKIP_READ);
    SetSkipState(SKIP_READ, 0);  // at unread text: nothing
    EXPECT_FALSE(IsSkipping());
    SetSkipState(10, 0);  // a read message
    services_.calls.clear();
    SetSkipState(SKIP_READ, 0);
    EXPECT_TRUE(IsSkipping());
    EXPECT_EQ(services_.Joined(), "Check 7/2");
    services_.calls.clear();
    SetSkipState(9, 0);  // an unread message
    EXPECT_FALSE(IsSkipping());
    EXPECT_EQ(services_.Joined(), "Uncheck 7/2, ResetToIntro 7/2");

    // The held kind arms at unread text and resumes at the next read message.
    SetSkipState(SKIP_READ_HOLD, 0);
    EXPECT_FALSE(IsSkipping());
    SetSkipState(10, 0);
    EXPECT_TRUE(IsSkipping());
    // A click stops it when the click options say so.
    StopSkipAndAutoByClick();
    EXPECT_FALSE(IsSkipping());
    EXPECT_EQ(g_dwInputFlags.load() & kSkipHoldMarkers, 0u);

    // The click mark is refreshed only while one is shown.
    g_dwClickMarkFile = 1;
    services_.calls.clear();
    RefreshClickMark();
    EXPECT_EQ(services_.Joined(), "");
}

TEST_F(GameFlowTest, AFreezeShiftsTheWaitAndStopwatchByTheTimeItLasted) {
    const platform::ThreadMessage lost{platform::kWmActivateApp, 0, 0};
    const platform::ThreadMessage gained{platform::kWmActivateApp, 1, 0};
    g_dwFocusLossFlags = kFocusLossFreeze;
    g_adwStopwatch[0] = kStart - 100;
    g_adwWaitLength[0] = 2000;
    clock_->Set(kStart + 1000);  // a 2-second wait with 1 second left
    services_.HandleSystemMessage(lost, turn_);
    EXPECT_EQ(g_bGameFrozen, 1);
    EXPECT_EQ(g_bAppActive, 0u);
    clock_->Advance(5000);
    services_.HandleSystemMessage(gained, turn_);
    EXPECT_EQ(g_bGameFrozen, 0);
    EXPECT_EQ(g_adwWaitStart[0], kStart + 5000);
    EXPECT_EQ(g_adwStopwatch[0], kStart + 4900);
    EXPECT_EQ(services_.Joined(), "PauseAnimations 1, PauseAnimations 0");
    Work(WAIT_TIME, 5000 + 1999);
    EXPECT_EQ(turn_.dwGameMode, WAIT_TIME);  // still one second left
    Work(WAIT_TIME, 5000 + 2001);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);

    // Sound only: muted while away, nothing frozen.
    g_dwFocusLossFlags = kFocusLossSound;
    services_.calls.clear();
    services_.HandleSystemMessage(lost, turn_);
    services_.HandleSystemMessage(gained, turn_);
    EXPECT_EQ(services_.Joined(), "MuteSound 1, MuteSound 0");

    // The quit question's pause shifts the wait in the same way.
    g_adwWaitStart[0] = kStart;
    clock_->Set(kStart);
    services_.calls.clear();
    services_.HandleSystemMessage({GM_PAUSE, 1, 0}, turn_);
    clock_->Advance(700);
    services_.HandleSystemMessage({GM_PAUSE, 0, 0}, turn_);
    EXPECT_EQ(g_adwWaitStart[0], kStart + 700);
    EXPECT_EQ(services_.Joined(),
              "PauseSound 1, PauseAnimations 1, PauseSound 0, PauseAnimations 0");
}

}  // namespace

namespace {

using namespace engine;

// The whole thread on the engine's services: the close request posted once the script halts.
class CloseOnHalt : public testsupport::RecordingGameServices {
public:
    void RunWaitMode(GameTurn& turn) override {
        RecordingGameServices::RunWaitMode(turn);
        if (turn.dwGameMode == WAIT_HALT && !posted_) {
            posted_ = platform::CurrentThreadQueue().Post(GM_CLOSE, 0, 0);
        }
    }

private:
    bool posted_ = false;
};

TEST(GameThreadFlowTest, TheCloseHandlerRunsAndItsReturnEndsTheGame) {
    platform::ScopedFakeClock clock(0xFFFFFFF0u);
    SetDefaultSettings(1920, 1080);  // the volumes as the program starts
    CloseOnHalt services;
    testsupport::RecordingScriptHost host;
    testsupport::ScenarioAssembler code;
    code.SetInputHandler(kHandlerClose, "close")
        .Halt()
        .Label("close")
        .Emit(0x01000C03, {Imm(9), Imm(99)})
        .Return()
        .Emit(0x01000C03, {Imm(9), Imm(-1)});  // never reached: the return lands on END
    testsupport::LoadScript(code.Build());
    EXPECT_EQ(GameThreadProc(), 0u);
    EXPECT_EQ(g_aiSystemVar[9], 99);
    // The volumes from the settings at start; the system data once at the end.
    EXPECT_EQ(services.Joined(),
              "BGMVolume 10000, LVVolume 10000 -1, SEVolume 10000, WindowFade 0 0, SaveSystemData");
}

TEST(GameThreadFlowTest, TurnsBeginWithTheTimedClickAndTheFirstStopwatchAtTheStartTime) {
    platform::ScopedFakeClock clock(0xFFFFFFF0u);
    testsupport::RecordingGameServices services;
    g_dwTimedClickTime = 1;
    g_adwStopwatch[0] = 2;
    GameTurn turn;
    BeginTurns(turn);
    EXPECT_EQ(g_dwTimedClickTime, 0xFFFFFFF0u);
    EXPECT_EQ(g_adwStopwatch[0], 0xFFFFFFF0u);
    EXPECT_EQ(turn.ip, 32u);
}

}  // namespace
