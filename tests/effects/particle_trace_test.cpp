// One particle followed frame by frame through the Direct3D frame's particle update, from a
// known generator state and a fixed clock: its fall, its scatter and drift, the wind drawn
// afresh, its fading below the world and its new start, and the sprite it puts in the draw
// queue through one camera. The expected values were worked out outside the engine, in single
// precision, from the generator's numbers in the order the particles draw them (the start
// places all 1024 particles of the emitter, four numbers each, before the first frame): a
// changed draw order, a missing or extra draw, a double-precision step or a changed
// projection moves every value after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "common/shared_helpers.h"
#include "effects/particles.h"
#include "platform/os/arith.h"
#include "support/d3d_graphics.h"

namespace {

using namespace engine;

struct TraceFrame {
    int frame;
    float x, y, z, life;
    // The queued sprite; a colour of 0 means nothing was queued.
    float left, top, right, bottom;
    uint32_t colour;
};

class ParticleTrace : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("spark.epa", 16, 16, 0xFFFFFFFFu);
        ASSERT_TRUE(graphics_.Start());
        graphics_.host.clock->Set(0xFFFFFF00u);
        platform::CrtRandReset();
        ResetRandomCounter();
    }
    void TearDown() override {
        ClearAllParticles();
        *GetParticleGlobals() = ParticleGlobals{};
    }

    testsupport::D3DGraphics graphics_;
};

TEST_F(ParticleTrace, AParticleFallsFadesBelowTheWorldAndStartsAgainInItsBox) {
    ParticleGlobals& g = *GetParticleGlobals();
    g = ParticleGlobals{{1.0f, 0.0f, 0.5f}, {-1.0f, 0.0f, -0.5f}, {0.0f, 0.0f, 0.0f}};
    // One particle in play, from a box about (0, 500, 200).
    stFPOP d{};
    std::snprintf(d.name, sizeof(d.name), "spark");
    d.maximum = 1;
    d.centre[0] = 0.0f, d.centre[1] = 500.0f, d.centre[2] = 200.0f;
    d.spread[0] = 100.0f, d.spread[1] = 50.0f, d.spread[2] = 40.0f;
    d.fall_rate = 0.1f;
    d.fall_speed = 8.0f;
    d.drift_weight = 0.5f;
    d.scatter = 0.2f;
    ASSERT_TRUE(SetEmitter(1, &d));
    // Straight on from 300 before the box: depth = z + 300; the layer point lies at depth 300,
    // so the particle is in the back layer.
    const stCP c{{0.0f, 300.0f, -300.0f},
                 {0.0f, 0.0f, 0.0f},
                 10.0f,
                 100.0f,
                 2000.0f,
                 1500.0f,
                 400.0f,
                 0.5f,
                 1.5f,
                 1.0f};
    ASSERT_TRUE(SetCamera(1, &c));
    StartParticles();
    const Particle& p = g_pEmitterList->particles[0];
    EXPECT_EQ(p.x, -49.8748779296875f);
    EXPECT_EQ(p.y, 503.17840576171875f);
    EXPECT_EQ(p.z, 187.73193359375f);
    EXPECT_EQ(p.drift_weight, 0.65435791015625f);
    EXPECT_EQ(g_pCameraList->layer_depth, 300.0f);
    EXPECT_EQ(g_pCameraList->scale_origin, 2995.0f);

    const std::vector<TraceFrame> expected = {
        {1, -49.8748779296875f, 503.17840576171875f, 187.73193359375f, 1.0f, 349.1897888183594f,
         456.7245178222656f, 369.0032043457031f, 476.5379333496094f, 0xFFFFFFFFu},
        {2, -49.96139907836914f, 503.858642578125f, 187.60177612304688f, 1.0f, 349.1084899902344f,
         457.3276062011719f, 368.9206848144531f, 477.1398010253906f, 0xFFFFFFFFu},
        {17, -58.344486236572266f, 591.0311279296875f, 187.04820251464844f, 1.0f, 342.3359375f,
         529.26904296875f, 361.8304443359375f, 548.7635498046875f, 0xFFFFFFFFu},
        // Below the world: a tenth of its life goes each frame, and its alpha with it.
        {18, -58.73320007324219f, 600.769287109375f, 185.8185577392578f, 0.8999999761581421f,
         341.9107971191406f, 537.9081420898438f, 361.3729553222656f, 557.3703002929688f,
         0xE5FFFFFFu},
        {22, -60.121063232421875f, 640.1275634765625f, 189.67466735839844f, 0.49999991059303284f,
         341.25775146484375f, 568.2083740234375f, 360.52020263671875f, 587.4708251953125f,
         0x7FFFFFFFu},
        {26, -63.999046325683594f, 682.6116333007812f, 188.5280303955078f, 0.09999992698431015f,
         338.0660400390625f, 603.7446899414062f, 357.130859375f, 622.8095092773438f, 0x19FFFFFFu},
        // Its life used up (just below 0 in single precision), it is not drawn...
        {27, -64.25776672363281f, 693.8329467773438f, 189.45870971679688f, -7.450580596923828e-08f,
         0, 0, 0, 0, 0},
        // ...and on the eleventh frame below the world it starts again, at rest, in its box.
        {28, 32.91015625f, 517.9229736328125f, 198.621826171875f, 1.0f, 416.5522766113281f,
         464.9716491699219f, 436.2494812011719f, 484.6688537597656f, 0xFFFFFFFFu},
        {29, 32.91015625f, 517.9229736328125f, 198.621826171875f, 1.0f, 416.5522766113281f,
         464.9716491699219f, 436.2494812011719f, 484.6688537597656f, 0xFFFFFFFFu},
        {60, 11.859522819519043f, 507.3126525878906f, 186.20045471191406f, 1.0f, 399.8420715332031f,
         460.6425476074219f, 419.6717224121094f, 480.4721984863281f, 0xFFFFFFFFu},
    };
    int frame = 0;
    for (const TraceFrame& e : expected) {
        while (frame < e.frame) {
            UpdateParticles();
            ++frame;
            // The wind of the first frame blows for 28 frames; the 29th draws a new one.
            if (frame == 1) {
                EXPECT_EQ(g_ParticleWind.timer, 27);
            }
            if (frame == 28) {
                EXPECT_EQ(g_ParticleWind.x, -0.9598388671875f);
            }
            if (frame == 29) {
                EXPECT_EQ(g_ParticleWind.x, -0.7034912109375f);
                EXPECT_EQ(g_ParticleWind.y, 0.0f);
                EXPECT_EQ(g_ParticleWind.z, 0.405029296875f);
                EXPECT_EQ(g_ParticleWind.timer, 29);
            }
        }
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(p.x, e.x);
        EXPECT_EQ(p.y, e.y);
        EXPECT_EQ(p.z, e.z);
        EXPECT_EQ(p.life, e.life);
        if (e.colour == 0) {
            EXPECT_EQ(g_nParticleSprites, 0);
            continue;
        }
        ASSERT_EQ(g_nParticleSprites, 1);
        const ParticleSprite& s = g_aParticleSprites[0];
        EXPECT_EQ(s.layer, 0);
        EXPECT_EQ(s.left, e.left);
        EXPECT_EQ(s.top, e.top);
        EXPECT_EQ(s.right, e.right);
        EXPECT_EQ(s.bottom, e.bottom);
        EXPECT_EQ(s.colour, e.colour);
    }
    EXPECT_EQ(g_pEmitterList->released, 1);
    EXPECT_EQ(g_pEmitterList->particles[1].alive, 0) << "the maximum is 1";
}

}  // namespace
