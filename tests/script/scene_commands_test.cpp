// The scene commands through the interpreter: backgrounds and characters at their level's
// priorities, the replacement a transition makes due, the seen marks, the characters' move,
// and the transition commands with the effects switch, skipping and the cut flag, up to the
// game thread's transition wait on the software renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/transition_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/fake_clock.h"
#include "script/game_messages.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/skip_auto.h"
#include "script/sprite_commands.h"
#include "script/system_data.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "support/graphics_scene.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"
#include "support/transition_scene.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ScenarioAssembler;

constexpr uint32_t kTransition = 0x80010004, kBackground = 0x80010102, kBackgroundAt = 0x80010104,
                   kCharacter = 0x80010204, kMoveCharacters = 0x80010304, kFadeFrom = 0x80010404,
                   kFadeTo = 0x80010504, kRule = 0x80010604;
// File numbers.
constexpr uint32_t kOldPicture = 1, kNewPicture = 2, kFigure = 3, kRulePicture = 4, kMissing = 5;
constexpr uint32_t kStart = 0xFFFFFF00u;

// The transition wait reaches the real graphics core.
class TransitionServices : public testsupport::RecordingGameServices {
public:
    bool StepTransition(uint32_t start, uint32_t now) override {
        return EngineServices::StepTransition(start, now);
    }
    void EndTransition() override {
        Note("EndTransition");
        EngineServices::EndTransition();
    }
    bool HasTimeline() override { return EngineServices::HasTimeline(); }
    bool TickTimeline(uint32_t now) override { return EngineServices::TickTimeline(now); }
};

class SceneCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteTransitionPictures(graphics_.ProgramFolder() / "graph");
        graphics_.WriteImage("figure.epa", 100, 200, 0xFF806040);
        // The figure's definition puts it on the window's layer: the commands' own priority
        // holds.
        InstallTransitionHooks();
        ASSERT_TRUE(graphics_.Start({{"figure_def", {"type = window", "src = figure.epa"}}}));
        names_.Add(testsupport::kTransitionOldPicture);
        names_.Add(testsupport::kTransitionNewPicture);
        names_.Add("figure_def");
        names_.Add(testsupport::kTransitionRulePicture);
        names_.Add("nothing");
        SystemDataSizes sizes;
        sizes.files = 5;
        ASSERT_TRUE(CreateSystemDataImage(sizes));
        SetSpriteShake({});
        StartTimelines();
        g_dwSystemFlags.fetch_or(kSystemFlagEffects);
        g_dwInputFlags = 0;
        g_bWaitCanBeCut = 1;
        g_iLevel = 0;
        for (uint32_t level = 0; level < kScriptLevels; ++level) {
            g_abClearPriority1[level] = g_abClearPriority4[level] = 0;
        }
    }
    void TearDown() override {
        DeleteAllTimelines();
        FreeSystemData();
        g_dwInputFlags = 0;
    }

    // Runs the commands from the start until one sets a wait mode; returns that mode. The
    // level and its records go on from the last run, as in a game.
    uint32_t Run(const std::function<void(ScenarioAssembler&)>& emit, uint32_t effects = 0) {
        ScenarioAssembler code;
        emit(code);
        code.Halt();
        const uint32_t level = g_iLevel;
        uint32_t replace_backgrounds[kScriptLevels], replace_characters[kScriptLevels];
        std::copy_n(g_abClearPriority1, kScriptLevels, replace_backgrounds);
        std::copy_n(g_abClearPriority4, kScriptLevels, replace_characters);
        testsupport::LoadScript(code.Build(), names_.Build());
        g_iLevel = level;
        std::copy_n(replace_backgrounds, kScriptLevels, g_abClearPriority1);
        std::copy_n(replace_characters, kScriptLevels, g_abClearPriority4);
        uint32_t mode = 0;
        const uint32_t* ip = GetScriptStart();
        while (ip && mode == 0) ip = ExecScriptCommand(ip, &mode, &effects);
        EXPECT_NE(ip, nullptr) << "a scene command ended the game";
        return mode;
    }
    uint32_t Place(uint32_t word, uint32_t file, int32_t id = 0, int32_t slot = -1) {
        Run([&](ScenarioAssembler& c) {
            if (word == kBackground) {
                c.Emit(kBackground, {file});
            } else {
                c.Emit(word, {Imm(id), file, Imm(slot)});
            }
        });
        return uint32_t(g_iResult);
    }
    uint32_t Transition(int32_t type, int32_t no_cut = 0, int32_t ms = 1000) {
        return Run([&](ScenarioAssembler& c) {
            c.Emit(kTransition, {Imm(type), Imm(ms), Imm(no_cut)});
        });
    }
    static bool Live(uint32_t id) { return FindGraphicObject(id) != nullptr; }

    platform::ScopedFakeClock clock_{kStart};
    testsupport::SoftGraphics graphics_;
    testsupport::RecordingScriptHost host_;
    testsupport::FileNameTableWriter names_;
};

