// Frames drawn band by band against the same frames drawn call by call, byte for byte: random
// clears, viewports, states, textures, quads, triangles, lines and showers of rain streaks, with
// reads and changes of the target and of the textures in the middle of a frame, and bands of
// every height; and the bands drawn by several threads against the same bands drawn by one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d/device.h"
#include "platform/d3d/span_kernels.h"
#include "platform/os/worker_pool.h"
#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;
using testsupport::StageGroup;
using testsupport::Vertex;

uint32_t RandomPixel(std::mt19937& rng) {
    uint32_t p = rng();
    switch (rng() % 5) {  // opaque and clear texels take shortcuts
        case 0:
        case 1:
            return p | 0xFF000000u;
        case 2:
            return p & 0x00FFFFFFu;
        default:
            return p;
    }
}

float Pick(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Everything a frame showed: each call's result, each picture read in the middle, the end.
struct Outcome {
    std::vector<Result> results;
    std::vector<std::vector<uint32_t>> reads;
    bool operator==(const Outcome&) const = default;
};

std::vector<uint32_t> ReadByLock(Surface* s) {
    LockedRect lr;
    std::vector<uint32_t> out;
    if (s->Lock(&lr) != Result::Ok) return out;
    out.resize(size_t{lr.width} * lr.height);
    for (uint32_t y = 0; y < lr.height; ++y)
        std::memcpy(&out[size_t{y} * lr.width], lr.bits + int64_t{y} * lr.pitch, lr.width * 4);
    s->Unlock();
    return out;
}

class RandomFrame {
public:
    RandomFrame(uint32_t seed, uint32_t width, uint32_t height)
        : rng_(seed), w_(width), h_(height) {}

    // One quad in strip order: a tile drawn 1:1 (as pictures and glyphs are), on whole pixels,
    // enlarged, with corners anywhere, turned, or a sliver whose texture coordinates run so far
    // that its planes come near the set-up's limits and past them; anywhere over the target and
    // past its edges.
    std::vector<TLVertex> Quad(uint32_t texW, uint32_t texH) {
        uint32_t d = RandomPixel(rng_);
        if (rng_() % 3 == 0) d |= 0x00FFFFFFu;
        const bool oneColour = rng_() % 3 != 0;
        auto diffuse = [&] { return oneColour ? d : RandomPixel(rng_); };
        const float fw = float(w_), fh = float(h_);
        switch (rng_() % 6) {
            case 5: {
                const float x = Pick(rng_, -8, fw), y = Pick(rng_, -8, fh);
                const float length = Pick(rng_, 1, fw), thin = std::ldexp(1.0f, -int(rng_() % 9));
                const float far = std::ldexp(Pick(rng_, -1, 1), int(rng_() % 30));
                return {Vertex(x, y, diffuse(), 0, 0), Vertex(x + length, y, diffuse(), far, 0),
                        Vertex(x, y + thin, diffuse(), 0, far),
                        Vertex(x + length, y + thin, diffuse(), far, -far)};
            }
            case 0:
            case 1: {
                const float shift = rng_() % 2 ? -0.5f : 0.0f;
                const int tw = 1 + int(rng_() % texW), th = 1 + int(rng_() % texH);
                const int tx = int(rng_() % (texW - tw + 1)), ty = int(rng_() % (texH - th + 1));
                const float x = std::floor(Pick(rng_, -8, fw)) + shift,
                            y = std::floor(Pick(rng_, -8, fh)) + shift;
                return testsupport::QuadStrip(x, y, x + tw, y + th, diffuse(), float(tx) / texW,
                                              float(ty) / texH, float(tx + tw) / texW,
                                              float(ty + th) / texH);
            }
            case 2: {
                const float x = Pick(rng_, -8, fw), y = Pick(rng_, -8, fh);
                return testsupport::QuadStrip(x, y, x + Pick(rng_, 0, fw), y + Pick(rng_, 0, fh),
                                              diffuse(), Pick(rng_, -1, 1), Pick(rng_, -1, 1),
                                              Pick(rng_, 0, 2), Pick(rng_, 0, 2));
            }
            case 3: {
                auto any = [&](float u, float v) {
                    return Vertex(Pick(rng_, -8, fw + 8), Pick(rng_, -8, fh + 8), diffuse(), u, v);
                };
                return {any(0, 0), any(1, 0), any(0, 1), any(1, 1)};
            }
            default: {
                const float cx = Pick(rng_, 0, fw), cy = Pick(rng_, 0, fh), a = Pick(rng_, 0, 6.3f);
                const float hw = Pick(rng_, 1, fw / 2), hh = Pick(rng_, 1, fh / 2);
                const float c = std::cos(a), s = std::sin(a);
                auto corner = [&](float dx, float dy, float u, float v) {
                    return Vertex(cx + dx * c - dy * s, cy + dx * s + dy * c, diffuse(), u, v);
                };
                return {corner(-hw, -hh, 0, 0), corner(hw, -hh, 1, 0), corner(-hw, hh, 0, 1),
                        corner(hw, hh, 1, 1)};
            }
        }
    }

    Outcome Run(D3DHarness& h) {
        Outcome out;
        auto note = [&](Result r) { out.results.push_back(r); };
        std::vector<Surface*> textures;
        std::vector<std::pair<uint32_t, uint32_t>> sizes;
        for (int k = 0; k < 3; ++k) {
            static const uint32_t kSizes[] = {1, 3, 8, 16, 32, 64};
            const uint32_t tw = kSizes[rng_() % 6], th = kSizes[rng_() % 6];
            std::vector<uint32_t> texels(tw * th);
            for (uint32_t& t : texels) t = RandomPixel(rng_);
            textures.push_back(
                h.MakeTexture(tw, th, texels, rng_() % 6 == 0 ? kFormatXrgb32 : kFormatArgb32));
            sizes.emplace_back(tw, th);
        }
        Surface* side = h.MakeSurface(kCapsOffscreenPlain | kCapsSystemMemory, w_, h_);

        size_t texture = 0;
        h.device->BeginScene();
        const int ops = 4 + int(rng_() % 24);
        for (int op = 0; op < ops; ++op) {
            switch (rng_() % 16) {
                case 0:
                case 1:
                    note(h.device->Clear(
                        kClearTarget,
                        rng_() % 2 ? RandomPixel(rng_) : (rng_() & 0xFF) * 0x01010101u, 1.0f));
                    break;
                case 2: {
                    Viewport v;
                    v.x = rng_() % w_;
                    v.y = rng_() % h_;
                    v.width = 1 + rng_() % (w_ - v.x);
                    v.height = 1 + rng_() % (h_ - v.y);
                    if (rng_() % 3 == 0) v = Viewport{0, 0, w_, h_, 0, 1};
                    note(h.device->SetViewport(v));
                    break;
                }
                case 3:
                    h.UseGroup(static_cast<StageGroup>(rng_() % 5));
                    h.device->SetRenderState(RenderState::AlphaBlendEnable, rng_() % 6 != 0);
                    if (rng_() % 2) {
                        h.UseBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
                    } else {
                        h.UseBlend(static_cast<BlendFactor>(rng_() % 8),
                                   static_cast<BlendFactor>(rng_() % 8));
                    }
                    break;
                case 4:
                    texture = rng_() % 4;  // 3: none
                    note(h.device->SetTexture(0, texture < 3 ? textures[texture] : nullptr));
                    break;
                case 5:
                    note(rng_() % 2 ? DrawLines(h) : DrawShower(h));
                    break;
                case 6: {  // a texture changed between two draws that read it
                    Surface* t = textures[rng_() % 3];
                    LockedRect lr;
                    if (t->Lock(&lr) == Result::Ok) {
                        for (uint32_t y = 0; y < lr.height; ++y) {
                            auto* row =
                                reinterpret_cast<uint32_t*>(lr.bits + int64_t{y} * lr.pitch);
                            for (uint32_t x = 0; x < lr.width; ++x) {
                                if (rng_() % 3 == 0) row[x] = RandomPixel(rng_);
                            }
                        }
                        t->Unlock();
                    }
                    break;
                }
                case 7:
                    out.reads.push_back(ReadByLock(h.target));
                    break;
                case 8: {
                    Rect r{int32_t(rng_() % w_), int32_t(rng_() % h_), 0, 0};
                    r.right = r.left + 1 + int32_t(rng_() % (w_ - r.left));
                    r.bottom = r.top + 1 + int32_t(rng_() % (h_ - r.top));
                    note(h.target->ColorFill(&r, RandomPixel(rng_), 0));
                    break;
                }
                case 9:  // the target copied out, and a copy put back into it
                    note(side->Blt(nullptr, h.target, nullptr, 0));
                    out.reads.push_back(ReadByLock(side));
                    if (rng_() % 2) note(h.target->BltFast(0, 0, side, nullptr, 0));
                    break;
                case 10:
                    note(h.device->EndScene());
                    note(h.device->BeginScene());
                    break;
                default:
                    note(DrawQuads(h, texture < 3 ? sizes[texture] : std::make_pair(8u, 8u)));
                    break;
            }
        }
        note(h.device->EndScene());
        out.reads.push_back(h.Pixels());
        return out;
    }

private:
    Result DrawQuads(D3DHarness& h, std::pair<uint32_t, uint32_t> size) {
        std::vector<TLVertex> v;
        std::vector<uint16_t> idx;
        const int layout = int(rng_() % 4);
        const int quads = 1 + int(rng_() % 3);
        PrimitiveType type = PrimitiveType::TriangleStrip;
        for (int q = 0; q < quads; ++q) {
            auto quad = Quad(size.first, size.second);
            if (rng_() % 40 == 0) quad[rng_() % 4].x = std::numeric_limits<float>::quiet_NaN();
            const auto base = static_cast<uint16_t>(v.size());
            v.insert(v.end(), quad.begin(), quad.end());
            if (layout == 0) {
                type = PrimitiveType::TriangleList;  // paired into quads
                for (uint16_t i : {0, 1, 2, 2, 1, 3}) idx.push_back(base + i);
            } else if (layout == 1) {
                type = PrimitiveType::TriangleList;  // the other diagonal: single triangles
                for (uint16_t i : {0, 1, 3, 0, 3, 2}) idx.push_back(base + i);
            } else if (layout == 2) {
                type = PrimitiveType::TriangleFan;
                idx = {base, uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 2)};
                break;
            } else {
                for (uint16_t i = 0; i < 4; ++i) idx.push_back(base + i);
            }
        }
        return h.device->DrawIndexedPrimitive(type, kFvfTLVertex, v.data(), uint32_t(v.size()),
                                              idx.data(), uint32_t(idx.size()), 0);
    }

    // Rain: streaks of three grey lines end to end added onto the picture, falling at any
    // slope, from a pixel to most of the target long, over its edges and each other; now and
    // then a streak that is refused. Now and then the shower is all the frame queues, so that
    // its own rows are all that is drawn.
    Result DrawShower(D3DHarness& h) {
        if (rng_() % 3 == 0) {
            h.device->EndScene();
            h.device->BeginScene();
        }
        h.UseGroup(StageGroup::Diffuse);
        h.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        h.UseBlend(BlendFactor::One, BlendFactor::InvSrcColor);
        std::vector<TLVertex> v;
        std::vector<uint16_t> idx;
        const int streaks = 1 + int(rng_() % 40);
        const float fw = float(w_), fh = float(h_);
        for (int k = 0; k < streaks; ++k) {
            const float x = Pick(rng_, -8, fw + 8), y = Pick(rng_, -8, fh + 8);
            const float length = rng_() % 4 == 0 ? Pick(rng_, 0, 3) : Pick(rng_, 0, fh);
            const float slope = rng_() % 3 == 0 ? Pick(rng_, -3, 3) : Pick(rng_, -0.4f, 0.4f);
            const float dy = length / 3 * (rng_() % 5 == 0 ? -1.0f : 1.0f), dx = dy * slope;
            const auto base = static_cast<uint16_t>(v.size());
            for (int p = 0; p < 4; ++p) {
                const uint32_t grey = (rng_() & 0xFF) * 0x01010101u;
                v.push_back(Vertex(x + dx * float(p), y + dy * float(p), grey));
            }
            if (rng_() % 50 == 0) v[base + rng_() % 4].y = std::numeric_limits<float>::infinity();
            for (uint16_t i : {0, 1, 1, 2, 2, 3}) idx.push_back(uint16_t(base + i));
        }
        return h.device->DrawIndexedPrimitive(PrimitiveType::LineList, kFvfTLVertex, v.data(),
                                              uint32_t(v.size()), idx.data(), uint32_t(idx.size()),
                                              0);
    }

    Result DrawLines(D3DHarness& h) {
        std::vector<TLVertex> v;
        std::vector<uint16_t> idx;
        const int lines = 1 + int(rng_() % 8);
        for (int k = 0; k < lines; ++k) {
            v.push_back(Vertex(Pick(rng_, -4, float(w_) + 4), Pick(rng_, -4, float(h_) + 4),
                               RandomPixel(rng_)));
            v.push_back(Vertex(Pick(rng_, -4, float(w_) + 4), Pick(rng_, -4, float(h_) + 4),
                               RandomPixel(rng_)));
            idx.push_back(uint16_t(2 * k));
            idx.push_back(uint16_t(2 * k + 1));
        }
        return h.device->DrawIndexedPrimitive(PrimitiveType::LineList, kFvfTLVertex, v.data(),
                                              uint32_t(v.size()), idx.data(), uint32_t(idx.size()),
                                              0);
    }

    std::mt19937 rng_;
    uint32_t w_, h_;
};

