// The emitters' rules, frame by frame without drawing (graphics are down, so no emitter has a
// sprite; they move all the same): one more particle a frame up to the maximum (never more than
// the 1024 that exist), a redefinition that stops the emitter, scatter 0 that leaves the
// particles falling straight, the wind drawn every 10 to 99 frames within its range, the
// pre-run, one emitter per id, and no more emitters and cameras than the system holds.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/shared_helpers.h"
#include "effects/particles.h"
#include "platform/os/arith.h"
#include "platform/os/fake_clock.h"

namespace {

using namespace engine;

stFPOP Definition(int32_t maximum, float scatter = 0.0f) {
    stFPOP d{};
    std::snprintf(d.name, sizeof(d.name), "spark");
    d.maximum = maximum;
    d.centre[1] = 300.0f;
    d.spread[0] = d.spread[1] = d.spread[2] = 100.0f;
    d.fall_rate = 0.1f;
    d.fall_speed = 10.0f;
    d.drift_weight = 1.0f;
    d.scatter = scatter;
    return d;
}

int32_t AliveCount(const ParticleEmitter& e) {
    int32_t n = 0;
    for (const Particle& p : e.particles) n += p.alive;
    return n;
}

class ParticleEmitters : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CrtRandReset();
        ResetRandomCounter();
    }
    void TearDown() override {
        ClearAllParticles();
        *GetParticleGlobals() = ParticleGlobals{};
    }

    // A started emitter of id 1, alone.
    ParticleEmitter& Started(const stFPOP& d) {
        EXPECT_FALSE(SetEmitter(1, &d)) << "no sprite without graphics";
        StartParticles();
        return *g_pEmitterList;
    }

    platform::ScopedFakeClock clock_{0xFFFFFF00u};
};

TEST_F(ParticleEmitters, OneParticleIsReleasedAFrameUpToTheMaximumOfTheOnesThatExist) {
    struct Case {
        int32_t maximum;
        int frames;
        int32_t released;
    } cases[] = {
        {100, 1, 1},
        {100, 99, 99},
        {100, 100, 100},
        {100, 150, 100},
        // Only 1024 particles exist: a larger maximum acts as 1024; none releases nothing.
        {5000, 1100, 1024},
        {0, 10, 0},
        {-7, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        ParticleEmitter& e = Started(Definition(c.maximum));
        for (int i = 0; i < c.frames; ++i) TickEmitter(&e);
        EXPECT_EQ(e.released, c.released);
        EXPECT_EQ(AliveCount(e), c.released);
        ClearAllParticles();
    }
}

TEST_F(ParticleEmitters, ARedefinitionStopsTheEmitterUntilTheNextStart) {
    ParticleEmitter& e = Started(Definition(100));
    for (int i = 0; i < 50; ++i) TickEmitter(&e);
    ASSERT_EQ(e.released, 50);

    // A smaller maximum for the same id: the same emitter, stopped, every particle dead.
    const stFPOP smaller = Definition(20);
    EXPECT_TRUE(SetEmitter(1, &smaller)) << "an update answers true whatever its sprite";
    EXPECT_EQ(GetEmitterCount(), 1);
    EXPECT_EQ(&e, g_pEmitterList);
    EXPECT_EQ(e.started, 0);
    EXPECT_EQ(e.released, 0);
    EXPECT_EQ(AliveCount(e), 0);
    TickEmitter(&e);
    EXPECT_EQ(e.released, 0) << "a stopped emitter does not tick";

    StartParticles();
    for (int i = 0; i < 30; ++i) TickEmitter(&e);
    EXPECT_EQ(e.released, 20);
}

TEST_F(ParticleEmitters, WithoutScatterAParticleFallsStraightAndDriftsOnlyWithTheWind) {
    ParticleEmitter& e = Started(Definition(1));
    // No wind at all: the particle falls straight down, easing towards its fall speed.
    const float x = e.particles[0].x, z = e.particles[0].z;
    for (int i = 0; i < 20; ++i) {
        UpdateParticleWind();
        TickEmitter(&e);
    }
    const Particle& p = e.particles[0];
    EXPECT_EQ(p.velocity_x, 0.0f);
    EXPECT_EQ(p.velocity_z, 0.0f);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.z, z);
    EXPECT_GT(p.velocity_y, 8.0f);
    EXPECT_LT(p.velocity_y, 10.0f);

    // A wind to the right moves it to the right, its drift easing towards the wind it feels.
    ParticleGlobals& g = *GetParticleGlobals();
    g.wind_max[0] = g.wind_min[0] = 2.0f;
    g_ParticleWind.timer = 0;
    for (int i = 0; i < 20; ++i) {
        UpdateParticleWind();
        TickEmitter(&e);
    }
    EXPECT_GT(p.x, x);
    EXPECT_GT(p.drift_x, 0.0f);
    EXPECT_LE(p.drift_x, 2.0f * 1.5f * p.drift_weight);
    EXPECT_EQ(p.velocity_x, 0.0f);

    // With scatter, the sideways speeds follow the vertical one.
    const stFPOP scattered = Definition(1, 0.5f);
    SetEmitter(1, &scattered);
    StartParticles();
    for (int i = 0; i < 5; ++i) TickEmitter(&e);
    EXPECT_NE(p.velocity_x, 0.0f);
    EXPECT_NE(p.velocity_z, 0.0f);
}

