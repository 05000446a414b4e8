// The effect commands through the interpreter: the effect sequence's quakes, shakes, snow and
// flashes with their defaults, the effects switch and the records, stopping, colour layers,
// sakura and the three rain forms, the fixed rain and sakura, the objects placed and deleted
// while the endless shake runs, and the weather's restart from the records after a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/timeline.h"
#include "effects/weather.h"
#include "effects/weather_rain.h"
#include "effects/weather_sakura.h"
#include "effects/weather_snow.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "platform/os/fake_clock.h"
#include "script/effect_commands.h"
#include "script/engine_services.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/sprite_commands.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "support/graphics_scene.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ScenarioAssembler;

// The fake clock starts at this value, and the timed-quake test expects the script timeline's
// start time to equal it.
constexpr uint32_t kStart = 0xFFFFFF00u;
// Command words the assembler emits. Each test refers to them by name and does not depend on their
// encoding.
constexpr uint32_t kSequence = 0x04020005, kStop = 0x04020101, kLayer = 0x04020204,
                   kSakura = 0x04020305, kRain = 0x04020405, kRainWarm = 0x04020406,
                   kRainFull = 0x04020408, kFixedRain = 0xF0000101, kFixedSakura = 0xF0000201;
// Passed in place of an immediate operand so the command falls back to its default for that
// operand. The "every default" quake case and the shake record {2, 7, 20, 1000} show which
// defaults result.
constexpr uint32_t kDefault = 0x40000001;
// Run stops at the first word equal to kHalt. kSetVar is used after a rain command to show that
// the next command still runs.
constexpr uint32_t kSetVar = 0x02000103, kHalt = 0x01000101;

// The objects of the scene: a background, a window and a picture of level 1 (2 is the
// character the scene places and no test looks at).
constexpr uint32_t kBackground = 1, kWindow = 3, kLevelOne = 4;

// The wait mode and effect bits that ExecScriptCommand wrote back through its two out-pointers,
// starting from WAIT_NONE and the bits given to Run.
struct Outcome {
    uint32_t mode = 0;
    uint32_t effects = 0;
};

// Fixture shared by every effect test. The engine's state is global, so SetUp builds the same
// four-object scene each time and TearDown undoes timelines, weather, sprite shake and the effects
// flag.
class EffectCommands : public ::testing::Test {
protected:
    // The textures are written before the graphics start, and the effects flag is set last. Every
    // effect then runs unless a test clears the flag.
    void SetUp() override {
        // The snow and sakura textures are plain white 64 x 64 images. The sakura tests check only
        // which name was loaded.
        for (const char* name : {"snow.epa", "sakura.epa", "sakura2.epa", "sakura3.epa"}) {
            graphics_.WriteImage(name, 64, 64, 0xFFFFFFFFu);
        }
        ASSERT_TRUE(graphics_.Start());
        StartTimelines();
        ResetEffectCommandState();
        ClearAllWeather();
        g_dwSystemFlags.fetch_or(kSystemFlagEffects);
        g_iLevel = 0;
        const int32_t priorities[] = {1, 4, 13, 31};
        // With the priorities table, ids 1..4 get priorities 1, 4, 13 and 31. The ASSERT_EQ
        // requires each new object to receive the id passed. Priority 31 is above the endless
        // shake's range of 0 to 29, which is why only three objects join that shake.
        for (uint32_t id = kBackground; id <= kLevelOne; ++id) {
            ASSERT_EQ(AddColorObject(0, 0xFF808080u, priorities[id - 1], id), id);
        }
    }
    // Without this cleanup a running shake or weather left by one test would change the counts and
    // records that the next test checks.
    void TearDown() override {
        DeleteAllTimelines();
        ClearAllWeather();
        SetSpriteShake({});
        g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
    }

