// The timeline's step kinds, one row per kind: a step added to a fresh object, the run started
// on the fake clock so that it crosses the clock's wrap, the object's values at the start, in
// the middle and after the run has ended.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "effects/timeline.h"
#include "effects/timeline_refs.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/arith.h"
#include "platform/os/clock.h"
#include "platform/os/fake_clock.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;
using Values = std::vector<float>;

// Each object is made under this id and found again by it, so every row of the kinds test deletes
// its object at the end to free the id for the next row.
constexpr uint32_t kId = 7;

// A particle camera of the test, changed by the camera steps.
struct FakeCamera {
    // The camera links add their differences into these fields and each row resets them to zero,
    // so a camera row reads the sum of every delta its step has applied so far.
    float x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0, scalar = 0;
};
FakeCamera g_camera;
// The only camera the links report as existing; the move, turn and scalar links return false for
// any other id and change nothing.
constexpr int32_t kCameraId = 3;

// Ids passed to the sound link, in the order it was called.
std::vector<int32_t> g_sounds;
// The clock reading that sound times are measured from; the sound test sets it before starting its
// run.
uint32_t g_sound_times_start = 0;
// Times of the sound calls in ms since g_sound_times_start, one for each entry of g_sounds.
std::vector<uint32_t> g_sound_times;

// Replaces the timeline's links as a whole, so a link left unset here is unset for every test that
// uses this installer.
void InstallTestLinks() {
    TimelineLinks links;
    links.camera_exists = [](int32_t id) { return id == kCameraId; };
    links.move_camera_by = [](int32_t id, float dx, float dy, float dz) {
        if (id != kCameraId) return false;
        g_camera.x += dx, g_camera.y += dy, g_camera.z += dz;
        return true;
    };
    links.rotate_camera_by = [](int32_t id, float dx, float dy, float dz) {
        if (id != kCameraId) return false;
        g_camera.rx += dx, g_camera.ry += dy, g_camera.rz += dz;
        return true;
    };
    links.add_camera_scalar = [](int32_t id, float d) {
        if (id != kCameraId) return false;
        g_camera.scalar += d;
        return true;
    };
    links.play_se = [](int32_t id) {
        g_sounds.push_back(id);
        // Unsigned subtraction keeps the offset small across the clock's wrap: with a start of
        // 0xFFFFFE00 and a reading of 0x000001E8 it gives 1000.
        g_sound_times.push_back(platform::TimeMs() - g_sound_times_start);
    };
    SetTimelineLinks(links);
}

// Each reader turns one kind of target into a flat list of floats, so a single row table and
// ExpectValues can compare any step kind.
Values Position(GraphicObject* o) {
    float x = 0, y = 0;
    GetObjectPosition(o, &x, &y);
    return {x, y};
}
Values Alpha(GraphicObject* o) {
    return {float(GetObjectAlpha(o))};
}
Values Zoom(GraphicObject* o) {
    float x = 0, y = 0;
    GetObjectZoom(o, &x, &y);
    return {x, y};
}
Values RotationZ(GraphicObject* o) {
    return {GetObjectRotationZ(o)};
}
Values RotationXYZ(GraphicObject* o) {
    float x = 0, y = 0, z = 0;
    GetObjectRotationXYZ(o, &x, &y, &z);
    return {x, y, z};
}
// The rectangle's integer edges become floats, so the whole-pixel rounding that the source scroll
// row expects shows up exactly.
Values Source(GraphicObject* o) {
    RECT r{};
    GetObjectSourceRect(o, &r);
    return {float(r.left), float(r.top), float(r.right), float(r.bottom)};
}
Values Tint(GraphicObject* o) {
    int32_t r = 0, g = 0, b = 0;
    GetObjectTint(o, &r, &g, &b);
    return {float(r), float(g), float(b)};
}
Values Offset(GraphicObject* o) {
    float x = 0, y = 0;
    GetObjectOffset(o, &x, &y);
    return {x, y};
}
// The phase is read but dropped; only the two amplitudes and the period are compared.
Values Quake(GraphicObject* o) {
    float phase = 0, x = 0, y = 0;
    uint32_t period = 0;
    GetObjectQuake(o, &phase, &x, &y, &period);
    return {x, y, float(period)};
}
// Ignores the object and reads the shared test camera, which only the camera links change.
Values Camera(GraphicObject*) {
    return {g_camera.x,  g_camera.y,  g_camera.z,     g_camera.rx,
            g_camera.ry, g_camera.rz, g_camera.scalar};
}

