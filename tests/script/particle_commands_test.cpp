// The particle commands through the interpreter: the parameter block (a new system), the
// emitter and camera definitions with their conversions and results, starting with and
// without a pre-run, advancing and clearing, the cameras' moves, turns and opacity (an id
// without a camera changes nothing), and a timeline's camera step that moves the camera the
// script defined.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/particles.h"
#include "effects/timeline.h"
#include "platform/os/fake_clock.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_timelines.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "support/graphics_scene.h"
#include "support/script_harness.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ScenarioAssembler;

constexpr uint32_t kParameters = 0x0403000A, kEmitter = 0x0403010E, kCamera = 0x04030210,
                   kStart = 0x04030302, kClear = 0x04030401, kAdvance = 0x04030502,
                   kMoveTo = 0x04031005, kMoveBy = 0x04031105, kTurnTo = 0x04031205,
                   kTurnBy = 0x04031305, kScalarTo = 0x04031403, kScalarBy = 0x04031505;
constexpr uint32_t kNewTimeline = 0x04010001, kRun = 0x04010103, kCameraMoveStep = 0x04012006,
                   kHalt = 0x01000101;
constexpr float kHalfPi = 1.5707963705062866f;

class ParticleCommands : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("spark.epa", 32, 32, 0xFFFFFFFFu);
        ASSERT_TRUE(graphics_.Start());
        InstallParticleHooks();
        StartTimelines();
        spark_ = names_.Add("spark");
        missing_ = names_.Add("no_such_picture");
    }
    void TearDown() override {
        DeleteAllTimelines();
        ClearAllParticles();
        // The parameter block outlives a clear: later tests start from none.
        *GetParticleGlobals() = {};
    }

    // Runs the code until a command sets a wait mode or the code's end is reached; the wait
    // mode it left.
    uint32_t Run(const ScenarioAssembler& code) {
        ScenarioAssembler all = code;
        all.Halt();
        testsupport::LoadScript(all.Build(), names_.Build());
        uint32_t mode = 0, effects = 0;
        const uint32_t* ip = GetScriptStart();
        while (ip && mode == WAIT_NONE && *ip != kHalt) ip = ExecScriptCommand(ip, &mode, &effects);
        EXPECT_NE(ip, nullptr) << "a particle command ended the game";
        return mode;
    }
    void RunOne(uint32_t word, std::span<const testsupport::Operand> operands) {
        ScenarioAssembler code;
        code.Emit(word, operands);
        Run(code);
    }
    void RunOne(uint32_t word, std::initializer_list<testsupport::Operand> operands) {
        RunOne(word, std::span<const testsupport::Operand>(operands.begin(), operands.size()));
    }

    // An emitter of 40 particles from the given file number.
    void DefineEmitter(int32_t id, uint32_t file) {
        RunOne(kEmitter, {Imm(id), file, Imm(40), Imm(-10), Imm(300), Imm(250), Imm(800), Imm(100),
                          Imm(60), Imm(50), Imm(4000), Imm(1500), Imm(-250)});
    }
    // A camera 500 before the world's middle looking straight at it.
    void DefineCamera(int32_t id) {
        RunOne(kCamera, {Imm(id), Imm(0), Imm(300), Imm(-500), Imm(0), Imm(0), Imm(0), Imm(10),
                         Imm(3000), Imm(50), Imm(2500), Imm(400), Imm(150), Imm(50), Imm(255)});
    }

    platform::ScopedFakeClock clock_{0xFFFFFF00u};
    testsupport::SoftGraphics graphics_;
    testsupport::FileNameTableWriter names_;
    uint32_t spark_ = 0, missing_ = 0;
};