Outcome Draw(uint32_t seed, uint32_t w, uint32_t h, RasterPath path, FrameMode mode,
             int32_t bandRows, int32_t workers = 1) {
    D3DHarness harness(w, h);
    harness.device->SetRasterPathForTesting(path);
    harness.device->SetFrameModeForTesting(mode);
    harness.device->SetBandRowsForTesting(bandRows);
    harness.device->SetDrawingWorkersForTesting(workers);
    harness.device->SetFewestSharedPixelsForTesting(0);  // small frames shared out too
    return RandomFrame(seed, w, h).Run(harness);
}

// Where two reads of a surface width pixels wide differ: the first pixel that does (where, and
// both values) and how many do, so that a wrong row or band shows at once.
std::string Difference(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                       uint32_t width) {
    size_t first = expected.size(), count = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i]) continue;
        if (count++ == 0) first = i;
    }
    char text[128];
    std::snprintf(text, sizeof(text), "pixel (%zu, %zu) is %08X, not %08X; %zu pixels differ",
                  first % width, first / width, first < actual.size() ? actual[first] : 0u,
                  first < expected.size() ? expected[first] : 0u, count);
    return text;
}

// The reads are of surfaces width pixels wide.
void ExpectSameOutcome(const Outcome& expected, const Outcome& actual, uint32_t width,
                       const std::string& what) {
    ASSERT_EQ(expected.results, actual.results) << what;
    ASSERT_EQ(expected.reads.size(), actual.reads.size()) << what;
    for (size_t k = 0; k < expected.reads.size(); ++k) {
        ASSERT_EQ(expected.reads[k].size(), actual.reads[k].size()) << what << ", read " << k;
        ASSERT_TRUE(expected.reads[k] == actual.reads[k])
            << what << ", read " << k << ": "
            << Difference(expected.reads[k], actual.reads[k], width);
    }
}