// One step kind: how to add it, how to read its target, and its values at the start, after `at`
// ms, and after `length` ms.
struct KindRow {
    const char* name;
    uint32_t length;  // of the step and of the run
    // Called on a fresh manager; the test requires it to report exactly one added step.
    std::function<uint32_t(AnimManager&, GraphicObject*)> add;
    Values (*read)(GraphicObject*);
    Values start;
    uint32_t at;  // ms into the run of the middle tick
    Values middle;
    Values end;
};

// The camera turn row expects radians: 900 tenths of a degree is a quarter turn, pi/2, and half of
// it at 500 ms is pi/4.
constexpr float kPiF = 3.14159265f;
// Used by the quarter-turn orbit: at 45 degrees about (100, 0) with radius 100, the object sits at
// (100 - 70.71, 70.71).
const float kSin45 = 70.710678f;  // 100 x sin 45 degrees

// clang-format off
const KindRow kRows[] = {
    {"move", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddMove(0, o, 100, -40, 0, 1000, true); },
     Position, {0, 0}, 250, {25, -10}, {100, -40}},
    {"move back at the end", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddMove(0, o, 100, -40, 1, 1000, true); },
     Position, {0, 0}, 250, {25, -10}, {0, 0}},
    {"accelerated move", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddAccelMove(0, o, 100, 0, 200, -100, 0, 1000, true); },
     Position, {0, 0}, 500, {75, -12.5f}, {200, -50}},
    {"orbit a quarter turn", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddOrbit(0, o, 100, 0, 90, 0, 1000, true); },
     Position, {0, 0}, 500, {100 - kSin45, kSin45}, {100, 100}},
    {"fade", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddFade(0, o, -255, 1000, true); },
     Alpha, {255}, 333, {170}, {0}},
    {"zoom", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddZoom(0, o, 100, 1000, true); },
     Zoom, {100, 100}, 250, {125, 125}, {200, 200}},
    {"rotate", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddRotate(0, o, 90, 0, 1000, true); },
     RotationZ, {0}, 500, {45}, {90}},
    // Direction 90 shakes vertically; the first peak is a quarter period (98.7 ms) in.
    {"vibrate", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddVibrate(0, o, 20, 100, 0, 90, 0, 1, 1000, true); },
     Position, {0, 0}, 99, {0, -20}, {0, 0}},
    {"rotate about three axes", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddRotateXYZ(0, o, 10, 20, 30, 0, 1000, true); },
     RotationXYZ, {0, 0, 0}, 500, {5, 10, 15}, {10, 20, 30}},
    // Whole pixels, rounded half away from zero.
    {"source scroll", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddSourceScroll(0, o, 10, 20, -30, -40, 0, 1000, true); },
     Source, {0, 0, 800, 600}, 250, {3, 5, 792, 590}, {10, 20, 770, 560}},
    // Slot 2 puts the pivot (128, 128 in a colour object) at (200, 600).
    {"move to a standing slot", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddMoveToSlot(0, o, 2, 0, 1000, true); },
     Position, {0, 0}, 500, {36, 236}, {72, 472}},
    {"move from a speed", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddSpeedMove(0, o, 0, 0, 100, 40, 0, 1000, true); },
     Position, {0, 0}, 500, {25, 10}, {100, 40}},
    // Clockwise on the screen about (100, 0), from the left of the centre up and over to below it.
    {"arc", 900, [](AnimManager& m, GraphicObject* o) { return m.AddArc(0, o, 100, 0, 100, 100, 0, 0, 900, true); },
     Position, {0, 0}, 300, {100, -100}, {100, 100}},
    {"zoom by area", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddZoomArea(0, o, 100, 0, 1000, true); },
     Zoom, {100, 100}, 500, {158.113883f, 158.113883f}, {200, 200}},
    {"zoom across", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddZoomAxis(0, o, 0, 100, 2, 1000, true); },
     Zoom, {100, 100}, 500, {125, 100}, {150, 100}},
    {"zoom down", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddZoomAxis(0, o, 1, -50, 0, 1000, true); },
     Zoom, {100, 100}, 500, {100, 75}, {100, 50}},
    {"quadratic curve", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddBezier2(0, o, 100, 0, 0, -100, 0, 1000, true); },
     Position, {0, 0}, 250, {6, -37.5f}, {100, 0}},
    {"cubic curve", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddBezier3(0, o, 100, 0, 0, -100, 100, -100, 0, 1000, true); },
     Position, {0, 0}, 500, {50, -75}, {100, 0}},
    // A period of ten seconds at rate 100; direction 0 shakes horizontally.
    {"queued vibration", 10000, [](AnimManager& m, GraphicObject* o) { return m.AddVibrateStep(0, o, 20, 100, 0, 0, 0, 1, 10000, true); },
     Position, {0, 0}, 2500, {20, 0}, {0, 0}},
    {"tint", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddTint(0, o, -100, 50, 0, 0, 1000, true); },
     Tint, {255, 255, 255}, 500, {205, 280, 255}, {155, 305, 255}},
    {"offset", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddOffset(0, o, 10, -20, 0, 1000, true); },
     Offset, {0, 0}, 500, {5, -10}, {10, -20}},
    {"quake", 1000, [](AnimManager& m, GraphicObject* o) { return m.AddQuake(0, o, 4, 8, 100, 0, 1000, true); },
     Quake, {0, 0, 0}, 500, {2, 4, 50}, {4, 8, 100}},
    {"camera move", 1000, [](AnimManager& m, GraphicObject*) { return m.AddCameraMove(0, kCameraId, 10, 20, -30, 0, 1000, true); },
     Camera, {0, 0, 0, 0, 0, 0, 0}, 500, {5, 10, -15, 0, 0, 0, 0}, {10, 20, -30, 0, 0, 0, 0}},
    // Tenths of a degree: 900 is a quarter turn.
    {"camera turn", 1000, [](AnimManager& m, GraphicObject*) { return m.AddCameraRotate(0, kCameraId, 900, 0, -1800, 0, 1000, true); },
     Camera, {0, 0, 0, 0, 0, 0, 0}, 500, {0, 0, 0, kPiF / 4, 0, -kPiF / 2, 0}, {0, 0, 0, kPiF / 2, 0, -kPiF, 0}},
    {"camera scalar back at the end", 1000, [](AnimManager& m, GraphicObject*) { return m.AddCameraScalar(0, kCameraId, 255, 1, 1000, true); },
     Camera, {0, 0, 0, 0, 0, 0, 0}, 500, {0, 0, 0, 0, 0, 0, 0.5f}, {0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

class TimelineKinds : public ::testing::Test {
protected:
    // Graphics start before the timeline hooks and the test links are installed; the links are
    // installed again for every test so that each test begins from the same set.
    void SetUp() override {
        ASSERT_TRUE(graphics_.Start());
        InstallTimelineGraphicsHooks();
        InstallTestLinks();
        platform::CrtRandReset();
    }
    // Clears the links so that no later test calls lambdas that touch this file's globals.
    void TearDown() override { SetTimelineLinks({}); }

    // Creation failure shows only as a failed expectation here; callers that need the object check
    // the returned pointer themselves.
    GraphicObject* NewObject() {
        EXPECT_NE(AddColorObject(0, 0xFF808080u, 5, kId), 0u);
        return FindGraphicObject(kId);
    }

    testsupport::SoftGraphics graphics_;
};

// The sizes are asserted first so that the loop never reads past either list. The 0.02 tolerance
// absorbs float rounding, for instance the zoom by area middle of 100 x sqrt(2.5) = 158.1138.
void ExpectValues(const Values& got, const Values& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 0.02f) << what << ", value " << i;
    }
}

