// The blend kernels written once over a register width: each translation unit that includes
// this file defines SOFT_KERNEL_ISA (the namespace its copies live in, so that copies built
// for different processors never stand in for each other) and a Vec type with the operations
// below, then instantiates FastKernel. Only soft_kernels.cpp and soft_kernels_avx2.cpp include
// it.
#pragma once

#include <algorithm>
#include <cstdint>

#ifndef SOFT_KERNEL_ISA
#error "define SOFT_KERNEL_ISA before including soft_kernel_lanes.h"
#endif

namespace engine::SOFT_KERNEL_ISA {

constexpr uint32_t kOpaque = 0xFF000000u;

inline uint32_t* DstRow(uint32_t* base, int32_t pitch, int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + int64_t(pitch) * y) + x;
}

inline const uint32_t* SrcRow(const uint32_t* base, int32_t pitch, int32_t x, int32_t y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) +
                                             int64_t(pitch) * y) +
           x;
}

inline uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// The blends: one colour channel in plain integers (One), and 16-bit lanes of several pixels
// at once (Lanes). a is (level x source alpha) >> 8 in every lane of its pixel; no product
// leaves 16 bits.
struct Normal {
    static constexpr bool kShortcuts = true;
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        return ((s * a) >> 8) + ((d * (255 - a)) >> 8);
    }
    template <typename V>
    static typename V::T Lanes(typename V::T s, typename V::T d, typename V::T a,
                               typename V::T k255) {
        return V::Add16(V::Shr8(V::Mul16(s, a)), V::Shr8(V::Mul16(d, V::Sub16(k255, a))));
    }
};

struct Multiply {
    static constexpr bool kShortcuts = false;
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        const uint32_t t = ((255 - s) * a) >> 8;
        return (d * (255 - t)) >> 8;
    }
    template <typename V>
    static typename V::T Lanes(typename V::T s, typename V::T d, typename V::T a,
                               typename V::T k255) {
        const auto t = V::Shr8(V::Mul16(V::Sub16(k255, s), a));
        return V::Shr8(V::Mul16(d, V::Sub16(k255, t)));
    }
};

struct Screen {
    static constexpr bool kShortcuts = false;
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        const uint32_t s2 = (s * a) >> 8;
        return 255 - (((255 - d) * (255 - s2)) >> 8);
    }
    template <typename V>
    static typename V::T Lanes(typename V::T s, typename V::T d, typename V::T a,
                               typename V::T k255) {
        const auto s2 = V::Shr8(V::Mul16(s, a));
        return V::Sub16(k255, V::Shr8(V::Mul16(V::Sub16(k255, d), V::Sub16(k255, s2))));
    }
};

struct Invert {
    static constexpr bool kShortcuts = false;
    static uint32_t One(uint32_t, uint32_t d, uint32_t a) {
        return (d * (255 - a) + (255 - d) * a) >> 8;
    }
    template <typename V>
    static typename V::T Lanes(typename V::T, typename V::T d, typename V::T a,
                               typename V::T k255) {
        // Both products together stay below 65536.
        return V::Shr8(V::Add16(V::Mul16(d, V::Sub16(k255, a)), V::Mul16(V::Sub16(k255, d), a)));
    }
};

struct Add {
    static constexpr bool kShortcuts = false;
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        return std::min<uint32_t>(255, d + ((s * a) >> 8));
    }
    template <typename V>
    static typename V::T Lanes(typename V::T s, typename V::T d, typename V::T a,
                               typename V::T k255) {
        return V::Min16(V::Add16(d, V::Shr8(V::Mul16(s, a))), k255);
    }
};

struct Subtract {
    static constexpr bool kShortcuts = false;
    static uint32_t One(uint32_t s, uint32_t d, uint32_t a) {
        const uint32_t sa = (s * a) >> 8;
        return d > sa ? d - sa : 0;
    }
    template <typename V>
    static typename V::T Lanes(typename V::T s, typename V::T d, typename V::T a, typename V::T) {
        return V::SubsU16(d, V::Shr8(V::Mul16(s, a)));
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

// Shortcuts of the normal blend for pixels whose source alphas are all alike; the bytes are
// those of the formula. An opaque source at full level has a = 254, so each channel is
// (s x 254) >> 8 = s - ceil(s / 128) and the destination drops out. A clear source has a = 0
// at any level, so each channel is (d x 255) >> 8 = d - (d != 0).
template <typename V>
typename V::T NormalOpaqueFullLevel(typename V::T sp) {
    const auto zero = V::Zero();
    const auto above_0 = V::Not(V::CmpEq8(sp, zero));
    const auto above_128 = V::Not(V::CmpEq8(V::SubsU8(sp, V::Set8(128)), zero));
    return V::Add8(V::Add8(sp, above_0), above_128);
}

template <typename V>
typename V::T NormalClear(typename V::T dp) {
    return V::Add8(dp, V::Not(V::CmpEq8(dp, V::Zero())));
}

template <typename V, typename Op>
void FastKernel(uint32_t* dst, int32_t dst_x, int32_t dst_y, int32_t w, int32_t h,
                int32_t dst_pitch, const uint32_t* src, int32_t src_x, int32_t src_y,
                int32_t src_pitch, int32_t level) {
    const uint32_t l = uint32_t(std::clamp(level, 0, 255));
    const auto zero = V::Zero();
    const auto k255 = V::Set16(255);
    const auto level16 = V::Set16(int16_t(l));
    const auto opaque = V::Set32(int32_t(kOpaque));
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = DstRow(dst, dst_pitch, dst_x, dst_y + y);
        const uint32_t* s = SrcRow(src, src_pitch, src_x, src_y + y);
        int32_t x = 0;
        for (; x + V::kPixels <= w; x += V::kPixels) {
            const auto sp = V::Load(s + x);
            if constexpr (Op::kShortcuts) {
                const auto alphas = V::And(sp, opaque);
                if (l == 255 && V::AllSet(V::CmpEq32(alphas, opaque))) {
                    V::Store(d + x, V::Or(NormalOpaqueFullLevel<V>(sp), opaque));
                    continue;
                }
                if (V::AllSet(V::CmpEq32(alphas, zero))) {
                    V::Store(d + x, V::Or(NormalClear<V>(V::Load(d + x)), opaque));
                    continue;
                }
            }
            const auto dp = V::Load(d + x);
            const auto s_lo = V::UnpackLo8(sp, zero), s_hi = V::UnpackHi8(sp, zero);
            const auto d_lo = V::UnpackLo8(dp, zero), d_hi = V::UnpackHi8(dp, zero);
            const auto a_lo = V::Shr8(V::Mul16(V::AlphaLanes(s_lo), level16));
            const auto a_hi = V::Shr8(V::Mul16(V::AlphaLanes(s_hi), level16));
            const auto r_lo = Op::template Lanes<V>(s_lo, d_lo, a_lo, k255);
            const auto r_hi = Op::template Lanes<V>(s_hi, d_hi, a_hi, k255);
            V::Store(d + x, V::Or(V::PackUs16(r_lo, r_hi), opaque));
        }
        for (; x < w; ++x) d[x] = BlendPixel<Op>(s[x], d[x], l);
    }
}

}  // namespace engine::SOFT_KERNEL_ISA
