// The animation track commands through the interpreter: each step command's operands reach
// the timeline in the right places, the short and long forms replace or append, the run waits
// or jumps to the end, and the game thread's pause and focus loss shift a running timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "common/shared_helpers.h"
#include "effects/timeline_refs.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/fake_clock.h"
#include "platform/window/events.h"
#include "script/game_messages.h"
#include "script/game_thread.h"
#include "script/script_timelines.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "support/graphics_scene.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ScenarioAssembler;

constexpr uint32_t kStart = 0xFFFFFF00u;  // runs cross the clock's wrap
constexpr uint32_t kSprite = 10;
constexpr int32_t kCamera = 3;

constexpr uint32_t kNew = 0x04010001, kRun = 0x04010103, kWait = 0x04010B03, kStop = 0x04010C02,
                   kSound = 0x04018004, kMove = 0x04010205, kFade = 0x04010504,
                   kCameraMove = 0x04012006, kQuake = 0x04011807;

class TrackCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(graphics_.Start());
        StartTimelines();
        TimelineLinks links = CurrentTimelineLinks();
        links.camera_exists = [](int32_t id) { return id == kCamera; };
        links.play_se = [](int32_t) {};
        SetTimelineLinks(links);
        g_dwSystemFlags.fetch_or(kSystemFlagEffects);
        g_bWaitCanBeCut = 0;
        g_bAppActive = 1;    // an earlier test may have left the window inactive
        g_dwInputFlags = 0;  // and not skipping, which runs a timeline to its end at once
        ASSERT_NE(AddColorObject(0, 0xFF808080u, 4, kSprite), 0u);
    }
    void TearDown() override {
        DeleteAllTimelines();
        SetTimelineLinks({});
    }

    // Runs the code from its start until a command sets a wait mode; returns that mode.
    uint32_t RunCode(const ScenarioAssembler& code) {
        ScenarioAssembler all = code;
        all.Halt();
        testsupport::LoadScript(all.Build());
        const testsupport::RunResult result = testsupport::RunScript();
        EXPECT_NE(result.ip, nullptr);
        return result.mode;
    }

    GraphicObject* Sprite() { return FindGraphicObject(kSprite); }
    float X() {
        float x = 0, y = 0;
        GetObjectPosition(Sprite(), &x, &y);
        return x;
    }

    platform::ScopedFakeClock clock_{kStart};
    testsupport::SoftGraphics graphics_;
    testsupport::RecordingScriptHost host_;
};

// One row per step command: the values after the track and the target, and where the step
// keeps them (float or integer by kind).
struct StepRow {
    uint32_t word;
    std::vector<int32_t> values;
    int32_t kind;
    std::vector<std::pair<int, float>> floats;
    std::vector<std::pair<int, int32_t>> ints;
    uint32_t revert;
    bool camera;
};

const float kArcAngle = GetVectorAngle(1, 2, 3, 4) + 360.0f * 5;

