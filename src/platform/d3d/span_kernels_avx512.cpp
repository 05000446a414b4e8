// The AVX-512 versions of the span loops: sixteen pixels at a time, and the last few pixels
// of a span through masked loads and stores rather than a narrower loop. Only this file is
// built for AVX-512 (function by function), and its functions are called only when the
// processor has the 512-bit byte and word instructions.
#include "platform/d3d/pixel_ops.h"
#include "platform/d3d/span_kernels_levels.h"

#if defined(__x86_64__)

#include <immintrin.h>

// GCC 12's own AVX-512 header builds masked and gathering intrinsics on a deliberately undefined
// vector and then warns, once per inlined call, that it may be used uninitialised. The warning
// is about the header, not this code; it is silenced here so that real warnings stay visible.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define ENGINE_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace platform::d3d::span_levels {
namespace {

ENGINE_AVX512 inline __m512i Splat(uint32_t v) {
    return _mm512_set1_epi32(static_cast<int>(v));
}

// The lanes of the first n pixels of sixteen (0 <= n <= 16).
ENGINE_AVX512 inline __mmask16 FirstPixels(int32_t n) {
    return static_cast<__mmask16>((1u << n) - 1u);
}

ENGINE_AVX512 inline __m512i Load(const uint32_t* p) {
    return _mm512_loadu_si512(p);
}

ENGINE_AVX512 inline __m512i LoadFirst(const uint32_t* p, __mmask16 m) {
    return _mm512_maskz_loadu_epi32(m, p);
}

ENGINE_AVX512 inline void Store(uint32_t* p, __m512i v) {
    _mm512_storeu_si512(p, v);
}

ENGINE_AVX512 inline void StoreFirst(uint32_t* p, __mmask16 m, __m512i v) {
    _mm512_mask_storeu_epi32(p, m, v);
}

// S * a + D * (255 - a), rounded divided by 255, on the 16-bit channels of eight pixels,
// worked as in the AVX2 loop (see there).
ENGINE_AVX512 inline __m512i BlendHalf(__m512i s, __m512i d) {
    const __m512i c128 = _mm512_set1_epi16(128), c257 = _mm512_set1_epi16(257);
    // Each pixel's alpha word copied over its four words: one byte shuffle.
    const __m512i alphaWords = _mm512_set4_epi32(0x0F0E0F0E, 0x0F0E0F0E, 0x07060706, 0x07060706);
    __m512i a = _mm512_shuffle_epi8(s, alphaWords);
    __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(s, d), a),
                                 _mm512_sub_epi16(_mm512_slli_epi16(d, 8), d));
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, c128), c257);
}

// Sixteen sources in 16-bit channels (sLo the pixels the byte unpacking puts in the low
// half, sHi the others) blended over sixteen targets d.
ENGINE_AVX512 inline __m512i BlendSixteenWide(__m512i sLo, __m512i sHi, __m512i d) {
    const __m512i zero = _mm512_setzero_si512();
    return _mm512_packus_epi16(BlendHalf(sLo, _mm512_unpacklo_epi8(d, zero)),
                               BlendHalf(sHi, _mm512_unpackhi_epi8(d, zero)));
}

ENGINE_AVX512 inline __m512i BlendSixteen(__m512i s, __m512i d) {
    const __m512i zero = _mm512_setzero_si512();
    return BlendSixteenWide(_mm512_unpacklo_epi8(s, zero), _mm512_unpackhi_epi8(s, zero), d);
}

// Sixteen pixels of a source s over the target at out: opaque ones are stored as they are,
// clear ones leave the target alone, the rest are blended. The lanes outside m (the end of a
// span) are neither read nor written.
ENGINE_AVX512 inline void BlendOverSixteen(__m512i s, uint32_t* out, __mmask16 m) {
    const __m512i alphaMask = Splat(0xFF000000u);
    const __m512i alpha = _mm512_and_si512(s, alphaMask);
    const __mmask16 opaque = _mm512_mask_cmpeq_epi32_mask(m, alpha, alphaMask);
    const __mmask16 shown = _mm512_mask_test_epi32_mask(m, alpha, alpha);
    if (opaque == m) {
        StoreFirst(out, m, s);
    } else if (shown != 0) {
        // Only the pixels that show are read and written: a run that ends inside the clear
        // part of a figure leaves the rest untouched.
        StoreFirst(out, shown, BlendSixteen(s, _mm512_maskz_loadu_epi32(shown, out)));
    }
}

// The blend of count source pixels that load(k, mask) gives sixteen at a time, the last group
// through its mask. Runs of opaque sources are stored as they are and runs of clear ones
// leave the target alone, thirty-two at a time, as inside and around a figure.
template <typename Load>
ENGINE_AVX512 inline void BlendOverRun(Load load, uint32_t* dst, int32_t count) {
    const __m512i alphaMask = Splat(0xFF000000u);
    int32_t k = 0;
    for (; k + 32 <= count; k += 32) {
        __m512i s0 = load(k, __mmask16(0xFFFF)), s1 = load(k + 16, __mmask16(0xFFFF));
        __m512i both = _mm512_and_si512(s0, s1);
        if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(both, alphaMask), alphaMask) == 0xFFFF) {
            Store(dst + k, s0);
            Store(dst + k + 16, s1);
            continue;
        }
        if (_mm512_test_epi32_mask(_mm512_or_si512(s0, s1), alphaMask) == 0) continue;
        BlendOverSixteen(s0, dst + k, 0xFFFF);
        BlendOverSixteen(s1, dst + k + 16, 0xFFFF);
    }
    for (; k < count; k += 16) {
        const __mmask16 m = FirstPixels(count - k < 16 ? count - k : 16);
        BlendOverSixteen(load(k, m), dst + k, m);
    }
}

