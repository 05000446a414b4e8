/*
 * Runs the rasteriser's span loops (over-blending, linear sampling along a row, and grey lines
 * added onto the picture) through one table of function pointers per SIMD level. The plain table
 * loops pixel by pixel with the arithmetic of pixel_ops.h. The SSE2 table does whole groups of
 * four pixels and hands the remaining zero to three pixels to the plain loops, so both give the
 * same bytes. The loops that sample and then blend fill a 64-pixel stack run and blend it with the
 * level's blend loop. The first call to an entry point without a suffix picks the processor's best
 * level and keeps its table in an atomic; the entry points ending in Plain always use the plain
 * table.
 */
#include "platform/d3d/span_kernels.h"

#include <atomic>

#include "platform/d3d/pixel_ops.h"
#include "platform/d3d/span_kernels_levels.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <emmintrin.h>
#endif

namespace platform::d3d {
namespace span_levels {
namespace {

// ---- plain ---------------------------------------------------------------------------------

constexpr BlendState kOver{true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};

// Pixel-by-pixel reference for the vector blends, which also use it for their last count % 4
// pixels.
void BlendOverPlain(const uint32_t* src, uint32_t* dst, int32_t count) {
    for (int32_t k = 0; k < count; ++k) dst[k] = BlendPixel(kOver, src[k], dst[k]);
}

// The texel mask is applied to each texel just before its blend, so no masked copy of the row is
// ever stored.
void BlendOverTexelsPlainLoop(const uint32_t* texels, const TexelMask& mask, uint32_t* dst,
                              int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        dst[k] = BlendPixel(kOver, ApplyTexelMask(mask, texels[k]), dst[k]);
    }
}

void LerpSpanConstantPlainLoop(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                               int32_t count) {
    for (int32_t k = 0; k < count; ++k) out[k] = Lerp256(a[k], b[k], w);
}

// Pixel k reads columns c and c + 1, weighted by the low 8 bits of its position. For example, ps =
// 0x345 with first = 2 reads columns 1 and 2 with weight 0x45 = 69. plan is ignored, so this loop
// can stand in any table slot that takes one.
void LerpColumnsPlainLoop(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                          uint32_t* out, int32_t count, uint32_t keep, uint32_t add,
                          ColumnPlan* /*plan*/ = nullptr) {
    for (int32_t k = 0; k < count; ++k, s += step) {
        int64_t ps = LinearPosition(s);
        int64_t c = (ps >> 8) - first;
        out[k] =
            (Lerp256(columns[c], columns[c + 1], static_cast<uint32_t>(ps & 255)) & keep) | add;
    }
}

}  // namespace

// Every table shown here uses this loop for sampling, so each level samples identically.
void SampleLinearSpanPlainLoop(const TextureView& texture, TextureAddress au, TextureAddress av,
                               int64_t s, int64_t t, int64_t ds, int64_t dt,
                               const TexelCombine& combine, uint32_t* out, int32_t count) {
    for (int32_t k = 0; k < count; ++k, s += ds, t += dt) {
        out[k] = ApplyTexelCombine(combine, SampleLinear(texture, s, t, au, av));
    }
}

// Sampling and blending are split into runs of at most 64 pixels, so that a level's vector blend
// can run over samples held in a small stack buffer. Each run is sampled in full before it is
// blended.
void BlendOverLinearSamplesInRuns(const TextureView& texture, TextureAddress au, TextureAddress av,
                                  int64_t s, int64_t t, int64_t ds, int64_t dt,
                                  const TexelCombine& combine, uint32_t* dst, int32_t count,
                                  void (*blendOver)(const uint32_t* src, uint32_t* dst,
                                                    int32_t count)) {
    constexpr int32_t kRun = 64;
    uint32_t samples[kRun];
    for (int32_t k = 0; k < count; k += kRun) {
        const int32_t n = count - k < kRun ? count - k : kRun;
        // Each run's start is worked out again from k as s + k * ds, instead of being carried
        // over, so one run's stepping never feeds into the next.
        SampleLinearSpanPlainLoop(texture, au, av, s + k * ds, t + k * dt, ds, dt, combine, samples,
                                  n);
        blendOver(samples, dst + k, n);
    }
}

// Same run scheme for the column samples: lerpColumns applies keep and add, then the alpha is
// scaled, then the run is blended. This is the same order that ApplyTexelCombine uses in the
// one-pass plain loop.
void BlendOverColumnsInRuns(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                            const TexelCombine& combine, uint32_t* dst, int32_t count,
                            void (*lerpColumns)(const uint32_t* columns, int64_t s, int64_t step,
                                                int64_t first, uint32_t* out, int32_t count,
                                                uint32_t keep, uint32_t add, ColumnPlan* plan),
                            void (*blendOver)(const uint32_t* src, uint32_t* dst, int32_t count)) {
    constexpr int32_t kRun = 64;
    uint32_t samples[kRun];
    for (int32_t k = 0; k < count; k += kRun) {
        const int32_t n = count - k < kRun ? count - k : kRun;
        lerpColumns(columns, s + k * step, step, first, samples, n, combine.keep, combine.add,
                    nullptr);
        // The alpha scale is left out of the lerp loop's keep and add, so it is applied here as a
        // separate pass. It is skipped at 255, where ApplyTexelCombine would return the sample
        // unchanged.
        if (combine.alphaScale != 255) {
            const TexelCombine scale{0xFFFFFFFFu, 0, combine.alphaScale};
            for (int32_t i = 0; i < n; ++i) samples[i] = ApplyTexelCombine(scale, samples[i]);
        }
        blendOver(samples, dst + k, n);
    }
}

namespace {

// Single-pass reference for BlendOverColumnsInRuns: sample, combine and blend each pixel before
// going on to the next.
void BlendOverColumnsPlainLoop(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                               const TexelCombine& combine, uint32_t* dst, int32_t count,
                               ColumnPlan* /*plan*/) {
    for (int32_t k = 0; k < count; ++k, s += step) {
        const int64_t ps = LinearPosition(s);
        const int64_t c = (ps >> 8) - first;
        const uint32_t sample =
            Lerp256(columns[c], columns[c + 1], static_cast<uint32_t>(ps & 255));
        dst[k] = BlendPixel(kOver, ApplyTexelCombine(combine, sample), dst[k]);
    }
}

void BlendOverLinearSamplesPlainLoop(const TextureView& texture, TextureAddress au,
                                     TextureAddress av, int64_t s, int64_t t, int64_t ds,
                                     int64_t dt, const TexelCombine& combine, uint32_t* dst,
                                     int32_t count) {
    for (int32_t k = 0; k < count; ++k, s += ds, t += dt) {
        const uint32_t source = ApplyTexelCombine(combine, SampleLinear(texture, s, t, au, av));
        dst[k] = BlendPixel(kOver, source, dst[k]);
    }
}

}  // namespace

// The pixels are updated one after another, in the order of offsets.
void AddGreyOntoPixelsPlainLoop(uint32_t* base, const int32_t* offsets, const uint32_t* greys,
                                int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        uint32_t* px = base + offsets[k];
        *px = AddGreyOnto(greys[k], *px);
    }
}

