// The set-up of grey lines in batches (eight to a vector where the processor has AVX-512)
// against the set-up of one line at a time, answer by answer and field by field, on random
// streaks and on a table of edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/d3d/line_setup.h"
#include "platform/d3d/rasterizer.h"
#include "platform/d3d/span_kernels.h"
#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::AtLevel;
using testsupport::LevelsToTest;
using testsupport::Vertex;

std::array<int64_t, 12> Fields(const GreyLine& l) {
    return {l.count,         l.atFirst,     l.majorStride, l.minorStride, l.q, l.r,
            l.numeratorStep, l.denominator, l.minorLo,     l.minorHi,     l.c, l.cStep};
}

uint32_t Grey(uint32_t level) {
    return (level & 0xFFu) * 0x01010101u;
}

// What rain is drawn with: the vertex colour, no texture, added onto the picture.
DrawState AddingDiffuse() {
    DrawState state;
    state.stage.alphaOp = TextureOp::Modulate;
    state.blend = BlendState{true, BlendFactor::One, BlendFactor::InvSrcColor};
    return state;
}

// A list of grey lines, two vertices each.
struct LineList {
    std::vector<TLVertex> vertices;
    std::vector<uint16_t> indices;

    void Add(const TLVertex& v0, const TLVertex& v1) {
        indices.push_back(static_cast<uint16_t>(vertices.size()));
        vertices.push_back(v0);
        indices.push_back(static_cast<uint16_t>(vertices.size()));
        vertices.push_back(v1);
    }
    int32_t Count() const { return static_cast<int32_t>(indices.size() / 2); }
};

// Sets the list up in batches at every level and one line at a time, and holds the answers and
// the records equal. Returns how many lines were drawn, so that a test can check they were.
int ExpectBatchesAsOneByOne(const RenderTarget& target, const Rect& clip, const LineList& list) {
    const int32_t n = list.Count();
    std::vector<SetupResult> expectedResults(n);
    std::vector<GreyLine> expectedLines;
    for (int32_t k = 0; k < n; ++k) {
        GreyLine line;
        expectedResults[k] = SetUpGreyLine(target, clip, list.vertices[list.indices[2 * k]],
                                           list.vertices[list.indices[2 * k + 1]], &line);
        if (expectedResults[k] == SetupResult::Draw) expectedLines.push_back(line);
    }
    for (SimdLevel level : LevelsToTest()) {
        AtLevel at(level);
        std::vector<SetupResult> results(n);
        std::vector<GreyLine> lines(n);
        const int32_t drawn = SetUpGreyLines(target, clip, list.vertices.data(),
                                             list.indices.data(), n, lines.data(), results.data());
        EXPECT_EQ(drawn, static_cast<int32_t>(expectedLines.size())) << "level " << int(level);
        int32_t record = 0;
        for (int32_t k = 0; k < n; ++k) {
            const TLVertex& v0 = list.vertices[list.indices[2 * k]];
            const TLVertex& v1 = list.vertices[list.indices[2 * k + 1]];
            const auto where = ::testing::Message()
                               << "level " << int(level) << ", line " << k << " from (" << v0.x
                               << ", " << v0.y << ") grey " << (v0.diffuse & 0xFF) << " to ("
                               << v1.x << ", " << v1.y << ") grey " << (v1.diffuse & 0xFF);
            EXPECT_EQ(int(results[k]), int(expectedResults[k])) << where;
            if (results[k] != SetupResult::Draw || expectedResults[k] != SetupResult::Draw) {
                continue;
            }
            if (record >= drawn || record >= static_cast<int32_t>(expectedLines.size())) break;
            EXPECT_EQ(Fields(lines[record]), Fields(expectedLines[record])) << where;
            ++record;
        }
        if (::testing::Test::HasFailure()) break;
    }
    return static_cast<int>(expectedLines.size());
}

