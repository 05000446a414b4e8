// The fast rasteriser paths against the plain ones, byte for byte, on random quads, states
// and pixels, with the span loops at every vector level the machine has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/d3d/pixel_ops.h"
#include "platform/d3d/rasterizer.h"
#include "platform/d3d/span_kernels.h"
#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::AtLevel;
using testsupport::D3DHarness;
using testsupport::LevelsToTest;
using testsupport::StageGroup;
using testsupport::Vertex;

uint32_t RandomPixel(std::mt19937& rng) {
    uint32_t p = rng();
    switch (rng() % 6) {  // favour the alphas that take shortcuts, and their neighbours
        case 0:
            return p | 0xFF000000u;
        case 1:
            return p & 0x00FFFFFFu;
        case 2:
            return (p & 0x00FFFFFFu) | 0xFE000000u;
        case 3:
            return (p & 0x00FFFFFFu) | 0x01000000u;
        default:
            return p;
    }
}

// A texture of the given size with random texels, its pitch up to two texels wider, opaque one
// time in five; the texels are kept in *texels.
TextureView RandomTexture(std::mt19937& rng, int32_t width, int32_t height,
                          std::vector<uint32_t>* texels) {
    TextureView tex;
    tex.width = width;
    tex.height = height;
    tex.pitch = width + static_cast<int32_t>(rng() % 3);
    tex.opaque = rng() % 5 == 0;
    texels->resize(size_t(tex.pitch) * height);
    for (uint32_t& t : *texels) t = RandomPixel(rng);
    tex.pixels = texels->data();
    return tex;
}

struct Scene {
    uint32_t texW, texH;
    bool opaqueFormat;  // a texture without alpha: its texels read with alpha 255
    std::vector<uint32_t> texels;
    bool bindTexture;
    StageGroup group;
    bool blend;
    BlendFactor fs, fd;
    PrimitiveType type;
    std::vector<TLVertex> vertices;
    std::vector<uint16_t> indices;
};

float Pick(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Vertices of one random quad in strip order: on whole texels, on the half-pixel grid,
// anywhere, with corners anywhere, or turned.
std::vector<TLVertex> RandomQuad(std::mt19937& rng, const Scene& s) {
    uint32_t d0 = RandomPixel(rng);
    if (rng() % 4 == 0) d0 = (rng() & 0xFF000000u) | 0x00FFFFFFu;  // a picture faded by alpha
    bool oneColour = rng() % 2 == 0;
    auto diffuse = [&] { return oneColour ? d0 : RandomPixel(rng); };
    int kind = static_cast<int>(rng() % 6);
    if (kind == 5) {
        // A part of the texture enlarged over a larger area, as the full-screen picture is.
        float x0 = Pick(rng, -8, 20), y0 = Pick(rng, -8, 20);
        float x1 = x0 + Pick(rng, 8, 48), y1 = y0 + Pick(rng, 4, 30);
        float u0 = Pick(rng, -0.2f, 0.6f), v0 = Pick(rng, -0.2f, 0.6f);
        float u1 = u0 + Pick(rng, 0.05f, 0.6f), v1 = v0 + Pick(rng, 0.05f, 0.6f);
        return {Vertex(x0, y0, diffuse(), u0, v0), Vertex(x1, y0, diffuse(), u1, v0),
                Vertex(x0, y1, diffuse(), u0, v1), Vertex(x1, y1, diffuse(), u1, v1)};
    }
    if (kind <= 1) {
        // Texel for pixel: a tile drawn 1:1 with the half-pixel shift (kind 0), or placed
        // on whole pixels (kind 1).
        float shift = kind == 0 ? -0.5f : 0.0f;
        int x = static_cast<int>(rng() % 60) - 10, y = static_cast<int>(rng() % 50) - 10;
        int w = 1 + static_cast<int>(rng() % s.texW), h = 1 + static_cast<int>(rng() % s.texH);
        int tx = static_cast<int>(rng() % (s.texW - w + 1)),
            ty = static_cast<int>(rng() % (s.texH - h + 1));
        if (rng() % 4 == 0) tx -= static_cast<int>(rng() % 3);  // reach outside: clamp / wrap
        float u0 = static_cast<float>(tx) / s.texW, u1 = static_cast<float>(tx + w) / s.texW;
        float v0 = static_cast<float>(ty) / s.texH, v1 = static_cast<float>(ty + h) / s.texH;
        float x0 = x + shift, y0 = y + shift, x1 = x + w + shift, y1 = y + h + shift;
        return {Vertex(x0, y0, diffuse(), u0, v0), Vertex(x1, y0, diffuse(), u1, v0),
                Vertex(x0, y1, diffuse(), u0, v1), Vertex(x1, y1, diffuse(), u1, v1)};
    }
    float u0 = Pick(rng, -1, 1), v0 = Pick(rng, -1, 1), u1 = Pick(rng, 0, 2), v1 = Pick(rng, 0, 2);
    if (kind == 2) {
        float x0 = Pick(rng, -8, 40), y0 = Pick(rng, -8, 30);
        float x1 = x0 + Pick(rng, 0, 30), y1 = y0 + Pick(rng, 0, 30);
        return {Vertex(x0, y0, diffuse(), u0, v0), Vertex(x1, y0, diffuse(), u1, v0),
                Vertex(x0, y1, diffuse(), u0, v1), Vertex(x1, y1, diffuse(), u1, v1)};
    }
    if (kind == 3) {
        // Four corners anywhere: folded and concave quads whose halves overlap or part.
        auto any = [&](float u, float v) {
            return Vertex(Pick(rng, -8, 56), Pick(rng, -8, 48), diffuse(), u, v);
        };
        return {any(u0, v0), any(u1, v0), any(u0, v1), any(u1, v1)};
    }
    float cx = Pick(rng, 0, 48), cy = Pick(rng, 0, 40), a = Pick(rng, 0, 6.3f);
    float hw = Pick(rng, 1, 20), hh = Pick(rng, 1, 20);
    float c = std::cos(a), sn = std::sin(a);
    auto corner = [&](float dx, float dy, float u, float v) {
        return Vertex(cx + dx * c - dy * sn, cy + dx * sn + dy * c, diffuse(), u, v);
    };
    return {corner(-hw, -hh, u0, v0), corner(hw, -hh, u1, v0), corner(-hw, hh, u0, v1),
            corner(hw, hh, u1, v1)};
}

Scene RandomScene(std::mt19937& rng) {
    static const uint32_t kSizes[] = {1, 2, 3, 4, 7, 8, 16, 32, 64};
    Scene s;
    s.texW = kSizes[rng() % 9];
    s.texH = kSizes[rng() % 9];
    s.texels.resize(s.texW * s.texH);
    if (rng() % 2 == 0) {
        for (uint32_t& t : s.texels) t = RandomPixel(rng);
    } else {
        // Runs of opaque, clear and translucent texels, as in figures and glyphs.
        uint32_t run = 0, alpha = 0;
        for (uint32_t& t : s.texels) {
            if (run == 0) {
                run = 1 + rng() % 24;
                alpha = (rng() % 3 == 0) ? (rng() & 0xFF000000u) : (rng() % 2 ? 0xFF000000u : 0);
            }
            --run;
            t = (rng() & 0x00FFFFFFu) | alpha;
        }
    }
    s.opaqueFormat = rng() % 6 == 0;
    s.bindTexture = rng() % 5 != 0;
    s.group = static_cast<StageGroup>(rng() % 5);
    s.blend = rng() % 6 != 0;
    bool over = rng() % 2 == 0;
    s.fs = over ? BlendFactor::SrcAlpha : static_cast<BlendFactor>(rng() % 8);
    s.fd = over ? BlendFactor::InvSrcAlpha : static_cast<BlendFactor>(rng() % 8);
    int layout = static_cast<int>(rng() % 4);
    int quads = 1 + static_cast<int>(rng() % 3);
    for (int q = 0; q < quads; ++q) {
        auto quad = RandomQuad(rng, s);
        auto base = static_cast<uint16_t>(s.vertices.size());
        s.vertices.insert(s.vertices.end(), quad.begin(), quad.end());
        if (layout == 0) {
            s.type = PrimitiveType::TriangleList;  // (0, 1, 2), (2, 1, 3): paired into quads
            for (uint16_t i : {0, 1, 2, 2, 1, 3}) s.indices.push_back(base + i);
        } else if (layout == 1) {
            s.type = PrimitiveType::TriangleList;  // the other diagonal: drawn as triangles
            for (uint16_t i : {0, 1, 3, 0, 3, 2}) s.indices.push_back(base + i);
        } else if (layout == 2) {
            s.type = PrimitiveType::TriangleFan;
            s.indices = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                         static_cast<uint16_t>(base + 2)};
            break;
        } else {
            s.type = PrimitiveType::TriangleStrip;  // one strip, every quad after the first
            for (uint16_t i = 0; i < 4; ++i) s.indices.push_back(base + i);  // joins the last
        }
    }
    return s;
}

