// Sliders on the software renderer with the animation slots and volumes recorded: where the
// knob stands by direction, and what a drag, a press on the bar, the slider buttons, the keys
// and the wheel do to the value; the targets the value drives; ranges of 0 or less.
#include "text/slider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/player_settings.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/control_recorder.h"
#include "support/graphics_scene.h"
#include "text/control_calls.h"

namespace engine {
namespace {

// Bar origin shared by every slider the fixture builds; the expected knob positions in the cases
// below are derived from it.
constexpr int32_t kBarX = 100, kBarY = 50;

// Each test gets a software graphics scene with the test images written before it starts, plus a
// recorder of the control calls that sliders make.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bars are 300 long and 20 thick; "knob" and "arrow" are 20 x 20 and "small" is 10 x 10.
        // "tall", "screen" and "short" are scroll targets that are higher than, equal to and lower
        // than the 600-pixel screen.
        graphics_.WriteImage("vbar.epa", 20, 300, 0xFF303030);
        graphics_.WriteImage("hbar.epa", 300, 20, 0xFF303030);
        graphics_.WriteImage("knob.epa", 20, 20, 0xFFC0C0C0);
        graphics_.WriteImage("small.epa", 10, 10, 0xFFC0C0C0);
        graphics_.WriteImage("arrow.epa", 20, 20, 0xFF808080);
        graphics_.WriteImage("tall.epa", 800, 1400, 0xFF102030);
        graphics_.WriteImage("screen.epa", 800, 600, 0xFF102030);
        graphics_.WriteImage("short.epa", 700, 400, 0xFF102030);
        // Asserting inside SetUp ends the test before its body runs if the scene fails to start.
        ASSERT_TRUE(graphics_.Start());
    }

    // A slider whose bar stands at (100, 50); the knob's place and travel are its defaults.
    static stSB Record(uint32_t direction, uint32_t target_kind, const char* knob = "knob",
                       uint32_t target = 0) {
        // Only kSliderBarGiven is set, so Create must derive the knob's home, the travel, the
        // range and the steps itself; the rest of the record stays zeroed.
        stSB r{};
        r.flags = kSliderBarGiven;
        r.direction = direction;
        // Odd directions take the horizontal bar; the knob cases show Right and Left laying out
        // along x.
        std::strcpy(r.bar_name, direction & 1 ? "hbar" : "vbar");
        std::strcpy(r.knob_name, knob);
        r.bar_rect = (direction & 1) ? RECT{0, 0, 300, 20} : RECT{0, 0, 20, 300};
        r.bar_position = {kBarX, kBarY};
        r.target_kind = target_kind;
        r.target = target;
        return r;
    }
    // A volume slider of a direction, created and active.
    std::unique_ptr<CScrollBar> Volume(uint32_t direction) {
        // Create's result is only checked with EXPECT, so a slider whose Create failed is still
        // handed back.
        auto slider = std::make_unique<CScrollBar>(0);
        const stSB r = Record(direction, kTargetMusicVolume);
        EXPECT_EQ(slider->Create(&r), 1u);
        slider->Activate(1);
        return slider;
    }
    // The +10 holds only for the 20 x 20 "knob" image; sliders built with "small" must not use
    // this helper.
    static POINT32 KnobCentre(const CScrollBar& s) { return {s.Knob().x + 10, s.Knob().y + 10}; }

    testsupport::SoftGraphics graphics_;
    testsupport::RecordingControlCalls calls_;
};

