#include "platform/d3d/rasterizer_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform::d3d {
namespace {

CombineKind ClassifyCombine(const StageState0& s, uint32_t diffuse) {
    // Whether an operation hands on the texel's channel unchanged, given the diffuse value
    // d of that channel (MODULATE by 255 is exact).
    auto passes = [](TextureOp op, TextureArg a1, TextureArg a2, uint32_t d) {
        if (op == TextureOp::SelectArg1) return a1 == TextureArg::Texture;
        if (op == TextureOp::Modulate) {
            bool t1 = a1 == TextureArg::Texture, t2 = a2 == TextureArg::Texture;
            return t1 != t2 && d == 255;
        }
        return false;
    };
    bool colorPasses = passes(s.colorOp, s.colorArg1, s.colorArg2, ChannelR(diffuse)) &&
                       passes(s.colorOp, s.colorArg1, s.colorArg2, ChannelG(diffuse)) &&
                       passes(s.colorOp, s.colorArg1, s.colorArg2, ChannelB(diffuse));
    bool alphaPasses = passes(s.alphaOp, s.alphaArg1, s.alphaArg2, ChannelA(diffuse));
    if (!colorPasses) {
        bool colorIsDiffuse =
            s.colorOp == TextureOp::Disable ||
            (s.colorOp == TextureOp::SelectArg1 && s.colorArg1 != TextureArg::Texture);
        return colorIsDiffuse && alphaPasses ? CombineKind::DiffuseRgbTexelAlpha
                                             : CombineKind::Generic;
    }
    if (alphaPasses) return CombineKind::Texel;
    bool alphaIsDiffuse = s.alphaOp == TextureOp::Disable || (s.alphaOp == TextureOp::SelectArg1 &&
                                                              s.alphaArg1 != TextureArg::Texture);
    if (alphaIsDiffuse) return CombineKind::TexelRgbDiffuseAlpha;
    // A picture faded by its vertex alpha, as weather and objects drawn translucent are.
    bool alphaScaled = s.alphaOp == TextureOp::Modulate &&
                       (s.alphaArg1 == TextureArg::Texture) != (s.alphaArg2 == TextureArg::Texture);
    return alphaScaled ? CombineKind::TexelRgbScaledAlpha : CombineKind::Generic;
}

// Fills in the choices the fast path makes from the planes alone.
void ClassifySource(const DrawState& st, Attributes* a) {
    bool diffuseConstant = true;
    for (const Plane& p : a->color) diffuseConstant = diffuseConstant && p.dx == 0 && p.dy == 0;
    a->kind = SourceKind::Generic;
    if (!diffuseConstant) return;
    if (!a->sampleTexture) {
        a->kind = SourceKind::Constant;
        a->constant = ShadeSource(*a, st, 0, 0);
        a->opaqueSource = ChannelA(a->constant) == 255;
        return;
    }
    a->diffuse = PackArgb(Channel16(a->color[0].c), Channel16(a->color[1].c),
                          Channel16(a->color[2].c), Channel16(a->color[3].c));
    a->combine = ClassifyCombine(st.stage, a->diffuse);
    a->opaqueSource =
        a->combine == CombineKind::TexelRgbDiffuseAlpha && ChannelA(a->diffuse) == 255;
    if (a->t.dx != 0) {
        a->kind = SourceKind::TexelPlane;
        return;
    }
    if (a->s.dx == (int64_t{1} << kTexelFracBits)) {
        a->kind = SourceKind::TexelRow;
    } else if (a->filter == TextureFilter::Linear) {
        a->kind = SourceKind::LinearRow;
    }
}

// Planes from three vertices at (px, py) in pixels, with twice the signed area area2.
bool PlaneFromTriangle(const double px[3], const double py[3], double area2, const double val[3],
                       int fracBits, Plane* out) {
    if (val[0] == val[1] && val[0] == val[2]) {
        // What the formula below gives for equal values, without its arithmetic.
        return ToFixedPlane(val[0], 0.0, 0.0, fracBits, out);
    }
    double x10 = px[1] - px[0], y10 = py[1] - py[0];
    double x20 = px[2] - px[0], y20 = py[2] - py[0];
    double a10 = val[1] - val[0], a20 = val[2] - val[0];
    double dx = (a10 * y20 - a20 * y10) / area2;
    double dy = (a20 * x10 - a10 * x20) / area2;
    double c = val[0] - dx * px[0] - dy * py[0];
    return ToFixedPlane(c, dx, dy, fracBits, out);
}

bool SetUpAttributes(const TLVertex* const v[3], const double px[3], const double py[3],
                     double area2, const DrawState& st, Attributes* a) {
    for (int ch = 0; ch < 4; ++ch) {
        int shift = 24 - 8 * ch;
        double val[3];
        for (int k = 0; k < 3; ++k) val[k] = static_cast<double>((v[k]->diffuse >> shift) & 0xFF);
        if (!PlaneFromTriangle(px, py, area2, val, kColorFracBits, &a->color[ch])) return false;
    }
    a->sampleTexture = st.texture.pixels != nullptr && StageUsesTexture(st.stage);
    if (a->sampleTexture) {
        double su[3], tv[3];
        for (int k = 0; k < 3; ++k) {
            su[k] = static_cast<double>(v[k]->u) * st.texture.width;
            tv[k] = static_cast<double>(v[k]->v) * st.texture.height;
        }
        if (!PlaneFromTriangle(px, py, area2, su, kTexelFracBits, &a->s) ||
            !PlaneFromTriangle(px, py, area2, tv, kTexelFracBits, &a->t)) {
            return false;
        }
        a->filter = ChooseFilter(*a, st.stage);
    }
    ClassifySource(st, a);
    return true;
}

}  // namespace