// Sixteen pixels blended by their own weights, as LerpEight of the AVX2 loops, left in 16-bit
// channels: *lo holds pixels 0, 1, 4, 5, 8, 9, 12 and 13 (the order in which the byte unpacking
// lays pixels out), *hi the others; wLo and wHi hold their weights spread over their channels.
ENGINE_AVX512 inline void LerpSixteenWide(__m512i a, __m512i b, __m512i wLo, __m512i wHi,
                                          __m512i* lo, __m512i* hi) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i half = _mm512_set1_epi8(static_cast<char>(0x80));
    *lo = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_unpacklo_epi8(half, a),
                         _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_unpacklo_epi8(b, zero),
                                                             _mm512_unpacklo_epi8(a, zero)),
                                            wLo)),
        8);
    *hi = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_unpackhi_epi8(half, a),
                         _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_unpackhi_epi8(b, zero),
                                                             _mm512_unpackhi_epi8(a, zero)),
                                            wHi)),
        8);
}

// The same packed back to bytes.
ENGINE_AVX512 inline __m512i LerpSixteen(__m512i a, __m512i b, __m512i wLo, __m512i wHi) {
    __m512i lo, hi;
    LerpSixteenWide(a, b, wLo, wHi, &lo, &hi);
    return _mm512_packus_epi16(lo, hi);
}

ENGINE_AVX512 void BlendOverAvx512(const uint32_t* src, uint32_t* dst, int32_t count) {
    BlendOverRun([src](int32_t k, __mmask16 m)
                     ENGINE_AVX512 { return m == 0xFFFF ? Load(src + k) : LoadFirst(src + k, m); },
                 dst, count);
}

ENGINE_AVX512 void BlendOverTexelsAvx512(const uint32_t* texels, const TexelMask& mask,
                                         uint32_t* dst, int32_t count) {
    if (mask.fill == 0 && mask.keep == 0xFFFFFFFFu && mask.add == 0) {
        BlendOverAvx512(texels, dst, count);  // the texels as they are
        return;
    }
    const __m512i fill = Splat(mask.fill), keep = Splat(mask.keep), add = Splat(mask.add);
    BlendOverRun(
        [&](int32_t k, __mmask16 m) ENGINE_AVX512 {
            __m512i t = m == 0xFFFF ? Load(texels + k) : LoadFirst(texels + k, m);
            // (t | fill) & keep | add in one ternary-logic step: 0xF8 is A | (B & C) with the
            // texel or'ed with fill first.
            return _mm512_ternarylogic_epi32(add, _mm512_or_si512(t, fill), keep, 0xF8);
        },
        dst, count);
}

ENGINE_AVX512 inline void LerpSpanConstantAvx512(const uint32_t* a, const uint32_t* b, uint32_t w,
                                                 uint32_t* out, int32_t count) {
    const __m512i vw = _mm512_set1_epi16(static_cast<short>(w));
    int32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        Store(out + k, LerpSixteen(Load(a + k), Load(b + k), vw, vw));
    }
    if (k < count) {
        const __mmask16 m = FirstPixels(count - k);
        StoreFirst(out + k, m, LerpSixteen(LoadFirst(a + k, m), LoadFirst(b + k, m), vw, vw));
    }
}

// Rows of at most this many pixels keep the position arithmetic below inside 32 bits.
constexpr int32_t kLongestMagnifiedRow = 16384;
constexpr int32_t kGroup = 16;

// Magnification (a step of at most one texel): sixteen neighbouring pixels then read at most
// seventeen neighbouring columns, so two loads and two permutations fetch every pixel's left
// and right column without a gather; a step of up to two texels (a picture shrunk to no less
// than half) reads at most thirty-three, which two permutations over two loads each fetch. The
// plan is that of the AVX2 loops (see there for the arithmetic of the positions) with groups of
// sixteen pixels, the last group cut short where the row ends.
ENGINE_AVX512 void BuildColumnPlan16(int64_t s, int64_t step, int64_t first, int32_t count,
                                     ColumnPlan* plan) {
    constexpr int64_t kOffset = (int64_t{1} << 15) - (int64_t{1} << (kTexelFracBits - 1));
    const int64_t u = s + kOffset;
    const int64_t qTotal = u >> 16;  // floor: an arithmetic shift
    const int32_t r = static_cast<int32_t>(u - qTotal * 65536);
    const int64_t qHigh = qTotal >> 8;
    const int32_t qLow = static_cast<int32_t>(qTotal - qHigh * 256);
    const int32_t q = static_cast<int32_t>(step >> 16), e = static_cast<int32_t>(step & 65535);
    const int32_t groups = (count + kGroup - 1) / kGroup;
    plan->s = s;
    plan->step = step;
    plan->first = first;
    plan->count = count;
    plan->group = kGroup;
    plan->groupColumn.resize(groups);
    plan->groupLanes.resize(size_t(groups) * kGroup);

    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i acc =
        _mm512_add_epi32(_mm512_set1_epi32(r), _mm512_mullo_epi32(lanes, _mm512_set1_epi32(e)));
    __m512i whole =
        _mm512_add_epi32(_mm512_set1_epi32(qLow), _mm512_mullo_epi32(lanes, _mm512_set1_epi32(q)));
    const __m512i accStep = _mm512_set1_epi32(kGroup * e),
                  wholeStep = _mm512_set1_epi32(kGroup * q);
    const __m512i low8 = _mm512_set1_epi32(255);
    for (int32_t g = 0; g < groups; ++g) {
        __m512i m = _mm512_add_epi32(whole, _mm512_srli_epi32(acc, 16));
        __m512i column = _mm512_srli_epi32(m, 8);
        __m512i w = _mm512_and_si512(m, low8);
        int32_t firstColumn = _mm512_cvtsi512_si32(column);
        plan->groupColumn[g] = static_cast<int32_t>(qHigh - first) + firstColumn;
        // Each lane: the pick in its low byte (the permutations read only its low bits), the
        // weight in the high byte of both 16-bit halves. One load then serves both.
        const __m512i pick = _mm512_sub_epi32(column, _mm512_set1_epi32(firstColumn));
        const __m512i w8 = _mm512_slli_epi32(w, 8);
        Store(plan->groupLanes.data() + size_t(g) * kGroup,
              _mm512_ternarylogic_epi32(pick, w8, _mm512_slli_epi32(w8, 16), 0xFE));
        acc = _mm512_add_epi32(acc, accStep);
        whole = _mm512_add_epi32(whole, wholeStep);
    }
}

