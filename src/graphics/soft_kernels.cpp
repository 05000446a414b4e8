#include "graphics/soft_kernels.h"

#include <emmintrin.h>

#include <algorithm>

namespace engine {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t* DstRow(uint32_t* base, int32_t pitch, int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + int64_t(pitch) * y) + x;
}

const uint32_t* SrcRow(const uint32_t* base, int32_t pitch, int32_t x, int32_t y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) +
                                             int64_t(pitch) * y) +
           x;
}

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// The blends: one colour channel in plain integers, and eight 16-bit lanes (two pixels) at
// once. a is (level x source alpha) >> 8 in every lane of its pixel.
struct Normal {
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        return ((s * a) >> 8) + ((d * (255 - a)) >> 8);
    }
    static __m128i Lanes(__m128i s, __m128i d, __m128i a, __m128i k255) {
        const __m128i sa = _mm_srli_epi16(_mm_mullo_epi16(s, a), 8);
        const __m128i da = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, a)), 8);
        return _mm_add_epi16(sa, da);
    }
};

struct Multiply {
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        const uint32_t t = ((255 - s) * a) >> 8;
        return (d * (255 - t)) >> 8;
    }
    static __m128i Lanes(__m128i s, __m128i d, __m128i a, __m128i k255) {
        const __m128i t = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(k255, s), a), 8);
        return _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, t)), 8);
    }
};

struct Screen {
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        const uint32_t s2 = (s * a) >> 8;
        return 255 - (((255 - d) * (255 - s2)) >> 8);
    }
    static __m128i Lanes(__m128i s, __m128i d, __m128i a, __m128i k255) {
        const __m128i s2 = _mm_srli_epi16(_mm_mullo_epi16(s, a), 8);
        const __m128i p = _mm_mullo_epi16(_mm_sub_epi16(k255, d), _mm_sub_epi16(k255, s2));
        return _mm_sub_epi16(k255, _mm_srli_epi16(p, 8));
    }
};

struct Invert {
    static uint32_t One(uint32_t, uint32_t d, uint32_t a) {
        return (d * (255 - a) + (255 - d) * a) >> 8;
    }
    static __m128i Lanes(__m128i, __m128i d, __m128i a, __m128i k255) {
        // Both products together stay below 65536.
        const __m128i p = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, a)),
                                        _mm_mullo_epi16(_mm_sub_epi16(k255, d), a));
        return _mm_srli_epi16(p, 8);
    }
};

struct Add {
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        return std::min<uint32_t>(255, d + ((s * a) >> 8));
    }
    static __m128i Lanes(__m128i s, __m128i d, __m128i a, __m128i k255) {
        const __m128i sa = _mm_srli_epi16(_mm_mullo_epi16(s, a), 8);
        return _mm_min_epi16(_mm_add_epi16(d, sa), k255);
    }
};

struct Subtract {
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        const uint32_t sa = (s * a) >> 8;
        return d > sa ? d - sa : 0;
    }
    static __m128i Lanes(__m128i s, __m128i d, __m128i a, __m128i) {
        return _mm_subs_epu16(d, _mm_srli_epi16(_mm_mullo_epi16(s, a), 8));
    }
};

template <typename Op>
uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t level) {
    const uint32_t a = (level * (s >> 24)) >> 8;
    uint32_t out = kOpaque;
    for (int shift = 0; shift < 24; shift += 8) {
        out |= Op::One(Channel(s, shift), Channel(d, shift), a) << shift;
    }
    return out;
}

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

// The alpha of each pixel of a two-pixel register in the four lanes of that pixel.
__m128i AlphaLanes(__m128i pixels16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, 0xFF), 0xFF);
}

template <typename Op>
void FastKernel(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                int32_t src_pitch, int32_t level) {
    const uint32_t l = uint32_t(std::clamp(level, 0, 255));
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i level16 = _mm_set1_epi16(int16_t(l));
    const __m128i opaque = _mm_set1_epi32(int32_t(kOpaque));
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = DstRow(dst, dst_pitch, dst_x, dst_y + y);
        const uint32_t* s = SrcRow(src, src_pitch, src_x, src_y + y);
        int32_t x = 0;
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i s_lo = _mm_unpacklo_epi8(sp, zero), s_hi = _mm_unpackhi_epi8(sp, zero);
            const __m128i d_lo = _mm_unpacklo_epi8(dp, zero), d_hi = _mm_unpackhi_epi8(dp, zero);
            const __m128i a_lo = _mm_srli_epi16(_mm_mullo_epi16(AlphaLanes(s_lo), level16), 8);
            const __m128i a_hi = _mm_srli_epi16(_mm_mullo_epi16(AlphaLanes(s_hi), level16), 8);
            const __m128i r_lo = Op::Lanes(s_lo, d_lo, a_lo, k255);
            const __m128i r_hi = Op::Lanes(s_hi, d_hi, a_hi, k255);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_packus_epi16(r_lo, r_hi), opaque));
        }
        for (; x < w; ++x) d[x] = BlendPixel<Op>(s[x], d[x], l);
    }
}

uint32_t DodgeChannel(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t s2 = s * a / 255;
    if (s2 == 255) return 255;
    return std::min<uint32_t>(255, d * 255 / (255 - s2));
}

}  // namespace

#define ENGINE_SOFT_KERNEL(name, Op)                                                             \
    void name(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,                 \
              int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,              \
              int32_t src_pitch, int32_t level) {                                                \
        FastKernel<Op>(dst, dst_x, dst_y, w, h, dst_pitch, src, src_x, src_y, src_pitch, level); \
    }

ENGINE_SOFT_KERNEL(BlendNormalMMX, Normal)
ENGINE_SOFT_KERNEL(BlendMultiplyMMX, Multiply)
ENGINE_SOFT_KERNEL(BlendScreenMMX, Screen)
ENGINE_SOFT_KERNEL(BlendInvertMMX, Invert)
ENGINE_SOFT_KERNEL(BlendAddMMX, Add)
ENGINE_SOFT_KERNEL(BlendSubMMX, Subtract)

#undef ENGINE_SOFT_KERNEL

void BlendDodge(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                int32_t src_pitch, int32_t level) {
    const uint32_t l = uint32_t(std::clamp(level, 0, 255));
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = DstRow(dst, dst_pitch, dst_x, dst_y + y);
        const uint32_t* s = SrcRow(src, src_pitch, src_x, src_y + y);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = std::min<uint32_t>(255, (s[x] >> 24) * l / 255);
            uint32_t out = kOpaque;
            for (int shift = 0; shift < 24; shift += 8) {
                out |= DodgeChannel(Channel(s[x], shift), Channel(d[x], shift), a) << shift;
            }
            d[x] = out;
        }
    }
}

SoftKernel PlainSoftKernel(SoftBlend blend) {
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

SoftKernel FastSoftKernel(SoftBlend blend) {
    switch (blend) {
        case SoftBlend::kNormal:
            return BlendNormalMMX;
        case SoftBlend::kMultiply:
            return BlendMultiplyMMX;
        case SoftBlend::kScreen:
            return BlendScreenMMX;
        case SoftBlend::kDodge:
            return BlendDodge;
        case SoftBlend::kInvert:
            return BlendInvertMMX;
        case SoftBlend::kAdd:
            return BlendAddMMX;
        case SoftBlend::kSubtract:
            return BlendSubMMX;
    }
    return nullptr;
}

SoftKernel SoftKernelOfBlend(uint32_t blend) {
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