TEST(BandedFrame, RandomFramesComeOutByteForByteAsDrawnCallByCall) {
    std::mt19937 rng(20261215);
    int changed = 0;
    for (int iteration = 0; iteration < 400; ++iteration) {
        const uint32_t seed = rng(), w = 8 + rng() % 40, h = 8 + rng() % 120;
        const int32_t band = rng() % 4 == 0 ? 0 : 1 + int32_t(rng() % 9);
        for (RasterPath path : {RasterPath::Fast, RasterPath::Reference}) {
            const Outcome once = Draw(seed, w, h, path, FrameMode::Immediate, 0);
            ExpectSameOutcome(once, Draw(seed, w, h, path, FrameMode::Banded, band), w,
                              "iteration " + std::to_string(iteration) + ", bands of " +
                                  std::to_string(band) + ", path " + std::to_string(int(path)));
            if (::testing::Test::HasFatalFailure()) return;
            changed += once.reads.back() != std::vector<uint32_t>(w * h, 0);
        }
    }
    EXPECT_GT(changed, 600);  // most frames did draw
}

// Each band is drawn whole by one thread: however many threads share a frame's bands, the
// frame comes out as one thread draws it.
TEST(BandedFrame, RandomFramesComeOutTheSameDrawnByOneThreadOrSeveral) {
    std::mt19937 rng(20261216);
    int changed = 0;
    for (int iteration = 0; iteration < 250; ++iteration) {
        const uint32_t seed = rng(), w = 8 + rng() % 60, h = 8 + rng() % 150;
        const int32_t band = rng() % 4 == 0 ? 0 : 1 + int32_t(rng() % 12);
        const Outcome alone = Draw(seed, w, h, RasterPath::Fast, FrameMode::Banded, band, 1);
        for (int32_t workers : {2, 7}) {
            ExpectSameOutcome(
                alone, Draw(seed, w, h, RasterPath::Fast, FrameMode::Banded, band, workers), w,
                "iteration " + std::to_string(iteration) + ", bands of " + std::to_string(band) +
                    ", workers " + std::to_string(workers));
            if (::testing::Test::HasFatalFailure()) return;
        }
        changed += alone.reads.back() != std::vector<uint32_t>(w * h, 0);
    }
    EXPECT_GT(changed, 200);  // most frames did draw
}

