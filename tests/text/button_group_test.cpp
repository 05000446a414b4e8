// Button groups on the software renderer with the animation slots, sounds and the skip and auto
// state machines recorded: the hit mask, adding and removing, showing, hiding and closing, and
// what the mouse, a click and the keys do to the hover and the buttons' states.
#include "text/button_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/object_list.h"
#include "support/bmp_writer.h"
#include "support/control_recorder.h"
#include "support/graphics_scene.h"
#include "text/control_calls.h"

namespace engine {
namespace {

constexpr uint32_t kNo = 0xFFFFFFFFu;

class ButtonGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("btn.epa", 100, 40, 0xFF2060A0);
        ASSERT_TRUE(graphics_.Start());
    }

    static stBt Rect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t value,
                     uint32_t show_kind = 1) {
        return stBt{0, "btn", l, t, r, b, show_kind, value};
    }
    // Buttons 0 to n - 1 side by side, 100 wide, each its index + 1000 as value, shown and
    // made normal as the end of the appear animation would.
    void ShowRow(CButton& group, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            const stBt b = Rect(100 * int32_t(i), 0, 100 * int32_t(i) + 100, 40, 1000 + i);
            ASSERT_EQ(group.AddButton(i, &b), int32_t(i));
        }
        group.Show(1);
        for (uint32_t i = 0; i < n; ++i) group.SetButtonState(i, kItemNormal, 0);
        calls_.Clear();
    }
    static std::vector<int32_t> States(const CButton& group, uint32_t n) {
        std::vector<int32_t> states;
        for (uint32_t i = 0; i < n; ++i) states.push_back(group.Button(i)->state);
        return states;
    }
    static uint8_t MaskAt(const CButton& group, int x, int y) {
        return group.Mask()[size_t(y) * 800 + size_t(x)];
    }

    testsupport::SoftGraphics graphics_;
    testsupport::RecordingControlCalls calls_;
};

TEST_F(ButtonGroupTest, RectanglesArePaintedIntoTheHitMaskClippedToTheScreen) {
    CButton group(0, nullptr);
    ASSERT_NE(group.Mask(), nullptr);
    EXPECT_STREQ(group.MaskName(), "");
    EXPECT_EQ(MaskAt(group, 400, 300), 255);

    stBt corner = Rect(700, 550, 900, 650, 1);
    stBt off = Rect(900, 700, 1000, 800, 2);
    stBt under = Rect(0, 0, 200, 100, 3);
    stBt over = Rect(100, 50, 300, 150, 4);
    ASSERT_EQ(group.AddButton(5, &corner), 5);
    ASSERT_EQ(group.AddButton(6, &off), 6);
    ASSERT_EQ(group.AddButton(7, &under), 7);
    ASSERT_EQ(group.AddButton(8, &over), 8);
    const RECT stored = group.Button(5)->rect;
    EXPECT_EQ((std::vector<int32_t>{stored.left, stored.top, stored.right, stored.bottom}),
              (std::vector<int32_t>{700, 550, 800, 600}));
    EXPECT_EQ(group.Button(6)->rect.right, 0);  // wholly off the screen: empty, nothing painted
    EXPECT_EQ(MaskAt(group, 799, 599), 5);
    EXPECT_EQ(MaskAt(group, 699, 599), 255);
    EXPECT_EQ(MaskAt(group, 50, 20), 7);
    EXPECT_EQ(MaskAt(group, 150, 75), 8);  // the later one owns the overlap
    // Removing the later one leaves the overlap unhittable.
    group.RemoveButton(8);
    EXPECT_EQ(MaskAt(group, 150, 75), 255);
    EXPECT_EQ(MaskAt(group, 50, 20), 7);

    // Index 255 or more takes the lowest free slot; a full group refuses.
    CButton full(0, nullptr);
    for (uint32_t i = 0; i < 255; ++i) ASSERT_EQ(full.AddButton(300, &under), int32_t(i));
    EXPECT_EQ(full.AddButton(255, &under), -1);
    // A button whose graphic cannot be made is not added; an index outside the slots is none.
    stBt missing = Rect(0, 0, 10, 10, 9);
    missing.name = "no_such_picture";
    EXPECT_EQ(group.AddButton(9, &missing), -1);
    EXPECT_EQ(group.Button(9), nullptr);
    EXPECT_EQ(group.SetButtonState(255, 1, 1), 0);
}