// clang-format off
const StepRow kRows[] = {
    {0x04010205, {3, -4}, STEP_MOVE, {{2, 3}, {3, -4}}, {}, 0, false},
    {0x04010307, {1, 2, 3, 4}, STEP_ACCEL_MOVE, {{6, 1}, {7, 2}, {8, 3}, {9, 4}}, {}, 0, false},
    {0x04010406, {5, 6, 7}, STEP_ORBIT, {{6, -5}, {7, -6}, {8, 7}}, {}, 0, false},
    {0x04010504, {-9}, STEP_FADE, {}, {{0, -9}}, 0, false},
    {0x04010604, {11}, STEP_ZOOM, {{0, 11}}, {}, 0, false},
    {0x04010704, {12}, STEP_ROTATE, {{2, 12}}, {}, 0, false},
    {0x04010808, {1, 2, 3, 4, 5}, STEP_VIBRATE, {{6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 5}}, {}, 1, false},
    {0x04010906, {1, 2, 3}, STEP_ROTATE_XYZ, {{0, 1}, {1, 2}, {2, 3}}, {}, 0, false},
    {0x04010A07, {1, 2, 3, 4}, STEP_SOURCE_SCROLL, {}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 0, false},
    // Slot 3 puts the pivot (128, 128) of the colour sprite at (400, 600).
    {0x04010D04, {3}, STEP_MOVE, {{2, 272}, {3, 472}}, {}, 0, false},
    {0x04010E07, {1, 2, 3, 4}, STEP_SPEED_MOVE, {{6, 1}, {7, 2}, {4, 3}, {5, 4}}, {}, 0, false},
    {0x04010F08, {1, 2, 3, 4, 5}, STEP_ARC, {{6, -1}, {7, -2}, {4, 3}, {5, 4}, {8, kArcAngle}}, {}, 0, false},
    {0x04011005, {9, 2}, STEP_ZOOM_AREA, {{0, 4.5f}}, {}, 0, false},
    {0x04011105, {9, 0}, STEP_ZOOM_X, {{0, 9}}, {}, 0, false},
    {0x04011205, {9, 3}, STEP_ZOOM_Y, {{0, 3}}, {}, 0, false},
    {0x04011307, {1, 2, 3, 4}, STEP_BEZIER2, {{4, 1}, {5, 2}, {6, 3}, {7, 4}}, {}, 0, false},
    {0x04011409, {1, 2, 3, 4, 5, 6}, STEP_BEZIER3, {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}}, {}, 0, false},
    {0x04011508, {1, 2, 3, 4, 5}, STEP_VIBRATE_TIMED, {{6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 5}}, {}, 1, false},
    {0x04011606, {1, 2, 3}, STEP_TINT, {}, {{6, 1}, {7, 2}, {8, 3}}, 0, false},
    {0x04011705, {1, 2}, STEP_OFFSET, {{2, 1}, {3, 2}}, {}, 0, false},
    // Amplitude y over the divisor.
    {0x04011807, {1, 10, 4, 100}, STEP_QUAKE, {{4, 1}, {5, 2.5f}}, {{8, 100}}, 0, false},
    {0x04012006, {1, 2, 3}, STEP_CAMERA_MOVE, {{0, 1}, {1, 2}, {2, 3}}, {}, 0, true},
    // Tenths of a degree to radians.
    {0x04012106, {900, 0, -1800}, STEP_CAMERA_ROTATE, {{0, 1.5707964f}, {1, 0}, {2, -3.1415927f}}, {}, 0, true},
    {0x04012204, {255}, STEP_CAMERA_SCALAR, {{0, 1}}, {}, 0, true},
};
// clang-format on

ScenarioAssembler StepCommand(const StepRow& row, bool long_form, int32_t track, int32_t length) {
    std::vector<testsupport::Operand> operands{Imm(track), Imm(row.camera ? kCamera : kSprite)};
    for (int32_t v : row.values) operands.emplace_back(Imm(v));
    if (long_form) operands.emplace_back(Imm(length));
    ScenarioAssembler code;
    code.Emit(row.word + (long_form ? 1 : 0), operands);
    return code;
}

// Each step command, short and long, behind a wait already on its track: the short form
// replaces it (camera steps append in both forms), the long form appends with its length.
TEST_F(TrackCommands, EachStepCommandPutsItsValuesWhereItsStepKeepsThem) {
    for (const StepRow& row : kRows) {
        for (const bool long_form : {false, true}) {
            // A fresh sprite: the old timeline's steps end on the old one.
            DeleteScriptTimeline();
            ASSERT_NE(AddColorObject(0, 0xFF808080u, 4, kSprite), 0u);
            ScenarioAssembler code;
            code.Emit(kNew).Emit(kWait, {Imm(2), Imm(100)});
            code.Append(StepCommand(row, long_form, 2, 700));
            RunCode(code);
            ASSERT_NE(g_pAnimManager, nullptr);
            const bool appends = long_form || row.camera;
            const AnimStep* step = g_pAnimManager->StepAt(2, appends ? 1 : 0);
            ASSERT_NE(step, nullptr) << std::hex << row.word << " long " << long_form;
            EXPECT_EQ(g_pAnimManager->StepAt(2, appends ? 0 : 1) != nullptr, appends);
            EXPECT_EQ(step->iKind, row.kind) << std::hex << row.word;
            EXPECT_EQ(step->bRevert, row.revert) << std::hex << row.word;
            EXPECT_EQ(step->dwLength, long_form ? 700u : 0u) << std::hex << row.word;
            EXPECT_EQ(step->pObject, row.camera ? nullptr : Sprite());
            if (row.camera) {
                EXPECT_EQ(step->iCameraId, kCamera);
            }
            for (const auto& [index, value] : row.floats) {
                EXPECT_FLOAT_EQ(step->aValue[index].f, value)
                    << std::hex << row.word << " A" << std::dec << index;
            }
            for (const auto& [index, value] : row.ints) {
                EXPECT_EQ(step->aValue[index].i, value)
                    << std::hex << row.word << " A" << std::dec << index;
            }
        }
    }
}