namespace {

// A colour plane value with 16 fractional bits as the grey it stands for: rounded, held to
// 0 .. 255, as the rasteriser reads its planes.
uint32_t GreyOfPlane(int64_t c) {
    // Adding 2^15 before the shift rounds to nearest. For example, c = 127.5 * 65536 = 8355840
    // becomes 8388608 >> 16 = 128. Negative planes give 0, and planes above 255.5 give 255.
    const int64_t v = (c + (int64_t{1} << 15)) >> 16;
    return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

namespace {

// Walks the line as a running quotient q and remainder r of (r + k * numeratorStep) / denominator,
// so that no division is needed per step. The colour plane moves by cStep per step, whether or not
// the pixel is drawn.
void AddGreyAlongLinePlainLoop(uint32_t* pixels, const GreyLine& line) {
    const int64_t den = line.denominator;
    // The minor axis moves by at most one pixel per step of the major one, so the step's
    // quotient is -1, 0 or 1 without a division.
    const int64_t qStep = line.numeratorStep >= den ? 1 : line.numeratorStep >= 0 ? 0 : -1;
    // For example, with den = 3 and numeratorStep = -1: qStep = -1 and rStep = 2. Starting at r =
    // 0, the first step gives q - 1 and r = 2 (floor(-1 / 3) = -1). The second gives r = 4, which
    // wraps to 1 and puts q back up by one, so q is still q - 1 overall (floor(-2 / 3) = -1).
    const int64_t rStep = line.numeratorStep - qStep * den;
    int64_t q = line.q, r = line.r;
    int64_t atMinorZero = line.atFirst;
    int64_t c = line.c;
    // The pixels of a steep line lie in as many rows, mostly outside the nearest caches: they
    // are found and fetched in a first pass, a run at a time, so that their reads overlap, and
    // added onto in a second.
    constexpr int kRun = 64;
    int32_t offsets[kRun];
    uint32_t greys[kRun];
    for (int64_t k = 0; k < line.count;) {
        int n = 0;
        for (; n < kRun && k < line.count; ++k) {
            // Steps whose minor coordinate falls outside minorLo .. minorHi draw nothing, but they
            // still advance the position, q, r and c below.
            if (q >= line.minorLo && q <= line.minorHi) {
                const int64_t offset = atMinorZero + q * line.minorStride;
                __builtin_prefetch(pixels + offset, 1);
                offsets[n] = static_cast<int32_t>(offset);
                greys[n] = GreyOfPlane(c);
                ++n;
            }
            atMinorZero += line.majorStride;
            q += qStep;
            r += rStep;
            // rStep lies in 0 .. den, so r stays in 0 .. den - 1 with a single subtraction at
            // most.
            if (r >= den) {
                r -= den;
                ++q;
            }
            c += line.cStep;
        }
        // Second pass: the run's pixels, already requested with a write prefetch, get their greys
        // added in step order.
        AddGreyOntoPixelsPlainLoop(pixels, offsets, greys, n);
    }
}

}  // namespace

void AddGreyAlongLinesPlainLoop(uint32_t* pixels, const GreyLine* lines, int32_t count) {
    for (int32_t j = 0; j < count; ++j) AddGreyAlongLinePlainLoop(pixels, lines[j]);
}

// The entries are positional, so they must follow the order of KernelSet's members. The last entry
// instantiates the per-row template with this level's row lerp and column blend.
const KernelSet kPlain{
    BlendOverPlain,
    BlendOverTexelsPlainLoop,
    LerpSpanConstantPlainLoop,
    LerpColumnsPlainLoop,
    BlendOverColumnsPlainLoop,
    SampleLinearSpanPlainLoop,
    BlendOverLinearSamplesPlainLoop,
    AddGreyOntoPixelsPlainLoop,
    AddGreyAlongLinesPlainLoop,
    BlendOverColumnRowsEach<LerpSpanConstantPlainLoop, BlendOverColumnsPlainLoop>};

#if defined(__x86_64__)

// ---- SSE2 ----------------------------------------------------------------------------------

namespace {

// Selects the alpha byte, the top byte, of each of four pixels.
const __m128i kAlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));

// S * a + D * (255 - a), rounded divided by 255, on the 16-bit channels of two pixels.
// S * a + D * (255 - a) = (S - D) * a + D * 256 - D, worked modulo 2^16: the true value is
// below 2^16, so the wrapped terms add up to it exactly.
inline __m128i BlendHalf(__m128i s, __m128i d) {
    const __m128i c128 = _mm_set1_epi16(128);
    // Shuffle 0xFF copies word 3 of each four-word half into all four of its words, which spreads
    // each pixel's alpha over its four channels.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, d), a),
                              _mm_sub_epi16(_mm_slli_epi16(d, 8), d));
    // The next two lines are the rounded division by 255: (t + (t >> 8)) >> 8 with t = x + 128.
    // For example, x = 255 * 255 = 65025 gives t = 65153, then t >> 8 = 254, and (65153 + 254) >>
    // 8 = 255.
    __m128i t = _mm_add_epi16(x, c128);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline void BlendFour(__m128i s, uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    __m128i lo = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    // Each 16-bit result is at most 255, so packing to bytes never saturates.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
}

// The blend of count source pixels that load(k) gives four at a time; returns how many were
// done (a multiple of four).
template <typename Load>
inline int32_t BlendOverFours(Load load, uint32_t* dst, int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    int32_t k = 0;
    // Eight at a time while whole runs are opaque or clear, as inside and around a figure.
    for (; k + 8 <= count; k += 8) {
        __m128i s0 = load(k), s1 = load(k + 4);
        __m128i a0 = _mm_and_si128(s0, kAlphaMask), a1 = _mm_and_si128(s1, kAlphaMask);
        // a0 & a1 equal to the mask in every lane means that all eight pixels are opaque. With a =
        // 255 the blend gives the source exactly, alpha included, so the source is stored as it
        // is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(a0, a1), kAlphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), s0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k + 4), s1);
            continue;
        }
        // An alpha of zero leaves the destination as it was, so if all eight are clear the pixels
        // are left untouched.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(a0, a1), zero)) == 0xFFFF) continue;
        BlendFour(s0, dst + k);
        BlendFour(s1, dst + k + 4);
    }
    for (; k + 4 <= count; k += 4) {
        __m128i s = load(k);
        __m128i alpha = _mm_and_si128(s, kAlphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, kAlphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), s);  // all opaque
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;  // all clear
        BlendFour(s, dst + k);
    }
    // k is a multiple of four, at most count. The caller blends pixels k .. count - 1 in its plain
    // loop.
    return k;
}