void Render(D3DHarness& h, const Scene& s, const std::vector<uint32_t>& background,
            RasterPath path) {
    h.device->SetRasterPathForTesting(path);
    LockedRect lr;
    h.target->Lock(&lr);
    std::memcpy(lr.bits, background.data(), background.size() * 4);
    h.target->Unlock();
    h.UseGroup(s.group);
    h.device->SetRenderState(RenderState::AlphaBlendEnable, s.blend ? 1 : 0);
    h.UseBlend(s.fs, s.fd);
    h.device->SetTexture(0, s.bindTexture
                                ? h.MakeTexture(s.texW, s.texH, s.texels,
                                                s.opaqueFormat ? kFormatXrgb32 : kFormatArgb32)
                                : nullptr);
    h.Draw(s.type, s.vertices, s.indices);
}

// Draws `iterations` scenes from `makeScene` over random backgrounds on the plain rasteriser and
// on the fast path at every level this processor has, and holds them equal byte for byte.
// Returns how many scenes changed the picture, so that a test can check they did draw.
template <typename MakeScene>
int CompareFastWithPlain(std::mt19937& rng, int iterations, MakeScene makeScene) {
    constexpr uint32_t kW = 48, kH = 40;
    std::vector<uint32_t> background(kW * kH);
    int drawnScenes = 0;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        Scene s = makeScene(rng);
        for (uint32_t& p : background) p = RandomPixel(rng);
        D3DHarness plain(kW, kH);
        Render(plain, s, background, RasterPath::Reference);
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            D3DHarness fast(kW, kH);
            Render(fast, s, background, RasterPath::Fast);
            EXPECT_EQ(plain.Pixels(), fast.Pixels())
                << "iteration " << iteration << " level " << int(level);
            if (plain.Pixels() != fast.Pixels()) return drawnScenes;
        }
        drawnScenes += plain.Pixels() != background;
    }
    return drawnScenes;
}

TEST(FastPath, RandomQuadsComeOutByteForByteAsFromThePlainRasteriser) {
    std::mt19937 rng(20261214);
    const int drawnScenes = CompareFastWithPlain(rng, 900, RandomScene);
    EXPECT_GT(drawnScenes, 600);  // most scenes did draw something
}

