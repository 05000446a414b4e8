// The particles in the frames of the two renderers: on the Direct3D renderer a particle is its
// sprite's picture, scaled, in the back layer (over the objects of priority below 4) or the
// front layer (over those below 8); sprites of one emitter that lie next to each other in the
// queue share one texture and blend change; a running system keeps the frames coming, and one
// cleared has its frame drawn once more and then rests. A redefinition while sprites are queued
// leaves nothing of the old sprite to draw. The software renderer neither moves nor draws the
// particles.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "effects/particles.h"
#include "effects/weather.h"
#include "graphics/d3d_frame.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphics_hooks.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/still_frame.h"
#include "platform/d3d/device.h"
#include "support/d3d_graphics.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;
using platform::d3d::DeviceCall;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// A sprite that stays where it starts: no fall, no drift, no scatter; a box of no size at the
// given point.
stFPOP StillSprite(const char* name, float x, float y, float z, int32_t maximum = 1) {
    stFPOP d{};
    std::snprintf(d.name, sizeof(d.name), "%s", name);
    d.maximum = maximum;
    d.centre[0] = x, d.centre[1] = y, d.centre[2] = z;
    return d;
}

// Straight ahead from the origin with focal length 100 and scale 1 at every distance; the
// layer point 150 ahead splits the layers.
stCP Camera() {
    return stCP{{0, 0, 0}, {0, 0, 0}, 1, 2, 10000, 9000, 100, 1, 1, 1};
}

class ParticleDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // A sprite's quad shows its whole tile texture: pictures of a tile's size.
        graphics_.WriteImage("red.epa", 32, 32, kRed);
        graphics_.WriteImage("blue.epa", 32, 32, kBlue);
        ASSERT_TRUE(graphics_.Start());
        InstallWeatherHooks();
        InstallParticleHooks();
        GetParticleGlobals()->layer_point[2] = 150.0f;
        const stCP c = Camera();
        ASSERT_TRUE(SetCamera(1, &c));
    }
    void TearDown() override {
        g_pD3DDevice->SetCallLogForTesting(nullptr);
        ClearAllWeather();
        ClearAllParticles();
        *GetParticleGlobals() = ParticleGlobals{};
    }

    // A frame that moves everything, and one that only draws the scene as it stands.
    void Update() { RenderD3DFrame(true, true, false); }
    void Compose() { RenderD3DFrame(false, true, false); }

    uint32_t Rgb(int x, int y) const { return graphics_.Pixel(x, y) & 0xFFFFFFu; }

    std::vector<DeviceCall> CallsOf(void (*frame)()) {
        std::vector<DeviceCall> log;
        g_pD3DDevice->SetCallLogForTesting(&log);
        frame();
        g_pD3DDevice->SetCallLogForTesting(nullptr);
        return log;
    }

    testsupport::D3DGraphics graphics_;
};

