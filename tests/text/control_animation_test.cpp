// The controls with the real animation slots and interpreter: items whose graphics run ANM
// programs go through appearing, hover, leave and press, and come back to normal by the ends
// of their animations; a control destroyed while its items still animate is never called.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "effects/anime_opcodes.h"
#include "effects/anime_slots.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "support/anime_scene.h"
#include "text/button_group.h"
#include "text/control_calls.h"
#include "text/graphic_choice.h"
#include "text/slider.h"

namespace engine {
namespace {

using testsupport::AnmFile;
using testsupport::AnmOp;
using testsupport::AnmProgram;

// Numbers 3 (appear), 6 (leave) and 7 (press) run 100 ms and end; 4, 5 and 8 hold their look.
AnmFile ItemFile() {
    const std::vector<uint32_t> brief = AnmProgram({AnmOp(kAnmMove, {0, 0, 100}), AnmOp(kAnmEnd)});
    const std::vector<uint32_t> still = AnmProgram({AnmOp(kAnmWait, {1000}), AnmOp(kAnmLoop)});
    AnmFile file;
    file.streams[0] = brief;  // 1 and 3
    file.streams[1] = still;  // 2 and 4
    file.streams[2] = still;  // 5
    file.streams[3] = brief;  // 6
    file.streams[4] = brief;  // 7 and 9
    file.streams[5] = still;  // 8
    return file;
}

class ControlAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_.Define("item", ItemFile(), 100, 40);
        ASSERT_TRUE(scene_.Start());
        ResetControlCalls();
        InstallControlOwnerCalls();
    }
    void TearDown() override {
        ResetControlCalls();
        ShutdownGraphics();
    }
    // Long enough for a brief program and the switches around it.
    void Settle() { scene_.Frames(8, 50); }

    testsupport::AnimeScene scene_;
};

TEST_F(ControlAnimationTest, AButtonAppearsHoversLeavesAndPressesThroughItsAnimations) {
    CButton group(0, nullptr);
    const stBt b{0, "item", 0, 0, 100, 40, 1, 64};
    ASSERT_EQ(group.AddButton(0, &b), 0);
    group.Show(0);
    EXPECT_EQ(group.Button(0)->state, kItemAppearing);
    EXPECT_EQ(group.OnMouseMove(PackPoint(50, 20), 1), 0u);  // appearing: not yet
    Settle();
    EXPECT_EQ(group.Button(0)->state, kItemNormal);

    EXPECT_EQ(group.OnMouseMove(PackPoint(50, 20), 1), 1u);
    EXPECT_EQ(group.Button(0)->state, kItemHovered);
    Settle();
    EXPECT_EQ(group.Button(0)->state, kItemHovered);  // the hover look holds
    group.OnMouseMove(PackPoint(300, 300), 1);
    EXPECT_EQ(group.Button(0)->state, kItemLeaving);
    Settle();
    EXPECT_EQ(group.Button(0)->state, kItemNormal);

    group.OnMouseMove(PackPoint(50, 20), 1);
    uint32_t pressed = 0;
    EXPECT_EQ(group.OnClick(PackPoint(50, 20), &pressed), 64u);
    EXPECT_EQ(pressed, 1u);
    EXPECT_EQ(group.IsDecideAnimationDone(), 0u);
    Settle();
    // The press ended: done, and the hover reset, which plays the leave look once more.
    EXPECT_EQ(group.IsDecideAnimationDone(), 1u);
    EXPECT_EQ(group.Hover(), kNoButton);
    EXPECT_EQ(group.Button(0)->state, kItemLeaving);
    Settle();
    EXPECT_EQ(group.Button(0)->state, kItemNormal);
}

TEST_F(ControlAnimationTest, SliderButtonsAndChoiceEntriesComeBackToNormalAfterTheirAnimations) {
    CScrollBar slider(0);
    stSB r{};
    r.flags = kSliderBarGiven | kSliderKnobGiven;
    std::strcpy(r.bar_name, "item");
    std::strcpy(r.knob_name, "item");
    r.bar_rect = RECT{0, 0, 100, 40};
    r.knob_rect = RECT{0, 0, 10, 10};
    r.travel = 90;
    r.target_kind = kTargetMusicVolume;
    ASSERT_EQ(slider.Create(&r), 1u);
    stSCE arrow{1, kActionLineUp, "item", RECT{0, 0, 100, 40}, POINT32{300, 300}};
    ASSERT_EQ(slider.AddButton(&arrow), 1u);
    slider.Activate(1);
    Settle();
    EXPECT_EQ(slider.Button(0)->state, kItemNormal);
    uint32_t pressed = 0;
    EXPECT_EQ(slider.OnLButtonUp(PackPoint(310, 310), nullptr, &pressed), 1u);
    EXPECT_EQ(pressed, 1u);
    EXPECT_EQ(slider.IsDecideAnimationDone(), 0u);
    Settle();
    EXPECT_EQ(slider.IsDecideAnimationDone(), 1u);
    EXPECT_EQ(slider.Button(0)->state, kItemNormal);

    GraphicObject* icon = scene_.Add("item");
    CGraphicBrunch set;
    set.AddEntry(0, icon, 9);
    set.Activate(0);
    EXPECT_EQ(set.Entry(0)->state, kItemAppearing);
    Settle();
    EXPECT_EQ(set.Entry(0)->state, kItemNormal);
}

TEST_F(ControlAnimationTest, AnimationsThatEndAfterTheirControlIsGoneCallNothing) {
    // The set does not own its graphics: they outlive it with their appear animations running.
    GraphicObject* icon = scene_.Add("item");
    auto set = std::make_unique<CGraphicBrunch>();
    set->AddEntry(0, icon, 1);
    set->Activate(0);
    set.reset();
    Settle();  // the appear animation ends and calls its owner, which no longer lives
    // A slider freed while its button appears: its animations stop with it.
    auto slider = std::make_unique<CScrollBar>(0);
    stSCE arrow{1, kActionLineUp, "item", RECT{0, 0, 100, 40}, POINT32{300, 300}};
    slider->AddButton(&arrow);
    slider->Activate(1);
    GraphicObject* graphic = FindGraphicObject(slider->Button(0)->graphic);
    ASSERT_NE(testsupport::SlotOf(graphic), -1);
    slider.reset();
    EXPECT_EQ(testsupport::SlotOf(graphic), -1);
    Settle();
}

// A script's handler deletes a pressed button's graphic while its decide animation plays: the
// animation is freed with the graphic and never reports its end, so the press counts as done
// from the deletion on (a wait for the report would never end).
TEST_F(ControlAnimationTest, APressWhoseGraphicIsDeletedIsDoneThoughItsAnimationNeverEnds) {
    CButton group(0, nullptr);
    const stBt b{0, "item", 0, 0, 100, 40, 1, 64};
    ASSERT_EQ(group.AddButton(0, &b), 0);
    group.Show(0);
    Settle();
    uint32_t pressed = 0;
    group.OnMouseMove(PackPoint(50, 20), 1);
    ASSERT_EQ(group.OnClick(PackPoint(50, 20), &pressed), 64u);
    ASSERT_EQ(pressed, 1u);
    EXPECT_EQ(group.IsDecideAnimationDone(), 0u);

    DeleteObject(FindGraphicObject(group.Button(0)->graphic));
    EXPECT_EQ(group.IsDecideAnimationDone(), 1u);
    DrawFrame();
    DrawFrame();  // the graphic, and its animation with it, are freed
    Settle();
    EXPECT_EQ(group.IsDecideAnimationDone(), 1u);
}

}  // namespace
}  // namespace engine
