// The AVX2 versions of the span loops: eight pixels at a time. Only this file is built for
// AVX2, function by function, and its functions are called only when the processor has it.
#include "platform/d3d/pixel_ops.h"
#include "platform/d3d/span_kernels_levels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#define ENGINE_AVX2 __attribute__((target("avx2")))

namespace platform::d3d::span_levels {
namespace {

ENGINE_AVX2 inline __m256i Splat(uint32_t v) {
    return _mm256_set1_epi32(static_cast<int>(v));
}

// S * a + D * (255 - a), rounded divided by 255, on the 16-bit channels of four pixels. The
// sum is worked as in the SSE2 loop (see there); the rounded division of t = x + 128 is
// (t * 257) >> 16, which equals (t + (t >> 8)) >> 8 over the whole range of x (0..255 * 255).
ENGINE_AVX2 inline __m256i BlendHalf(__m256i s, __m256i d) {
    const __m256i c128 = _mm256_set1_epi16(128), c257 = _mm256_set1_epi16(257);
    // Each pixel's alpha word copied over its four words: one byte shuffle.
    const __m256i alphaWords = _mm256_setr_epi32(0x07060706, 0x07060706, 0x0F0E0F0E, 0x0F0E0F0E,
                                                 0x07060706, 0x07060706, 0x0F0E0F0E, 0x0F0E0F0E);
    __m256i a = _mm256_shuffle_epi8(s, alphaWords);
    __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(s, d), a),
                                 _mm256_sub_epi16(_mm256_slli_epi16(d, 8), d));
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, c128), c257);
}

ENGINE_AVX2 inline __m256i BlendEight(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = BlendHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    __m256i hi = BlendHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    return _mm256_packus_epi16(lo, hi);
}

ENGINE_AVX2 inline void StoreEight(uint32_t* dst, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v);
}

ENGINE_AVX2 inline bool AllOpaque(__m256i alpha, __m256i alphaMask) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1;
}

// Eight pixels of a source s (whose alpha bits are alpha) over the target at out.
ENGINE_AVX2 inline void BlendOverEight(__m256i s, __m256i alpha, __m256i alphaMask, uint32_t* out) {
    if (AllOpaque(alpha, alphaMask)) {
        StoreEight(out, s);
    } else if (!_mm256_testz_si256(alpha, alpha)) {
        StoreEight(out, BlendEight(s, _mm256_loadu_si256(reinterpret_cast<__m256i*>(out))));
    }
}

// The blend of count source pixels that load(k) gives eight at a time; returns how many were
// done (a multiple of eight). Runs of opaque sources are stored as they are and runs of clear
// ones leave the target alone, sixteen at a time, as inside and around a figure.
template <typename Load>
ENGINE_AVX2 inline int32_t BlendOverEights(Load load, uint32_t* dst, int32_t count) {
    const __m256i alphaMask = Splat(0xFF000000u);
    int32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        __m256i s0 = load(k), s1 = load(k + 8);
        __m256i a0 = _mm256_and_si256(s0, alphaMask), a1 = _mm256_and_si256(s1, alphaMask);
        if (AllOpaque(_mm256_and_si256(a0, a1), alphaMask)) {
            StoreEight(dst + k, s0);
            StoreEight(dst + k + 8, s1);
            continue;
        }
        __m256i either = _mm256_or_si256(a0, a1);
        if (_mm256_testz_si256(either, either)) continue;
        BlendOverEight(s0, a0, alphaMask, dst + k);
        BlendOverEight(s1, a1, alphaMask, dst + k + 8);
    }
    for (; k + 8 <= count; k += 8) {
        __m256i s = load(k);
        BlendOverEight(s, _mm256_and_si256(s, alphaMask), alphaMask, dst + k);
    }
    return k;
}

// Eight pixels blended by their own weights: (a * (256 - w) + b * w + 128) >> 8 per channel,
// worked on 16-bit lanes as a * 256 + 128 + (b - a) * w. The true value lies in 0..65408, so
// the terms wrapped modulo 2^16 add up to it exactly; a * 256 + 128 is a's byte unpacked above
// a byte of 128. wLo holds the weights of pixels 0, 1, 4 and 5 spread over their channel lanes,
// wHi those of pixels 2, 3, 6 and 7 (the order in which the byte unpacking lays pixels out); *lo
// and *hi get those pixels' results in 16-bit channels.
ENGINE_AVX2 inline void LerpEightWide(__m256i a, __m256i b, __m256i wLo, __m256i wHi, __m256i* lo,
                                      __m256i* hi) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi8(static_cast<char>(0x80));
    *lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_unpacklo_epi8(half, a),
                         _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(b, zero),
                                                             _mm256_unpacklo_epi8(a, zero)),
                                            wLo)),
        8);
    *hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_unpackhi_epi8(half, a),
                         _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(b, zero),
                                                             _mm256_unpackhi_epi8(a, zero)),
                                            wHi)),
        8);
}

