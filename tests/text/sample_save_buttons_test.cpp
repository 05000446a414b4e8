// The sample game's Save and Load buttons with the real animation slots: each appears, becomes
// normal and can be hovered, left and decided through its program, whose press ends at once.
#include <gtest/gtest.h>

#include "graphics/graphics_system.h"
#include "support/anime_scene.h"
#include "support/sample_game_saves.h"
#include "text/button_group.h"
#include "text/control_calls.h"

namespace engine {
namespace {

TEST(SampleSaveButtons, AppearHoverLeaveAndPress) {
    testsupport::AnimeScene scene;
    scene.Define("button", testsupport::SampleSaveButtonProgram(), 80, 28);
    ASSERT_TRUE(scene.Start());
    ResetControlCalls();
    InstallControlOwnerCalls();

    {
        CButton group(0, nullptr);
        const stBt b{0, "button", 0, 0, 80, 28, 1, 0x1234};
        ASSERT_EQ(group.AddButton(0, &b), 0);
        group.Show(1);
        scene.Frames(4);
        EXPECT_EQ(group.Button(0)->state, kItemNormal);
        EXPECT_EQ(group.OnMouseMove(PackPoint(40, 14), 1), 1u);
        scene.Frames(6);
        EXPECT_EQ(group.Button(0)->state, kItemHovered);
        group.OnMouseMove(PackPoint(300, 300), 1);
        scene.Frames(4);
        EXPECT_EQ(group.Button(0)->state, kItemNormal);
        uint32_t pressed = 0;
        EXPECT_EQ(group.OnClick(PackPoint(40, 14), &pressed), 0x1234u);
        EXPECT_EQ(pressed, 1u);
        scene.Frames(8, 50);
        EXPECT_EQ(group.IsDecideAnimationDone(), 1u);
        scene.Frames(8, 50);
        EXPECT_EQ(group.Button(0)->state, kItemNormal);
    }
    ResetControlCalls();
    ShutdownGraphics();
}

}  // namespace
}  // namespace engine
