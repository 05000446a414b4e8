// Texture sampling: point and linear, clamp and wrap, texel-exact quads and the missing
// texture.
#include <gtest/gtest.h>

#include <vector>

#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;
using testsupport::QuadStrip;
using testsupport::StageGroup;
using testsupport::Vertex;

// Prepares a plain copy: the target is cleared to zero, the stage group is chosen, and blending
// with source factor One and destination factor Zero makes each drawn pixel replace what was
// there.
void UseCopy(D3DHarness& h, StageGroup group) {
    h.FillTarget(0);
    h.UseGroup(group);
    h.UseBlend(BlendFactor::One, BlendFactor::Zero);
}

// Stage 0 gets the same filter for magnification and minification, so a case tests one filter
// whatever the scale, plus one address mode for coordinates out of range.
void SetFilterAndAddress(D3DHarness& h, TextureFilter f, TextureAddress a) {
    h.device->SetTextureStageState(0, StageState::MagFilter, static_cast<uint32_t>(f));
    h.device->SetTextureStageState(0, StageState::MinFilter, static_cast<uint32_t>(f));
    h.device->SetTextureStageState(0, StageState::Address, static_cast<uint32_t>(a));
}

TEST(Sampling, HalfPixelShiftedQuadPutsEachTexelOnItsPixel) {
    // The grey ramp of the renderer's colour self-test, with and without filtering.
    std::vector<uint32_t> ramp(256);
    // Grey level i in all three channels with opaque alpha; texel 5 is 0xFF050505.
    for (uint32_t i = 0; i < 256; ++i) ramp[i] = 0xFF000000u | i * 0x010101u;
    for (TextureFilter f : {TextureFilter::Point, TextureFilter::Linear}) {
        D3DHarness h(20, 20);
        UseCopy(h, StageGroup::TextureTimesDiffuse);
        SetFilterAndAddress(h, f, TextureAddress::Clamp);
        h.device->SetTexture(0, h.MakeTexture(16, 16, ramp));
        // Corners at -0.5 and 15.5 put each pixel centre exactly on a texel centre, so linear
        // filtering has nothing to blend and must match point.
        ASSERT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(-0.5f, -0.5f, 15.5f, 15.5f)),
                  Result::Ok);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                // Pixels past the 16 x 16 quad keep the zero from UseCopy; inside, pixel (3, 2)
                // expects ramp[35].
                uint32_t want = (x < 16 && y < 16) ? ramp[y * 16 + x] : 0u;
                ASSERT_EQ(h.Pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(Sampling, PointAndLinearWithClampAndWrap) {
    const uint32_t A = 0xFF0000FFu, B = 0xFF00FF00u, C = 0xFFFF0000u, D = 0xFFFFFFFFu;
    const uint32_t black = 0xFF000000u;
    auto grey = [](uint32_t v) { return 0xFF000000u | v * 0x010101u; };
    struct Case {
        TextureFilter filter;
        TextureAddress address;
        std::vector<uint32_t> texels;
        float u0, u1;
        std::vector<uint32_t> want;  // pixels 0..7 of row 0
    };
    // Eight pixels wide. With u from -0.5 to 1.5 over a 4-texel row, pixel i samples u*4 at
    // i - 1.5; with u 0..1 over a 2-texel row, linear reads position (i - 1.5) / 4.
    const std::vector<Case> cases = {
        {TextureFilter::Point,
         TextureAddress::Wrap,
         {A, B, C, D},
         -0.5f,
         1.5f,
         {C, D, A, B, C, D, A, B}},
        {TextureFilter::Point,
         TextureAddress::Clamp,
         {A, B, C, D},
         -0.5f,
         1.5f,
         {A, A, A, B, C, D, D, D}},
        {TextureFilter::Linear,
         TextureAddress::Clamp,
         {black, 0xFFFFFFFFu},
         0.0f,
         1.0f,
         {black, black, grey(32), grey(96), grey(159), grey(223), grey(255), grey(255)}},
        {TextureFilter::Linear,
         TextureAddress::Wrap,
         {black, 0xFFFFFFFFu},
         0.0f,
         1.0f,
         {grey(96), grey(32), grey(32), grey(96), grey(159), grey(223), grey(223), grey(159)}},
    };
    // Worked cases: point-wrap pixel 0 samples -1.5, whose floor -2 wraps to texel 2, C, while
    // clamp gives A. Linear-clamp pixel 2 lies 0.125 of the way from black to white, 31.9, rounded
    // to grey(32); linear-wrap pixel 0 at -0.375 blends in the wrapped white texel with weight
    // 0.375, 95.6, so grey(96).
    for (const Case& c : cases) {
        D3DHarness h(8, 1);
        // With a white diffuse, the texture gives the colour and the diffuse gives alpha 0xFF, so
        // the pixels are the sampled texels.
        UseCopy(h, StageGroup::TextureColorDiffuseAlpha);
        SetFilterAndAddress(h, c.filter, c.address);
        h.device->SetTexture(0, h.MakeTexture(static_cast<uint32_t>(c.texels.size()), 1, c.texels));
        ASSERT_EQ(h.Draw(PrimitiveType::TriangleStrip,
                         QuadStrip(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFFu, c.u0, 0, c.u1, 1)),
                  Result::Ok);
        EXPECT_EQ(h.Pixels(), c.want) << "filter " << static_cast<int>(c.filter) << " address "
                                      << static_cast<int>(c.address);
    }
}

TEST(Sampling, LinearOnATexelBoundaryBlendsTheTwoRowsHalfAndHalf) {
    // A scan line at v = row / height lies between two texel rows: linear reads both alike.
    std::vector<uint32_t> rows{0xFF000000u, 0xFF646464u, 0xFFC8C8C8u, 0xFFFAFAFAu};
    // Point is a control here: it takes a single row, so only linear produces the blend.
    for (TextureFilter f : {TextureFilter::Linear, TextureFilter::Point}) {
        D3DHarness h(4, 4);
        UseCopy(h, StageGroup::TextureTimesDiffuse);
        SetFilterAndAddress(h, f, TextureAddress::Clamp);
        h.device->SetTexture(0, h.MakeTexture(1, 4, rows));
        // The line runs at v 0.5; 0.5 x 4 rows minus the half-texel centre offset is 1.5, midway
        // between rows 1 and 2.
        ASSERT_EQ(h.Draw(PrimitiveType::LineList, {Vertex(-0.5f, 1.5f, 0xFFFFFFFFu, 0, 0.5f),
                                                   Vertex(3.5f, 1.5f, 0xFFFFFFFFu, 1, 0.5f)}),
                  Result::Ok);
        // Linear gives (0x64 + 0xC8) / 2 = 0x96 per channel; point floors 0.5 x 4 = 2 to rows[2].
        uint32_t want = f == TextureFilter::Linear ? 0xFF969696u : rows[2];
        for (int x = 0; x < 4; ++x) EXPECT_EQ(h.Pixel(x, 2), want) << x;
        EXPECT_EQ(h.Pixel(0, 1), 0u);
    }
}

TEST(Sampling, NoTextureBoundReadsOpaqueWhite) {
    struct Case {
        StageGroup group;
        uint32_t want;
    };
    // Diffuse 0x80402010 against a white texel.
    const Case cases[] = {
        {StageGroup::TextureTimesDiffuse, 0x80402010u},
        {StageGroup::TextureColorDiffuseAlpha, 0x80FFFFFFu},
        {StageGroup::DiffuseColorTextureAlpha, 0x80402010u},
    };
    for (const Case& c : cases) {
        D3DHarness h(4, 4);
        UseCopy(h, c.group);
        // With stage 0 unbound every sample is opaque white: multiplying returns the diffuse
        // unchanged, and TextureColorDiffuseAlpha takes the white colour with the diffuse alpha
        // 0x80.
        h.device->SetTexture(0, nullptr);
        h.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 4, 4, 0x80402010u));
        EXPECT_EQ(h.Pixel(2, 2), c.want) << static_cast<int>(c.group);
    }
}