// (a * (256 - w) + b * w + 128) >> 8 on 16-bit lanes: each lane stays below 65536.
inline __m128i LerpLanes(__m128i a, __m128i b, __m128i w) {
    const __m128i c256 = _mm_set1_epi16(256), c128 = _mm_set1_epi16(128);
    // The largest value is 255 * 256 + 128 = 65408, which still fits an unsigned 16-bit lane
    // before the shift.
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(c256, w)), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(x, c128), 8);
}

inline __m128i LerpFour(__m128i a, __m128i b, __m128i wLo, __m128i wHi) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = LerpLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLo);
    __m128i hi = LerpLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHi);
    return _mm_packus_epi16(lo, hi);
}

}  // namespace

void BlendOverSse2(const uint32_t* src, uint32_t* dst, int32_t count) {
    auto load = [src](int32_t k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    };
    // The plain loop receives pointers advanced by k and the count that is left over, which may be
    // zero.
    int32_t k = BlendOverFours(load, dst, count);
    BlendOverPlain(src + k, dst + k, count - k);
}

void BlendOverTexelsSse2(const uint32_t* texels, const TexelMask& mask, uint32_t* dst,
                         int32_t count) {
    const __m128i fill = _mm_set1_epi32(static_cast<int>(mask.fill));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(mask.keep));
    const __m128i add = _mm_set1_epi32(static_cast<int>(mask.add));
    auto load = [&](int32_t k) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + k));
        // Vector form of ApplyTexelMask, applied to four texels at once.
        return _mm_or_si128(_mm_and_si128(_mm_or_si128(t, fill), keep), add);
    };
    int32_t k = BlendOverFours(load, dst, count);
    BlendOverTexelsPlainLoop(texels + k, mask, dst + k, count - k);
}

