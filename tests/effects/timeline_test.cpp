// The timeline container: how a run lays the steps out, its end, endless runs, where new steps
// go, pause shifting, and the references that stop a destroyed object's steps (run under
// AddressSanitizer: no step may touch a freed object).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/timeline.h"
#include "effects/timeline_refs.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;

constexpr uint32_t kNearWrap = 0xFFFFFF00u;  // 256 ms before the clock wraps

float X(GraphicObject* o) {
    float x = 0, y = 0;
    GetObjectPosition(o, &x, &y);
    return x;
}
float Y(GraphicObject* o) {
    float x = 0, y = 0;
    GetObjectPosition(o, &x, &y);
    return y;
}

std::vector<int32_t> g_sounds;

class Timeline : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(graphics_.Start());
        InstallTimelineGraphicsHooks();
        TimelineLinks links;
        links.play_se = [](int32_t id) { g_sounds.push_back(id); };
        SetTimelineLinks(links);
        g_sounds.clear();
    }
    void TearDown() override { SetTimelineLinks({}); }

    GraphicObject* NewObject(uint32_t id) {
        EXPECT_NE(AddColorObject(0, 0xFF808080u, 5, id), 0u);
        return FindGraphicObject(id);
    }
    // Two frames: the first snapshot records a deletion, the purge of the second frees.
    void TwoFrames() {
        DrawFrame();
        DrawFrame();
    }

    testsupport::SoftGraphics graphics_;
};

TEST_F(Timeline, ARunLaysEachTracksStepsOutOneAfterAnother) {
    GraphicObject* o = NewObject(1);
    AnimManager m;
    m.AddMove(0, o, 10, 0, 0, 300, true);
    m.AddMove(0, o, 0, 100, 0, 0, true);  // length 0: from the start, for the whole run
    m.AddMove(0, o, 1000, 0, 0, 200, true);
    const uint32_t t = kNearWrap;
    m.Start(t, t + 1000);
    const struct { uint32_t start, duration; } layout[] = {{t, 300}, {t, 1000}, {t + 300, 200}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.StepAt(0, i)->dwStartTime, layout[i].start) << i;
        EXPECT_EQ(m.StepAt(0, i)->dwDuration, layout[i].duration) << i;
    }
    m.Tick(t + 299);
    EXPECT_EQ(m.CurrentIndex(0), 0u);
    // The second step becomes current 300 ms into its whole-run span: 30 % at once.
    m.Tick(t + 300);
    EXPECT_EQ(m.CurrentIndex(0), 1u);
    EXPECT_FLOAT_EQ(X(o), 10);
    EXPECT_FLOAT_EQ(Y(o), 30);
    EXPECT_EQ(m.Tick(t + 999), 0u);
    // The third becomes current only when the second ends, at the end of the run, which ends
    // it at once with its whole change.
    EXPECT_EQ(m.Tick(t + 1000), 1u);
    EXPECT_FLOAT_EQ(X(o), 1010);
    EXPECT_FLOAT_EQ(Y(o), 100);
    EXPECT_EQ(m.IsRunning(), 0u);
    EXPECT_EQ(m.IsFinished(), 1u);

    // Several short steps end within one tick.
    GraphicObject* p = NewObject(2);
    AnimManager short_steps;
    for (int i = 0; i < 5; ++i) short_steps.AddMove(0, p, 1, 0, 0, 10, true);
    short_steps.AddMove(0, p, 0, 100, 0, 100, true);
    short_steps.Start(t, t + 1000);
    short_steps.Tick(t + 75);
    EXPECT_EQ(short_steps.CurrentIndex(0), 5u);
    EXPECT_FLOAT_EQ(X(p), 5);
    EXPECT_FLOAT_EQ(Y(p), 25);
}