    // Runs the code from its start at the given level with the given effect bits until a
    // command sets a wait mode or the code's end is reached.
    Outcome Run(const ScenarioAssembler& code, uint32_t effects = 0, uint32_t level = 0) {
        // The code is copied and a halt word is appended, so the loop below always reaches an end
        // even if no command sets a wait mode.
        ScenarioAssembler all = code;
        all.Halt();
        testsupport::LoadScript(all.Build(), names_.Build());
        // The level is set after loading and before running, so commands such as the colour layer
        // read it when they place objects.
        g_iLevel = level;
        Outcome out;
        out.effects = effects;
        const uint32_t* ip = GetScriptStart();
        // The loop ends on a null pointer, on any wait mode other than WAIT_NONE, or when the next
        // word is kHalt. Commands that do not wait let the following command run in the same Run.
        while (ip && out.mode == WAIT_NONE && *ip != kHalt) {
            ip = ExecScriptCommand(ip, &out.mode, &out.effects);
        }
        // A null pointer from ExecScriptCommand means the command ended the game.
        EXPECT_NE(ip, nullptr) << "an effect command ended the game";
        return out;
    }
    Outcome RunOne(uint32_t word, std::initializer_list<testsupport::Operand> operands,
                   uint32_t effects = 0, uint32_t level = 0) {
        ScenarioAssembler code;
        code.Emit(word, operands);
        return Run(code, effects, level);
    }

    // The members are constructed in declaration order, so the fake clock is in place before
    // graphics_ starts in SetUp, and it is destroyed last.
    platform::ScopedFakeClock clock_{kStart};
    testsupport::SoftGraphics graphics_;
    testsupport::FileNameTableWriter names_;
};

// The newest object of a priority that is not deleted (objects made in this turn included).
const GraphicObject* NewestAt(int32_t priority) {
    const GraphicObject* found = nullptr;
    for (uint32_t i = 0; i < g_nObjects; ++i) {
        const GraphicObject* o = g_apObjects[i];
        if (o && o->priority == priority && !(o->live.flags & kStateDeleted)) found = o;
    }
    return found;
}

// The steps of a timeline that act on objects, track by track.
struct Shake {
    uint32_t track;
    uint32_t object;
    float amplitude, decay, direction, turn;
    int32_t kind;
};
// A null timeline yields an empty vector, because the track loop tests the pointer. Stopped steps
// are kept alongside vibrating ones, so a deletion shows up as a STOPPED step rather than as a
// shorter list. A step without an object reports id 0.
std::vector<Shake> ShakesOf(const AnimManager* timeline) {
    std::vector<Shake> shakes;
    for (uint32_t track = 0; timeline && track < ANIM_TRACKS; ++track) {
        for (uint32_t slot = 0; slot < ANIM_STEPS_PER_TRACK; ++slot) {
            const AnimStep* s = timeline->StepAt(track, slot);
            if (!s || (s->iKind != STEP_VIBRATE && s->iKind != STEP_STOPPED)) continue;
            // Value slots 6, 8, 9 and 10 of a step are read as amplitude, decay, direction and
            // turn.
            shakes.push_back({track, s->pObject ? s->pObject->id : 0, s->aValue[6].f,
                              s->aValue[8].f, s->aValue[9].f, s->aValue[10].f, s->iKind});
        }
    }
    return shakes;
}

