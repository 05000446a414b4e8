#include "effects/anime_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/named_settings.h"
#include "common/player_settings.h"
#include "effects/anime_file.h"
#include "effects/anime_opcodes.h"
#include "effects/anime_services.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/anime_scene.h"
#include "support/numbered_names.h"

namespace {

using namespace engine;
using testsupport::AnmFile;
using testsupport::AnmOp;
using testsupport::AnmProgram;
using testsupport::ObjectX;
using testsupport::ObjectY;
using testsupport::SlotOf;
using Words = std::vector<uint32_t>;
using Calls = std::vector<std::string>;

// A key frame that only sets the position.
Words PlaceAt(int32_t x, int32_t y) {
    return AnmOp(kAnmKeyFrame, {1, x, y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// A version-2 file with the program as number 4 (stream 2).
AnmFile Number4(const Words& program) {
    AnmFile file;
    file.streams[1] = program;
    return file;
}

class AnimeInterpreter : public ::testing::Test {
protected:
    // An object of a definition, with its slot for the number started (when it has one).
    GraphicObject* Started(const std::string& name, uint32_t number) {
        GraphicObject* o = scene_.Add(name);
        EXPECT_NE(o, nullptr);
        if (o && number) StartAnimation(o, number, nullptr);
        return o;
    }
    AnimationSlot& SlotFor(GraphicObject* o) { return g_AnimSlots[SlotOf(o)]; }
    testsupport::AnimeScene scene_;
};

// Frames a program of number 4 takes until its slot has ended: instant opcodes cost a frame
// each, chained ones nothing, a rest and a yield two.
TEST_F(AnimeInterpreter, FramesPerOpcode) {
    scene_.WriteImage("cell.epa", 4, 4, 0xFF00FF00);
    const Words cell = AnmOp(kAnmCellCopyChain, {0, 0, 0, 2, 2, 0, 0});
    struct Case {
        const char* what;
        Words program;
        int frames;
        bool cells = false;  // the file lists a cell image (which makes its zero tail longer)
    };
    const std::vector<Case> cases = {
        {"11, 11, 0", AnmProgram({AnmOp(kAnmNop11), AnmOp(kAnmNop11), AnmOp(kAnmEnd)}), 3},
        {"chained cell copies then 0", AnmProgram({cell, cell, cell, AnmOp(kAnmEnd)}), 1, true},
        {"rest", AnmProgram({AnmOp(kAnmRest, {7, 7, 7}), AnmOp(kAnmEnd)}), 3},
        {"yield", AnmProgram({AnmOp(kAnmYield), AnmOp(kAnmEnd)}), 3},
        {"wait 0", AnmProgram({AnmOp(kAnmWait, {0}), AnmOp(kAnmEnd)}), 3},
        {"chained sprite of an empty name, chained parallel part outside the block",
         AnmProgram({AnmOp(kAnmSpriteChain, {3, 0}), AnmOp(kAnmParallelChain, {1 << 20}),
                     AnmOp(kAnmDeleteChildrenChain), AnmOp(kAnmEnd)}),
         1},
        {"a jump outside the block ends the program", AnmOp(kAnmJump, {1 << 20}), 1},
        {"a jump before the block ends it too", AnmOp(kAnmJump, {-(1 << 20)}), 1},
        // The operands of a key frame run past the block's zero tail.
        {"an opcode cut off by the end of the block", Words{kAnmNop11, kAnmKeyFrame}, 2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        AnmFile file = Number4(cases[i].program);
        if (cases[i].cells) file.entries = {{0, 0, "cell.epa"}};
        scene_.Define(testsupport::NumberedName("p", i), file);
    }
    ASSERT_TRUE(scene_.Start());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        GraphicObject* o = Started(testsupport::NumberedName("p", i), 4);
        int frames = 0;
        while (SlotFor(o).state != kSlotEnded && frames < 10) {
            scene_.Frame();
            ++frames;
        }
        EXPECT_EQ(frames, cases[i].frames);
        StopAnimations(o);
    }
}

TEST_F(AnimeInterpreter, CellCopiesAndTheWaitStartInOneFrame) {
    scene_.WriteImage("cell.epa", 4, 4, 0xFF00FF00);
    AnmFile file = Number4(AnmProgram({AnmOp(kAnmCellCopyChain, {0, 0, 0, 2, 2, 0, 0}),
                                       AnmOp(kAnmCellCopyChain, {0, 2, 0, 2, 2, 0, 0}),
                                       // Far outside both images: trimmed to nothing.
                                       AnmOp(kAnmCellCopyChain, {0, -9999, 5, 99999, 3, -7, 0}),
                                       AnmOp(kAnmWait, {100})}));
    file.entries = {{0, 0, "cell.epa"}};
    scene_.Define("sheet", file, 8, 8, 0xFF000000);
    ASSERT_TRUE(scene_.Start());
    GraphicObject* o = Started("sheet", 4);
    scene_.Frame();
    EXPECT_EQ(SlotFor(o).running, uint32_t(kTimedWait));
    const auto* pixels = static_cast<const uint32_t*>(o->image);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    EXPECT_EQ(pixels[3], 0xFF00FF00u);
    EXPECT_EQ(pixels[4], 0xFF000000u);
    EXPECT_EQ(pixels[8 * 2], 0xFF000000u);
}

// A cell copy counts from the corner of the shown part; one placed at the far end of the
// integers from there lands nowhere.
TEST_F(AnimeInterpreter, CellCopiesCountFromTheShownPart) {
    scene_.WriteImage("cell.epa", 4, 4, 0xFF00FF00);
    AnmFile file = Number4(AnmProgram({AnmOp(kAnmCellCopyChain, {0, 0, 0, 1, 1, 0, 0}),
                                       AnmOp(kAnmCellCopyChain, {0, 0x7FFFFFFF, 0, 2, 2, 0, 0}),
                                       AnmOp(kAnmCellCopyChain, {0, 0, 0x7FFFFFFF, 2, 2, 0, 0}),
                                       AnmOp(kAnmWait, {100})}));
    file.entries = {{0, 0, "cell.epa"}};
    scene_.Define("part", file, 16, 16, 0xFF000000, {"filepos = 4, 4, 8, 8"});
    ASSERT_TRUE(scene_.Start());
    GraphicObject* o = Started("part", 4);
    ASSERT_EQ(o->live.source_x, 4);
    scene_.Frame();
    const auto* pixels = static_cast<const uint32_t*>(o->image);
    for (int i = 0; i < 16 * 16; ++i) {
        EXPECT_EQ(pixels[i], i == 4 * 16 + 4 ? 0xFF00FF00u : 0xFF000000u) << "pixel " << i;
    }
}

TEST_F(AnimeInterpreter, UnknownOpcodeStallsOnlyItsSlot) {
    scene_.Define("stuck", Number4(AnmProgram({AnmOp(50), AnmOp(kAnmEnd)})));
    scene_.Define("fine", Number4(AnmProgram({AnmOp(kAnmNop11), AnmOp(kAnmEnd)})));
    ASSERT_TRUE(scene_.Start());
    GraphicObject* stuck = Started("stuck", 4);
    GraphicObject* fine = Started("fine", 4);
    const uint8_t* ip = SlotFor(stuck).ip;
    scene_.Frames(5);
    EXPECT_EQ(SlotFor(stuck).state, uint32_t(kSlotRunning));
    EXPECT_EQ(SlotFor(stuck).ip, ip);
    EXPECT_EQ(SlotFor(fine).state, uint32_t(kSlotEnded));
}

// Loops without a wait run one pass per frame: nothing hangs.
TEST_F(AnimeInterpreter, LoopsWithoutAWaitTakeAFramePerPass) {
    scene_.Define("self", Number4(AnmOp(kAnmJump, {0})));
    scene_.Define("loop", Number4(AnmProgram({AnmOp(kAnmNop11), AnmOp(kAnmLoop)})));
    // A parallel part in a loop starts a slot per pass until the table is full.
    scene_.Define("spawn", Number4(AnmProgram({AnmOp(kAnmParallel, {0}), AnmOp(kAnmLoop)})));
    ASSERT_TRUE(scene_.Start());
    GraphicObject* self = Started("self", 4);
    GraphicObject* loop = Started("loop", 4);
    scene_.Frames(100);
    EXPECT_EQ(SlotFor(self).state, uint32_t(kSlotRunning));
    EXPECT_EQ(SlotFor(loop).state, uint32_t(kSlotRunning));
    StopAnimations(EveryAnimatedObject());
    Started("spawn", 4);
    scene_.Frames(30);
    EXPECT_EQ(g_AnimSlots[kAnimSlots - 1].state, uint32_t(kSlotRunning));
}

TEST_F(AnimeInterpreter, QueuedNumbersTakeOverTheirSlots) {
    AnmFile file;
    file.streams[0] = AnmProgram({AnmOp(kAnmWait, {50}), AnmOp(kAnmEnd)});     // 3
    file.streams[1] = AnmProgram({AnmOp(kAnmWait, {1000}), AnmOp(kAnmLoop)});  // 4
    file.streams[2] = AnmProgram({PlaceAt(5, 6), AnmOp(kAnmWait, {1000})});    // 5
    scene_.Define("item", file);
    ASSERT_TRUE(scene_.Start());

    // A number queued on a running number 4 runs its first opcode in the same frame.
    GraphicObject* a = Started("item", 4);
    scene_.Frame();
    EXPECT_EQ(QueueAnimation(a, 5), SlotOf(a));
    scene_.Frame();
    EXPECT_EQ(SlotFor(a).number, 5u);
    EXPECT_EQ(ObjectX(a), 5);
    EXPECT_EQ(SlotFor(a).queue_count, 0u);

    // While number 3 plays, the queue waits for its end, and switches the frame after.
    GraphicObject* b = Started("item", 3);
    scene_.Frame();
    QueueAnimation(b, 5);
    scene_.Frames(2);  // the wait ends
    EXPECT_EQ(SlotFor(b).number, 3u);
    scene_.Frame();  // opcode 0
    EXPECT_EQ(SlotFor(b).state, uint32_t(kSlotEnded));
    scene_.Frame();
    EXPECT_EQ(SlotFor(b).number, 5u);
    EXPECT_EQ(ObjectY(b), 6);

    // Without a queue, the end of number 3 restarts number 4 and sets the owner's item to
    // state 1 without animation.
    GraphicObject* c = scene_.Add("item");
    ASSERT_EQ(StartOwnedAnimation(c, this, kOwnerScrollBar, 2, 3), 1u);
    scene_.Frames(4);
    EXPECT_EQ(SlotFor(c).number, 4u);
    EXPECT_EQ(SlotFor(c).state, uint32_t(kSlotStarting));
    EXPECT_EQ(scene_.calls, Calls{"set_item_state 2 2 1 0"});
}

TEST_F(AnimeInterpreter, EndOfNumber7CallsTheOwner) {
    AnmFile file;
    file.streams[1] = AnmProgram({AnmOp(kAnmWait, {1000}), AnmOp(kAnmLoop)});     // 4
    file.streams[4] = AnmProgram({AnmOp(kAnmMove, {10, 0, 0}), AnmOp(kAnmEnd)});  // 7
    scene_.Define("button", file);
    ASSERT_TRUE(scene_.Start());
    const struct {
        uint32_t kind;
        Calls calls;
    } cases[] = {
        {kOwnerButton, {"decide_done 1", "set_item_state 1 3 1 0", "reset_hover"}},
        {kOwnerScrollBar, {"decide_done 2", "set_item_state 2 3 1 0"}},
        {kOwnerGraphicBrunch, {"set_item_state 3 3 1 0"}},
        {kOwnerNone, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        scene_.calls.clear();
        GraphicObject* o = scene_.Add("button");
        const float x0 = ObjectX(o);
        ASSERT_EQ(StartOwnedAnimation(o, c.kind ? this : nullptr, c.kind, 3, 7), 1u);
        scene_.Frames(3);  // the move, its final step, the end
        EXPECT_EQ(scene_.calls, c.calls);
        // The restart to number 4 came first and undid the move.
        EXPECT_EQ(SlotFor(o).number, 4u);
        EXPECT_EQ(ObjectX(o), x0);
        StopAnimations(o);
    }
}

TEST_F(AnimeInterpreter, RandomJumpsByPercent) {
    const struct {
        int32_t percent;
        bool jumps;
    } cases[] = {{0, false}, {100, true}, {-1, true}, {1000, true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // 4 percent, L; place (1, 1); 0; L: place (2, 2); 0
        Words program = AnmOp(kAnmRandomJump, {cases[i].percent, 0});
        program = AnmProgram({program, PlaceAt(1, 1), AnmOp(kAnmEnd)});
        program[2] = uint32_t(testsupport::AnmHere(program));
        program = AnmProgram({program, PlaceAt(2, 2), AnmOp(kAnmEnd)});
        scene_.Define(testsupport::NumberedName("r", i), Number4(program));
    }
    ASSERT_TRUE(scene_.Start());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].percent);
        GraphicObject* o = Started(testsupport::NumberedName("r", i), 4);
        scene_.Frames(2);
        EXPECT_EQ(ObjectX(o), cases[i].jumps ? 2 : 1);
    }
}

TEST_F(AnimeInterpreter, SoundsAndVoices) {
    AnmFile file = Number4(AnmProgram({
        AnmOp(kAnmSound, {0}),
        AnmOp(kAnmVoiceNamedVolume, {1}),  // named setting 0: no voice
        AnmOp(kAnmVoiceNamedVolume, {2}),
        AnmOp(kAnmVoice, {2}),
        AnmOp(kAnmMusic, {3, 1, 1500}),
        AnmOp(kAnmSound, {10}),  // name slots beyond the ten are passed over
        AnmOp(kAnmVoice, {4}),   // and so are empty ones
        AnmOp(kAnmEnd),
    }));
    file.entries = {{1, 0, "SE01"}, {2, 1, "MUTEVOICE"}, {1, 2, "VOICE02"}, {1, 3, "BGM01"}};
    scene_.Define("talker", file);
    ASSERT_TRUE(scene_.Start());
    ClearNamedSettings();
    SetNamedSetting("MUTE", 0, 4);
    SetNamedSetting("VOICE", 5000, 7);
    g_dwVoiceVolume = 8000;
    g_dwAnimVoiceVolume = 6000;
    Started("talker", 4);
    scene_.Frames(8);
    EXPECT_EQ(scene_.calls,
              (Calls{"load_se SE01 -1 -1", "play_se 9 0", "play_lv VOICE02 -1 7 4000",
                     "play_lv VOICE02 -1 -2 6000", "load_bgm BGM01 1", "crossfade_bgm 1500"}));
}

// Each flag of a key frame sets its group absolutely; flag 2 moves only without flag 1.
TEST_F(AnimeInterpreter, KeyFrameFlags) {
    const struct {
        const char* what;
        int32_t flags;
        float x, y;
        float zoom_x, zoom_y;
        float rotation_z;
        int32_t alpha, red;
    } cases[] = {
        {"nothing", 0, 100, 200, 100, 100, 0, 255, 255},
        {"position", 1, 7, 8, 100, 100, 0, 255, 255},
        {"move", 2, 107, 208, 100, 100, 0, 255, 255},
        {"position wins over move", 3, 7, 8, 100, 100, 0, 255, 255},
        {"zoom", 4, 100, 200, 150, 50, 0, 255, 255},
        {"rotation", 8, 100, 200, 100, 100, 30, 255, 255},
        {"alpha", 16, 100, 200, 100, 100, 0, 90, 255},
        {"tint", 32, 100, 200, 100, 100, 0, 255, 11},
        {"all", 127, 7, 8, 150, 50, 30, 90, 11},
    };
    const Words frame =
        AnmOp(kAnmKeyFrame, {0, 7, 8, 150, 50, 10, 20, 30, 90, 11, 12, 13, 0, 0, 99});
    for (size_t i = 0; i < std::size(cases); ++i) {
        Words program = frame;
        program[1] = uint32_t(cases[i].flags);
        scene_.Define(testsupport::NumberedName("k", i),
                      Number4(AnmProgram({program, AnmOp(kAnmEnd)})));
    }
    ASSERT_TRUE(scene_.Start());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        GraphicObject* o = scene_.Add(testsupport::NumberedName("k", i));
        SetObjectPosition(o, 100, 200, 1);  // an animation's change, cleared by a set
        StartAnimation(o, 4, nullptr);
        scene_.Frame();
        EXPECT_FLOAT_EQ(ObjectX(o), cases[i].x);
        EXPECT_FLOAT_EQ(ObjectY(o), cases[i].y);
        float zx = 0, zy = 0;
        GetObjectZoom(o, &zx, &zy);
        EXPECT_FLOAT_EQ(zx, cases[i].zoom_x);
        EXPECT_FLOAT_EQ(zy, cases[i].zoom_y);
        EXPECT_FLOAT_EQ(GetObjectRotationZ(o), cases[i].rotation_z);
        EXPECT_EQ(GetObjectAlpha(o), cases[i].alpha);
        int32_t r = 0, g = 0, b = 0;
        GetObjectTint(o, &r, &g, &b);
        EXPECT_EQ(r, cases[i].red);
        // Not booked in the slot's record: a restart does not undo it.
        EXPECT_FLOAT_EQ(SlotFor(o).applied.x, 0);
        if (cases[i].flags & 1) {
            EXPECT_FLOAT_EQ(o->live.x_change, 0);
        }
    }
}

// Timed commands on objects: steps add up across slots, and the final step lands exactly.
TEST_F(AnimeInterpreter, TimedCommandsMoveTheObject) {
    AnmFile file;
    file.streams[1] = AnmProgram({AnmOp(kAnmParallel, {28}), AnmOp(kAnmMove, {100, 0, 1000}),
                                  AnmOp(kAnmEnd), AnmOp(kAnmMove, {0, 50, 1000}), AnmOp(kAnmEnd)});
    file.streams[2] = AnmProgram({AnmOp(kAnmAlpha, {-255, 500}), AnmOp(kAnmEnd)});         // 5
    file.streams[3] = AnmProgram({AnmOp(kAnmQuake, {4, 10, 0, 5, 100}), AnmOp(kAnmEnd)});  // 6
    file.streams[5] =
        AnmProgram({AnmOp(kAnmVibrate, {10, 2000, 10, 0, -1, 3000}), AnmOp(kAnmEnd)});  // 8
    scene_.Define("t", file);
    ASSERT_TRUE(scene_.Start());

    GraphicObject* o = Started("t", 4);
    const float x0 = ObjectX(o), y0 = ObjectY(o);
    scene_.Frames(2);  // the parallel part; then the first move starts, the second slot too
    scene_.Frame();
    EXPECT_NEAR(ObjectX(o), x0 + 3.3f, 0.01f);
    scene_.Frame(2000);  // skipped frames: the final step lands exactly
    EXPECT_FLOAT_EQ(ObjectX(o), x0 + 100);
    EXPECT_FLOAT_EQ(ObjectY(o), y0 + 50);

    // A fade to 0 is booked as -255 and undone by a restart.
    GraphicObject* f = Started("t", 5);
    scene_.Frames(3, 300);
    EXPECT_EQ(GetObjectAlpha(f), 0);
    EXPECT_EQ(SlotFor(f).applied.alpha, -255);
    RestartSlot(uint32_t(SlotOf(f)), 6);
    EXPECT_EQ(GetObjectAlpha(f), 255);

    // A quake ramp starts from the quake the object has and ends at it plus the changes.
    SetObjectQuake(f, 2, 0.5f, 100);
    scene_.Frames(3, 60);
    float phase, ax, ay;
    uint32_t period;
    GetObjectQuake(f, &phase, &ax, &ay, &period);
    EXPECT_FLOAT_EQ(ax, 6);
    EXPECT_FLOAT_EQ(ay, 2.5f);
    EXPECT_EQ(period, 105u);

    // A vibration that died down, then restarted, leaves the object where it began.
    GraphicObject* v = Started("t", 8);
    const float vx = ObjectX(v), vy = ObjectY(v);
    scene_.Frames(10, 150);
    EXPECT_NE(SlotFor(v).running, 0u);
    RestartSlot(uint32_t(SlotOf(v)), 5);
    EXPECT_FLOAT_EQ(ObjectX(v), vx);
    EXPECT_FLOAT_EQ(ObjectY(v), vy);
}

// Changes from a file can be as large as 32 bits hold: integer properties wrap around.
TEST_F(AnimeInterpreter, HugeChangesWrapAround) {
    scene_.Define("huge", Number4(AnmProgram({AnmOp(kAnmAlpha, {0x7FFFFFFF, 0}),
                                              AnmOp(kAnmTint, {0x7FFFFFFF, -0x7FFFFFFF, 1, 0}),
                                              AnmOp(kAnmSourceRect, {0x7FFFFFFF, 0, 0, 0, 0}),
                                              AnmOp(kAnmEnd)})));
    ASSERT_TRUE(scene_.Start());
    GraphicObject* o = Started("huge", 4);
    scene_.Frames(7);
    EXPECT_EQ(GetObjectAlpha(o), int32_t(255u + 0x7FFFFFFFu));
    EXPECT_EQ(SlotFor(o).state, uint32_t(kSlotEnded));
    RestartSlot(uint32_t(SlotOf(o)), 4);
    EXPECT_EQ(GetObjectAlpha(o), 255);
}

TEST_F(AnimeInterpreter, ObjectOpcodes) {
    AnmFile file = Number4(AnmProgram({
        AnmOp(kAnmSprite, {0, 0x12}),     // a true child
        AnmOp(kAnmSprite, {0, -1}),       // a separate object in the band
        AnmOp(kAnmShow, {0}),             // hides the object
        AnmOp(kAnmWaitShown),             // waits while hidden
        AnmOp(kAnmSourceOffset, {2, 1}),  // image 16 x 16 shows 8 x 8 (filepos)
        AnmOp(kAnmDeleteChildren),
        AnmOp(kAnmDeleteObject),
        AnmOp(kAnmEnd),
    }));
    file.entries = {{1, 0, "leaf"}};
    scene_.Define("tree", file, 16, 16, 0xFF808080, {"filepos = 0, 0, 8, 8"});
    scene_.DefinePlain("leaf");
    ASSERT_TRUE(scene_.Start());
    GraphicObject* o = Started("tree", 4);
    const uint32_t objects = g_nObjects;
    scene_.Frames(2);
    ASSERT_EQ(o->child_count, 1u);
    EXPECT_EQ(o->children[0]->inherit & 0xFFFF, 0x12u);
    EXPECT_EQ(g_nObjects, objects + 1);
    scene_.Frames(2);
    EXPECT_EQ(o->live.show_bits & kShowObject, 0u);
    const uint8_t* waiting = SlotFor(o).ip;
    scene_.Frames(3);
    EXPECT_EQ(SlotFor(o).ip, waiting);
    SetObjectShowBits(o, 1, 1);
    scene_.Frames(2);
    EXPECT_EQ(o->live.source_x, 2);
    EXPECT_EQ(o->live.source_y, 1);
    EXPECT_EQ(o->live.source_x_change, 2);
    scene_.Frame();
    EXPECT_NE(o->children[0]->live.flags & kStateDeleted, 0u);
    EXPECT_FALSE(IsObjectDeleted(o));
    scene_.Frame();
    EXPECT_TRUE(IsObjectDeleted(o));
}

TEST_F(AnimeInterpreter, ComposeStaysInsideBothImages) {
    scene_.WriteImage("cell.epa", 4, 4, 0xFF0000FF);
    AnmFile file = Number4(AnmProgram({
        AnmOp(kAnmComposeChain, {0, 6, 6, 4, 4, 0, 0, 0}),      // clipped by the object image
        AnmOp(kAnmComposeChain, {0, -2, 0, 4, 4, 0, 0, 0}),     // clipped on the left
        AnmOp(kAnmComposeChain, {0, 0, 4, 100, 100, 2, 2, 0}),  // clipped by the cell
        AnmOp(kAnmCompose, {0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, 0, 0}),
        AnmOp(kAnmEnd),
    }));
    file.entries = {{0, 0, "cell.epa"}};
    // Compose opcodes are no cell copies: the object shares its image unless another program
    // pastes cells.
    file.streams[5] = AnmOp(kAnmCellCopy, {0, 0, 0, 0, 0, 0, 0});
    scene_.Define("canvas", file, 8, 8, 0xFF000000);
    ASSERT_TRUE(scene_.Start());
    GraphicObject* o = Started("canvas", 4);
    scene_.Frames(2);
    const auto* px = static_cast<const uint32_t*>(o->image);
    auto at = [&](int x, int y) { return px[y * 8 + x]; };
    EXPECT_EQ(at(7, 7), 0xFF0000FFu);
    EXPECT_EQ(at(6, 6), 0xFF0000FFu);
    EXPECT_EQ(at(5, 5), 0xFF000000u);
    EXPECT_EQ(at(1, 0), 0xFF0000FFu);
    EXPECT_EQ(at(2, 0), 0xFF000000u);
    EXPECT_EQ(at(1, 5), 0xFF0000FFu);
    EXPECT_EQ(at(2, 5), 0xFF000000u);
}

}  // namespace
