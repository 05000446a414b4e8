// The set-up of grey lines eight at a time, a line in each 64-bit lane: the same snapping,
// clipping, colour plane and exact minor start as SetUpGreyLine, done in 64-bit integers and
// doubles. A lane goes to SetUpGreyLine when any of its values leaves the ranges where that is
// exact (a non-finite or far-off position, a non-finite texture coordinate, a colour plane or a
// division out of bounds), so the answers and records are those of the plain set-up for every
// input. Only this file is built for AVX-512 (function by function), and its functions are
// called only when the processor has AVX-512 F and DQ.
#include <cstddef>

#include "platform/d3d/line_setup.h"
#include "platform/d3d/rasterizer.h"

#if defined(__x86_64__)

#include <immintrin.h>

// GCC 12's own AVX-512 header builds masked intrinsics on a deliberately undefined vector and
// then warns, once per inlined call, that it is (or may be) used uninitialised. The warning is
// about the header, not this code; it is silenced in this file only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define ENGINE_AVX512 __attribute__((target("avx512f,avx512dq")))

namespace platform::d3d {
namespace {

constexpr int kLanes = 8;
// The bounds SetUpGreyLine checks: positions within a million pixels, colour planes whose step
// and constant stay below 2^44 and 2^60 in 16-bit fixed point.
constexpr double kMaxCoordinate = 1048576.0;
constexpr double kMaxPlaneStep = 17592186044416.0;           // 2^44
constexpr double kMaxPlaneConstant = 1152921504606846976.0;  // 2^60
// Integers up to 2^53 are exact in doubles, and so is then the floor of a quotient of two of
// them, rounded; beyond it a line goes to the plain division.
constexpr uint64_t kMaxExactInteger = uint64_t{1} << 53;

static_assert(offsetof(TLVertex, y) == offsetof(TLVertex, x) + 4);
static_assert(offsetof(TLVertex, v) == offsetof(TLVertex, u) + 4);

ENGINE_AVX512 inline __m512i Splat(int64_t v) {
    return _mm512_set1_epi64(v);
}

ENGINE_AVX512 inline __m512d Splat(double v) {
    return _mm512_set1_pd(v);
}

// Rounds half away from zero, as the plain RoundToInt does: truncation, then the rest decides.
// Exact for |x| < 2^63 (beyond 2^52 every double is whole and the rest is zero).
ENGINE_AVX512 inline __m512i RoundHalfAway(__m512d x) {
    const __m512i t = _mm512_cvttpd_epi64(x);
    const __m512d rest = _mm512_sub_pd(x, _mm512_cvtepi64_pd(t));
    const __mmask8 up = _mm512_cmp_pd_mask(rest, Splat(0.5), _CMP_GE_OQ);
    const __mmask8 down = _mm512_cmp_pd_mask(rest, Splat(-0.5), _CMP_LE_OQ);
    const __m512i one = Splat(int64_t{1});
    return _mm512_mask_sub_epi64(_mm512_mask_add_epi64(t, up, t, one), down, t, one);
}

// floor(a / 256) and ceil(a / 256).
ENGINE_AVX512 inline __m512i FloorBy256(__m512i a) {
    return _mm512_srai_epi64(a, 8);
}

ENGINE_AVX512 inline __m512i CeilBy256(__m512i a) {
    const __m512i zero = _mm512_setzero_si512();
    return _mm512_sub_epi64(zero, _mm512_srai_epi64(_mm512_sub_epi64(zero, a), 8));
}

// The float in the low half of each 64-bit lane, as a double.
ENGINE_AVX512 inline __m512d LowFloat(__m512i pairs) {
    return _mm512_cvtps_pd(_mm256_castsi256_ps(_mm512_cvtepi64_epi32(pairs)));
}

// Both floats of each 64-bit lane finite (not all ones in the exponent).
ENGINE_AVX512 inline __mmask8 BothFinite(__m512i pairs) {
    const __m512i exponent = Splat(int64_t{0x7F800000});
    const __mmask8 low = _mm512_cmpneq_epi64_mask(_mm512_and_si512(pairs, exponent), exponent);
    const __mmask8 high = _mm512_cmpneq_epi64_mask(
        _mm512_and_si512(_mm512_srli_epi64(pairs, 32), exponent), exponent);
    return low & high;
}

// A coordinate snapped to 1/256 pixel; *usable loses the lanes where it is non-finite or
// beyond the limit (the plain set-up refuses those).
ENGINE_AVX512 inline __m512i Snap(__m512d f, __mmask8* usable) {
    *usable &= _mm512_cmp_pd_mask(_mm512_abs_pd(f), Splat(kMaxCoordinate), _CMP_LE_OQ);
    return RoundHalfAway(_mm512_mul_pd(f, Splat(256.0)));
}

// The ends of eight lines, snapped, with their colours.
struct Ends {
    __m512i X0, Y0, X1, Y1;
    __m512i diffuse0, diffuse1;
    __mmask8 usable;  // lanes whose positions and texture coordinates the plain set-up takes
};

// The 8-byte quarters of one end of eight lines that the set-up reads, a line to a lane: the
// position (x, y), the colours (diffuse, specular) and the texture coordinates (u, v). The
// vertices are loaded whole and sorted in registers, which is quicker than gathering them.
struct Quarters {
    __m512i position, colours, texture;
};

static_assert(sizeof(TLVertex) == 32 && offsetof(TLVertex, x) == 0 &&
              offsetof(TLVertex, diffuse) == 16 && offsetof(TLVertex, u) == 24);

ENGINE_AVX512 inline __m512i TwoVertices(const TLVertex& a, const TLVertex& b) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&a));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&b));
    return _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1);
}

