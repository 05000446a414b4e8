// Inside the span loops: the versions of each loop for one level, as a table of functions.
#pragma once

#include <cstdint>

#include "platform/d3d/span_kernels.h"

namespace platform::d3d::span_levels {

struct KernelSet {
    void (*blendOver)(const uint32_t* src, uint32_t* dst, int32_t count);
    void (*blendOverTexels)(const uint32_t* texels, const TexelMask& mask, uint32_t* dst,
                            int32_t count);
    void (*lerpSpanConstant)(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                             int32_t count);
    void (*lerpColumns)(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                        uint32_t* out, int32_t count, uint32_t keep, uint32_t add,
                        ColumnPlan* plan);
    void (*blendOverColumns)(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                             const TexelCombine& combine, uint32_t* dst, int32_t count,
                             ColumnPlan* plan);
    void (*sampleLinearSpan)(const TextureView& texture, TextureAddress au, TextureAddress av,
                             int64_t s, int64_t t, int64_t ds, int64_t dt,
                             const TexelCombine& combine, uint32_t* out, int32_t count);
    void (*blendOverLinearSamples)(const TextureView& texture, TextureAddress au, TextureAddress av,
                                   int64_t s, int64_t t, int64_t ds, int64_t dt,
                                   const TexelCombine& combine, uint32_t* dst, int32_t count);
    void (*addGreyOntoPixels)(uint32_t* base, const int32_t* offsets, const uint32_t* greys,
                              int32_t count);
    void (*addGreyAlongLines)(uint32_t* pixels, const GreyLine* lines, int32_t count);
    void (*blendOverColumnRows)(const ColumnRows& rows, int32_t count, int64_t s, int64_t step,
                                const TexelCombine& combine, uint32_t* dst, int64_t pitch,
                                int32_t pixels, uint32_t* columns, ColumnPlan* plan);
};

// Column rows made and blended a row at a time through a level's own loops, as the levels
// without a loop of their own for whole rectangles do.
template <auto kLerpSpanConstant, auto kBlendOverColumns>
void BlendOverColumnRowsEach(const ColumnRows& rows, int32_t count, int64_t s, int64_t step,
                             const TexelCombine& combine, uint32_t* dst, int64_t pitch,
                             int32_t pixels, uint32_t* columns, ColumnPlan* plan) {
    for (int32_t r = 0; r < count; ++r) {
        MakeRowColumnsWith(rows, r, columns, kLerpSpanConstant, ListedTexelOf(rows));
        kBlendOverColumns(columns, s, step, rows.first, combine, dst + r * pitch, pixels, plan);
    }
}

// The plain loop of grey sources added onto scattered pixels, which the levels without a
// scatter use.
void AddGreyOntoPixelsPlainLoop(uint32_t* base, const int32_t* offsets, const uint32_t* greys,
                                int32_t count);

// Grey lines walked a pixel at a time, their pixels found a run at a time and added onto with
// the plain loop, which the levels without a scatter use and the AVX-512 one hands the lines
// too long for its 32-bit lanes to.
void AddGreyAlongLinesPlainLoop(uint32_t* pixels, const GreyLine* lines, int32_t count);

// The plain loop of linear sampling in any direction, which the narrower levels use as well
// and the wider ones hand the pixels near the texture's edges to.
void SampleLinearSpanPlainLoop(const TextureView& texture, TextureAddress au, TextureAddress av,
                               int64_t s, int64_t t, int64_t ds, int64_t dt,
                               const TexelCombine& combine, uint32_t* out, int32_t count);

// Linear samples blended over the target a run at a time: the plain loop samples a run into
// a short row and blendOver blends it, as the levels without a sampling loop of their own do.
void BlendOverLinearSamplesInRuns(const TextureView& texture, TextureAddress au, TextureAddress av,
                                  int64_t s, int64_t t, int64_t ds, int64_t dt,
                                  const TexelCombine& combine, uint32_t* dst, int32_t count,
                                  void (*blendOver)(const uint32_t* src, uint32_t* dst,
                                                    int32_t count));

// Column samples blended over the target a run at a time: lerpColumns samples a run into a short
// row, whose alpha the plain loop then scales as the combination asks, and blendOver blends it.
void BlendOverColumnsInRuns(const uint32_t* columns, int64_t s, int64_t step, int64_t first,
                            const TexelCombine& combine, uint32_t* dst, int32_t count,
                            void (*lerpColumns)(const uint32_t* columns, int64_t s, int64_t step,
                                                int64_t first, uint32_t* out, int32_t count,
                                                uint32_t keep, uint32_t add, ColumnPlan* plan),
                            void (*blendOver)(const uint32_t* src, uint32_t* dst, int32_t count));

// The four channels of argb each in a 16-bit field of a 64-bit value, blue lowest: a pixel as
// the vector loops hold it once its bytes are spread to 16-bit channels.
inline uint64_t SpreadChannels(uint32_t argb) {
    return uint64_t{argb & 0xFFu} | uint64_t{(argb >> 8) & 0xFFu} << 16 |
           uint64_t{(argb >> 16) & 0xFFu} << 32 | uint64_t{argb >> 24} << 48;
}

// The plan of a row at s, step and first, count pixels long, in groups of group pixels: *plan
// when it is that row's already, else made afresh by build, into *plan or, when the caller keeps
// no plan, into local.
inline ColumnPlan& PlanOfRow(ColumnPlan* plan, ColumnPlan& local, int64_t s, int64_t step,
                             int64_t first, int32_t count, int32_t group,
                             void (*build)(int64_t s, int64_t step, int64_t first, int32_t count,
                                           ColumnPlan* plan)) {
    ColumnPlan& p = plan != nullptr ? *plan : local;
    if (p.s != s || p.step != step || p.first != first || p.count != count || p.group != group)
        build(s, step, first, count, &p);
    return p;
}

extern const KernelSet kPlain;
#if defined(__x86_64__)
extern const KernelSet kSse2;
extern const KernelSet kAvx2;    // in span_kernels_avx2.cpp, built for AVX2 only there
extern const KernelSet kAvx512;  // in span_kernels_avx512.cpp, built for AVX-512 only there

// The SSE2 loops, which the wider ones hand their last few pixels to.
void BlendOverSse2(const uint32_t* src, uint32_t* dst, int32_t count);
void BlendOverTexelsSse2(const uint32_t* texels, const TexelMask& mask, uint32_t* dst,
                         int32_t count);
void LerpSpanConstantSse2(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out,
                          int32_t count);
void LerpColumnsSse2(const uint32_t* columns, int64_t s, int64_t step, int64_t first, uint32_t* out,
                     int32_t count, uint32_t keep, uint32_t add, ColumnPlan* plan = nullptr);
#endif

}  // namespace platform::d3d::span_levels
