// The wait gauge on the software renderer's object list and a fake clock: the run-down by kind,
// the four switches of its visibility, start, shift and stop, and its rebuild after a load.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "platform/os/fake_clock.h"
#include "support/graphics_scene.h"
#include "text/wait_gauge.h"

namespace engine {
namespace {

using testsupport::Object;

constexpr uint32_t kStart = 0xFFFFF000u;  // the waits cross the clock's wrap

class WaitGaugeTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("gauge.epa", 400, 20, 0xFF00FF00);
        graphics_.WriteImage("deco.epa", 420, 30, 0xFF202020);
        ASSERT_TRUE(graphics_.Start());
        gauge_ = InitWaitGauge();
        ASSERT_NE(gauge_, nullptr);
        SetWaitGaugeThresholds(gauge_, 3000, 0);
        ASSERT_TRUE(CreateWaitGaugeGraphic(gauge_, "gauge"));
        graphic_ = gauge_->graphic_id;
        SetObjectPosition(Object(graphic_), 200, 500, 0);
        gauge_->home_x = 200;
        gauge_->home_y = 500;
    }
    void TearDown() override { DeleteWaitGauge(gauge_); }

    void ShowAll() {
        SetWaitGaugeWindowShown(gauge_, 1);
        SetWaitGaugeEnabled(gauge_, 1);
    }
    bool Shown(uint32_t id) { return IsObjectPriorityShown(Object(id)) != 0; }
    RECT Source() {
        RECT r{};
        GetObjectSourceRect(Object(graphic_), &r);
        return r;
    }

    platform::ScopedFakeClock clock_{kStart};
    testsupport::SoftGraphics graphics_;
    WaitGauge* gauge_ = nullptr;
    uint32_t graphic_ = 0;
};

TEST_F(WaitGaugeTest, TheGaugeIsWholeThenCutFromTheRightThenGone) {
    SetWaitGaugeKind(gauge_, 2);
    ShowAll();
    ASSERT_TRUE(StartWaitGauge(gauge_, 5000));
    EXPECT_TRUE(Shown(graphic_));
    EXPECT_EQ(Source().right, 400);
    struct Case {
        uint32_t elapsed;
        bool shown;
        int32_t right;
    };
    // Whole down to 3000 ms left, then the right edge comes in; half at 1500 ms; gone once the
    // cut rounds to the whole width, and at 0 and after.
    for (const Case& c : std::vector<Case>{{2000, true, 400},
                                           {3500, true, 200},
                                           {4990, true, 1},
                                           {4999, false, 0},
                                           {5000, false, 0},
                                           {9000, false, 0}}) {
        clock_->Set(kStart + c.elapsed);
        EXPECT_TRUE(UpdateWaitGauge(gauge_));
        EXPECT_EQ(Shown(graphic_), c.shown) << c.elapsed;
        if (c.shown) {
            EXPECT_EQ(Source().right, c.right) << c.elapsed;
        }
    }
}

TEST_F(WaitGaugeTest, EachKindCutsItsSideAndTheSlidingKindsMove) {
    struct Case {
        uint32_t kind;
        RECT rect;
        float x, y;
    };
    // 1500 ms left: half of the extent (200 of 400 wide, 10 of 20 high).
    for (const Case& c : std::vector<Case>{{1, {200, 0, 400, 20}, 200, 500},
                                           {2, {0, 0, 200, 20}, 200, 500},
                                           {3, {0, 10, 400, 20}, 200, 500},
                                           {4, {0, 0, 400, 10}, 200, 500},
                                           {5, {0, 0, 200, 20}, 400, 500},
                                           {6, {200, 0, 400, 20}, 0, 500},
                                           {7, {0, 0, 400, 10}, 200, 510},
                                           {8, {0, 10, 400, 20}, 200, 490},
                                           {9, {0, 0, 400, 20}, 200, 500}}) {
        SetWaitGaugeKind(gauge_, c.kind);
        SetObjectPosition(Object(graphic_), 200, 500, 0);
        StepWaitGauge(gauge_, 4000);  // whole
        StepWaitGauge(gauge_, 1500);
        const RECT r = Source();
        EXPECT_EQ(r.left, c.rect.left) << c.kind;
        EXPECT_EQ(r.top, c.rect.top) << c.kind;
        EXPECT_EQ(r.right, c.rect.right) << c.kind;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.kind;
        float x = 0, y = 0;
        GetObjectPosition(Object(graphic_), &x, &y);
        EXPECT_EQ(x, c.x) << c.kind;
        EXPECT_EQ(y, c.y) << c.kind;
    }
    // A whole gauge takes its full rectangle back but stays where it slid to.
    SetWaitGaugeKind(gauge_, 6);
    StepWaitGauge(gauge_, 2750);  // e = 400 x 250 / 3000 = 33.3 -> 33
    float x = 0;
    GetObjectPosition(Object(graphic_), &x, nullptr);
    EXPECT_EQ(x, 167);
    StepWaitGauge(gauge_, 3000);
    GetObjectPosition(Object(graphic_), &x, nullptr);
    EXPECT_EQ(Source().left, 0);
    EXPECT_EQ(x, 167);
}