// The threads take the bands the most work first by each band's share of the queue's measure:
// one entry for each band the device cuts the rows into, each piece counted in the bands of its
// rows. Fills count a quarter of their pixels, spread over their rows a whole pixel up.
TEST(BandedFrame, TheQueuesWorkIsMeasuredBandByBand) {
    struct Case {
        int32_t top, bottom, bandRows;
        std::vector<int64_t> expected;
    };
    // A fill of 40 x 10 rows at [25, 35) (11 a row) and of 8 x 2 rows at [3, 5) (3 a row).
    const Case cases[] = {
        {3, 35, 8, {6, 0, 0, 77, 33}},  // [3, 8) [8, 16) [16, 24) [24, 32) [32, 35)
        {3, 35, 16, {6, 77, 33}},       // [3, 16) [16, 32) [32, 35)
        {3, 35, 40, {116}},             // all in the first band
        {3, 35, 1, {}},                 // filled below
    };
    for (const Case& c : cases) {
        Rasterizer rasterizer;
        rasterizer.QueueFill(Rect{0, 25, 40, 35}, 0xFF000000u);
        rasterizer.QueueFill(Rect{0, 3, 8, 5}, 0xFF000000u);
        std::vector<int64_t> expected = c.expected;
        if (c.bandRows == 1) {
            for (int32_t r = c.top; r < c.bottom; ++r)
                expected.push_back(r < 5 ? 3 : r >= 25 ? 11 : 0);
        }
        std::vector<int64_t> bands;
        rasterizer.QueuedPixelsOfBands(QueuedBands{c.top, c.bottom, c.bandRows}, &bands);
        EXPECT_EQ(bands, expected) << "bands of " << c.bandRows;
        // As many as the device cuts the rows into.
        EXPECT_EQ(int32_t(bands.size()), (c.bottom - 1) / c.bandRows - c.top / c.bandRows + 1);
        rasterizer.DropQueue();
        rasterizer.QueuedPixelsOfBands(QueuedBands{c.top, c.bottom, c.bandRows}, &bands);
        for (int64_t b : bands) EXPECT_EQ(b, 0) << "after the queue is dropped";
    }
}

