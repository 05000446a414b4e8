/*
 * Tests the per-command maths of the animation interpreter's timed commands. MakeTimedCommand
 * turns an opcode, its operand array and the object's starting values into a TimedCommand.
 * TimedValueAt gives the components at an elapsed time, TimedEndValue the components at
 * completion, and IsFinalTimedStep decides when a step completes the command. ShareOfDelta, the
 * proportional split every interpolation rests on, is checked against platform::MulDiv, and
 * BringIntoTurn is checked on its own.
 */
#include "effects/anime_timed_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/anime_opcodes.h"
#include "effects/effect_math.h"
#include "platform/os/arith.h"

namespace {

using namespace engine;

// Zeroed first, so any field not set below starts at 0; every Make call builds from a fresh copy,
// so no row sees another row's changes.
TimedStartValues Start() {
    TimedStartValues s = {};
    s.x = 100;
    s.y = 200;
    s.zoom_x = 100;
    s.zoom_y = 50;
    s.rotation_x = 10;
    s.rotation_y = 20;
    s.rotation_z = 30;
    s.alpha = 255;
    s.red = s.green = s.blue = 128;
    s.quake_x = 3;
    s.quake_y = 0.5f;
    s.quake_period = 100;
    s.source[0] = 0;
    s.source[1] = 0;
    s.source[2] = 64;
    s.source[3] = 32;
    return s;
}

// EXPECT_TRUE only records a failure, so an opcode that makes no command still returns c, as
// MakeTimedCommand left it, and the row's checks then fail on their own.
TimedCommand Make(uint32_t opcode, std::vector<int32_t> operands) {
    TimedCommand c;
    EXPECT_TRUE(MakeTimedCommand(opcode, operands.data(), Start(), &c));
    return c;
}

// Elapsed times are unsigned, so the largest one is reserved as the marker and no row can test
// that exact time.
constexpr uint32_t kEnd = 0xFFFFFFFFu;  // the row asks for the end value

// Rows: an opcode with its operands, an elapsed time, and the float and integer components
// expected there (floats within 0.01). The object starts at (100, 200), zoom (100, 50),
// rotation (10, 20, 30), alpha 255, tint 128, quake (3, 0.5, 100), source (0, 0, 64, 32).
TEST(AnimeTimedMath, ValuesAlongEachCommand) {
    // f and i list only the components a row checks, in the order of v.f and v.i; an empty vector
    // checks nothing of that kind. For example, "move, one 33 ms frame" checks x = 100 + 100 x 33
    // / 1000 = 103.3 and y = 200.
    struct Row {
        const char* what;
        uint32_t opcode;
        std::vector<int32_t> operands;
        uint32_t e;
        std::vector<float> f;
        std::vector<int32_t> i;
    };
    // Worked examples: the area zoom from 100 to 200 at half time is sqrt((100^2 + 200^2) / 2) =
    // sqrt(25000) = 158.11. The alpha row's 127 is 255 plus -127.5 rounded away from zero to -128.
    const Row rows[] = {
        {"move, one 33 ms frame", kAnmMove, {100, 0, 1000}, 33, {103.3f, 200}, {}},
        {"move, at T exactly", kAnmMove, {100, 0, 1000}, 1000, {200, 200}, {}},
        {"move, end", kAnmMove, {100, -40, 1000}, kEnd, {200, 160}, {}},
        {"move by a divisor", kAnmMoveDiv, {100, 50, 4, 1000}, kEnd, {125, 212.5f}, {}},
        {"move, divisor 0 divides nothing", kAnmMoveDiv, {100, 50, 0, 1000}, kEnd, {200, 250}, {}},
        {"zoom", kAnmZoom, {50, 200}, 100, {125}, {}},
        {"area zoom at half time: sqrt of the mean area",
         kAnmZoomArea,
         {100, 0, 1000},
         500,
         {158.1139f},
         {}},
        {"area zoom, end", kAnmZoomArea, {100, 0, 1000}, kEnd, {200}, {}},
        {"zoom x by a third", kAnmZoomX, {1, 3, 10}, kEnd, {100.3333f}, {}},
        {"zoom y starts from the x zoom", kAnmZoomY, {20, 0, 10}, 5, {110}, {}},
        {"zoom x and y", kAnmZoomXy, {10, -20, 2, 10}, kEnd, {105, 40}, {}},
        {"rotate", kAnmRotate, {90, 300}, 100, {60}, {}},
        {"rotate x, y, z", kAnmRotateXyz, {30, -60, 90, 300}, kEnd, {40, -40, 120}, {}},
        {"alpha rounds halves away from zero", kAnmAlpha, {-255, 500}, 250, {}, {127}},
        {"alpha reaches 0 exactly", kAnmAlpha, {-255, 500}, kEnd, {}, {0}},
        {"tint", kAnmTint, {-128, 10, 127, 100}, 50, {}, {64, 133, 192}},
        {"source rectangle", kAnmSourceRect, {8, 4, -8, -4, 100}, 25, {}, {2, 1, 62, 31}},
        {"quake: signed changes, y divided by the period change",
         kAnmQuake,
         {-4, -10, 999, 5, 1000},
         kEnd,
         {-1, -1.5f},
         {105}},
        {"quake, half way", kAnmQuake, {-4, -10, 999, 5, 1000}, 500, {1, -0.5f}, {103}},
        {"speed and acceleration, no acceleration: constant speed",
         kAnmAccelMove,
         {50, -20, 0, 0, 2000},
         1500,
         {175, 170},
         {}},
        {"speed and acceleration", kAnmAccelMove, {0, 10, 100, 0, 2000}, 1000, {150, 210}, {}},
        {"speed and acceleration, end", kAnmAccelMove, {0, 10, 100, 0, 2000}, kEnd, {300, 220}, {}},
        {"move with a start speed arrives at start + d",
         kAnmSpeedMove,
         {60, -30, 100, 0, 500},
         500,
         {160, 170},
         {}},
        {"move with a start speed, end",
         kAnmSpeedMove,
         {60, -30, 100, 0, 500},
         kEnd,
         {160, 170},
         {}},
        {"orbit a quarter: counter-clockwise on the screen",
         kAnmOrbit,
         {-10, 0, 360, 1000},
         250,
         {90, 190},
         {}},
        {"orbit 360 ends where it began", kAnmOrbit, {-10, 0, 360, 1000}, kEnd, {100, 200}, {}},
        {"orbit 450 ends a quarter turn on", kAnmOrbit, {-10, 0, 450, 1000}, kEnd, {90, 190}, {}},
        {"orbit -90", kAnmOrbit, {-10, 0, -90, 1000}, kEnd, {90, 210}, {}},
        {"arc passes through its end point",
         kAnmArc,
         {10, 0, 10, -10, 0, 1000},
         1000,
         {110, 190},
         {}},
        {"arc half way, clockwise", kAnmArc, {10, 0, 20, 0, 0, 1000}, 500, {110, 190}, {}},
        {"arc with a whole turn more", kAnmArc, {10, 0, 20, 0, 1, 1000}, 500, {110, 210}, {}},
        {"arc, end", kAnmArc, {10, 0, 20, 5, 1, 1000}, kEnd, {120, 205}, {}},
        {"quadratic Bezier at half time", kAnmBezier2, {100, 0, 0, 80, 1000}, 500, {125, 240}, {}},
        {"quadratic Bezier, end", kAnmBezier2, {100, 0, 0, 80, 1000}, kEnd, {200, 200}, {}},
        {"cubic Bezier at half time",
         kAnmBezier3,
         {100, 0, 0, 80, 100, 80, 1000},
         500,
         {150, 260},
         {}},
        {"vibrate: 1 Hz at a quarter period, direction 90",
         kAnmVibrate,
         {10, 1000, 0, 90, 0, 1000},
         250,
         {100, 190},
         {}},
        {"vibrate: the direction turns",
         kAnmVibrate,
         {10, 1000, 0, 0, 360, 2000},
         1250,
         {100, 190},
         {}},
        {"vibrate: died down, rests at the start",
         kAnmVibrate,
         {10, 1000, 10, 90, 0, 3000},
         1250,
         {100, 200},
         {}},
        {"vibrate, end at the start",
         kAnmVibrate,
         {10, 1000, 0, 90, 0, 1000},
         kEnd,
         {100, 200},
         {}},
    };
    // SCOPED_TRACE names the row and << k names the component, so a failure points at both.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TimedCommand c = Make(row.opcode, row.operands);
        // The marker picks the end value; any other e is an ordinary step.
        const TimedValue v = row.e == kEnd ? TimedEndValue(c) : TimedValueAt(c, row.e);
        // Floats are compared within 0.01 because the paths use trigonometry and square roots;
        // integer components must match exactly.
        for (size_t k = 0; k < row.f.size(); ++k) EXPECT_NEAR(v.f[k], row.f[k], 0.01f) << k;
        for (size_t k = 0; k < row.i.size(); ++k) EXPECT_EQ(v.i[k], row.i[k]) << k;
    }
}