TEST_F(EffectCommands, TimedQuakesShakeEveryObjectWithTheirDefaultsAndWait) {
    struct Case {
        std::string what;
        uint32_t kind, a, b, c;
        float amplitude, decay, direction, turn;
        uint32_t span;
    };
    // In the "no duration" case, operands 6, 30 and 0 give amplitude 30, span 0, a decay of 1 and
    // a turn of 150. The cases as a whole show that the second operand sets the amplitude and the
    // third sets the span.
    const Case cases[] = {
        {"every default", Imm(0), kDefault, kDefault, kDefault, 20, 0, 0, -1, 1000},
        {"dying down by 20 a second", Imm(1), kDefault, Imm(20), Imm(1000), 20, 20, 0, -1, 1000},
        {"too slow to die down", Imm(1), Imm(3), Imm(5), Imm(10000), 5, 1, 0, 0, 10000},
        // A quake of no duration has nothing to die down over: it ends at once.
        {"no duration", Imm(1), Imm(6), Imm(30), Imm(0), 30, 1, 0, 150, 0},
        {"up and down", Imm(0), Imm(4), Imm(8), Imm(500), 8, 0, 90, 0, 500},
        // Codes outside the table shake in any direction, as the default code 7 does.
        {"unknown direction", Imm(0), Imm(9), Imm(8), Imm(500), 8, 0, 0, -1, 500},
        {"negative direction", Imm(1), Imm(-1), Imm(8), Imm(500), 8, 16, 0, -1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first operand chooses the effect. Kinds 0 and 1 are the timed quakes that these
        // cases exercise.
        const Outcome out = RunOne(kSequence, {c.kind, c.a, c.b, c.c});
        EXPECT_EQ(out.mode, WAIT_TIMELINE);
        EXPECT_EQ(out.effects, 0u);
        ASSERT_NE(g_pAnimManager, nullptr);
        EXPECT_EQ(g_pAnimManager->StartTime(), kStart);
        EXPECT_EQ(g_pAnimManager->Span(), c.span);
        const std::vector<Shake> shakes = ShakesOf(g_pAnimManager);
        // The four scene objects each get one track. Track i holds object i + 1, in the order the
        // objects were added.
        ASSERT_EQ(shakes.size(), 4u) << "every live object, in list order";
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(shakes[i].track, i);
            EXPECT_EQ(shakes[i].object, i + 1);
            EXPECT_EQ(shakes[i].amplitude, c.amplitude);
            EXPECT_EQ(shakes[i].decay, c.decay);
            EXPECT_EQ(shakes[i].direction, c.direction);
            EXPECT_EQ(shakes[i].turn, c.turn);
        }
        EXPECT_EQ(g_aiShakeParams[0], 0) << "timed quakes are not recorded";
        // The script timeline is deleted after each case. Otherwise g_pAnimManager would still
        // hold the previous case's steps when the next quake runs.
        DeleteScriptTimeline();
    }
}

TEST_F(EffectCommands, EndlessShakesCoverTheirPrioritiesAndTakeInObjectsPlacedLater) {
    // Kind 2 is the endless shake. Its record keeps the operands 2 and 6 and stores the default
    // third operand as 1000.
    const Outcome all = RunOne(kSequence, {Imm(2), Imm(2), Imm(6), kDefault});
    EXPECT_EQ(all.mode, WAIT_NONE) << "the shake does not wait";
    EXPECT_EQ(all.effects, EFFECT_SHAKE);
    EXPECT_EQ(std::vector<int32_t>(g_aiShakeParams, g_aiShakeParams + 4),
              (std::vector<int32_t>{2, 2, 6, 1000}));
    ASSERT_NE(g_pVibrateTimeline, nullptr);
    EXPECT_TRUE(g_pVibrateTimeline->IsRelative());
    EXPECT_EQ(g_pVibrateTimeline->Span(), kTimelineEndless);
    std::vector<Shake> shakes = ShakesOf(g_pVibrateTimeline);
    ASSERT_EQ(shakes.size(), 3u) << "priorities 0 to 29 only";
    for (const Shake& s : shakes) {
        EXPECT_NE(s.object, kLevelOne);
        EXPECT_EQ(s.amplitude, 6.0f);
        EXPECT_EQ(s.direction, 0.0f);
        EXPECT_EQ(s.turn, 0.0f);
        EXPECT_EQ(s.decay, 0.0f);
    }

    // A sprite placed at level 0 joins it; one deleted leaves it.
    names_.Add("chara");
    graphics_.WriteImage("chara.epa", 50, 50, 0xFF112233u);
    ScenarioAssembler place;
    // Places sprite 20 from the "chara" entry just added to the name table. Passing the shake bit
    // lets the placing command add the new object to the running shake.
    place.Emit(0x04000004, {Imm(20), 1, Imm(3)});
    Run(place, all.effects);
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).size(), 4u);
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).back().object, 20u);
    ScenarioAssembler remove;
    remove.Emit(0x04000102, {Imm(20)});
    Run(remove, all.effects);
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).back().kind, STEP_STOPPED);

    // The scene commands' step: only with the shake bit set and the timeline there.
    GraphicObject* window = FindGraphicObject(kWindow);
    // With effect bits 0 the window is not added, even though the shake timeline exists.
    JoinRunningShake(0, window);
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).size(), 4u);
    JoinRunningShake(EFFECT_SHAKE, window);
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).size(), 5u);
    LeaveRunningShake(EFFECT_SHAKE, window);
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).back().kind, STEP_STOPPED);

    // The back-only shake: priorities 0 to 7, on top of the running one.
    const Outcome back = RunOne(kSequence, {Imm(5), kDefault, kDefault, kDefault}, all.effects);
    EXPECT_EQ(back.effects, EFFECT_SHAKE | EFFECT_SHAKE_BACK);
    shakes = ShakesOf(g_pVibrateTimeline);
    const auto turns_randomly = [](const Shake& s) { return s.turn == -1.0f; };
    EXPECT_EQ(std::count_if(shakes.begin(), shakes.end(), turns_randomly), 2);
}