TEST_F(ParticleCommands, TheParameterBlockStartsANewSystemWithWindInThousandths) {
    DefineEmitter(1, spark_);
    DefineCamera(1);
    RunOne(kStart, {Imm(0)});
    RunOne(kParameters, {Imm(1500), Imm(-250), Imm(3), Imm(-1500), Imm(-750), Imm(0), Imm(10),
                         Imm(-20), Imm(4000)});
    EXPECT_EQ(GetEmitterCount(), 0);
    EXPECT_EQ(GetCameraCount(), 0);
    EXPECT_EQ(g_dwParticleRunning, 0u);
    const ParticleGlobals& g = *GetParticleGlobals();
    EXPECT_EQ(g.wind_max[0], 1.5f);
    EXPECT_EQ(g.wind_max[1], -0.25f);
    EXPECT_EQ(g.wind_max[2], 0.003f);
    EXPECT_EQ(g.wind_min[0], -1.5f);
    EXPECT_EQ(g.wind_min[1], -0.75f);
    EXPECT_EQ(g.wind_min[2], 0.0f);
    EXPECT_EQ(g.layer_point[0], 10.0f);
    EXPECT_EQ(g.layer_point[1], -20.0f);
    EXPECT_EQ(g.layer_point[2], 4000.0f);
}

TEST_F(ParticleCommands, AnEmitterTakesItsSpriteFromTheFileTableAndAnswersWithItsId) {
    g_iResult = -1;
    DefineEmitter(7, spark_);
    EXPECT_EQ(g_iResult, 7);
    ASSERT_EQ(GetEmitterCount(), 1);
    const ParticleEmitter& e = *g_pEmitterList;
    EXPECT_STREQ(e.definition.name, "spark");
    EXPECT_EQ(e.definition.maximum, 40);
    EXPECT_EQ(e.definition.centre[0], -10.0f);
    EXPECT_EQ(e.definition.centre[2], 250.0f);
    EXPECT_EQ(e.definition.spread[0], 800.0f);
    EXPECT_EQ(e.definition.spread[2], 60.0f);
    EXPECT_EQ(e.definition.fall_rate, 0.05f);
    EXPECT_EQ(e.definition.fall_speed, 4.0f);
    EXPECT_EQ(e.definition.drift_weight, 1.5f);
    EXPECT_EQ(e.definition.scatter, -0.25f);
    EXPECT_EQ(e.sprite_width, 32.0f);

    // A sprite that cannot be made: the emitter is kept without it, and the answer is 0.
    DefineEmitter(8, missing_);
    EXPECT_EQ(g_iResult, 0);
    EXPECT_EQ(GetEmitterCount(), 2);
    // A number the table does not hold names no sprite.
    DefineEmitter(9, uint32_t{0});
    EXPECT_EQ(g_iResult, 0);
    EXPECT_STREQ(g_pEmitterList->next->next->definition.name, "");
    // The same id again updates its emitter.
    DefineEmitter(7, missing_);
    EXPECT_EQ(g_iResult, 7);
    EXPECT_EQ(GetEmitterCount(), 3);
}

TEST_F(ParticleCommands, ACameraTakesItsProjectionInTheOrderOfItsOperands) {
    g_iResult = -1;
    RunOne(kCamera, {Imm(5), Imm(1), Imm(2), Imm(3), Imm(900), Imm(-1800), Imm(0), Imm(10),
                     Imm(2000), Imm(50), Imm(1500), Imm(400), Imm(150), Imm(50), Imm(51)});
    EXPECT_EQ(g_iResult, 5);
    int32_t id = 0;
    stCP d{};
    ASSERT_TRUE(GetCameraDef(FindCamera(5), &id, &d));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(d.position[2], 3.0f);
    EXPECT_EQ(d.rotation[0], kHalfPi);
    EXPECT_EQ(d.rotation[1], -2 * kHalfPi);
    EXPECT_EQ(d.near_distance, 10.0f);
    EXPECT_EQ(d.far_distance, 2000.0f);
    EXPECT_EQ(d.near_fade_end, 50.0f);
    EXPECT_EQ(d.far_fade_start, 1500.0f);
    EXPECT_EQ(d.focal_length, 400.0f);
    EXPECT_EQ(d.near_scale, 1.5f);
    EXPECT_EQ(d.far_scale, 0.5f);
    EXPECT_EQ(d.scalar, 0.2f);
}

