/*
 * Instantiates the blend kernels for SSE2 and chooses the kernel each blend runs. Plain kernels
 * blend pixel by pixel with BlendPixel. Fast kernels run FastKernel over the four-pixel Vec below,
 * and dodge has only a scalar form. BestSoftKernel takes the first non-null of WidestSoftKernel,
 * WideSoftKernel and this file's fast kernel. Each Blend*MMX entry point makes that choice on its
 * first call and forwards every later call.
 */
#include "graphics/soft_kernels.h"

#include <emmintrin.h>

#include <algorithm>

// This is defined before the include so that FastKernel and the blend structs compile into
// engine::sse2.
#define SOFT_KERNEL_ISA sse2
#include "graphics/soft_kernel_lanes.h"

namespace engine {

namespace sse2 {
namespace {

// Four pixels: two registers of two pixels in 16-bit lanes.
struct Vec {
    using T = __m128i;
    // One 128-bit register holds four pixels; unpacking its low and high halves against zero gives
    // two pixels each in 16-bit lanes.
    static constexpr int32_t kPixels = 4;
    static T Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    static void Store(uint32_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set8(int v) { return _mm_set1_epi8(char(v)); }
    static T Set16(int16_t v) { return _mm_set1_epi16(v); }
    static T Set32(int32_t v) { return _mm_set1_epi32(v); }
    static T UnpackLo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T UnpackHi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    // Packing saturates each lane to 0..255 on the way back to bytes.
    static T PackUs16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T Shr8(T a) { return _mm_srli_epi16(a, 8); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
    // This is a signed minimum; lanes in Add reach at most 255 + 254 = 509, so the sign bit is
    // never set.
    static T Min16(T a, T b) { return _mm_min_epi16(a, b); }
    static T SubsU16(T a, T b) { return _mm_subs_epu16(a, b); }
    static T Add8(T a, T b) { return _mm_add_epi8(a, b); }
    static T SubsU8(T a, T b) { return _mm_subs_epu8(a, b); }
    static T CmpEq8(T a, T b) { return _mm_cmpeq_epi8(a, b); }
    static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T Not(T a) { return _mm_xor_si128(a, _mm_set1_epi8(-1)); }
    // movemask gathers the top bit of all 16 bytes, so 0xFFFF means every byte of the compare mask
    // is set: all four pixels matched.
    static bool AllSet(T a) { return _mm_movemask_epi8(a) == 0xFFFF; }
    // The alpha of each pixel in the four lanes of that pixel.
    static T AlphaLanes(T a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
};

template <typename Op>
void PlainKernel(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                 int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                 int32_t src_pitch, int32_t level) {
    const uint32_t l = uint32_t(std::clamp(level, 0, 255));
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = DstRow(dst, dst_pitch, dst_x, dst_y + y);
        const uint32_t* s = SrcRow(src, src_pitch, src_x, src_y + y);
        for (int32_t x = 0; x < w; ++x) d[x] = BlendPixel<Op>(s[x], d[x], l);
    }
}

// Scales by / 255 where the other blends shift by 8. A scaled source of 255 gives 255; otherwise d
// is multiplied by 255 / (255 - s2) and capped. With d = 50 and s2 = 155, the result is 50 x 255 /
// 100 = 127.
uint32_t DodgeChannel(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t s2 = s * a / 255;
    if (s2 == 255) return 255;
    return std::min<uint32_t>(255, d * 255 / (255 - s2));
}

}  // namespace
}  // namespace sse2

void BlendDodge(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                int32_t src_pitch, int32_t level) {
    using namespace sse2;
    const uint32_t l = uint32_t(std::clamp(level, 0, 255));
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = DstRow(dst, dst_pitch, dst_x, dst_y + y);
        const uint32_t* s = SrcRow(src, src_pitch, src_x, src_y + y);
        for (int32_t x = 0; x < w; ++x) {
            // Because of the / 255, an opaque source at level 255 has a = 255, and DodgeChannel
            // sees s unscaled.
            const uint32_t a = std::min<uint32_t>(255, (s[x] >> 24) * l / 255);
            uint32_t out = kOpaque;
            for (int shift = 0; shift < 24; shift += 8) {
                out |= DodgeChannel(Channel(s[x], shift), Channel(d[x], shift), a) << shift;
            }
            d[x] = out;
        }
    }
}

// A value outside the enumeration gives nullptr.
SoftKernel PlainSoftKernel(SoftBlend blend) {
    using namespace sse2;
    switch (blend) {
        case SoftBlend::kNormal:
            return PlainKernel<Normal>;
        case SoftBlend::kMultiply:
            return PlainKernel<Multiply>;
        case SoftBlend::kScreen:
            return PlainKernel<Screen>;
        case SoftBlend::kDodge:
            return BlendDodge;
        case SoftBlend::kInvert:
            return PlainKernel<Invert>;
        case SoftBlend::kAdd:
            return PlainKernel<Add>;
        case SoftBlend::kSubtract:
            return PlainKernel<Subtract>;
    }
    return nullptr;
}

// Dodge uses the scalar BlendDodge here too, since it has no lane form.
SoftKernel FastSoftKernel(SoftBlend blend) {
    using namespace sse2;
    switch (blend) {
        case SoftBlend::kNormal:
            return FastKernel<Vec, Normal>;
        case SoftBlend::kMultiply:
            return FastKernel<Vec, Multiply>;
        case SoftBlend::kScreen:
            return FastKernel<Vec, Screen>;
        case SoftBlend::kDodge:
            return BlendDodge;
        case SoftBlend::kInvert:
            return FastKernel<Vec, Invert>;
        case SoftBlend::kAdd:
            return FastKernel<Vec, Add>;
        case SoftBlend::kSubtract:
            return FastKernel<Vec, Subtract>;
    }
    return nullptr;
}

SoftKernel BestSoftKernel(SoftBlend blend) {
    if (SoftKernel widest = WidestSoftKernel(blend)) return widest;
    if (SoftKernel wide = WideSoftKernel(blend)) return wide;
    return FastSoftKernel(blend);
}

// The static local is initialised on the first call, so the choice is made once per entry point
// and each later call is one indirect call.
#define ENGINE_SOFT_KERNEL(name, blend)                                                  \
    void name(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,         \
              int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,      \
              int32_t src_pitch, int32_t level) {                                        \
        static const SoftKernel kernel = BestSoftKernel(blend);                          \
        kernel(dst, dst_x, dst_y, w, h, dst_pitch, src, src_x, src_y, src_pitch, level); \
    }

ENGINE_SOFT_KERNEL(BlendNormalMMX, SoftBlend::kNormal)
ENGINE_SOFT_KERNEL(BlendMultiplyMMX, SoftBlend::kMultiply)
ENGINE_SOFT_KERNEL(BlendScreenMMX, SoftBlend::kScreen)
ENGINE_SOFT_KERNEL(BlendInvertMMX, SoftBlend::kInvert)
ENGINE_SOFT_KERNEL(BlendAddMMX, SoftBlend::kAdd)
ENGINE_SOFT_KERNEL(BlendSubMMX, SoftBlend::kSubtract)

#undef ENGINE_SOFT_KERNEL

SoftKernel SoftKernelOfBlend(uint32_t blend) {
    // Codes 0-6 and 11-17 pair up on the same kernels, and 7 and 18 also take the add kernel.
    // Dodge codes go straight to the scalar BlendDodge; any other code gives nullptr.
    switch (blend) {
        case 0:
        case 11:
            return BlendNormalMMX;
        case 1:
        case 12:
            return BlendMultiplyMMX;
        case 2:
        case 13:
            return BlendScreenMMX;
        case 3:
        case 14:
            return BlendDodge;
        case 4:
        case 15:
            return BlendInvertMMX;
        case 5:
        case 7:
        case 16:
        case 18:
            return BlendAddMMX;
        case 6:
        case 17:
            return BlendSubMMX;
        default:
            return nullptr;
    }
}

}  // namespace engine