TEST_F(EffectCommands, WithEffectsOffShakesAndSnowAreOnlyRecordedAndALoadStartsThem) {
    g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
    // Kinds 0, 2, 3 and 4 are the quake, endless shake, snow and flash. With effects off none of
    // them starts or waits, and only the shake and the snow leave a record.
    for (uint32_t kind : {0u, 2u, 3u, 4u}) {
        SCOPED_TRACE(kind);
        const Outcome out = RunOne(kSequence, {Imm(int32_t(kind)), kDefault, kDefault, kDefault});
        EXPECT_EQ(out.mode, WAIT_NONE);
        EXPECT_EQ(out.effects, 0u);
    }
    EXPECT_EQ(g_pAnimManager, nullptr);
    EXPECT_EQ(g_pVibrateTimeline, nullptr);
    EXPECT_FALSE(IsWeatherRunning());
    EXPECT_EQ(std::vector<int32_t>(g_aiShakeParams, g_aiShakeParams + 4),
              (std::vector<int32_t>{2, 7, 20, 1000}));
    EXPECT_EQ(std::vector<int32_t>(g_aiSnowParams, g_aiSnowParams + 4),
              (std::vector<int32_t>{3, 4, 1000, 0}));
    // -1 asks for every recorded effect, while the later call with 4 brings back only the rain.
    // The bits passed in come back unchanged when the effects are off.
    EXPECT_EQ(RestoreWeather(-1, 0x40), 0x40u) << "nothing with the effects off";

    g_dwSystemFlags.fetch_or(kSystemFlagEffects);
    // Once effects are on, the same records start both effects. The snow's count of 128 and tilt
    // of 1000 follow from its record {3, 4, 1000, 0}, since pattern 4 gives 128 in the
    // snow-pattern test.
    EXPECT_EQ(RestoreWeather(-1, 0x40), 0x40u | EFFECT_SHAKE | EFFECT_SNOW);
    ASSERT_NE(g_pVibrateTimeline, nullptr);
    // Relative like the command's, so that a game saved while it runs keeps the objects'
    // places without the shake.
    EXPECT_TRUE(g_pVibrateTimeline->IsRelative());
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).size(), 3u);
    EXPECT_TRUE(Snow().running);
    EXPECT_EQ(Snow().count, 128);
    EXPECT_EQ(Snow().tilt, 1000);
}