TEST_F(ButtonGroupTest, MasksThatCannotServeLeaveTheGroupWithoutOne) {
    // An 8-bit mask file of the screen: button 3 owns its left half.
    std::vector<uint8_t> half(800 * 600, 255);
    for (int y = 0; y < 600; ++y) std::fill_n(half.begin() + y * 800, 400, 3);
    graphics_.WriteGraph("half.bmp", testsupport::WriteBmp(800, 600, 8, half));
    graphics_.WriteGraph("small.bmp",
                         testsupport::WriteBmp(80, 60, 8, std::vector<uint8_t>(4800, 3)));

    stBt masked{1, "btn", 0, 0, 0, 0, 1, 77};
    CButton good(0, "half.bmp");
    ASSERT_NE(good.Mask(), nullptr);
    good.AddButton(3, &masked);
    good.Show(1);
    good.SetButtonState(3, kItemNormal, 0);
    EXPECT_EQ(good.OnClick(PackPoint(100, 100), nullptr), 77u);
    EXPECT_EQ(good.OnClick(PackPoint(500, 100), nullptr), kNo);

    for (const char* name : {"no_such_mask.bmp", "small.bmp"}) {
        CButton group(0, name);
        EXPECT_EQ(group.Mask(), nullptr) << name;
        EXPECT_STREQ(group.MaskName(), name);
        stBt rect = Rect(0, 0, 800, 600, 5);
        ASSERT_EQ(group.AddButton(3, &rect), 3);
        group.Show(1);
        group.SetButtonState(3, kItemNormal, 0);
        EXPECT_EQ(group.OnClick(PackPoint(10, 10), nullptr), kNo) << name;
        EXPECT_EQ(group.OnMouseMove(PackPoint(10, 10), 1), 0u) << name;
    }
}

TEST_F(ButtonGroupTest, ShowStartsEachButtonsLookByItsShowKindAndBindsTheSwitches) {
    struct Case {
        uint32_t show_kind;
        uint32_t value;
        bool already_animated;
        int32_t state;
        const char* calls;
    };
    const Case cases[] = {
        {0, 64, false, kItemDisabled, "start {g} 1 4 8"},
        {1, 64, false, kItemAppearing, "start {g} 1 4 3"},
        {2, 64, false, kItemHovered, "start {g} 1 4 5"},
        {7, 64, false, kItemNoState, ""},
        {0, 0xFFFF0003u, false, kItemAppearing,
         "start {g} 1 4 3, suspend {g} 0, skip 1 group, skip 2 4, skip 3 4294901763, skip f 0"},
        // A switch hidden earlier keeps its suspended animation.
        {1, 0xFFFF0101u, true, kItemNoState,
         "suspend {g} 0, auto 1 group, auto 2 4, auto 3 4294902017, auto 7 0"},
    };
    for (const Case& c : cases) {
        CButton group(2, nullptr);
        stBt b = Rect(0, 0, 100, 40, c.value, c.show_kind);
        ASSERT_EQ(group.AddButton(4, &b), 4);
        const uint32_t g = group.Button(4)->graphic;
        EXPECT_EQ(FindGraphicObject(g)->priority, 60 + 5);  // level 2's band + the default layer
        if (c.already_animated) calls_.animated.insert(g);
        calls_.Clear();
        group.Show(3);
        std::string expected = c.calls;
        for (size_t at; (at = expected.find("{g}")) != std::string::npos;) {
            expected.replace(at, 3, std::to_string(g));
        }
        EXPECT_EQ(calls_.Joined(), expected) << c.show_kind << " " << c.value;
        EXPECT_EQ(group.Button(4)->state, c.state) << c.show_kind << " " << c.value;
        EXPECT_EQ(group.GroupState(), kGroupShown);
        EXPECT_EQ(group.CloseAction(), 3u);
        EXPECT_TRUE(FindGraphicObject(g)->live.show_bits & kShowPriority);
    }
}

