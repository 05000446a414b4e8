/*
 * Tests the pixel composition and colour conversion routines against worked values. It covers
 * one-pixel results for each compose mode, block addressing by position and byte pitch, colour
 * modes and HSV packing, and the rule-blend weight table. Random inputs then check that the
 * lane-based rule blend, and its mix into a third block, give the same bytes as the plain version.
 * Two helpers pack ARGB words and run a 1 x 1 compose.
 */
#include "graphics/compose.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/pixel_scalers.h"

namespace {

using namespace engine;

// Channels are shifted into 0xAARRGGBB with no masking, so each argument must stay in 0..255 or it
// spills into the next channel; Argb(255, 9, 8, 7) is 0xFF090807.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Composes a 1 x 1 block at (0, 0) of both sides with a pitch of 4 bytes (one pixel), then returns
// the modified local copy of d.
uint32_t ComposeOne(uint32_t d, uint32_t s, uint32_t mode) {
    ComposePixels(&d, 0, 0, 4, &s, 0, 0, 4, 1, 1, mode);
    return d;
}

// In every mode other than over and behind, the expected alpha is the destination's. Screen works
// as 255 - (127 x 127) / 255 = 192, and multi as 128 x 128 / 255 = 64.
TEST(ComposeModes, WorkedValues) {
    struct Case {
        const char* what;
        uint32_t mode, d, s, expected;
    };
    const Case cases[] = {
        {"over: opaque source replaces", kComposeNone, Argb(90, 1, 2, 3), Argb(255, 9, 8, 7),
         Argb(255, 9, 8, 7)},
        {"over: clear source keeps", kComposeNone, Argb(90, 1, 2, 3), Argb(0, 200, 200, 200),
         Argb(90, 1, 2, 3)},
        {"over: both clear averages", kComposeNone, Argb(0, 10, 21, 255), Argb(0, 31, 40, 1),
         Argb(0, 20, 30, 127)},
        {"over: half red on opaque blue", kComposeNone, Argb(255, 0, 0, 255), Argb(128, 255, 0, 0),
         Argb(255, 128, 0, 127)},
        {"behind: opaque destination keeps", kComposeBack, Argb(255, 1, 2, 3), Argb(255, 9, 8, 7),
         Argb(255, 1, 2, 3)},
        {"behind: clear destination takes the source", kComposeBack, Argb(0, 1, 2, 3),
         Argb(200, 9, 8, 7), Argb(200, 9, 8, 7)},
        {"behind: half red over opaque blue source", kComposeBack, Argb(128, 255, 0, 0),
         Argb(255, 0, 0, 255), Argb(255, 128, 0, 127)},
        {"multi", kComposeMulti, Argb(7, 255, 128, 10), Argb(1, 128, 128, 0), Argb(7, 128, 64, 0)},
        {"screen 128 on 128", kComposeScreen, Argb(255, 128, 128, 128), Argb(128, 128, 128, 128),
         Argb(255, 192, 192, 192)},
        {"dodge with 255 and 0", kComposeDodge, Argb(3, 10, 100, 0), Argb(9, 255, 0, 128),
         Argb(3, 255, 100, 0)},
        {"dodge caps at 255", kComposeDodge, Argb(3, 200, 0, 0), Argb(9, 200, 0, 0),
         Argb(3, 255, 0, 0)},
        {"invert ignores the source", kComposeInvert, Argb(5, 0, 100, 255), Argb(1, 2, 3, 4),
         Argb(5, 255, 155, 0)},
        {"add 200 + 100", kComposeAdd, Argb(5, 200, 1, 0), Argb(9, 100, 2, 0), Argb(5, 255, 3, 0)},
        {"true add is add", kComposeTrueAdd, Argb(5, 200, 1, 0), Argb(9, 100, 2, 0),
         Argb(5, 255, 3, 0)},
        {"sub 100 - 200", kComposeSub, Argb(5, 100, 50, 9), Argb(9, 200, 20, 9), Argb(5, 0, 30, 0)},
        {"a mode above 8 changes nothing", 9, Argb(5, 1, 2, 3), Argb(9, 9, 9, 9), Argb(5, 1, 2, 3)},
    };
    // The case label is streamed into the failure message so that a mismatch names its row.
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeOne(c.d, c.s, c.mode), c.expected) << c.what;
    }
}