// The groups of sixteen pixels of a row sampled from its columns: each group goes to
// take(k, m, left, right, wLo, wHi) (k its first pixel, m its lanes, then each pixel's left and
// right column and the weights of LerpSixteen, which makes its samples). With passClear, a group
// whose pixels read only clear columns (alpha 0, so that every sample is) is passed over without
// a sample made. False, with nothing done, for a step the groups do not take (shrinking below half,
// or backwards) or a row too long.
//
// The columns are read sixteen at a time whole, never through a mask: a masked load costs more
// than the sampling it feeds, and the columns stay readable sixteen entries past the last one a
// pixel reads. Sixteen pixels of an enlarged row read at most sixteen columns from their first
// (and the next for their right ones); a shrunk row's group reads up to thirty-three, and the
// second pair of loads is made only where it reaches past the first sixteen, so that no load
// ends more than fifteen columns past the last one read.
template <typename Take>
ENGINE_AVX512 inline bool ColumnGroups(const uint32_t* columns, int64_t s, int64_t step,
                                       int64_t first, int32_t count, ColumnPlan* plan, Take take,
                                       bool passClear = false) {
    constexpr int64_t kOneTexel = int64_t{1} << kTexelFracBits;
    if (step < 0 || step > 2 * kOneTexel || count > kLongestMagnifiedRow) return false;
    ColumnPlan local;
    const ColumnPlan& rowPlan =
        PlanOfRow(plan, local, s, step, first, count, kGroup, BuildColumnPlan16);
    const int32_t* groupColumn = rowPlan.groupColumn.data();
    const uint32_t* groupLanes = rowPlan.groupLanes.data();
    const __m512i alphaMask = Splat(0xFF000000u);
    const bool enlarged = step <= kOneTexel;
    auto group = [&](int32_t g, int32_t k, int32_t pixels, __mmask16 m) ENGINE_AVX512 {
        const uint32_t* at = columns + groupColumn[g];
        const uint32_t* lanes = groupLanes + size_t(g) * kGroup;
        const __m512i pick = Load(lanes);
        __m512i left, right;
        if (enlarged || static_cast<int32_t>(lanes[pixels - 1] & 255) < kGroup) {
            const __m512i from = Load(at), next = Load(at + 1);
            left = _mm512_permutexvar_epi32(pick, from);
            right = _mm512_permutexvar_epi32(pick, next);
        } else {
            const __m512i from = Load(at), fromFar = Load(at + kGroup);
            const __m512i next = Load(at + 1), nextFar = Load(at + kGroup + 1);
            left = _mm512_permutex2var_epi32(from, pick, fromFar);
            right = _mm512_permutex2var_epi32(next, pick, nextFar);
        }
        // Tested once picked: the loads reach past the columns the pixels read.
        if (passClear &&
            _mm512_mask_test_epi32_mask(m, _mm512_or_si512(left, right), alphaMask) == 0) {
            return;
        }
        const __m512i w16 = _mm512_srli_epi16(pick, 8);  // the weight in both halves
        take(k, m, left, right, _mm512_unpacklo_epi32(w16, w16), _mm512_unpackhi_epi32(w16, w16));
    };
    // Whole groups with a constant mask, so that take stores them without one; then the rest.
    const int32_t whole = count / kGroup;
    for (int32_t g = 0; g < whole; ++g) group(g, g * kGroup, kGroup, __mmask16(0xFFFF));
    const int32_t rest = count - whole * kGroup;
    if (rest > 0) group(whole, whole * kGroup, rest, FirstPixels(rest));
    return true;
}

// ApplyTexelCombine on sixteen samples.
ENGINE_AVX512 inline __m512i CombineSixteen(__m512i texel, const TexelCombine& combine) {
    texel = _mm512_ternarylogic_epi32(Splat(combine.add), texel, Splat(combine.keep), 0xF8);
    if (combine.alphaScale == 255) return texel;
    // round(a * scale / 255) as Div255Round works it out.
    __m512i a = _mm512_mullo_epi32(_mm512_srli_epi32(texel, 24), Splat(combine.alphaScale));
    a = _mm512_add_epi32(a, Splat(128));
    a = _mm512_srli_epi32(_mm512_add_epi32(a, _mm512_srli_epi32(a, 8)), 8);
    return _mm512_or_si512(_mm512_and_si512(texel, Splat(0x00FFFFFFu)), _mm512_slli_epi32(a, 24));
}