// The knob is centred across the bar and starts at the end that holds value 0. Down: x = 100 + (20
// - 10) / 2 = 105, travel = 300 - 10 = 290. Up starts at the far end: y = 50 + 300 - 10 = 340.
// Left: x = 100 + 290 = 390.
TEST_F(SliderTest, TheKnobStartsAtTheBarsStartByDirection) {
    struct Case {
        uint32_t direction;
        int32_t home_x, home_y, travel;
    };
    // A 10 x 10 knob on a 20 x 300 (or 300 x 20) bar at (100, 50).
    const Case cases[] = {
        {kSliderDown, 105, 50, 290},
        {kSliderRight, 100, 55, 290},
        {kSliderUp, 105, 340, 290},
        {kSliderLeft, 390, 55, 290},
    };
    for (const Case& c : cases) {
        CScrollBar slider(1);
        const stSB r = Record(c.direction, kTargetAlpha, "small");
        ASSERT_EQ(slider.Create(&r), 1u);
        EXPECT_EQ(slider.Record()->knob_home.x, c.home_x) << c.direction;
        EXPECT_EQ(slider.Record()->knob_home.y, c.home_y) << c.direction;
        EXPECT_EQ(slider.Record()->travel, c.travel) << c.direction;
        // The live knob position agrees with the record's knob_home right after creation.
        EXPECT_EQ(slider.Knob().x, c.home_x);
        EXPECT_EQ(slider.Knob().y, c.home_y);
        const RECT knob = slider.KnobScreenRect();
        EXPECT_EQ(knob.left, c.home_x);
        // The screen rectangle is the home corner plus the 10-pixel knob image.
        EXPECT_EQ(knob.bottom, c.home_y + 10);
        // Alpha sliders run 0 to 255 in steps of 1 and 32; every graphic is hidden at the
        // level's band + 20.
        EXPECT_EQ(slider.GetValue(), 0);
        EXPECT_EQ(slider.Range(), 255);
        EXPECT_EQ(slider.Record()->line_step, 1);
        EXPECT_EQ(slider.Record()->page_step, 32);
        GraphicObject* bar = FindGraphicObject(slider.BarGraphic());
        // The bar sits at band 50 but is not flagged shown, because the slider was created and
        // never activated.
        EXPECT_EQ(bar->priority, 50);
        EXPECT_FALSE(bar->live.show_bits & kShowPriority);
    }
}

// Offset = pixels moved x 10000 / 280, with the knob following the mouse. Down by 140 gives 5000
// at y 190. Moving 500 clamps to 10000 at y 50 + 280 = 330. Movement across the bar (dx 7 on a
// vertical slider) is ignored. For Up and Left, moving toward the bar's start raises the value.
TEST_F(SliderTest, ADragMovesTheValueWithTheKnobAndStopsAtBothEnds) {
    struct Case {
        uint32_t direction;
        int32_t dx, dy;
        int32_t offset;
        int32_t knob_x, knob_y;
    };
    // 300-pixel bar, 20-pixel knob: travel 280 over the range 10000.
    const Case cases[] = {
        {kSliderDown, 0, 140, 5000, 100, 190},  {kSliderDown, 7, 500, 10000, 100, 330},
        {kSliderDown, 0, -30, 0, 100, 50},      {kSliderRight, 140, 0, 5000, 240, 50},
        {kSliderRight, 281, 0, 10000, 380, 50}, {kSliderUp, 0, -140, 5000, 100, 190},
        {kSliderUp, 0, 10, 0, 100, 330},        {kSliderUp, 0, -400, 10000, 100, 50},
        {kSliderLeft, -70, 0, 2500, 310, 50},   {kSliderLeft, 5, 0, 0, 380, 50},
        {kSliderDown, 0, 1, 35, 100, 51},  // 1 x 10000 / 280, rounded toward 0
    };
    for (const Case& c : cases) {
        auto slider = Volume(c.direction);
        const POINT32 grab = KnobCentre(*slider);
        uint32_t drag = 0;
        // A press on the knob is not reported as handled (0), but it sets *drag to start the drag.
        EXPECT_EQ(slider->OnLButtonDown(PackPoint(grab.x, grab.y), &drag), 0u);
        EXPECT_EQ(drag, 1u);
        // While the slider is dragging, a move returns 1.
        EXPECT_EQ(slider->OnMouseMove(PackPoint(grab.x + c.dx, grab.y + c.dy), nullptr), 1u);
        EXPECT_EQ(slider->Offset(), c.offset) << c.direction << " " << c.dx << "," << c.dy;
        EXPECT_EQ(slider->Knob().x, c.knob_x) << c.direction << " " << c.dx << "," << c.dy;
        EXPECT_EQ(slider->Knob().y, c.knob_y) << c.direction << " " << c.dx << "," << c.dy;
        // The knob's graphic object is moved too, not only the slider's stored knob point.
        float x = 0, y = 0;
        GetObjectPosition(FindGraphicObject(slider->KnobGraphic()), &x, &y);
        EXPECT_EQ(x, float(c.knob_x));
        EXPECT_EQ(y, float(c.knob_y));
        // The release returns 0 and clears the drag flag through the pointer.
        EXPECT_EQ(slider->OnLButtonUp(PackPoint(grab.x + c.dx, grab.y + c.dy), &drag, nullptr), 0u);
        EXPECT_EQ(drag, 0u);
        EXPECT_FALSE(slider->IsDragging());
    }
    // A captured drag outside the window reads the point's halves as signed.
    auto slider = Volume(kSliderRight);
    uint32_t drag = 0;
    // Grab at x 110, the knob's centre on the Right slider. Moving to 250 gives (250 - 110) x
    // 10000 / 280 = 5000. Moving to -40 puts the point left of the bar, so the value clamps to 0.
    slider->OnLButtonDown(PackPoint(110, 60), &drag);
    slider->OnMouseMove(PackPoint(250, 60), nullptr);
    EXPECT_EQ(slider->OnMouseMove(PackPoint(-40, 60), nullptr), 1u);
    EXPECT_EQ(slider->Offset(), 0);
}

