/*
 * Tests the setters and adders of graphic object properties. It covers how the accumulate flag
 * keeps or clears each value's change field, which properties children follow by their inherit
 * bits, position slots, angle reduction and hit tests with zoom and centre. It also covers the
 * software level from alpha and tint, clamping of the shown part, show bit modes and range checks
 * on animation cells. The fixture writes a 40 by 20 parent image and a 10 by 10 child image,
 * starts graphics and adds the parent at slot 3 with priority 5; Child attaches a child with the
 * given inherit bits.
 */
#include "graphics/object_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;
using testsupport::Object;

class ObjectProperties : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("p.epa", 40, 20, 0xFF808080);
        graphics_.WriteImage("c.epa", 10, 10, 0xFF404040);
        ASSERT_TRUE(graphics_.Start());
        parent_ = Object(AddObject("p", 3, 5, 0));
    }
    // Each call adds a new child to the same parent, so a test's children pile up on it.
    GraphicObject* Child(uint32_t inherit) { return AddChildObject(parent_, "c", inherit); }

    testsupport::SoftGraphics graphics_;
    GraphicObject* parent_ = nullptr;
};

// A value and its change field after a sequence of operations from a fresh object.
struct AccumulateCase {
    const char* what;
    std::function<void(GraphicObject*)> operations;
    std::function<float(GraphicObject*)> value, change;
    float expected_value, expected_change;
};

TEST_F(ObjectProperties, SetsAndAddsKeepTheChangeByTheAccumulateFlag) {
    auto x = [](GraphicObject* o) { return o->live.x; };
    auto dx = [](GraphicObject* o) { return o->live.x_change; };
    auto zoom = [](GraphicObject* o) { return o->live.zoom_y; };
    auto dzoom = [](GraphicObject* o) { return o->live.zoom_y_change; };
    auto rot = [](GraphicObject* o) { return o->live.rotation_z; };
    auto drot = [](GraphicObject* o) { return o->live.rotation_z_change; };
    auto alpha = [](GraphicObject* o) { return float(o->live.alpha); };
    auto dalpha = [](GraphicObject* o) { return float(o->live.alpha_change); };
    auto right = [](GraphicObject* o) { return float(o->live.source_rect.right); };
    auto dright = [](GraphicObject* o) { return float(o->live.source_rect_change.right); };
    // A set with the flag adds the difference from the old value to the change, an add with the
    // flag adds its amount, and a set without it clears the change while an add without it keeps
    // it. Zoom 100 to 150 then +10 gives change 60. Rotation 350 + 20 reduces to 10 but its change
    // stays 370. Alpha set to 100 from 255 gives -155, and the right edge goes 40 to 30 then +5,
    // giving -5.
    const AccumulateCase cases[] = {
        {"set with",
         [](GraphicObject* o) { SetObjectPosition(o, 0, 0, 0), SetObjectPosition(o, 50, 0, 1); }, x,
         dx, 50, 50},
        {"set without clears",
         [](GraphicObject* o) {
             SetObjectPosition(o, 0, 0, 1), SetObjectPosition(o, 50, 0, 1),
                 SetObjectPosition(o, 20, 0, 0);
         },
         x, dx, 20, 0},
        {"add with",
         [](GraphicObject* o) {
             SetObjectPosition(o, 0, 0, 0), MoveObjectBy(o, 5, 0, 1), MoveObjectBy(o, 5, 0, 1);
         },
         x, dx, 10, 10},
        {"add without keeps",
         [](GraphicObject* o) {
             SetObjectPosition(o, 0, 0, 0), MoveObjectBy(o, 5, 0, 1), MoveObjectBy(o, 7, 0, 0);
         },
         x, dx, 12, 5},
        {"zoom", [](GraphicObject* o) { SetObjectZoomXY(o, 100, 150, 1), AddObjectZoom(o, 10, 1); },
         zoom, dzoom, 160, 60},
        {"rotation change not reduced",
         [](GraphicObject* o) { SetObjectRotation(o, 350, 1), AddObjectRotation(o, 20, 1); }, rot,
         drot, 10, 370},
        {"alpha", [](GraphicObject* o) { SetObjectAlpha(o, 100, 1), AddObjectAlpha(o, -20, 0); },
         alpha, dalpha, 80, -155},
        {"source rect",
         [](GraphicObject* o) {
             RECT r{0, 0, 30, 20}, d{0, 0, 5, 0};
             SetObjectSourceRect(o, &r, 1), AddObjectSourceRect(o, &d, 1);
         },
         right, dright, 35, -5},
    };
    for (const AccumulateCase& c : cases) {
        // A fresh object for each case, so no change carries over between rows.
        GraphicObject* o = Object(AddObject("p", 3, 5, 0));
        c.operations(o);
        EXPECT_EQ(c.value(o), c.expected_value) << c.what;
        EXPECT_EQ(c.change(o), c.expected_change) << c.what;
    }
}