TEST(Sampling, MagnifiedQuadIsTheSameWhetherStretchedOrTiled) {
    // A 2x scale of a 4x4 texture: the left and right halves drawn as two quads with the
    // matching texture coordinates give the same picture as one quad.
    std::vector<uint32_t> texels(16);
    // Every texel differs: red is i x 17 and blue 255 - i x 17, so texel 0 is pure blue and texel
    // 15 pure red.
    for (uint32_t i = 0; i < 16; ++i) texels[i] = 0xFF000000u | (i * 17) << 16 | (255 - i * 17);
    D3DHarness whole(8, 8), halves(8, 8);
    for (D3DHarness* h : {&whole, &halves}) {
        UseCopy(*h, StageGroup::TextureColorDiffuseAlphaLinear);
        h->device->SetTexture(0, h->MakeTexture(4, 4, texels));
    }
    whole.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 8, 8));
    // The halves map u 0 to 0.5 over pixels 0 to 4 and 0.5 to 1 over pixels 4 to 8, the same u
    // each pixel gets from the whole quad, so linear filtering must leave no seam at the join.
    halves.Draw(PrimitiveType::TriangleStrip, QuadStrip(0, 0, 4, 8, 0xFFFFFFFFu, 0, 0, 0.5f, 1));
    halves.Draw(PrimitiveType::TriangleStrip, QuadStrip(4, 0, 8, 8, 0xFFFFFFFFu, 0.5f, 0, 1, 1));
    EXPECT_EQ(whole.Pixels(), halves.Pixels());
}

}  // namespace