// The pitches are in bytes, so 16 is a 4-pixel row and 12 is a 3-pixel row.
TEST(ComposeModes, BlocksAreAddressedByPositionAndPitch) {
    // 4 x 3 destination, 3 x 3 source; compose the 2 x 2 block at (1, 1) of the source to
    // (2, 0) of the destination, then invert it back.
    std::vector<uint32_t> dst(12, Argb(255, 10, 10, 10)), src(9);
    // Every colour channel of source pixel i equals i, so each source position can be recognised
    // in the result.
    for (int i = 0; i < 9; ++i) src[i] = Argb(255, i, i, i);
    // Source (1, 1) is index 1 x 3 + 1 = 4 and destination (2, 0) is index 2. The 2 x 2 block
    // therefore puts src[4], src[5], src[7] and src[8] at destination indices 2, 3, 6 and 7.
    ComposePixels(dst.data(), 2, 0, 16, src.data(), 1, 1, 12, 2, 2, kComposeNone);
    std::vector<uint32_t> expected(12, Argb(255, 10, 10, 10));
    expected[2] = src[4];
    expected[3] = src[5];
    expected[6] = src[7];
    expected[7] = src[8];
    EXPECT_EQ(dst, expected);
    std::vector<uint32_t> before = dst;
    // Invert reads no source, so a null source with pitch 0 is passed. Two inversions of the whole
    // 4 x 3 block restore it, because 255 - (255 - c) = c.
    ComposePixels(dst.data(), 0, 0, 16, nullptr, 0, 0, 0, 4, 3, kComposeInvert);
    ComposePixels(dst.data(), 0, 0, 16, nullptr, 0, 0, 0, 4, 3, kComposeInvert);
    EXPECT_EQ(dst, before);
}

// Alpha passes through unchanged in every case. A mode given as a plain RGB word, such as
// 0x0000FF, colourises toward that colour.
TEST(ColourModes, WorkedValues) {
    struct Case {
        const char* what;
        uint32_t mode, in, expected;
    };
    const Case cases[] = {
        {"mono of red", kColourMono, Argb(255, 255, 0, 0), Argb(255, 76, 76, 76)},
        {"mono keeps alpha", kColourMono, Argb(7, 0, 255, 0), Argb(7, 153, 153, 153)},
        // Y = 0.299 x 100 + 0.587 x 150 + 0.114 x 200 = 140.75.
        {"sepia", kColourSepia, Argb(9, 100, 150, 200), Argb(9, 121, 108, 91)},
        {"colourise grey stays grey", 0x0000FF, Argb(3, 90, 90, 90), Argb(3, 90, 90, 90)},
        // Red takes the hue of blue (240) with its own S 255, V 255.
        {"colourise red to blue", 0x0000FF, Argb(3, 255, 0, 0), Argb(3, 0, 0, 255)},
        {"normal changes nothing", kColourNormal, Argb(3, 1, 2, 3), Argb(3, 1, 2, 3)},
    };
    for (const Case& c : cases) {
        uint32_t p = c.in;
        // Converts a 1 x 1 block in place.
        ConvertPixelsByColourMode(c.mode, &p, 1, 1);
        EXPECT_EQ(p, c.expected) << c.what;
    }
}

// The packed HSV word holds the hue from bit 16 up, the saturation in bits 8 to 15 and the value
// in the low byte.
TEST(ColourModes, HsvConversions) {
    struct Case {
        uint32_t rgb, hsv;
    };
    const Case cases[] = {
        {0xFF0080, 330u << 16 | 255 << 8 | 255},  // 60 x -128 / 255 = -30, plus 360
        {0x00FF00, 120u << 16 | 255 << 8 | 255},
        {0x0000FF, 240u << 16 | 255 << 8 | 255},
        {0x808080, 128},                          // grey: no hue, no saturation
        {0xFFFF00, 60u << 16 | 255 << 8 | 255},   // red = green: green is taken as largest
        {0x00FFFF, 180u << 16 | 255 << 8 | 255},  // green = blue: blue is taken as largest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RgbToHsv(c.rgb), c.hsv) << std::hex << c.rgb;
    }
    struct Back {
        uint32_t hsv, rgb;
    };
    // A value of 0 gives black whatever the saturation, and a saturation of 0 gives a grey whose
    // three channels equal the value.
    const Back backs[] = {
        {330u << 16 | 255 << 8 | 255, 0xFF0080},
        {0u << 16 | 255 << 8 | 255, 0xFF0000},
        // Sector 1, f = 180: q = (255 - 128 x 180 / 360) x 200 / 255 = 149, p = 99.
        {90u << 16 | 128 << 8 | 200, 0x95C863},
        {100 << 8 | 0, 0},
        {0 << 8 | 77, 0x4D4D4D},
    };
    for (const Back& b : backs) {
        EXPECT_EQ(HsvToRgb(b.hsv), b.rgb) << std::hex << b.hsv;
    }
}

