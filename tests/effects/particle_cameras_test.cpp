// The cameras' projection as tables: where points land through a camera looking straight
// ahead and through turned ones, which layer they go to, how the depth fades and the scale
// line go, which points are never seen, and projections whose values would divide by zero.
// Then the draw queue: distance order (equal distances in the order queued), the 1024 limit,
// the colours of the blends, and a camera hidden by its scalar and shown again by a timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "effects/particles.h"
#include "effects/timeline.h"
#include "graphics/graphic_object.h"
#include "platform/os/fake_clock.h"
#include "support/graphics_scene.h"

namespace {

using namespace engine;

constexpr float kHalfPi = 1.5707963705062866f;

// Straight ahead from the origin: focal length 100, near fade 10 .. 20, far fade 900 .. 1000,
// scale 2 at the near distance and 1 at the far one, fully opaque.
stCP StraightCamera() {
    return stCP{{0, 0, 0}, {0, 0, 0}, 10, 20, 1000, 900, 100, 1, 2, 1};
}

ParticleCamera* Make(const stCP& d, int32_t id = 1) {
    EXPECT_TRUE(SetCamera(id, &d));
    return FindCamera(id);
}

class ParticleCameras : public ::testing::Test {
protected:
    void TearDown() override {
        ClearAllParticles();
        *GetParticleGlobals() = ParticleGlobals{};
    }
};

TEST_F(ParticleCameras, AStraightCameraPlacesPointsByDepthAndFadesThemAtItsLimits) {
    // The layer point lies 500 ahead: nearer sprites are in front.
    GetParticleGlobals()->layer_point[2] = 500.0f;
    const ParticleCamera* c = Make(StraightCamera());
    ASSERT_EQ(c->layer_depth, 500.0f);
    struct Case {
        const char* what;
        float x, y, z, life;
        int32_t layer;  // -1: not seen
        float screen_x, screen_y, distance, alpha;
    } cases[] = {
        {"on the axis", 0, 0, 100, 1, 1, 400, 300, 100, 1},
        {"off the axis", 50, -30, 100, 1, 1, 450, 270, std::sqrt(13400.0f), 1},
        {"twice as far", 50, -30, 200, 1, 1, 425, 285, std::sqrt(43400.0f), 1},
        {"beyond the layer point", 0, 0, 600, 1, 0, 400, 300, 600, 1},
        {"at the layer point", 0, 0, 500, 1, 0, 400, 300, 500, 1},
        {"half its life", 0, 0, 100, 0.5f, 1, 400, 300, 100, 0.5f},
        {"half through the near fade", 0, 0, 15, 1, 1, 400, 300, 15, 0.5f},
        {"half through the far fade", 0, 0, 950, 1, 0, 400, 300, 950, 0.5f},
        {"at the near fade's end", 0, 0, 20, 1, 1, 400, 300, 20, 1},
        {"at the far fade's start", 0, 0, 900, 1, 0, 400, 300, 900, 1},
        {"at the near distance", 0, 0, 10, 1, -1, 0, 0, 0, 0},
        {"at the far distance", 0, 0, 1000, 1, -1, 0, 0, 0, 0},
        {"at the camera's depth", 30, 0, 0, 1, -1, 0, 0, 0, 0},
        {"behind the camera", 0, 0, -100, 1, -1, 0, 0, 0, 0},
        {"life used up", 0, 0, 100, 0, -1, 0, 0, 0, 0},
        // A 16-pixel sprite reaches 16 x 2 = 32 pixels from its centre.
        {"centre off the right, reaching in", 430, 0, 100, 1, 1, 830, 300, 0, 1},
        {"off the right", 440, 0, 100, 1, -1, 0, 0, 0, 0},
        {"centre off the left, reaching in", -431, 0, 100, 1, 1, -31, 300, 0, 1},
        {"off the left", -433, 0, 100, 1, -1, 0, 0, 0, 0},
        {"centre below, reaching in", 0, 330, 100, 1, 1, 400, 630, 0, 1},
        {"below", 0, 335, 100, 1, -1, 0, 0, 0, 0},
        {"above", 0, -333, 100, 1, -1, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ParticleView v{};
        ASSERT_EQ(ProjectParticle(c, k.x, k.y, k.z, k.life, 16, 16, &v), k.layer);
        if (k.layer < 0) continue;
        EXPECT_FLOAT_EQ(v.x, k.screen_x);
        EXPECT_FLOAT_EQ(v.y, k.screen_y);
        if (k.distance != 0) {
            EXPECT_FLOAT_EQ(v.distance, k.distance);
        }
        EXPECT_FLOAT_EQ(v.alpha, k.alpha);
    }

    // The scale falls along a line from 2 at the near distance to 1 at the far one.
    EXPECT_EQ(c->scale_origin, 1990.0f);
    EXPECT_FLOAT_EQ((c->scale_origin - 10) * c->scale_slope, 2.0f);
    EXPECT_FLOAT_EQ((c->scale_origin - 1000) * c->scale_slope, 1.0f);
    struct Scale {
        float z, scale;
    } scales[] = {{505, 1.5f}, {900, 1090.0f / 990.0f}, {21, 1969.0f / 990.0f}};
    for (const Scale& k : scales) {
        ParticleView v{};
        ASSERT_GE(ProjectParticle(c, 0, 0, k.z, 1, 1, 1, &v), 0);
        EXPECT_FLOAT_EQ(v.scale, k.scale) << k.z;
    }
    // A far scale of 0 takes the line to 0 at the far distance.
    stCP to_nothing = StraightCamera();
    to_nothing.far_scale = 0;
    const ParticleCamera* c0 = Make(to_nothing, 2);
    EXPECT_EQ(c0->scale_origin, 1000.0f);
    ParticleView v{};
    ASSERT_EQ(ProjectParticle(c0, 0, 0, 505, 1, 1, 1, &v), 0);
    EXPECT_FLOAT_EQ(v.scale, 1.0f);
}

TEST_F(ParticleCameras, ATurnedCameraLooksAlongItsTurnedAxis) {
    struct Case {
        const char* what;
        float rx, ry, rz;
        float x, y, z;
        int32_t layer;
        float screen_x, screen_y;
    } cases[] = {
        // Turned a quarter about y: it looks along -x, with +z to its right on the screen.
        {"about y, ahead", 0, kHalfPi, 0, -100, 0, 0, 0, 400, 300},
        {"about y, to the right", 0, kHalfPi, 0, -100, 0, 50, 0, 450, 300},
        {"about y, behind", 0, kHalfPi, 0, 100, 0, 0, -1, 0, 0},
        // A quarter about x: it looks along +y, with +z upwards on the screen.
        {"about x, ahead", kHalfPi, 0, 0, 0, 100, 0, 0, 400, 300},
        {"about x, above", kHalfPi, 0, 0, 0, 100, 40, 0, 400, 260},
        {"about x, behind", kHalfPi, 0, 0, 0, -100, 0, -1, 0, 0},
        // A quarter about z only spins the picture: +x goes down the screen.
        {"about z, right", 0, 0, kHalfPi, 50, 0, 100, 0, 400, 350},
        {"about z, down", 0, 0, kHalfPi, 0, 50, 100, 0, 350, 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        stCP d = StraightCamera();
        d.rotation[0] = k.rx, d.rotation[1] = k.ry, d.rotation[2] = k.rz;
        const ParticleCamera* c = Make(d);
        ParticleView v{};
        ASSERT_EQ(ProjectParticle(c, k.x, k.y, k.z, 1, 1, 1, &v), k.layer);
        if (k.layer < 0) continue;
        EXPECT_NEAR(v.x, k.screen_x, 1e-3f);
        EXPECT_NEAR(v.y, k.screen_y, 1e-3f);
        EXPECT_NEAR(v.distance, std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z), 1e-3f);
    }

    // The layer depth is measured along the matrix's last row (m6, m7, m8), which for a turn
    // about x is not the direction the camera looks in: with the layer point 500 up the
    // screen's y axis, the layer depth is 500 though the point lies at depth 0.
    GetParticleGlobals()->layer_point[1] = -500.0f;
    stCP d = StraightCamera();
    d.rotation[0] = kHalfPi;
    const ParticleCamera* c = Make(d);
    EXPECT_NEAR(c->layer_depth, 500.0f, 1e-3f);
    // Moving the camera measures it again.
    MoveCamera(1, false, 0, -100, 0);
    EXPECT_NEAR(c->layer_depth, 400.0f, 1e-3f);
}

TEST_F(ParticleCameras, ProjectionsThatWouldDivideByZeroStillGiveNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        stCP camera;
        float z;      // of a point on the axis
        float scale;  // its sprite's scale (NaN: not checked)
        float alpha;  // 0: not seen
    } cases[] = {
        // Equal scales at both ends: that scale everywhere.
        {"equal scales", {{0, 0, 0}, {0, 0, 0}, 10, 20, 1000, 900, 100, 3, 3, 1}, 500, 3, 1},
        // The line's origin at the near distance: the near scale everywhere.
        {"origin at the near distance",
         {{0, 0, 0}, {0, 0, 0}, 10, 20, 10, 5, 100, 0, 2, 1},
         8,
         2,
         0},
        // A near fade of no width is a step at its edge...
        {"near fade of no width, beyond",
         {{0, 0, 0}, {0, 0, 0}, 10, 10, 1000, 900, 100, 1, 2, 1},
         11,
         nan,
         1},
        {"near fade of no width, at it",
         {{0, 0, 0}, {0, 0, 0}, 10, 10, 1000, 900, 100, 1, 2, 1},
         10,
         nan,
         0},
        // ...and so is a far one.
        {"far fade of no width, before",
         {{0, 0, 0}, {0, 0, 0}, 10, 20, 1000, 1000, 100, 1, 2, 1},
         999,
         nan,
         1},
        {"far fade of no width, at it",
         {{0, 0, 0}, {0, 0, 0}, 10, 20, 1000, 1000, 100, 1, 2, 1},
         1000,
         nan,
         0},
        // Values that are no numbers, or infinite, show nothing and break nothing.
        {"position not a number",
         {{nan, 0, 0}, {0, 0, 0}, 10, 20, 1000, 900, 100, 1, 2, 1},
         500,
         nan,
         0},
        {"turn not a number",
         {{0, 0, 0}, {0, nan, 0}, 10, 20, 1000, 900, 100, 1, 2, 1},
         500,
         nan,
         0},
        {"infinite focal length",
         {{0, 0, 0}, {0, 0, 0}, 10, 20, 1000, 900, inf, 1, 2, 1},
         500,
         nan,
         0},
        {"infinite scalar",
         {{0, 0, 0}, {0, 0, 0}, 10, 20, 1000, 900, 100, 1, 2, inf},
         500,
         nan,
         inf},
        {"scalar not a number",
         {{0, 0, 0}, {0, 0, 0}, 10, 20, 1000, 900, 100, 1, 2, nan},
         500,
         nan,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ParticleCamera* c = Make(k.camera);
        ParticleView v{};
        const int32_t layer = ProjectParticle(c, 0, 0, k.z, 1, 16, 16, &v);
        if (k.alpha == 0) {
            EXPECT_EQ(layer, -1);
        } else {
            ASSERT_GE(layer, 0);
            EXPECT_EQ(v.alpha, k.alpha);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.distance));
            if (!std::isnan(k.scale)) {
                EXPECT_FLOAT_EQ(v.scale, k.scale);
            }
            EXPECT_TRUE(std::isfinite(v.scale));
            // However large the alpha, the colour keeps to its byte.
            EXPECT_EQ(ParticleSpriteColour(v.alpha, 5), 0xFFFFFFFFu);
        }
        if (!std::isnan(k.scale)) {
            EXPECT_EQ(c->flat_scale, 1);
        }
    }
}