ENGINE_AVX512 inline Quarters QuartersOfEnd(const TLVertex* vertices, const uint16_t* indices,
                                            int end) {
    __m512i pairs[4];  // the vertices of lines 2j and 2j + 1
    for (int j = 0; j < 4; ++j) {
        pairs[j] = TwoVertices(vertices[indices[4 * j + end]], vertices[indices[4 * j + 2 + end]]);
    }
    const __m512i firstAndThird = _mm512_setr_epi64(0, 4, 8, 12, 2, 6, 10, 14);
    const __m512i fourth = _mm512_setr_epi64(3, 7, 11, 15, 3, 7, 11, 15);
    const __m512i low = _mm512_permutex2var_epi64(pairs[0], firstAndThird, pairs[1]);
    const __m512i high = _mm512_permutex2var_epi64(pairs[2], firstAndThird, pairs[3]);
    const __m512i lowTexture = _mm512_permutex2var_epi64(pairs[0], fourth, pairs[1]);
    const __m512i highTexture = _mm512_permutex2var_epi64(pairs[2], fourth, pairs[3]);
    Quarters q;
    q.position = _mm512_shuffle_i64x2(low, high, _MM_SHUFFLE(1, 0, 1, 0));
    q.colours = _mm512_shuffle_i64x2(low, high, _MM_SHUFFLE(3, 2, 3, 2));
    q.texture = _mm512_shuffle_i64x2(lowTexture, highTexture, _MM_SHUFFLE(1, 0, 1, 0));
    return q;
}

ENGINE_AVX512 inline Ends LoadEnds(const TLVertex* vertices, const uint16_t* indices) {
    const Quarters start = QuartersOfEnd(vertices, indices, 0);
    const Quarters end = QuartersOfEnd(vertices, indices, 1);
    const __m512i low32 = Splat(int64_t{0xFFFFFFFF});
    Ends e;
    e.diffuse0 = _mm512_and_si512(start.colours, low32);
    e.diffuse1 = _mm512_and_si512(end.colours, low32);
    e.usable = BothFinite(start.texture) & BothFinite(end.texture);
    e.X0 = Snap(LowFloat(start.position), &e.usable);
    e.Y0 = Snap(LowFloat(_mm512_srli_epi64(start.position, 32)), &e.usable);
    e.X1 = Snap(LowFloat(end.position), &e.usable);
    e.Y1 = Snap(LowFloat(_mm512_srli_epi64(end.position, 32)), &e.usable);
    return e;
}

// The major axis (M) and minor axis (m) of each line, and the centres of the major axis it
// lights within the clip, as MeasureLine works them out.
struct Extent {
    __mmask8 xMajor;
    __mmask8 nothing;  // lanes with no centre to light
    __m512i M0, M1, m0, m1;
    __m512i first, last;
};

