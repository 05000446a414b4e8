/*
 * Implements the small shared helpers: rectangle overlap and bounds, a random source mixed from
 * the clock, a call counter and the C runtime generator, the choice of texture tile edge, the
 * width of a bit run in a colour mask, and the angle between two directions. The one shared state
 * is the atomic call counter behind both random functions.
 */
#include "common/shared_helpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/os/arith.h"
#include "platform/os/clock.h"

namespace engine {
namespace {

// Atomic, so concurrent callers each get their own increment; 1 is also the value
// ResetRandomCounter restores.
std::atomic<uint32_t> g_dwRandomCounter{1};

uint32_t NextRandom(uint32_t n) {
    // Computed before the n == 0 test, so n = 0 still advances the counter and takes one generator
    // value. The sum wraps in unsigned arithmetic.
    uint32_t sum = (platform::TimeMs() & 0xFFFF) + g_dwRandomCounter.fetch_add(1) +
                   uint32_t(platform::CrtRand());
    // The script's random command can ask for n = 0; there is no number below 0 to give.
    if (n == 0) return 0;
    return sum % n;
}

constexpr float kPi = 3.1415925f;
constexpr float kTwoPi = 6.283185f;

float DirectionAngle(float dx, float dy) {
    float length = std::sqrt(dx * dx + dy * dy);
    // The negated test turns both a zero length and NaN into angle 0.
    if (!(length > 0.0f)) return 0.0f;
    // Rounding can put the quotient just past plus or minus 1, where acos has no value.
    float cosine = std::clamp(dx / length, -1.0f, 1.0f);
    float angle = std::acos(cosine);
    // acos gives 0 to pi; below the x axis the angle is mirrored to pi to 2 pi. For example, (0,
    // -1) gives 2 pi - pi/2 = 3 pi/2.
    if (dy < 0.0f) angle = kTwoPi - angle;
    return angle;
}

}  // namespace

uint32_t GetRectIntersection(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Touching rectangles such as {0, 0, 10, 10} and {10, 0, 20, 10} give left 10 == right 10, so
    // 0.
    if (r.left >= r.right || r.top >= r.bottom) return 0;
    *out = r;
    return 1;
}

uint32_t GetRectUnion(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
           std::max(a.bottom, b.bottom)};
    *out = r;
    return 1;
}

uint32_t GetRandom(uint32_t n) {
    return NextRandom(n);
}

uint32_t GetRandomCopy(uint32_t n) {
    return NextRandom(n);
}

void ResetRandomCounter() {
    g_dwRandomCounter.store(1);
}

int32_t ChooseTileSize(int32_t width, int32_t height, int32_t* tiles_across, int32_t* tiles_down) {
    int32_t edge = 256;
    if (width < 256 || height < 256) {
        static const int32_t kEdges[4] = {32, 64, 128, 256};
        static const int64_t kWeights[4] = {4, 3, 2, 1};
        int64_t best = -1;
        for (int i = 0; i < 4; ++i) {
            int64_t e = kEdges[i];
            // Ceiling divisions count the tiles. For 100 x 300: edge 32 costs 40 * 1024 * 4 =
            // 163840, 64 costs 10 * 4096 * 3 = 122880, 128 costs 3 * 16384 * 2 = 98304 and 256
            // costs 2 * 65536 = 131072, so 128 wins.
            int64_t tiles = ((int64_t(width) + e - 1) / e) * ((int64_t(height) + e - 1) / e);
            int64_t cost = tiles * e * e * kWeights[i];
            if (best < 0 || cost <= best) {  // ties go to the larger edge
                best = cost;
                edge = kEdges[i];
            }
        }
    }
    if (tiles_across) *tiles_across = int32_t((int64_t(width) + edge - 1) / edge);
    if (tiles_down) *tiles_down = int32_t((int64_t(height) + edge - 1) / edge);
    return edge;
}

uint32_t GetMaskBitCount(uint32_t mask) {
    if (mask == 0) return 0;
    while ((mask & 1) == 0) mask >>= 1;
    uint32_t count = 0;
    while (mask & 1) {
        ++count;
        mask >>= 1;
    }
    return count;
}

float GetVectorAngle(float x1, float y1, float x2, float y2) {
    float first = DirectionAngle(-x1, -y1);
    float second = DirectionAngle(x2 - x1, y2 - y1);
    float degrees = (second - first) * 180.0f / kPi;
    // The difference lies between -360 and 360 degrees; a negative one is brought into 0 to 360.
    if (degrees < 0.0f) degrees = degrees + 360.0f;
    return degrees;
}

uint32_t IsQuadOnScreen(const float v[8]) {
    if (v[0] >= 800.0f && v[2] >= 800.0f) return 0;
    if (v[1] < 0.0f && v[3] < 0.0f) return 0;
    if (v[4] < 0.0f && v[5] < 0.0f) return 0;
    if (v[6] >= 600.0f && v[7] >= 600.0f) return 0;
    return 1;
}

}  // namespace engine
