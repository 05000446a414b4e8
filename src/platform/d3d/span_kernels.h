// The inner loops of the fast rasteriser: blending a run of pixels over the target, the two
// passes of linear sampling along a row, and linear sampling blended over the target in one pass.
//
// Each loop has a plain version, written with the per-pixel arithmetic of pixel_ops.h, and
// vector versions (SSE2, which every x86-64 processor has, AVX2 and AVX-512 where the
// processor has them, chosen once at run time). The entry points without a suffix run the versions
// of the active level. Every version gives the same bytes as the plain one; the tests run the
// random scenes and each loop at every level the machine has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d/pixel_ops.h"

namespace platform::d3d {

enum class SimdLevel : uint8_t { Plain, Sse2, Avx2, Avx512 };

// The best level this processor runs.
SimdLevel SupportedSimdLevel();
// The level the entry points use: the supported one, unless a test chose a lower one.
SimdLevel ActiveSimdLevel();
// Tests: run the loops at this level (or the supported one, if lower).
void SetSimdLevelForTesting(SimdLevel level);

// Asks for the cache lines of the bytes from p on to be brought in ready to be written, where
// the processor takes the request: memory that the drawing threads read or wrote last frame is
// then given up by their cores ahead of the stores, instead of store by store. Changes nothing
// else; p need not be readable.
void PrefetchForWriting(const void* p, size_t bytes);

// A source colour made from a texel with a constant diffuse colour, as the stage combines
// them when it keeps some channels of the texel and takes the others from the diffuse colour:
// ((texel | fill) & keep) | add. fill is 0xFF000000 for a texture without alpha.
struct TexelMask {
    uint32_t fill = 0;
    uint32_t keep = 0xFFFFFFFFu;
    uint32_t add = 0;
};

inline uint32_t ApplyTexelMask(const TexelMask& m, uint32_t texel) {
    return ((texel | m.fill) & m.keep) | m.add;
}

// Blends a run of source pixels over a run of destination pixels with the factors
// SRCALPHA / INVSRCALPHA.
void BlendOverSpan(const uint32_t* src, uint32_t* dst, int32_t count);
void BlendOverSpanPlain(const uint32_t* src, uint32_t* dst, int32_t count);

// The same with the source colours made from texels through a mask, in one pass.
void BlendOverTexels(const uint32_t* texels, const TexelMask& mask, uint32_t* dst, int32_t count);
void BlendOverTexelsPlain(const uint32_t* texels, const TexelMask& mask, uint32_t* dst,
                          int32_t count);

// out[k] = Lerp256(a[k], b[k], w): two rows blended by one weight.
void LerpSpanConstant(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                      int32_t count);
void LerpSpanConstantPlain(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                           int32_t count);

// Where the pixels of a row read among the columns (see LerpColumns), worked out for one row
// and kept for the rows after it that read at the same places, as the rows of an enlarged
// rectangle do. Only the vector loops use it.
struct ColumnPlan {
    int64_t s = 0, step = 0, first = 0;
    int32_t count = -1;                // no plan yet
    int32_t group = 0;                 // pixels per group: each vector level has its own
    std::vector<int32_t> groupColumn;  // per group of pixels: the first pixel's column
    std::vector<uint32_t> groupLanes;  // per group: each pixel's pick and weight, level by level
};

// Linear sampling along a row from texel columns already blended between the two texel
// rows: pixel k reads position LinearPosition(s + k * step), whose integer part less first
// indexes columns; then out[k] = (sample & keep) | add. The columns must stay readable sixteen
// entries past the last one a pixel reads. plan, when given, keeps the positions for the next
// call with the same s, step, first and count.
void LerpColumns(const uint32_t* columns, int64_t s, int64_t step, int64_t first, uint32_t* out,
                 int32_t count, uint32_t keep = 0xFFFFFFFFu, uint32_t add = 0,
                 ColumnPlan* plan = nullptr);
void LerpColumnsPlain(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                      uint32_t* out, int32_t count, uint32_t keep = 0xFFFFFFFFu, uint32_t add = 0);

// How a sampled texel becomes a source colour under a constant diffuse colour:
// (texel & keep) | add, then its alpha times alphaScale as the stage's MODULATE makes it
// (round(a * alphaScale / 255); 255 leaves the alpha as it is).
struct TexelCombine {
    uint32_t keep = 0xFFFFFFFFu;
    uint32_t add = 0;
    uint32_t alphaScale = 255;
};

inline uint32_t ApplyTexelCombine(const TexelCombine& c, uint32_t texel) {
    const uint32_t v = (texel & c.keep) | c.add;
    if (c.alphaScale == 255) return v;
    return (v & 0x00FFFFFFu) | (Mul255(ChannelA(v), c.alphaScale) << 24);
}

// The samples of LerpColumns (with keep and add from combine), their alpha then scaled by
// combine.alphaScale as ApplyTexelCombine does, blended over a run of destination pixels with
// the factors SRCALPHA / INVSRCALPHA in one pass, as pictures shrunk or placed between texel
// centres are drawn. The columns must stay readable as for LerpColumns.
void BlendOverColumns(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                      const TexelCombine& combine, uint32_t* dst, int32_t count,
                      ColumnPlan* plan = nullptr);
void BlendOverColumnsPlain(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                           const TexelCombine& combine, uint32_t* dst, int32_t count);

// The rows of a picture enlarged or shrunk along its rows, as a rectangle of it is drawn. Row r
// reads the texel rows upper[r] and lower[r], blended by weight[r] (the lower one's, 0 .. 255,
// as Lerp256 takes it) into the columns first .. last: those inside the texture, inFirst ..
// inLast, straight from the rows, every other one from the texel column texelOf[x - first] that
// the texture's addressing gives it (a caller making one row may give those another way, see
// MakeRowColumnsWith). fill is or'ed into every texel first (0xFF000000 for a texture without
// alpha).
struct ColumnRows {
    const uint32_t* const* upper = nullptr;
    const uint32_t* const* lower = nullptr;
    const uint32_t* weight = nullptr;
    int64_t first = 0, last = -1, inFirst = 0, inLast = -1;
    const int32_t* texelOf = nullptr;
    uint32_t fill = 0;
};

// Calls edge(x) for each column x of rows that lies outside the texture, in order.
template <typename Edge>
inline void ForEachEdgeColumn(const ColumnRows& rows, Edge edge) {
    const bool inside = rows.inFirst <= rows.inLast;
    const int64_t beforeEnd = inside ? rows.inFirst : rows.last + 1;
    for (int64_t x = rows.first; x < beforeEnd; ++x) edge(x);
    for (int64_t x = inside ? rows.inLast + 1 : rows.last + 1; x <= rows.last; ++x) edge(x);
}

// Row r's columns into columns, which must hold last - first + 17 entries: the texels inside the
// texture blended by lerp (a LerpSpanConstant), each column x outside it from the texel column
// texelOf(x). An edge column is blended from the texture again rather than copied from the
// inside column it stands for: that column, just stored by the vector loop, could not be read
// back before the store is done. Always inlined, so that a vector level's lerp is inlined in
// turn into that level's own loop.
template <typename Lerp, typename TexelOf>
__attribute__((always_inline)) inline void MakeRowColumnsWith(const ColumnRows& c, int32_t r,
                                                              uint32_t* columns, Lerp lerp,
                                                              TexelOf texelOf) {
    const uint32_t* upper = c.upper[r];
    const uint32_t* lower = c.lower[r];
    const uint32_t w = c.weight[r];
    if (c.inFirst <= c.inLast) {
        uint32_t* in = columns + (c.inFirst - c.first);
        const auto length = static_cast<int32_t>(c.inLast - c.inFirst + 1);
        if (w == 0) {  // Lerp256(a, b, 0) is a
            std::memcpy(in, upper + c.inFirst, static_cast<size_t>(length) * 4);
        } else {
            lerp(upper + c.inFirst, lower + c.inFirst, w, in, length);
        }
        // Blending two opaque texels gives alpha 255 and leaves the colour channels as they
        // are, so a texture without alpha gets its alpha afterwards, the same either way.
        if (c.fill != 0) {
            for (int32_t k = 0; k < length; ++k) in[k] |= c.fill;
        }
    }
    ForEachEdgeColumn(c, [&](int64_t x) {
        const int32_t t = texelOf(x);
        columns[x - c.first] = Lerp256(upper[t] | c.fill, lower[t] | c.fill, w);
    });
}

// The texel columns of the columns outside the texture, as rows.texelOf lists them.
inline auto ListedTexelOf(const ColumnRows& rows) {
    return [&rows](int64_t x) { return rows.texelOf[x - rows.first]; };
}

// Each of count rows made into columns as MakeRowColumnsWith makes them, and its samples blended
// over its row of the target as BlendOverColumns blends them (s, step and the first column the
// same for every row): row r over dst + r * pitch. columns is the working row, sized as for
// MakeRowColumnsWith; plan is kept as BlendOverColumns keeps it.
void BlendOverColumnRows(const ColumnRows& rows, int32_t count, int64_t s, int64_t step,
                         const TexelCombine& combine, uint32_t* dst, int64_t pitch, int32_t pixels,
                         uint32_t* columns, ColumnPlan* plan = nullptr);
void BlendOverColumnRowsPlain(const ColumnRows& rows, int32_t count, int64_t s, int64_t step,
                              const TexelCombine& combine, uint32_t* dst, int64_t pitch,
                              int32_t pixels, uint32_t* columns);

// Linear sampling along a row of pixels in any direction, as a turned or shrunk picture reads
// its texture: out[k] = ApplyTexelCombine(combine, SampleLinear(texture, s + k * ds,
// t + k * dt, au, av)).
void SampleLinearSpan(const TextureView& texture, TextureAddress au, TextureAddress av, int64_t s,
                      int64_t t, int64_t ds, int64_t dt, const TexelCombine& combine, uint32_t* out,
                      int32_t count);
void SampleLinearSpanPlain(const TextureView& texture, TextureAddress au, TextureAddress av,
                           int64_t s, int64_t t, int64_t ds, int64_t dt,
                           const TexelCombine& combine, uint32_t* out, int32_t count);

// The same samples blended over a run of destination pixels with the factors SRCALPHA /
// INVSRCALPHA in one pass, as turned pictures are drawn: dst[k] = the over-blend of the
// SampleLinearSpan source of pixel k onto dst[k].
void BlendOverLinearSamples(const TextureView& texture, TextureAddress au, TextureAddress av,
                            int64_t s, int64_t t, int64_t ds, int64_t dt,
                            const TexelCombine& combine, uint32_t* dst, int32_t count);
void BlendOverLinearSamplesPlain(const TextureView& texture, TextureAddress au, TextureAddress av,
                                 int64_t s, int64_t t, int64_t ds, int64_t dt,
                                 const TexelCombine& combine, uint32_t* dst, int32_t count);

// Grey sources added onto scattered pixels, in order: base[offsets[k]] =
// AddGreyOnto(greys[k], base[offsets[k]]). The offsets of one call are all different.
void AddGreyOntoPixels(uint32_t* base, const int32_t* offsets, const uint32_t* greys,
                       int32_t count);
void AddGreyOntoPixelsPlain(uint32_t* base, const int32_t* offsets, const uint32_t* greys,
                            int32_t count);

// A grey line added onto the picture, as rain streaks are, walked along its major axis from its
// first pixel: step k (0 <= k < count) lies at atFirst + k * majorStride + q_k * minorStride,
// where q_k = q + floor((r + k * numeratorStep) / denominator) is its minor coordinate
// (denominator > 0, 0 <= r < denominator, |numeratorStep| <= denominator: the minor coordinate
// moves by at most one a step). The pixel is drawn when minorLo <= q_k <= minorHi, with the grey
// of colour plane value c + k * cStep (16 fractional bits, rounded, held to 0 .. 255) added onto
// it as AddGreyOnto adds. The offsets of drawn pixels fit 32 bits.
struct GreyLine {
    int64_t count = 0;
    int64_t atFirst = 0, majorStride = 1, minorStride = 1;
    int64_t q = 0, r = 0, numeratorStep = 0, denominator = 1;
    int64_t minorLo = 0, minorHi = -1;
    int64_t c = 0, cStep = 0;
};
// Lines one after another, each drawn whole before the next.
void AddGreyAlongLines(uint32_t* pixels, const GreyLine* lines, int32_t count);
void AddGreyAlongLinesPlain(uint32_t* pixels, const GreyLine* lines, int32_t count);

}  // namespace platform::d3d