float Pick(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// A streak's line as the rain draws them: on quarter pixels (now and then anywhere), steep or
// shallow, either way, from a few pixels to a few hundred long, greys that ramp or stay.
void AddRandomStreakLine(std::mt19937& rng, LineList* list) {
    auto quarter = [&](float lo, float hi) { return std::round(Pick(rng, lo, hi) * 4.0f) / 4.0f; };
    const bool anywhere = rng() % 8 == 0;
    const float x0 = anywhere ? Pick(rng, -120, 920) : quarter(-120, 920);
    const float y0 = anywhere ? Pick(rng, -120, 720) : quarter(-120, 720);
    const float length = rng() % 6 == 0 ? Pick(rng, 0, 8) : Pick(rng, 0, 320);
    float dx = 0, dy = 0;
    switch (rng() % 3) {
        case 0:  // steep, as a falling streak
            dx = Pick(rng, -0.3f, 0.3f) * length;
            dy = (rng() % 2 ? 1 : -1) * length;
            break;
        case 1:  // shallow
            dx = (rng() % 2 ? 1 : -1) * length;
            dy = Pick(rng, -0.6f, 0.6f) * length;
            break;
        default:
            dx = Pick(rng, -1, 1) * length;
            dy = Pick(rng, -1, 1) * length;
            break;
    }
    const float x1 = anywhere ? x0 + dx : std::round((x0 + dx) * 4.0f) / 4.0f;
    const float y1 = anywhere ? y0 + dy : std::round((y0 + dy) * 4.0f) / 4.0f;
    const uint32_t g0 = rng() & 0xFF, g1 = rng() % 3 == 0 ? g0 : rng() & 0xFF;
    list->Add(Vertex(x0, y0, Grey(g0)), Vertex(x1, y1, Grey(g1)));
}

TEST(GreyLineSetup, BatchesOfRandomStreaksMatchTheLineByLineSetUp) {
    std::mt19937 rng(20261215);
    const RenderTarget target{nullptr, 808, 800, 600};
    int drawn = 0;
    for (int round = 0; round < 400; ++round) {
        // The whole picture, or a part of it, as a viewport clips.
        Rect clip{0, 0, 800, 600};
        if (rng() % 2) {
            clip.left = static_cast<int32_t>(rng() % 400);
            clip.top = static_cast<int32_t>(rng() % 300);
            clip.right = clip.left + 1 + static_cast<int32_t>(rng() % (800 - clip.left));
            clip.bottom = clip.top + 1 + static_cast<int32_t>(rng() % (600 - clip.top));
        }
        LineList list;
        const int lines = static_cast<int>(1 + rng() % 60);
        for (int k = 0; k < lines; ++k) AddRandomStreakLine(rng, &list);
        drawn += ExpectBatchesAsOneByOne(target, clip, list);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(drawn, 5000);
}

TEST(GreyLineSetup, EdgeCasesInEveryLaneMatchTheLineByLineSetUp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float limit = 1048576.0f;  // the farthest position taken, in pixels
    const float pastLimit = std::nextafter(limit, inf);
    struct Case {
        float x0, y0, x1, y1;
        uint32_t g0, g1;
        float u0 = 0, v1 = 0;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 200, 100},                  // zero length
        {10.2f, 10, 10.3f, 10, 200, 100},            // shorter than a pixel, no centre crossed
        {10, 10, 11, 10, 200, 100},                  // one pixel, on centres
        {10, 10, 10, 11, 50, 50},                    // one pixel down
        {11, 10, 10, 10, 200, 100},                  // one pixel back
        {9.5f, 9.5f, 20.5f, 14.5f, 0, 255},          // on half pixels
        {20.5f, 14.5f, 9.5f, 9.5f, 255, 0},          // the same backwards
        {9.5f, 9.5f, 9.5f, 30.5f, 128, 128},         // vertical on half pixels, steady grey
        {3, 4, 40, 4, 7, 7},                         // horizontal, steady
        {3, 4, 40, 41, 7, 9},                        // diagonal: x is the major axis
        {40, 41, 3, 4, 7, 9},                        // and backwards
        {0.125f, 0.375f, 30.625f, 18.875f, 1, 254},  // eighths, rounding both ways
        {-0.5f, -0.5f, 0.5f, 0.5f, 10, 20},          // at the clip's corner
        // Halfway between two snapped positions (1/512 pixel): rounded away from zero.
        {10.001953125f, 3.998046875f, 30.001953125f, 7.001953125f, 0, 255},
        {-5.001953125f, 6.001953125f, 20.998046875f, -0.001953125f, 90, 3},
        {-50, 5, -10, 5, 10, 20},  // wholly left of the clip
        {5, 700, 5, 900, 10, 20},  // wholly below
        {-50, 5, 900, 7, 10, 20},  // through, clipped at both ends
        {nan, 5, 9, 9, 10, 20},    // non-finite positions
        {5, nan, 9, 9, 10, 20},
        {5, 5, inf, 9, 10, 20},
        {5, 5, 9, -inf, 10, 20},
        {5, 5, 9, 9, 10, 20, nan, 0},  // non-finite texture coordinates
        {5, 5, 9, 9, 10, 20, 0, inf},
        {limit, 5, 9, 9, 10, 20},  // at the limit, and just past it
        {-limit, 5, 9, 9, 10, 20},
        {pastLimit, 5, 9, 9, 10, 20},
        {5, 5, 9, -pastLimit, 10, 20},
        {-limit, -limit, limit, limit, 0, 255},  // across everything: past the exact division
        {limit, 300, -limit, 301, 255, 0},
        {-limit, 300.25f, limit, 300.75f, 40, 40},
        {300, -limit, 301, limit, 40, 41},
        {-1000.5f, -3000.25f, 1000.75f, 3000.5f, 3, 250},
    };
    LineList table;
    for (const Case& c : cases) {
        TLVertex v0 = Vertex(c.x0, c.y0, Grey(c.g0)), v1 = Vertex(c.x1, c.y1, Grey(c.g1));
        v0.u = c.u0;
        v1.v = c.v1;
        table.Add(v0, v1);
    }
    // The table after 0 to 7 ordinary lines, so that each case meets every lane of a batch, with
    // the clip at the whole target and at a part of it.
    const RenderTarget target{nullptr, 808, 800, 600};
    std::mt19937 rng(20261218);
    int drawn = 0;
    for (const Rect& clip : {Rect{0, 0, 800, 600}, Rect{2, 3, 35, 40}}) {
        for (int shift = 0; shift < 8; ++shift) {
            LineList list;
            for (int k = 0; k < shift; ++k) AddRandomStreakLine(rng, &list);
            for (int32_t k = 0; k < table.Count(); ++k) {
                list.Add(table.vertices[2 * k], table.vertices[2 * k + 1]);
            }
            drawn += ExpectBatchesAsOneByOne(target, clip, list);
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(drawn, 100);
}

}  // namespace

// A queued line is drawn band by band, each band setting it up clipped to its rows: the parts
// of every band together light the very pixels with the very greys of the whole line, at every
// vector level, for bands of any height (one row, lines starting and ending inside, lines over
// many bands, shallow lines whose rows go up or down).
TEST(GreyLineSetup, LinesSetUpClippedToEachBandLightWhatWholeLinesLight) {
    constexpr int32_t kWidth = 800, kHeight = 600, kPitch = 808;
    std::mt19937 rng(20261219);
    std::vector<uint32_t> start(size_t{kPitch} * kHeight);
    for (uint32_t& p : start) p = rng();
    const RenderTarget target{nullptr, kPitch, kWidth, kHeight};
    int parts = 0;
    for (int round = 0; round < 30; ++round) {
        Rect clip{0, 0, kWidth, kHeight};
        if (rng() % 2) clip = Rect{int32_t(rng() % 90), int32_t(rng() % 90), kWidth - 7, kHeight};
        LineList list;
        const int count = static_cast<int>(1 + rng() % 40);
        for (int k = 0; k < count; ++k) AddRandomStreakLine(rng, &list);
        std::vector<GreyLine> lines;
        for (int32_t k = 0; k < list.Count(); ++k) {
            GreyLine line;
            if (SetUpGreyLine(target, clip, list.vertices[list.indices[2 * k]],
                              list.vertices[list.indices[2 * k + 1]], &line) == SetupResult::Draw) {
                lines.push_back(line);
            }
        }
        std::vector<uint32_t> whole = start;
        AddGreyAlongLinesPlain(whole.data(), lines.data(), static_cast<int32_t>(lines.size()));
        const int32_t band = rng() % 3 == 0 ? 1 : 1 + static_cast<int32_t>(rng() % 50);
        for (SimdLevel level : LevelsToTest()) {
            AtLevel at(level);
            std::vector<uint32_t> banded = start;
            std::vector<GreyLine> inBand(size_t(list.Count()));
            std::vector<SetupResult> results(size_t(list.Count()));
            for (int32_t top = 0; top < kHeight; top += band) {
                Rect rows = clip;
                rows.top = std::max(clip.top, top);
                rows.bottom = std::min(clip.bottom, top + band);
                if (rows.top >= rows.bottom) continue;
                const int32_t n =
                    SetUpGreyLines(target, rows, list.vertices.data(), list.indices.data(),
                                   list.Count(), inBand.data(), results.data());
                parts += n;
                AddGreyAlongLines(banded.data(), inBand.data(), n);
            }
            ASSERT_EQ(whole, banded)
                << "round " << round << ", bands of " << band << ", level " << int(level);
        }
    }
    EXPECT_GT(parts, 25000);
}

// Queued lines are sorted into bands a run at a time, by the thread that takes the run, while
// the bands are already being drawn: a band that meets a run nobody has finished sorting looks
// at every line of it. Whichever runs are sorted before the bands, the frame comes out as the
// lines drawn one by one.
TEST(GreyLineSetup, QueuedLinesComeOutTheSameWhicheverRunsWereSortedBeforeTheBands) {
    constexpr int32_t kWidth = 800, kHeight = 600, kPitch = 808;
    std::mt19937 rng(20261216);
    std::vector<uint32_t> start(size_t{kPitch} * kHeight);
    for (uint32_t& p : start) p = rng();
    const Rect clip{0, 0, kWidth, kHeight};
    LineList list;
    for (int k = 0; k < 700; ++k) AddRandomStreakLine(rng, &list);  // three runs of lines
    std::vector<uint32_t> expected = start;
    for (int32_t k = 0; k < list.Count(); ++k) {
        GreyLine line;
        if (SetUpGreyLine(RenderTarget{nullptr, kPitch, kWidth, kHeight}, clip,
                          list.vertices[list.indices[2 * k]],
                          list.vertices[list.indices[2 * k + 1]], &line) == SetupResult::Draw) {
            AddGreyAlongLinesPlain(expected.data(), &line, 1);
        }
    }
    for (SimdLevel level : LevelsToTest()) {
        AtLevel at(level);
        for (int round = 0; round < 6; ++round) {
            std::vector<uint32_t> pixels = start;
            const RenderTarget target{pixels.data(), kPitch, kWidth, kHeight};
            Rasterizer rasterizer;
            ASSERT_TRUE(rasterizer.QueueLineList(
                target, AddingDiffuse(), clip, list.vertices.data(), list.indices.data(),
                static_cast<uint32_t>(list.indices.size()), RasterPath::Fast));
            ASSERT_EQ(rasterizer.QueuedLineRuns(), 3);
            // None, all, or some of the runs sorted first; bands of one row to a sixth.
            const int32_t bandRows = round == 0 ? 1 : 1 + static_cast<int32_t>(rng() % 100);
            for (int32_t run = 0; run < 3; ++run) {
                if (round == 1 || (round > 1 && rng() % 2 == 0))
                    rasterizer.SortQueuedLines(run, bandRows);
            }
            for (int32_t top = 0; top < kHeight; top += bandRows)
                rasterizer.DrawQueuedRows(target, top, std::min(top + bandRows, kHeight));
            ASSERT_TRUE(pixels == expected)
                << "round " << round << ", bands of " << bandRows << ", level " << int(level);
        }
    }
}

// A line list is queued only when the set-up surely takes every end of it in a state that adds
// grey onto the picture; any other list queues nothing and is left to be drawn at once, where
// its answer (a refused line) is known.
TEST(GreyLineSetup, OnlyListsEveryEndOfWhichTheSetUpTakesAreQueued) {
    constexpr int32_t kWidth = 64, kHeight = 48;
    std::vector<uint32_t> pixels(size_t{kWidth} * kHeight);
    const RenderTarget target{pixels.data(), kWidth, kWidth, kHeight};
    const Rect clip{0, 0, kWidth, kHeight};
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*spoil)(TLVertex& v);
        bool queued;
    };
    const Case cases[] = {
        {"every end taken", [](TLVertex&) {}, true},
        {"a colour not grey", [](TLVertex& v) { v.diffuse = 0xFF102030u; }, false},
        {"x not a number", [](TLVertex& v) { v.x = kNan; }, false},
        {"y infinite", [](TLVertex& v) { v.y = -kInf; }, false},
        {"y beyond a million pixels", [](TLVertex& v) { v.y = 1048577.0f; }, false},
        {"y a million pixels off", [](TLVertex& v) { v.y = -1048576.0f; }, true},
        {"u infinite", [](TLVertex& v) { v.u = kInf; }, false},
        {"v not a number", [](TLVertex& v) { v.v = kNan; }, false},
    };
    for (const Case& c : cases) {
        // The spoilt end is the last of the list's, so that every other end is looked at first.
        LineList list;
        for (int k = 0; k < 300; ++k) {
            list.Add(Vertex(float(k % kWidth), 2, Grey(40)),
                     Vertex(float(k % kWidth), 40, Grey(90)));
        }
        c.spoil(list.vertices.back());
        Rasterizer rasterizer;
        const bool queued = rasterizer.QueueLineList(
            target, AddingDiffuse(), clip, list.vertices.data(), list.indices.data(),
            static_cast<uint32_t>(list.indices.size()), RasterPath::Fast);
        EXPECT_EQ(queued, c.queued) << c.what;
        EXPECT_EQ(rasterizer.QueuedLineRuns(), queued ? 2 : 0) << c.what;
        EXPECT_EQ(rasterizer.QueuedCount(), queued ? 1u : 0u) << c.what;
        EXPECT_EQ(rasterizer.QueuedLineCount(), queued ? 300u : 0u) << c.what;
    }
    // Nor is a list in a state that does more than add its colour, or on the reference path.
    LineList list;
    list.Add(Vertex(1, 1, Grey(40)), Vertex(1, 30, Grey(90)));
    DrawState blended = AddingDiffuse();
    blended.blend.dst = BlendFactor::InvSrcAlpha;
    Rasterizer rasterizer;
    EXPECT_FALSE(rasterizer.QueueLineList(target, blended, clip, list.vertices.data(),
                                          list.indices.data(), 2, RasterPath::Fast));
    EXPECT_FALSE(rasterizer.QueueLineList(target, AddingDiffuse(), clip, list.vertices.data(),
                                          list.indices.data(), 2, RasterPath::Reference));
    EXPECT_EQ(rasterizer.QueuedCount(), 0u);
}