TEST_F(Timeline, FinishingAtOnceEndsEveryStepAlsoThoseThatNeverBegan) {
    GraphicObject* o = NewObject(1);
    AnimManager m;
    m.AddWait(0, 500, true);
    m.AddMove(0, o, 50, 60, 0, 500, true);
    m.AddWait(1, 500, true);
    m.AddMove(1, o, 7, 7, 1, 500, true);  // with revert: back where it was, so no change
    m.AddSoundStep(2, 9, 0, 100, true);
    m.Start(kNearWrap, kNearWrap + 1000);
    EXPECT_EQ(g_sounds, std::vector<int32_t>{9});  // the sound's begin
    EXPECT_EQ(m.Tick(kTimelineFinishNow), 1u);
    EXPECT_FLOAT_EQ(X(o), 50);
    EXPECT_FLOAT_EQ(Y(o), 60);
    EXPECT_EQ(g_sounds, (std::vector<int32_t>{9, 9}));  // and its end
    EXPECT_EQ(m.IsRunning(), 0u);
    // Finished: further ticks change nothing.
    EXPECT_EQ(m.Tick(kNearWrap + 200), 1u);
    EXPECT_FLOAT_EQ(X(o), 50);
}

TEST_F(Timeline, EndlessRunsNeverEndByThemselves) {
    GraphicObject* o = NewObject(1);
    AnimManager m;
    m.AddMove(0, o, 100, 0, 0, 0, false);
    m.AddMove(1, o, 0, 10, 0, 500, true);
    const uint32_t t = kNearWrap;
    m.Start(t, t - 1);
    EXPECT_EQ(m.Span(), kTimelineEndless);
    EXPECT_EQ(m.StepAt(0, 0)->dwDuration, kTimelineEndless);
    EXPECT_EQ(m.Tick(t + 3 * 86400000u), 0u);
    EXPECT_EQ(m.StepAt(1, 0)->bFinished, 1u);
    EXPECT_EQ(m.StepAt(0, 0)->bFinished, 0u);
    // Integer steps share out their change over the whole unsigned duration: half-way through
    // an endless run, half of it.
    GraphicObject* faded = NewObject(3);
    AnimManager fading;
    fading.AddFade(0, faded, -200, 0, false);
    fading.Start(t, t - 1);
    fading.Tick(t + 0x80000000u);
    EXPECT_EQ(GetObjectAlpha(faded), 155);
    // Finishing at once ends only the steps of finite length.
    GraphicObject* p = NewObject(2);
    AnimManager n;
    n.AddMove(0, p, 100, 0, 0, 0, false);
    n.AddMove(1, p, 0, 10, 0, 500, true);
    n.Start(t, t - 1);
    EXPECT_EQ(n.Tick(kTimelineFinishNow), 0u);
    EXPECT_EQ(n.StepAt(1, 0)->bFinished, 1u);
    EXPECT_EQ(n.StepAt(0, 0)->bFinished, 0u);
    EXPECT_FLOAT_EQ(Y(p), 10);
}

// The end is measured from the start: a run is not taken as over because the clock is still
// below its span, nor when its end lies past the wrap.
TEST_F(Timeline, TheEndIsMeasuredFromTheStartNearTheClocksOriginAndItsWrap) {
    const struct {
        uint32_t start, span, tick;
        uint32_t over;
    } cases[] = {
        {100, 1000, 500, 0},
        {100, 1000, 1100, 1},
        {kNearWrap, 1000, 0x100, 0},
        {kNearWrap, 1000, kNearWrap + 1000, 1},
        {kNearWrap, 1000, kTimelineFinishNow, 1},
        {0, 5000, 4999, 0},
        {0, 0, 0, 1},                               // a run of no time is over at once
        {0xFFFFFFF0u, 0xFFFFFFF0u, 0x7FFFFFFF, 0},  // a huge span
    };
    for (const auto& c : cases) {
        AnimManager m;
        m.AddWait(0, 100, true);
        m.Start(c.start, c.start + c.span);
        EXPECT_EQ(m.Tick(c.tick), c.over)
            << std::hex << c.start << " + " << c.span << " at " << c.tick;
    }
}