TEST_F(EffectCommands, SnowPatternsPickCountSpeedAndNearness) {
    struct Case {
        int32_t pattern;
        int32_t count;
        float speed, near_limit;
    };
    // Each case lists pattern, count, speed and near limit. Patterns 9 and -3 give 256, 12, 12,
    // while 105 and 199 give 256, 12, 24.
    for (const Case& c : {Case{0, 32, 6, 12}, Case{4, 128, 12, 12}, Case{7, 128, 24, 12},
                          Case{105, 256, 12, 24}, Case{8, 256, 24, 12}, Case{9, 256, 12, 12},
                          Case{-3, 256, 12, 12}, Case{199, 256, 12, 24}}) {
        SCOPED_TRACE(c.pattern);
        const Outcome out = RunOne(kSequence, {Imm(3), Imm(c.pattern), Imm(0), Imm(0)});
        EXPECT_EQ(out.effects, EFFECT_SNOW);
        EXPECT_TRUE(Snow().running);
        EXPECT_EQ(Snow().count, c.count);
        EXPECT_EQ(Snow().speed, c.speed);
        EXPECT_EQ(Snow().near_limit, c.near_limit);
        // Snow is cleared after each case so that the next command starts fresh rather than taking
        // the running-snow path.
        ClearSnow();
    }

    // While it snows, the command takes new settings without starting the snow again.
    RunOne(kSequence, {Imm(3), Imm(2), Imm(0), Imm(0)});
    const GraphicObject* texture = Snow().texture;
    const float z = Snow().flakes[7].z;
    // The snow bit is passed so the command treats the snow as running. The unchanged texture and
    // the unchanged depth of flake 7 show that nothing restarted, while count 32 (pattern 3), tilt
    // 450 and fade-in 2000 are taken from the new settings.
    const Outcome again = RunOne(kSequence, {Imm(3), Imm(3), Imm(450), Imm(2000)}, EFFECT_SNOW);
    EXPECT_EQ(again.effects, EFFECT_SNOW);
    EXPECT_EQ(Snow().texture, texture);
    EXPECT_EQ(Snow().flakes[7].z, z);
    EXPECT_EQ(Snow().count, 32);
    EXPECT_EQ(Snow().tilt, 450);
    EXPECT_EQ(Snow().fade_in_ms, 2000);
}

TEST_F(EffectCommands, FlashesRunOnTheScriptTimelineAndWait) {
    struct Case {
        uint32_t a, b, c;
        uint32_t span;
    };
    // The default flash lasts 4000, and the operands 2 and 300 give a span of 600.
    for (const Case& c :
         {Case{kDefault, kDefault, kDefault, 4000}, Case{Imm(0), Imm(0), Imm(1), 4000},
          Case{Imm(2), Imm(300), Imm(0xFF0000), 600}}) {
        const Outcome out = RunOne(kSequence, {Imm(4), c.a, c.b, c.c});
        EXPECT_EQ(out.mode, WAIT_TIMELINE);
        ASSERT_NE(g_pAnimManager, nullptr);
        EXPECT_EQ(g_pAnimManager->Span(), c.span);
        // The flash is an 800-wide object at priority 24, placed on the script timeline that the
        // command then waits on.
        const GraphicObject* flash = NewestAt(24);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->width, 800);
        DeleteScriptTimeline();
    }
}