void LerpSpanConstantSse2(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                          int32_t count) {
    int32_t k = 0;
    // The one weight is broadcast to every 16-bit lane, so LerpFour takes the same vector for both
    // halves.
    __m128i vw = _mm_set1_epi16(static_cast<short>(w));
    for (; k + 4 <= count; k += 4) {
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), LerpFour(va, vb, vw, vw));
    }
    // The plain loop takes the last count % 4 pixels.
    LerpSpanConstantPlainLoop(a + k, b + k, w, out + k, count - k);
}

void LerpColumnsSse2(const uint32_t* columns, int64_t s, int64_t step, int64_t first, uint32_t* out,
                     int32_t count, uint32_t keep, uint32_t add, ColumnPlan* /*plan*/) {
    const __m128i keepBits = _mm_set1_epi32(static_cast<int>(keep));
    const __m128i addBits = _mm_set1_epi32(static_cast<int>(add));
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        int64_t p[4];
        // s moves on by step for each pixel here. After the loop it already points at pixel k,
        // which is why the tail call below takes s as it stands.
        for (int m = 0; m < 4; ++m, s += step) p[m] = LinearPosition(s);
        const uint32_t* c0 = columns + ((p[0] >> 8) - first);
        const uint32_t* c1 = columns + ((p[1] >> 8) - first);
        const uint32_t* c2 = columns + ((p[2] >> 8) - first);
        const uint32_t* c3 = columns + ((p[3] >> 8) - first);
        // _mm_set_epi32 takes its arguments from the highest lane down, so lane 0 holds pixel 0's
        // left column.
        __m128i left = _mm_set_epi32(int(c3[0]), int(c2[0]), int(c1[0]), int(c0[0]));
        __m128i right = _mm_set_epi32(int(c3[1]), int(c2[1]), int(c1[1]), int(c0[1]));
        // The four weights, each spread over its pixel's four 16-bit channel lanes.
        __m128i w32 =
            _mm_set_epi32(int(p[3] & 255), int(p[2] & 255), int(p[1] & 255), int(p[0] & 255));
        // The weights are 0 .. 255, so packing with signed saturation leaves them unchanged.
        __m128i w16 = _mm_packs_epi32(w32, w32);       // w0 w1 w2 w3 w0 w1 w2 w3
        __m128i pairs = _mm_unpacklo_epi16(w16, w16);  // w0 w0 w1 w1 w2 w2 w3 w3
        // wLo gives pixels 0 and 1 their weights over four lanes each, matching the low unpack of
        // the pixels in LerpFour; wHi does the same for pixels 2 and 3.
        __m128i wLo = _mm_unpacklo_epi32(pairs, pairs);
        __m128i wHi = _mm_unpackhi_epi32(pairs, pairs);
        __m128i v = LerpFour(left, right, wLo, wHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_or_si128(_mm_and_si128(v, keepBits), addBits));
    }
    LerpColumnsPlainLoop(columns, s, step, first, out + k, count - k, keep, add);
}

