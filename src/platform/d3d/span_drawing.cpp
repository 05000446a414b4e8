// Triangles, quads and rectangles drawn into the target: span by span on the fast path, each
// span's source colours made (texture_sampling.cpp) and blended in the span loops, rectangles
// of pictures drawn 1:1 or scaled row by row; pixel by pixel on the reference path.
#include "platform/d3d/rasterizer_parts.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform::d3d {

void DrawTriangleReference(const RenderTarget& target, const DrawState& st, const Triangle& t) {
    for (int64_t j = t.y0; j <= t.y1; ++j) {
        uint32_t* row = Row(target, j);
        for (int64_t i = t.x0; i <= t.x1; ++i) {
            if (t.edge[0].At(i, j) < 0 || t.edge[1].At(i, j) < 0 || t.edge[2].At(i, j) < 0) {
                continue;
            }
            row[i] = BlendPixel(st.blend, ShadeSource(t.attr, st, i, j), row[i]);
        }
    }
}

namespace {

// Blends that give the source itself wherever the source alpha is 255.
bool CopiesOpaqueSource(const BlendState& b) {
    return !b.enabled || (b.src == BlendFactor::SrcAlpha && b.dst == BlendFactor::InvSrcAlpha) ||
           (b.src == BlendFactor::One && b.dst == BlendFactor::Zero);
}

bool IsOverBlend(const BlendState& b) {
    return b.enabled && b.src == BlendFactor::SrcAlpha && b.dst == BlendFactor::InvSrcAlpha;
}

void BlendSpan(const BlendState& b, const uint32_t* src, uint32_t* dst, int32_t n) {
    if (!b.enabled) {
        std::memmove(dst, src, static_cast<size_t>(n) * 4);
    } else if (IsOverBlend(b)) {
        BlendOverSpan(src, dst, n);
    } else {
        for (int32_t k = 0; k < n; ++k) dst[k] = BlendPixel(b, src[k], dst[k]);
    }
}

}  // namespace

void ShadeSpan(const RenderTarget& target, const DrawState& st, const Attributes& a, int64_t j,
               int32_t lo, int32_t hi, SpanBuffers& scratch) {
    int32_t n = hi - lo + 1;
    uint32_t* dst = Row(target, j) + lo;
    if (a.opaqueSource && CopiesOpaqueSource(st.blend)) {
        // Every source pixel is opaque and the blend keeps it as it is: write it in place.
        const uint32_t* src = ProduceSource(a, st, j, lo, n, scratch, dst);
        if (src != dst) std::memcpy(dst, src, static_cast<size_t>(n) * 4);
        return;
    }
    if (IsOverBlend(st.blend)) {
        // Images and glyphs drawn 1:1: the texels are combined and blended in one pass.
        const uint32_t* texels = DirectTexels(a, st, j, lo, n);
        TexelMask mask;
        if (texels != nullptr && TexelMaskFor(a, st.texture, &mask)) {
            BlendOverTexels(texels, mask, dst, n);
            return;
        }
        // Turned pictures, as petals are, and rows read between texel centres, as flakes are:
        // sampled and blended in one pass as well.
        TexelCombine combine;
        if (a.kind == SourceKind::TexelPlane && a.filter == TextureFilter::Linear &&
            TexelCombineFor(a, &combine)) {
            BlendOverLinearSamples(st.texture, st.stage.addressU, st.stage.addressV, a.s.At(lo, j),
                                   a.t.At(lo, j), a.s.dx, a.t.dx, combine, dst, n);
            return;
        }
        int64_t xFirst = 0;
        if (texels == nullptr && SamplesRowLinearly(a) && TexelCombineFor(a, &combine)) {
            if (BlendRowsIntoColumns(a, st, j, lo, n, scratch, &xFirst)) {
                BlendOverColumns(scratch.columns.data(), a.s.At(lo, j), a.s.dx, xFirst, combine,
                                 dst, n, &scratch.columnPlan);
            } else {
                // Shrunk too far for its columns to be blended first: sampled pixel by pixel, as
                // a turned picture is.
                BlendOverLinearSamples(st.texture, st.stage.addressU, st.stage.addressV,
                                       a.s.At(lo, j), a.t.At(lo, j), a.s.dx, a.t.dx, combine, dst,
                                       n);
            }
            return;
        }
    }
    if (scratch.source.size() < static_cast<size_t>(n)) scratch.source.resize(n);
    const uint32_t* src = ProduceSource(a, st, j, lo, n, scratch, scratch.source.data());
    BlendSpan(st.blend, src, dst, n);
}