TEST_F(SceneCommands, PicturesStandAtTheirLevelsPrioritiesWhateverTheirDefinitionSays) {
    const uint32_t background = Place(kBackground, kOldPicture);
    ASSERT_NE(background, 0u);
    EXPECT_EQ(FindGraphicObject(background)->priority, 1);
    EXPECT_EQ(Place(kBackgroundAt, kNewPicture, 40, 3), 40u);
    EXPECT_EQ(FindGraphicObject(40)->priority, 1);
    EXPECT_EQ(Place(kCharacter, kFigure, 41, 1), 41u);
    EXPECT_EQ(FindGraphicObject(41)->priority, 4);
    float x = 0, y = 0;
    GetObjectPosition(FindGraphicObject(41), &x, &y);
    EXPECT_EQ(x, -50);  // slot 1 centres the figure at x 0
    g_iLevel = 2;
    EXPECT_EQ(FindGraphicObject(Place(kBackground, kOldPicture))->priority, 61);
    EXPECT_EQ(FindGraphicObject(Place(kCharacter, kFigure))->priority, 64);

    g_iResult = 7;
    EXPECT_EQ(Place(kCharacter, kMissing), 0u);
    EXPECT_EQ(Place(kBackground, 0), 0u);
    EXPECT_EQ(Place(kCharacter, 99), 0u);
}

// A transition makes the level's scene due for replacement: the next background deletes the
// old background and characters, a later one stacks; the first character deletes only the
// characters. Another level's transition leaves this level alone.
TEST_F(SceneCommands, ATransitionMakesTheLevelsSceneDueForReplacement) {
    g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
    const uint32_t old_background = Place(kBackground, kOldPicture);
    const uint32_t first = Place(kCharacter, kFigure), second = Place(kCharacter, kFigure);
    EXPECT_EQ(Transition(2), WAIT_DRAW);
    const uint32_t background = Place(kBackground, kNewPicture);
    EXPECT_FALSE(Live(old_background));
    EXPECT_FALSE(Live(first));
    EXPECT_FALSE(Live(second));
    const uint32_t stacked = Place(kBackground, kOldPicture);
    EXPECT_TRUE(Live(background));
    EXPECT_TRUE(Live(stacked));

    const uint32_t figure = Place(kCharacter, kFigure);
    EXPECT_EQ(Transition(2), WAIT_DRAW);
    const uint32_t replacing = Place(kCharacter, kFigure);
    EXPECT_FALSE(Live(figure));
    EXPECT_TRUE(Live(replacing));
    EXPECT_TRUE(Live(background));

    g_iLevel = 1;
    EXPECT_EQ(Transition(2), WAIT_DRAW);
    g_iLevel = 0;
    EXPECT_NE(Place(kCharacter, kFigure), 0u);
    EXPECT_TRUE(Live(replacing));
}

// A background seen for the first time on the first level writes the system data at once; a
// character's mark waits for the next write.
TEST_F(SceneCommands, ANewBackgroundIsRecordedAtOnce) {
    const std::filesystem::path syssave = graphics_.SaveFolder() / "syssave.dat";
    std::filesystem::remove(syssave);
    Place(kCharacter, kFigure);
    EXPECT_EQ(GetFileFlag(kFigure), 1u);
    EXPECT_FALSE(std::filesystem::exists(syssave));
    Place(kBackground, kOldPicture);
    EXPECT_EQ(GetFileFlag(kOldPicture), 1u);
    EXPECT_TRUE(std::filesystem::exists(syssave));
    std::filesystem::remove(syssave);
    Place(kBackground, kOldPicture);
    EXPECT_FALSE(std::filesystem::exists(syssave)) << "seen before: not written again";
    g_iLevel = 1;
    Place(kBackground, kNewPicture);
    EXPECT_EQ(GetFileFlag(kNewPicture), 1u);
    EXPECT_FALSE(std::filesystem::exists(syssave)) << "a higher level waits for the next write";
}