// The same packed back to bytes.
ENGINE_AVX2 inline __m256i LerpEight(__m256i a, __m256i b, __m256i wLo, __m256i wHi) {
    __m256i lo, hi;
    LerpEightWide(a, b, wLo, wHi, &lo, &hi);
    return _mm256_packus_epi16(lo, hi);
}

ENGINE_AVX2 void BlendOverAvx2(const uint32_t* src, uint32_t* dst, int32_t count) {
    auto load = [src](int32_t k) ENGINE_AVX2 {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
    };
    int32_t k = BlendOverEights(load, dst, count);
    BlendOverSse2(src + k, dst + k, count - k);
}

ENGINE_AVX2 void BlendOverTexelsAvx2(const uint32_t* texels, const TexelMask& mask, uint32_t* dst,
                                     int32_t count) {
    if (mask.fill == 0 && mask.keep == 0xFFFFFFFFu && mask.add == 0) {
        BlendOverAvx2(texels, dst, count);  // the texels as they are
        return;
    }
    const __m256i fill = Splat(mask.fill), keep = Splat(mask.keep), add = Splat(mask.add);
    auto load = [&](int32_t k) ENGINE_AVX2 {
        __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + k));
        return _mm256_or_si256(_mm256_and_si256(_mm256_or_si256(t, fill), keep), add);
    };
    int32_t k = BlendOverEights(load, dst, count);
    BlendOverTexelsSse2(texels + k, mask, dst + k, count - k);
}

ENGINE_AVX2 void LerpSpanConstantAvx2(const uint32_t* a, const uint32_t* b, uint32_t w,
                                      uint32_t* out, int32_t count) {
    const __m256i vw = _mm256_set1_epi16(static_cast<short>(w));
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k));
        __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), LerpEight(va, vb, vw, vw));
    }
    LerpSpanConstantSse2(a + k, b + k, w, out + k, count - k);
}

// Rows of at most this many pixels keep the position arithmetic below inside 32 bits.
constexpr int32_t kLongestMagnifiedRow = 16384;

// Magnification (a step of at most one texel): eight neighbouring pixels then read at most
// nine neighbouring columns, so two loads and two permutations fetch every pixel's left and
// right column without a gather. The plan holds, per group of eight pixels, the column of its
// first pixel, and in one lane a pixel each the picks (each pixel's column less that one) with
// the weights, which the loop spreads over the channel lanes as LerpEight takes them.
//
// The positions: LinearPosition(s) = floor((s + c) / 2^16) with c = 2^15 - 2^23. With
// s + c = Q * 2^16 + r and step = q * 2^16 + e (0 <= r, e < 2^16), pixel k is at
// Q + k * q + floor((r + k * e) / 2^16); with Q = Qh * 256 + Ql its column is
// Qh + (m >> 8) and its weight m & 255, m = Ql + k * q + ((r + k * e) >> 16).
ENGINE_AVX2 void BuildColumnPlan(int64_t s, int64_t step, int64_t first, int32_t count,
                                 ColumnPlan* plan) {
    constexpr int64_t kOffset = (int64_t{1} << 15) - (int64_t{1} << (kTexelFracBits - 1));
    const int64_t u = s + kOffset;
    const int64_t qTotal = u >> 16;  // floor: an arithmetic shift
    const int32_t r = static_cast<int32_t>(u - qTotal * 65536);
    const int64_t qHigh = qTotal >> 8;
    const int32_t qLow = static_cast<int32_t>(qTotal - qHigh * 256);
    const int32_t q = static_cast<int32_t>(step >> 16), e = static_cast<int32_t>(step & 65535);
    // The last group may be cut short by the row's end: its lanes past it read columns within
    // the sixteen that stay readable past the last one a pixel reads.
    const int32_t groups = (count + 7) / 8;
    plan->s = s;
    plan->step = step;
    plan->first = first;
    plan->count = count;
    plan->group = 8;
    plan->groupColumn.resize(groups);
    plan->groupLanes.resize(size_t(groups) * 8);

    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i acc =
        _mm256_add_epi32(_mm256_set1_epi32(r), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(e)));
    __m256i whole =
        _mm256_add_epi32(_mm256_set1_epi32(qLow), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(q)));
    const __m256i accStep = _mm256_set1_epi32(8 * e), wholeStep = _mm256_set1_epi32(8 * q);
    const __m256i low8 = _mm256_set1_epi32(255);
    for (int32_t g = 0; g < groups; ++g) {
        __m256i m = _mm256_add_epi32(whole, _mm256_srli_epi32(acc, 16));
        __m256i column = _mm256_srli_epi32(m, 8);
        __m256i w = _mm256_and_si256(m, low8);
        int32_t firstColumn = _mm256_cvtsi256_si32(column);
        plan->groupColumn[g] = static_cast<int32_t>(qHigh - first) + firstColumn;
        // Each lane: the pick in its low byte (the permutation reads only its low bits), the
        // weight in the high byte of both 16-bit halves. One load then serves both.
        const __m256i pick = _mm256_sub_epi32(column, _mm256_set1_epi32(firstColumn));
        const __m256i w8 = _mm256_slli_epi32(w, 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(plan->groupLanes.data() + size_t(g) * 8),
                            _mm256_or_si256(pick, _mm256_or_si256(w8, _mm256_slli_epi32(w8, 16))));
        acc = _mm256_add_epi32(acc, accStep);
        whole = _mm256_add_epi32(whole, wholeStep);
    }
}