// Flakes and petals as the weather draws them: a soft flake texture drawn square at whole
// fractions of its size on whole pixels, or the cells of a sheet of petal designs shrunk and
// turned about their centres; white with the fade in the vertex alpha, modulated by the texture,
// filtered linearly, clamped, blended over the picture. Now and then off the whole pixels.
Scene RandomWeatherScene(std::mt19937& rng) {
    Scene s;
    const bool petals = rng() % 2 == 0;
    const uint32_t cell = petals ? 16u << (rng() % 3) : 0;  // designs of 16, 32 or 64 texels
    s.texW = petals ? 4 * cell : 32;
    s.texH = petals ? 4 * cell : 32;
    s.texels.resize(s.texW * s.texH);
    for (uint32_t y = 0; y < s.texH; ++y) {
        for (uint32_t x = 0; x < s.texW; ++x) {
            uint32_t& t = s.texels[y * s.texW + x];
            if (petals) {
                const double dx = x % cell - (cell - 1) / 2.0, dy = y % cell - (cell - 1) / 2.0;
                const double r = dx * dx / (cell * cell * 0.22) + dy * dy / (cell * cell * 0.07);
                t = r <= 1.0   ? (rng() & 0x00FFFFFFu) | 0xFF000000u
                    : r <= 1.3 ? RandomPixel(rng)
                               : 0;
            } else {
                const double d = std::hypot(x - 15.5, y - 15.5) / 15.5;
                t = static_cast<uint32_t>(std::lround(std::fmax(0.0, 1.0 - d) * 255)) << 24 |
                    (rng() % 4 == 0 ? rng() & 0x00FFFFFFu : 0x00FFFFFFu);
            }
        }
    }
    s.opaqueFormat = false;
    s.bindTexture = true;
    s.group = StageGroup::TextureTimesDiffuse;
    s.blend = true;
    s.fs = BlendFactor::SrcAlpha;
    s.fd = BlendFactor::InvSrcAlpha;
    s.type = PrimitiveType::TriangleList;  // (0, 1, 2), (2, 1, 3): each a quad
    const int quads = 1 + static_cast<int>(rng() % 6);
    for (int q = 0; q < quads; ++q) {
        const uint32_t alpha = rng() % 2 ? 255 : rng() % 8 == 0 ? 0 : rng() % 256;
        const uint32_t colour = alpha << 24 | 0x00FFFFFFu;
        const float size = static_cast<float>((petals ? cell : s.texW) * (1 + rng() % 10) / 10);
        float left = static_cast<float>(static_cast<int>(rng() % 90) - 40);
        float top = static_cast<float>(static_cast<int>(rng() % 80) - 40);
        if (rng() % 5 == 0) {
            left += Pick(rng, 0, 1);
            top += Pick(rng, 0, 1);
        }
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1, angle = 0;
        if (petals) {
            u0 = 0.25f * static_cast<float>(rng() % 4);
            v0 = 0.25f * static_cast<float>(rng() % 4);
            u1 = u0 + 0.25f;
            v1 = v0 + 0.25f;
            angle = rng() % 8 == 0 ? 0.0f : Pick(rng, -7, 7);
        }
        const float cx = left + size / 2.0f, cy = top + size / 2.0f;
        const float c = std::cos(angle), sn = std::sin(angle);
        const float corners[4][4] = {{left, top, u0, v0},
                                     {left + size, top, u1, v0},
                                     {left, top + size, u0, v1},
                                     {left + size, top + size, u1, v1}};
        const auto base = static_cast<uint16_t>(s.vertices.size());
        for (const auto& corner : corners) {
            const float dx = corner[0] - cx, dy = corner[1] - cy;
            s.vertices.push_back(Vertex(c * dx + sn * dy + cx, -sn * dx + c * dy + cy, colour,
                                        corner[2], corner[3]));
        }
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) s.indices.push_back(static_cast<uint16_t>(base + i));
    }
    return s;
}

TEST(FastPath, FlakesAndPetalsComeOutByteForByteAsFromThePlainRasteriser) {
    std::mt19937 rng(20261217);
    EXPECT_GT(CompareFastWithPlain(rng, 400, RandomWeatherScene), 250);
}

// Particle sprites as the particles draw them: a soft 64-texel spark drawn square, enlarged or
// shrunk by any scale about a point anywhere (off the whole pixels), white with the particle's
// alpha in the vertex alpha (or in all four bytes, for the other blends), modulated by the
// texture, filtered linearly, clamped, blended over the picture or added onto it.
Scene RandomSparkScene(std::mt19937& rng) {
    Scene s;
    s.texW = s.texH = 64;
    s.texels.resize(64 * 64);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5) / 31.5;
            s.texels[y * 64 + x] = static_cast<uint32_t>(std::lround(std::fmax(0.0, 1.0 - d) * 255))
                                       << 24 |
                                   (rng() % 4 == 0 ? rng() & 0x00FFFFFFu : 0x0040FFE0u);
        }
    }
    s.opaqueFormat = false;
    s.bindTexture = true;
    s.group = StageGroup::TextureTimesDiffuse;
    s.blend = true;
    const bool over = rng() % 4 != 0;
    s.fs = over ? BlendFactor::SrcAlpha : BlendFactor::One;
    s.fd = over ? BlendFactor::InvSrcAlpha : BlendFactor::InvSrcColor;
    s.type = PrimitiveType::TriangleStrip;
    const uint32_t alpha = rng() % 2 ? 255 : rng() % 256;
    const uint32_t colour = over ? alpha << 24 | 0x00FFFFFFu : alpha * 0x01010101u;
    const float half = 32.0f * Pick(rng, 0.3f, 1.6f);
    const float x = Pick(rng, -20, 68), y = Pick(rng, -20, 60);
    s.vertices = {
        Vertex(x - half, y - half, colour, 0, 0), Vertex(x + half, y - half, colour, 1, 0),
        Vertex(x - half, y + half, colour, 0, 1), Vertex(x + half, y + half, colour, 1, 1)};
    s.indices = {0, 1, 2, 3};
    return s;
}

