// What the rasteriser's files share: the records of a primitive once set up, the helpers their
// loops call, defined inline here so that the loops of every file that calls them can inline
// them, and each file's entry points for the others.
//
// The files, a job each:
// - triangle_setup.cpp: a triangle's snapped corners, edges, pixel bounds and planes, and what
//   the fast path knows of its source colours;
// - texture_sampling.cpp: the source colours of a row of pixels, sampled from a texture, and the
//   texel columns that the rows of an enlarged or shrunk picture blend;
// - span_drawing.cpp: triangles, quads and rectangles drawn span by span, or pixel by pixel on
//   the reference path;
// - line_drawing.cpp: lines;
// - banded_queue.cpp: drawing put off, and done a band of rows at a time by the drawing threads.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/d3d/rasterizer.h"

namespace platform::d3d {

// Vertex positions are snapped to 1/256 pixel before anything else.
constexpr int64_t kSubpixel = 256;
// Coordinates beyond a million pixels are refused: they would overflow the 64-bit edge and
// plane arithmetic, and no picture of the engine needs them.
constexpr double kMaxCoordinate = 1048576.0;
constexpr int kColorFracBits = 16;
// Limits on the fixed-point planes so that c + i * dx + j * dy never overflows for pixel
// indices below 2^14.
constexpr double kMaxPlaneStep = 17592186044416.0;           // 2^44
constexpr double kMaxPlaneConstant = 1152921504606846976.0;  // 2^60

// The remainder's correction is added rather than branched on: a corner's fraction of a pixel
// goes either way at random, so that a branch on it is mispredicted half the time, and every
// triangle and quad is bounded through here.
inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return q - static_cast<int64_t>((a % b != 0) & (a < 0));
}
inline int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}  // b > 0

struct Plane {
    int64_t c = 0, dx = 0, dy = 0;
    int64_t At(int64_t i, int64_t j) const { return c + i * dx + j * dy; }
    bool operator==(const Plane&) const = default;
};

// Rounds half away from zero, for |x| below 2^62 (checked by the callers). Every corner is
// snapped through here: the rounding is added, not branched on, as in FloorDiv.
inline int64_t RoundToInt(double x) {
    const auto t = static_cast<int64_t>(x);  // toward zero
    const double rest = x - static_cast<double>(t);
    return t + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}

inline bool ToFixedPlane(double c, double dx, double dy, int fracBits, Plane* out) {
    double scale = static_cast<double>(int64_t{1} << fracBits);
    double sc = c * scale, sx = dx * scale, sy = dy * scale;
    if (!std::isfinite(sc) || !std::isfinite(sx) || !std::isfinite(sy)) return false;
    if (std::fabs(sx) > kMaxPlaneStep || std::fabs(sy) > kMaxPlaneStep ||
        std::fabs(sc) > kMaxPlaneConstant) {
        return false;
    }
    out->c = RoundToInt(sc);
    out->dx = RoundToInt(sx);
    out->dy = RoundToInt(sy);
    return true;
}

// Whether a position is one the set-ups take (SnapPosition).
inline bool PositionTaken(float f) {
    return std::isfinite(f) && std::fabs(f) <= kMaxCoordinate;
}

inline bool SnapPosition(float f, int64_t* out) {
    if (!PositionTaken(f)) return false;
    *out = RoundToInt(static_cast<double>(f) * kSubpixel);
    return true;
}

inline bool TextureCoordinatesFinite(const TLVertex& v) {
    return std::isfinite(v.u) && std::isfinite(v.v);
}

inline uint32_t Channel16(int64_t v) {
    int64_t c = (v + (int64_t{1} << (kColorFracBits - 1))) >> kColorFracBits;
    return static_cast<uint32_t>(std::clamp<int64_t>(c, 0, 255));
}

inline bool OpUsesTexture(TextureOp op, TextureArg a1, TextureArg a2) {
    switch (op) {
        case TextureOp::Disable:
            return false;
        case TextureOp::SelectArg1:
            return a1 == TextureArg::Texture;
        case TextureOp::Modulate:
            return a1 == TextureArg::Texture || a2 == TextureArg::Texture;
    }
    return false;
}

inline bool StageUsesTexture(const StageState0& s) {
    return OpUsesTexture(s.colorOp, s.colorArg1, s.colorArg2) ||
           OpUsesTexture(s.alphaOp, s.alphaArg1, s.alphaArg2);
}

// What the fast path knows about a primitive's source colours.
enum class SourceKind : uint8_t {
    Generic,     // evaluated pixel by pixel
    Constant,    // one colour for the whole primitive
    TexelRow,    // one texel per pixel, stepping one texel to the right, constant diffuse
    LinearRow,   // linear sampling along a row of constant v, constant diffuse
    TexelPlane,  // sampling in any direction (a turned picture), constant diffuse
};