TEST_F(ParticleCameras, SpritesAreColouredByTheirBlendAndAlpha) {
    struct Case {
        float alpha;
        uint32_t blend;
        uint32_t colour;
    } cases[] = {
        {0.5f, 0, 0x7FFFFFFFu},
        {0.5f, 5, 0x7F7F7F7Fu},
        {1.0f, 0, 0xFFFFFFFFu},
        {1.0f, 2, 0xFFFFFFFFu},
        {0.1f, 1, 0x19191919u},
        {0.002f, 0, 0x00FFFFFFu},
        // A scalar above 1 gives an alpha above 1: held to one byte, not spilled over.
        {1.5f, 0, 0xFFFFFFFFu},
        {3.0f, 5, 0xFFFFFFFFu},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ParticleSpriteColour(k.alpha, k.blend), k.colour) << k.alpha << " " << k.blend;
    }
}

// An emitter of the queue tests: not in the list, with a sprite object that only lends its
// size and blend.
struct LoneEmitter {
    LoneEmitter(uint32_t blend, float size) {
        sprite->blend = blend;
        emitter->sprite = sprite.get();
        emitter->sprite_width = emitter->sprite_height = size;
    }
    std::unique_ptr<GraphicObject> sprite = std::make_unique<GraphicObject>();
    std::unique_ptr<ParticleEmitter> emitter = std::make_unique<ParticleEmitter>();
};