TEST(FastPath, ParticleSparksComeOutByteForByteAsFromThePlainRasteriser) {
    std::mt19937 rng(20261220);
    EXPECT_GT(CompareFastWithPlain(rng, 300, RandomSparkScene), 250);
}

// Lines of every slope and length, from anywhere to anywhere on and off the target, with
// colours that ramp or stay, as rain streaks and wave rows are drawn.
Scene RandomLineScene(std::mt19937& rng) {
    Scene s = RandomScene(rng);
    s.type = PrimitiveType::LineList;
    s.vertices.clear();
    s.indices.clear();
    if (rng() % 3 == 0) {  // the streaks' blend: added onto the picture
        s.blend = true;
        s.fs = BlendFactor::One;
        s.fd = BlendFactor::InvSrcColor;
    }
    // Now and then a shower of them, so that lines cross and their order on a pixel counts.
    const int lines = static_cast<int>(rng() % 5 == 0 ? 20 + rng() % 150 : 1 + rng() % 6);
    for (int k = 0; k < lines; ++k) {
        float x0 = Pick(rng, -10, 58), y0 = Pick(rng, -10, 50);
        float x1 = x0, y1 = y0;
        switch (rng() % 4) {
            case 0:  // steep, as a falling streak
                x1 = x0 + Pick(rng, -3, 3);
                y1 = y0 + Pick(rng, -45, 45);
                break;
            case 1:  // on whole pixels
                x0 = std::round(x0);
                y0 = std::round(y0);
                x1 = x0 + static_cast<float>(rng() % 21) - 10.0f;
                y1 = y0 + static_cast<float>(rng() % 21) - 10.0f;
                break;
            default:
                x1 = Pick(rng, -10, 58);
                y1 = Pick(rng, -10, 50);
                break;
        }
        uint32_t c0 = RandomPixel(rng), c1 = rng() % 2 ? c0 : RandomPixel(rng);
        if (rng() % 3 == 0) {  // grey in all four bytes, fading to clear at one end or none
            c0 = (rng() & 0xFFu) * 0x01010101u;
            c1 = rng() % 3 == 0 ? c0 : rng() % 2 ? 0u : (rng() & 0xFFu) * 0x01010101u;
            if (rng() % 2) std::swap(c0, c1);
        }
        const auto base = static_cast<uint16_t>(s.vertices.size());
        s.vertices.push_back(Vertex(x0, y0, c0, Pick(rng, -1, 1), Pick(rng, -1, 1)));
        s.vertices.push_back(Vertex(x1, y1, c1, Pick(rng, -1, 1), Pick(rng, -1, 1)));
        s.indices.push_back(base);
        s.indices.push_back(static_cast<uint16_t>(base + 1));
    }
    return s;
}

TEST(FastPath, RandomLinesComeOutByteForByteAsFromThePlainRasteriser) {
    std::mt19937 rng(20261215);
    EXPECT_GT(CompareFastWithPlain(rng, 1500, RandomLineScene), 1000);
}

// Showers of rain streaks added onto the picture: three lines from clear to grey, grey, and
// back to clear, of lengths up to a few hundred pixels at any slope, crossing the edges and each
// other; now and then one longer than the vector loops take in their 32-bit lanes.
Scene RandomShowerScene(std::mt19937& rng) {
    Scene s = RandomScene(rng);
    s.type = PrimitiveType::LineList;
    s.vertices.clear();
    s.indices.clear();
    s.blend = true;
    s.fs = BlendFactor::One;
    s.fd = BlendFactor::InvSrcColor;
    s.bindTexture = rng() % 4 == 0;  // the stage passes the diffuse colour or reads white
    const int streaks = 1 + static_cast<int>(rng() % 40);
    for (int k = 0; k < streaks; ++k) {
        const float length = rng() % 10 == 0 ? Pick(rng, 900, 3000) : Pick(rng, 0, 300);
        const float angle = rng() % 3 == 0 ? Pick(rng, 0, 6.3f) : Pick(rng, 1.4f, 1.75f);
        const float hx = Pick(rng, -60, 108), hy = Pick(rng, -60, 100);
        const float dx = std::cos(angle) * length, dy = std::sin(angle) * length;
        const uint32_t grey = (rng() & 0xFFu) * 0x01010101u;
        const float at[4] = {0.0f, 0.25f, 0.75f, 1.0f};
        const uint32_t colours[4] = {0, grey, grey, 0};
        const auto base = static_cast<uint16_t>(s.vertices.size());
        for (int p = 0; p < 4; ++p) {
            const bool whole = rng() % 2 == 0;  // streaks end on whole pixels
            const float x = hx + dx * at[p], y = hy + dy * at[p];
            s.vertices.push_back(Vertex(whole ? std::trunc(x) : x, whole ? std::trunc(y) : y,
                                        colours[p], 0.0f, 0.0f));
        }
        for (uint16_t i : {0, 1, 1, 2, 2, 3}) s.indices.push_back(static_cast<uint16_t>(base + i));
    }
    return s;
}

TEST(FastPath, RainShowersComeOutByteForByteAsFromThePlainRasteriser) {
    std::mt19937 rng(20261216);
    EXPECT_GT(CompareFastWithPlain(rng, 600, RandomShowerScene), 450);
}