TEST_F(ButtonGroupTest, ShownClosingAndHiddenGroupsAnswerAsTheirStateSays) {
    CButton group(0, nullptr);
    ShowRow(group, 2);
    group.OnMouseMove(PackPoint(50, 20), 1);
    ASSERT_EQ(group.Hover(), 0u);
    // Show on a shown group only resets the hover.
    calls_.Clear();
    group.Show(2);
    EXPECT_EQ(group.Hover(), kNo);
    EXPECT_EQ(calls_.Only("start"), "");
    EXPECT_EQ(group.CloseAction(), 2u);
    // A closing group takes no input until it is shown again.
    group.SetClosing();
    EXPECT_EQ(group.IsActive(), 0u);
    EXPECT_EQ(group.OnClick(PackPoint(50, 20), nullptr), kNo);
    EXPECT_EQ(group.HitTest(PackPoint(50, 20), 0), kNo);  // not 0, which could be a value
    group.Show(1);
    EXPECT_EQ(group.IsActive(), 1u);
    // Hiding stops the buttons' animations (a switch's are only suspended) and counts as the
    // end of any decide animation.
    stBt skip = Rect(300, 0, 400, 40, 0xFFFF0001u);
    group.AddButton(2, &skip);
    calls_.Clear();
    group.Hide();
    const std::string g0 = std::to_string(group.Button(0)->graphic);
    const std::string g2 = std::to_string(group.Button(2)->graphic);
    EXPECT_EQ(calls_.Joined(), "stop " + g0 + ", stop " + std::to_string(group.Button(1)->graphic) +
                                   ", suspend " + g2 + " 1");
    EXPECT_EQ(group.GroupState(), 0u);
    EXPECT_EQ(group.OnMouseMove(PackPoint(50, 20), 1), 0u);
    // Removing a switch unbinds its state machine.
    calls_.Clear();
    group.RemoveButton(2);
    EXPECT_EQ(calls_.Joined(), "stop " + g2 + ", skip 3 0");
}

TEST_F(ButtonGroupTest, TheMouseHoversSelectableButtonsAndLeavingTheScreenUnhovers) {
    struct Step {
        int32_t x, y;
        uint32_t changed;
        uint32_t hover;
        std::vector<int32_t> states;
    };
    // Buttons 0 to 2 at x 0-99, 100-199, 200-299; button 2 is disabled. The states are
    // those right after the move; then the leave animations end (3 becomes 1).
    const Step steps[] = {
        {50, 20, 1, 0, {2, 1, 0}},
        {60, 30, 0, 0, {2, 1, 0}},
        {150, 20, 1, 1, {3, 2, 0}},
        {250, 20, 1, kNo, {1, 3, 0}},  // the disabled button is passed over
        {150, 39, 1, 1, {1, 2, 0}},
        {150, 40, 1, kNo, {1, 3, 0}},  // the rectangle's bottom is
                                       // outside it
        {150, 20, 1, 1, {1, 2, 0}},
        {800, 20, 1, kNo, {1, 3, 0}},  // x = 800 is off the screen
        {799, 600, 1, kNo, {1, 1, 0}},
    };
    CButton group(0, nullptr);
    ShowRow(group, 3);
    group.SetButtonState(2, kItemDisabled, 0);
    for (const Step& s : steps) {
        EXPECT_EQ(group.OnMouseMove(PackPoint(s.x, s.y), 1), s.changed) << s.x << "," << s.y;
        EXPECT_EQ(group.Hover(), s.hover) << s.x << "," << s.y;
        EXPECT_EQ(States(group, 3), s.states) << s.x << "," << s.y;
        for (uint32_t i = 0; i < 3; ++i) {
            if (group.Button(i)->state == kItemLeaving) group.SetButtonState(i, kItemNormal, 0);
        }
    }
    // A click gives the value and plays the decide animation; off the screen it un-hovers.
    group.OnMouseMove(PackPoint(150, 20), 1);
    uint32_t pressed = 0;
    calls_.queue_slot = 12;
    // An earlier decide animation has ended (or the group was hidden): the wait for this press
    // follows this press's animation.
    group.SetDecideAnimationDone();
    EXPECT_EQ(group.OnClick(PackPoint(150, 20), &pressed), 1001u);
    EXPECT_EQ(pressed, 1u);
    EXPECT_EQ(group.Button(1)->state, kItemPressed);
    EXPECT_EQ(group.Hover(), 1u);  // the hover stays
    EXPECT_EQ(group.IsDecideAnimationDone(), 0u);
    group.SetDecideAnimationDone();
    EXPECT_EQ(group.IsDecideAnimationDone(), 1u);
    EXPECT_EQ(group.OnClick(PackPoint(800, 20), &pressed), kNo);
    EXPECT_EQ(group.Hover(), kNo);
    // No animation to wait for: the flag is left alone.
    calls_.queue_slot = -1;
    pressed = 0;
    EXPECT_EQ(group.OnClick(PackPoint(50, 20), &pressed), 1000u);
    EXPECT_EQ(pressed, 0u);
}