TEST_F(Timeline, NewStepsFindTheirPlaceOrAreRefused) {
    GraphicObject* o = NewObject(1);
    {
        AnimManager m;
        // A full track takes no more.
        for (uint32_t i = 0; i < ANIM_STEPS_PER_TRACK; ++i) ASSERT_EQ(m.AddWait(3, 10, true), 1u);
        EXPECT_EQ(m.AddWait(3, 10, true), 0u);
        // Without append a busy track is emptied first, without the old steps' ends.
        m.AddMove(4, o, 10, 0, 0, 100, true);
        m.AddMove(4, o, 10, 0, 0, 100, true);
        EXPECT_EQ(o->anim_refs->CountFor(&m), 2u);
        EXPECT_EQ(m.AddWait(4, 100, false), 1u);
        EXPECT_EQ(m.StepAt(4, 0)->iKind, STEP_WAIT);
        EXPECT_EQ(m.StepAt(4, 1), nullptr);
        EXPECT_EQ(o->anim_refs->CountFor(&m), 0u);
        // Track -1 (and every number from 64 up): the lowest empty track.
        EXPECT_EQ(m.AddWait(0xFFFFFFFFu, 10, false), 1u);
        EXPECT_NE(m.StepAt(0, 0), nullptr);
        EXPECT_EQ(m.AddWait(64, 10, true), 1u);
        EXPECT_NE(m.StepAt(1, 0), nullptr);
    }
    EXPECT_FLOAT_EQ(X(o), 0);  // the dropped moves never applied their ends

    // Every track busy: one that only waits (waits and stopped steps) is taken over, the
    // lowest first; with a live step on every track nothing is added.
    AnimManager m;
    for (uint32_t t = 0; t < ANIM_TRACKS; ++t) {
        if (t == 9 || t == 20) {
            m.AddWait(t, 10, true);
        } else {
            m.AddMove(t, o, 1, 0, 0, 10, true);
        }
    }
    m.AddMove(20, o, 1, 0, 0, 10, true);
    m.StopStep(20, 1);  // now only waits and a stopped step
    EXPECT_EQ(m.AddMove(0xFFFFFFFFu, o, 5, 0, 0, 10, true), 1u);
    EXPECT_EQ(m.StepAt(9, 0)->iKind, STEP_MOVE);
    EXPECT_EQ(m.AddMove(0xFFFFFFFFu, o, 5, 0, 0, 10, true), 1u);
    EXPECT_EQ(m.StepAt(20, 0)->iKind, STEP_MOVE);
    EXPECT_EQ(m.StepAt(20, 1), nullptr);
    EXPECT_EQ(m.AddMove(0xFFFFFFFFu, o, 5, 0, 0, 10, true), 0u);
    EXPECT_EQ(o->anim_refs->CountFor(&m), ANIM_TRACKS);
}

TEST_F(Timeline, APauseIsAddedToTheRunSoItGoesOnWhereItStood) {
    // Started exactly as the clock wrapped to 0: a start time of 0 is still a real one.
    for (const uint32_t t : {kNearWrap, 0u}) {
        GraphicObject* o = NewObject(1);
        AnimManager m;
        m.AddMove(0, o, 100, 0, 0, 1000, true);
        m.Start(t, t + 1000);
        m.Tick(t + 400);
        EXPECT_FLOAT_EQ(X(o), 40);
        m.ShiftTimes(5000);  // a five-second pause
        EXPECT_EQ(m.Tick(t + 5400), 0u);
        EXPECT_FLOAT_EQ(X(o), 40) << t;
        m.Tick(t + 5600);
        EXPECT_FLOAT_EQ(X(o), 60) << t;
        EXPECT_EQ(m.Tick(t + 5999), 0u);
        EXPECT_EQ(m.Tick(t + 6000), 1u);
        EXPECT_FLOAT_EQ(X(o), 100);
        m.ShiftTimes(100);  // a finished run keeps its times
        EXPECT_EQ(m.StartTime(), t + 5000);
        DeleteObject(o);
    }
}