TEST(FastPath, VectorOverBlendsMatchThePlainOnes) {
    std::mt19937 rng(7);
    for (int run = 0; run < 2000; ++run) {
        int n = static_cast<int>(rng() % 70);
        std::vector<uint32_t> src(n), a(n), b;
        int sameAlpha = static_cast<int>(rng() % 3);  // runs of all-opaque or all-clear sources
        uint32_t alpha = (rng() % 2) ? 0xFF000000u : 0;
        for (int k = 0; k < n; ++k) {
            if (sameAlpha == 1 && rng() % 20 == 0) alpha ^= 0xFF000000u;
            src[k] = sameAlpha != 0 ? ((rng() & 0x00FFFFFFu) | alpha) : RandomPixel(rng);
            a[k] = rng();
        }
        TexelMask mask;
        switch (rng() % 4) {
            case 0:
                break;  // the texels as they are
            case 1:
                mask = TexelMask{0, 0x00FFFFFFu, static_cast<uint32_t>(rng()) & 0xFF000000u};
                break;
            case 2:
                mask = TexelMask{0, 0xFF000000u, static_cast<uint32_t>(rng()) & 0x00FFFFFFu};
                break;
            default:
                mask = TexelMask{0xFF000000u, rng() % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu, 0};
        }
        std::vector<uint32_t> plain = a, plainMasked = a;
        BlendOverSpanPlain(src.data(), plain.data(), n);
        BlendOverTexelsPlain(src.data(), mask, plainMasked.data(), n);
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            b = a;
            BlendOverSpan(src.data(), b.data(), n);
            ASSERT_EQ(b, plain) << "run " << run << " level " << int(level);
            b = a;
            BlendOverTexels(src.data(), mask, b.data(), n);
            ASSERT_EQ(b, plainMasked) << "run " << run << " level " << int(level);
        }
    }
}

TEST(FastPath, VectorLerpsMatchThePlainOnes) {
    std::mt19937 rng(11);
    ColumnPlan plan;  // kept from run to run, as the rasteriser keeps it from row to row
    for (int run = 0; run < 1500; ++run) {
        int n = static_cast<int>(rng() % 45);
        std::vector<uint32_t> a(n), b(n), fast(n), plain(n);
        for (int k = 0; k < n; ++k) {
            a[k] = rng();
            b[k] = rng();
        }
        uint32_t w = rng() % 256;
        LerpSpanConstantPlain(a.data(), b.data(), w, plain.data(), n);
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            LerpSpanConstant(a.data(), b.data(), w, fast.data(), n);
            ASSERT_EQ(fast, plain) << "run " << run << " level " << int(level);
        }

        // Columns read at a random start and step, forwards or backwards; half of the steps
        // enlarge (at most one texel per pixel), some by exactly one texel. The vector loops may
        // read sixteen columns past the last one a pixel reads.
        std::vector<uint32_t> columns(4 * n + 8 + 16);
        for (uint32_t& c : columns) c = rng();
        constexpr int64_t kOne = int64_t{1} << kTexelFracBits;
        int64_t step = rng() % 2 ? static_cast<int64_t>(rng() % (3 * kOne))
                                 : static_cast<int64_t>(rng() % (kOne + 1));
        if (rng() % 8 == 0) step = kOne;
        bool backwards = rng() % 4 == 0;
        int64_t start = kOne * 2 + static_cast<int64_t>(rng() % (1 << 20));
        if (backwards) {
            start += step * n;
            step = -step;
        }
        int64_t first = -1;
        uint32_t keep = rng() % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu, add = rng() & ~keep;
        LerpColumnsPlain(columns.data(), start, step, first, plain.data(), n, keep, add);
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            LerpColumns(columns.data(), start, step, first, fast.data(), n, keep, add);
            ASSERT_EQ(fast, plain) << "run " << run << " level " << int(level);
            // Rows that share a plan: the same row again, then rows that each differ from the
            // one before in one thing only: the start, the start of the columns, the length,
            // the step.
            struct Row {
                int64_t s, step, first;
                int32_t n;
            };
            const int64_t moved = start + static_cast<int64_t>(rng() % (kOne / 2));
            const Row rows[] = {{start, step, first, n},
                                {moved, step, first, n},
                                {moved, step, first + 1, n},
                                {moved, step, first + 1, n / 2},
                                {moved, step / 2, first + 1, n / 2}};
            for (const Row& row : rows) {
                std::vector<uint32_t> shifted(n);
                fast.assign(n, 0);
                LerpColumnsPlain(columns.data(), row.s, row.step, row.first, shifted.data(), row.n,
                                 keep, add);
                LerpColumns(columns.data(), row.s, row.step, row.first, fast.data(), row.n, keep,
                            add, &plan);
                ASSERT_EQ(fast, shifted) << "run " << run << " level " << int(level);
            }
        }
    }
}

TEST(FastPath, VectorLinearSamplingInAnyDirectionMatchesThePlainOne) {
    std::mt19937 rng(13);
    constexpr int64_t kOne = int64_t{1} << kTexelFracBits;
    for (int run = 0; run < 1500; ++run) {
        const auto width = 2 + static_cast<int32_t>(rng() % 40);
        const auto height = 2 + static_cast<int32_t>(rng() % 40);
        std::vector<uint32_t> texels;
        const TextureView tex = RandomTexture(rng, width, height, &texels);
        const auto au = rng() % 2 ? TextureAddress::Clamp : TextureAddress::Wrap;
        const auto av = rng() % 2 ? TextureAddress::Clamp : TextureAddress::Wrap;
        // Rows that start inside or just outside the texture and cross it turned, shrunk or
        // enlarged; most stay inside, some reach over an edge.
        auto position = [&](int32_t size) {
            return static_cast<int64_t>(rng() % (uint64_t(size + 2) * kOne)) - kOne;
        };
        auto step = [&] {
            return static_cast<int64_t>(rng() % (3 * kOne)) - static_cast<int64_t>(3 * kOne / 2);
        };
        const int64_t s = position(tex.width), t = position(tex.height);
        const int64_t ds = rng() % 4 ? step() / 8 : step(), dt = rng() % 4 ? step() / 8 : step();
        const int32_t n = static_cast<int32_t>(rng() % 70);
        TexelCombine combine;
        switch (rng() % 4) {
            case 0:
                break;
            case 1:
                combine =
                    TexelCombine{0x00FFFFFFu, static_cast<uint32_t>(rng() & 0xFF000000u), 255};
                break;
            case 2:
                combine =
                    TexelCombine{0xFF000000u, static_cast<uint32_t>(rng() & 0x00FFFFFFu), 255};
                break;
            default:
                combine.alphaScale = rng() % 256;
        }
        std::vector<uint32_t> plain(n), fast(n);
        SampleLinearSpanPlain(tex, au, av, s, t, ds, dt, combine, plain.data(), n);
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            fast.assign(n, 0);
            SampleLinearSpan(tex, au, av, s, t, ds, dt, combine, fast.data(), n);
            ASSERT_EQ(fast, plain) << "run " << run << " level " << int(level);
        }
    }
}