// How the stage turns a texel into the source colour when the diffuse colour is constant.
enum class CombineKind : uint8_t {
    Generic,               // CombineStage
    Texel,                 // the texel itself
    TexelRgbDiffuseAlpha,  // the texel's colour with the diffuse alpha
    DiffuseRgbTexelAlpha,  // the diffuse colour with the texel's alpha
    TexelRgbScaledAlpha,   // the texel's colour with its alpha times the diffuse alpha
};

// The interpolated values of one primitive, as planes over pixel indices (i, j).
struct Attributes {
    Plane color[4];              // a, r, g, b; kColorFracBits fractional bits
    Plane s, t;                  // u * width and v * height; kTexelFracBits fractional bits
    bool sampleTexture = false;  // a texture is bound and the stage reads it
    TextureFilter filter = TextureFilter::Point;
    SourceKind kind = SourceKind::Generic;
    uint32_t constant = 0;                       // SourceKind::Constant
    uint32_t diffuse = 0;                        // TexelRow, LinearRow
    CombineKind combine = CombineKind::Generic;  // TexelRow, LinearRow, TexelPlane
    bool opaqueSource = false;                   // every source colour has alpha 255

    bool SamePlanes(const Attributes& o) const {
        return std::equal(color, color + 4, o.color) && s == o.s && t == o.t &&
               sampleTexture == o.sampleTexture && filter == o.filter;
    }
};

// The source colour of pixel (i, j), worked out on its own (texture_sampling.cpp).
uint32_t ShadeSource(const Attributes& a, const DrawState& st, int64_t i, int64_t j);

// Magnification or minification, chosen once per primitive from the texel steps.
inline TextureFilter ChooseFilter(const Attributes& a, const StageState0& s) {
    constexpr int64_t kOneTexel = int64_t{1} << kTexelFracBits;
    int64_t step =
        std::max({std::llabs(a.s.dx), std::llabs(a.s.dy), std::llabs(a.t.dx), std::llabs(a.t.dy)});
    return step > kOneTexel ? s.minFilter : s.magFilter;
}

// An edge function over pixel indices: E(i, j) = c + a * i + b * j; inside when E >= 0.
struct Edge {
    int64_t a = 0, b = 0, c = 0;
    int64_t At(int64_t i, int64_t j) const { return c + a * i + b * j; }
};

struct Triangle {
    Edge edge[3];
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // pixel bounds, inclusive, clipped
    Attributes attr;
    bool Empty() const { return x0 > x1 || y0 > y1; }
};

// From triangle_setup.cpp:
SetupResult SetUpTriangle(const TLVertex& v0, const TLVertex& v1, const TLVertex& v2,
                          const Rect& clip, const DrawState& st, Triangle* tri);
bool SurelyTaken(const TLVertex* const v[3], const Rect& clip, const DrawState& st, Rect* box);
bool RectanglePixels(const TLVertex* const v[4], const Rect& clip, Rect* out);

inline uint32_t* Row(const RenderTarget& t, int64_t j) {
    return t.pixels + j * t.pitch;
}

// Walks the covered span of a triangle row by row, from a start row downwards. Each edge
// bounds i by floor(base / |a|) with base = c + b * j (E(i, j) = base + a * i >= 0): an upper
// bound when a < 0, and the lower bound -floor(base / a) = ceil(-base / a) when a > 0. The
// quotient and remainder of base are carried from row to row, so no row divides.
class SpanWalker {
public:
    SpanWalker(const Triangle& t, int64_t firstRow) : t_(t), j_(firstRow) {
        for (int k = 0; k < 3; ++k) {
            const Edge& e = t.edge[k];
            Walk& w = walk_[k];
            w.a = e.a;
            int64_t base = e.c + e.b * firstRow;
            if (e.a == 0) {
                w.base = base;
                w.stepB = e.b;
                continue;
            }
            w.div = e.a < 0 ? -e.a : e.a;
            w.q = FloorDiv(base, w.div);
            w.r = base - w.q * w.div;
            w.stepQ = FloorDiv(e.b, w.div);
            w.stepR = e.b - w.stepQ * w.div;
        }
    }

    // The span of the current row (false when empty); then moves to the next row.
    bool Next(int32_t* lo, int32_t* hi) {
        int64_t l = t_.x0, h = t_.x1;
        bool inside = j_ >= t_.y0 && j_ <= t_.y1;
        for (Walk& w : walk_) {
            if (w.a > 0) {
                l = std::max(l, -w.q);
            } else if (w.a < 0) {
                h = std::min(h, w.q);
            } else {
                inside = inside && w.base >= 0;
                w.base += w.stepB;
                continue;
            }
            w.q += w.stepQ;
            w.r += w.stepR;
            if (w.r >= w.div) {
                w.r -= w.div;
                ++w.q;
            }
        }
        ++j_;
        if (!inside || l > h) return false;
        *lo = static_cast<int32_t>(l);
        *hi = static_cast<int32_t>(h);
        return true;
    }

private:
    struct Walk {
        int64_t a = 0;
        int64_t div = 1, q = 0, r = 0, stepQ = 0, stepR = 0;  // a != 0
        int64_t base = 0, stepB = 0;                          // a == 0
    };
    const Triangle& t_;
    int64_t j_;
    Walk walk_[3];
};