ENGINE_AVX512 void LerpColumnsAvx512(const uint32_t* columns, int64_t s, int64_t step,
                                     int64_t first, uint32_t* out, int32_t count, uint32_t keep,
                                     uint32_t add, ColumnPlan* plan) {
    const __m512i keepBits = Splat(keep), addBits = Splat(add);
    // The bits keep clears are all set by add (an opaque diffuse alpha): one OR.
    const bool orOnly = (keep | add) == 0xFFFFFFFFu && (keep & add) == 0;
    auto store = [&](int32_t k, __mmask16 m, __m512i left, __m512i right, __m512i wLo,
                     __m512i wHi) ENGINE_AVX512 {
        const __m512i v = LerpSixteen(left, right, wLo, wHi);
        const __m512i combined = orOnly ? _mm512_or_si512(v, addBits)
                                        : _mm512_ternarylogic_epi32(addBits, v, keepBits, 0xF8);
        if (m == 0xFFFF) {
            Store(out + k, combined);
        } else {
            StoreFirst(out + k, m, combined);
        }
    };
    if (!ColumnGroups(columns, s, step, first, count, plan, store)) {
        LerpColumnsSse2(columns, s, step, first, out, count, keep, add);
    }
}

// A combination's keep and add masks and its alpha scale over the four 16-bit channels of a
// pixel, for samples that stay in 16-bit channels from the lerp to the blend.
struct WideCombine {
    __m512i keep, add, scale;
};

ENGINE_AVX512 inline __m512i WidenChannels(uint32_t argb) {
    return _mm512_set1_epi64(static_cast<long long>(SpreadChannels(argb)));
}

ENGINE_AVX512 inline WideCombine Widen(const TexelCombine& c) {
    // The colour channels are scaled by 255, which the rounded division by 255 gives back as
    // they were: only the alpha changes.
    return WideCombine{WidenChannels(c.keep), WidenChannels(c.add),
                       WidenChannels(c.alphaScale << 24 | 0xFFFFFFu)};
}

// Half of a group's samples in 16-bit channels (as LerpSixteenWide leaves them), combined as
// CombineSixteen combines them: (v & keep) | add, then every channel times its scale, rounded
// divided by 255 as Div255Round works it out (255 * 255 + 128 and the sum after it fit 16 bits).
// Without kScaled, the alpha scale is 255 and nothing is scaled.
template <bool kScaled>
ENGINE_AVX512 inline __m512i CombineHalf(__m512i v, const WideCombine& c) {
    v = _mm512_ternarylogic_epi32(c.add, v, c.keep, 0xF8);
    if (!kScaled) return v;
    __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(v, c.scale), _mm512_set1_epi16(128));
    return _mm512_srli_epi16(_mm512_add_epi16(x, _mm512_srli_epi16(x, 8)), 8);
}

// LerpSixteen, CombineSixteen and BlendSixteen in one, the samples kept in 16-bit channels from
// the lerp to the blend instead of packed to bytes and spread again: every step is theirs, so
// the bytes are too. A clear sample blends to the pixel as it was and an opaque one to itself,
// so no sample is told apart; only the lanes of m are read and written.
template <bool kScaled>
ENGINE_AVX512 inline void LerpCombineBlendSixteen(__m512i left, __m512i right, __m512i wLo,
                                                  __m512i wHi, const WideCombine& c, uint32_t* out,
                                                  __mmask16 m) {
    __m512i lo, hi;
    LerpSixteenWide(left, right, wLo, wHi, &lo, &hi);
    _mm512_mask_storeu_epi32(
        out, m,
        BlendSixteenWide(CombineHalf<kScaled>(lo, c), CombineHalf<kScaled>(hi, c),
                         _mm512_maskz_loadu_epi32(m, out)));
}

// The samples go straight into the blend, sixteen at a time, without a row of sources between.
// Clear samples leave the picture as it is: where the combination adds no alpha, a group of clear
// columns (the corners of a round sprite) is passed over whole. wide is combine widened.
template <bool kScaled>
ENGINE_AVX512 inline void BlendOverColumnsWith(const uint32_t* columns, int64_t s, int64_t step,
                                               int64_t first, const TexelCombine& combine,
                                               const WideCombine& wide, uint32_t* dst,
                                               int32_t count, ColumnPlan* plan) {
    auto blend = [&](int32_t k, __mmask16 m, __m512i left, __m512i right, __m512i wLo, __m512i wHi)
                     ENGINE_AVX512 {
                         LerpCombineBlendSixteen<kScaled>(left, right, wLo, wHi, wide, dst + k, m);
                     };
    const bool passClear = (combine.add & 0xFF000000u) == 0;
    if (!ColumnGroups(columns, s, step, first, count, plan, blend, passClear)) {
        BlendOverColumnsInRuns(columns, s, step, first, combine, dst, count, LerpColumnsSse2,
                               BlendOverAvx512);
    }
}

ENGINE_AVX512 void BlendOverColumnsAvx512(const uint32_t* columns, int64_t s, int64_t step,
                                          int64_t first, const TexelCombine& combine, uint32_t* dst,
                                          int32_t count, ColumnPlan* plan) {
    const WideCombine wide = Widen(combine);
    if (combine.alphaScale == 255) {
        BlendOverColumnsWith<false>(columns, s, step, first, combine, wide, dst, count, plan);
    } else {
        BlendOverColumnsWith<true>(columns, s, step, first, combine, wide, dst, count, plan);
    }
}

// Column rows made and blended row after row in one loop: the combination widened once, the
// texel rows blended and the groups sampled inline. Drawn a row at a time, a rectangle paid two
// calls, their set-ups and the plan's check on every row, which for the short rows of a particle
// came to nearly half of what the blend of their pixels costs.
template <bool kScaled>
ENGINE_AVX512 inline void BlendOverColumnRowsWith(const ColumnRows& rows, int32_t count, int64_t s,
                                                  int64_t step, const TexelCombine& combine,
                                                  uint32_t* dst, int64_t pitch, int32_t pixels,
                                                  uint32_t* columns, ColumnPlan* plan) {
    const WideCombine wide = Widen(combine);
    auto lerp = [](const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int32_t n)
                    ENGINE_AVX512 { LerpSpanConstantAvx512(a, b, w, out, n); };
    for (int32_t r = 0; r < count; ++r) {
        MakeRowColumnsWith(rows, r, columns, lerp, ListedTexelOf(rows));
        BlendOverColumnsWith<kScaled>(columns, s, step, rows.first, combine, wide, dst + r * pitch,
                                      pixels, plan);
    }
}