ENGINE_AVX512 inline Extent Measure(const Ends& e, const Rect& clip) {
    const __m512i dX = _mm512_sub_epi64(e.X1, e.X0), dY = _mm512_sub_epi64(e.Y1, e.Y0);
    const __m512i zero = _mm512_setzero_si512();
    Extent x;
    x.xMajor = _mm512_cmpge_epi64_mask(_mm512_abs_epi64(dX), _mm512_abs_epi64(dY));
    x.M0 = _mm512_mask_blend_epi64(x.xMajor, e.Y0, e.X0);
    x.M1 = _mm512_mask_blend_epi64(x.xMajor, e.Y1, e.X1);
    x.m0 = _mm512_mask_blend_epi64(x.xMajor, e.X0, e.Y0);
    x.m1 = _mm512_mask_blend_epi64(x.xMajor, e.X1, e.Y1);
    // Centres from the start (included) to the end (excluded) in the direction of travel.
    const __mmask8 forward = _mm512_cmple_epi64_mask(x.M0, x.M1);
    const __m512i one = Splat(int64_t{1});
    const __m512i firstForward = CeilBy256(x.M0);
    const __m512i lastForward = _mm512_sub_epi64(CeilBy256(x.M1), one);
    const __m512i firstBack = _mm512_add_epi64(FloorBy256(x.M1), one);
    const __m512i lastBack = FloorBy256(x.M0);
    const __m512i majorLo =
        _mm512_mask_blend_epi64(x.xMajor, Splat(int64_t{clip.top}), Splat(int64_t{clip.left}));
    const __m512i majorHi = _mm512_mask_blend_epi64(x.xMajor, Splat(int64_t{clip.bottom} - 1),
                                                    Splat(int64_t{clip.right} - 1));
    x.first = _mm512_max_epi64(_mm512_mask_blend_epi64(forward, firstBack, firstForward), majorLo);
    x.last = _mm512_min_epi64(_mm512_mask_blend_epi64(forward, lastBack, lastForward), majorHi);
    const __mmask8 still = _mm512_cmpeq_epi64_mask(dX, zero) & _mm512_cmpeq_epi64_mask(dY, zero);
    x.nothing = still | _mm512_cmpgt_epi64_mask(x.first, x.last);
    return x;
}

// The grey's plane along the major axis, at the line's first centre and per step, in 16-bit
// fixed point: LinePlane and ToFixedPlane with the same double operations in the same order.
struct GreyPlane {
    __m512i c, cStep;
    __mmask8 inBounds;  // lanes whose plane ToFixedPlane takes
};

ENGINE_AVX512 inline GreyPlane PlaneOfGrey(const Ends& e, const Extent& x) {
    const __mmask8 steady = _mm512_cmpeq_epi64_mask(e.diffuse0, e.diffuse1);
    const __m512i byte = Splat(int64_t{0xFF});
    const __m512i grey0 = _mm512_and_si512(e.diffuse0, byte);
    const __m512i grey1 = _mm512_and_si512(e.diffuse1, byte);
    const __m512d dM =
        _mm512_div_pd(_mm512_cvtepi64_pd(_mm512_sub_epi64(x.M1, x.M0)), Splat(256.0));
    const __m512d startM = _mm512_div_pd(_mm512_cvtepi64_pd(x.M0), Splat(256.0));
    const __m512d val0 = _mm512_cvtepi64_pd(grey0), val1 = _mm512_cvtepi64_pd(grey1);
    const __m512d step = _mm512_div_pd(_mm512_sub_pd(val1, val0), dM);
    const __m512d c = _mm512_sub_pd(val0, _mm512_mul_pd(step, startM));
    const __m512d scaledC = _mm512_mul_pd(c, Splat(65536.0));
    const __m512d scaledStep = _mm512_mul_pd(step, Splat(65536.0));
    GreyPlane p;
    p.inBounds =
        steady | (_mm512_cmp_pd_mask(_mm512_abs_pd(scaledStep), Splat(kMaxPlaneStep), _CMP_LE_OQ) &
                  _mm512_cmp_pd_mask(_mm512_abs_pd(scaledC), Splat(kMaxPlaneConstant), _CMP_LE_OQ));
    // A steady grey takes its plane without arithmetic, as the plain set-up does.
    const __m512i plane =
        _mm512_mask_blend_epi64(steady, RoundHalfAway(scaledC), _mm512_slli_epi64(grey0, 16));
    p.cStep = _mm512_maskz_mov_epi64(static_cast<__mmask8>(~steady), RoundHalfAway(scaledStep));
    p.c = _mm512_add_epi64(plane, _mm512_mullo_epi64(x.first, p.cStep));
    return p;
}

// The minor coordinate at the first centre, floor(numerator / denominator), and the remainder:
// the quotient of the two as doubles, floored, then put right by the remainder's sign (a
// rounded quotient that lands on the integer above leaves a negative remainder), so that
// 0 <= r < denominator holds without resting on the bound above alone.
struct MinorStart {
    __m512i q, r, numeratorStep, denominator;
    __mmask8 exact;  // lanes whose numerator is exact in a double
};