namespace {

// A rectangle whose rows each read whole texels of one texture row, the next row reading the
// next texture row, blended over the target: images and glyphs drawn 1:1. Each row is what
// ShadeSpan does with it; only the search for its texels is done once. False when the
// rectangle is not such a copy.
bool BlendTexelRectangle(const RenderTarget& target, const DrawState& st, const Attributes& a,
                         const Rect& r) {
    constexpr int64_t kOneTexel = int64_t{1} << kTexelFracBits;
    if (!IsOverBlend(st.blend) || (a.opaqueSource && CopiesOpaqueSource(st.blend))) return false;
    if (a.kind != SourceKind::TexelRow || a.s.dy != 0 || a.t.dy != kOneTexel) return false;
    TexelMask mask;
    if (!TexelMaskFor(a, st.texture, &mask)) return false;
    const int32_t n = r.right - r.left;
    const int32_t rows = r.bottom - r.top;
    if (n <= 0 || rows <= 0) return true;
    // The texel row moves by exactly one per pixel row, so when the first and the last row
    // read whole texels inside the texture, every row between does.
    const uint32_t* first = DirectTexels(a, st, r.top, r.left, n);
    if (first == nullptr || DirectTexels(a, st, r.bottom - 1, r.left, n) == nullptr) return false;
    // The texels come from far caches or memory while the target's rows are near: each row
    // asks for the texels of the row two ahead, so that their reads overlap the blending.
    for (int32_t row = 0; row < rows; ++row) {
        if (row + 2 < rows) {
            const char* next =
                reinterpret_cast<const char*>(first + int64_t{row + 2} * st.texture.pitch);
            for (int32_t b = 0; b < n * 4; b += 64) __builtin_prefetch(next + b, 0, 3);
        }
        BlendOverTexels(first + int64_t{row} * st.texture.pitch, mask,
                        Row(target, r.top + row) + r.left, n);
    }
    return true;
}

// A rectangle whose rows sample a row of constant v linearly (a picture enlarged or shrunk
// without turning, as particle sprites and scaled pictures are), blended over the target. Each
// row is what ShadeSpan does with it; what every row shares (the texel columns its pixels read,
// and where among them they read) is worked out once. False when the rectangle is not such a
// picture.
bool BlendLinearRectangle(const RenderTarget& target, const DrawState& st, const Attributes& a,
                          const Rect& r, SpanBuffers& scratch) {
    if (a.kind != SourceKind::LinearRow || a.s.dy != 0 || !IsOverBlend(st.blend) ||
        (a.opaqueSource && CopiesOpaqueSource(st.blend))) {
        return false;
    }
    TexelCombine combine;
    if (!TexelCombineFor(a, &combine)) return false;
    const int32_t n = r.right - r.left;
    if (n <= 0 || r.top >= r.bottom) return true;
    const int64_t s = a.s.At(r.left, r.top);  // every row's, as s does not change down
    ColumnRange c;
    if (!ColumnsOfRow(a, st.texture, s, n, scratch, &c)) return false;
    BlendColumnRowsOfRectangle(target, st, a, r, s, c, combine, scratch);
    return true;
}

}  // namespace