// Column samples blended straight over the picture, against the plain column samples combined
// and blended by the plain loops, at every level: steps that enlarge, keep or shrink (to half
// and past it), forwards and backwards, faded alphas, stretches of clear columns (as around a
// round sprite) under combinations that keep them clear or give them alpha, and rows longer
// than the runs the narrower levels sample at a time; the plan kept from row to row as the
// rasteriser keeps it.
TEST(FastPath, VectorColumnSamplesBlendedOverMatchThePlainOnes) {
    std::mt19937 rng(29);
    constexpr int64_t kOne = int64_t{1} << kTexelFracBits;
    ColumnPlan plan;
    for (int run = 0; run < 1500; ++run) {
        const int32_t n = static_cast<int32_t>(rng() % (rng() % 4 == 0 ? 200 : 45));
        std::vector<uint32_t> columns(3 * n + 24);
        for (uint32_t& c : columns) c = RandomPixel(rng);
        if (rng() % 3 == 0) {  // clear columns, their colours as they were
            const size_t from = rng() % columns.size();
            const size_t to = std::min(columns.size(), from + rng() % 60);
            for (size_t k = from; k < to; ++k) columns[k] &= 0x00FFFFFFu;
        }
        int64_t step = static_cast<int64_t>(rng() % (rng() % 2 ? 3 * kOne : kOne + 1));
        if (rng() % 8 == 0) step = rng() % 2 ? kOne : 2 * kOne;
        int64_t start = kOne * 2 + static_cast<int64_t>(rng() % (1 << 20));
        if (rng() % 4 == 0) {
            start += step * n;
            step = -step;
        }
        const int64_t first = -1;
        TexelCombine combine;
        if (rng() % 2) combine.alphaScale = rng() % 3 == 0 ? 0 : rng() % 256;
        if (rng() % 4 == 0) {
            combine = TexelCombine{0x00FFFFFFu, static_cast<uint32_t>(rng() & 0xFF000000u), 255};
        }
        std::vector<uint32_t> picture(n);
        for (uint32_t& p : picture) p = RandomPixel(rng);
        std::vector<uint32_t> samples(n), plain = picture;
        LerpColumnsPlain(columns.data(), start, step, first, samples.data(), n, combine.keep,
                         combine.add);
        const TexelCombine scale{0xFFFFFFFFu, 0, combine.alphaScale};
        for (uint32_t& v : samples) v = ApplyTexelCombine(scale, v);
        BlendOverSpanPlain(samples.data(), plain.data(), n);
        std::vector<uint32_t> fused = picture;
        BlendOverColumnsPlain(columns.data(), start, step, first, combine, fused.data(), n);
        ASSERT_EQ(fused, plain) << "run " << run;
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            // Twice: the plan made by the first row serves the second.
            for (int row = 0; row < 2; ++row) {
                std::vector<uint32_t> fast = picture;
                BlendOverColumns(columns.data(), start, step, first, combine, fast.data(), n,
                                 &plan);
                ASSERT_EQ(fast, plain) << "run " << run << " level " << int(level);
            }
        }
    }
}