TEST_F(SliderTest, PressesOnTheBarPageTowardThePoint) {
    // Page step 2000, with the knob at 10000 / 280 per pixel.
    auto slider = Volume(kSliderDown);
    slider->SetValue(1000);
    for (int32_t expected : {3000, 5000, 7000, 9000, 10000}) {
        // y 345 lies on the bar below the knob, so each press adds one page: 1000 -> 3000 ...
        // 9000. The last press clamps to 10000, which puts the knob at y 330, the end of its
        // travel.
        EXPECT_EQ(slider->OnLButtonDown(PackPoint(110, 345), nullptr), 1u);
        EXPECT_EQ(slider->Offset(), expected);
    }
    EXPECT_EQ(slider->Knob().y, 330);
    // A press above the knob subtracts one page: 10000 -> 8000.
    EXPECT_EQ(slider->OnLButtonDown(PackPoint(110, 60), nullptr), 1u);  // above the knob
    EXPECT_EQ(slider->Offset(), 8000);
    EXPECT_EQ(slider->OnLButtonDown(PackPoint(300, 60), nullptr), 0u);  // off the bar
    // Upward: a press at or above the knob's top adds.
    auto up = Volume(kSliderUp);
    // On Up the knob rests at the bottom with value 0, so the press at y 60 lies above it and adds
    // one page: 0 -> 2000.
    EXPECT_EQ(up->OnLButtonDown(PackPoint(110, 60), nullptr), 1u);
    EXPECT_EQ(up->Offset(), 2000);
    // The press on the bar is not a button: its release does nothing.
    EXPECT_EQ(up->OnLButtonUp(PackPoint(110, 60), nullptr, nullptr), 0u);
}