TEST_F(ParticleCommands, StartingRunsAheadOnlyWhenAskedAndAdvancingMovesStartedEmitters) {
    DefineEmitter(1, spark_);
    RunOne(kAdvance, {Imm(10)});
    EXPECT_EQ(g_pEmitterList->released, 0) << "not started yet";
    RunOne(kStart, {Imm(0)});
    EXPECT_EQ(g_dwParticleRunning, 1u);
    EXPECT_EQ(g_pEmitterList->released, 0);
    RunOne(kAdvance, {Imm(25)});
    EXPECT_EQ(g_pEmitterList->released, 25);

    // A second emitter started with a pre-run: the running one moves on with it.
    DefineEmitter(2, spark_);
    RunOne(kStart, {Imm(10)});
    EXPECT_EQ(g_pEmitterList->released, 35);
    EXPECT_EQ(g_pEmitterList->next->released, 10);

    RunOne(kClear, {});
    EXPECT_EQ(GetEmitterCount(), 0);
    EXPECT_EQ(g_dwParticleRunning, 0u);
}

TEST_F(ParticleCommands, CamerasAreMovedTurnedAndFadedByIdAbsoluteOrRelative) {
    DefineCamera(3);
    const ParticleCamera& c = *FindCamera(3);
    struct Case {
        uint32_t word;
        std::vector<testsupport::Operand> operands;
        float x, ry, scalar;
    } cases[] = {
        {kMoveTo, {Imm(3), Imm(40), Imm(0), Imm(0)}, 40, 0, 1},
        {kMoveBy, {Imm(3), Imm(-15), Imm(0), Imm(0)}, 25, 0, 1},
        {kTurnTo, {Imm(3), Imm(0), Imm(900), Imm(0)}, 25, kHalfPi, 1},
        {kTurnBy, {Imm(3), Imm(0), Imm(900), Imm(0)}, 25, 2 * kHalfPi, 1},
        {kScalarTo, {Imm(3), Imm(51)}, 25, 2 * kHalfPi, 0.2f},
        {kScalarBy, {Imm(3), Imm(102), Imm(99), Imm(99)}, 25, 2 * kHalfPi, 0.6f},
        // An id without a camera changes nothing.
        {kMoveTo, {Imm(4), Imm(0), Imm(0), Imm(0)}, 25, 2 * kHalfPi, 0.6f},
        {kTurnBy, {Imm(4), Imm(0), Imm(900), Imm(0)}, 25, 2 * kHalfPi, 0.6f},
        {kScalarTo, {Imm(4), Imm(0)}, 25, 2 * kHalfPi, 0.6f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.word);
        RunOne(k.word, k.operands);
        EXPECT_EQ(c.position[0], k.x);
        EXPECT_FLOAT_EQ(c.rotation[1], k.ry);
        EXPECT_FLOAT_EQ(c.scalar, k.scalar);
    }
}

TEST_F(ParticleCommands, ATimelinesCameraStepMovesTheScriptsCamera) {
    DefineCamera(3);
    ScenarioAssembler code;
    code.Emit(kNewTimeline)
        .Emit(kCameraMoveStep, {Imm(0), Imm(3), Imm(120), Imm(-30), Imm(45)})
        .Emit(kCameraMoveStep, {Imm(1), Imm(4), Imm(1), Imm(1), Imm(1)})  // no such camera
        .Emit(kRun, {Imm(1000), Imm(0)});
    // With the effects off, the run jumps to its end at once.
    g_dwSystemFlags.fetch_and(~kSystemFlagEffects);
    Run(code);
    const ParticleCamera& c = *FindCamera(3);
    EXPECT_EQ(c.position[0], 120.0f);
    EXPECT_EQ(c.position[1], 270.0f);
    EXPECT_EQ(c.position[2], -455.0f);
    EXPECT_EQ(FindCamera(4), nullptr);
}

}  // namespace