ENGINE_AVX512 inline MinorStart StartOfMinor(const Extent& x) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i den = _mm512_sub_epi64(x.M1, x.M0), dm = _mm512_sub_epi64(x.m1, x.m0);
    const __mmask8 backward = _mm512_cmplt_epi64_mask(den, zero);
    // (m0 * dM + (first * 256 - M0) * dm + 128 * dM), made positive over a positive denominator.
    const __m512i sum = _mm512_add_epi64(
        _mm512_add_epi64(
            _mm512_mullo_epi64(x.m0, den),
            _mm512_mullo_epi64(_mm512_sub_epi64(_mm512_slli_epi64(x.first, 8), x.M0), dm)),
        _mm512_slli_epi64(den, 7));
    const __m512i numerator = _mm512_mask_sub_epi64(sum, backward, zero, sum);
    const __m512i step = _mm512_slli_epi64(dm, 8);
    MinorStart s;
    s.numeratorStep = _mm512_mask_sub_epi64(step, backward, zero, step);
    // The denominator is below 2^37 for positions within the limit, exact as it is.
    s.denominator = _mm512_slli_epi64(_mm512_abs_epi64(den), 8);
    s.exact = _mm512_cmple_epu64_mask(_mm512_abs_epi64(numerator),
                                      Splat(static_cast<int64_t>(kMaxExactInteger)));
    const __m512d quotient =
        _mm512_div_pd(_mm512_cvtepi64_pd(numerator), _mm512_cvtepi64_pd(s.denominator));
    s.q = _mm512_cvt_roundpd_epi64(quotient, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    s.r = _mm512_sub_epi64(numerator, _mm512_mullo_epi64(s.q, s.denominator));
    const __mmask8 over = _mm512_cmplt_epi64_mask(s.r, zero);
    s.q = _mm512_mask_sub_epi64(s.q, over, s.q, Splat(int64_t{1}));
    s.r = _mm512_mask_add_epi64(s.r, over, s.r, s.denominator);
    return s;
}

// Eight rows of eight 64-bit lanes turned about: row i of the result holds lane i of every row.
ENGINE_AVX512 inline void Transpose8(__m512i r[8]) {
    constexpr int kEven = _MM_SHUFFLE(2, 0, 2, 0), kOdd = _MM_SHUFFLE(3, 1, 3, 1);
    __m512i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm512_unpacklo_epi64(r[i], r[i + 1]);      // lanes 0, 2, 4, 6 of rows i, i + 1
        t[i + 1] = _mm512_unpackhi_epi64(r[i], r[i + 1]);  // lanes 1, 3, 5, 7
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm512_shuffle_i64x2(t[i], t[i + 2], kEven);     // lanes 0, 4 of rows i .. i + 3
        u[i + 1] = _mm512_shuffle_i64x2(t[i], t[i + 2], kOdd);  // lanes 2, 6
        u[i + 2] = _mm512_shuffle_i64x2(t[i + 1], t[i + 3], kEven);  // lanes 1, 5
        u[i + 3] = _mm512_shuffle_i64x2(t[i + 1], t[i + 3], kOdd);   // lanes 3, 7
    }
    r[0] = _mm512_shuffle_i64x2(u[0], u[4], kEven);
    r[4] = _mm512_shuffle_i64x2(u[0], u[4], kOdd);
    r[2] = _mm512_shuffle_i64x2(u[1], u[5], kEven);
    r[6] = _mm512_shuffle_i64x2(u[1], u[5], kOdd);
    r[1] = _mm512_shuffle_i64x2(u[2], u[6], kEven);
    r[5] = _mm512_shuffle_i64x2(u[2], u[6], kOdd);
    r[3] = _mm512_shuffle_i64x2(u[3], u[7], kEven);
    r[7] = _mm512_shuffle_i64x2(u[3], u[7], kOdd);
}

// The records of eight lines, a line to a row: the first eight fields of each in head, the last
// four in the low half of tail (the order of the fields in GreyLine).
struct Records {
    __m512i head[kLanes], tail[kLanes];
};

static_assert(sizeof(GreyLine) == 12 * sizeof(int64_t));
static_assert(offsetof(GreyLine, count) == 0 && offsetof(GreyLine, atFirst) == 8 &&
              offsetof(GreyLine, majorStride) == 16 && offsetof(GreyLine, minorStride) == 24 &&
              offsetof(GreyLine, q) == 32 && offsetof(GreyLine, r) == 40 &&
              offsetof(GreyLine, numeratorStep) == 48 && offsetof(GreyLine, denominator) == 56 &&
              offsetof(GreyLine, minorLo) == 64 && offsetof(GreyLine, minorHi) == 72 &&
              offsetof(GreyLine, c) == 80 && offsetof(GreyLine, cStep) == 88);