TEST_F(TimelineKinds, EachKindChangesItsTargetAlongItsCurveAcrossTheClocksWrap) {
    for (const KindRow& row : kRows) {
        g_camera = {};
        GraphicObject* object = NewObject();
        ASSERT_NE(object, nullptr);
        // Half the run before the clock wraps, half after it.
        const uint32_t start = 0u - row.length / 2;
        platform::ScopedFakeClock clock(start);
        AnimManager manager;
        ASSERT_EQ(row.add(manager, object), 1u) << row.name;
        // The run's span equals the step's length, so the step and the run end together.
        manager.Start(platform::TimeMs(), platform::TimeMs() + row.length);
        // Tick returns 0 while the run goes on and 1 once it is over.
        EXPECT_EQ(manager.Tick(platform::TimeMs()), 0u) << row.name;
        ExpectValues(row.read(object), row.start, std::string(row.name) + " at the start");
        clock->Advance(row.at);
        EXPECT_EQ(manager.Tick(platform::TimeMs()), 0u) << row.name;
        ExpectValues(row.read(object), row.middle, std::string(row.name) + " in the middle");
        // Set rather than Advance, because `at` ms have already passed; for a length of 1000 this
        // lands on 500, past the wrap.
        clock->Set(start + row.length);
        EXPECT_EQ(manager.Tick(platform::TimeMs()), 1u) << row.name;
        ExpectValues(row.read(object), row.end, std::string(row.name) + " at the end");
        // Track 0, step 0: the single step that the row added.
        EXPECT_EQ(manager.StepAt(0, 0)->bFinished, 1u) << row.name;
        // The next row gets a fresh object under the same id.
        DeleteObject(object);
    }
}