// A group's left and right columns for each of its pixels, and the weights LerpEight takes, from
// the plan.
struct GroupColumns {
    __m256i left, right, wLo, wHi;
};

ENGINE_AVX2 inline GroupColumns FetchGroup(const uint32_t* columns, const ColumnPlan& plan,
                                           int32_t group) {
    const uint32_t* at = columns + plan.groupColumn[group];
    const __m256i pick =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.groupLanes.data()) + group);
    const __m256i w16 = _mm256_srli_epi16(pick, 8);  // the weight in both halves
    return GroupColumns{
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), pick),
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)),
                                    pick),
        _mm256_unpacklo_epi32(w16, w16), _mm256_unpackhi_epi32(w16, w16)};
}

ENGINE_AVX2 void LerpColumnsAvx2(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                                 uint32_t* out, int32_t count, uint32_t keep, uint32_t add,
                                 ColumnPlan* plan) {
    int32_t k = 0;
    if (step >= 0 && step <= (int64_t{1} << kTexelFracBits) && count <= kLongestMagnifiedRow) {
        ColumnPlan local;
        const ColumnPlan& rowPlan =
            PlanOfRow(plan, local, s, step, first, count, 8, BuildColumnPlan);
        auto sample = [&](int32_t group) ENGINE_AVX2 {
            const GroupColumns c = FetchGroup(columns, rowPlan, group);
            return LerpEight(c.left, c.right, c.wLo, c.wHi);
        };
        const int32_t groups = count / 8;
        if ((keep | add) == 0xFFFFFFFFu && (keep & add) == 0) {
            // The bits keep clears are all set by add (an opaque diffuse alpha): one OR.
            const __m256i addBits = Splat(add);
            for (int32_t g = 0; g < groups; ++g) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g),
                                    _mm256_or_si256(sample(g), addBits));
            }
        } else {
            const __m256i keepBits = Splat(keep), addBits = Splat(add);
            for (int32_t g = 0; g < groups; ++g) {
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(out + 8 * g),
                    _mm256_or_si256(_mm256_and_si256(sample(g), keepBits), addBits));
            }
        }
        k = groups * 8;
    }
    LerpColumnsSse2(columns, s + k * step, step, first, out + k, count - k, keep, add);
}

// A combination's keep and add masks and its alpha scale over the four 16-bit channels of a
// pixel, for samples that stay in 16-bit channels from the lerp to the blend.
struct WideCombine {
    __m256i keep, add, scale;
};

ENGINE_AVX2 inline __m256i WidenChannels(uint32_t argb) {
    return _mm256_set1_epi64x(static_cast<long long>(SpreadChannels(argb)));
}

ENGINE_AVX2 inline WideCombine Widen(const TexelCombine& c) {
    // The colour channels are scaled by 255, which the rounded division by 255 gives back as
    // they were: only the alpha changes.
    return WideCombine{WidenChannels(c.keep), WidenChannels(c.add),
                       WidenChannels(c.alphaScale << 24 | 0xFFFFFFu)};
}