// A frame shared by threads sets its pieces up as the bands draw them, once it is sure the set-up
// takes them; a piece it may refuse is set up at once, for the draw's answer. The thinnest
// sliver there is (its corners a single subpixel squared apart in area, across 32,768 pixels):
// with one colour at its corners its colour planes have no steps and it is drawn; with
// another colour at either far corner, a subpixel from each other, its planes run past the
// set-up's limits, and the draw says so, in a shared frame as call by call. Across its length
// the colour runs slowly enough.
TEST(BandedFrame, SliversAreRefusedAsCallByCallWhateverCornersShareTheirColour) {
    const float far = 32768.0f, sub = 1.0f / 256;  // exact in floats
    struct Case {
        uint32_t c0, c1, c2;
        Result expected;
    };
    const Case cases[] = {
        {0xFF808080u, 0xFF808080u, 0xFF808080u, Result::Ok},
        {0xFF808080u, 0xFF808080u, 0xFF000080u, Result::InvalidParams},
        {0xFF808080u, 0xFF000080u, 0xFF808080u, Result::InvalidParams},
        {0xFF000080u, 0xFF808080u, 0xFF808080u, Result::Ok},
    };
    for (const Case& c : cases) {
        for (FrameMode mode : {FrameMode::Immediate, FrameMode::Banded}) {
            D3DHarness h(16, 16);
            h.device->SetFrameModeForTesting(mode);
            h.device->SetDrawingWorkersForTesting(2);
            h.device->SetFewestSharedPixelsForTesting(0);
            h.UseGroup(StageGroup::Diffuse);
            EXPECT_EQ(h.Draw(PrimitiveType::TriangleList,
                             {Vertex(0, 0, c.c0), Vertex(far, far - sub, c.c1),
                              Vertex(far + sub, far, c.c2)}),
                      c.expected)
                << std::hex << c.c0 << " " << c.c1 << " " << c.c2 << ", mode " << int(mode);
        }
    }
}