// Changes the object received from elsewhere meanwhile stay: a step applies only its own
// differences.
TEST_F(TimelineKinds, OtherChangesToTheTargetMeanwhileStay) {
    // Another change made halfway through must survive the step's remaining deltas: x reaches 100
    // and y keeps the 30 added from outside.
    GraphicObject* object = NewObject();
    AnimManager manager;
    manager.AddMove(0, object, 100, 0, 0, 1000, true);
    manager.Start(0xFFFFFF00u, 0xFFFFFF00u + 1000);
    manager.Tick(0xFFFFFF00u + 500);
    MoveObjectBy(object, 0, 30, 0);
    manager.Tick(0xFFFFFF00u + 1000);
    EXPECT_EQ(Position(object), (Values{100, 30}));
}

TEST_F(TimelineKinds, VibrationsShakeWithTheirPeriodAndComeToRestAsTheyDecay) {
    GraphicObject* object = NewObject();
    AnimManager endless;
    // With a length of 0 and no append on an endless run, the vibration lasts as long as the run.
    endless.AddVibrate(0, object, 20, 100, 0, 90, 0, 1, 0, false);
    const uint32_t t = 0xFFFFFF00u;
    // An end one ms before the start makes the run endless, so the step is never over by itself.
    endless.Start(t, t - 1);
    // Rate 100: a period of 2 pi x 6283.185 / 100 = 394.8 ms, vertical for direction 90.
    endless.Tick(t + 99);
    ExpectValues(Position(object), {0, -20}, "a quarter period");
    endless.Tick(t + 296);
    ExpectValues(Position(object), {0, 20}, "three quarters");
    endless.Tick(t + 395);
    // 395 ms is just past the 394.8 ms period, so the shake is about 0.07 px back past rest on the
    // upward side.
    ExpectValues(Position(object), {0, -0.07f}, "a whole period");
    EXPECT_EQ(endless.Tick(t + 100000), 0u);  // never over by itself
    // Added to the running timeline, a vibration joins it at once (the endless shake takes in
    // new sprites this way).
    ASSERT_NE(AddColorObject(0, 0xFF808080u, 5, kId + 1), 0u);
    GraphicObject* joining = FindGraphicObject(kId + 1);
    // Track -1 takes the lowest empty track, here track 1; the new step starts at the run's start
    // t and is endless, so it is already at its quarter-period peak at t + 99.
    ASSERT_EQ(endless.AddVibrate(0xFFFFFFFFu, joining, 20, 100, 0, 90, 0, 1, 0, false), 1u);
    EXPECT_EQ(endless.StepAt(1, 0)->dwStartTime, t);
    EXPECT_EQ(endless.StepAt(1, 0)->dwDuration, kTimelineEndless);
    endless.Tick(t + 99);
    ExpectValues(Position(joining), {0, -20}, "joined");

    // Decay 10 per second from 20: at rest after 1.9 s, and staying there.
    GraphicObject* decaying = FindGraphicObject(kId);
    // Both reads happen before the move, which shifts the object back to the origin by its current
    // shake offset.
    MoveObjectBy(decaying, -Position(decaying)[0], -Position(decaying)[1], 0);
    AnimManager manager;
    manager.AddVibrateStep(0, decaying, 20, 100, 10, 0, 0, 0, 5000, true);
    manager.Start(t, t + 5000);
    manager.Tick(t + 1000);
    EXPECT_NE(Position(decaying)[0], 0.0f);
    // Just past the 1.9 s rest point the offset must be exactly zero, not merely small.
    manager.Tick(t + 1901);
    EXPECT_EQ(Position(decaying), (Values{0, 0}));
    manager.Tick(t + 3000);
    EXPECT_EQ(Position(decaying), (Values{0, 0}));
}