SetupResult SetUpTriangle(const TLVertex& v0, const TLVertex& v1, const TLVertex& v2,
                          const Rect& clip, const DrawState& st, Triangle* tri) {
    const TLVertex* v[3] = {&v0, &v1, &v2};
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        if (!SnapPosition(v[k]->x, &X[k]) || !SnapPosition(v[k]->y, &Y[k]) ||
            !TextureCoordinatesFinite(*v[k])) {
            return SetupResult::Refused;
        }
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return SetupResult::Nothing;
    if (area < 0) {  // culling is off: turn the triangle so that its inside is positive
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    for (int k = 0; k < 3; ++k) {
        int a = k, b = (k + 1) % 3;
        int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        Edge& e = tri->edge[k];
        e.a = -dy * kSubpixel;
        e.b = dx * kSubpixel;
        e.c = dy * X[a] - dx * Y[a];
        // Top-left rule: a centre exactly on an edge belongs to the triangle only when the
        // edge is a top edge (horizontal, inside below) or a left edge (inside to its right).
        bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        if (!topLeft) e.c -= 1;
    }
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    int64_t x0 = std::max<int64_t>(CeilDiv(minX, kSubpixel), clip.left);
    int64_t x1 = std::min<int64_t>(FloorDiv(maxX, kSubpixel), clip.right - 1);
    int64_t y0 = std::max<int64_t>(CeilDiv(minY, kSubpixel), clip.top);
    int64_t y1 = std::min<int64_t>(FloorDiv(maxY, kSubpixel), clip.bottom - 1);
    if (x0 > x1 || y0 > y1) return SetupResult::Nothing;
    tri->x0 = static_cast<int32_t>(x0);
    tri->x1 = static_cast<int32_t>(x1);
    tri->y0 = static_cast<int32_t>(y0);
    tri->y1 = static_cast<int32_t>(y1);

    double px[3], py[3];
    for (int k = 0; k < 3; ++k) {
        px[k] = static_cast<double>(X[k]) / kSubpixel;
        py[k] = static_cast<double>(Y[k]) / kSubpixel;
    }
    double area2 = static_cast<double>(area) / (kSubpixel * kSubpixel);
    if (!SetUpAttributes(v, px, py, area2, st, &tri->attr)) return SetupResult::Refused;
    return SetupResult::Draw;
}

// Whether SetUpTriangle surely does not refuse the triangle, told from bounds on its planes
// without working them out: PlaneFromTriangle's steps are at most 2 * spread * extent / area2
// (spread: how far the values lie from the first vertex's; extent: how far the vertices lie
// from the first one), and its constant at most the largest value plus the steps times the
// farthest coordinate, twice. These are held a factor of four inside ToFixedPlane's limits, far
// more than the rounding of the arithmetic can take. *box gets the pixels the triangle's box
// holds (SetUpTriangle's x0 .. x1 by y0 .. y1), empty when it surely lights none. False when it
// may refuse: the caller then sets it up at once, for its answer.
bool SurelyTaken(const TLVertex* const v[3], const Rect& clip, const DrawState& st, Rect* box) {
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        if (!SnapPosition(v[k]->x, &X[k]) || !SnapPosition(v[k]->y, &Y[k]) ||
            !TextureCoordinatesFinite(*v[k])) {
            return false;
        }
    }
    *box = Rect{0, 0, 0, 0};
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    const int64_t x0 =
        std::max<int64_t>(CeilDiv(std::min({X[0], X[1], X[2]}), kSubpixel), clip.left);
    const int64_t x1 =
        std::min<int64_t>(FloorDiv(std::max({X[0], X[1], X[2]}), kSubpixel), clip.right - 1);
    const int64_t y0 =
        std::max<int64_t>(CeilDiv(std::min({Y[0], Y[1], Y[2]}), kSubpixel), clip.top);
    const int64_t y1 =
        std::min<int64_t>(FloorDiv(std::max({Y[0], Y[1], Y[2]}), kSubpixel), clip.bottom - 1);
    // Nothing to draw is found before any plane is made.
    if (area == 0 || x0 > x1 || y0 > y1) return true;
    *box = Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 + 1),
                static_cast<int32_t>(y1 + 1)};

    double extent = 0, farthest = 0;
    for (int k = 0; k < 3; ++k) {
        extent = std::max({extent, std::fabs(double(X[k] - X[0])), std::fabs(double(Y[k] - Y[0]))});
        farthest = std::max({farthest, std::fabs(double(X[k])), std::fabs(double(Y[k]))});
    }
    extent /= kSubpixel;
    farthest /= kSubpixel;
    const double area2 = std::fabs(static_cast<double>(area)) / (kSubpixel * kSubpixel);
    const double stepPerSpread = 2.0 * extent / area2;
    auto fits = [&](const double val[3], int fracBits) {
        const double scale = static_cast<double>(int64_t{1} << fracBits);
        double spread = 0, size = 0;
        for (int k = 0; k < 3; ++k) {
            spread = std::max(spread, std::fabs(val[k] - val[0]));
            size = std::max(size, std::fabs(val[k]));
        }
        const double step = spread * stepPerSpread;
        return step * scale <= kMaxPlaneStep / 4 &&
               (size + 2.0 * step * farthest) * scale <= kMaxPlaneConstant / 4;
    };
    // One colour at every corner (a sprite's) makes planes without steps, whose constants, at
    // most 255, always fit: nothing to bound.
    const bool oneColour = v[0]->diffuse == v[1]->diffuse && v[0]->diffuse == v[2]->diffuse;
    for (int ch = 0; ch < 4 && !oneColour; ++ch) {
        const int shift = 24 - 8 * ch;
        double val[3];
        for (int k = 0; k < 3; ++k) val[k] = static_cast<double>((v[k]->diffuse >> shift) & 0xFF);
        if (!fits(val, kColorFracBits)) return false;
    }
    if (st.texture.pixels == nullptr || !StageUsesTexture(st.stage)) return true;
    double su[3], tv[3];
    for (int k = 0; k < 3; ++k) {
        su[k] = static_cast<double>(v[k]->u) * st.texture.width;
        tv[k] = static_cast<double>(v[k]->v) * st.texture.height;
    }
    return fits(su, kTexelFracBits) && fits(tv, kTexelFracBits);
}