// The reads that do not go through a lock: the memory handed out for the surface, and the
// device going away with its frame queued.
TEST(BandedFrame, QueuedDrawingIsDoneBeforeTheMemoryIsHandedOutOrTheDeviceGoes) {
    const std::vector<TLVertex> quad = testsupport::QuadStrip(0, 0, 6, 40, 0xFF336699u);
    for (bool releaseDevice : {false, true}) {
        D3DHarness h(8, 40);
        h.device->SetBandRowsForTesting(3);
        h.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        h.device->SetTexture(0, nullptr);
        h.device->Clear(kClearTarget, 0xFF000000u, 1.0f);
        h.device->BeginScene();
        h.device->DrawIndexedPrimitive(PrimitiveType::TriangleStrip, kFvfTLVertex, quad.data(), 4,
                                       std::vector<uint16_t>{0, 1, 2, 3}.data(), 4, 0);
        if (releaseDevice) {
            h.device->Release();
            h.device = nullptr;
            uint32_t v;
            std::memcpy(&v, h.target->RawBits() + 39 * h.target->Pitch() + 5 * 4, 4);
            EXPECT_EQ(v, 0xFF336699u);
            h.d3d->CreateDevice(DeviceType::Rgb, h.target, &h.device);
        } else {
            EXPECT_EQ(h.Pixel(5, 39), 0xFF336699u);
            EXPECT_EQ(h.Pixel(7, 39), 0xFF000000u);
            h.device->EndScene();
        }
    }
}

// The device is made again after every loss of the display and at every full-screen switch;
// the threads that share its frames keep nothing of it, and the new device draws with those
// of the one before instead of starting threads of its own each time.
TEST(BandedFrame, ADeviceMadeAgainDrawsWithTheThreadsOfTheOneBefore) {
    const std::vector<TLVertex> quad = testsupport::QuadStrip(0, 0, 32, 64, 0xFF336699u);
    D3DHarness h(32, 64);
    auto drawShared = [&] {
        h.device->SetDrawingWorkersForTesting(4);
        h.device->SetFewestSharedPixelsForTesting(0);
        h.device->SetBandRowsForTesting(4);
        h.device->BeginScene();
        h.device->DrawIndexedPrimitive(PrimitiveType::TriangleStrip, kFvfTLVertex, quad.data(), 4,
                                       std::vector<uint16_t>{0, 1, 2, 3}.data(), 4, 0);
        h.device->EndScene();
    };
    drawShared();
    const int64_t started = platform::WorkerPool::HelpersStarted();
    for (int again = 1; again <= 3; ++again) {
        h.device->Release();
        h.device = nullptr;
        ASSERT_EQ(h.d3d->CreateDevice(DeviceType::Rgb, h.target, &h.device), Result::Ok);
        h.FillTarget(0);
        drawShared();
        EXPECT_EQ(h.Pixel(31, 63), 0xFF336699u) << again;
        EXPECT_EQ(platform::WorkerPool::HelpersStarted(), started) << again;
    }
}

}  // namespace