TEST_F(TimelineKinds, AFlashShowsOncePerPeriodAndDeletesItsColourAtTheEnd) {
    AnimManager manager;
    // The returned length is the count of flashes times the period: 4 x 1000 = 4000 ms.
    EXPECT_EQ(manager.AddFlash(0, 4, 1000, 0x00FF00, 0, false), 4000u);
    GraphicObject* flash = manager.StepAt(0, 0)->pObject;
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->priority, 24);
    const uint32_t t = 0xFFFFF000u;
    manager.Start(t, t + 4000);
    struct {
        uint32_t at;
        int32_t alpha;
    } const ticks[] = {{0, 255},    {250, 256}, {500, 128},  {749, 1},   {800, -26},
                       {1010, 255}, {1600, 77}, {2000, 255}, {2600, 77}, {3000, 255}};
    for (const auto& tick : ticks) {
        manager.Tick(t + tick.at);
        EXPECT_EQ(GetObjectAlpha(flash), tick.alpha) << tick.at;
    }
    EXPECT_EQ(manager.Tick(t + 4000), 1u);
    // At the end the flash deletes its own colour object, clears the step's pointer and drops the
    // object's count of this timeline to zero.
    EXPECT_TRUE(flash->live.flags & kStateDeleted);
    EXPECT_EQ(manager.StepAt(0, 0)->pObject, nullptr);
    EXPECT_EQ(flash->anim_refs->CountFor(&manager), 0u);
}

TEST_F(TimelineKinds, SoundStepsPlayWhenTheyBeginAndAgainWhenTheyEnd) {
    AnimManager manager;
    // Track 0 waits 1000 ms and then plays sound 12 for 500 ms, so the sound fires at 1000 when it
    // begins and at 1500 when it ends.
    manager.AddWait(0, 1000, true);
    manager.AddSoundStep(0, 12, 1, 500, true);
    g_sounds.clear();
    g_sound_times.clear();
    g_sound_times_start = 0xFFFFFE00u;
    platform::ScopedFakeClock clock(g_sound_times_start);
    manager.Start(platform::TimeMs(), platform::TimeMs() + 2000);
    // 50 ms ticks land exactly on both sound times; the clock crosses its wrap 512 ms into the
    // run.
    for (uint32_t ms = 0; ms <= 2000; ms += 50) {
        clock->Set(g_sound_times_start + ms);
        manager.Tick(platform::TimeMs());
    }
    EXPECT_EQ(g_sounds, (std::vector<int32_t>{12, 12}));
    EXPECT_EQ(g_sound_times, (std::vector<uint32_t>{1000, 1500}));
}

// Text boxes are the text engine's: the step reaches them through the links, and a box that
// went away is no longer touched.
TEST_F(TimelineKinds, TextFadesChangeLiveBoxesOnly) {
    // Static locals let lambdas without captures reach the state, since only such lambdas are
    // stored in the links here.
    static int32_t alpha;
    static bool live;
    alpha = 255;
    live = true;
    TimelineLinks links = CurrentTimelineLinks();
    links.text_box_live = [](TextBox*) { return live; };
    links.text_box_alpha = [](TextBox*) { return alpha; };
    links.add_text_box_alpha = [](TextBox*, int32_t d) { alpha += d; };
    SetTimelineLinks(links);
    // The pointer serves only as the box's identity; the links ignore what it points to.
    auto* box = reinterpret_cast<TextBox*>(&alpha);  // never read through
    AnimManager manager;
    manager.AddTextFade(0, box, -255, 0, 1000, true);
    const uint32_t t = 0xFFFFFE00u;
    manager.Start(t, t + 2000);
    // A third of the 1000 ms step: 255 - 85 = 170.
    manager.Tick(t + 333);
    EXPECT_EQ(alpha, 170);
    // Once the box reports it is gone, later ticks leave the alpha alone.
    live = false;
    manager.Tick(t + 666);
    EXPECT_EQ(alpha, 170);
    // The step still ends on time with its box gone.
    manager.Tick(t + 1000);
    EXPECT_EQ(manager.StepAt(0, 0)->bFinished, 1u);
    EXPECT_EQ(alpha, 170);
}

}  // namespace
