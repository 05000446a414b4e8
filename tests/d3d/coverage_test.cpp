// Which pixels a triangle, a quad or a line lights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/d3d_harness.h"

namespace {

using namespace platform::d3d;
using testsupport::D3DHarness;
using testsupport::QuadStrip;
using testsupport::StageGroup;
using testsupport::Vertex;

constexpr uint32_t kMark = 0x01010101u;

// Draws with ONE/ONE and a diffuse of 1 in every channel on a black target, so that a pixel
// drawn twice shows 2.
void UseCounting(D3DHarness& h) {
    h.FillTarget(0);
    h.UseGroup(StageGroup::Diffuse);
    h.UseBlend(BlendFactor::One, BlendFactor::One);
}

struct RectCase {
    float x0, y0, x1, y1;
};

TEST(Coverage, AxisAlignedQuadCoversCentresFromLeftIncludedToRightExcluded) {
    const RectCase cases[] = {
        {2, 3, 6, 7},              // on whole pixels: edges on centres
        {1.5f, 2.5f, 5.5f, 6.5f},  // shifted by half a pixel: the same pixels
        {2.25f, 3.75f, 5.75f, 6.25f},
        {0, 0, 16, 16},  // the whole target
        {-3, -3, 2, 1},  // partly outside
        {3, 3, 3, 9},    // no width
    };
    for (const RectCase& c : cases) {
        D3DHarness h;
        UseCounting(h);
        ASSERT_EQ(h.Draw(PrimitiveType::TriangleStrip, QuadStrip(c.x0, c.y0, c.x1, c.y1, kMark)),
                  Result::Ok);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(h.Pixel(x, y), inside ? kMark : 0u)
                    << "quad " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1 << " pixel "
                    << x << "," << y;
            }
        }
    }
}

TEST(Coverage, SharedEdgesAreDrawnOnceWhicheverDiagonalSplitsTheQuad) {
    // A slanted quad whose diagonals and sides pass exactly through pixel centres.
    TLVertex a = Vertex(1, 2, kMark), b = Vertex(13, 1, kMark), c = Vertex(3, 14, kMark),
             d = Vertex(14, 12, kMark);
    D3DHarness one, other;
    UseCounting(one);
    UseCounting(other);
    ASSERT_EQ(one.Draw(PrimitiveType::TriangleList, {a, b, c, c, b, d}), Result::Ok);
    ASSERT_EQ(other.Draw(PrimitiveType::TriangleList, {a, b, d, a, d, c}), Result::Ok);
    int covered = 0;
    for (uint32_t p : one.Pixels()) {
        ASSERT_TRUE(p == 0 || p == kMark);
        covered += p == kMark;
    }
    EXPECT_GT(covered, 100);
    EXPECT_EQ(one.Pixels(), other.Pixels());

    // A fan around an inner point: no pixel twice, none left out inside.
    D3DHarness fan;
    UseCounting(fan);
    std::vector<TLVertex> ring{Vertex(8.3f, 7.7f, kMark)};
    for (int k = 0; k <= 7; ++k) {
        double angle = k * 2 * M_PI / 7;
        ring.push_back(Vertex(static_cast<float>(8 + 6 * std::cos(angle)),
                              static_cast<float>(8 + 6 * std::sin(angle)), kMark));
    }
    ASSERT_EQ(fan.Draw(PrimitiveType::TriangleFan, ring), Result::Ok);
    for (uint32_t p : fan.Pixels()) ASSERT_TRUE(p == 0 || p == kMark);
    EXPECT_EQ(fan.Pixel(8, 8), kMark);
    EXPECT_EQ(fan.Pixel(4, 8), kMark);
}

TEST(Coverage, WindingDoesNotChangeThePixels) {
    D3DHarness cw, ccw;
    UseCounting(cw);
    UseCounting(ccw);
    TLVertex a = Vertex(1.3f, 0.7f, kMark), b = Vertex(14.2f, 5.5f, kMark),
             c = Vertex(4.0f, 15.0f, kMark);
    cw.Draw(PrimitiveType::TriangleList, {a, b, c});
    ccw.Draw(PrimitiveType::TriangleList, {a, c, b});
    EXPECT_EQ(cw.Pixels(), ccw.Pixels());
}

struct LineCase {
    float x0, y0, x1, y1;
    std::vector<std::pair<int, int>> lit;
};

TEST(Coverage, LinesLightTheMajorAxisFromStartToEndAndRoundTheMinorAxis) {
    const std::vector<LineCase> cases = {
        // Half a pixel up and left: the row and columns of the shifted engine lines.
        {1.5f, 2.5f, 5.5f, 2.5f, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {5.5f, 2.5f, 1.5f, 2.5f, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {3.5f, 0.5f, 3.5f, 4.5f, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 8, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}},
        {-10, 1, 2, 1, {{0, 1}, {1, 1}}},  // clipped at the target's edge
        {3, 3, 3, 3, {}},                  // no length
    };
    for (const LineCase& c : cases) {
        D3DHarness h;
        UseCounting(h);
        ASSERT_EQ(
            h.Draw(PrimitiveType::LineList, {Vertex(c.x0, c.y0, kMark), Vertex(c.x1, c.y1, kMark)}),
            Result::Ok);
        std::vector<uint32_t> want(16 * 16, 0);
        for (auto [x, y] : c.lit) want[y * 16 + x] = kMark;
        EXPECT_EQ(h.Pixels(), want)
            << "line " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

TEST(Coverage, LineColourRunsFromStartToEnd) {
    D3DHarness h;
    h.FillTarget(0);
    h.UseGroup(StageGroup::Diffuse);
    h.UseBlend(BlendFactor::One, BlendFactor::Zero);
    // 0 at x = -0.5 to 255 at x = 15.5: the centre of pixel i sits at (i + 0.5) / 16.
    ASSERT_EQ(h.Draw(PrimitiveType::LineList,
                     {Vertex(-0.5f, 0.5f, 0xFF000000u), Vertex(15.5f, 0.5f, 0xFFFFFFFFu)}),
              Result::Ok);
    for (int x = 0; x < 16; ++x) {
        uint32_t grey = static_cast<uint32_t>(std::lround((x + 0.5) * 255 / 16));
        EXPECT_EQ(h.Pixel(x, 1), 0xFF000000u | grey * 0x010101u) << x;
    }
}

TEST(Coverage, DrawsStayInsideTheViewport) {
    D3DHarness h;
    UseCounting(h);
    ASSERT_EQ(h.device->SetViewport(Viewport{4, 5, 6, 3, 0, 1}), Result::Ok);
    h.Draw(PrimitiveType::TriangleStrip, QuadStrip(-100, -100, 100, 100, kMark));
    h.Draw(PrimitiveType::LineList, {Vertex(-50, 6, kMark), Vertex(50, 6, kMark)});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 4 && x < 10 && y >= 5 && y < 8;
            uint32_t want = !inside ? 0u : (y == 6 ? 2 * kMark : kMark);
            ASSERT_EQ(h.Pixel(x, y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(h.device->SetViewport(Viewport{10, 0, 7, 16, 0, 1}), Result::InvalidParams);
}

}  // namespace
