/*
 * Checks the software blending kernels. Every version this processor offers of each blend must
 * give the exact pixels of its formula, clamp the level as a signed value, and match the plain
 * kernel byte for byte on random images and offsets. The plain and fast versions always run, and
 * the wide and widest ones run whenever they exist. A final table checks which kernel each blend
 * number selects, with nullptr for numbers that draw nothing.
 */
#include "graphics/soft_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using engine::SoftBlend;
using engine::SoftKernel;

// These are the seven blends that the clamping and comparison tests loop over.
constexpr SoftBlend kAllBlends[] = {SoftBlend::kNormal,  SoftBlend::kMultiply, SoftBlend::kScreen,
                                    SoftBlend::kDodge,   SoftBlend::kInvert,   SoftBlend::kAdd,
                                    SoftBlend::kSubtract};

// Every version of a kernel this processor runs.
std::vector<SoftKernel> Kernels(SoftBlend blend) {
    std::vector<SoftKernel> kernels{engine::PlainSoftKernel(blend), engine::FastSoftKernel(blend)};
    // The wide and widest lookups return null when the processor lacks those versions, so they are
    // added only when present.
    if (engine::WideSoftKernel(blend)) kernels.push_back(engine::WideSoftKernel(blend));
    if (engine::WidestSoftKernel(blend)) kernels.push_back(engine::WidestSoftKernel(blend));
    return kernels;
}

// The alpha goes in the top byte and v in each colour byte, so both must be below 256. For
// example, Grey(255, 0x40) is 0xFF404040.
uint32_t Grey(uint32_t alpha, uint32_t v) {
    return (alpha << 24) | (v << 16) | (v << 8) | v;
}

// Draws a row of seventeen equal pixels (sixteen go through the lanes of the widest kernels,
// at least one through every kernel's tail) and returns them.
std::vector<uint32_t> DrawRow(SoftKernel kernel, uint32_t src, uint32_t dst, int32_t level) {
    std::vector<uint32_t> s(17, src), d(17, dst);
    // The pitches are in bytes: one row of 17 pixels, 4 bytes each.
    kernel(d.data(), 0, 0, 17, 1, 17 * 4, s.data(), 0, 0, 17 * 4, level);
    return d;
}

struct PixelCase {
    SoftBlend blend;
    uint32_t s, d, level, source_alpha;
    // Normal blending of 255 over 0 at full level gives (255 x 254) >> 8 = 253, because of the
    // division by 256.
    uint32_t expected;  // each colour channel
};

// The values follow the kernels' formulas, divisions by 256 included.
const PixelCase kPixelCases[] = {
    {SoftBlend::kNormal, 255, 0, 255, 255, 253},
    {SoftBlend::kNormal, 0, 200, 1, 255, 199},  // a = 0 still darkens by 1/256
    {SoftBlend::kNormal, 0, 200, 255, 0, 199},
    {SoftBlend::kNormal, 100, 50, 128, 255, 74},
    {SoftBlend::kMultiply, 128, 200, 255, 255, 100},
    {SoftBlend::kScreen, 128, 128, 255, 255, 192},
    {SoftBlend::kScreen, 0, 0, 255, 0, 1},
    {SoftBlend::kDodge, 128, 100, 255, 255, 200},
    {SoftBlend::kDodge, 255, 17, 255, 255, 255},
    {SoftBlend::kDodge, 100, 90, 0, 255, 90},
    {SoftBlend::kInvert, 0, 100, 255, 255, 154},
    {SoftBlend::kAdd, 100, 200, 255, 255, 255},
    {SoftBlend::kAdd, 100, 20, 255, 255, 119},
    {SoftBlend::kSubtract, 200, 100, 255, 255, 0},
    {SoftBlend::kSubtract, 50, 100, 255, 255, 51},
};

TEST(SoftKernels, GiveTheExactPixelsOfTheirFormulasWithAlpha255) {
    for (const PixelCase& c : kPixelCases) {
        for (SoftKernel kernel : Kernels(c.blend)) {
            // The destination starts with alpha 0, yet every pixel written is expected to have
            // alpha 255.
            for (uint32_t out : DrawRow(kernel, Grey(c.source_alpha, c.s), Grey(0, c.d), c.level)) {
                EXPECT_EQ(out, Grey(255, c.expected))
                    << "blend " << int(c.blend) << " s " << c.s << " d " << c.d;
            }
        }
    }
}