// Rows of texel columns made and blended over the picture in one call, against each row's
// columns worked out texel by texel and blended by the plain column loop, at every level: texel
// rows blended by any weight (none among them), column ranges reaching past either edge of a
// wrapped or clamped texture or lying wholly outside it, textures without alpha, steps that
// enlarge, shrink or run backwards, and the plan kept from call to call as the rasteriser keeps
// it. Only each row's own pixels change.
TEST(FastPath, ColumnRowsMadeAndBlendedInOneCallMatchThePlainRows) {
    std::mt19937 rng(31);
    constexpr int64_t kOne = int64_t{1} << kTexelFracBits;
    ColumnPlan plan;
    for (int run = 0; run < 800; ++run) {
        const auto width = 1 + static_cast<int32_t>(rng() % 40);
        const auto height = 1 + static_cast<int32_t>(rng() % 40);
        std::vector<uint32_t> texels;
        const TextureView tex = RandomTexture(rng, width, height, &texels);
        const auto au = rng() % 2 ? TextureAddress::Clamp : TextureAddress::Wrap;
        const auto n = 1 + static_cast<int32_t>(rng() % 80);
        int64_t step = static_cast<int64_t>(rng() % (rng() % 3 ? kOne + 1 : 3 * kOne));
        if (rng() % 6 == 0) step = -step;
        // Anywhere from well left of the texture to well right of it.
        const int64_t s = static_cast<int64_t>(rng() % (uint64_t(width + 60) * kOne)) - 30 * kOne;
        const int64_t sLast = s + (n - 1) * step;
        ColumnRows rows;
        rows.first = std::min(LinearPosition(s), LinearPosition(sLast)) >> 8;
        rows.last = (std::max(LinearPosition(s), LinearPosition(sLast)) >> 8) + 1;
        rows.inFirst = std::max<int64_t>(rows.first, 0);
        rows.inLast = std::min<int64_t>(rows.last, width - 1);
        rows.fill = tex.opaque ? 0xFF000000u : 0;
        const auto columnCount = static_cast<size_t>(rows.last - rows.first + 1);
        std::vector<int32_t> texelOf(columnCount);
        for (size_t k = 0; k < columnCount; ++k) {
            texelOf[k] = AddressTexel(rows.first + static_cast<int64_t>(k), width, au);
        }
        rows.texelOf = texelOf.data();
        const auto count = 1 + static_cast<int32_t>(rng() % 9);
        std::vector<const uint32_t*> upper(count), lower(count);
        std::vector<uint32_t> weight(count);
        for (int32_t r = 0; r < count; ++r) {
            const auto y = static_cast<int32_t>(rng() % height);
            upper[r] = tex.pixels + int64_t{y} * tex.pitch;
            lower[r] = tex.pixels + int64_t{(y + 1) % height} * tex.pitch;
            weight[r] = rng() % 4 == 0 ? 0 : rng() % 256;
        }
        rows.upper = upper.data();
        rows.lower = lower.data();
        rows.weight = weight.data();
        TexelCombine combine;
        if (rng() % 2) combine.alphaScale = rng() % 256;
        if (rng() % 4 == 0) {
            combine = TexelCombine{0x00FFFFFFu, static_cast<uint32_t>(rng() & 0xFF000000u), 255};
        }
        const int64_t pitch = n + static_cast<int64_t>(rng() % 4);
        std::vector<uint32_t> picture(static_cast<size_t>(pitch * count));
        for (uint32_t& p : picture) p = RandomPixel(rng);

        std::vector<uint32_t> expected = picture, columns(columnCount + 16);
        for (int32_t r = 0; r < count; ++r) {
            for (size_t k = 0; k < columnCount; ++k) {
                columns[k] = Lerp256(upper[r][texelOf[k]] | rows.fill,
                                     lower[r][texelOf[k]] | rows.fill, weight[r]);
            }
            BlendOverColumnsPlain(columns.data(), s, step, rows.first, combine,
                                  expected.data() + r * pitch, n);
        }
        std::vector<uint32_t> plain = picture;
        BlendOverColumnRowsPlain(rows, count, s, step, combine, plain.data(), pitch, n,
                                 columns.data());
        ASSERT_EQ(plain, expected) << "run " << run;
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            std::vector<uint32_t> fast = picture;
            BlendOverColumnRows(rows, count, s, step, combine, fast.data(), pitch, n,
                                columns.data(), &plan);
            ASSERT_EQ(fast, expected) << "run " << run << " level " << int(level);
        }
    }
}

// Samples blended straight over the picture, against the plain samples blended by the plain
// loop, at every level: rows inside the texture, over its edges and far beyond them (where a
// clamped texture gives its edge texels), on textures down to one texel wide or high.
TEST(FastPath, VectorLinearSamplesBlendedOverMatchThePlainOnes) {
    std::mt19937 rng(23);
    constexpr int64_t kOne = int64_t{1} << kTexelFracBits;
    for (int run = 0; run < 1500; ++run) {
        // Down to one texel wide or high, one time in four.
        const auto width = 1 + static_cast<int32_t>(rng() % (rng() % 4 == 0 ? 3 : 70));
        const auto height = 1 + static_cast<int32_t>(rng() % (rng() % 4 == 0 ? 3 : 70));
        std::vector<uint32_t> texels;
        const TextureView tex = RandomTexture(rng, width, height, &texels);
        const auto au = rng() % 3 ? TextureAddress::Clamp : TextureAddress::Wrap;
        const auto av = rng() % 3 ? TextureAddress::Clamp : TextureAddress::Wrap;
        const int64_t reach = rng() % 3 == 0 ? 100 : 2;  // texels past the edges
        auto position = [&](int32_t size) {
            return static_cast<int64_t>(rng() % (uint64_t(size + 2 * reach) * kOne)) - reach * kOne;
        };
        auto step = [&] {
            return static_cast<int64_t>(rng() % (12 * kOne)) - static_cast<int64_t>(6 * kOne);
        };
        const int64_t s = position(tex.width), t = position(tex.height);
        const int64_t ds = rng() % 3 ? step() / 6 : step(), dt = rng() % 3 ? step() / 6 : step();
        // Some rows longer than the runs the narrower levels sample at a time.
        const int32_t n = static_cast<int32_t>(rng() % (rng() % 4 == 0 ? 200 : 70));
        TexelCombine combine;
        if (rng() % 2) combine.alphaScale = rng() % 3 == 0 ? 0 : rng() % 256;
        if (rng() % 4 == 0)
            combine = TexelCombine{0x00FFFFFFu, static_cast<uint32_t>(rng() & 0xFF000000u), 255};
        std::vector<uint32_t> picture(n);
        for (uint32_t& p : picture) p = RandomPixel(rng);
        std::vector<uint32_t> samples(n), plain = picture;
        SampleLinearSpanPlain(tex, au, av, s, t, ds, dt, combine, samples.data(), n);
        BlendOverSpanPlain(samples.data(), plain.data(), n);
        std::vector<uint32_t> fused = picture;
        BlendOverLinearSamplesPlain(tex, au, av, s, t, ds, dt, combine, fused.data(), n);
        ASSERT_EQ(fused, plain) << "run " << run;
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            std::vector<uint32_t> fast(n);
            SampleLinearSpan(tex, au, av, s, t, ds, dt, combine, fast.data(), n);
            ASSERT_EQ(fast, samples) << "run " << run << " level " << int(level);
            fast = picture;
            BlendOverLinearSamples(tex, au, av, s, t, ds, dt, combine, fast.data(), n);
            ASSERT_EQ(fast, plain) << "run " << run << " level " << int(level);
        }
    }
}