TEST_F(TrackCommands, AMissingTargetOrTimelineAddsNothing) {
    for (const StepRow& row : kRows) {
        ScenarioAssembler code;
        code.Emit(kNew);
        std::vector<testsupport::Operand> operands{Imm(0), Imm(row.camera ? kCamera + 1 : 99)};
        for (int32_t v : row.values) operands.emplace_back(Imm(v));
        code.Emit(row.word, operands);
        RunCode(code);
        EXPECT_EQ(g_pAnimManager->StepAt(0, 0), nullptr) << std::hex << row.word;
    }
    // Without a timeline nothing is added, and the run sets no wait.
    DeleteScriptTimeline();
    ScenarioAssembler code;
    code.Emit(kMove, {Imm(0), Imm(kSprite), Imm(5), Imm(5)}).Emit(kRun, {Imm(500), Imm(0)});
    EXPECT_EQ(RunCode(code), WAIT_HALT);
    EXPECT_EQ(g_pAnimManager, nullptr);
    EXPECT_EQ(g_bWaitCanBeCut, 1u);
}

TEST_F(TrackCommands, ShortMovesReplaceEachOtherAndLongOnesPlayInTurn) {
    ScenarioAssembler code;
    code.Emit(kNew)
        .Emit(kMove, {Imm(0), Imm(kSprite), Imm(10), Imm(0)})
        .Emit(kMove, {Imm(0), Imm(kSprite), Imm(20), Imm(0)})
        .Emit(kMove + 1, {Imm(1), Imm(kSprite), Imm(0), Imm(30), Imm(500)})
        .Emit(kMove + 1, {Imm(1), Imm(kSprite), Imm(0), Imm(30), Imm(500)})
        .Emit(kRun, {Imm(1000), Imm(0)});
    EXPECT_EQ(RunCode(code), WAIT_TIMELINE);
    EXPECT_EQ(g_pAnimManager->StepAt(0, 1), nullptr);
    EXPECT_EQ(g_pAnimManager->Tick(kStart + 500), 0u);
    float x = 0, y = 0;
    GetObjectPosition(Sprite(), &x, &y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 30);  // the first long move has ended, the second begins
    EXPECT_EQ(g_pAnimManager->Tick(kStart + 1000), 1u);
    GetObjectPosition(Sprite(), &x, &y);
    EXPECT_FLOAT_EQ(x, 20);
    EXPECT_FLOAT_EQ(y, 60);
}

TEST_F(TrackCommands, TheRunWaitsOrWithEffectsOffJumpsToTheEnd) {
    const struct {
        bool effects;
        int32_t no_cut;
        uint32_t mode;
        uint32_t can_be_cut;
        float x;
    } cases[] = {
        {true, 0, WAIT_TIMELINE, 1, 0},
        {true, 1, WAIT_TIMELINE, 0, 0},
        {false, 0, WAIT_DRAW, 1, 100},
    };
    for (const auto& c : cases) {
        DeleteScriptTimeline();
        SetObjectPosition(Sprite(), 0, 0, 0);
        if (c.effects) {
            g_dwSystemFlags.fetch_or(kSystemFlagEffects);
        } else {
            g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
        }
        ScenarioAssembler code;
        code.Emit(kNew)
            .Emit(kMove, {Imm(0), Imm(kSprite), Imm(100), Imm(0)})
            .Emit(kRun, {Imm(1000), Imm(c.no_cut)});
        EXPECT_EQ(RunCode(code), c.mode);
        EXPECT_EQ(g_bWaitCanBeCut, c.can_be_cut);
        EXPECT_FLOAT_EQ(X(), c.x);
        EXPECT_EQ(g_pAnimManager->StartTime(), kStart);
        EXPECT_EQ(g_pAnimManager->Span(), 1000u);
    }
    // A run of -1 ms is endless.
    g_dwSystemFlags.fetch_or(kSystemFlagEffects);
    ScenarioAssembler endless;
    endless.Emit(kNew).Emit(kRun, {Imm(-1), Imm(0)});
    RunCode(endless);
    EXPECT_EQ(g_pAnimManager->Span(), kTimelineEndless);
}