namespace {

// The SSE2 column blend is the run scheme with SSE2 lerp and blend. plan is not used, and the run
// loop passes none on.
void BlendOverColumnsSse2(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                          const TexelCombine& combine, uint32_t* dst, int32_t count,
                          ColumnPlan* /*plan*/) {
    BlendOverColumnsInRuns(columns, s, step, first, combine, dst, count, LerpColumnsSse2,
                           BlendOverSse2);
}

void BlendOverLinearSamplesSse2(const TextureView& texture, TextureAddress au, TextureAddress av,
                                int64_t s, int64_t t, int64_t ds, int64_t dt,
                                const TexelCombine& combine, uint32_t* dst, int32_t count) {
    BlendOverLinearSamplesInRuns(texture, au, av, s, t, ds, dt, combine, dst, count, BlendOverSse2);
}

}  // namespace

// SSE2 has no loops of its own for sampling or grey lines; this table reuses the plain ones for
// those entries.
const KernelSet kSse2{BlendOverSse2,
                      BlendOverTexelsSse2,
                      LerpSpanConstantSse2,
                      LerpColumnsSse2,
                      BlendOverColumnsSse2,
                      SampleLinearSpanPlainLoop,
                      BlendOverLinearSamplesSse2,
                      AddGreyOntoPixelsPlainLoop,
                      AddGreyAlongLinesPlainLoop,
                      BlendOverColumnRowsEach<LerpSpanConstantSse2, BlendOverColumnsSse2>};

#endif  // __x86_64__

}  // namespace span_levels

namespace {

// Maps a level to its table. Off x86-64 every level falls back to the plain table.
const span_levels::KernelSet& SetFor(SimdLevel level) {
#if defined(__x86_64__)
    if (level == SimdLevel::Avx512) return span_levels::kAvx512;
    if (level == SimdLevel::Avx2) return span_levels::kAvx2;
    if (level == SimdLevel::Sse2) return span_levels::kSse2;
#endif
    (void)level;
    return span_levels::kPlain;
}

// Null until the first use (or a test) sets them to the supported level.
std::atomic<const span_levels::KernelSet*> g_kernels{nullptr};
// Read by ActiveSimdLevel after Active has filled the tables, so it matches g_kernels once the
// first call is done.
std::atomic<SimdLevel> g_level{SimdLevel::Plain};

// Fills g_kernels lazily on first use. Threads racing through that first call each store the table
// for the same supported level.
const span_levels::KernelSet& Active() {
    const span_levels::KernelSet* kernels = g_kernels.load(std::memory_order_relaxed);
    if (kernels != nullptr) return *kernels;
    SetSimdLevelForTesting(SupportedSimdLevel());
    return *g_kernels.load(std::memory_order_relaxed);
}

}  // namespace