TEST(FastPath, VectorGreyAddedOntoScatteredPixelsMatchesThePlainOne) {
    std::mt19937 rng(17);
    std::vector<int32_t> order(4000);
    for (int run = 0; run < 600; ++run) {
        std::vector<uint32_t> picture(order.size());
        for (uint32_t& p : picture) p = RandomPixel(rng);
        // Different pixels anywhere in the picture, as the rows of a steep line are.
        for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
        std::shuffle(order.begin(), order.end(), rng);
        const int32_t n = static_cast<int32_t>(rng() % 70);
        std::vector<uint32_t> greys(n);
        for (uint32_t& g : greys) g = rng() % 3 == 0 ? (rng() % 2) * 255 : rng() % 256;
        std::vector<uint32_t> plain = picture;
        AddGreyOntoPixelsPlain(plain.data(), order.data(), greys.data(), n);
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            std::vector<uint32_t> fast = picture;
            AddGreyOntoPixels(fast.data(), order.data(), greys.data(), n);
            ASSERT_EQ(fast, plain) << "run " << run << " level " << int(level);
        }
    }
}

// Grey lines stepped along by the span loops, with the steps that put the minor coordinate's
// quotient right at or a hair off a whole number, where working it out in single precision
// needs setting right: remainders next to 0 and to the denominator, steps of 0, +-1 and +-d,
// and denominators up to the largest the vector loops take and past it. Several lines go
// together and cross, drawn in order.
TEST(FastPath, VectorGreyAlongLinesMatchesThePlainOne) {
    std::mt19937 rng(19);
    constexpr int64_t kSide = 64;
    auto near = [&](int64_t v, int64_t lo, int64_t hi) {
        return std::clamp<int64_t>(v + static_cast<int64_t>(rng() % 5) - 2, lo, hi);
    };
    auto randomLine = [&] {
        GreyLine line;
        const bool xMajor = rng() % 2 == 0;
        line.majorStride = xMajor ? 1 : kSide;
        line.minorStride = xMajor ? kSide : 1;
        const int64_t start = rng() % kSide;
        line.count = 1 + static_cast<int64_t>(rng() % (kSide - start));
        line.atFirst = start * line.majorStride;
        const int64_t bits = 1 + rng() % 28;
        const int64_t den =
            std::max<int64_t>(1, static_cast<int64_t>(rng() % (int64_t{1} << bits)));
        line.denominator = den;
        switch (rng() % 6) {
            case 0:
                line.numeratorStep = 0;
                break;
            case 1:
                line.numeratorStep = rng() % 2 ? den : -den;
                break;
            case 2:
                line.numeratorStep = near(rng() % 2 ? den : -den, -den, den);
                break;
            case 3:
                line.numeratorStep = near(0, -den, den);
                break;
            default:
                line.numeratorStep = static_cast<int64_t>(rng() % (2 * den + 1)) - den;
                break;
        }
        line.r = rng() % 3 == 0 ? near(rng() % 2 ? 0 : den - 1, 0, den - 1)
                                : static_cast<int64_t>(rng() % den);
        line.q = static_cast<int64_t>(rng() % (kSide + 20)) - 10;  // some pixels off the side
        line.minorLo = 0;
        line.minorHi = kSide - 1;
        line.c = static_cast<int64_t>(rng() % (260 << 16)) - (2 << 16);
        line.cStep = static_cast<int64_t>(rng() % (16 << 16)) - (8 << 16);
        return line;
    };
    for (int run = 0; run < 3000; ++run) {
        std::vector<GreyLine> lines(1 + rng() % 5);
        for (GreyLine& line : lines) line = randomLine();
        std::vector<uint32_t> picture(kSide * kSide);
        for (uint32_t& p : picture) p = RandomPixel(rng);
        std::vector<uint32_t> plain = picture;
        AddGreyAlongLinesPlain(plain.data(), lines.data(), static_cast<int32_t>(lines.size()));
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            std::vector<uint32_t> fast = picture;
            AddGreyAlongLines(fast.data(), lines.data(), static_cast<int32_t>(lines.size()));
            ASSERT_EQ(fast, plain) << "run " << run << " level " << int(level);
        }
    }
}

TEST(FastPath, DivisionFreeRoundingEqualsRoundedDivisionOverItsWholeRange) {
    for (uint32_t x = 0; x <= 255 * 255; ++x) ASSERT_EQ(Div255Round(x), (x + 127) / 255) << x;
}

// Indices near the texture (where the division is skipped) and far from it, on either side of
// every boundary of the shortcut, and the extremes.
TEST(FastPath, WrappedTexelIndicesAreThoseOfThePlainModulo) {
    for (int32_t size : {1, 2, 3, 64, 255, 4096, INT32_MAX}) {
        const int64_t n = size;
        for (int64_t index : {int64_t{0}, int64_t{1}, n - 1, n, n + 1, 2 * n - 1, 2 * n, 2 * n + 1,
                              int64_t{-1}, -n + 1, -n, -n - 1, -2 * n, 7 * n + 3, -7 * n - 3,
                              INT64_MAX, INT64_MIN + 1, INT64_MIN}) {
            ASSERT_EQ(AddressTexel(index, size, TextureAddress::Wrap), WrapTexelPlain(index, size))
                << "index " << index << " size " << size;
        }
    }
}

}  // namespace