TEST(AnimeTimedMath, FinalStepAndDuration) {
    const TimedCommand move = Make(kAnmMove, {100, 0, 1000});
    EXPECT_EQ(move.kind, uint32_t(kTimedMove));
    EXPECT_EQ(move.duration, 1000u);
    // So a command ends one step after reaching its end value: at e = 1000 it is not final, at
    // 1001 it is.
    EXPECT_FALSE(IsFinalTimedStep(move, 1000));  // a step at T lands on the end value
    EXPECT_TRUE(IsFinalTimedStep(move, 1001));
    // A zero duration completes at its first step, also one at e = 0: nothing divides by it.
    const TimedCommand instant = Make(kAnmAlpha, {-100, 0});
    EXPECT_TRUE(IsFinalTimedStep(instant, 0));
    // The alpha starts at 255 and the whole -100 applies at once: 155.
    EXPECT_EQ(TimedEndValue(instant).i[0], 155);
    const TimedCommand wait = Make(kAnmWait, {40});
    EXPECT_EQ(wait.kind, uint32_t(kTimedWait));
    EXPECT_EQ(wait.duration, 40u);
    const TimedCommand yield = Make(kAnmYield, {});
    EXPECT_EQ(yield.kind, uint32_t(kTimedYield));
    // Durations beyond 2^31 ms are unsigned times, not negative ones.
    const TimedCommand long_fade = Make(kAnmAlpha, {-200, -2});
    // The operand -2 is read as the duration 0xFFFFFFFE ms, and 0x7FFFFFFF is half of it, so half
    // of -200 applies: 255 - 100 = 155.
    EXPECT_EQ(TimedValueAt(long_fade, 0x7FFFFFFFu).i[0], 155);
    // Opcodes that start no timed command.
    TimedCommand unused;
    // All operands zero, so these calls fail because of the opcode alone; << op names the opcode
    // that wrongly made a command.
    const int32_t none[8] = {};
    for (uint32_t op : {kAnmEnd, kAnmJump, kAnmCellCopy, kAnmSound, kAnmKeyFrame, kAnmRest}) {
        EXPECT_FALSE(MakeTimedCommand(op, none, Start(), &unused)) << op;
    }
}