SimdLevel SupportedSimdLevel() {
#if defined(__x86_64__)
    // Worked out once, thread-safely, through the function-local static.
    static const SimdLevel level = [] {
        __builtin_cpu_init();
        // The 512-bit loops work on bytes and 16-bit words, which come with AVX-512BW.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
            return SimdLevel::Avx512;
        }
        // Every x86-64 processor has SSE2, so it is the lowest level returned here.
        return __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
    }();
    return level;
#else
    return SimdLevel::Plain;
#endif
}

#if defined(__x86_64__)
namespace {

// PREFETCHW, reported in bit 8 of ECX for leaf 0x80000001.
bool HasPrefetchForWriting() {
    // __get_cpuid returns 0 when the processor does not report the extended leaf; the answer then
    // counts as no PREFETCHW.
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (c & (1u << 8)) != 0;
    }();
    return has;
}

// Every line the bytes touch, the first and last ones too when they are not whole. Written out
// as the instruction itself: a write prefetch through the compilers' builtins becomes a read
// prefetch in code built for the baseline processor, and their intrinsics for it differ.
void PrefetchLinesForWriting(const char* p, size_t bytes) {
    // With zero bytes, last would come out below p.
    if (bytes == 0) return;
    const uintptr_t last = reinterpret_cast<uintptr_t>(p) + bytes - 1;
    // Rounds p down to its 64-byte line. For example, p = 0x1030 with 0x40 bytes gives last =
    // 0x106F and prefetches the lines at 0x1000 and 0x1040.
    for (uintptr_t line = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63}; line <= last;
         line += 64) {
        asm volatile("prefetchw (%0)" : : "r"(line));
    }
}

}  // namespace

// On processors without PREFETCHW this does nothing, so callers need not check for it.
void PrefetchForWriting(const void* p, size_t bytes) {
    if (HasPrefetchForWriting()) PrefetchLinesForWriting(static_cast<const char*>(p), bytes);
}
#else
// Other processors: nothing is prefetched.
void PrefetchForWriting(const void* /*p*/, size_t /*bytes*/) {}
#endif

// Calling Active first makes sure the level has been set before it is read.
SimdLevel ActiveSimdLevel() {
    Active();
    return g_level.load(std::memory_order_relaxed);
}

void SetSimdLevelForTesting(SimdLevel level) {
    // The comparison follows the enum order Plain < Sse2 < Avx2 < Avx512, so asking for Avx512 on
    // an AVX2 processor gives Avx2.
    if (level > SupportedSimdLevel()) level = SupportedSimdLevel();
    g_level.store(level, std::memory_order_relaxed);
    g_kernels.store(&SetFor(level), std::memory_order_relaxed);
}

// The entry points without a suffix all go through Active, so the first of them to be called picks
// the level.
void BlendOverSpan(const uint32_t* src, uint32_t* dst, int32_t count) {
    Active().blendOver(src, dst, count);
}

// The Plain entry points call the plain table directly, never trigger level selection, and serve
// as the reference the vector levels must match.
void BlendOverSpanPlain(const uint32_t* src, uint32_t* dst, int32_t count) {
    span_levels::kPlain.blendOver(src, dst, count);
}

void BlendOverTexels(const uint32_t* texels, const TexelMask& mask, uint32_t* dst, int32_t count) {
    Active().blendOverTexels(texels, mask, dst, count);
}

void BlendOverTexelsPlain(const uint32_t* texels, const TexelMask& mask, uint32_t* dst,
                          int32_t count) {
    span_levels::kPlain.blendOverTexels(texels, mask, dst, count);
}

void LerpSpanConstant(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                      int32_t count) {
    Active().lerpSpanConstant(a, b, w, out, count);
}

void LerpSpanConstantPlain(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                           int32_t count) {
    span_levels::kPlain.lerpSpanConstant(a, b, w, out, count);
}