// Line step 100 and page step 2000. Up actions add and Down actions subtract whatever the bar's
// direction. TopOrLeft and BottomOrRight jump to the value at that end of the bar, so they swap
// between Down (0, 10000) and Up or Left (10000, 0). The unknown action 9 leaves the value alone
// but is still reported as a press.
TEST_F(SliderTest, SliderButtonsStepTheValueByTheirAction) {
    struct Case {
        uint32_t direction;
        uint32_t action;
        int32_t offset;  // from 5000; line 100, page 2000
    };
    const Case cases[] = {
        {kSliderDown, kActionLineUp, 5100},
        {kSliderDown, kActionLineDown, 4900},
        {kSliderDown, kActionPageUp, 7000},
        {kSliderDown, kActionPageDown, 3000},
        {kSliderDown, kActionTopOrLeft, 0},
        {kSliderDown, kActionBottomOrRight, 10000},
        {kSliderUp, kActionLineUp, 5100},
        {kSliderUp, kActionTopOrLeft, 10000},
        {kSliderUp, kActionBottomOrRight, 0},
        {kSliderLeft, kActionTopOrLeft, 10000},
        {kSliderRight, kActionBottomOrRight, 10000},
        {kSliderRight, 9, 5000},
    };
    for (const Case& c : cases) {
        auto slider = std::make_unique<CScrollBar>(0);
        const stSB r = Record(c.direction, kTargetMusicVolume);
        ASSERT_EQ(slider->Create(&r), 1u);
        stSCE button{1, c.action, "arrow", RECT{0, 0, 20, 20}, POINT32{500, 500}};
        // A new button starts disabled; activating the slider begins its appear animation.
        ASSERT_EQ(slider->AddButton(&button), 1u);
        EXPECT_EQ(slider->Button(0)->state, kItemDisabled);
        calls_.Clear();
        slider->Activate(1);
        const std::string g = std::to_string(slider->Button(0)->graphic);
        // Activation logs exactly one call that starts the button's graphic animation.
        EXPECT_EQ(calls_.Joined(), "start " + g + " 2 0 3");
        EXPECT_EQ(slider->Button(0)->state, kItemAppearing);
        // Still appearing: not pressable.
        EXPECT_EQ(slider->OnLButtonUp(PackPoint(510, 510), nullptr, nullptr), 0u);
        // The test ends the appear animation by hand so the button reaches its normal state and
        // takes presses.
        slider->SetButtonState(0, kItemNormal, 0);  // the appear animation ended
        slider->SetValue(5000);
        const int32_t knob_before = slider->Knob().y;
        uint32_t pressed = 0;
        // The button acts on release inside its 20 x 20 rectangle at (500, 500). The call returns
        // 1, sets *pressed and moves the button to the pressed state.
        EXPECT_EQ(slider->OnLButtonUp(PackPoint(510, 510), nullptr, &pressed), 1u);
        EXPECT_EQ(slider->Offset(), c.offset) << c.direction << " " << c.action;
        EXPECT_EQ(pressed, 1u);
        EXPECT_EQ(slider->Button(0)->state, kItemPressed);
        if (c.direction == kSliderUp && c.action == kActionLineUp) {
            EXPECT_LT(slider->Knob().y, knob_before);  // the value rises, the knob goes up
        }
    }
}

TEST_F(SliderTest, KeysAndTheWheelStepTheValueByDirection) {
    struct Case {
        uint32_t direction;
        uint32_t key;
        int32_t offset;  // from 5000; line 100, page 2000
    };
    const Case cases[] = {
        {kSliderDown, 33, 3000},  {kSliderDown, 34, 7000},  {kSliderDown, 35, 10000},
        {kSliderDown, 36, 0},     {kSliderDown, 37, 5000},  {kSliderDown, 38, 4900},
        {kSliderDown, 39, 5000},  {kSliderDown, 40, 5100},  {kSliderRight, 37, 4900},
        {kSliderRight, 38, 5000}, {kSliderRight, 39, 5100}, {kSliderRight, 40, 5000},
        {kSliderUp, 33, 7000},    {kSliderUp, 34, 3000},    {kSliderUp, 35, 0},
        {kSliderUp, 36, 10000},   {kSliderUp, 38, 5100},    {kSliderUp, 40, 4900},
        {kSliderLeft, 37, 5100},  {kSliderLeft, 39, 4900},
    };
    for (const Case& c : cases) {
        auto slider = Volume(c.direction);
        slider->SetValue(5000);
        EXPECT_EQ(slider->OnKey(c.key, nullptr), c.offset) << c.direction << " " << c.key;
        EXPECT_EQ(slider->Offset(), c.offset) << c.direction << " " << c.key;
    }
    auto slider = Volume(kSliderDown);
    // A key the slider does not handle returns -1.
    EXPECT_EQ(slider->OnKey(13, nullptr), -1);

    struct Turn {
        uint32_t direction;
        int16_t delta;  // 120 a notch, positive away from the player
        int32_t result;
        int32_t offset;
    };
    // A turn under a full notch (60) returns 0 and leaves the value. On Down a positive delta
    // lowers the value and a negative one raises it, with Up mirrored. The 240-delta case moves
    // one line step, not two.
    const Turn turns[] = {
        {kSliderDown, 240, 4900, 4900},  // two notches: one line step
        {kSliderDown, 60, 0, 5000},      // less than a notch: nothing
        {kSliderDown, -120, 5100, 5100}, {kSliderUp, -120, 4900, 4900},
        {kSliderLeft, 120, 5100, 5100},
    };
    for (const Turn& t : turns) {
        auto s = Volume(t.direction);
        s->SetValue(5000);
        // The delta goes through uint16_t so that a negative value fills only the high half of
        // wparam.
        const uint32_t wparam = uint32_t(uint16_t(t.delta)) << 16;
        EXPECT_EQ(s->OnMouseWheel(wparam, nullptr), t.result) << t.direction << " " << t.delta;
        EXPECT_EQ(s->Offset(), t.offset) << t.direction << " " << t.delta;
    }
}

