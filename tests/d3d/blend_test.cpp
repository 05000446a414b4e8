// The texture stage groups and the blend factor pairs of the graphics code, on single pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;
using testsupport::QuadStrip;
using testsupport::StageGroup;

// Each case gets a fresh 2x2 harness, so no state is carried from one group to the next. Blending
// is switched off, so the stage result reaches the target unchanged. Pixel (1,1) has its centre
// inside the 2x2 quad. Worked example for TextureTimesDiffuse, channel by channel: alpha
// 128*64/255 gives 0x20, red 192*255/255 gives 0xC0, green 64*128/255 gives 0x20, blue 32*0 gives
// 0. DiffuseColorTextureAlpha is expected to keep the diffuse colour with that same product alpha,
// 0x20.
TEST(Stage, EachGroupCombinesTexelAndDiffuseAsItSays) {
    const uint32_t texel = 0x80C04020u;    // a 128, r 192, g 64, b 32
    const uint32_t diffuse = 0x40FF8000u;  // a 64, r 255, g 128, b 0
    struct Case {
        StageGroup group;
        uint32_t want;
    };
    // MODULATE rounds: 64 * 128 / 255 = 32.1 -> 32; 128 * 64 / 255 -> 32.
    const Case cases[] = {
        {StageGroup::TextureTimesDiffuse, 0x20C02000u},
        {StageGroup::Diffuse, 0x40FF8000u},
        {StageGroup::DiffuseColorTextureAlpha, 0x20FF8000u},
        {StageGroup::TextureColorDiffuseAlpha, 0x40C04020u},
        {StageGroup::TextureColorDiffuseAlphaLinear, 0x40C04020u},
    };
    for (const Case& c : cases) {
        D3DHarness h(2, 2);
        h.FillTarget(0);
        h.UseGroup(c.group);
        h.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        // A texture of a single texel makes the expected value independent of the texture
        // coordinates the quad carries, so the linear group must give the same result as the plain
        // one.
        h.device->SetTexture(0, h.MakeTexture(1, 1, {texel}));
        ASSERT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 2, 2, diffuse)), Result::Ok);
        // The cast prints the group's numeric value, so a failure names its case.
        EXPECT_EQ(h.Pixel(1, 1), c.want) << static_cast<int>(c.group);
    }
}

// The factor pairs the graphics code sets, with the expected result written from the
// definitions in floating point: sat(round((S * Fs + D * Fd) / 255)) per channel.
double Factor(BlendFactor f, double s, double sa, double d) {
    // Gives the factor on the 0..255 scale for one channel. s and d are that channel's source and
    // destination values, and sa is the source alpha shared by all four channels, so SrcAlpha
    // scales every channel alike.
    switch (f) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 255;
        case BlendFactor::SrcColor:
            return s;
        case BlendFactor::InvSrcColor:
            return 255 - s;
        case BlendFactor::SrcAlpha:
            return sa;
        case BlendFactor::InvSrcAlpha:
            return 255 - sa;
        case BlendFactor::DestColor:
            return d;
        case BlendFactor::InvDestColor:
            return 255 - d;
    }
    // Only a factor not named in the switch reaches this line, and it is then treated as Zero.
    return 0;
}

// Shifts 0, 8, 16 and 24 walk blue, green, red and alpha, and alpha goes through the same formula.
// Trace for SrcAlpha/InvSrcAlpha, src 0x80FF0000 over dst 0xFF0000FF: red (255*128 + 0)/255 = 128,
// blue (0 + 255*127)/255 = 127, giving 0xBF80007F.
uint32_t Expected(BlendFactor fs, BlendFactor fd, uint32_t src, uint32_t dst) {
    uint32_t out = 0;
    double sa = src >> 24;
    for (int shift = 0; shift < 32; shift += 8) {
        double s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        double v = std::round((s * Factor(fs, s, sa, d) + d * Factor(fd, s, sa, d)) / 255.0);
        // Clamping before the shift stops a sum above 255 from carrying into the next channel; for
        // example One/One with 0xC0 + 0x60 = 0x120 becomes 0xFF. The clamp needs no lower bound
        // because inputs and factors are never negative.
        out |= static_cast<uint32_t>(std::min(v, 255.0)) << shift;
    }
    return out;
}