// The pixels of an axis-aligned rectangle quad (corners in strip order), clipped: centres
// from the left and top edges (included) to the right and bottom edges (excluded), exactly
// the pixels its two halves cover together. False when the quad is not such a rectangle.
bool RectanglePixels(const TLVertex* const v[4], const Rect& clip, Rect* out) {
    int64_t X[4], Y[4];
    for (int k = 0; k < 4; ++k) {
        if (!SnapPosition(v[k]->x, &X[k]) || !SnapPosition(v[k]->y, &Y[k])) return false;
    }
    bool rows = Y[0] == Y[1] && Y[2] == Y[3] && X[0] == X[2] && X[1] == X[3];
    if (!rows || X[0] == X[1] || Y[0] == Y[2]) return false;
    int64_t xl = std::min(X[0], X[1]), xr = std::max(X[0], X[1]);
    int64_t yt = std::min(Y[0], Y[2]), yb = std::max(Y[0], Y[2]);
    out->left = static_cast<int32_t>(std::max<int64_t>(CeilDiv(xl, kSubpixel), clip.left));
    out->right = static_cast<int32_t>(std::min<int64_t>(CeilDiv(xr, kSubpixel), clip.right));
    out->top = static_cast<int32_t>(std::max<int64_t>(CeilDiv(yt, kSubpixel), clip.top));
    out->bottom = static_cast<int32_t>(std::min<int64_t>(CeilDiv(yb, kSubpixel), clip.bottom));
    return true;
}

}  // namespace platform::d3d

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
