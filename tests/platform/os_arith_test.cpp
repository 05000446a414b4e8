/*
 * Tests the integer helpers. MulDiv works through a 64-bit product, rounds halves away from zero
 * and returns -1 for a zero divisor or a result outside 32 bits. The CrtRand generator keeps its
 * state per thread and starts it at one; CrtRandReset restores or reseeds that state, and a
 * CrtRandRun draws from the thread's state and hands it back when it ends.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/os/arith.h"
#include "platform/os/thread.h"

namespace {

// One MulDiv call, a times b divided by c, and the result it must give.
struct MulDivCase {
    int32_t a, b, c, expected;
};

// 5 × 1 / 2 is 2.5 and becomes 3, and -2.5 becomes -3 for every sign combination; 1000 × 255 /
// 2000 is 127.5 and becomes 128.
TEST(OsArith, MulDivRoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
    // -65536 × 65536 / 2 is -2^31 and fits as INT_MIN, while 65536 × 65536 / 2 is 2^31, one too
    // many, so it gives -1.
    const MulDivCase cases[] = {
        {10, 3, 2, 15},
        // Exact halves, every sign combination.
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {5, 1, -2, -3},
        {-5, -1, 2, 3},
        {-5, 1, -2, 3},
        {-5, -1, -2, -3},
        {1000, 255, 2000, 128},
        // Below and above a half.
        {7, 1, 3, 2},
        {8, 1, 3, 3},
        {-8, 1, 3, -3},
        {-255, 333, 1000, -85},
        {400, 1500, 3000, 200},
        // The product needs 64 bits.
        {100000, 100000, 100000, 100000},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {INT_MIN, 1, 1, INT_MIN},
        {-65536, 65536, 2, INT_MIN},
        // Divisor 0 and results that do not fit in 32 bits.
        {1, 1, 0, -1},
        {0, 0, 0, -1},
        {INT_MAX, 2, 1, -1},
        {INT_MIN, -1, 1, -1},
        {INT_MIN, 2, 1, -1},
        {65536, 65536, 2, -1},
        {0, 5, -7, 0},
    };
    for (const MulDivCase& t : cases) {
        EXPECT_EQ(platform::MulDiv(t.a, t.b, t.c), t.expected)
            << "MulDiv(" << t.a << ", " << t.b << ", " << t.c << ")";
    }
}

TEST(OsArith, GeneratorStartsFromStateOneAndResets) {
    const std::vector<int32_t> first = {41,    18467, 6334,  26500, 19169,
                                        15724, 11478, 29358, 26962, 24464};
    // On a thread of its own: this one's generator has drawn for the tests before.
    std::vector<int32_t> drawn;
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        for (size_t i = 0; i < first.size(); ++i) drawn.push_back(platform::CrtRand());
        return 0u;
    }));
    ASSERT_TRUE(thread.Join(platform::kWaitInfinite));
    EXPECT_EQ(drawn, first);

    // With no seed, the reset goes back to state one, so the first draw is 41 again.
    platform::CrtRandReset();
    EXPECT_EQ(platform::CrtRand(), 41);
    platform::CrtRandReset(12345);
    EXPECT_EQ(platform::CrtRand(), 7584);
    EXPECT_EQ(platform::CrtRand(), 19164);
}

// The numbers a run draws are taken out of the thread's sequence: after 41 and 18467 inside the
// run, the thread continues with 6334.
TEST(OsArith, ARunOfTheGeneratorDrawsItsNumbersAndGivesItsStateBack) {
    platform::CrtRandReset();
    {
        platform::CrtRandRun run;
        EXPECT_EQ(run.Next(), 41);
        EXPECT_EQ(run.Next(), 18467);
    }
    EXPECT_EQ(platform::CrtRand(), 6334) << "the thread goes on where the run stopped";
    {
        platform::CrtRandRun run;
        EXPECT_EQ(run.Next(), 26500) << "a run starts where the thread stands";
    }
    EXPECT_EQ(platform::CrtRand(), 19169);
}

// A new thread draws 41 and 18467 even after this thread has used those same first two values.
TEST(OsArith, EachThreadHasItsOwnGenerator) {
    platform::CrtRandReset();  // this thread's generator as a thread starts it
    platform::CrtRand();
    platform::CrtRand();
    int32_t other_first = -1, other_second = -1;
    platform::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        other_first = platform::CrtRand();
        other_second = platform::CrtRand();
        return 0u;
    }));
    ASSERT_TRUE(thread.Join(platform::kWaitInfinite));
    EXPECT_EQ(other_first, 41);
    EXPECT_EQ(other_second, 18467);
    // The other thread's draws did not move this thread's state.
    EXPECT_EQ(platform::CrtRand(), 6334);
}

}  // namespace
