// The sample game's animated sprite, shown by the sprite command's call and advanced by each
// renderer's frames through the graphics core's frame hook.
#include <gtest/gtest.h>

#include "effects/anime_graphics_hooks.h"
#include "effects/anime_slots.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/fake_clock.h"
#include "support/d3d_graphics.h"
#include "support/graphics_scene.h"
#include "support/sample_game_anime.h"

namespace {

using namespace engine;
using namespace testsupport;

// The leftmost column of a row of the frame that the star's yellow covers.
template <typename Graphics>
int StarLeftEdge(const Graphics& graphics, int row) {
    for (int x = 0; x < 800; ++x) {
        if (((graphics.Pixel(x, row) >> 16) & 0xFF) >= 0x80) return x;
    }
    return -1;
}

// Shows the star and draws frames: it moves, then its program runs through and it rests where
// it began, and the renderer keeps its still frame.
template <typename Graphics>
void PlayTheStar(Graphics& graphics, platform::FakeClock& clock) {
    ASSERT_EQ(AddObjectRel(kSampleAnimeSprite, 3, kSampleAnimeId, 0), uint32_t(kSampleAnimeId));
    GraphicObject* star = Object(kSampleAnimeId);
    EXPECT_EQ(star->anim_kind, 1u);
    const int row = kSampleAnimeY + 32;  // through the star's middle, whose tip is 8 pixels in

    DrawFrame();  // the program starts its move
    EXPECT_EQ(StarLeftEdge(graphics, row), kSampleAnimeX + 8);
    clock.Advance(kSampleAnimeMoveMs / 2);
    DrawFrame();
    EXPECT_EQ(StarLeftEdge(graphics, row), kSampleAnimeX + 8 + kSampleAnimeMoveX / 2);
    clock.Advance(kSampleAnimeMoveMs);
    DrawFrame();  // the move's final step
    float x = 0, y = 0;
    GetObjectPosition(star, &x, nullptr);
    EXPECT_EQ(x, kSampleAnimeX + kSampleAnimeMoveX);

    for (int frame = 0; frame < 200; ++frame) {
        clock.Advance(33);
        DrawFrame();
    }
    EXPECT_EQ(g_AnimSlots[0].object, star);
    EXPECT_EQ(g_AnimSlots[0].state, uint32_t(kSlotEnded));
    GetObjectPosition(star, &x, &y);
    EXPECT_EQ(x, kSampleAnimeX);
    EXPECT_EQ(y, kSampleAnimeY);
    EXPECT_EQ(GetObjectAlpha(star), 255);
    EXPECT_EQ(GetObjectZoomX(star), 100);
    EXPECT_EQ(StarLeftEdge(graphics, row), kSampleAnimeX + 8);
    // An ended program has no more work: still frames may be kept.
    EXPECT_FALSE(Hooks().animations_moving());
    ShutdownGraphics();
    EXPECT_EQ(IsAnimationRunning(-1), 0u);
}

TEST(SampleAnimation, PlaysInTheSoftwareFrames) {
    platform::ScopedFakeClock clock(0xFFFFFF00u);
    SoftGraphics graphics;
    WriteSampleAnimation(graphics.ProgramFolder());
    InstallAnimationHooks();
    ASSERT_TRUE(graphics.Start());
    PlayTheStar(graphics, *clock);
}

TEST(SampleAnimation, PlaysInTheDirect3DFrames) {
    D3DGraphics graphics;
    WriteSampleAnimation(graphics.ProgramFolder());
    InstallAnimationHooks();
    ASSERT_TRUE(graphics.Start());
    PlayTheStar(graphics, *graphics.host.clock);
}

}  // namespace
