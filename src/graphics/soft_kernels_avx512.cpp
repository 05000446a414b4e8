// The blend kernels sixteen pixels at a time. This file alone is built for processors with
// 512-bit integer registers and their byte and word instructions; its kernels are handed out
// only where the processor has them.
#include <immintrin.h>

#include "graphics/soft_kernels.h"

#define SOFT_KERNEL_ISA avx512
#include "graphics/soft_kernel_lanes.h"

namespace engine {

namespace avx512 {
namespace {

// Sixteen pixels: two registers of eight pixels in 16-bit lanes. The unpacking and packing
// work within each 128-bit quarter, and undo each other. The comparisons give masks, which
// are spread back over the lanes so that the kernels read as at the narrower widths.
struct Vec {
    using T = __m512i;
    static constexpr int32_t kPixels = 16;
    static T Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint32_t* p, T v) { _mm512_storeu_si512(p, v); }
    static T Zero() { return _mm512_setzero_si512(); }
    static T Set8(int v) { return _mm512_set1_epi8(char(v)); }
    static T Set16(int16_t v) { return _mm512_set1_epi16(v); }
    static T Set32(int32_t v) { return _mm512_set1_epi32(v); }
    static T UnpackLo8(T a, T b) { return _mm512_unpacklo_epi8(a, b); }
    static T UnpackHi8(T a, T b) { return _mm512_unpackhi_epi8(a, b); }
    static T PackUs16(T a, T b) { return _mm512_packus_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm512_mullo_epi16(a, b); }
    static T Shr8(T a) { return _mm512_srli_epi16(a, 8); }
    static T Add16(T a, T b) { return _mm512_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm512_sub_epi16(a, b); }
    static T Min16(T a, T b) { return _mm512_min_epi16(a, b); }
    static T SubsU16(T a, T b) { return _mm512_subs_epu16(a, b); }
    static T Add8(T a, T b) { return _mm512_add_epi8(a, b); }
    static T SubsU8(T a, T b) { return _mm512_subs_epu8(a, b); }
    static T CmpEq8(T a, T b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
    static T CmpEq32(T a, T b) {
        return _mm512_maskz_mov_epi32(_mm512_cmpeq_epi32_mask(a, b), _mm512_set1_epi32(-1));
    }
    static T And(T a, T b) { return _mm512_and_si512(a, b); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static T Not(T a) { return _mm512_xor_si512(a, _mm512_set1_epi8(-1)); }
    static bool AllSet(T a) { return _mm512_movepi8_mask(a) == ~__mmask64{0}; }
    static T AlphaLanes(T a) {
        return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(a, 0xFF), 0xFF);
    }
};

}  // namespace
}  // namespace avx512

SoftKernel WidestSoftKernel(SoftBlend blend) {
    using namespace avx512;
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw")) return nullptr;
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

}  // namespace engine
