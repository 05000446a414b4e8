/*
 * Tests the stateless shared helpers, which are rectangle intersection and union, tile-size
 * choice, mask bit counting, int32 saturation and vector angles. It also tests GetRandom and
 * GetRandomCopy, which mix the clock, a shared counter and the generator's state; that test pins
 * all three to fixed starting values so the results can be worked out exactly.
 */
#include "common/shared_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/os/arith.h"
#include "platform/os/fake_clock.h"

namespace engine {
namespace {

// Compares field by field, because RECT may have no equality operator.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Rectangles, IntersectionIsNoneForTouchingOrEmptyRectangles) {
    RECT out{-1, -1, -1, -1};
    // Rectangles that only touch at x = 10 share no area, so the result is 0 and out is left
    // alone.
    EXPECT_EQ(GetRectIntersection({0, 0, 10, 10}, {10, 0, 20, 10}, &out), 0u);
    // A zero-width rectangle has no area, even when it lies inside the other one.
    EXPECT_EQ(GetRectIntersection({0, 0, 10, 10}, {5, 5, 5, 8}, &out), 0u);
    EXPECT_TRUE(Same(out, {-1, -1, -1, -1}));  // untouched

    RECT a{0, 0, 10, 10};
    // Passing a as both an input and the output must still give the correct overlap.
    ASSERT_EQ(GetRectIntersection(a, {5, 5, 20, 20}, &a), 1u);  // out may be an input
    EXPECT_TRUE(Same(a, {5, 5, 10, 10}));
}

TEST(Rectangles, UnionCoversBothEvenWhenOneIsEmpty) {
    RECT out{};
    EXPECT_EQ(GetRectUnion({0, 0, 10, 10}, {20, 20, 30, 30}, &out), 1u);
    EXPECT_TRUE(Same(out, {0, 0, 30, 30}));
    // Even an empty rectangle stretches the union to its point, so the left edge becomes -5.
    GetRectUnion({0, 0, 10, 10}, {-5, 3, -5, 3}, &out);
    EXPECT_TRUE(Same(out, {-5, 0, 10, 10}));
}

TEST(Random, MixesClockCounterAndGenerator) {
    platform::ScopedFakeClock clock(0x12340000);  // low 16 bits 0
    platform::CrtRandReset();
    ResetRandomCounter();
    // Generator from state 1 gives 41, then 18467; the counter adds 1, then 2.
    EXPECT_EQ(GetRandom(100), (0u + 1 + 41) % 100);
    EXPECT_EQ(GetRandomCopy(100), (0u + 2 + 18467) % 100);  // the counter is shared
    clock->Set(0xFFFF0005);
    // Only the clock's low 16 bits are used, so 0xFFFF0005 adds 5, giving (5 + 3 + 6334) % 1000 =
    // 342.
    EXPECT_EQ(GetRandom(1000), (5u + 3 + 6334) % 1000);
}

TEST(Random, OneAndZeroGiveZeroWithoutFault) {
    // A modulus of 1 always gives 0, and a modulus of 0 returns 0 rather than dividing by zero.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetRandom(1), 0u);
    EXPECT_EQ(GetRandom(0), 0u);
    EXPECT_EQ(GetRandomCopy(0), 0u);
}

TEST(TileSize, ChoosesTheCheapestEdge) {
    struct Case {
        int w, h, edge, across, down;
    };
    // For example, 300 by 100 on 128-pixel tiles needs 3 tiles across (ceil(300 / 128)) and 1
    // down.
    const Case cases[] = {
        {300, 300, 256, 2, 2}, {100, 100, 128, 1, 1}, {20, 20, 32, 1, 1},
        {300, 100, 128, 3, 1}, {256, 256, 256, 1, 1}, {1, 1, 32, 1, 1},
    };
    for (const Case& c : cases) {
        int32_t across = -1, down = -1;
        EXPECT_EQ(ChooseTileSize(c.w, c.h, &across, &down), c.edge) << c.w << "x" << c.h;
        EXPECT_EQ(across, c.across);
        EXPECT_EQ(down, c.down);
    }
    // The tile counts are optional, and null output pointers are allowed.
    EXPECT_EQ(ChooseTileSize(100, 100, nullptr, nullptr), 128);
}

TEST(MaskBitCount, CountsTheLowestRunOfOnes) {
    EXPECT_EQ(GetMaskBitCount(0x00FF0000), 8u);
    // 0x7E0 is binary 11111100000, which has six ones above five zeros.
    EXPECT_EQ(GetMaskBitCount(0x7E0), 6u);
    // 0x11 has two separate one bits, and only the lowest run, of length 1, is counted.
    EXPECT_EQ(GetMaskBitCount(0x11), 1u);
    EXPECT_EQ(GetMaskBitCount(0), 0u);
    EXPECT_EQ(GetMaskBitCount(0xFFFFFFFF), 32u);
}

TEST(SaturateToInt32, HoldsValuesToTheInt32Range) {
    EXPECT_EQ(SaturateToInt32(0), 0);
    EXPECT_EQ(SaturateToInt32(-5), -5);
    EXPECT_EQ(SaturateToInt32(INT32_MAX), INT32_MAX);
    EXPECT_EQ(SaturateToInt32(INT32_MIN), INT32_MIN);
    // Values just past either end are clamped to that end.
    EXPECT_EQ(SaturateToInt32(int64_t(INT32_MAX) + 1), INT32_MAX);
    EXPECT_EQ(SaturateToInt32(int64_t(INT32_MIN) - 1), INT32_MIN);
    EXPECT_EQ(SaturateToInt32(INT64_MAX), INT32_MAX);
    EXPECT_EQ(SaturateToInt32(INT64_MIN), INT32_MIN);
}

TEST(VectorAngle, MeasuresClockwiseDegrees) {
    EXPECT_NEAR(GetVectorAngle(-1, 0, 0, 1), 45.0f, 1e-4);
    EXPECT_NEAR(GetVectorAngle(1, 0, 1, 1), 270.0f, 1e-4);
}

TEST(VectorAngle, ZeroLengthDirectionsGiveANumber) {
    EXPECT_FALSE(std::isnan(GetVectorAngle(0, 0, 1, 1)));
    EXPECT_FALSE(std::isnan(GetVectorAngle(3, 4, 3, 4)));
    // When both vectors have zero length the angle is 0.
    EXPECT_NEAR(GetVectorAngle(0, 0, 0, 0), 0.0f, 1e-6);
}

}  // namespace
}  // namespace engine