TEST_F(WaitGaugeTest, ItShowsOnlyWhileRunningWindowShownEnabledAndNotErased) {
    const uint32_t back = AddObject("deco", -1, kWaitGaugeBackLayer, 0);
    const uint32_t front = AddObject("deco", -1, kWaitGaugeFrontLayer, 0);
    auto all = [&] { return Shown(graphic_) + Shown(back) + Shown(front); };
    StartWaitGauge(gauge_, 10000);
    EXPECT_EQ(all(), 2);  // the parts were made shown; nothing was applied yet
    SetWaitGaugeWindowShown(gauge_, 1);
    EXPECT_FALSE(Shown(graphic_));  // a gauge made while the window shows waits to be enabled
    SetWaitGaugeEnabled(gauge_, 1);
    EXPECT_EQ(all(), 3);
    SetWaitGaugeWindowShown(gauge_, 0);
    EXPECT_EQ(all(), 0);
    SetWaitGaugeWindowShown(gauge_, 1);
    EXPECT_EQ(all(), 3);
    StepWaitGauge(gauge_, -5);  // overrun: erased
    EXPECT_EQ(all(), 0);
    StepWaitGauge(gauge_, 9000);
    EXPECT_EQ(all(), 3);
    EXPECT_TRUE(StopWaitGauge(gauge_));
    EXPECT_EQ(all(), 0);
    EXPECT_FALSE(UpdateWaitGauge(gauge_));
}

TEST_F(WaitGaugeTest, AStartWhileRunningChangesNothingAndAPauseShiftsBothTimes) {
    SetWaitGaugeKind(gauge_, 2);
    ShowAll();
    StartWaitGauge(gauge_, 2000);
    EXPECT_EQ(Source().right, 267);  // 400 x 1000 / 3000 = 133.3 cut
    clock_->Advance(500);
    EXPECT_TRUE(StartWaitGauge(gauge_, 9000));
    EXPECT_EQ(gauge_->start_time, kStart);
    EXPECT_EQ(gauge_->end_time, kStart + 2000);
    EXPECT_EQ(Source().right, 267);
    ShiftWaitGaugeTimes(gauge_, 1000);  // the game stood still for a second
    EXPECT_EQ(gauge_->start_time, kStart + 1000);
    UpdateWaitGauge(gauge_);  // 2500 ms left, not 1500: 400 x 500 / 3000 = 66.7 cut
    EXPECT_EQ(Source().right, 333);
    StopWaitGauge(gauge_);
    ShiftWaitGaugeTimes(gauge_, 1000);  // not running: the times stay
    EXPECT_EQ(gauge_->end_time, kStart + 3000);
}

TEST_F(WaitGaugeTest, ThresholdsAndOverrunsAtTheEdges) {
    SetWaitGaugeKind(gauge_, 2);
    ShowAll();
    StartWaitGauge(gauge_, 10000);
    // Equal thresholds: whole until the threshold, then gone, with nothing in between.
    SetWaitGaugeThresholds(gauge_, 1000, 1000);
    StepWaitGauge(gauge_, 1001);
    EXPECT_TRUE(Shown(graphic_));
    EXPECT_EQ(Source().right, 400);
    StepWaitGauge(gauge_, 1000);
    EXPECT_FALSE(Shown(graphic_));
    // A negative end threshold: an overrun wait still above it goes on running down instead
    // of showing the whole gauge again.
    SetWaitGaugeThresholds(gauge_, 1000, -1000);
    StepWaitGauge(gauge_, -500);
    EXPECT_TRUE(Shown(graphic_));
    EXPECT_EQ(Source().right, 100);  // 400 x 1500 / 2000 = 300 cut
}

TEST_F(WaitGaugeTest, ALoadRebuildsTheGraphicsHiddenOnTheirLayersAndRetriesFailedParts) {
    EXPECT_TRUE(AddWaitGaugePart(gauge_, "deco", 1));
    EXPECT_FALSE(AddWaitGaugePart(gauge_, "missing", 0));
    EXPECT_TRUE(AddWaitGaugePart(gauge_, "deco", 0));
    DeleteWaitGaugeLayers(gauge_);
    EXPECT_EQ(gauge_->graphic_id, 0u);
    EXPECT_EQ(FindObjectInPriorityRange(kWaitGaugeBackLayer, kWaitGaugeFrontLayer, nullptr),
              nullptr);
    graphics_.WriteImage("missing.epa", 10, 10, 0xFFFFFFFF);  // now it can be made
    RebuildWaitGauge(gauge_);
    std::vector<int32_t> layers;
    uint32_t cursor = 0;
    while (GraphicObject* o = FindObjectInPriorityRange(26, 28, &cursor)) {
        layers.push_back(o->priority);
        EXPECT_FALSE(IsObjectPriorityShown(o));
    }
    EXPECT_EQ(layers, (std::vector<int32_t>{26, 27, 28, 28}));
    ASSERT_NE(gauge_->graphic_id, 0u);
    EXPECT_EQ(Object(gauge_->graphic_id)->priority, kWaitGaugeLayer);
}

// The gauge knows its graphic by id: when the script clears every object and the list frees
// it, the gauge does nothing instead of touching freed memory.
TEST_F(WaitGaugeTest, AGraphicFreedByTheObjectListIsNoLongerTouched) {
    ShowAll();
    StartWaitGauge(gauge_, 10000);
    ClearObjectList();
    for (int frame = 0; frame < 3; ++frame) DrawFrame();  // the purge frees the record
    EXPECT_FALSE(StepWaitGauge(gauge_, 1000));
    StopWaitGauge(gauge_);
    EXPECT_FALSE(StartWaitGauge(gauge_, 10000));
}

}  // namespace
}  // namespace engine
