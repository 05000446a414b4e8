// Small pure helpers shared across the engine: rectangles, random numbers, texture tile sizes,
// colour-mask widths and the angle between two directions.
#pragma once

#include <cstdint>

namespace engine {

// v held to the int32 range: values beyond it become INT32_MIN or INT32_MAX.
constexpr int32_t SaturateToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Integer values from files and the script add and subtract with wrap-around: they must not
// overflow into undefined behaviour.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}

// right and bottom are exclusive: left == right is empty, and rectangles that only touch do
// not overlap.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// 0 when a and b do not overlap (out untouched); otherwise out = the overlap and 1. out may
// be a or b.
uint32_t GetRectIntersection(const RECT& a, const RECT& b, RECT* out);
// out = the bounding rectangle of a and b, even when one of them is empty; 1. out may be a or b.
uint32_t GetRectUnion(const RECT& a, const RECT& b, RECT* out);

// ((milliseconds & 0xFFFF) + a call counter + the thread's generator) mod n, for the script
// and the animations. The counter starts at 1 and grows by one per call. n = 0 gives 0.
uint32_t GetRandom(uint32_t n);
// The same numbers for the weather and particle effects; shares the call counter.
uint32_t GetRandomCopy(uint32_t n);
// Puts the call counter back to its start value (tests).
void ResetRandomCounter();

// The square texture tile edge (32, 64, 128 or 256) in which an image of width x height is
// cut; the tile counts go to the outputs that are not null.
int32_t ChooseTileSize(int32_t width, int32_t height, int32_t* tiles_across, int32_t* tiles_down);

// The width of the run of 1 bits that starts at the lowest set bit; 0 for 0.
uint32_t GetMaskBitCount(uint32_t mask);

// Degrees from the direction of (-x1, -y1) to the direction of (x2 - x1, y2 - y1), growing
// clockwise on the screen (y down). A direction of length 0 counts as angle 0.
float GetVectorAngle(float x1, float y1, float x2, float y2);

// A quad's eight coordinates v[0..7]: 0 when v[0] and v[2] are both at least 800, when v[1]
// and v[3] are both below 0, when v[4] and v[5] are both below 0, or when v[6] and v[7] are
// both at least 600; otherwise 1.
uint32_t IsQuadOnScreen(const float v[8]);

}  // namespace engine
