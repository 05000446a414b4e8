/*
 * Tests the sprite commands by assembling small scenarios and stepping them through
 * ExecScriptCommand. The cases cover loading files into graphic objects with automatic or given
 * ids, refusing what cannot be made, the setter commands, deletion while a shake runs, flattening
 * a level into one object, and copying. SetUp writes three single-colour images and two
 * definitions into a software graphics scene. It then adds four names in the order of the
 * file-number constants and sizes the system data so that file marks can be set. The shake hooks
 * are cleared before and after every test, so no test sees another's hooks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/sprite_commands.h"
#include "script/system_data.h"
#include "script/variables.h"
#include "support/graphics_scene.h"
#include "support/scenario_assembler.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::Object;
using testsupport::Operand;
using testsupport::ScenarioAssembler;

// File numbers follow the order of names added in SetUp. 1 is "bg", 2 the character definition, 3
// a name with no image or definition, and 4 the window definition.
constexpr uint32_t kBackground = 1, kCharacter = 2, kMissing = 3, kWindow = 4;
// The load command. Its operands are the id, the file number as a raw word, and the slot.
constexpr uint32_t kLoad = 0x04000004;

class SpriteCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // 800 by 600, 100 by 200 and 800 by 150. The background's colour is checked again pixel by
        // pixel in the flattening test.
        graphics_.WriteImage("bg.epa", 800, 600, 0xFF203040);
        graphics_.WriteImage("chr.epa", 100, 200, 0xFF806040);
        graphics_.WriteImage("win.epa", 800, 150, 0xFF0000FF);
        // Two definitions name the character and window images; "bg" has no definition and is
        // loaded by its file name alone.
        ASSERT_TRUE(graphics_.Start({{"charadef", {"type = character", "src = chr.epa"}},
                                     {"windef", {"type = window", "src = win.epa"}}}));
        names_.Add("bg");
        names_.Add("charadef");
        names_.Add("nothing");
        names_.Add("windef");
        // File marks live in the system data, sized by the file-name table.
        SystemDataSizes sizes;
        sizes.files = 4;
        ASSERT_TRUE(CreateSystemDataImage(sizes));
        // Empty hooks: loads and deletes in most tests call nothing.
        SetSpriteShake({});
    }
    void TearDown() override {
        SetSpriteShake({});
        FreeSystemData();
    }

    // Runs the commands once each, with the given level and effect bits.
    void Run(const std::function<void(ScenarioAssembler&)>& emit, uint32_t level = 0,
             uint32_t effects = 0) {
        ScenarioAssembler code;
        emit(code);
        code.End();
        testsupport::LoadScript(code.Build(), names_.Build());
        // The level is set after the script is loaded, just before the first command runs, so
        // objects are made at that level.
        g_iLevel = level;
        uint32_t mode = 0;
        const uint32_t* ip = GetScriptStart();
        while (ip && mode == 0) ip = ExecScriptCommand(ip, &mode, &effects);
        // Inside this void helper the ASSERT returns only from Run, but it still fails the test.
        ASSERT_NE(ip, nullptr) << "a sprite command ended the game";
    }

    uint32_t Load(uint32_t file, int32_t id = 0, int32_t slot = 3, uint32_t level = 0) {
        Run([&](ScenarioAssembler& c) { c.Emit(kLoad, {Imm(id), file, Imm(slot)}); }, level);
        // The load leaves the new object's id in g_iResult, or 0 when nothing could be made.
        return uint32_t(g_iResult);
    }

    testsupport::SoftGraphics graphics_;
    testsupport::FileNameTableWriter names_;
};

TEST_F(SpriteCommands, LoadingGivesAutomaticIdsReplacesGivenOnesAndMarksTheFileSeen) {
    // seen runs command 0x04000902 on a file number and returns its result: 0 before the file is
    // loaded, 1 after.
    auto seen = [&](uint32_t file) {
        Run([&](ScenarioAssembler& c) { c.Emit(0x04000902, {Imm(int32_t(file))}); });
        return g_iResult;
    };
    EXPECT_EQ(seen(kBackground), 0);
    // Two loads with id 0 each get a fresh non-zero id, and the two differ.
    const uint32_t a = Load(kBackground), b = Load(kBackground);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(seen(kBackground), 1);
    EXPECT_EQ(seen(kCharacter), 0);

    EXPECT_EQ(Load(kCharacter, 7), 7u);
    GraphicObject* first = Object(7);
    // Loading to an id in use replaces the object. Id 7 now names a new object, while the old one
    // stays readable, flagged kStateDeleted.
    EXPECT_EQ(Load(kBackground, 7), 7u);
    EXPECT_NE(Object(7), first);
    EXPECT_TRUE(first->live.flags & kStateDeleted);

    const uint32_t at_level_2 = Load(kCharacter, 0, 3, 2);
    EXPECT_EQ(Object(at_level_2)->priority, 64);  // 30 x level 2 + layer 4
}

TEST_F(SpriteCommands, WhatCannotBeMadeGivesResultZeroAndNothingElse) {
    const uint32_t before = g_nObjects;
    // 3 names nothing loadable, 0 is no file, and 99 and 0xFFFFFFFF lie past the four-entry table.
    for (uint32_t file : {kMissing, 0u, 99u, 0xFFFFFFFFu}) {
        // Priming with 5 proves that the command itself wrote the 0.
        g_iResult = 5;
        EXPECT_EQ(Load(file), 0u) << file;
    }
    EXPECT_EQ(g_nObjects, before);
    // Command 0x04001704 with 12345, an id no object has, likewise gives 0 and adds no object.
    Run([&](ScenarioAssembler& c) { c.Emit(0x04001704, {Imm(9), Imm(12345), Imm(0)}); });
    EXPECT_EQ(g_iResult, 0);
    EXPECT_EQ(g_nObjects, before);
}

TEST_F(SpriteCommands, SettersReachTheObjectAndUnknownIdsDoNothing) {
    // One object, id 20, receives every case in turn.
    const int32_t id = int32_t(Load(kCharacter, 20));
    struct Case {
        uint32_t word;
        std::vector<int32_t> operands;  // after the id
        std::function<bool(GraphicObject*)> holds;
    };
    // The cases share the object, so order matters. 0x04001504 reaches x = -105 only because
    // 0x04000403 earlier left x at -100; the angle -30 reads back wrapped to 330.
    const Case cases[] = {
        {0x04000304, {10, 20}, [](GraphicObject* o) { return o->live.x == 10 && o->live.y == 20; }},
        {0x04000403, {0}, [](GraphicObject* o) { return o->live.x == -100; }},
        {0x04000503, {128}, [](GraphicObject* o) { return GetObjectAlpha(o) == 128; }},
        {0x04000603, {-30}, [](GraphicObject* o) { return o->live.rotation_z == 330; }},
        {0x04000606, {455, 0, 0, 10}, [](GraphicObject* o) { return o->live.rotation_x == 45.5f; }},
        {0x04000606,
         {7, 8, 9, 0},
         [](GraphicObject* o) { return o->live.rotation_y == 8 && o->live.rotation_z == 9; }},
        {0x04000703, {150}, [](GraphicObject* o) { return o->live.zoom_x == 150; }},
        {0x04000804,
         {3, 4},
         [](GraphicObject* o) { return o->live.centre_x == 3 && o->live.centre_y == 4; }},
        {0x04000C06,
         {1, 2, 30, 40},
         [](GraphicObject* o) { return o->live.source_rect.right == 30; }},
        {0x04000D04, {50, 70}, [](GraphicObject* o) { return o->live.zoom_y == 70; }},
        {0x04000E03, {0}, [](GraphicObject* o) { return o->live.show_bits == kShowPriority; }},
        {0x04000E03, {1}, [](GraphicObject* o) { return o->live.show_bits == kShowAll; }},
        {0x04001003, {77}, [](GraphicObject* o) { return o->priority == 77; }},
        {0x04001105,
         {255, 0, 0},
         [](GraphicObject* o) { return o->live.red == 255 && o->live.green == 0; }},
        {0x04001204, {5, 6}, [](GraphicObject* o) { return o->live.offset_y == 6; }},
        {0x04001306,
         {4, -3, 0, 100},
         [](GraphicObject* o) { return o->live.quake_on && o->live.quake_amplitude_y == -3; }},
        {0x04001306,
         {4, 3, 2, 100},
         [](GraphicObject* o) { return o->live.quake_amplitude_y == 1.5f; }},
        {0x04001504, {-5, 5}, [](GraphicObject* o) { return o->live.x == -105; }},
    };
    for (const Case& c : cases) {
        // The id comes first, then the case's operands, each as an immediate.
        std::vector<Operand> ops{Imm(id)};
        for (int32_t v : c.operands) ops.push_back(Imm(v));
        ScenarioAssembler code;
        code.Words({c.word});
        for (const Operand& op : ops) code.Words({op.word});
        code.End();
        testsupport::LoadScript(code.Build(), names_.Build());
        uint32_t mode = 0, effects = 0;
        // Only this one command executes; End is never reached.
        ExecScriptCommand(GetScriptStart(), &mode, &effects);
        EXPECT_TRUE(c.holds(Object(uint32_t(id)))) << std::hex << c.word;

        // The same command for an id no object has changes nothing.
        ScenarioAssembler other;
        // The same command with id 999. The loop starts at 1 to skip ops[0], which held the real
        // id.
        other.Words({c.word, Imm(999)});
        for (size_t i = 1; i < ops.size(); ++i) other.Words({ops[i].word});
        other.End();
        testsupport::LoadScript(other.Build(), names_.Build());
        // A non-null pointer shows that the command went on instead of ending the game.
        EXPECT_NE(ExecScriptCommand(GetScriptStart(), &mode, &effects), nullptr);
    }
}

TEST_F(SpriteCommands, AnOperandThatCannotBeReadMakesTheCommandDoNothing) {
    const uint32_t id = Load(kCharacter, 20);
    const float x = Object(id)->live.x;
    // The x operand is a word of a kind that cannot be read, so the command changes nothing. Run's
    // own check also shows that the game did not end.
    Run([&](ScenarioAssembler& c) { c.Words({0x04000304, Imm(int32_t(id)), 0x50000000, Imm(1)}); });
    EXPECT_EQ(Object(id)->live.x, x);
}

TEST_F(SpriteCommands, DeletingStopsTheShakeOfWhatGoes) {
    std::vector<std::string> log;
    // The first hook reports a shake running. The second logs an object joining it; the third logs
    // objects leaving it, with null meaning all of them.
    SetSpriteShake({[] { return true; },
                    [&](GraphicObject* o) { log.push_back(o ? "add" : "add none"); },
                    [&](GraphicObject* o) { log.push_back(o ? "stop one" : "stop all"); }});
    const uint32_t one = Load(kCharacter, 11);
    EXPECT_TRUE(log.empty());  // no shake running
    // With EFFECT_SHAKE at level 0 the new object joins the shake. The same load at level 1 adds
    // nothing, since the log ends up with one "add".
    Run(
        [&](ScenarioAssembler& c) {
            c.Emit(kLoad, {Imm(0), kBackground, Imm(3)});
        },
        0, EFFECT_SHAKE);
    Run(
        [&](ScenarioAssembler& c) {
            c.Emit(kLoad, {Imm(0), kBackground, Imm(3)});
        },
        1, EFFECT_SHAKE);
    // Deleting one id stops that object's shake. Deleting -1 removes every object and stops all,
    // and 0x04000201 stops all again.
    Run([&](ScenarioAssembler& c) { c.Emit(0x04000102, {Imm(int32_t(one))}); }, 0, EFFECT_SHAKE);
    EXPECT_EQ(FindGraphicObject(one), nullptr);
    Run([&](ScenarioAssembler& c) { c.Emit(0x04000102, {Imm(-1)}); }, 0, EFFECT_SHAKE);
    EXPECT_EQ(g_nObjects, 0u);
    Run([&](ScenarioAssembler& c) { c.Emit(0x04000201); }, 0, EFFECT_SHAKE);
    EXPECT_EQ(log, (std::vector<std::string>{"add", "stop one", "stop all", "stop all"}));
}

TEST_F(SpriteCommands, FlatteningALevelKeepsOnlyItsObjectsBelowTheLayer) {
    Load(kBackground, 1, 3, 1);
    Load(kCharacter, 2, 3, 1);
    Load(kWindow, 3, 3, 1);
    ASSERT_EQ(Object(3)->priority, 43);
    // Flattening at level 1 into id 50 with layer 0 merges and removes the background and
    // character. The window, at priority 43, is above the cut and stays.
    Run([&](ScenarioAssembler& c) { c.Emit(0x04000B03, {Imm(50), Imm(0)}); }, 1);
    ASSERT_EQ(g_iResult, 50);
    GraphicObject* flat = Object(50);
    // The flat object's priority is 30 x level 1 + 1.
    EXPECT_EQ(flat->priority, 31);
    EXPECT_EQ(FindGraphicObject(1), nullptr);
    EXPECT_EQ(FindGraphicObject(2), nullptr);
    EXPECT_NE(FindGraphicObject(3), nullptr);
    // Where the window lies the picture shows the background, not the window.
    const auto* pixels = static_cast<const uint32_t*>(flat->image);
    // Each channel is scaled by 254/256. For example red is 0x20 * 254 >> 8 = 8128 >> 8 = 31
    // (0x1F), green 47 and blue 63.
    const uint32_t background = 0xFF000000u | (((0x20 * 254) >> 8) << 16) |
                                (((0x30 * 254) >> 8) << 8) | ((0x40 * 254) >> 8);
    EXPECT_EQ(pixels[590 * 800 + 10], background);
}

// A layer from a variable may be any number: the range then runs to the top of the priorities.
TEST_F(SpriteCommands, FlatteningUpToTheLargestLayerTakesEveryObjectOfTheLevel) {
    Load(kBackground, 1, 3, 4);
    Load(kWindow, 3, 3, 4);
    Run(
        [&](ScenarioAssembler& c) {
            // The largest number, made as a scenario makes it: ~(65536 * 32768).
            c.Emit(0x02000103, {testsupport::GameVar(0), Imm(65536)})
                .Emit(0x02000403, {testsupport::GameVar(0), Imm(32768)})
                .Emit(0x02000B02, {testsupport::GameVar(0)})
                .Emit(0x04000B03, {Imm(50), testsupport::GameVar(0)});
        },
        4);
    // 65536 x 32768 = 2^31 does not fit an int32, so the product wraps to INT32_MIN, and its
    // complement is INT32_MAX.
    ASSERT_EQ(g_aiGameVar[0], INT32_MAX);
    ASSERT_EQ(g_iResult, 50);
    // With the layer at INT32_MAX both level-4 objects, window included, are merged. The flat
    // object gets 30 x 4 + 1 = 121, just as level 1 gave 31.
    EXPECT_EQ(Object(50)->priority, 121);
    EXPECT_EQ(FindGraphicObject(1), nullptr);
    EXPECT_EQ(FindGraphicObject(3), nullptr);
}

TEST_F(SpriteCommands, CopiesShareTheImageAndTakeTheBand) {
    const uint32_t source = Load(kCharacter, 5);
    // Copies object 5 to new id 6 with 60 and 9 as further operands.
    Run([&](ScenarioAssembler& c) { c.Emit(0x04001705, {Imm(6), Imm(5), Imm(60), Imm(9)}); });
    ASSERT_EQ(g_iResult, 6);
    // The band 60 plus 4, the character's layer, gives 64.
    EXPECT_EQ(Object(6)->priority, 64);
    EXPECT_EQ(Object(6)->image, Object(source)->image);
    // A clone flag of 1 goes with the shared image checked just above.
    EXPECT_EQ(GetObjectCloneFlag(Object(6)), 1u);
}

}  // namespace