// The position of an object when its references were closed, just before it was freed.
float g_x_at_close;

TEST_F(Timeline, DestroyingAnObjectEndsItsStepsAndTheTrackRunsOnTime) {
    Hooks().close_anim_refs = [](GraphicObject* object) {
        delete object->anim_refs;
        g_x_at_close = object->live.x;
    };
    GraphicObject* o = NewObject(1);
    GraphicObject* other = NewObject(2);
    AnimManager m;
    m.AddMove(0, o, 100, 0, 0, 1000, true);
    m.AddSoundStep(0, 5, 0, 100, true);
    m.AddMove(1, o, 0, 40, 0, 0, false);
    m.AddMove(2, other, 10, 0, 0, 2000, true);
    const uint32_t t = kNearWrap;
    m.Start(t, t + 2000);
    m.Tick(t + 500);
    DeleteObject(o);
    TwoFrames();
    ASSERT_EQ(FindGraphicObject(1), nullptr);
    // Ended while it was still listed, then freed.
    EXPECT_FLOAT_EQ(g_x_at_close, 100);
    for (uint32_t track : {0u, 1u}) {
        EXPECT_EQ(m.StepAt(track, 0)->iKind, STEP_STOPPED);
        EXPECT_EQ(m.StepAt(track, 0)->pObject, nullptr);
    }
    m.Tick(t + 999);
    EXPECT_TRUE(g_sounds.empty());
    m.Tick(t + 1000);
    EXPECT_EQ(g_sounds, std::vector<int32_t>{5});
    EXPECT_FLOAT_EQ(X(other), 5);

    // An object taken out of the list at once is stopped without its end.
    GraphicObject* cleared = NewObject(3);
    AnimManager n;
    n.AddMove(0, cleared, 100, 0, 0, 1000, true);
    n.Start(t, t + 1000);
    n.Tick(t + 500);
    ClearObjectList();
    TwoFrames();
    EXPECT_FLOAT_EQ(g_x_at_close, 50);
    EXPECT_EQ(n.StepAt(0, 0)->iKind, STEP_STOPPED);
    EXPECT_EQ(n.Tick(t + 1000), 1u);
}

TEST_F(Timeline, EachObjectCountsTheStepsOfEachTimelineActingOnIt) {
    GraphicObject* o = NewObject(1);
    auto first = std::make_unique<AnimManager>();
    auto second = std::make_unique<AnimManager>(1u);
    first->AddMove(0, o, 1, 0, 0, 100, true);
    first->AddMove(1, o, 1, 0, 0, 100, true);
    second->AddVibrate(0, o, 5, 100, 0, 0, 0, 1, 0, false);
    AnimRefList* refs = o->anim_refs;
    EXPECT_EQ(refs->count, 2u);
    EXPECT_EQ(refs->CountFor(first.get()), 2u);
    first->StopTrack(0, false);
    EXPECT_EQ(refs->CountFor(first.get()), 1u);
    first->StopTrack(1, false);
    EXPECT_EQ(refs->count, 1u);
    // Deleting a timeline before its objects leaves their lists without it.
    second.reset();
    EXPECT_EQ(refs->count, 0u);

    // Eleven timelines on one object: the list grows past its first ten places.
    std::vector<std::unique_ptr<AnimManager>> many;
    for (int i = 0; i < 11; ++i) {
        many.push_back(std::make_unique<AnimManager>());
        many.back()->AddMove(0, o, 1, 0, 0, 100, true);
    }
    EXPECT_EQ(refs->count, 11u);
    EXPECT_EQ(refs->capacity, 20u);

    // A copy starts with a list of its own, empty.
    const uint32_t copy = AddClonedObject(o, 0, 2, 0);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(FindGraphicObject(copy)->anim_refs, refs);
    EXPECT_EQ(FindGraphicObject(copy)->anim_refs->count, 0u);

    // Destroying the object stops its steps in every timeline.
    DeleteObject(o);
    TwoFrames();
    for (const auto& manager : many) {
        EXPECT_EQ(manager->StepAt(0, 0)->iKind, STEP_STOPPED);
        EXPECT_EQ(manager->StepAt(0, 0)->pObject, nullptr);
    }
}