// The mask that makes a source colour from a texel under a constant diffuse colour, for the
// combinations that keep whole channels; false for the others.
inline bool TexelMaskFor(const Attributes& a, const TextureView& tex, TexelMask* mask) {
    mask->fill = tex.opaque ? 0xFF000000u : 0;
    switch (a.combine) {
        case CombineKind::Texel:
            mask->keep = 0xFFFFFFFFu;
            mask->add = 0;
            return true;
        case CombineKind::TexelRgbDiffuseAlpha:
            mask->keep = 0x00FFFFFFu;
            mask->add = a.diffuse & 0xFF000000u;
            return true;
        case CombineKind::DiffuseRgbTexelAlpha:
            mask->keep = 0xFF000000u;
            mask->add = a.diffuse & 0x00FFFFFFu;
            return true;
        case CombineKind::TexelRgbScaledAlpha:
        case CombineKind::Generic:
            break;
    }
    return false;
}

// How the span loops make a source colour from a texel for a combination that takes whole
// channels or scales the alpha; false for the others.
inline bool TexelCombineFor(const Attributes& a, TexelCombine* c) {
    switch (a.combine) {
        case CombineKind::Texel:
            *c = TexelCombine{};
            return true;
        case CombineKind::TexelRgbDiffuseAlpha:
            *c = TexelCombine{0x00FFFFFFu, a.diffuse & 0xFF000000u, 255};
            return true;
        case CombineKind::DiffuseRgbTexelAlpha:
            *c = TexelCombine{0xFF000000u, a.diffuse & 0x00FFFFFFu, 255};
            return true;
        case CombineKind::TexelRgbScaledAlpha:
            *c = TexelCombine{0xFFFFFFFFu, 0, ChannelA(a.diffuse)};
            return true;
        case CombineKind::Generic:
            break;
    }
    return false;
}

// Whether a row that does not read whole texels is linear sampling along a row of constant v:
// a shrunk or enlarged row, or one that steps one texel a pixel between texel centres, as a
// picture placed on whole pixels reads.
inline bool SamplesRowLinearly(const Attributes& a) {
    return a.kind == SourceKind::LinearRow ||
           (a.kind == SourceKind::TexelRow && a.filter == TextureFilter::Linear);
}

// The texel columns a row of constant v reads, first .. last, of which inFirst .. inLast lie
// inside the texture.
struct ColumnRange {
    int64_t first = 0, last = -1, inFirst = 0, inLast = -1;
};

// From texture_sampling.cpp:
const uint32_t* DirectTexels(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                             int32_t n);
const uint32_t* ProduceSource(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                              int32_t n, SpanBuffers& buf, uint32_t* scratch);
bool ColumnsOfRow(const Attributes& a, const TextureView& tex, int64_t sFirst, int32_t n,
                  SpanBuffers& buf, ColumnRange* out);
bool BlendRowsIntoColumns(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                          int32_t n, SpanBuffers& buf, int64_t* xFirstOut);
void BlendColumnRowsOfRectangle(const RenderTarget& target, const DrawState& st,
                                const Attributes& a, const Rect& r, int64_t s, const ColumnRange& c,
                                const TexelCombine& combine, SpanBuffers& scratch);

// From span_drawing.cpp:
void DrawTriangleReference(const RenderTarget& target, const DrawState& st, const Triangle& t);
void ShadeSpan(const RenderTarget& target, const DrawState& st, const Attributes& a, int64_t j,
               int32_t lo, int32_t hi, SpanBuffers& scratch);
void DrawRectangle(const RenderTarget& target, const DrawState& st, const Attributes& attr,
                   const Rect& rectangle, SpanBuffers& scratch);
void DrawQuadFast(const RenderTarget& target, const DrawState& st, const Triangle* a,
                  const Triangle* b, const Rect* rectangle, SpanBuffers& scratch);

inline void DrawTriangleFast(const RenderTarget& target, const DrawState& st, const Triangle& t,
                             SpanBuffers& scratch) {
    SpanWalker walker(t, t.y0);
    for (int64_t j = t.y0; j <= t.y1; ++j) {
        int32_t lo, hi;
        if (walker.Next(&lo, &hi)) ShadeSpan(target, st, t.attr, j, lo, hi, scratch);
    }
}

// The bits in which a colour differs from the grey of its lowest byte: none for a grey, whose
// four bytes are alike.
inline uint32_t BitsOffGrey(uint32_t c) {
    return c ^ (c & 0xFFu) * 0x01010101u;
}

// From line_drawing.cpp:
bool AddsLineColourOnto(const DrawState& st, const RenderTarget& target);

}  // namespace platform::d3d
