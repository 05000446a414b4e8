// The particle block of a saved game: the block of a system with nothing in it, a block with
// emitters and a camera read back field by field from bytes laid out by hand, blocks whose
// counts run past their bytes refused, and the block of a real system: written byte for byte
// as laid out by hand (a camera at the place a timeline moved it to), loaded back into the
// same block, stopped when it was stopped, and running and run ahead when it ran.
#include "effects/particle_save_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "effects/particles.h"
#include "effects/timeline.h"
#include "platform/os/arith.h"
#include "support/kept_hooks.h"
#include "support/saved_game_writer.h"

namespace {

using namespace engine;

TEST(ParticleSaveBlock, AStoppedEmptySystemIsFortyEightBytes) {
    ASSERT_EQ(SaveParticles(nullptr), 48u);
    std::vector<uint8_t> block(48, 0xEE);
    ASSERT_EQ(SaveParticles(block.data()), 48u);
    EXPECT_EQ(block, std::vector<uint8_t>(48, 0));
}

TEST(ParticleSaveBlock, EmittersAndCamerasAreReadFieldByField) {
    ParticleSaveState state;
    state.running = 1;
    for (int i = 0; i < 9; ++i) state.globals[i] = float(i) + 0.5f;
    state.emitters.resize(2);
    state.emitters[0].id = -3;
    std::strcpy(state.emitters[0].sprite, "petal");
    state.emitters[0].maximum = 40;
    state.emitters[0].spread[2] = 7.25f;
    state.emitters[1].scatter = -1.5f;
    state.cameras.resize(1);
    state.cameras[0].id = 2;
    state.cameras[0].rotation[1] = 0.75f;
    state.cameras[0].scalar = 3;
    std::vector<uint8_t> block = testsupport::ParticleBlock(state);
    ASSERT_EQ(block.size(), 460u);  // 48 + 2 x 176 + 60
    block.push_back(0xAB);          // what follows the block in a saved game

    ParticleSaveState parsed;
    size_t used = 0;
    ASSERT_TRUE(ParseParticleBlock(block.data(), block.size(), &parsed, &used));
    EXPECT_EQ(used, 460u);
    EXPECT_EQ(parsed.running, 1u);
    EXPECT_EQ(parsed.globals[8], 8.5f);
    ASSERT_EQ(parsed.emitters.size(), 2u);
    EXPECT_EQ(parsed.emitters[0].id, -3);
    EXPECT_STREQ(parsed.emitters[0].sprite, "petal");
    EXPECT_EQ(parsed.emitters[0].maximum, 40);
    EXPECT_EQ(parsed.emitters[0].spread[2], 7.25f);
    EXPECT_EQ(parsed.emitters[1].scatter, -1.5f);
    ASSERT_EQ(parsed.cameras.size(), 1u);
    EXPECT_EQ(parsed.cameras[0].id, 2);
    EXPECT_EQ(parsed.cameras[0].rotation[1], 0.75f);
    EXPECT_EQ(parsed.cameras[0].scalar, 3.0f);
}

TEST(ParticleSaveBlock, RefusesCountsPastTheBytesOrTheSystemAndUnendedNames) {
    ParticleSaveState state;
    state.emitters.resize(1);
    const std::vector<uint8_t> good = testsupport::ParticleBlock(state);
    auto changed = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> block = good;
        testsupport::PutWord(block, at, value);
        return block;
    };
    std::vector<uint8_t> unended = good;
    std::memset(&unended[44 + 4], 's', 128);
    const std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    // One emitter or camera more than the system holds, every byte of them there.
    ParticleSaveState fullest;
    fullest.emitters.resize(kMaxParticleEmitters);
    fullest.cameras.resize(kMaxParticleCameras);
    ParticleSaveState too_many_emitters = fullest, too_many_cameras = fullest;
    too_many_emitters.emitters.emplace_back();
    too_many_cameras.cameras.emplace_back();
    const std::vector<std::vector<uint8_t>> bad = {
        testsupport::ParticleBlock(too_many_emitters),
        testsupport::ParticleBlock(too_many_cameras),
        changed(40, 2),            // a second emitter that is not there
        changed(40, 0xFFFFFFFFu),  // more emitters than any block holds
        changed(44 + 176, 1),      // a camera that is not there
        unended,
        cut,
        {}};
    ParticleSaveState parsed;
    size_t used = 0;
    EXPECT_TRUE(ParseParticleBlock(good.data(), good.size(), &parsed, &used));
    const std::vector<uint8_t> full = testsupport::ParticleBlock(fullest);
    EXPECT_TRUE(ParseParticleBlock(full.data(), full.size(), &parsed, &used));
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(ParseParticleBlock(bad[i].data(), bad[i].size(), &parsed, &used)) << i;
    }
}

stFPOP Emitter(const char* name, int32_t maximum) {
    stFPOP d{};
    std::snprintf(d.name, sizeof(d.name), "%s", name);
    d.maximum = maximum;
    d.centre[0] = -20.5f, d.centre[1] = 300.0f, d.centre[2] = 150.0f;
    d.spread[0] = 400.0f, d.spread[1] = 200.0f, d.spread[2] = 60.0f;
    d.fall_rate = 0.05f;
    d.fall_speed = 6.0f;
    d.drift_weight = 1.5f;
    d.scatter = 0.125f;
    return d;
}

// Leaves no system and no parameters behind, as a new game has them.
void ForgetSystem() {
    ClearAllParticles();
    ResetParticleGlobals();
}