TEST_F(ParticleCameras, TheQueueKeepsTheNearestFirstAndEqualDistancesInTheOrderQueued) {
    LoneEmitter a(0, 10), b(5, 20);
    ResetParticleDrawQueue();
    struct Queued {
        const LoneEmitter& e;
        float distance;
        float x;
    } queued[] = {{a, 300, 1}, {b, 100, 2}, {a, 200, 3}, {b, 300, 4}, {a, 100, 5}, {b, 50, 6}};
    for (const Queued& q : queued) {
        QueueParticleSprite(q.e.emitter.get(), q.distance > 150 ? 0 : 1,
                            ParticleView{q.x, 10, q.distance, 1, 0.5f});
    }
    ASSERT_EQ(g_nParticleSprites, 6);
    const float order[] = {6, 2, 5, 3, 1, 4};
    for (int i = 0; i < 6; ++i) {
        const ParticleSprite& s = g_aParticleSprites[i];
        const bool of_a = s.sprite == a.sprite.get();
        // The sprite's size times the scale, about its point.
        const float half = (of_a ? 10.0f : 20.0f) / 2.0f;
        EXPECT_EQ(s.left + half, order[i]) << i;
        EXPECT_EQ(s.right - s.left, 2 * half);
        EXPECT_EQ(s.top, 10 - half);
        EXPECT_EQ(s.bottom, 10 + half);
        EXPECT_EQ(s.colour, of_a ? 0x7FFFFFFFu : 0x7F7F7F7Fu);
        EXPECT_EQ(s.layer, s.distance > 150 ? 0 : 1);
    }

    // Past 1024 sprites a frame the rest are dropped, however near.
    for (int i = 6; i < 1100; ++i) {
        QueueParticleSprite(a.emitter.get(), 0, ParticleView{float(i), 0, 1000, 1, 1});
    }
    EXPECT_EQ(g_nParticleSprites, kParticleSpriteSlots);
    QueueParticleSprite(a.emitter.get(), 0, ParticleView{-1, 0, 1, 1, 1});
    EXPECT_EQ(g_aParticleSprites[0].distance, 50.0f);
    EXPECT_EQ(g_aParticleSprites[kParticleSpriteSlots - 1].left, 1023 - 5.0f);
}