TEST_F(EffectCommands, StoppingEndsTheWeatherAndTheShakeAndForgetsWhatRan) {
    ScenarioAssembler start;
    start.Emit(kSequence, {Imm(2), kDefault, kDefault, kDefault})
        .Emit(kSequence, {Imm(3), kDefault, kDefault, kDefault})
        .Emit(kRain, {Imm(0), Imm(100), Imm(0), Imm(0)})
        .Emit(kSakura, {Imm(1), Imm(64), Imm(60), Imm(100)});
    const Outcome running = Run(start);
    EXPECT_EQ(running.effects, EFFECT_SHAKE | EFFECT_SNOW | EFFECT_RAIN | EFFECT_SAKURA);
    ASSERT_TRUE(Snow().running && Rain().running && Sakura().running);
    // A script timeline is created here so the stop command can be shown to leave it in place.
    NewScriptTimeline();

    const Outcome stopped = RunOne(kStop, {}, running.effects);
    EXPECT_EQ(stopped.effects, 0u);
    EXPECT_EQ(stopped.mode, WAIT_NONE);
    EXPECT_FALSE(IsWeatherRunning());
    EXPECT_EQ(Snow().texture, nullptr);
    EXPECT_EQ(Sakura().texture, nullptr);
    EXPECT_EQ(Rain().active_count, 0);
    EXPECT_EQ(g_pVibrateTimeline, nullptr);
    EXPECT_NE(g_pAnimManager, nullptr) << "the script's timeline is not touched";
    EXPECT_EQ(FindGraphicObject(kBackground)->live.x, 0.0f) << "the shaken objects are back";
    for (const int32_t* record :
         {g_aiShakeParams, g_aiSnowParams, g_aiSakuraParams, g_aiRainParams}) {
        EXPECT_EQ(record[0], 0);
        EXPECT_NE(record[2], 0) << "the other words stay";
    }

    // With nothing running it still clears the bits; weather whose bit is clear runs on.
    EXPECT_EQ(RunOne(kStop, {}, 0x40).effects, 0u);
    // Started while bits 0 are passed, the fixed rain stays outside the bits, so the following
    // stop with bits 0 leaves it running.
    RunOne(kFixedRain, {});
    EXPECT_EQ(RunOne(kStop, {}, 0).effects, 0u);
    EXPECT_TRUE(Rain().running);
}

TEST_F(EffectCommands, ColourLayersLieAtTheirPrioritiesWithTheirBlends) {
    struct Case {
        int32_t kind, code;
        uint32_t level;
        int32_t priority;
        uint32_t blend;  // as drawn: the polygon form of the definition's value
    };
    // Each row is kind, code, level, priority and blend. For example, kind 4 gives priority 33
    // with code 11 at level 1 but priority 7 with code 99 at level 3, while the blend stays 12.
    const Case cases[] = {
        {2, 0, 0, 7, 15},   {3, 1, 0, 3, 14},   {4, 11, 1, 33, 12}, {5, 2, 0, 25, 16},
        {6, 10, 2, 67, 17}, {7, 12, 1, 55, 13}, {4, 99, 3, 7, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.code));
        const uint32_t before = g_nObjects;
        RunOne(kLayer, {Imm(c.kind), Imm(c.code), 0x00336699u}, 0, c.level);
        ASSERT_EQ(g_nObjects, before + 1);
        const GraphicObject* layer = NewestAt(c.priority);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->blend, c.blend);
        EXPECT_EQ(layer->width, 800);
    }
    // Kinds 1, 8 and -1 add no object.
    for (int32_t kind : {1, 8, -1}) {
        const uint32_t before = g_nObjects;
        RunOne(kLayer, {Imm(kind), Imm(0), 0x00336699u});
        EXPECT_EQ(g_nObjects, before) << kind;
    }
    // Kind 0 takes away the layers of 3, 7 and 25 of level 0 (and whatever else lies there).
    RunOne(kLayer, {Imm(0), Imm(11), 0});
    for (int32_t priority : {3, 7, 25}) EXPECT_EQ(NewestAt(priority), nullptr);
    EXPECT_NE(NewestAt(33), nullptr);
    EXPECT_NE(FindGraphicObject(kBackground), nullptr);
}