ENGINE_AVX512 void BlendOverColumnRowsAvx512(const ColumnRows& rows, int32_t count, int64_t s,
                                             int64_t step, const TexelCombine& combine,
                                             uint32_t* dst, int64_t pitch, int32_t pixels,
                                             uint32_t* columns, ColumnPlan* plan) {
    if (combine.alphaScale == 255) {
        BlendOverColumnRowsWith<false>(rows, count, s, step, combine, dst, pitch, pixels, columns,
                                       plan);
    } else {
        BlendOverColumnRowsWith<true>(rows, count, s, step, combine, dst, pitch, pixels, columns,
                                      plan);
    }
}

// Whether the four texels that linear sampling at (s, t) reads all lie inside the texture.
inline bool FootprintInside(const TextureView& tex, int64_t s, int64_t t) {
    const int64_t ix = LinearPosition(s) >> 8, iy = LinearPosition(t) >> 8;
    return ix >= 0 && iy >= 0 && ix + 1 < tex.width && iy + 1 < tex.height;
}

// LinearPosition(s + k * ds) for the sixteen pixels k = 0..15, given that every one lies
// inside the texture (so that each fits in 32 bits). As in the column plan of the AVX2 loops:
// with s + c = B * 2^16 + b and ds = D * 2^16 + e (0 <= b, e < 2^16), pixel k is at
// B + k * D + ((b + k * e) >> 16).
ENGINE_AVX512 inline __m512i Positions(int64_t s, int64_t ds) {
    constexpr int64_t kOffset = (int64_t{1} << 15) - (int64_t{1} << (kTexelFracBits - 1));
    const int64_t u = s + kOffset;
    const int64_t whole = u >> 16, wholeStep = ds >> 16;
    const __m512i k = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i low = _mm512_add_epi32(
        _mm512_set1_epi32(static_cast<int32_t>(u & 65535)),
        _mm512_mullo_epi32(k, _mm512_set1_epi32(static_cast<int32_t>(ds & 65535))));
    const __m512i high =
        _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(whole)),
                         _mm512_mullo_epi32(k, _mm512_set1_epi32(static_cast<int32_t>(wholeStep))));
    return _mm512_add_epi32(high, _mm512_srli_epi32(low, 16));
}

// Lerp256 of sixteen pixel pairs by their own weights, two channels to a 32-bit lane: w and
// inverse hold each pixel's weight and 256 less it in both 16-bit halves of its lane.
ENGINE_AVX512 inline __m512i LerpPairs(__m512i p0, __m512i p1, __m512i w, __m512i inverse) {
    const __m512i low = Splat(0x00FF00FFu), round = Splat(0x00800080u);
    const __m512i rb =
        _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(p0, low), inverse),
                                          _mm512_mullo_epi16(_mm512_and_si512(p1, low), w)),
                         round);
    const __m512i ag =
        _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(p0, 8), inverse),
                                          _mm512_mullo_epi16(_mm512_srli_epi16(p1, 8), w)),
                         round);
    return _mm512_or_si512(_mm512_srli_epi16(rb, 8), _mm512_and_si512(ag, Splat(0xFF00FF00u)));
}

ENGINE_AVX512 inline void SplitWeights(__m512i position, __m512i* w, __m512i* inverse) {
    const __m512i fraction = _mm512_and_si512(position, Splat(255));
    *w = _mm512_or_si512(fraction, _mm512_slli_epi32(fraction, 16));
    *inverse = _mm512_sub_epi16(Splat(0x01000100u), *w);
}

// Whether the positions LinearPosition(s + k * ds) of pixels k < n all fit the 32-bit lanes of
// Positions with room to spare: lying on a straight line, they do when the first and the last do.
inline bool PositionsFitLanes(int64_t s, int64_t ds, int32_t n) {
    constexpr int64_t kLimit = int64_t{1} << 30;
    const int64_t first = LinearPosition(s), last = LinearPosition(s + (n - 1) * ds);
    return first > -kLimit && first < kLimit && last > -kLimit && last < kLimit;
}

// Where the sixteen pixels of a group read: the texture index of each pixel's pair of
// neighbouring texels (left, right) in its upper and its lower texel row, and, for a clamped
// edge, the lanes whose two texels are both the pair's left one (left of the texture) or both
// its right one (right of it).
struct Footprints {
    __m512i upper, lower;
    __mmask16 bothLeft = 0, bothRight = 0;
};