TEST_F(TrackCommands, WaitsStopsSoundsAndTheQuakeDivisor) {
    ScenarioAssembler code;
    code.Emit(kNew)
        .Emit(kFade + 1, {Imm(0), Imm(kSprite), Imm(-100), Imm(400)})
        .Emit(kFade + 1, {Imm(0), Imm(kSprite), Imm(-100), Imm(400)})
        .Emit(kStop, {Imm(0)})
        .Emit(kWait, {Imm(-1), Imm(300)})  // the lowest empty track
        .Emit(kSound, {Imm(0), Imm(12), Imm(50)})
        .Emit(kCameraMove, {Imm(5), Imm(kCamera), Imm(1), Imm(2), Imm(3)})
        .Emit(kQuake, {Imm(3), Imm(kSprite), Imm(1), Imm(10), Imm(0), Imm(0)});
    RunCode(code);
    const AnimStep* wait = g_pAnimManager->StepAt(0, 0);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->iKind, STEP_WAIT);
    EXPECT_EQ(wait->dwLength, 300u);
    EXPECT_EQ(g_pAnimManager->StepAt(0, 1)->iKind, STEP_SOUND);
    EXPECT_EQ(g_pAnimManager->StepAt(0, 1)->iSoundId, 12);
    EXPECT_EQ(g_pAnimManager->StepAt(0, 1)->dwLength, 50u);
    EXPECT_EQ(GetObjectAlpha(Sprite()), 255);  // the stopped fades applied nothing
    EXPECT_EQ(Sprite()->anim_refs->CountFor(g_pAnimManager), 1u);    // the quake only
    EXPECT_FLOAT_EQ(g_pAnimManager->StepAt(3, 0)->aValue[5].f, 10);  // divisor 0: none
    EXPECT_EQ(g_pAnimManager->StepAt(5, 0)->iKind, STEP_CAMERA_MOVE);
}

// The game thread's real timeline services behind a recording of everything else.
class TimelineServices : public testsupport::RecordingGameServices {
public:
    bool HasTimeline() override { return EngineServices::HasTimeline(); }
    bool TickTimeline(uint32_t now) override { return EngineServices::TickTimeline(now); }
    void ShiftTimelineTimes(uint32_t ms) override { EngineServices::ShiftTimelineTimes(ms); }
};

TEST_F(TrackCommands, APauseOrAFocusLossHoldsTheRunningTimeline) {
    TimelineServices services;
    ScenarioAssembler code;
    code.Emit(kNew)
        .Emit(kMove, {Imm(0), Imm(kSprite), Imm(100), Imm(0)})
        .Emit(kRun, {Imm(1000), Imm(0)});
    GameTurn turn;
    turn.dwGameMode = RunCode(code);
    ASSERT_EQ(turn.dwGameMode, WAIT_TIMELINE);
    auto work_at = [&](uint32_t ms) {
        clock_->Set(kStart + ms);
        RunWaitModeWork(turn);
    };
    work_at(400);
    EXPECT_FLOAT_EQ(X(), 40);

    // The quit question's pause: five seconds.
    services.HandleSystemMessage({GM_PAUSE, 1, 0}, turn);
    clock_->Advance(5000);
    services.HandleSystemMessage({GM_PAUSE, 0, 0}, turn);
    work_at(5400);
    EXPECT_FLOAT_EQ(X(), 40);
    work_at(5600);
    EXPECT_FLOAT_EQ(X(), 60);

    // Frozen by a focus loss for two seconds.
    g_dwFocusLossFlags = kFocusLossFreeze;
    services.HandleSystemMessage({platform::kWmActivateApp, 0, 0}, turn);
    clock_->Advance(2000);
    services.HandleSystemMessage({platform::kWmActivateApp, 1, 0}, turn);
    work_at(7600);
    EXPECT_FLOAT_EQ(X(), 60);
    EXPECT_EQ(turn.dwGameMode, WAIT_TIMELINE);
    work_at(7999);
    EXPECT_EQ(turn.dwGameMode, WAIT_TIMELINE);
    work_at(8000);
    EXPECT_EQ(turn.dwGameMode, WAIT_NONE);
    EXPECT_FLOAT_EQ(X(), 100);
}

}  // namespace