// Two emitters and a camera, the camera moved and turned by a timeline after its definition.
void BuildSystem(bool running) {
    ParticleGlobals& g = *GetParticleGlobals();
    g = ParticleGlobals{{1.0f, 0.5f, 0.25f}, {-1.0f, 0.0f, -0.25f}, {0.0f, 300.0f, 400.0f}};
    const stFPOP sparks = Emitter("sparks", 300), flakes = Emitter("flakes", 5000);
    SetEmitter(12, &sparks);
    SetEmitter(-3, &flakes);
    const stCP camera{{0, 300, -200}, {0.25f, 0, 0}, 10, 50, 3000, 2500, 400, 0.5f, 1.5f, 0.75f};
    SetCamera(2, &camera);
    InstallParticleHooks();
    AnimManager timeline;
    timeline.AddCameraMove(0, 2, 30, -40, 50, 0, 0, false);
    timeline.AddCameraRotate(1, 2, 0, 900, 0, 0, 0, false);
    timeline.Start(0, 100);
    timeline.Tick(100);
    if (running) StartParticles();
}

// The same system as laid out by hand.
ParticleSaveState ExpectedState(bool running) {
    ParticleSaveState state;
    state.running = running ? 1 : 0;
    const float globals[9] = {1.0f, 0.5f, 0.25f, -1.0f, 0.0f, -0.25f, 0.0f, 300.0f, 400.0f};
    std::memcpy(state.globals, globals, sizeof(globals));
    for (const auto& [id, name, maximum] :
         {std::tuple{12, "sparks", 300}, std::tuple{-3, "flakes", 5000}}) {
        ParticleEmitterEntry e;
        e.id = id;
        std::strcpy(e.sprite, name);
        e.maximum = maximum;
        e.centre[0] = -20.5f, e.centre[1] = 300.0f, e.centre[2] = 150.0f;
        e.spread[0] = 400.0f, e.spread[1] = 200.0f, e.spread[2] = 60.0f;
        e.fall_rate = 0.05f;
        e.fall_speed = 6.0f;
        e.drift_weight = 1.5f;
        e.scatter = 0.125f;
        state.emitters.push_back(e);
    }
    ParticleCameraEntry c;
    c.id = 2;
    c.position[0] = 30, c.position[1] = 260, c.position[2] = -150;
    c.rotation[0] = 0.25f, c.rotation[1] = 1.5707963705062866f;
    c.near_distance = 10, c.near_fade_end = 50, c.far_distance = 3000, c.far_fade_start = 2500;
    c.focal_length = 400, c.far_scale = 0.5f, c.near_scale = 1.5f, c.scalar = 0.75f;
    state.cameras.push_back(c);
    return state;
}

std::vector<uint8_t> Saved() {
    std::vector<uint8_t> block(SaveParticles(nullptr), 0xEE);
    EXPECT_EQ(SaveParticles(block.data()), block.size());
    return block;
}

ParticleSaveState Parsed(const std::vector<uint8_t>& block) {
    ParticleSaveState state;
    size_t used = 0;
    EXPECT_TRUE(ParseParticleBlock(block.data(), block.size(), &state, &used));
    EXPECT_EQ(used, block.size());
    return state;
}

TEST(ParticleSaveBlock, ASystemIsWrittenAsLaidOutByHandAndLoadsBackToTheSameBlock) {
    const testsupport::KeptHooks kept;  // the system joins the particles to the frame
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "stopped");
        BuildSystem(running);
        const std::vector<uint8_t> block = Saved();
        ASSERT_EQ(block.size(), 48u + 2 * 176 + 60);
        EXPECT_EQ(block, testsupport::ParticleBlock(ExpectedState(running)));

        // Whatever stood before goes: the load rebuilds exactly the saved system.
        ClearAllParticles();
        const stCP other{};
        SetCamera(77, &other);
        LoadParticles(Parsed(block));
        EXPECT_EQ(FindCamera(77), nullptr);
        EXPECT_EQ(Saved(), block);
        EXPECT_EQ(g_dwParticleRunning, running ? 1u : 0u);
        for (const ParticleEmitter* e = g_pEmitterList; e; e = e->next) {
            EXPECT_EQ(e->started, running ? 1 : 0) << e->id;
        }
        ForgetSystem();
    }
}

TEST(ParticleSaveBlock, ALoadedRunningSystemIsRunAheadAThousandFrames) {
    const testsupport::KeptHooks kept;  // the system joins the particles to the frame
    platform::CrtRandReset();
    BuildSystem(true);
    LoadParticles(Parsed(Saved()));
    const ParticleEmitter& sparks = *g_pEmitterList;
    const ParticleEmitter& flakes = *sparks.next;
    // At most a thousand released, and no more than the maximum.
    EXPECT_EQ(sparks.released, 300);
    EXPECT_EQ(flakes.released, 1000);
    // Spread over their fall, not all at rest in their box: the ones released long ago
    // have gone through the world and started again, at every height of it.
    int32_t low = 0, high = 0, falling = 0;
    for (int32_t i = 0; i < flakes.released; ++i) {
        const Particle& p = flakes.particles[i];
        EXPECT_EQ(p.alive, 1);
        EXPECT_LE(p.y, 600.0f);
        falling += p.velocity_y > 0.0f;
        low += p.y > 450.0f;
        high += p.y < 300.0f;
    }
    EXPECT_GT(falling, 900);
    EXPECT_GT(low, 250);
    EXPECT_GT(high, 60);
    EXPECT_EQ(flakes.particles[1000].alive, 0);
    ForgetSystem();
}

}  // namespace