TEST_F(ButtonGroupTest, KeysMoveTheHoverOverSelectableButtonsAndEnterPresses) {
    struct Step {
        uint32_t key;
        uint32_t result;
        uint32_t hover;
    };
    struct Case {
        std::vector<uint32_t> slots;         // holding normal buttons
        std::vector<uint32_t> unselectable;  // of them, in states 0, 4 and 5
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Enter with nothing hovered gives nothing; an arrow hovers the first selectable one.
        {{0, 1, 2}, {}, {{13, kNo, kNo}, {40, kNo, 0}, {13, 1000, 0}}},
        {{0, 1, 2}, {0}, {{39, kNo, 1}, {39, kNo, 2}, {39, kNo, 1}, {37, kNo, 2}, {32, 1002, 2}}},
        // 254 wraps to 0; with only one selectable button the arrows keep it and give nothing.
        {{0, 254}, {}, {{38, kNo, 0}, {38, kNo, 254}, {40, kNo, 0}}},
        {{5, 6, 7, 8, 9}, {5, 6, 8, 9}, {{65, kNo, 7}, {40, kNo, 7}, {38, kNo, 7}, {13, 1007, 7}}},
        {{3}, {}, {{38, kNo, 3}, {27, kNo, 3}, {13, 1003, 3}}},
    };
    // (Leaving states are turned normal after each step, as their animations end.)
    const int32_t unselectable_states[] = {kItemDisabled, kItemPressed, kItemAppearing,
                                           kItemDisabled};
    for (const Case& c : cases) {
        CButton group(0, nullptr);
        for (uint32_t slot : c.slots) {
            const stBt b = Rect(0, 0, 10, 10, 1000 + slot);
            group.AddButton(slot, &b);
        }
        group.Show(1);
        for (uint32_t slot : c.slots) group.SetButtonState(slot, kItemNormal, 0);
        for (size_t i = 0; i < c.unselectable.size(); ++i) {
            group.SetButtonState(c.unselectable[i], unselectable_states[i % 4], 0);
        }
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            uint32_t pressed = 0;
            EXPECT_EQ(group.OnKey(s.key, &pressed), s.result) << c.slots[0] << " step " << i;
            EXPECT_EQ(group.Hover(), s.hover) << c.slots[0] << " step " << i;
            // The leave animations end.
            for (uint32_t slot : c.slots) {
                if (group.Button(slot)->state == kItemLeaving) {
                    group.SetButtonState(slot, kItemNormal, 0);
                }
            }
        }
    }
}

TEST_F(ButtonGroupTest, ASwitchFlipsItsCheckAtOnceAndLeavesThePressedFlag) {
    CButton group(0, nullptr);
    stBt skip = Rect(0, 0, 100, 40, 0xFFFF0002u);
    group.AddButton(0, &skip);
    group.Show(0);
    group.SetButtonState(0, kItemNormal, 0);
    uint32_t pressed = 0;
    EXPECT_EQ(group.OnClick(PackPoint(10, 10), &pressed), 0xFFFF0002u);
    EXPECT_EQ(pressed, 0u);
    EXPECT_EQ(group.Button(0)->flags & kButtonChecked, kButtonChecked);
    EXPECT_EQ(group.Button(0)->state, kItemChecked);
    EXPECT_EQ(group.OnClick(PackPoint(10, 10), &pressed), 0xFFFF0002u);
    EXPECT_EQ(group.Button(0)->flags & kButtonChecked, 0u);
    EXPECT_EQ(group.Button(0)->state, kItemNormal);
    // The state machines' looks: a check on a checked button changes nothing; the reset to the
    // intro look disables it and takes the check away.
    EXPECT_NE(group.CheckButton(0), 0);
    calls_.Clear();
    EXPECT_EQ(group.CheckButton(0), 0);
    EXPECT_EQ(calls_.Joined(), "");
    group.ResetToIntro(0);
    EXPECT_EQ(group.Button(0)->state, kItemDisabled);
    EXPECT_EQ(group.Button(0)->flags & kButtonChecked, 0u);
    group.ResetButtonState(0);
    EXPECT_EQ(group.Button(0)->state, kItemNormal);
    // An ordinary button cannot be checked.
    stBt plain = Rect(100, 0, 200, 40, 5);
    group.AddButton(1, &plain);
    EXPECT_EQ(group.CheckButton(1), 0);
    EXPECT_EQ(group.Button(1)->flags, 0u);
}

}  // namespace
}  // namespace engine