TEST_F(SliderTest, TheValueDrivesItsTarget) {
    // "tall" is 1400 high and "screen" 800 x 600; "picture" is the scroll target and "faded" the
    // alpha target.
    const uint32_t picture = AddObject("tall", -1, 3, 0);
    const uint32_t faded = AddObject("screen", -1, 3, 0);
    ASSERT_NE(picture, 0u);
    SetObjectPosition(FindGraphicObject(picture), 40, 70, 0);
    struct Case {
        uint32_t kind;
        uint32_t target;
        int32_t value;
        const char* calls;
    };
    // ApplyValue writes the value to its target. Variables and volumes show up as logged calls;
    // alpha and scroll change the target object directly and log nothing.
    const Case cases[] = {
        {kTargetNothing, 0, 20, ""},
        {kTargetVariable, 0x10000005, 20, "assign 10000005 20"},
        {kTargetMusicVolume, 0, 2500, "bgm 2500"},
        {kTargetVoiceVolume, 0, 3500, "voice 3500"},
        {kTargetEffectVolume, 0, 4500, "se 4500"},
        {kTargetAlpha, faded, 128, ""},
        {kTargetScroll, picture, 300, ""},
    };
    // Sets player settings before the loop; the volume globals checked after it come from there
    // and from the sliders.
    SetDefaultSettings(1920, 1080);
    for (const Case& c : cases) {
        CScrollBar slider(0);
        stSB r = Record(kSliderDown, c.kind, "knob", c.target);
        // A variable slider is given -100..100 here, because without kSliderRangeGiven its range
        // is 0 and the value is held at 0.
        if (c.kind == kTargetVariable) {
            r.flags |= kSliderRangeGiven;
            r.minimum = -100;
            r.maximum = 100;
        }
        ASSERT_EQ(slider.Create(&r), 1u);
        slider.SetValue(c.value);
        calls_.Clear();
        EXPECT_EQ(slider.ApplyValue(), 1u);
        EXPECT_EQ(calls_.Joined(), c.calls) << c.kind;
    }
    EXPECT_EQ(g_dwBgmVolume, 2500u);
    EXPECT_EQ(g_dwVoiceVolume, 3500u);
    EXPECT_EQ(g_dwSeVolume, kFullVolume);  // the effect volume setting stays
    EXPECT_EQ(GetObjectAlpha(FindGraphicObject(faded)), 128);
    // A scroll slider over a 1400-pixel picture: range 800, steps 8 and 80; its picture is
    // put at y 0 by the creation and at -value by the value.
    CScrollBar scroll(0);
    // Range = 1400 - 600 screen height = 800; the steps are range / 100 and range / 10.
    const stSB r = Record(kSliderDown, kTargetScroll, "knob", picture);
    // The picture is moved back to (40, 70) first, so the y of 0 checked below comes from Create
    // and the x of 40 is kept.
    SetObjectPosition(FindGraphicObject(picture), 40, 70, 0);
    ASSERT_EQ(scroll.Create(&r), 1u);
    EXPECT_EQ(scroll.Range(), 800);
    EXPECT_EQ(scroll.Record()->line_step, 8);
    EXPECT_EQ(scroll.Record()->page_step, 80);
    float x = 0, y = 0;
    GetObjectPosition(FindGraphicObject(picture), &x, &y);
    EXPECT_EQ(y, 0.f);
    scroll.SetValue(300);
    scroll.ApplyValue();
    GetObjectPosition(FindGraphicObject(picture), &x, &y);
    EXPECT_EQ(x, 40.f);
    EXPECT_EQ(y, -300.f);
}