// Nine pairs, four sources and four destinations make 144 draws, each on a fresh 1x1 target. The
// values include alpha 0, 0x7F and 0xFF and channels at 0 and 255, where rounding and saturation
// differ most.
TEST(Blend, EveryFactorPairOfTheGraphicsCodeOnEveryChannelAlphaIncluded) {
    using F = BlendFactor;
    const std::pair<F, F> pairs[] = {
        {F::SrcAlpha, F::InvSrcAlpha},     {F::Zero, F::SrcColor},
        {F::InvDestColor, F::One},         {F::DestColor, F::One},
        {F::InvDestColor, F::InvSrcColor}, {F::One, F::InvSrcColor},
        {F::Zero, F::InvSrcColor},         {F::One, F::One},
        {F::SrcColor, F::DestColor},
    };
    const uint32_t sources[] = {0x80C04020u, 0xFFFFFFFFu, 0x00FF00FFu, 0x7F010203u};
    const uint32_t dests[] = {0x60104080u, 0x00000000u, 0xFFFFFFFFu, 0x80FEFDFCu};
    for (auto [fs, fd] : pairs) {
        for (uint32_t s : sources) {
            for (uint32_t d : dests) {
                D3DHarness h(1, 1);
                h.FillTarget(d);
                // The Diffuse group makes the blended source exactly the vertex colour s.
                h.UseGroup(StageGroup::Diffuse);
                h.UseBlend(fs, fd);
                ASSERT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 1, 1, s)),
                          Result::Ok);
                EXPECT_EQ(h.Pixel(0, 0), Expected(fs, fd, s, d))
                    << std::hex << "factors " << static_cast<int>(fs) << "/" << static_cast<int>(fd)
                    << " S " << s << " D " << d;
            }
        }
    }
}

// The Draw result is not checked here, so a refused draw shows up only as a wrong pixel. The
// second case stays below 255 in every channel, for example alpha 0x80 + 0x60 = 0xE0 and blue 0x20
// + 0x80 = 0xA0. In the third case every channel passes 255.
TEST(Blend, WorkedExamples) {
    struct Case {
        BlendFactor fs, fd;
        uint32_t src, dst, want;
    };
    const Case cases[] = {
        // Half-transparent red over opaque blue: alpha (128*128 + 255*127) / 255 = 191.25.
        {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, 0x80FF0000u, 0xFF0000FFu, 0xBF80007Fu},
        // Plain addition saturates.
        {BlendFactor::One, BlendFactor::One, 0x80C04020u, 0x60104080u, 0xE0D080A0u},
        {BlendFactor::One, BlendFactor::One, 0xC0C0C0C0u, 0x60606060u, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        D3DHarness h(1, 1);
        h.FillTarget(c.dst);
        h.UseGroup(StageGroup::Diffuse);
        h.UseBlend(c.fs, c.fd);
        h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 1, 1, c.src));
        EXPECT_EQ(h.Pixel(0, 0), c.want) << std::hex << c.src;
    }
}

// With blending off, the white target is replaced outright, alpha 0x10 included, so the source
// alpha does not mix anything.
TEST(Blend, DisabledBlendingWritesTheSourceAsItIs) {
    D3DHarness h(1, 1);
    h.FillTarget(0xFFFFFFFFu);
    h.UseGroup(StageGroup::Diffuse);
    h.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 1, 1, 0x10203040u));
    EXPECT_EQ(h.Pixel(0, 0), 0x10203040u);
}

// Unsupported marks a state or stage the device does not handle. InvalidParams marks a value
// refused on a state it does handle.
TEST(Blend, UnsupportedStatesAreRefused) {
    D3DHarness h(1, 1);
    EXPECT_EQ(h.device->SetRenderState(RenderState::ZEnable, 1), Result::Unsupported);
    EXPECT_EQ(h.device->SetRenderState(RenderState::CullMode, 2), Result::Unsupported);
    EXPECT_EQ(h.device->SetRenderState(RenderState::SrcBlend, 8), Result::InvalidParams);
    EXPECT_EQ(h.device->SetTextureStageState(1, StageState::ColorOp, 0), Result::Unsupported);
    EXPECT_EQ(h.device->SetRenderState(RenderState::Antialias, kAntialiasSortIndependent),
              Result::Ok);
    EXPECT_EQ(h.device->SetRenderState(RenderState::Lighting, 0), Result::Ok);
}

}  // namespace
