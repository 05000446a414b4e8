#include "effects/anime_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/anime_file.h"
#include "effects/anime_interpreter.h"
#include "effects/anime_opcodes.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/anime_scene.h"

namespace {

using namespace engine;
using testsupport::AnmFile;
using testsupport::AnmOp;
using testsupport::AnmProgram;
using testsupport::ObjectX;
using testsupport::ObjectY;
using testsupport::SlotOf;

// A version-2 file whose numbers 3 and 4 (streams 1 and 2) move the object by (30, -10) and
// fade it by -100 in 100 ms, then end; number 5 (stream 3) waits for ever.
AnmFile MovingFile() {
    AnmFile file;
    const std::vector<uint32_t> program =
        AnmProgram({AnmOp(kAnmMove, {30, -10, 100}), AnmOp(kAnmAlpha, {-100, 100})});
    file.streams[0] = program;
    file.streams[1] = program;
    file.streams[2] = AnmProgram({AnmOp(kAnmWait, {1000}), AnmOp(kAnmLoop)});
    return file;
}

class AnimeSlots : public ::testing::Test {
protected:
    void SetUp() override {
        scene_.Define("mover", MovingFile());
        AnmFile one = MovingFile();
        one.version = 1;
        scene_.Define("v1", one);
        ASSERT_TRUE(scene_.Start());
    }
    // Freeing the objects stops their slots and lets go of their files.
    void TearDown() override {
        ShutdownGraphics();
        EXPECT_EQ(IsAnimationRunning(-1), 0u);
        EXPECT_EQ(CountAnimeBlocks(), 0u);
    }
    // Runs the moving program to its end: per command a start frame, two 50 ms steps and the
    // final one, then the end.
    void RunToEnd() { scene_.Frames(10, 50); }
    testsupport::AnimeScene scene_;
};

TEST_F(AnimeSlots, StartsFillTheTableAndThe513thDoesNothing) {
    GraphicObject* o = scene_.Add("mover");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(SlotOf(o), -1);  // a top-level version-2 object starts nothing by itself
    for (int i = 0; i < kAnimSlots; ++i) StartAnimation(o, 5, nullptr);
    EXPECT_EQ(g_AnimSlots[kAnimSlots - 1].state, uint32_t(kSlotStarting));
    EXPECT_EQ(StartOwnedAnimation(o, this, 1, 0, 5), 0u);
    StopSlot(7);
    EXPECT_EQ(g_AnimSlots[7].state, uint32_t(kSlotFree));
    EXPECT_EQ(StartOwnedAnimation(o, this, 1, 2, 5), 1u);
    EXPECT_EQ(g_AnimSlots[7].owner, this);
    EXPECT_EQ(g_AnimSlots[7].item, 2u);
    EXPECT_EQ(g_AnimSlots[7].undo_on_stop, 1u);
    // A number without a stream starts nothing.
    StopSlot(8);
    EXPECT_EQ(StartOwnedAnimation(o, this, 1, 0, 8), 0u);
    StartAnimation(o, 6, nullptr);
    EXPECT_EQ(g_AnimSlots[8].state, uint32_t(kSlotFree));

    EXPECT_EQ(IsAnimationRunning(7), 1u);
    EXPECT_EQ(IsAnimationRunning(8), 0u);
    EXPECT_EQ(IsAnimationRunning(-1), 1u);
    EXPECT_EQ(IsAnimationRunning(kAnimSlots), 0u);
    scene_.Frame();
    EXPECT_EQ(g_AnimSlots[7].state, uint32_t(kSlotRunning));
}

TEST_F(AnimeSlots, QueueRules) {
    GraphicObject* v1 = scene_.Add("v1");
    ASSERT_EQ(SlotOf(v1), 0);  // version 1 starts number 1 by itself
    EXPECT_EQ(QueueAnimation(v1, 4), -1);
    EXPECT_EQ(g_AnimSlots[0].queue_count, 0u);
    EXPECT_EQ(QueueAnimation(nullptr, 4), -1);

    GraphicObject* o = scene_.Add("mover");
    StartAnimation(o, 5, nullptr);
    StartAnimation(o, 5, nullptr);  // a second slot, as opcode 10 makes
    const int first = SlotOf(o);
    const int second = SlotOf(o, first + 1);
    EXPECT_EQ(QueueAnimation(o, 5), first);  // the number it plays: nothing queued
    EXPECT_EQ(g_AnimSlots[first].queue_count, 0u);
    for (uint32_t n = 0; n < 16; ++n) QueueAnimation(o, 4);
    for (int s : {first, second}) {
        EXPECT_EQ(g_AnimSlots[s].queue_count, 15u);  // the sixteenth is dropped
        EXPECT_EQ(g_AnimSlots[s].queue[15], 0u);
    }
}

// A queued number without a stream leaves the slot starting with nothing to run, until its
// queue switches it again.
TEST_F(AnimeSlots, ASwitchToANumberWithoutAStreamWaits) {
    GraphicObject* o = scene_.Add("mover");
    StartAnimation(o, 5, nullptr);
    scene_.Frame();
    const int s = SlotOf(o);
    QueueAnimation(o, 6);  // the file has no stream 4
    scene_.Frames(3);
    EXPECT_EQ(g_AnimSlots[s].state, uint32_t(kSlotStarting));
    EXPECT_EQ(g_AnimSlots[s].number, 6u);
    EXPECT_EQ(g_AnimSlots[s].ip, nullptr);
    QueueAnimation(o, 4);
    scene_.Frame();
    EXPECT_EQ(g_AnimSlots[s].state, uint32_t(kSlotRunning));
    EXPECT_EQ(g_AnimSlots[s].number, 4u);
}

TEST_F(AnimeSlots, RestartUndoesWhatTheSlotChanged) {
    GraphicObject* o = scene_.Add("mover");
    SetObjectRotationXYZ(o, 0, 0, 350, 0);
    const float x0 = ObjectX(o), y0 = ObjectY(o);
    StartAnimation(o, 4, nullptr);
    const int s = SlotOf(o);
    RunToEnd();
    EXPECT_FLOAT_EQ(ObjectX(o), x0 + 30);
    EXPECT_FLOAT_EQ(ObjectY(o), y0 - 10);
    EXPECT_EQ(GetObjectAlpha(o), 155);
    EXPECT_FLOAT_EQ(g_AnimSlots[s].applied.x, 30);
    EXPECT_EQ(g_AnimSlots[s].applied.alpha, -100);
    // A turn past 360 comes back modulo 360.
    g_AnimSlots[s].applied.rotation_z = 20;
    AddObjectRotation(o, 20, 1);
    RestartSlot(uint32_t(s), 5);
    EXPECT_FLOAT_EQ(ObjectX(o), x0);
    EXPECT_FLOAT_EQ(ObjectY(o), y0);
    EXPECT_EQ(GetObjectAlpha(o), 255);
    EXPECT_FLOAT_EQ(GetObjectRotationZ(o), 350);
    EXPECT_EQ(g_AnimSlots[s].applied.alpha, 0);
    EXPECT_EQ(g_AnimSlots[s].state, uint32_t(kSlotStarting));
    EXPECT_EQ(g_AnimSlots[s].number, 5u);
    // The changes the slot made were booked as animation changes, and undone as such.
    EXPECT_EQ(o->live.alpha_change, 0);
}

TEST_F(AnimeSlots, StopsUndoOnlyOwnedSlots) {
    GraphicObject* owned = scene_.Add("mover");
    GraphicObject* plain = scene_.Add("mover");
    const float owned_x = ObjectX(owned), plain_x = ObjectX(plain);
    ASSERT_EQ(StartOwnedAnimation(owned, this, 1, 0, 4), 1u);
    StartAnimation(plain, 4, nullptr);
    RunToEnd();
    StopSlot(uint32_t(SlotOf(plain)));
    EXPECT_FLOAT_EQ(ObjectX(plain), plain_x + 30);
    StopAnimations(nullptr);
    EXPECT_NE(SlotOf(owned), -1);
    StopAnimations(EveryAnimatedObject());
    EXPECT_EQ(SlotOf(owned), -1);
    EXPECT_FLOAT_EQ(ObjectX(owned), owned_x);
    EXPECT_EQ(GetObjectAlpha(owned), 255);
    EXPECT_EQ(IsObjectAnimated(owned), 0u);
}

// Children's animations stop with their parent's, but only when the parent has a slot.
TEST_F(AnimeSlots, StoppingAnObjectStopsItsChildrenFirst) {
    GraphicObject* parent = scene_.Add("mover");
    GraphicObject* child = CreateGraphicObject("mover", -1, parent, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(SlotOf(child), -1);  // a version-2 child starts number 3 by itself
    StopAnimations(parent);
    EXPECT_NE(SlotOf(child), -1);
    StartAnimation(parent, 5, nullptr);
    StopAnimations(parent);
    EXPECT_EQ(SlotOf(child), -1);
    EXPECT_EQ(SlotOf(parent), -1);
}

TEST_F(AnimeSlots, PauseShiftsRunningCommandsByTheWholePause) {
    GraphicObject* running = scene_.Add("mover");
    GraphicObject* starting = scene_.Add("mover");
    StartAnimation(running, 4, nullptr);
    scene_.Frame();  // starts the move
    const int r = SlotOf(running);
    const uint32_t started = g_AnimSlots[r].command_start;
    StartAnimation(starting, 4, nullptr);
    const int s = SlotOf(starting);
    g_AnimSlots[s].command_start = 77;

    PauseAnimations(1);
    scene_.Clock().Advance(500);
    PauseAnimations(1);  // keeps the first time
    const float x = ObjectX(running);
    scene_.Frame(200);  // nothing moves while paused
    EXPECT_FLOAT_EQ(ObjectX(running), x);
    PauseAnimations(0);
    EXPECT_EQ(g_AnimSlots[r].command_start, started + 700);
    EXPECT_EQ(g_AnimSlots[s].command_start, 77u);  // a starting slot is not shifted
    EXPECT_FALSE(g_bAnimPaused);
}

// A suspended slot does not step; its command keeps its start time, so the next step after
// a long suspension is the final one.
TEST_F(AnimeSlots, SuspendedSlotsKeepTheirTime) {
    GraphicObject* o = scene_.Add("mover");
    const float x0 = ObjectX(o);
    StartAnimation(o, 4, nullptr);
    scene_.Frame();
    SuspendAnimations(o, 1, 1);
    scene_.Frames(10);
    EXPECT_FLOAT_EQ(ObjectX(o), x0);
    SuspendAnimations(EveryAnimatedObject(), 0, 0);
    scene_.Frame();
    EXPECT_FLOAT_EQ(ObjectX(o), x0 + 30);
    EXPECT_EQ(g_AnimSlots[SlotOf(o)].running, 0u);
}

TEST_F(AnimeSlots, ResetFreesEverySlot) {
    GraphicObject* o = scene_.Add("mover");
    StartAnimation(o, 4, nullptr);
    PauseAnimations(1);
    ResetAnimationSlots();
    EXPECT_EQ(SlotOf(o), -1);
    EXPECT_FALSE(g_bAnimPaused);
    EXPECT_EQ(g_dwAnimPauseTime, 0u);
}

}  // namespace