TEST_F(ParticleDraw, ASpriteIsDrawnInItsLayerBetweenThePriorityBands) {
    // At depth 100 the red sprite lies before the layer point (front), at depth 200 the blue
    // one behind it (back): both land 32 pixels square about their projected points.
    const stFPOP red = StillSprite("red", -100, 0, 100), blue = StillSprite("blue", 200, 0, 200);
    ASSERT_TRUE(SetEmitter(1, &red));
    ASSERT_TRUE(SetEmitter(2, &blue));
    StartParticles();
    Update();
    ASSERT_EQ(g_nParticleSprites, 2);
    EXPECT_EQ(g_aParticleSprites[0].layer, 1);
    EXPECT_EQ(g_aParticleSprites[1].layer, 0);
    for (int y = 284; y < 316; ++y) {
        EXPECT_EQ(Rgb(300, y), kRed & 0xFFFFFFu) << y;
        EXPECT_EQ(Rgb(500, y), kBlue & 0xFFFFFFu) << y;
    }
    EXPECT_EQ(Rgb(283, 300), 0u);
    EXPECT_EQ(Rgb(316, 300), 0u);

    struct Case {
        int32_t priority;
        bool red_hidden, blue_hidden;
    } cases[] = {{3, false, false}, {4, false, true}, {7, false, true}, {8, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        const uint32_t id = AddColorObject(0, kGreen, c.priority, 0);
        Compose();
        EXPECT_EQ(Rgb(300, 300) == (kGreen & 0xFFFFFFu), c.red_hidden);
        EXPECT_EQ(Rgb(500, 300) == (kGreen & 0xFFFFFFu), c.blue_hidden);
        DeleteObject(FindGraphicObject(id));
    }
}

TEST_F(ParticleDraw, SpritesOfOneEmitterNextToEachOtherShareOneStateChange) {
    // Three red at depth 100, two blue at 110, one red of another emitter at 120: three runs
    // in the queue's order, so three texture changes for six quads.
    // Each emitter releases one particle a frame, all of them at its box's point.
    const stFPOP red = StillSprite("red", 0, 0, 100, 3), blue = StillSprite("blue", 0, 0, 110, 2),
                 far_red = StillSprite("red", 0, 0, 120, 1);
    ASSERT_TRUE(SetEmitter(1, &red));
    ASSERT_TRUE(SetEmitter(2, &blue));
    ASSERT_TRUE(SetEmitter(3, &far_red));
    StartParticles();
    for (int i = 0; i < 3; ++i) UpdateParticles();
    ASSERT_EQ(g_nParticleSprites, 6);
    std::vector<DeviceCall> log;
    g_pD3DDevice->SetCallLogForTesting(&log);
    g_pD3DDevice->BeginScene();
    DrawParticles(1);
    g_pD3DDevice->EndScene();
    g_pD3DDevice->SetCallLogForTesting(nullptr);
    int textures = 0, draws = 0;
    for (const DeviceCall& c : log) {
        textures += c.kind == DeviceCall::Kind::SetTexture && c.value != 0;
        draws += c.kind == DeviceCall::Kind::Draw;
    }
    EXPECT_EQ(draws, 6);
    EXPECT_EQ(textures, 3);
}

TEST_F(ParticleDraw, ARedefinitionLeavesNothingOfTheOldSpriteToDraw) {
    const stFPOP red = StillSprite("red", 0, 0, 100, 10);
    ASSERT_TRUE(SetEmitter(1, &red));
    StartParticles();
    for (int i = 0; i < 5; ++i) Update();
    ASSERT_EQ(g_nParticleSprites, 5);
    // The old sprite is destroyed at once; frames that do not update (a transition's capture,
    // a paused game) draw the queue as it stands, so its sprites leave it.
    const stFPOP blue = StillSprite("blue", 0, 0, 100, 10);
    ASSERT_TRUE(SetEmitter(1, &blue));
    EXPECT_EQ(g_nParticleSprites, 0);
    Compose();
    EXPECT_EQ(Rgb(400, 300), 0u);
    // Started again, it shows its new sprite.
    StartParticles();
    Update();
    EXPECT_EQ(Rgb(400, 300), kBlue & 0xFFFFFFu);
}

TEST_F(ParticleDraw, ARunningSystemKeepsTheFramesComingAndAClearedOneRests) {
    const stFPOP red = StillSprite("red", 0, 0, 100, 100);
    ASSERT_TRUE(SetEmitter(1, &red));
    StartParticles();
    for (int frame = 0; frame < 3; ++frame) DrawFrame();
    EXPECT_EQ(g_pEmitterList->released, 3) << "each drawn frame ticked the emitter";
    EXPECT_TRUE(Hooks().particles_moving());
    EXPECT_EQ(Rgb(400, 300), kRed & 0xFFFFFFu);

    ClearParticles();
    DrawFrame();  // once more, without the particles
    EXPECT_EQ(Rgb(400, 300), 0u);
    EXPECT_TRUE(CallsOf([] { DrawFrame(); }).empty()) << "the still frame is kept";

    // A system without a camera moves nothing either.
    ASSERT_TRUE(SetEmitter(1, &red));
    StartParticles();
    DrawFrame();
    EXPECT_EQ(g_pEmitterList->released, 0) << "no camera: nothing is ticked";
    EXPECT_TRUE(CallsOf([] { DrawFrame(); }).empty());
}

TEST(ParticleSoftware, TheSoftwareRendererNeitherMovesNorDrawsTheParticles) {
    testsupport::SoftGraphics graphics;
    graphics.WriteImage("red.epa", 16, 16, kRed);
    ASSERT_TRUE(graphics.Start());
    InstallWeatherHooks();
    InstallParticleHooks();
    const stFPOP red = StillSprite("red", 0, 0, 100, 100);
    ASSERT_TRUE(SetEmitter(1, &red));
    const stCP c = Camera();
    ASSERT_TRUE(SetCamera(1, &c));
    StartParticles();
    for (int frame = 0; frame < 5; ++frame) DrawFrame();
    EXPECT_EQ(g_pEmitterList->released, 0);
    EXPECT_EQ(g_nParticleSprites, 0);
    EXPECT_EQ(graphics.Pixel(400, 300) & 0xFFFFFFu, 0u);
    // Nothing of them moves, so the software renderer's frames may rest.
    Hooks().particles_moving();
    EXPECT_FALSE(Hooks().particles_moving());
    ClearAllParticles();
}

}  // namespace