// The texel columns and rows of the positions, clamped to the texture as AddressTexel clamps
// them: a pixel left of the texture reads its first column twice, one right of it its last.
// The pair read starts at most one column before the last, so that both of its texels lie in
// the row (the texture is at least two texels wide).
ENGINE_AVX512 inline Footprints ClampedFootprints(const TextureView& tex, __m512i ps, __m512i pt) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i ix = _mm512_srai_epi32(ps, 8), iy = _mm512_srai_epi32(pt, 8);
    const __m512i lastColumn = _mm512_set1_epi32(tex.width - 1);
    const __m512i lastRow = _mm512_set1_epi32(tex.height - 1);
    const __m512i pitch = _mm512_set1_epi32(tex.pitch);
    Footprints f;
    f.bothLeft = _mm512_cmplt_epi32_mask(ix, zero);
    f.bothRight = _mm512_cmpge_epi32_mask(ix, lastColumn);
    const __m512i x = _mm512_max_epi32(
        _mm512_min_epi32(ix, _mm512_sub_epi32(lastColumn, _mm512_set1_epi32(1))), zero);
    const __m512i y0 = _mm512_max_epi32(_mm512_min_epi32(iy, lastRow), zero);
    const __m512i y1 = _mm512_max_epi32(
        _mm512_min_epi32(_mm512_add_epi32(iy, _mm512_set1_epi32(1)), lastRow), zero);
    f.upper = _mm512_add_epi32(_mm512_mullo_epi32(y0, pitch), x);
    f.lower = _mm512_add_epi32(_mm512_mullo_epi32(y1, pitch), x);
    return f;
}

// The same for positions whose four texels all lie inside the texture.
ENGINE_AVX512 inline Footprints InsideFootprints(const TextureView& tex, __m512i ps, __m512i pt) {
    Footprints f;
    const __m512i pitch = _mm512_set1_epi32(tex.pitch);
    f.upper = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srai_epi32(pt, 8), pitch),
                               _mm512_srai_epi32(ps, 8));
    f.lower = _mm512_add_epi32(f.upper, pitch);
    return f;
}

// The bilinear samples of sixteen pixels (the lanes of m) from their footprints: each pair of
// neighbouring texels comes in one 64-bit gather, so that a group reads thirty-two pairs rather
// than sixty-four single texels. Each column's two texels are blended first, then the two
// columns, as Bilinear does.
ENGINE_AVX512 inline __m512i SampleSixteen(const TextureView& tex, const Footprints& f, __m512i ps,
                                           __m512i pt, __mmask16 m) {
    const __m512i fill = Splat(tex.opaque ? 0xFF000000u : 0);
    const __m512i none = _mm512_setzero_si512();
    const auto mLow = static_cast<__mmask8>(m), mHigh = static_cast<__mmask8>(m >> 8);
    auto pairs = [&](__m512i at, bool high, __mmask8 lanes) ENGINE_AVX512 {
        const __m256i index = high ? _mm512_extracti64x4_epi64(at, 1) : _mm512_castsi512_si256(at);
        return _mm512_or_si512(_mm512_mask_i32gather_epi64(none, lanes, index, tex.pixels, 4),
                               fill);
    };
    const __m512i upperLow = pairs(f.upper, false, mLow), upperHigh = pairs(f.upper, true, mHigh);
    const __m512i lowerLow = pairs(f.lower, false, mLow), lowerHigh = pairs(f.lower, true, mHigh);
    __m512i wx, ix, wy, iy;
    SplitWeights(ps, &wx, &ix);
    SplitWeights(pt, &wy, &iy);
    // Each pixel's row weight over both texels of its pair: pixels 0..7, then 8..15.
    const __m512i spreadLow = _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const __m512i spreadHigh =
        _mm512_setr_epi32(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
    const __m512i columnsLow =
        LerpPairs(upperLow, lowerLow, _mm512_permutexvar_epi32(spreadLow, wy),
                  _mm512_permutexvar_epi32(spreadLow, iy));
    const __m512i columnsHigh =
        LerpPairs(upperHigh, lowerHigh, _mm512_permutexvar_epi32(spreadHigh, wy),
                  _mm512_permutexvar_epi32(spreadHigh, iy));
    const __m512i evens =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
    __m512i left = _mm512_permutex2var_epi32(columnsLow, evens, columnsHigh);
    __m512i right = _mm512_permutex2var_epi32(columnsLow, odds, columnsHigh);
    left = _mm512_mask_mov_epi32(left, f.bothRight, right);
    right = _mm512_mask_mov_epi32(right, f.bothLeft, left);
    return LerpPairs(left, right, wx, ix);
}

// The groups of sixteen pixels of a row sampled linearly in any direction and combined: each
// group goes to take(k, m, samples) (k its first pixel, m its lanes). Groups are sampled with
// pair gathers when their texels all lie inside the texture, or anywhere when both axes clamp
// (and the positions fit the lanes); the others, as a wrapped edge, go to plain(k, n).
template <typename Take, typename Plain>
ENGINE_AVX512 inline void SampleGroups(const TextureView& tex, TextureAddress au, TextureAddress av,
                                       int64_t s, int64_t t, int64_t ds, int64_t dt,
                                       const TexelCombine& combine, int32_t count, Take take,
                                       Plain plain) {
    // The gathers index the texture in 32 bits.
    const bool indexable = int64_t{tex.pitch} * tex.height < (int64_t{1} << 30);
    const bool clamped =
        au == TextureAddress::Clamp && av == TextureAddress::Clamp && tex.width >= 2;
    for (int32_t k = 0; k < count; k += 16) {
        const int32_t n = count - k < 16 ? count - k : 16;
        const __mmask16 m = FirstPixels(n);
        const int64_t s0 = s + k * ds, t0 = t + k * dt;
        // Sampled positions move in a straight line, so when the first and the last pixel read
        // inside the texture, every one between does.
        const bool inside = indexable && FootprintInside(tex, s0, t0) &&
                            FootprintInside(tex, s0 + (n - 1) * ds, t0 + (n - 1) * dt);
        if (!inside && (!indexable || !clamped || !PositionsFitLanes(s0, ds, n) ||
                        !PositionsFitLanes(t0, dt, n))) {
            plain(k, n);
            continue;
        }
        const __m512i ps = Positions(s0, ds), pt = Positions(t0, dt);
        const Footprints f =
            inside ? InsideFootprints(tex, ps, pt) : ClampedFootprints(tex, ps, pt);
        take(k, m, CombineSixteen(SampleSixteen(tex, f, ps, pt, m), combine));
    }
}

ENGINE_AVX512 void SampleLinearSpanAvx512(const TextureView& tex, TextureAddress au,
                                          TextureAddress av, int64_t s, int64_t t, int64_t ds,
                                          int64_t dt, const TexelCombine& combine, uint32_t* out,
                                          int32_t count) {
    SampleGroups(
        tex, au, av, s, t, ds, dt, combine, count,
        [out](int32_t k, __mmask16 m, __m512i samples)
            ENGINE_AVX512 { StoreFirst(out + k, m, samples); },
        [&](int32_t k, int32_t n) {
            SampleLinearSpanPlainLoop(tex, au, av, s + k * ds, t + k * dt, ds, dt, combine, out + k,
                                      n);
        });
}

// The samples go straight into the blend, sixteen at a time, without a row of sources between.
ENGINE_AVX512 void BlendOverLinearSamplesAvx512(const TextureView& tex, TextureAddress au,
                                                TextureAddress av, int64_t s, int64_t t, int64_t ds,
                                                int64_t dt, const TexelCombine& combine,
                                                uint32_t* dst, int32_t count) {
    SampleGroups(
        tex, au, av, s, t, ds, dt, combine, count,
        [dst](int32_t k, __mmask16 m, __m512i samples)
            ENGINE_AVX512 { BlendOverSixteen(samples, dst + k, m); },
        [&](int32_t k, int32_t n) ENGINE_AVX512 {
            uint32_t samples[16];
            SampleLinearSpanPlainLoop(tex, au, av, s + k * ds, t + k * dt, ds, dt, combine, samples,
                                      n);
            const __mmask16 m = FirstPixels(n);
            BlendOverSixteen(LoadFirst(samples, m), dst + k, m);
        });
}

// Sixteen scattered pixels at a time: gathered, added onto as AddGreyOnto does (two channels to
// a 32-bit lane), and scattered back. The offsets of a call differ, so no lane reads a pixel
// that another lane of the same group writes.
ENGINE_AVX512 inline __m512i AddGreyOntoSixteen(__m512i s, __m512i d) {
    const __m512i round = Splat(0x00800080u), low = Splat(0x00FF00FFu);
    const __m512i inverse = _mm512_sub_epi32(Splat(255), s);
    const __m512i inverse16 = _mm512_or_si512(inverse, _mm512_slli_epi32(inverse, 16));
    __m512i rb = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(d, low), inverse16), round);
    rb = _mm512_srli_epi16(_mm512_add_epi16(rb, _mm512_srli_epi16(rb, 8)), 8);
    __m512i ag = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(d, 8), inverse16), round);
    ag = _mm512_and_si512(_mm512_add_epi16(ag, _mm512_srli_epi16(ag, 8)), Splat(0xFF00FF00u));
    return _mm512_add_epi32(_mm512_or_si512(rb, ag), _mm512_mullo_epi32(s, Splat(0x01010101u)));
}