// A camera's sprites are put into the queue together, then into order: the same queue, field
// by field, as queuing each particle it sees in turn makes, with many equal distances (mirrored
// points), a queue already holding another camera's sprites, emitters without a sprite, dead
// particles, and more sprites than the queue holds.
TEST_F(ParticleCameras, ACamerasSpritesQueueAsQueuingEachInTurnWould) {
    GetParticleGlobals()->layer_point[2] = 500.0f;
    stCP turned = StraightCamera();
    turned.rotation[1] = 0.25f;
    const ParticleCamera* cameras[] = {Make(StraightCamera(), 1), Make(turned, 2)};
    LoneEmitter a(0, 10), b(5, 20), none(0, 8);
    none.emitter->sprite = nullptr;
    a.emitter->next = none.emitter.get();
    none.emitter->next = b.emitter.get();
    std::mt19937 rng(20261216);
    for (int round = 0; round < 40; ++round) {
        for (LoneEmitter* e : {&a, &b, &none}) {
            e->emitter->released = int32_t(rng() % (kParticlesPerEmitter + 1));
            for (Particle& p : e->emitter->particles) {
                p.alive = rng() % 8 != 0;
                p.x = float(int32_t(rng() % 9) - 4) * 40.0f;
                p.y = float(int32_t(rng() % 7) - 3) * 30.0f;
                p.z = 100.0f + float(rng() % 12) * 70.0f;
                p.life = rng() % 3 == 0 ? 0.5f : 1.0f;
            }
        }
        g_pEmitterList = a.emitter.get();
        ResetParticleDrawQueue();
        for (const ParticleCamera* c : cameras) {
            for (const ParticleEmitter* e = g_pEmitterList; e; e = e->next) {
                for (int32_t i = 0; i < e->released; ++i) {
                    const Particle& p = e->particles[i];
                    ParticleView view;
                    const int32_t layer =
                        p.alive ? ProjectParticle(c, p.x, p.y, p.z, p.life, e->sprite_width,
                                                  e->sprite_height, &view)
                                : -1;
                    if (layer >= 0) QueueParticleSprite(e, uint8_t(layer), view);
                }
            }
        }
        const std::vector<ParticleSprite> expected(g_aParticleSprites,
                                                   g_aParticleSprites + g_nParticleSprites);
        ResetParticleDrawQueue();
        for (const ParticleCamera* c : cameras) QueueCameraSprites(c);
        g_pEmitterList = nullptr;
        ASSERT_EQ(g_nParticleSprites, int32_t(expected.size())) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i) {
            const ParticleSprite &want = expected[i], &got = g_aParticleSprites[i];
            ASSERT_TRUE(got.sprite == want.sprite && got.layer == want.layer &&
                        got.left == want.left && got.top == want.top && got.right == want.right &&
                        got.bottom == want.bottom && got.distance == want.distance &&
                        got.colour == want.colour)
                << "round " << round << ", sprite " << i;
        }
    }
}