TEST_F(SliderTest, RangesOfZeroOrLessKeepTheKnobAtHomeAndTheValueAtItsMinimum) {
    // "screen" gives range 600 - 600 = 0 and "short" gives 400 - 600 = -200.
    const uint32_t exact = AddObject("screen", -1, 3, 0);
    const uint32_t smaller = AddObject("short", -1, 3, 0);
    struct Case {
        const char* what;
        stSB record;
    };
    stSB equal = Record(kSliderDown, kTargetVariable, "knob", 0x10000001);
    equal.flags |= kSliderRangeGiven;
    equal.minimum = equal.maximum = 7;
    stSB no_travel = Record(kSliderDown, kTargetMusicVolume, "knob");
    // The knob is given explicitly with travel 0, so no pixel position can stand for any value.
    no_travel.flags |= kSliderKnobGiven;
    no_travel.knob_home = {100, 50};
    no_travel.knob_rect = RECT{0, 0, 20, 20};
    no_travel.travel = 0;
    const Case cases[] = {
        {"picture as high as the screen", Record(kSliderDown, kTargetScroll, "knob", exact)},
        {"picture smaller than the screen", Record(kSliderDown, kTargetScroll, "knob", smaller)},
        {"variable without a range", Record(kSliderDown, kTargetVariable, "knob", 0x10000001)},
        {"minimum equal to maximum", equal},
        {"knob without travel", no_travel},
    };
    // Every case goes through the same drag, page press, End key and wheel turn, and the knob
    // never leaves its home.
    for (const Case& c : cases) {
        CScrollBar slider(0);
        ASSERT_EQ(slider.Create(&c.record), 1u) << c.what;
        slider.Activate(1);
        const POINT32 home = slider.Knob();
        uint32_t drag = 0;
        slider.OnLButtonDown(PackPoint(home.x + 5, home.y + 5), &drag);
        slider.OnMouseMove(PackPoint(home.x + 5, home.y + 200), nullptr);
        slider.OnLButtonUp(PackPoint(home.x + 5, home.y + 200), &drag, nullptr);
        slider.OnLButtonDown(PackPoint(home.x + 5, 340), nullptr);
        slider.OnKey(kKeyEnd, nullptr);
        slider.OnMouseWheel(uint32_t(uint16_t(-120)) << 16, nullptr);
        // Music volume still has range 10000, so keys and the wheel may change its value even with
        // no travel; its offset is not checked.
        if (c.record.target_kind != kTargetMusicVolume) {
            EXPECT_EQ(slider.Offset(), 0) << c.what;
        }
        EXPECT_EQ(slider.Knob().y, home.y) << c.what;
        // A value set by script beyond the range is accepted, but the knob stays home.
        slider.SetValue(slider.GetValue() + 50);  // the script's value is not held to the range
        EXPECT_EQ(slider.Knob().y, home.y) << c.what;
    }
    // SetRange with a maximum of 0 takes the travel as the range.
    CScrollBar slider(0);
    const stSB r = Record(kSliderDown, kTargetVariable);
    ASSERT_EQ(slider.Create(&r), 1u);
    // With a maximum of 0 the range becomes the travel, 300 - 20 = 280; the value is set to the
    // minimum, 5.
    EXPECT_EQ(slider.SetRange(5, 0), 280);
    EXPECT_EQ(slider.GetValue(), 5);
    // With both output pointers null it returns 0; once both are given it returns 1 and fills
    // them.
    EXPECT_EQ(slider.GetSteps(nullptr, nullptr), 0u);
    slider.SetSteps(30, 700);
    int32_t line = 0, page = 0;
    EXPECT_EQ(slider.GetSteps(&line, &page), 1u);
    // 30 + 700: the steps are stored as given even though the page step exceeds the range.
    EXPECT_EQ(line + page, 730);
}