TEST_F(ObjectProperties, ChildrenFollowThePropertiesTheyInherit) {
    struct Case {
        uint32_t bit;
        std::function<void(GraphicObject*)> change_parent;
        std::function<float(GraphicObject*)> read;
    };
    const Case cases[] = {
        {kInheritPosition, [](GraphicObject* p) { MoveObjectBy(p, 7, 0, 0); },
         [](GraphicObject* o) { return o->live.x; }},
        {kInheritZoom, [](GraphicObject* p) { SetObjectZoom(p, 150, 0); },
         [](GraphicObject* o) { return o->live.zoom_x; }},
        {kInheritRotation, [](GraphicObject* p) { SetObjectRotation(p, 90, 0); },
         [](GraphicObject* o) { return o->live.rotation_z; }},
        {kInheritAlpha, [](GraphicObject* p) { SetObjectAlpha(p, 10, 0); },
         [](GraphicObject* o) { return float(o->live.alpha); }},
        {kInheritCentre, [](GraphicObject* p) { SetObjectCentre(p, 1, 2); },
         [](GraphicObject* o) { return o->live.centre_y; }},
    };
    for (const Case& c : cases) {
        GraphicObject* following = Child(c.bit);
        // A second child with only kInheritDrawBefore, whose value must stay put.
        GraphicObject* staying = Child(kInheritDrawBefore);
        staying->inherit &= ~c.bit;  // children made from plain images follow the centre
        const float before_following = c.read(following), before_staying = c.read(staying);
        c.change_parent(parent_);
        // The follower's value moves with the parent's, while the other child's does not.
        EXPECT_NE(c.read(following), before_following) << c.bit;
        EXPECT_EQ(c.read(staying), before_staying) << c.bit;
    }
    // Tint is never inherited.
    GraphicObject* all = Child(0xFFFF);
    SetObjectTint(parent_, 1, 2, 3, 0);
    EXPECT_EQ(all->live.red, 255);
}

TEST_F(ObjectProperties, AChildFollowsItsParentsSlotByExactlyTheParentsMovement) {
    GraphicObject* child = Child(kInheritPosition);
    const float parent_x = parent_->live.x, child_x = child->live.x;
    SetObjectPositionSlot(parent_, 5, 0);
    // The child moves by exactly the parent's displacement.
    EXPECT_EQ(child->live.x - child_x, parent_->live.x - parent_x);
    // Slot 5 puts the parent's pivot on the right edge at x = 800.
    EXPECT_EQ(parent_->live.x, 800 - parent_->live.centre_x);
}

TEST_F(ObjectProperties, SlotsReadBackAsTheyWereSet) {
    for (int32_t slot = 0; slot <= 6; ++slot) {
        SetObjectPositionSlot(parent_, slot, 0);
        EXPECT_EQ(GetObjectPositionSlot(parent_), slot);
    }
    SetObjectPositionSlot(parent_, -1, 0);  // any other value stands as slot 3
    EXPECT_EQ(GetObjectPositionSlot(parent_), 3);
    // No object reads as slot -1.
    EXPECT_EQ(GetObjectPositionSlot(nullptr), -1);
}