ENGINE_AVX512 void AddGreyOntoPixelsAvx512(uint32_t* base, const int32_t* offsets,
                                           const uint32_t* greys, int32_t count) {
    const __m512i none = _mm512_setzero_si512();
    for (int32_t k = 0; k < count; k += 16) {
        const __mmask16 m = FirstPixels(count - k < 16 ? count - k : 16);
        const __m512i at = _mm512_maskz_loadu_epi32(m, offsets + k);
        const __m512i s = _mm512_maskz_loadu_epi32(m, greys + k);
        const __m512i d = _mm512_mask_i32gather_epi32(none, m, at, base, 4);
        _mm512_mask_i32scatter_epi32(base, m, at, AddGreyOntoSixteen(s, d), 4);
    }
}

// Whether every value the lanes of AddGreyAlongLineAvx512 hold fits their 32 bits: lines shorter
// than a thousand pixels with their colour planes and minor coordinates in a sane range, which
// rain streaks and every other line the engine draws are.
bool GreyLineFitsLanes(const GreyLine& line) {
    constexpr int64_t kLimit = int64_t{1} << 30;
    const int64_t cLast = line.c + (line.count - 1) * line.cStep;
    auto small = [](int64_t v, int64_t limit) { return v > -limit && v < limit; };
    return line.denominator < (int64_t{1} << 26) && line.numeratorStep <= line.denominator &&
           line.numeratorStep >= -line.denominator && line.count < (int64_t{1} << 20) &&
           small(line.c, kLimit) && small(cLast, kLimit) && small(line.cStep, int64_t{1} << 25) &&
           small(line.q, kLimit) && small(line.minorLo, kLimit) && small(line.minorHi, kLimit) &&
           small(line.atFirst, int64_t{1} << 31) && small(line.majorStride, int64_t{1} << 31) &&
           small(line.minorStride, int64_t{1} << 31);
}

