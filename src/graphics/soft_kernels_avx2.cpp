// The blend kernels eight pixels at a time. This file alone is built for processors with
// 256-bit integer registers; its kernels are handed out only where the processor has them.
#include <immintrin.h>

#include "graphics/soft_kernels.h"

#define SOFT_KERNEL_ISA avx2
#include "graphics/soft_kernel_lanes.h"

namespace engine {

namespace avx2 {
namespace {

// Eight pixels: two registers of four pixels in 16-bit lanes. The unpacking and packing work
// within each 128-bit half, and undo each other.
struct Vec {
    using T = __m256i;
    static constexpr int32_t kPixels = 8;
    static T Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    static void Store(uint32_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<T*>(p), v); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set8(int v) { return _mm256_set1_epi8(char(v)); }
    static T Set16(int16_t v) { return _mm256_set1_epi16(v); }
    static T Set32(int32_t v) { return _mm256_set1_epi32(v); }
    static T UnpackLo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T UnpackHi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T PackUs16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T Shr8(T a) { return _mm256_srli_epi16(a, 8); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T Min16(T a, T b) { return _mm256_min_epi16(a, b); }
    static T SubsU16(T a, T b) { return _mm256_subs_epu16(a, b); }
    static T Add8(T a, T b) { return _mm256_add_epi8(a, b); }
    static T SubsU8(T a, T b) { return _mm256_subs_epu8(a, b); }
    static T CmpEq8(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
    static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T Not(T a) { return _mm256_xor_si256(a, _mm256_set1_epi8(-1)); }
    static bool AllSet(T a) { return _mm256_movemask_epi8(a) == -1; }
    static T AlphaLanes(T a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF);
    }
};

}  // namespace
}  // namespace avx2

SoftKernel WideSoftKernel(SoftBlend blend) {
    using namespace avx2;
    if (!__builtin_cpu_supports("avx2")) return nullptr;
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