TEST_F(ParticleEmitters, TheWindIsDrawnAfreshEveryTenTo99FramesWithinItsRange) {
    ParticleGlobals& g = *GetParticleGlobals();
    g = ParticleGlobals{{1.0f, 2.0f, 3.0f}, {-1.0f, 1.0f, 2.5f}, {}};
    g_ParticleWind = ParticleWind{};
    int since = 0, draws = 0;
    float last_x = 0.0f;
    for (int frame = 0; frame < 2000; ++frame) {
        const bool drawn = g_ParticleWind.timer == 0;
        UpdateParticleWind();
        if (drawn) {
            if (draws++ > 0) {
                EXPECT_GE(since, 10);
                EXPECT_LE(since, 99);
            }
            since = 0;
        }
        ++since;
        const ParticleWind& w = g_ParticleWind;
        ASSERT_TRUE(w.x >= -1.0f && w.x < 1.0f && w.y >= 1.0f && w.y < 2.0f && w.z >= 2.5f &&
                    w.z < 3.0f)
            << frame;
        if (!drawn) {
            EXPECT_EQ(w.x, last_x);
        }
        last_x = w.x;
    }
    EXPECT_GT(draws, 2000 / 100);
}

TEST_F(ParticleEmitters, ThePreRunMovesOnlyStartedEmittersAndStartsParticlesAgainAtOnce) {
    const stFPOP d = Definition(300);
    SetEmitter(1, &d);
    ParticleEmitter& e = *g_pEmitterList;
    AdvanceParticles(50);
    EXPECT_EQ(e.released, 0) << "not started: nothing happens";
    EXPECT_EQ(AliveCount(e), 0);

    StartParticles();
    const ParticleWind wind = g_ParticleWind;
    AdvanceParticles(200);
    EXPECT_EQ(e.released, 200);
    // Nothing fades and nothing drifts in the pre-run, and no wind is drawn.
    for (int32_t i = 0; i < e.released; ++i) {
        const Particle& p = e.particles[i];
        EXPECT_LE(p.y, 600.0f) << i;
        EXPECT_EQ(p.life, 1.0f) << i;
        EXPECT_EQ(p.drift_x, 0.0f) << i;
    }
    // Falling from y 250 .. 350 at up to 10 a frame for 200 frames, the first particle would
    // be far below the world had it not started again in its box as soon as it left it.
    EXPECT_LT(e.particles[0].y, 600.0f);
    EXPECT_EQ(g_ParticleWind.timer, wind.timer);
    AdvanceParticles(1000);
    EXPECT_EQ(e.released, 300);
}

TEST_F(ParticleEmitters, EmittersAreKeptInTheOrderMadeOnePerIdUntilEverythingIsCleared) {
    for (int32_t id : {5, -2, 9, -2, 5}) {
        const stFPOP d = Definition(id * 10);
        SetEmitter(id, &d);
    }
    ASSERT_EQ(GetEmitterCount(), 3);
    int32_t ids[3], maxima[3], n = 0;
    for (const ParticleEmitter* e = g_pEmitterList; e; e = e->next, ++n) {
        stFPOP d;
        GetEmitterDef(e, &ids[n], &d);
        maxima[n] = d.maximum;
        if (e->next) {
            EXPECT_EQ(e->next->prev, e);
        }
    }
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], -2);
    EXPECT_EQ(ids[2], 9);
    EXPECT_EQ(maxima[0], 50) << "the last definition of id 5";
    EXPECT_EQ(maxima[1], -20);

    StartParticles();
    EXPECT_EQ(g_dwParticleRunning, 1u);
    ClearAllParticles();
    EXPECT_EQ(GetEmitterCount(), 0);
    EXPECT_EQ(g_pEmitterList, nullptr);
    EXPECT_EQ(g_dwParticleRunning, 0u);
}

// The system holds a bounded number of emitters and cameras, so that neither a script nor a
// saved game can make it allocate and run without end: one more is refused as an allocation
// that failed, and those there can still be defined again.
TEST_F(ParticleEmitters, TheSystemHoldsAtMostItsNumberOfEmittersAndCameras) {
    const stCP camera{};
    for (int32_t id = 0; id < kMaxParticleEmitters; ++id) {
        const stFPOP d = Definition(10);
        SetEmitter(id, &d);
    }
    for (int32_t id = 0; id < kMaxParticleCameras; ++id) EXPECT_TRUE(SetCamera(id, &camera));
    ASSERT_EQ(GetEmitterCount(), kMaxParticleEmitters);
    ASSERT_EQ(GetCameraCount(), kMaxParticleCameras);

    const stFPOP more = Definition(20);
    EXPECT_FALSE(SetEmitter(kMaxParticleEmitters, &more));
    EXPECT_FALSE(SetCamera(kMaxParticleCameras, &camera));
    EXPECT_EQ(GetEmitterCount(), kMaxParticleEmitters);
    EXPECT_EQ(GetCameraCount(), kMaxParticleCameras);
    EXPECT_EQ(FindCamera(kMaxParticleCameras), nullptr);

    EXPECT_TRUE(SetEmitter(0, &more)) << "an emitter that is there is defined again";
    stFPOP first;
    GetEmitterDef(g_pEmitterList, nullptr, &first);
    EXPECT_EQ(first.maximum, 20);
    EXPECT_TRUE(SetCamera(0, &camera));
}

}  // namespace