TEST(SoftKernels, ClampTheLevelAsASignedValue) {
    for (SoftBlend blend : kAllBlends) {
        const SoftKernel kernel = engine::FastSoftKernel(blend);
        const uint32_t src = 0xC0804020, dst = 0x00306090;
        // A level of -5 draws like 0 and 300 like 255, so the level is read as signed and kept
        // within 0 to 255.
        EXPECT_EQ(DrawRow(kernel, src, dst, -5), DrawRow(kernel, src, dst, 0));
        EXPECT_EQ(DrawRow(kernel, src, dst, 300), DrawRow(kernel, src, dst, 255));
    }
}

TEST(SoftKernels, FastVersionsWriteTheSameBytesAsThePlainOnes) {
    // The fixed seed makes every round repeatable. Width runs from 1 to 75, height from 1 to 4,
    // and the pitch is 3 to 7 pixels wider than the width.
    std::mt19937 random(15);
    for (SoftBlend blend : kAllBlends) {
        for (int round = 0; round < 200; ++round) {
            const int w = 1 + int(random() % 75), h = 1 + int(random() % 4);
            const int pitch_px = w + 3 + int(random() % 5);
            // Full level is the common one and has shortcuts of its own.
            const int level = round % 2 ? 255 : int(random() % 320) - 10;
            // The extra two rows, and a pitch at least three pixels wider than the row, keep the
            // offsets of 2,1 in the destination and 1,2 in the source inside the buffers.
            std::vector<uint32_t> src(size_t(pitch_px) * (h + 2)), dst(src.size());
            for (uint32_t& p : src) p = random();
            for (uint32_t& p : dst) p = random();
            // Opaque and clear sources are the common ones, in runs and scattered.
            for (size_t i = 0; i < src.size(); i += 3) src[i] |= 0xFF000000u;
            for (size_t i = 1; i < src.size(); i += 5) src[i] &= 0x00FFFFFFu;
            // Runs as long as the widest lanes, and longer, take the shortcuts of whole groups.
            const size_t run = round % 3 == 0 ? 8 : 16 + random() % 24;
            for (size_t at = random() % 8; at + run < src.size(); at += run + 1 + random() % 11) {
                const uint32_t alpha = random() % 2 ? 0xFF000000u : 0;
                for (size_t i = at; i < at + run; ++i) src[i] = (src[i] & 0x00FFFFFFu) | alpha;
            }
            // Every kernel, the plain one included, draws onto its own copy of the same
            // destination. ASSERT_EQ stops at the first mismatch so the failing blend, width and
            // level get reported.
            std::vector<uint32_t> plain = dst;
            engine::PlainSoftKernel(blend)(plain.data(), 2, 1, w, h, pitch_px * 4, src.data(), 1, 2,
                                           pitch_px * 4, level);
            for (SoftKernel kernel : Kernels(blend)) {
                std::vector<uint32_t> fast = dst;
                kernel(fast.data(), 2, 1, w, h, pitch_px * 4, src.data(), 1, 2, pitch_px * 4,
                       level);
                ASSERT_EQ(plain, fast)
                    << "blend " << int(blend) << " w " << w << " level " << level;
            }
        }
    }
}

// Blends 11 to 17 choose the same kernels as 0 to 6. Blends 7 and 18 also choose Add. Dodge is the
// one kernel without an MMX name, and 8, 9, 10, 19 and 40 choose none.
TEST(SoftKernels, BlendValuesChooseTheirKernel) {
    struct {
        uint32_t blend;
        SoftKernel kernel;
    } const cases[] = {
        {0, engine::BlendNormalMMX},
        {11, engine::BlendNormalMMX},
        {1, engine::BlendMultiplyMMX},
        {12, engine::BlendMultiplyMMX},
        {2, engine::BlendScreenMMX},
        {13, engine::BlendScreenMMX},
        {3, engine::BlendDodge},
        {14, engine::BlendDodge},
        {4, engine::BlendInvertMMX},
        {15, engine::BlendInvertMMX},
        {5, engine::BlendAddMMX},
        {7, engine::BlendAddMMX},
        {16, engine::BlendAddMMX},
        {18, engine::BlendAddMMX},
        {6, engine::BlendSubMMX},
        {17, engine::BlendSubMMX},
        {8, nullptr},
        {9, nullptr},
        {10, nullptr},
        {19, nullptr},
        {40, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::SoftKernelOfBlend(c.blend), c.kernel) << c.blend;
}

}  // namespace
