// The particle block of a saved game: the block of a system with nothing in it, a block with
// emitters and a camera read back field by field from bytes laid out by hand, and blocks whose
// counts run past their bytes refused.
#include "effects/particle_save_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

TEST(ParticleSaveBlock, RefusesCountsPastTheBytesAndUnendedNames) {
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
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    const std::vector<std::vector<uint8_t>> bad = {
        changed(40, 2),            // a second emitter that is not there
        changed(40, 0xFFFFFFFFu),  // more emitters than any block holds
        changed(44 + 176, 1),      // a camera that is not there
        unended,
        cut,
        {}};
    ParticleSaveState parsed;
    size_t used = 0;
    EXPECT_TRUE(ParseParticleBlock(good.data(), good.size(), &parsed, &used));
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(ParseParticleBlock(bad[i].data(), bad[i].size(), &parsed, &used)) << i;
    }
}

}  // namespace