// The pixels of a quad that is a rectangle, both halves with the same planes (attr).
void DrawRectangle(const RenderTarget& target, const DrawState& st, const Attributes& attr,
                   const Rect& rectangle, SpanBuffers& scratch) {
    if (BlendTexelRectangle(target, st, attr, rectangle)) return;
    if (BlendLinearRectangle(target, st, attr, rectangle, scratch)) return;
    for (int64_t j = rectangle.top; j < rectangle.bottom; ++j) {
        if (rectangle.left < rectangle.right) {
            ShadeSpan(target, st, attr, j, rectangle.left, rectangle.right - 1, scratch);
        }
    }
}

// Both halves of a quad row by row. Each pixel still sees the first half before the second,
// so the result is that of drawing the halves one after the other; when the halves share
// their planes and their spans touch, one span covers both.
void DrawQuadFast(const RenderTarget& target, const DrawState& st, const Triangle* a,
                  const Triangle* b, const Rect* rectangle, SpanBuffers& scratch) {
    if (rectangle && a && b && a->attr.SamePlanes(b->attr)) {
        DrawRectangle(target, st, a->attr, *rectangle, scratch);
        return;
    }
    int32_t y0 = std::min(a ? a->y0 : INT32_MAX, b ? b->y0 : INT32_MAX);
    int32_t y1 = std::max(a ? a->y1 : INT32_MIN, b ? b->y1 : INT32_MIN);
    bool samePlanes = a && b && a->attr.SamePlanes(b->attr);
    std::optional<SpanWalker> walkA, walkB;
    if (a) walkA.emplace(*a, y0);
    if (b) walkB.emplace(*b, y0);
    for (int64_t j = y0; j <= y1; ++j) {
        int32_t alo = 0, ahi = -1, blo = 0, bhi = -1;
        bool hasA = a && walkA->Next(&alo, &ahi);
        bool hasB = b && walkB->Next(&blo, &bhi);
        if (hasA && hasB && samePlanes && (ahi + 1 == blo || bhi + 1 == alo)) {
            ShadeSpan(target, st, a->attr, j, std::min(alo, blo), std::max(ahi, bhi), scratch);
            continue;
        }
        if (hasA) ShadeSpan(target, st, a->attr, j, alo, ahi, scratch);
        if (hasB) ShadeSpan(target, st, b->attr, j, blo, bhi, scratch);
    }
}

bool Rasterizer::DrawTriangle(const RenderTarget& target, const Rect& clip, const DrawState& state,
                              const TLVertex& v0, const TLVertex& v1, const TLVertex& v2,
                              RasterPath path) {
    Triangle t;
    SetupResult r = SetUpTriangle(v0, v1, v2, clip, state, &t);
    if (r != SetupResult::Draw) return r != SetupResult::Refused;
    if (path == RasterPath::Reference) {
        DrawTriangleReference(target, state, t);
    } else {
        DrawTriangleFast(target, state, t, scratch_);
    }
    return true;
}

bool Rasterizer::DrawQuad(const RenderTarget& target, const Rect& clip, const DrawState& state,
                          const TLVertex& v0, const TLVertex& v1, const TLVertex& v2,
                          const TLVertex& v3, RasterPath path) {
    if (path == RasterPath::Reference) {
        bool first = DrawTriangle(target, clip, state, v0, v1, v2, path);
        bool second = DrawTriangle(target, clip, state, v2, v1, v3, path);
        return first && second;
    }
    Triangle a, b;
    SetupResult ra = SetUpTriangle(v0, v1, v2, clip, state, &a);
    SetupResult rb = SetUpTriangle(v2, v1, v3, clip, state, &b);
    const TLVertex* corners[4] = {&v0, &v1, &v2, &v3};
    Rect rectangle;
    bool isRectangle = RectanglePixels(corners, clip, &rectangle);
    DrawQuadFast(target, state, ra == SetupResult::Draw ? &a : nullptr,
                 rb == SetupResult::Draw ? &b : nullptr, isRectangle ? &rectangle : nullptr,
                 scratch_);
    return ra != SetupResult::Refused && rb != SetupResult::Refused;
}

}  // namespace platform::d3d