// Sixteen steps of a line at a time. The minor coordinates of a group come from floor(t / d)
// for t = r + i * numeratorStep: worked out in single precision (wrong by at most one where t / d
// lies within a hair of a whole number, as |t| < 17 d) and set right by the remainder, exactly.
// The line must fit the lanes (GreyLineFitsLanes); lanes wrap around freely past the last step,
// where they are masked off.
class GreyLineGroups {
public:
    ENGINE_AVX512 explicit GreyLineGroups(const GreyLine& line) : count_(line.count) {
        const __m512i lane =
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const auto den = static_cast<int32_t>(line.denominator);
        const auto step = static_cast<int32_t>(line.numeratorStep);
        den_ = _mm512_set1_epi32(den);
        inverseDen_ = _mm512_set1_ps(1.0f / static_cast<float>(den));
        numeratorStep_ = _mm512_set1_epi32(step);
        numeratorSteps_ = _mm512_mullo_epi32(lane, numeratorStep_);
        minorLo_ = _mm512_set1_epi32(static_cast<int32_t>(line.minorLo));
        minorHi_ = _mm512_set1_epi32(static_cast<int32_t>(line.minorHi));
        minorStride_ = _mm512_set1_epi32(static_cast<int32_t>(line.minorStride));
        majorGroup_ = _mm512_set1_epi32(static_cast<int32_t>(line.majorStride * 16));
        cGroup_ = _mm512_set1_epi32(static_cast<int32_t>(line.cStep * 16));
        atMinorZero_ = _mm512_add_epi32(
            _mm512_set1_epi32(static_cast<int32_t>(line.atFirst)),
            _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(line.majorStride))));
        c_ = _mm512_add_epi32(
            _mm512_set1_epi32(static_cast<int32_t>(line.c)),
            _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(line.cStep))));
        qBase_ = _mm512_set1_epi32(static_cast<int32_t>(line.q));
        rBase_ = _mm512_set1_epi32(static_cast<int32_t>(line.r));
    }

    ENGINE_AVX512 bool Done() const { return k_ >= count_; }

    // The pixels of the next group: their offsets, their greys and the lanes to draw (those
    // inside the clip with a grey above 0: adding 0 changes nothing). Then moves on.
    ENGINE_AVX512 __mmask16 Next(__m512i* at, __m512i* grey) {
        const __m512i none = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
        const __m512i t = _mm512_add_epi32(rBase_, numeratorSteps_);
        __m512i quotient =
            _mm512_cvt_roundps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(t), inverseDen_),
                                     _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        __m512i rest = _mm512_sub_epi32(t, _mm512_mullo_epi32(quotient, den_));
        const __mmask16 under = _mm512_cmplt_epi32_mask(rest, none);
        quotient = _mm512_mask_sub_epi32(quotient, under, quotient, one);
        rest = _mm512_mask_add_epi32(rest, under, rest, den_);
        const __mmask16 over = _mm512_cmpge_epi32_mask(rest, den_);
        quotient = _mm512_mask_add_epi32(quotient, over, quotient, one);
        rest = _mm512_mask_sub_epi32(rest, over, rest, den_);
        const __m512i q = _mm512_add_epi32(qBase_, quotient);

        __m512i g = _mm512_srai_epi32(_mm512_add_epi32(c_, _mm512_set1_epi32(1 << 15)), 16);
        *grey = _mm512_min_epi32(_mm512_max_epi32(g, none), _mm512_set1_epi32(255));
        *at = _mm512_add_epi32(atMinorZero_, _mm512_mullo_epi32(q, minorStride_));
        const int64_t left = count_ - k_;
        __mmask16 m = FirstPixels(left < 16 ? static_cast<int32_t>(left) : 16);
        m &= _mm512_cmpge_epi32_mask(q, minorLo_) & _mm512_cmple_epi32_mask(q, minorHi_) &
             _mm512_cmpneq_epi32_mask(*grey, none);

        // The next group starts from the last step of this one: its minor coordinate, and its
        // remainder moved on by a step (anywhere in [-d, 2d)).
        const __m512i lastLane = _mm512_set1_epi32(15);
        qBase_ = _mm512_permutexvar_epi32(lastLane, q);
        rBase_ = _mm512_add_epi32(_mm512_permutexvar_epi32(lastLane, rest), numeratorStep_);
        atMinorZero_ = _mm512_add_epi32(atMinorZero_, majorGroup_);
        c_ = _mm512_add_epi32(c_, cGroup_);
        k_ += 16;
        return m;
    }

private:
    int64_t count_, k_ = 0;
    __m512i den_, numeratorStep_, numeratorSteps_, minorLo_, minorHi_, minorStride_;
    __m512i majorGroup_, cGroup_, atMinorZero_, c_, qBase_, rBase_;
    __m512 inverseDen_;
};

// The steps of a line light different pixels, so no lane reads a pixel another lane writes.
ENGINE_AVX512 void AddGreyAlongLineAvx512(uint32_t* pixels, const GreyLine& line) {
    GreyLineGroups groups(line);
    while (!groups.Done()) {
        __m512i at, grey;
        const __mmask16 m = groups.Next(&at, &grey);
        if (m == 0) continue;
        const __m512i d = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), m, at, pixels, 4);
        _mm512_mask_i32scatter_epi32(pixels, m, at, AddGreyOntoSixteen(grey, d), 4);
    }
}

// The lines in order. (Asking for the pixels of the lines ahead before drawing them made no
// difference that could be measured.)
ENGINE_AVX512 void AddGreyAlongLinesAvx512(uint32_t* pixels, const GreyLine* lines, int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        const GreyLine& line = lines[j];
        if (line.count <= 0) continue;
        if (GreyLineFitsLanes(line)) {
            AddGreyAlongLineAvx512(pixels, line);
        } else {
            AddGreyAlongLinesPlainLoop(pixels, &line, 1);
        }
    }
}

}  // namespace

const KernelSet kAvx512{BlendOverAvx512,
                        BlendOverTexelsAvx512,
                        LerpSpanConstantAvx512,
                        LerpColumnsAvx512,
                        BlendOverColumnsAvx512,
                        SampleLinearSpanAvx512,
                        BlendOverLinearSamplesAvx512,
                        AddGreyOntoPixelsAvx512,
                        AddGreyAlongLinesAvx512,
                        BlendOverColumnRowsAvx512};

}  // namespace platform::d3d::span_levels

#endif  // __x86_64__