TEST_F(EffectCommands, SakuraKindsChooseTheirTextureTiltAndWind) {
    struct Case {
        int32_t kind;
        const char* texture;  // null: none loaded
        int32_t tilt, wind;
    };
    // Another kind loads nothing and keeps the tilt and wind the last kind set.
    for (const Case& c : {Case{1, "sakura.epa", 0, 10}, Case{2, "sakura2.epa", 900, 0},
                          Case{3, "sakura3.epa", 0, 10}, Case{4, nullptr, 0, 10}}) {
        SCOPED_TRACE(c.kind);
        ClearSakura();
        const Outcome out = RunOne(kSakura, {Imm(c.kind), Imm(40), Imm(80), Imm(128)});
        EXPECT_EQ(out.effects, EFFECT_SAKURA);
        EXPECT_EQ(std::vector<int32_t>(g_aiSakuraParams, g_aiSakuraParams + 4),
                  (std::vector<int32_t>{c.kind, 40, 80, 128}));
        EXPECT_TRUE(Sakura().running);
        if (c.texture) {
            ASSERT_NE(Sakura().texture, nullptr);
            EXPECT_STREQ(Sakura().texture->name, c.texture);
        } else {
            EXPECT_EQ(Sakura().texture, nullptr);
        }
        EXPECT_EQ(Sakura().tilt, c.tilt);
        EXPECT_EQ(Sakura().wind, c.wind);
        EXPECT_EQ(Sakura().size, 40);
        // The operand 80 becomes a speed of 8.0, just as the fixed sakura's 60 comes back as 6.0.
        EXPECT_EQ(Sakura().speed, 8.0f);
        EXPECT_EQ(Sakura().count, 128);
    }
}

TEST_F(EffectCommands, TheThreeRainFormsRecordTheirSettingsAndStartTheRain) {
    struct Case {
        uint32_t word;
        std::vector<testsupport::Operand> operands;
        std::vector<int32_t> record;
        float speed;
        int32_t active;  // right after the start
    };
    // Each row holds the operands, the eight-word record, the speed and the active count right
    // after the start. The plain form starts with no drops active. The warm form and the full form
    // start with all of their drops active, 500 and 2000, matching each record's count.
    const Case cases[] = {
        {kRain, {Imm(0), Imm(500), Imm(100), Imm(50)}, {1, 0, 500, 100, 50, 200, 2000, 0}, 200, 0},
        {kRainWarm,
         {Imm(0), Imm(500), Imm(0), Imm(0), Imm(10)},
         {1, 0, 500, 0, 0, 200, 2000, 0},
         200,
         500},
        {kRainFull,
         {Imm(300), Imm(2000), Imm(-50), Imm(20), Imm(150), Imm(400), Imm(9), Imm(5)},
         {1, 300, 2000, -50, 20, 150, 400, 9},
         40,
         2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.operands.size()) + " operands");
        ClearRain();
        ScenarioAssembler code;
        // The set-variable command after the rain proves that the rain command does not wait.
        code.Emit(c.word, c.operands).Emit(kSetVar, {testsupport::GameVar(5), Imm(77)});
        const Outcome out = Run(code);
        EXPECT_EQ(g_aiGameVar[5], 77) << "the command after it runs";
        g_aiGameVar[5] = 0;
        EXPECT_EQ(out.effects, EFFECT_RAIN);
        EXPECT_EQ(std::vector<int32_t>(g_aiRainParams, g_aiRainParams + 8), c.record);
        EXPECT_TRUE(Rain().running);
        EXPECT_EQ(Rain().count, c.record[2]);
        EXPECT_EQ(Rain().speed, c.speed);
        EXPECT_EQ(Rain().tilt, c.record[1]);
        EXPECT_EQ(Rain().active_count, c.active);
    }
    // While it rains a rain command takes the new settings without starting again.
    const float z = Rain().drops[3].z;
    RunOne(kRain, {Imm(0), Imm(64), Imm(0), Imm(0)}, EFFECT_RAIN);
    EXPECT_EQ(Rain().drops[3].z, z);
    EXPECT_EQ(Rain().count, 64);
    EXPECT_EQ(Rain().speed, 200.0f);
}