// Half of a group's samples in 16-bit channels combined as ApplyTexelCombine combines them:
// (v & keep) | add, then every channel times its scale, rounded divided by 255 as Div255Round
// works it out (255 * 255 + 128 and the sum after it fit 16 bits).
ENGINE_AVX2 inline __m256i CombineHalf(__m256i v, const WideCombine& c) {
    v = _mm256_or_si256(_mm256_and_si256(v, c.keep), c.add);
    __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(v, c.scale), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Eight samples of an enlarged row made, combined and blended over the target in 16-bit
// channels from the lerp to the blend, as LerpEight, ApplyTexelCombine and BlendEight would
// make them one after another: every step is theirs, so the bytes are too. A clear sample
// blends to the pixel as it was and an opaque one to itself, so no sample is told apart.
ENGINE_AVX2 inline void LerpCombineBlendEight(__m256i a, __m256i b, __m256i wLo, __m256i wHi,
                                              const WideCombine& c, uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo, hi;
    LerpEightWide(a, b, wLo, wHi, &lo, &hi);
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    StoreEight(out,
               _mm256_packus_epi16(BlendHalf(CombineHalf(lo, c), _mm256_unpacklo_epi8(d, zero)),
                                   BlendHalf(CombineHalf(hi, c), _mm256_unpackhi_epi8(d, zero))));
}

// An enlarged row's samples go straight into the blend, eight at a time, without a row of
// sources between; rows that are not enlarged go through a row of sources. Where the combination
// adds no alpha, a group whose pixels read only clear columns (the corners of a round sprite) is
// passed over whole.
ENGINE_AVX2 void BlendOverColumnsAvx2(const uint32_t* columns, int64_t s, int64_t step,
                                      int64_t first, const TexelCombine& combine, uint32_t* dst,
                                      int32_t count, ColumnPlan* plan) {
    if (step >= 0 && step <= (int64_t{1} << kTexelFracBits) && count <= kLongestMagnifiedRow) {
        ColumnPlan local;
        const ColumnPlan& rowPlan =
            PlanOfRow(plan, local, s, step, first, count, 8, BuildColumnPlan);
        const WideCombine wide = Widen(combine);
        const bool passClear = (combine.add & 0xFF000000u) == 0;
        const __m256i alphaMask = Splat(0xFF000000u);
        auto group = [&](int32_t g, uint32_t* out) ENGINE_AVX2 {
            const GroupColumns c = FetchGroup(columns, rowPlan, g);
            if (passClear && _mm256_testz_si256(_mm256_or_si256(c.left, c.right), alphaMask)) {
                return;
            }
            LerpCombineBlendEight(c.left, c.right, c.wLo, c.wHi, wide, out);
        };
        const int32_t whole = count / 8;
        for (int32_t g = 0; g < whole; ++g) group(g, dst + 8 * g);
        // The last few pixels blended over a copy of theirs, so that nothing past the row's end
        // is read or written.
        const int32_t rest = count - whole * 8;
        if (rest > 0) {
            uint32_t last[8] = {};
            std::memcpy(last, dst + 8 * whole, size_t(rest) * 4);
            group(whole, last);
            std::memcpy(dst + 8 * whole, last, size_t(rest) * 4);
        }
        return;
    }
    BlendOverColumnsInRuns(columns, s, step, first, combine, dst, count, LerpColumnsAvx2,
                           BlendOverAvx2);
}

ENGINE_AVX2 void BlendOverLinearSamplesAvx2(const TextureView& tex, TextureAddress au,
                                            TextureAddress av, int64_t s, int64_t t, int64_t ds,
                                            int64_t dt, const TexelCombine& combine, uint32_t* dst,
                                            int32_t count) {
    BlendOverLinearSamplesInRuns(tex, au, av, s, t, ds, dt, combine, dst, count, BlendOverAvx2);
}

}  // namespace

const KernelSet kAvx2{BlendOverAvx2,
                      BlendOverTexelsAvx2,
                      LerpSpanConstantAvx2,
                      LerpColumnsAvx2,
                      BlendOverColumnsAvx2,
                      SampleLinearSpanPlainLoop,
                      BlendOverLinearSamplesAvx2,
                      AddGreyOntoPixelsPlainLoop,
                      AddGreyAlongLinesPlainLoop,
                      BlendOverColumnRowsEach<LerpSpanConstantAvx2, BlendOverColumnsAvx2>};

}  // namespace platform::d3d::span_levels

#endif  // __x86_64__