// A missing knob image makes Create fail and leave no record. Every handler then returns its
// not-handled value: -1 from OnKey and 0 from the rest. AddButton fails on a missing image as
// well.
TEST_F(SliderTest, ASliderWithoutItsGraphicsHasNoRecordAndTakesNoInput) {
    CScrollBar slider(0);
    stSB r = Record(kSliderDown, kTargetMusicVolume);
    std::strcpy(r.knob_name, "no_such_knob");
    EXPECT_EQ(slider.Create(&r), 0u);
    EXPECT_FALSE(slider.HasRecord());
    EXPECT_EQ(slider.BarGraphic(), 0u);
    slider.Activate(1);
    EXPECT_EQ(slider.OnKey(kKeyEnd, nullptr), -1);
    EXPECT_EQ(slider.OnMouseWheel(uint32_t(uint16_t(-120)) << 16, nullptr), 0);
    EXPECT_EQ(slider.OnLButtonDown(PackPoint(110, 60), nullptr), 0u);
    EXPECT_EQ(slider.OnMouseMove(PackPoint(110, 60), nullptr), 0u);
    EXPECT_EQ(slider.SetRange(0, 10), 0);
    stSCE missing{0, kActionLineUp, "no_such_arrow", {}, {}};
    EXPECT_EQ(slider.AddButton(&missing), 0u);
}

TEST_F(SliderTest, HoverFollowsSelectableButtonsAndEndsWithTheSlider) {
    auto slider = Volume(kSliderDown);
    // Two buttons side by side: 500..520 and 530..550, both at y 500..520.
    stSCE a{1, kActionLineUp, "arrow", RECT{0, 0, 20, 20}, POINT32{500, 500}};
    stSCE b{1, kActionLineDown, "arrow", RECT{0, 0, 20, 20}, POINT32{530, 500}};
    slider->AddButton(&a);
    slider->AddButton(&b);
    slider->SetButtonState(0, kItemNormal, 0);
    slider->SetButtonState(1, kItemNormal, 0);
    // Hovering returns 0, because it is not a drag, while it records the hovered button and moves
    // it to the hovered state.
    EXPECT_EQ(slider->OnMouseMove(PackPoint(505, 505), nullptr), 0u);
    EXPECT_EQ(slider->Hover(), 0u);
    EXPECT_EQ(slider->Button(0)->state, kItemHovered);
    // Moving onto the second button sends the first into its leaving state.
    slider->OnMouseMove(PackPoint(535, 505), nullptr);
    EXPECT_EQ(slider->Hover(), 1u);
    EXPECT_EQ(slider->Button(0)->state, kItemLeaving);
    slider->CancelHover();
    // 0xFFFFFFFF means no button is hovered; the one that was hovered goes to leaving.
    EXPECT_EQ(slider->Hover(), 0xFFFFFFFFu);
    EXPECT_EQ(slider->Button(1)->state, kItemLeaving);
    // No button was pressed, so there is no decide animation left to wait for.
    EXPECT_EQ(slider->IsDecideAnimationDone(), 1u);
    // Deactivating stops and hides everything.
    calls_.Clear();
    // Deactivation logs at least one stop call and clears the shown flag on the graphics.
    slider->Deactivate();
    EXPECT_EQ(calls_.Only("stop").empty(), false);
    EXPECT_EQ(slider->IsActive(), 0u);
    EXPECT_FALSE(FindGraphicObject(slider->KnobGraphic())->live.show_bits & kShowPriority);
    // Moving to another level moves every graphic to its band.
    slider->SetLevel(2);
    // Level 2 puts the knob and the buttons at band 80, against 50 for the bar at level 1.
    EXPECT_EQ(FindGraphicObject(slider->KnobGraphic())->priority, 80);
    EXPECT_EQ(FindGraphicObject(slider->Button(1)->graphic)->priority, 80);
}

}  // namespace
}  // namespace engine