// The flash's colour object is an ordinary object: the script may delete it meanwhile.
TEST_F(Timeline, AFlashWhoseColourTheScriptDeletedStopsWithIt) {
    AnimManager m;
    m.AddFlash(0, 4, 250, 0xFFFFFF, 0, false);
    m.Start(kNearWrap, kNearWrap + 1000);
    m.Tick(kNearWrap + 100);
    DeleteObjectsAtPriority(24);
    TwoFrames();
    EXPECT_EQ(m.StepAt(0, 0)->pObject, nullptr);
    for (uint32_t ms = 200; ms <= 1000; ms += 100) m.Tick(kNearWrap + ms);
    EXPECT_EQ(m.IsFinished(), 1u);
}

TEST_F(Timeline, StepsWithoutACountableTargetOrTimeAreHandledSafely) {
    AnimManager m;
    EXPECT_EQ(m.AddMove(0, nullptr, 1, 1, 0, 0, false), 0u);
    EXPECT_EQ(m.AddTextFade(0, nullptr, -255, 0, 0, false), 0u);
    EXPECT_EQ(m.AddCameraMove(0, 1, 1, 1, 1, 0, 0, true), 0u);  // no cameras yet
    // An object made before the references were joined cannot count a step: refused.
    Hooks().init_anim_refs = nullptr;
    GraphicObject* uncounted = NewObject(1);
    InstallTimelineGraphicsHooks();
    EXPECT_EQ(m.AddMove(0, uncounted, 1, 1, 0, 0, false), 0u);
    EXPECT_EQ(m.StepAt(0, 0), nullptr);

    // A run of no time: every step ends at once, with its exact change.
    GraphicObject* o = NewObject(2);
    m.AddSpeedMove(0, o, 50, 0, 100, 40, 0, 0, false);
    m.AddZoomArea(1, o, 100, 0, 0, false);
    m.Start(kNearWrap, kNearWrap);
    EXPECT_EQ(m.Tick(kNearWrap), 1u);
    EXPECT_FLOAT_EQ(X(o), 100);
    EXPECT_FLOAT_EQ(Y(o), 40);
    EXPECT_FLOAT_EQ(GetObjectZoomX(o), 200);

    // A huge length in a short run: the run's end ends it.
    GraphicObject* p = NewObject(3);
    AnimManager huge;
    huge.AddMove(0, p, 100, 0, 0, 0xFFFFFFF0u, true);
    huge.AddFade(1, p, -100, 0x7FFFFFFF, true);
    huge.Start(kNearWrap, kNearWrap + 1000);
    huge.Tick(kNearWrap + 500);
    EXPECT_EQ(huge.Tick(kNearWrap + 1000), 1u);
    EXPECT_FLOAT_EQ(X(p), 100);
    EXPECT_EQ(GetObjectAlpha(p), 155);

    // Deleting an endless run ends its length-0 accelerating move a span of 2^32 ms in: the
    // object lands very far away, and the frame still draws.
    GraphicObject* q = NewObject(4);
    {
        AnimManager endless;
        endless.AddAccelMove(0, q, 1e6f, 0, 1e9f, 0, 0, 0, false);
        endless.Start(kNearWrap, kNearWrap - 1);
        endless.Tick(kNearWrap + 10);
    }
    EXPECT_GT(X(q), 1e20f);
    DrawFrame();
}

}  // namespace