TEST_F(ObjectProperties, AnglesStayOnTheCircleAndHugeOnesDoNotHang) {
    struct {
        // Angles are reduced to 0 up to 360: -30 gives 330 and 725 gives 5. For huge magnitudes,
        // marked -1, only the range is checked, and infinity and NaN become 0.
        float angle, expected;
    } const cases[] = {{-30, 330},
                       {360, 0},
                       {725, 5},
                       {1e30f, -1},
                       {-1e20f, -1},
                       {std::numeric_limits<float>::infinity(), 0},
                       {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SetObjectRotation(parent_, c.angle, 0);
        const float z = GetObjectRotationZ(parent_);
        EXPECT_TRUE(z >= 0 && z < 360) << c.angle;
        if (c.expected >= 0) {
            EXPECT_EQ(z, c.expected) << c.angle;
        }
    }
    SetObjectRotationXYZ(parent_, 0, 0, 0, 0);
    // The XYZ adder reduces as well: 0 + 725 gives 5.
    AddObjectRotationXYZ(parent_, 0, 0, 725, 0);
    EXPECT_EQ(GetObjectRotationZ(parent_), 5);
}

TEST_F(ObjectProperties, HitTestsCoverTheZoomedRectangleWithHalfOpenEdges) {
    SetObjectPosition(parent_, 100, 100, 0);  // 40 x 20
    struct {
        float zoom, cx, cy;
        int px, py;
        uint32_t hit;
    } const cases[] = {
        {100, 20, 20, 100, 100, 1},
        {100, 20, 20, 139, 119, 1},
        {100, 20, 20, 140, 110, 0},
        {100, 20, 20, 99, 110, 0},
        {100, 20, 20, 120, 120, 0},
        // 200 % about the middle: from x - w / 2 to x + 3 w / 2.
        {200, 20, 10, 80, 90, 1},
        {200, 20, 10, 79, 100, 0},
        {200, 20, 10, 159, 129, 1},
        {200, 20, 10, 160, 100, 0},
        // Centre 0: from the corner.
        {200, 0, 0, 100, 100, 1},
        {200, 0, 0, 179, 139, 1},
        {200, 0, 0, 180, 100, 0},
    };
    // The hit area is the image scaled about its centre from the position. With zoom 200 and
    // centre (20, 10), x runs from 100 - 20 = 80 up to but not including 160, and y from 90 to
    // 130. At zoom 100 the centre makes no difference.
    for (const auto& c : cases) {
        SetObjectZoom(parent_, c.zoom, 0);
        SetObjectCentre(parent_, c.cx, c.cy);
        EXPECT_EQ(HitTestObject(parent_, c.px, c.py), c.hit)
            << c.zoom << " " << c.px << "," << c.py;
    }
}

TEST_F(ObjectProperties, AlphaAndTintFoldIntoTheSoftwareLevel) {
    SetObjectAlpha(parent_, 128, 0);
    SetObjectTint(parent_, 255, 0, 0, 0);
    // The level is the alpha scaled by the integer mean of the tint: 255 / 3 = 85, then 128 * 85 /
    // 255 = 42.
    EXPECT_EQ(parent_->live.packed_colour, 42u);
    SetObjectTint(parent_, 255, 255, 255, 0);
    // An alpha above 255 is stored as set, but the level is clamped to 255, and a negative alpha
    // gives 0.
    SetObjectAlpha(parent_, 300, 0);
    EXPECT_EQ(GetObjectAlpha(parent_), 300);
    EXPECT_EQ(parent_->live.packed_colour, 255u);
    SetObjectAlpha(parent_, -4, 0);
    EXPECT_EQ(parent_->live.packed_colour, 0u);
}

TEST_F(ObjectProperties, TheShownPartStaysInsideTheImage) {
    // 40 x 20 image shown 40 x 20: no other offset fits.
    SetObjectSourceOffset(parent_, 1, 0, 0);
    EXPECT_EQ(parent_->live.source_x, 0);
    // Offset 10 plus width 30 fits in 40 and is taken; 11 + 30 = 41 does not, so the previous
    // offset stays.
    SetObjectSourceOffsetSize(parent_, 10, 5, 30, 15, 0);
    EXPECT_EQ(parent_->live.source_x, 10);
    EXPECT_EQ(parent_->width, 30);
    SetObjectSourceOffsetSize(parent_, 11, 5, 30, 15, 0);
    EXPECT_EQ(parent_->live.source_x, 10);
    SetObjectSourceOffset(parent_, 0, 0, 0);
    EXPECT_EQ(parent_->live.source_x, 0);

    // A colour object carries kDirtySource from creation, and an offset that changes nothing
    // leaves the dirty bits alone.
    GraphicObject* colour = Object(AddColorObject(0, 0xFF00FF00, 2, 0));
    SetObjectSourceOffset(colour, 0, 0, 0);
    EXPECT_EQ(colour->dirty & kDirtySource, kDirtySource);  // set at creation, untouched
    colour->dirty = 0;
    SetObjectSourceOffset(colour, 0, 0, 0);
    EXPECT_EQ(colour->dirty, 0u);
}

TEST_F(ObjectProperties, ShowBitModes) {
    GraphicObject* child = Child(0);
    // Mode 4 with value 0 gives kShowObject | kShowKept, and mode 3 gives no bits for value 0 but
    // kShowObject | kShowKept for value 1.
    SetObjectShowBits(parent_, 0, 4);
    EXPECT_EQ(parent_->live.show_bits, kShowObject | kShowKept);
    SetObjectShowBits(parent_, 0, 3);
    EXPECT_EQ(parent_->live.show_bits, 0u);
    SetObjectShowBits(parent_, 1, 3);
    EXPECT_EQ(parent_->live.show_bits, kShowObject | kShowKept);
    // Without kShowModeChildren the child keeps kShowAll; with it, mode 1 and value 0 reach the
    // child and leave kShowKept | kShowPriority.
    EXPECT_EQ(child->live.show_bits, kShowAll);
    SetObjectShowBits(parent_, 0, 1 | kShowModeChildren);
    EXPECT_EQ(child->live.show_bits, kShowKept | kShowPriority);
    SetObjectShowBits(parent_, 1, 2);  // no such mode
    EXPECT_EQ(parent_->live.show_bits, kShowKept);
    // Hiding priority 5 makes the parent, which sits at 5, report that its priority is not shown.
    ShowObjectsAtPriority(5, 0);
    EXPECT_EQ(IsObjectPriorityShown(parent_), 0u);
}

TEST_F(ObjectProperties, AnimationCellsOutsideTheTenAreRefused) {
    // Cell indexes 0 to 9 are accepted, while 10 and -1 give null.
    EXPECT_EQ(GetObjectAnimName(parent_, 10), nullptr);
    EXPECT_EQ(GetObjectAnimName(parent_, -1), nullptr);
    EXPECT_NE(GetObjectAnimName(parent_, 9), nullptr);
    CopyRectIntoObjectImage(parent_, 12, 0, 0, 5, 5, 0, 0);  // nothing happens
    EXPECT_EQ(GetObjectAnimParam(parent_, 10), nullptr);
}

}  // namespace