TEST_F(ParticleCameras, ACameraHiddenByItsScalarIsShownAgainByATimelineStep) {
    platform::ScopedFakeClock clock{1000};
    testsupport::SoftGraphics graphics;
    graphics.WriteImage("spark.epa", 16, 16, 0xFFFFFFFFu);
    ASSERT_TRUE(graphics.Start());
    InstallParticleHooks();
    stFPOP d{};
    std::snprintf(d.name, sizeof(d.name), "spark");
    d.maximum = 50;
    d.centre[2] = 200;
    d.spread[0] = d.spread[1] = 200;
    ASSERT_TRUE(SetEmitter(1, &d));
    stCP hidden = StraightCamera();
    hidden.scalar = 0;
    ParticleCamera* c = Make(hidden, 4);
    StartParticles();
    for (int i = 0; i < 10; ++i) UpdateParticles();
    EXPECT_FALSE(IsCameraVisible(c));
    EXPECT_EQ(g_nParticleSprites, 0);

    // A timeline raises the scalar by 255 / 255 over 100 ms; halfway through, the particles
    // are seen at half their alpha.
    AnimManager timeline;
    ASSERT_EQ(timeline.AddCameraScalar(0, 4, 255, 0, 0, false), 1u);
    EXPECT_EQ(timeline.AddCameraScalar(0, 5, 255, 0, 0, false), 0u) << "no camera 5";
    timeline.Start(1000, 1100);
    timeline.Tick(1050);
    EXPECT_FLOAT_EQ(c->scalar, 0.5f);
    UpdateParticles();
    ASSERT_EQ(g_nParticleSprites, 10 + 1);
    for (int i = 0; i < g_nParticleSprites; ++i) {
        EXPECT_EQ(g_aParticleSprites[i].colour, 0x7FFFFFFFu) << i;
    }
    EXPECT_EQ(timeline.Tick(1100), 1u);
    EXPECT_FLOAT_EQ(c->scalar, 1.0f);

    // Camera moves and turns by timeline add to where the camera stands.
    AnimManager moves;
    moves.AddCameraMove(0, 4, 10, -20, 30, 0, 0, false);
    moves.AddCameraRotate(1, 4, 900, 0, 0, 0, 0, false);
    moves.Start(2000, 2100);
    moves.Tick(2100);
    EXPECT_FLOAT_EQ(c->position[0], 10);
    EXPECT_FLOAT_EQ(c->position[1], -20);
    EXPECT_FLOAT_EQ(c->position[2], 30);
    EXPECT_FLOAT_EQ(c->rotation[0], kHalfPi);
    ClearAllParticles();
}

}  // namespace