// Within a duration below 2^31 ms the share of a total is the 32-bit multiply-then-divide's;
// beyond it the times stay unsigned.
TEST(AnimeTimedMath, ShareOfDeltaMatchesMulDivWithinTheDuration) {
    // Covers the extremes of delta against small, odd and near-2^31 durations. The e values
    // include d / 3 and d / 2, where integer division truncates, and e = d, where the share is the
    // whole delta.
    for (int32_t delta : {0, 1, -1, 7, -7, 255, -255, INT32_MAX, INT32_MIN}) {
        for (uint32_t d : {1u, 2u, 3u, 1000u, 0x7FFFFFFFu}) {
            for (uint32_t e : {0u, 1u, d / 3, d / 2, d - 1, d}) {
                EXPECT_EQ(ShareOfDelta(delta, e, d),
                          platform::MulDiv(delta, int32_t(e), int32_t(d)))
                    << delta << " " << e << " " << d;
            }
        }
    }
    // 0x7FFFFFFF is half of 0xFFFFFFFE, so half of -200 is -100.
    EXPECT_EQ(ShareOfDelta(-200, 0x7FFFFFFFu, 0xFFFFFFFEu), -100);
    // At e = d the whole delta comes back even at INT32_MIN, with nothing overflowing.
    EXPECT_EQ(ShareOfDelta(INT32_MIN, 0xFFFFFFFFu, 0xFFFFFFFFu), INT32_MIN);
    // A zero duration gives the whole delta instead of dividing by zero, which is how
    // zero-duration commands end at their first step.
    EXPECT_EQ(ShareOfDelta(5, 3, 0), 5);
}

// With turn -1 every step draws a new direction from the standard generator; the radius stays
// that of the oscillation.
TEST(AnimeTimedMath, RandomVibrationDirections) {
    // Resetting puts the generator at the start of its sequence, so the draws named below don't
    // depend on earlier calls in the test run.
    platform::CrtRandReset();
    // The fifth operand, -1, is the turn that asks for random directions; the radius is 20.
    const TimedCommand c = Make(kAnmVibrate, {20, 1000, 0, 0, -1, 1000});
    // The same elapsed time is used twice, so only the drawn direction differs between a and b.
    const TimedValue a = TimedValueAt(c, 250);  // first draw 41: 41 x 360 / 32767 = 0 degrees
    const TimedValue b = TimedValueAt(c, 250);  // second draw 18467: 202 degrees
    EXPECT_NEAR(a.f[0], 120, 0.01f);
    EXPECT_NEAR(a.f[1], 200, 0.01f);
    // The expected point uses the same degree-to-radian conversion: x adds cos times the radius 20
    // and y subtracts sin times it.
    const float r = 202.0f * 2.0f * 3.1415925f / 360.0f;
    EXPECT_NEAR(b.f[0], 100 + std::cos(r) * 20, 0.01f);
    EXPECT_NEAR(b.f[1], 200 - std::sin(r) * 20, 0.01f);
}

// The result keeps the sign of the input and is only reduced by whole turns: -450 gives -90, and
// 360 gives 0, not 360.
TEST(AnimeTimedMath, TurnsStayWithinAFullTurn) {
    EXPECT_FLOAT_EQ(BringIntoTurn(450), 90);
    EXPECT_FLOAT_EQ(BringIntoTurn(-450), -90);
    EXPECT_FLOAT_EQ(BringIntoTurn(360), 0);
    EXPECT_FLOAT_EQ(BringIntoTurn(359), 359);
    // A huge angle is reduced in one step, not by millions of subtractions.
    EXPECT_LT(std::fabs(BringIntoTurn(3.0e9f)), 360.0f);
}

}  // namespace