// The table is read as level x 256 + rule, which gives one byte weight per level and rule value.
// Level 0 is all 0 and level 255 is all 255. In between, the ramp from 255 down to 0 moves up
// through the rule values as the level rises: at 128, rules up to 64 get 255, then 157, 74, 18,
// then 0.
TEST(RuleBlend, TableHoldsTheWorkedWeights) {
    const int rules[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    struct Row {
        int level;
        int weights[9];
    };
    const Row rows[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {64, {157, 74, 18, 0, 0, 0, 0, 0, 0}},
        {128, {255, 255, 255, 157, 74, 18, 0, 0, 0}},
        {192, {255, 255, 255, 255, 255, 255, 157, 74, 20}},
        {255, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    const uint8_t* table = RuleBlendTable();
    for (const Row& row : rows) {
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(table[row.level * 256 + rules[i]], row.weights[i])
                << "level " << row.level << " rule " << rules[i];
        }
    }
}

TEST(RuleBlend, MixesColourAndLeavesDestinationAlpha) {
    // 2 x 1 blocks inside 3-pixel rows; rule values 0 and 255.
    const uint32_t src[3] = {0, Argb(9, 200, 100, 50), Argb(9, 200, 100, 50)};
    // The rule is addressed like the source, so rule[1] = 0 pairs with src[1] and rule[2] = 255
    // pairs with src[2].
    const uint32_t rule[3] = {0, 0, 255};
    struct Case {
        int level;
        uint32_t first, second;
    };
    // A weight of 255 gives s x 255 >> 8, so 200 becomes 199, and a weight of 0 gives d x 255 >>
    // 8, so 10 becomes 9. Levels below 0 or above 255 clamp. The destination alpha 77 stays and
    // the source alpha 9 is not used.
    const Case cases[] = {
        {255, Argb(77, 199, 99, 49), Argb(77, 199, 99, 49)},  // s x 255 >> 8
        {0, Argb(77, 9, 19, 29), Argb(77, 9, 19, 29)},        // d x 255 >> 8
        {400, Argb(77, 199, 99, 49), Argb(77, 199, 99, 49)},  // clamped to 255
        {-5, Argb(77, 9, 19, 29), Argb(77, 9, 19, 29)},
        // Level 128: weight 255 for rule 0, 0 for rule 255.
        {128, Argb(77, 199, 99, 49), Argb(77, 9, 19, 29)},
    };
    for (const Case& c : cases) {
        uint32_t dst[2] = {Argb(77, 10, 20, 30), Argb(77, 10, 20, 30)};
        // The 2 x 1 block sits at (0, 0) of a destination with an 8-byte pitch and is read from
        // (1, 0) of 12-byte source and rule rows.
        RuleTransitionBlend(dst, 0, 0, 2, 1, 8, src, 1, 0, 12, rule, c.level);
        EXPECT_EQ(dst[0], c.first) << c.level;
        EXPECT_EQ(dst[1], c.second) << c.level;
    }
}

// The four-pixel lanes give the plain version's bytes, in place and mixed into a third block:
// random blocks of odd widths at odd places, rule values and levels over their whole range.
TEST(RuleBlend, TheLanesMatchThePlainMix) {
    // A linear congruential generator with a fixed seed makes every run use the same inputs, so a
    // failing round can be repeated.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    constexpr int32_t kWidth = 37, kHeight = 9, kPitch = kWidth * 4;
    std::vector<uint32_t> src(kWidth * kHeight), rule(kWidth * kHeight), start(kWidth * kHeight);
    for (int round = 0; round < 40; ++round) {
        for (size_t i = 0; i < src.size(); ++i) {
            src[i] = next();
            rule[i] = next();
            start[i] = next();
        }
        // The level runs from -20 to 279, so clamping at both ends is exercised.
        const int32_t level = int32_t(next() % 300) - 20;
        const int32_t x = int32_t(next() % 5), y = int32_t(next() % 3);
        // Widths run from 0 to kWidth - x - 1, so the block stays inside the row and often leaves
        // a remainder that is not a multiple of four. The height runs to the last row.
        const int32_t w = int32_t(next() % uint32_t(kWidth - x)), h = kHeight - y;
        std::vector<uint32_t> fast = start, plain = start;
        RuleTransitionBlend(fast.data(), x, y, w, h, kPitch, src.data(), x, y, kPitch, rule.data(),
                            level);
        RuleTransitionBlendPlain(plain.data(), x, y, w, h, kPitch, src.data(), x, y, kPitch,
                                 rule.data(), level);
        ASSERT_EQ(fast, plain) << "round " << round << " level " << level << " width " << w;

        // Mixed into a third block: as the copy of the block underneath, then the blend.
        std::vector<uint32_t> mixed(start.size(), 0x12345678u), copied = mixed;
        // This is the element offset of the block's corner; RuleTransitionMix takes corner
        // pointers rather than positions.
        const size_t at = size_t(y) * kWidth + size_t(x);
        // Only the block is written, so pixels outside it keep the 0x12345678 filler in both
        // vectors.
        RuleTransitionMix(mixed.data() + at, kPitch, start.data() + at, kPitch, src.data() + at,
                          rule.data() + at, kPitch, w, h, level);
        // The reference copies start's block into the filler vector, then blends it in place; this
        // must equal the mix.
        CopyPixels(start.data() + at, copied.data() + at, w, h, kPitch, kPitch);
        RuleTransitionBlendPlain(copied.data(), x, y, w, h, kPitch, src.data(), x, y, kPitch,
                                 rule.data(), level);
        ASSERT_EQ(mixed, copied) << "round " << round << " level " << level << " width " << w;
    }
}

}  // namespace