void LerpColumns(const uint32_t* columns, int64_t s, int64_t step, int64_t first, uint32_t* out,
                 int32_t count, uint32_t keep, uint32_t add, ColumnPlan* plan) {
    Active().lerpColumns(columns, s, step, first, out, count, keep, add, plan);
}

void BlendOverColumns(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                      const TexelCombine& combine, uint32_t* dst, int32_t count, ColumnPlan* plan) {
    Active().blendOverColumns(columns, s, step, first, combine, dst, count, plan);
}

// The plain blend ignores plan, so none is taken and none is passed.
void BlendOverColumnsPlain(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                           const TexelCombine& combine, uint32_t* dst, int32_t count) {
    span_levels::kPlain.blendOverColumns(columns, s, step, first, combine, dst, count, nullptr);
}

void BlendOverColumnRows(const ColumnRows& rows, int32_t count, int64_t s, int64_t step,
                         const TexelCombine& combine, uint32_t* dst, int64_t pitch, int32_t pixels,
                         uint32_t* columns, ColumnPlan* plan) {
    Active().blendOverColumnRows(rows, count, s, step, combine, dst, pitch, pixels, columns, plan);
}

void BlendOverColumnRowsPlain(const ColumnRows& rows, int32_t count, int64_t s, int64_t step,
                              const TexelCombine& combine, uint32_t* dst, int64_t pitch,
                              int32_t pixels, uint32_t* columns) {
    span_levels::kPlain.blendOverColumnRows(rows, count, s, step, combine, dst, pitch, pixels,
                                            columns, nullptr);
}

void SampleLinearSpan(const TextureView& texture, TextureAddress au, TextureAddress av, int64_t s,
                      int64_t t, int64_t ds, int64_t dt, const TexelCombine& combine, uint32_t* out,
                      int32_t count) {
    Active().sampleLinearSpan(texture, au, av, s, t, ds, dt, combine, out, count);
}

void SampleLinearSpanPlain(const TextureView& texture, TextureAddress au, TextureAddress av,
                           int64_t s, int64_t t, int64_t ds, int64_t dt,
                           const TexelCombine& combine, uint32_t* out, int32_t count) {
    span_levels::kPlain.sampleLinearSpan(texture, au, av, s, t, ds, dt, combine, out, count);
}

void BlendOverLinearSamples(const TextureView& texture, TextureAddress au, TextureAddress av,
                            int64_t s, int64_t t, int64_t ds, int64_t dt,
                            const TexelCombine& combine, uint32_t* dst, int32_t count) {
    Active().blendOverLinearSamples(texture, au, av, s, t, ds, dt, combine, dst, count);
}

void BlendOverLinearSamplesPlain(const TextureView& texture, TextureAddress au, TextureAddress av,
                                 int64_t s, int64_t t, int64_t ds, int64_t dt,
                                 const TexelCombine& combine, uint32_t* dst, int32_t count) {
    span_levels::kPlain.blendOverLinearSamples(texture, au, av, s, t, ds, dt, combine, dst, count);
}

void AddGreyOntoPixels(uint32_t* base, const int32_t* offsets, const uint32_t* greys,
                       int32_t count) {
    Active().addGreyOntoPixels(base, offsets, greys, count);
}

void AddGreyOntoPixelsPlain(uint32_t* base, const int32_t* offsets, const uint32_t* greys,
                            int32_t count) {
    span_levels::kPlain.addGreyOntoPixels(base, offsets, greys, count);
}

void AddGreyAlongLines(uint32_t* pixels, const GreyLine* lines, int32_t count) {
    Active().addGreyAlongLines(pixels, lines, count);
}

void AddGreyAlongLinesPlain(uint32_t* pixels, const GreyLine* lines, int32_t count) {
    span_levels::kPlain.addGreyAlongLines(pixels, lines, count);
}

// Plain reference for LerpColumns: the plain loop takes no plan.
void LerpColumnsPlain(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                      uint32_t* out, int32_t count, uint32_t keep, uint32_t add) {
    span_levels::kPlain.lerpColumns(columns, s, step, first, out, count, keep, add, nullptr);
}

}  // namespace platform::d3d