// What each transition command does to the wait by the effects switch, the type, skipping and
// the cut flag; every one makes the scene due for replacement.
TEST_F(SceneCommands, TransitionCommandsWaitOrJustDraw) {
    struct Case {
        const char* what;
        bool effects, skipping;
        uint32_t cut_before;
        uint32_t word;
        int32_t first, third;  // type or rule file; no-cut flag or colour
        uint32_t mode, cut_after;
    };
    const Case cases[] = {
        {"effects off", false, false, 1, kTransition, 2, 1, WAIT_DRAW, 0},
        {"type 0", true, false, 1, kTransition, 0, 0, WAIT_DRAW, 1},
        {"typed", true, false, 1, kTransition, 2, 1, WAIT_TRANSITION, 0},
        {"skipped", true, true, 0, kTransition, 2, 0, WAIT_DRAW, 1},
        {"not to be skipped", true, true, 1, kTransition, 2, 1, WAIT_TRANSITION, 0},
        {"fade, cut flag left on", true, true, 1, kFadeFrom, 1, 0x102030, WAIT_DRAW, 1},
        {"fade, cut flag left off", true, true, 0, kFadeTo, 1, 0x102030, WAIT_TRANSITION, 0},
        {"fade type 0", true, false, 0, kFadeTo, 0, 0, WAIT_DRAW, 0},
        {"rule", true, false, 1, kRule, int32_t(kRulePicture), 0, WAIT_TRANSITION, 1},
        {"rule file 0", true, false, 0, kRule, 0, 1, WAIT_DRAW, 0},
    };
    for (const Case& c : cases) {
        if (c.effects) {
            g_dwSystemFlags.fetch_or(kSystemFlagEffects);
        } else {
            g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
        }
        g_dwInputFlags = c.skipping ? kSkipCtrl : 0;
        g_bWaitCanBeCut = c.cut_before;
        g_abClearPriority1[0] = g_abClearPriority4[0] = 0;
        g_adwWaitStart[0] = 0;
        clock_->Set(kStart + 5);
        const uint32_t mode = Run([&](ScenarioAssembler& code) {
            const testsupport::Operand first =
                c.word == kRule ? testsupport::Operand(uint32_t(c.first)) : Imm(c.first);
            code.Emit(c.word, {first, Imm(1000), Imm(c.third)});
        });
        EXPECT_EQ(mode, c.mode) << c.what;
        EXPECT_EQ(g_bWaitCanBeCut, c.cut_after) << c.what;
        EXPECT_EQ(g_abClearPriority1[0], 1u) << c.what;
        EXPECT_EQ(g_abClearPriority4[0], 1u) << c.what;
        EXPECT_EQ(g_adwWaitStart[0], c.mode == WAIT_TRANSITION ? kStart + 5 : 0u) << c.what;
        if (IsTransitionRunning()) EndTransition();
    }
    // A rule file that names no picture starts nothing: the wait's first step ends it.
    EXPECT_EQ(Run([&](ScenarioAssembler& code) {
                  code.Emit(kRule, {kMissing, Imm(1000), Imm(0)});
              }),
              WAIT_TRANSITION);
    EXPECT_EQ(g_adwWaitStart[0], 0u);
    EXPECT_FALSE(IsTransitionRunning());
}

// While the shake runs, every picture placed joins it, at every level, and the pictures a
// transition made due leave it as they go.
TEST_F(SceneCommands, PicturesJoinTheShakeAndLeaveItWhenReplaced) {
    std::vector<std::string> calls;
    SetSpriteShake(
        {[] { return true; },
         [&](GraphicObject* o) { calls.push_back("add " + std::to_string(o->priority)); },
         [&](GraphicObject* o) { calls.push_back("stop " + std::to_string(o->priority)); }});
    g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
    g_iLevel = 1;
    Run(
        [](ScenarioAssembler& c) {
            c.Emit(kBackground, {kOldPicture});
            c.Emit(kCharacter, {Imm(0), kFigure, Imm(3)});
            c.Emit(kTransition, {Imm(2), Imm(1000), Imm(0)});
        },
        EFFECT_SHAKE);
    Run([](ScenarioAssembler& c) { c.Emit(kBackground, {kNewPicture}); }, EFFECT_SHAKE);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"add 31", "add 34", "stop 34", "stop 31", "add 31"}));
    calls.clear();
    Run([](ScenarioAssembler& c) { c.Emit(kBackground, {kNewPicture}); });
    EXPECT_TRUE(calls.empty()) << "no shake runs without its effect bit";
}