TEST_F(EffectCommands, TheFixedRainIsNotRecordedAndTheFixedSakuraComesBackAsItWas) {
    const Outcome rain = RunOne(kFixedRain, {});
    EXPECT_EQ(rain.effects, EFFECT_RAIN);
    EXPECT_EQ(Rain().count, 256);
    EXPECT_EQ(Rain().speed, 200.0f);
    // The fixed rain leaves its record untouched, while the fixed sakura records {1, 64, 60, 256}.
    // For that reason only the petals come back after the load below.
    EXPECT_EQ(g_aiRainParams[0], 0);

    const Outcome sakura = RunOne(kFixedSakura, {});
    EXPECT_EQ(sakura.effects, EFFECT_SAKURA);
    EXPECT_EQ(std::vector<int32_t>(g_aiSakuraParams, g_aiSakuraParams + 4),
              (std::vector<int32_t>{1, 64, 60, 256}));

    // A load: the weather stops, and the records bring back the petals, not the rain.
    ClearAllWeather();
    EXPECT_EQ(RestoreWeather(-1, 0), EFFECT_SAKURA);
    EXPECT_FALSE(Rain().running);
    ASSERT_NE(Sakura().texture, nullptr);
    EXPECT_STREQ(Sakura().texture->name, "sakura.epa");
    EXPECT_EQ(Sakura().count, 256);
    EXPECT_EQ(Sakura().speed, 6.0f);
    EXPECT_EQ(Sakura().size, 64);
    EXPECT_EQ(Sakura().wind, 10);
}

TEST_F(EffectCommands, ALoadedGameGetsBackTheRecordedWeatherAndShake) {
    ScenarioAssembler start;
    start.Emit(kSequence, {Imm(5), Imm(6), Imm(12), Imm(0)})
        .Emit(kSequence, {Imm(3), Imm(104), Imm(300), Imm(0)})
        .Emit(kRainFull,
              {Imm(100), Imm(3000), Imm(80), Imm(30), Imm(150), Imm(600), Imm(1), Imm(0)})
        .Emit(kSakura, {Imm(2), Imm(32), Imm(90), Imm(200)});
    const Outcome before = Run(start);
    const int32_t rain_count = Rain().count, rain_tilt = Rain().tilt;
    const float rain_speed = Rain().speed, rain_direction = Rain().direction,
                rain_spread = Rain().spread;
    const int32_t snow_count = Snow().count, sakura_tilt = Sakura().tilt;
    const float snow_near = Snow().near_limit;

    // What a load does before it restarts the effects: both timelines go, the weather stops.
    DeleteAllTimelines();
    StopAllWeather();
    EXPECT_EQ(RestoreWeather(-1, 0), before.effects);
    ASSERT_NE(g_pVibrateTimeline, nullptr);
    // The recorded shake is the kind 5 back-only shake, which covers just the objects at
    // priorities 1 and 4.
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline).size(), 2u) << "the back priorities only";
    EXPECT_EQ(ShakesOf(g_pVibrateTimeline)[0].turn, 150.0f);
    EXPECT_EQ(Snow().count, snow_count);
    EXPECT_EQ(Snow().near_limit, snow_near);
    EXPECT_EQ(Snow().tilt, 300);
    EXPECT_EQ(Rain().count, rain_count);
    EXPECT_EQ(Rain().speed, rain_speed);
    EXPECT_EQ(Rain().direction, rain_direction);
    EXPECT_EQ(Rain().spread, rain_spread);
    EXPECT_EQ(Rain().tilt, rain_tilt);
    EXPECT_EQ(Sakura().tilt, sakura_tilt);
    EXPECT_EQ(Sakura().size, 32);

    // Only the flags asked for; the end of the game clears everything.
    DeleteAllTimelines();
    ClearAllWeather();
    // Only the rain is brought back, and no shake timeline is made.
    EXPECT_EQ(RestoreWeather(4, 0), EFFECT_RAIN);
    EXPECT_TRUE(Rain().running);
    EXPECT_FALSE(Snow().running || Sakura().running);
    EXPECT_EQ(g_pVibrateTimeline, nullptr);
    // The end of the game goes through EngineServices, and afterwards no weather runs.
    EngineServices().ClearWeather();
    EXPECT_FALSE(IsWeatherRunning());
}

}  // namespace