ENGINE_AVX512 inline Records MakeRecords(const RenderTarget& target, const Rect& clip,
                                         const Extent& x, const GreyPlane& p, const MinorStart& s) {
    const __m512i one = Splat(int64_t{1}), pitch = Splat(int64_t{target.pitch});
    const __m512i majorStride = _mm512_mask_blend_epi64(x.xMajor, pitch, one);
    Records out;
    out.head[0] = _mm512_add_epi64(_mm512_sub_epi64(x.last, x.first), one);  // count
    out.head[1] = _mm512_mullo_epi64(x.first, majorStride);                  // atFirst
    out.head[2] = majorStride;
    out.head[3] = _mm512_mask_blend_epi64(x.xMajor, one, pitch);  // minorStride
    out.head[4] = s.q;
    out.head[5] = s.r;
    out.head[6] = s.numeratorStep;
    out.head[7] = s.denominator;
    out.tail[0] = _mm512_mask_blend_epi64(x.xMajor, Splat(int64_t{clip.left}),
                                          Splat(int64_t{clip.top}));  // minorLo
    out.tail[1] = _mm512_mask_blend_epi64(x.xMajor, Splat(int64_t{clip.right} - 1),
                                          Splat(int64_t{clip.bottom} - 1));  // minorHi
    out.tail[2] = p.c;
    out.tail[3] = p.cStep;
    for (int i = 4; i < kLanes; ++i) out.tail[i] = _mm512_setzero_si512();
    Transpose8(out.head);
    Transpose8(out.tail);
    return out;
}

ENGINE_AVX512 inline void StoreRecord(const Records& records, int lane, GreyLine* line) {
    char* at = reinterpret_cast<char*>(line);
    _mm512_storeu_si512(at, records.head[lane]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 64),
                        _mm512_castsi512_si256(records.tail[lane]));
}

// Eight lines; returns the number of records written. The room after them may be written too.
ENGINE_AVX512 int32_t SetUpEight(const RenderTarget& target, const Rect& clip,
                                 const TLVertex* vertices, const uint16_t* indices, GreyLine* lines,
                                 SetupResult* results) {
    const Ends e = LoadEnds(vertices, indices);
    const Extent x = Measure(e, clip);
    const GreyPlane p = PlaneOfGrey(e, x);
    const MinorStart s = StartOfMinor(x);
    const __mmask8 draw = e.usable & ~x.nothing;
    const __mmask8 vectorDraw = draw & p.inBounds & s.exact;
    const __mmask8 plain = static_cast<__mmask8>(~e.usable | (draw & ~vectorDraw));
    const Records records = MakeRecords(target, clip, x, p, s);
    int32_t drawn = 0;
    if (plain == 0) {
        // Every record is stored, and the next one goes over it unless it was drawn.
        for (int i = 0; i < kLanes; ++i) {
            const int drawsLane = vectorDraw >> i & 1;
            StoreRecord(records, i, &lines[drawn]);
            results[i] = drawsLane ? SetupResult::Draw : SetupResult::Nothing;
            drawn += drawsLane;
        }
        return drawn;
    }
    for (int i = 0; i < kLanes; ++i) {
        if (vectorDraw >> i & 1) {
            StoreRecord(records, i, &lines[drawn++]);
            results[i] = SetupResult::Draw;
        } else if (plain >> i & 1) {
            results[i] = SetUpGreyLine(target, clip, vertices[indices[2 * i]],
                                       vertices[indices[2 * i + 1]], &lines[drawn]);
            drawn += results[i] == SetupResult::Draw;
        } else {
            results[i] = SetupResult::Nothing;
        }
    }
    return drawn;
}

}  // namespace

ENGINE_AVX512 int32_t SetUpGreyLinesAvx512(const RenderTarget& target, const Rect& clip,
                                           const TLVertex* vertices, const uint16_t* indices,
                                           int32_t count, GreyLine* lines, SetupResult* results) {
    int32_t drawn = 0, k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        drawn += SetUpEight(target, clip, vertices, indices + 2 * k, lines + drawn, results + k);
    }
    return drawn + SetUpGreyLinesPlain(target, clip, vertices, indices + 2 * k, count - k,
                                       lines + drawn, results + k);
}

}  // namespace platform::d3d

#endif  // __x86_64__