// The characters of the first level each go to the slot on a track of their own, in list
// order; with effects off they stand there at once.
TEST_F(SceneCommands, CharactersMoveToTheirSlotOnATrackEach) {
    const uint32_t ids[] = {Place(kCharacter, kFigure, 0, 1), Place(kCharacter, kFigure, 0, 2),
                            Place(kCharacter, kFigure, 0, 3)};
    EXPECT_EQ(Run([](ScenarioAssembler& c) {
                  c.Emit(kMoveCharacters, {Imm(0), Imm(5), Imm(500)});
              }),
              WAIT_TIMELINE);
    ASSERT_NE(g_pAnimManager, nullptr);
    for (uint32_t track = 0; track < 3; ++track) {
        const AnimStep* step = g_pAnimManager->StepAt(track, 0);
        ASSERT_NE(step, nullptr) << track;
        EXPECT_EQ(step->pObject, FindGraphicObject(ids[track])) << track;
    }
    EXPECT_EQ(g_pAnimManager->StepAt(3, 0), nullptr);

    g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
    EXPECT_EQ(Run([&](ScenarioAssembler& c) {
                  c.Emit(kMoveCharacters, {Imm(int32_t(ids[1])), Imm(5), Imm(500)});
              }),
              WAIT_DRAW);
    float x = 0, y = 0;
    GetObjectPosition(FindGraphicObject(ids[1]), &x, &y);
    EXPECT_EQ(x, 800 - 50);  // slot 5 centres the figure at x 800
    EXPECT_EQ(g_pAnimManager->StepAt(1, 0), nullptr);
}

// The game thread's transition wait on the running renderer: the steps draw until the time
// is up and the end shows the new screen; a click cuts a cuttable transition short, skipping
// ends it, and a transition that may not be cut plays on.
TEST_F(SceneCommands, TheTransitionWaitPlaysAndIsCutShort) {
    TransitionServices services;
    // The old picture shown while the game waits for a click, then the new one in its place
    // and the transition.
    auto start = [&](int32_t no_cut) {
        GameTurn turn;
        turn.dwGameMode = Run([&](ScenarioAssembler& c) {
            c.Emit(kBackgroundAt, {Imm(50), kOldPicture, Imm(-1)});
            c.Emit(0x01000602, {Imm(0)});
        });
        DrawFrame();
        turn.dwGameMode = Run([&](ScenarioAssembler& c) {
            c.Emit(kBackgroundAt, {Imm(50), kNewPicture, Imm(-1)});
            c.Emit(kTransition, {Imm(1), Imm(1000), Imm(no_cut)});
        });
        return turn;
    };
    auto work_at = [&](GameTurn& turn, uint32_t ms) {
        clock_->Set(g_adwWaitStart[0] + ms);
        turn.drawn = false;
        RunWaitModeWork(turn);
    };
    GameTurn turn = start(0);
    ASSERT_EQ(turn.dwGameMode, WAIT_TRANSITION);
    const std::vector<uint32_t> old_frame = testsupport::CurrentFrame();
    work_at(turn, 500);
    EXPECT_TRUE(turn.drawn);
    EXPECT_EQ(turn.dwGameMode, WAIT_TRANSITION);
    const std::vector<uint32_t> middle = testsupport::CurrentFrame();
    EXPECT_NE(testsupport::DifferingColours(middle, old_frame), 0u);
    work_at(turn, 1001);
    EXPECT_EQ(turn.dwGameMode, WAIT_NONE);
    EXPECT_FALSE(IsTransitionRunning());
    const std::vector<uint32_t> new_frame = testsupport::CurrentFrame();
    EXPECT_NE(testsupport::DifferingColours(new_frame, middle), 0u);

    turn = start(0);
    RouteInputMessage({GM_LBUTTONUP, 0, (300 << 16) | 400}, turn);
    EXPECT_EQ(turn.dwGameMode, WAIT_PRESENT);
    EXPECT_FALSE(IsTransitionRunning());
    EXPECT_EQ(testsupport::DifferingColours(testsupport::CurrentFrame(), new_frame), 0u);

    turn = start(0);
    g_dwInputFlags = kSkipCtrl;
    work_at(turn, 10);
    EXPECT_EQ(turn.dwGameMode, WAIT_NONE);
    EXPECT_FALSE(IsTransitionRunning());
    g_dwInputFlags = 0;

    turn = start(1);
    RouteInputMessage({GM_LBUTTONUP, 0, (300 << 16) | 400}, turn);
    EXPECT_EQ(turn.dwGameMode, WAIT_TRANSITION);
    EXPECT_TRUE(IsTransitionRunning());
    work_at(turn, 1001);
    EXPECT_EQ(turn.dwGameMode, WAIT_NONE);
}

}  // namespace
