#include "platform/d3d/rasterizer_parts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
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

uint32_t ShadeSource(const Attributes& a, const DrawState& st, int64_t i, int64_t j) {
    uint32_t diffuse = PackArgb(Channel16(a.color[0].At(i, j)), Channel16(a.color[1].At(i, j)),
                                Channel16(a.color[2].At(i, j)), Channel16(a.color[3].At(i, j)));
    uint32_t texel = 0xFFFFFFFFu;
    if (a.sampleTexture) {
        const StageState0& s = st.stage;
        texel = a.filter == TextureFilter::Point
                    ? SamplePoint(st.texture, a.s.At(i, j), a.t.At(i, j), s.addressU, s.addressV)
                    : SampleLinear(st.texture, a.s.At(i, j), a.t.At(i, j), s.addressU, s.addressV);
    }
    return CombineStage(st.stage, diffuse, texel);
}

namespace {

uint32_t CombineConstantDiffuse(CombineKind kind, const StageState0& st, uint32_t diffuse,
                                uint32_t texel) {
    switch (kind) {
        case CombineKind::Texel:
            return texel;
        case CombineKind::TexelRgbDiffuseAlpha:
            return (texel & 0x00FFFFFFu) | (diffuse & 0xFF000000u);
        case CombineKind::DiffuseRgbTexelAlpha:
            return (diffuse & 0x00FFFFFFu) | (texel & 0xFF000000u);
        case CombineKind::TexelRgbScaledAlpha:
            return (texel & 0x00FFFFFFu) | (Mul255(ChannelA(texel), ChannelA(diffuse)) << 24);
        case CombineKind::Generic:
            break;
    }
    return CombineStage(st, diffuse, texel);
}

// SampleLinear, with the four texels read straight from the texture when they all lie inside
// it (where clamping and wrapping change nothing).
inline uint32_t SampleLinearFast(const TextureView& tex, int64_t s, int64_t t, TextureAddress au,
                                 TextureAddress av) {
    const int64_t ps = LinearPosition(s), pt = LinearPosition(t);
    const int64_t ix = ps >> 8, iy = pt >> 8;
    if (ix >= 0 && iy >= 0 && ix + 1 < tex.width && iy + 1 < tex.height) {
        const uint32_t* p = tex.pixels + iy * tex.pitch + ix;
        const uint32_t fill = tex.opaque ? 0xFF000000u : 0;
        return Bilinear(p[0] | fill, p[1] | fill, p[tex.pitch] | fill, p[tex.pitch + 1] | fill,
                        static_cast<uint32_t>(ps & 255), static_cast<uint32_t>(pt & 255));
    }
    return SampleLinear(tex, s, t, au, av);
}

// The source colours of a turned picture along pixels lo..lo+n-1 of row j: the texture
// position moves by the planes' fixed steps from pixel to pixel, and each texel is combined
// with the one diffuse colour.
template <CombineKind kCombine, TextureFilter kFilter>
void SampleTexelPlaneAs(const Attributes& a, const DrawState& st, int64_t j, int32_t lo, int32_t n,
                        uint32_t* out) {
    const TextureView& tex = st.texture;
    const StageState0& ss = st.stage;
    int64_t s = a.s.At(lo, j), t = a.t.At(lo, j);
    const int64_t ds = a.s.dx, dt = a.t.dx;
    for (int32_t k = 0; k < n; ++k, s += ds, t += dt) {
        const uint32_t texel = kFilter == TextureFilter::Point
                                   ? SamplePoint(tex, s, t, ss.addressU, ss.addressV)
                                   : SampleLinearFast(tex, s, t, ss.addressU, ss.addressV);
        out[k] = CombineConstantDiffuse(kCombine, ss, a.diffuse, texel);
    }
}

void SampleTexelPlane(const Attributes& a, const DrawState& st, int64_t j, int32_t lo, int32_t n,
                      uint32_t* out) {
    const bool linear = a.filter == TextureFilter::Linear;
    TexelCombine combine;
    if (linear && TexelCombineFor(a, &combine)) {
        SampleLinearSpan(st.texture, st.stage.addressU, st.stage.addressV, a.s.At(lo, j),
                         a.t.At(lo, j), a.s.dx, a.t.dx, combine, out, n);
        return;
    }
    switch (a.combine) {
        case CombineKind::Texel:
            return linear ? SampleTexelPlaneAs<CombineKind::Texel, TextureFilter::Linear>(
                                a, st, j, lo, n, out)
                          : SampleTexelPlaneAs<CombineKind::Texel, TextureFilter::Point>(
                                a, st, j, lo, n, out);
        case CombineKind::TexelRgbScaledAlpha:
            return linear
                       ? SampleTexelPlaneAs<CombineKind::TexelRgbScaledAlpha,
                                            TextureFilter::Linear>(a, st, j, lo, n, out)
                       : SampleTexelPlaneAs<CombineKind::TexelRgbScaledAlpha, TextureFilter::Point>(
                             a, st, j, lo, n, out);
        default:
            return linear ? SampleTexelPlaneAs<CombineKind::Generic, TextureFilter::Linear>(
                                a, st, j, lo, n, out)
                          : SampleTexelPlaneAs<CombineKind::Generic, TextureFilter::Point>(
                                a, st, j, lo, n, out);
    }
}

}  // namespace

// For a texel row that reads one whole texel per pixel, all inside the texture: the texels
// of pixels lo..lo+n-1 of row j. Null otherwise.
const uint32_t* DirectTexels(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                             int32_t n) {
    if (a.kind != SourceKind::TexelRow) return nullptr;
    int64_t s = a.s.At(lo, j), t = a.t.At(lo, j);
    int64_t x, y;
    if (a.filter == TextureFilter::Point) {
        x = s >> kTexelFracBits;
        y = t >> kTexelFracBits;
    } else {
        // Linear sampling that lands exactly on texel centres reads one texel.
        int64_t ps = LinearPosition(s), pt = LinearPosition(t);
        if ((ps & 255) != 0 || (pt & 255) != 0) return nullptr;
        x = ps >> 8;
        y = pt >> 8;
    }
    const TextureView& tex = st.texture;
    if (y < 0 || y >= tex.height || x < 0 || x + n > tex.width) return nullptr;
    return tex.pixels + y * tex.pitch + x;
}

namespace {

// The source colours of pixels lo..lo+n-1 of row j: either a pointer straight into the
// texture, or scratch filled in.
const uint32_t* LinearRowSource(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                                int32_t n, SpanBuffers& buf, uint32_t* out);

}  // namespace

const uint32_t* ProduceSource(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                              int32_t n, SpanBuffers& buf, uint32_t* scratch) {
    if (a.kind == SourceKind::Constant) {
        std::fill(scratch, scratch + n, a.constant);
        return scratch;
    }
    if (const uint32_t* texels = DirectTexels(a, st, j, lo, n)) {
        const TextureView& tex = st.texture;
        if (a.combine == CombineKind::Texel && !tex.opaque) return texels;
        TexelMask mask;
        if (TexelMaskFor(a, tex, &mask)) {
            for (int32_t k = 0; k < n; ++k) scratch[k] = ApplyTexelMask(mask, texels[k]);
            return scratch;
        }
        uint32_t fill = tex.opaque ? 0xFF000000u : 0;
        for (int32_t k = 0; k < n; ++k) {
            scratch[k] = CombineConstantDiffuse(a.combine, st.stage, a.diffuse, texels[k] | fill);
        }
        return scratch;
    }
    if (SamplesRowLinearly(a)) {
        if (const uint32_t* src = LinearRowSource(a, st, j, lo, n, buf, scratch)) return src;
    }
    // A shrunk row reads too many columns for them to be blended first: it is sampled pixel by
    // pixel, as a turned picture is; so is a row that reads outside the texture by points.
    if (a.kind == SourceKind::TexelPlane || a.kind == SourceKind::LinearRow ||
        a.kind == SourceKind::TexelRow) {
        SampleTexelPlane(a, st, j, lo, n, scratch);
        return scratch;
    }
    for (int32_t k = 0; k < n; ++k) scratch[k] = ShadeSource(a, st, lo + k, j);
    return scratch;
}

// The columns pixels lo..lo+n-1 of a row read from sFirst on; false when they reach over too
// many texels for blending the columns first to pay (strong minification), and the pixels are
// to be sampled one by one. Makes room for the columns in buf.
bool ColumnsOfRow(const Attributes& a, const TextureView& tex, int64_t sFirst, int32_t n,
                  SpanBuffers& buf, ColumnRange* out) {
    const int64_t sLast = sFirst + (n - 1) * a.s.dx;
    ColumnRange& c = *out;
    c.first = std::min(LinearPosition(sFirst), LinearPosition(sLast)) >> 8;
    c.last = (std::max(LinearPosition(sFirst), LinearPosition(sLast)) >> 8) + 1;
    const int64_t columns = c.last - c.first + 1;
    if (columns > 2 * int64_t{n} + 8) return false;
    c.inFirst = std::max<int64_t>(c.first, 0);
    c.inLast = std::min<int64_t>(c.last, tex.width - 1);
    // The column loops may read sixteen columns past the last one they use.
    const auto count = static_cast<size_t>(columns);
    if (buf.columns.size() < count + 16) buf.columns.resize(count + 16);
    return true;
}

namespace {

// Linear sampling along a row whose v is constant: the two texel rows are blended once per
// texel column, then each pixel blends its two columns. This is SampleLinear's arithmetic
// (rows first, then columns) in another order of work. The texel rows at position t, and the
// weight of the lower one.
void TexelRowsAt(const TextureView& tex, const StageState0& ss, int64_t t, const uint32_t** upper,
                 const uint32_t** lower, uint32_t* weight) {
    const int64_t pt = LinearPosition(t);
    *weight = static_cast<uint32_t>(pt & 255);
    *upper = tex.pixels + int64_t{AddressTexel(pt >> 8, tex.height, ss.addressV)} * tex.pitch;
    *lower = tex.pixels + int64_t{AddressTexel((pt >> 8) + 1, tex.height, ss.addressV)} * tex.pitch;
}

// The columns c of rows of the texture; the rows and the edge columns' texels are left to the
// caller.
ColumnRows RowsOfColumns(const TextureView& tex, const ColumnRange& c) {
    ColumnRows rows;
    rows.first = c.first;
    rows.last = c.last;
    rows.inFirst = c.inFirst;
    rows.inLast = c.inLast;
    rows.fill = tex.opaque ? 0xFF000000u : 0;
    return rows;
}

// The columns c of rows of the texture, each column outside it (a clamped or wrapped edge) given
// its texel column in buf.
ColumnRows ColumnRowsOf(const TextureView& tex, const StageState0& ss, const ColumnRange& c,
                        SpanBuffers& buf) {
    ColumnRows rows = RowsOfColumns(tex, c);
    const auto count = static_cast<size_t>(c.last - c.first + 1);
    if (buf.texelOf.size() < count) buf.texelOf.resize(count);
    ForEachEdgeColumn(rows, [&](int64_t x) {
        buf.texelOf[static_cast<size_t>(x - c.first)] = AddressTexel(x, tex.width, ss.addressU);
    });
    rows.texelOf = buf.texelOf.data();
    return rows;
}

// Makes the columns c of the texel rows at position t in buf.columns, the first being texel
// column c.first.
void BlendRowsOfColumns(const TextureView& tex, const StageState0& ss, const ColumnRange& c,
                        int64_t t, SpanBuffers& buf) {
    const uint32_t *upper, *lower;
    uint32_t weight;
    TexelRowsAt(tex, ss, t, &upper, &lower, &weight);
    ColumnRows rows = RowsOfColumns(tex, c);
    rows.upper = &upper;
    rows.lower = &lower;
    rows.weight = &weight;
    // One row: its few edge columns addressed as they come.
    MakeRowColumnsWith(rows, 0, buf.columns.data(), LerpSpanConstant,
                       [&](int64_t x) { return AddressTexel(x, tex.width, ss.addressU); });
}

}  // namespace

// The columns of pixels lo..lo+n-1 of row j (ColumnsOfRow, then BlendRowsOfColumns), the first
// being texel column *xFirstOut. False, with nothing made, when ColumnsOfRow finds too many.
bool BlendRowsIntoColumns(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                          int32_t n, SpanBuffers& buf, int64_t* xFirstOut) {
    ColumnRange c;
    if (!ColumnsOfRow(a, st.texture, a.s.At(lo, j), n, buf, &c)) return false;
    *xFirstOut = c.first;
    BlendRowsOfColumns(st.texture, st.stage, c, a.t.At(lo, j), buf);
    return true;
}

namespace {

const uint32_t* LinearRowSource(const Attributes& a, const DrawState& st, int64_t j, int32_t lo,
                                int32_t n, SpanBuffers& buf, uint32_t* out) {
    int64_t xFirst = 0;
    if (!BlendRowsIntoColumns(a, st, j, lo, n, buf, &xFirst)) return nullptr;
    const TextureView& tex = st.texture;
    const StageState0& ss = st.stage;
    const int64_t sFirst = a.s.At(lo, j);
    const uint32_t* col = buf.columns.data();
    // The stage's combination folds into the column loop when it keeps whole channels.
    TexelMask mask;
    if (TexelMaskFor(a, tex, &mask)) {
        LerpColumns(col, sFirst, a.s.dx, xFirst, out, n, mask.keep, mask.add, &buf.columnPlan);
        return out;
    }
    LerpColumns(col, sFirst, a.s.dx, xFirst, out, n, 0xFFFFFFFFu, 0, &buf.columnPlan);
    for (int32_t k = 0; k < n; ++k)
        out[k] = CombineConstantDiffuse(a.combine, ss, a.diffuse, out[k]);
    return out;
}

}  // namespace

// The rows of rectangle r, reading columns c from s on, each made and blended as
// BlendOverColumnRows does, the texel rows of a run of them found before the run is drawn. Kept
// out of line: inlined, it made the checks every rectangle passes, and the 1:1 pictures' path
// beside them, slower.
__attribute__((noinline)) void BlendColumnRowsOfRectangle(
    const RenderTarget& target, const DrawState& st, const Attributes& a, const Rect& r, int64_t s,
    const ColumnRange& c, const TexelCombine& combine, SpanBuffers& scratch) {
    ColumnRows rows = ColumnRowsOf(st.texture, st.stage, c, scratch);
    constexpr int32_t kRun = 16;
    const uint32_t* upper[kRun];
    const uint32_t* lower[kRun];
    uint32_t weight[kRun];
    rows.upper = upper;
    rows.lower = lower;
    rows.weight = weight;
    const int32_t n = r.right - r.left;
    for (int32_t j = r.top; j < r.bottom; j += kRun) {
        const int32_t count = std::min(kRun, r.bottom - j);
        for (int32_t k = 0; k < count; ++k) {
            TexelRowsAt(st.texture, st.stage, a.t.At(r.left, j + k), &upper[k], &lower[k],
                        &weight[k]);
        }
        BlendOverColumnRows(rows, count, s, a.s.dx, combine, Row(target, j) + r.left, target.pitch,
                            n, scratch.columns.data(), &scratch.columnPlan);
    }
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

namespace platform::d3d {
namespace {

bool SameStage(const StageState0& a, const StageState0& b) {
    return a.colorOp == b.colorOp && a.colorArg1 == b.colorArg1 && a.colorArg2 == b.colorArg2 &&
           a.alphaOp == b.alphaOp && a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 &&
           a.magFilter == b.magFilter && a.minFilter == b.minFilter && a.addressU == b.addressU &&
           a.addressV == b.addressV;
}

bool SameDrawState(const DrawState& a, const DrawState& b) {
    const TextureView &ta = a.texture, &tb = b.texture;
    return SameStage(a.stage, b.stage) && a.blend.enabled == b.blend.enabled &&
           a.blend.src == b.blend.src && a.blend.dst == b.blend.dst && ta.pixels == tb.pixels &&
           ta.pitch == tb.pitch && ta.width == tb.width && ta.height == tb.height &&
           ta.opaque == tb.opaque;
}

// What setting up and starting a triangle or quad costs, counted in pixels written (a line
// half as much).
constexpr int64_t kStartWork = 64;

int64_t Area(const Rect& r) {
    return r.left < r.right && r.top < r.bottom ? int64_t{r.right - r.left} * (r.bottom - r.top)
                                                : 0;
}

// The box around two boxes; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b) {
    if (Area(a) == 0) return b;
    if (Area(b) == 0) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// A triangle narrowed to rows [top, bottom); null when none of its rows is left. Its planes and
// edges stay as they are, so each remaining pixel gets the very values it gets unclipped.
const Triangle* RowsOf(const Triangle& t, int32_t top, int32_t bottom, Triangle* narrowed) {
    *narrowed = t;
    narrowed->y0 = std::max(t.y0, top);
    narrowed->y1 = std::min(t.y1, bottom - 1);
    return narrowed->Empty() ? nullptr : narrowed;
}

}  // namespace

void FillRect(const RenderTarget& target, const Rect& rect, uint32_t argb) {
    const bool bytesAlike = argb == (argb & 0xFFu) * 0x01010101u;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = Row(target, y);
        if (bytesAlike) {
            std::memset(row + rect.left, static_cast<int>(argb & 0xFFu),
                        static_cast<size_t>(rect.right - rect.left) * 4);
        } else {
            std::fill(row + rect.left, row + rect.right, argb);
        }
    }
}

// What drawing a queued triangle or quad needs: its halves (b: a quad's second) and which of
// them draw, and whether rect holds the pixels of a quad that is a rectangle, its halves of
// the same planes or not.
struct Piece {
    const Triangle* a = nullptr;
    const Triangle* b = nullptr;
    bool hasA = false, hasB = false, isRectangle = false, samePlanes = false;
    Rect rect;
};

// One piece of queued work: a fill, a triangle, the two halves of a quad, or the grey lines of
// a line list.
struct QueuedWork {
    enum class Kind : uint8_t { Fill, Triangle, Quad, GreyLines };
    Kind kind = Kind::Fill;
    RasterPath path = RasterPath::Fast;
    bool hasA = false, hasB = false;  // Quad: which halves are drawn
    bool isRectangle = false;         // Quad: rect holds its pixels
    uint32_t state = 0;               // index into Queue::states
    // Index of its first triangle in Queue::triangles (deferred: of its piece in
    // Queue::deferred), or GreyLines: of its first run in Queue::runs.
    uint32_t first = 0;
    uint32_t lines = 0, runs = 0;  // GreyLines: how many
    bool deferred = false;         // Triangle, Quad: set up when a band first draws it
    bool samePlanes = false;       // Quad: both halves drawn, with the same planes
    int32_t top = 0, bottom = 0;   // the rows it touches: [top, bottom)
    Rect rect;          // Fill: the pixels filled; Quad: see isRectangle; GreyLines: the clip
    uint32_t argb = 0;  // Fill
};

// A deferred piece's or queued line group's progress, read and written through
// std::atomic_ref.
constexpr uint8_t kWaiting = 0, kSettingUp = 1, kSetUp = 2;

struct Rasterizer::Queue {
    std::vector<QueuedWork> work;
    std::vector<Triangle> triangles;
    std::vector<DrawState> states;
    // About how many pixels the queued work writes, with what setting each piece up and starting
    // it in a band costs counted as so many pixels more: a measure of whether sharing it pays.
    int64_t pixels = 0;
    // The grey lines queued are the first lineCount of lines, in runs of at most kLinesPerRun of
    // one list (the first runCount of runs). Once a run is sorted (SortQueuedLines), the lines
    // that may light each band are in its own list; each band sets its lines up itself, clipped
    // to its rows. All only grow, so that a frame of rain allocates nothing.
    struct LineEnds {
        float x0, y0, x1, y1;
        uint32_t diffuse0, diffuse1;
    };
    struct LineRun {
        uint32_t first = 0, count = 0;  // its lines: lines[first .. first + count)
        Rect clip;
        // The bands of bandRows rows its lines may light, from firstBand: band b's lines are
        // lines[first + bandLines[k]] for k in bandStarts[b - firstBand] ..
        // bandStarts[b - firstBand + 1], in the order queued.
        int32_t firstBand = 0, bands = 0, bandRows = 1;
        std::vector<uint32_t> bandStarts;
        std::vector<uint16_t> bandLines;
        // kWaiting, kSettingUp or kSetUp (sorted; read and written atomically): the fields
        // above are read only once it is sorted.
        uint8_t progress = kWaiting;
    };
    size_t lineCount = 0, runCount = 0;
    std::vector<LineEnds> lines;
    std::vector<LineRun> runs;
    // Triangles and quads whose set-up waits for the drawing (QueuedWork::first indexes them):
    // their corners and clip, and once set up, what the work's own fields say of a piece set up
    // when queued, its halves' triangles being deferredHalves[2 * first] and the next. Those
    // only grow: a frame of a thousand sprites does not make two thousand triangles afresh.
    struct DeferredPiece {
        TLVertex v[4];
        Rect clip;
        uint8_t progress = 0;  // kWaiting, kSettingUp or kSetUp, read and written atomically
        Piece piece;
    };
    std::vector<DeferredPiece> deferred;
    std::vector<Triangle> deferredHalves;
    int32_t top = INT32_MAX, bottom = INT32_MIN;

    uint32_t StateIndex(const DrawState& state) {
        if (states.empty() || !SameDrawState(states.back(), state)) states.push_back(state);
        return static_cast<uint32_t>(states.size() - 1);
    }
    // The rows' share of pixels, as steps: row r's is the sum of rowSteps[0 .. r], each piece
    // of work counting its pixels evenly over its rows. Only grows; zero between frames.
    std::vector<int64_t> rowSteps;

    // Queues w, which writes about cost pixels (pixels' measure).
    void Add(const QueuedWork& w, int64_t cost) {
        work.push_back(w);
        top = std::min(top, w.top);
        bottom = std::max(bottom, w.bottom);
        pixels += cost;
        if (w.top < 0 || w.top >= w.bottom) return;
        if (rowSteps.size() <= size_t(w.bottom)) rowSteps.resize(size_t(w.bottom) + 1, 0);
        const int64_t perRow = cost / (w.bottom - w.top) + 1;
        rowSteps[size_t(w.top)] += perRow;
        rowSteps[size_t(w.bottom)] -= perRow;
    }
};

Rasterizer::Rasterizer() : queue_(std::make_unique<Queue>()) {}
Rasterizer::~Rasterizer() = default;

namespace {

// Sets a triangle (v[0], v[1], v[2]) or a quad's two halves up: the halves into out (one or
// two triangles, made afresh, as the set-up wants them), and what is known of the piece.
// refused: whether the set-up refused either half.
Piece SetUpPiece(bool quad, const DrawState& state, const TLVertex* const v[4], const Rect& clip,
                 Triangle* out, bool* refused) {
    Piece p;
    p.a = &out[0];
    out[0] = Triangle{};
    const SetupResult ra = SetUpTriangle(*v[0], *v[1], *v[2], clip, state, &out[0]);
    p.hasA = ra == SetupResult::Draw;
    *refused = ra == SetupResult::Refused;
    if (!quad) return p;
    p.b = &out[1];
    out[1] = Triangle{};
    const SetupResult rb = SetUpTriangle(*v[2], *v[1], *v[3], clip, state, &out[1]);
    p.hasB = rb == SetupResult::Draw;
    *refused = *refused || rb == SetupResult::Refused;
    p.samePlanes = p.hasA && p.hasB && out[0].attr.SamePlanes(out[1].attr);
    p.isRectangle = RectanglePixels(v, clip, &p.rect);
    return p;
}

// SetUpPiece for a deferred piece, whose set-up surely takes it.
Piece SetUpDeferredPiece(const QueuedWork& w, const DrawState& state, const TLVertex* v,
                         const Rect& clip, Triangle* out) {
    const TLVertex* corners[4] = {&v[0], &v[1], &v[2], &v[3]};
    bool refused = false;
    return SetUpPiece(w.kind == QueuedWork::Kind::Quad, state, corners, clip, out, &refused);
}

}  // namespace

namespace {

// PrefetchForWriting for entries from .. from + n - 1 of v's storage, those within its capacity.
template <typename T>
void PrefetchEntriesForWriting(const std::vector<T>& v, size_t from, size_t n) {
    if (from >= v.capacity()) return;
    PrefetchForWriting(v.data() + from, std::min(n, v.capacity() - from) * sizeof(T));
}

}  // namespace

bool Rasterizer::QueueDeferred(bool quad, RasterPath path, const DrawState& state, const Rect& box,
                               const Rect& clip, const TLVertex& v0, const TLVertex& v1,
                               const TLVertex& v2, const TLVertex& v3) {
    if (box.top >= box.bottom) return true;
    Queue& q = *queue_;
    QueuedWork w;
    w.kind = quad ? QueuedWork::Kind::Quad : QueuedWork::Kind::Triangle;
    w.path = path;
    w.state = q.StateIndex(state);
    w.top = box.top;
    w.bottom = box.bottom;
    w.deferred = true;
    w.first = static_cast<uint32_t>(q.deferred.size());
    // The memory the pieces a few ahead will go to, which the drawing threads last read or
    // wrote, asked for now: written store by store it makes queuing a sprite after a shared
    // frame take twice as long.
    constexpr size_t kAhead = 8;
    PrefetchEntriesForWriting(q.deferred, q.deferred.size() + kAhead, 1);
    PrefetchEntriesForWriting(q.work, q.work.size() + kAhead, 1);
    // Made in place: a piece built aside and copied in costs more than the rest of queuing it.
    Queue::DeferredPiece& d = q.deferred.emplace_back();
    d.v[0] = v0;
    d.v[1] = v1;
    d.v[2] = v2;
    d.v[3] = v3;
    d.clip = clip;
    if (q.deferredHalves.size() < 2 * q.deferred.size())
        q.deferredHalves.resize(2 * q.deferred.capacity());
    q.Add(w, Area(box) + kStartWork);
    return true;
}

bool Rasterizer::QueueTriangle(const Rect& clip, const DrawState& state, const TLVertex& v0,
                               const TLVertex& v1, const TLVertex& v2, RasterPath path) {
    const TLVertex* corners[3] = {&v0, &v1, &v2};
    Rect box;
    if (deferSetUps_ && path == RasterPath::Fast && SurelyTaken(corners, clip, state, &box))
        return QueueDeferred(false, path, state, box, clip, v0, v1, v2, v2);
    Triangle t;
    SetupResult r = SetUpTriangle(v0, v1, v2, clip, state, &t);
    if (r != SetupResult::Draw) return r != SetupResult::Refused;
    QueuedWork w;
    w.kind = QueuedWork::Kind::Triangle;
    w.hasA = true;
    w.path = path;
    w.state = queue_->StateIndex(state);
    w.first = static_cast<uint32_t>(queue_->triangles.size());
    w.top = t.y0;
    w.bottom = t.y1 + 1;
    queue_->triangles.push_back(t);
    queue_->Add(w, Area(Rect{t.x0, t.y0, t.x1 + 1, t.y1 + 1}) + kStartWork);
    return true;
}

bool Rasterizer::QueueQuad(const Rect& clip, const DrawState& state, const TLVertex& v0,
                           const TLVertex& v1, const TLVertex& v2, const TLVertex& v3,
                           RasterPath path) {
    if (path == RasterPath::Reference) {  // as DrawQuad: one half, then the other
        bool first = QueueTriangle(clip, state, v0, v1, v2, path);
        bool second = QueueTriangle(clip, state, v2, v1, v3, path);
        return first && second;
    }
    const TLVertex* halfA[3] = {&v0, &v1, &v2};
    const TLVertex* halfB[3] = {&v2, &v1, &v3};
    Rect boxA, boxB;
    if (deferSetUps_ && SurelyTaken(halfA, clip, state, &boxA) &&
        SurelyTaken(halfB, clip, state, &boxB)) {
        return QueueDeferred(true, path, state, Union(boxA, boxB), clip, v0, v1, v2, v3);
    }
    const TLVertex* corners[4] = {&v0, &v1, &v2, &v3};
    Triangle halves[2];
    bool refused = false;
    const Piece p = SetUpPiece(true, state, corners, clip, halves, &refused);
    if (!p.hasA && !p.hasB) return !refused;
    const Triangle &a = halves[0], &b = halves[1];
    QueuedWork w;
    w.kind = QueuedWork::Kind::Quad;
    w.path = path;
    w.hasA = p.hasA;
    w.hasB = p.hasB;
    w.samePlanes = p.samePlanes;
    w.isRectangle = p.isRectangle;
    w.rect = p.rect;
    w.state = queue_->StateIndex(state);
    w.first = static_cast<uint32_t>(queue_->triangles.size());
    w.top = std::min(w.hasA ? a.y0 : INT32_MAX, w.hasB ? b.y0 : INT32_MAX);
    w.bottom = std::max(w.hasA ? a.y1 : INT32_MIN, w.hasB ? b.y1 : INT32_MIN) + 1;
    const Rect none{0, 0, 0, 0};
    queue_->triangles.push_back(a);
    queue_->triangles.push_back(b);
    queue_->Add(w, Area(Union(w.hasA ? Rect{a.x0, a.y0, a.x1 + 1, a.y1 + 1} : none,
                              w.hasB ? Rect{b.x0, b.y0, b.x1 + 1, b.y1 + 1} : none)) +
                       kStartWork);
    return !refused;
}

void Rasterizer::QueueFill(const Rect& rect, uint32_t argb) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    QueuedWork w;
    w.kind = QueuedWork::Kind::Fill;
    w.rect = rect;
    w.argb = argb;
    w.top = rect.top;
    w.bottom = rect.bottom;
    queue_->Add(w, Area(rect) / 4);  // filled a row at a time, far faster than blended
}

namespace {

// floor(f) for a position the set-ups take (PositionTaken): shifted to be positive, where
// conversion toward zero is the floor, in doubles, where the shift is exact.
int32_t FloorOfPosition(float f) {
    constexpr double kShift = 4 * kMaxCoordinate;
    return static_cast<int32_t>(static_cast<double>(f) + kShift) - static_cast<int32_t>(kShift);
}

// Rows [top, bottom), or bands of rows (empty when top >= bottom).
struct LineRows {
    int32_t top = 0, bottom = 0;
};

// The rows a grey line from height y0 to height y1 may light, within clip: a steep line lights
// the rows whose centres its snapped ends span, a shallow one the rows its rounded minor
// coordinate passes, each within a row of the ends; two rows more each way leave room for the
// snapping. Both heights must be positions the set-up takes.
LineRows RowsNearLine(float y0, float y1, const Rect& clip) {
    return LineRows{std::max(FloorOfPosition(std::min(y0, y1)) - 2, clip.top),
                    std::min(FloorOfPosition(std::max(y0, y1)) + 3, clip.bottom)};
}

// Queued lines are sorted into bands in runs of at most this many: a frame of the heaviest rain
// makes some seventy, enough for the threads to share evenly. A band's lines of a run are at
// most this many, set up together.
constexpr uint32_t kLinesPerRun = 256;

// Whether a grey line's set-up surely takes every end looked at: grey (IsGrey), at a position it
// takes (PositionTaken), with finite texture coordinates (TextureCoordinatesFinite). Gathered
// without branches, as a list of rain looks at thousands: the positions and coordinates by the
// largest of their magnitudes' bits, as unsigned numbers in the floats' own order, infinities above
// every finite value and NaNs above the infinities.
class GreyLineEnds {
public:
    void Look(const TLVertex& v) {
        farthest_ = std::max({farthest_, Magnitude(v.x), Magnitude(v.y)});
        largest_ = std::max({largest_, Magnitude(v.u), Magnitude(v.v)});
        offGrey_ |= BitsOffGrey(v.diffuse);
    }
    bool AllTaken() const {
        return farthest_ <= Magnitude(static_cast<float>(kMaxCoordinate)) &&
               largest_ <= Magnitude(std::numeric_limits<float>::max()) && offGrey_ == 0;
    }

private:
    static uint32_t Magnitude(float f) { return std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu; }
    uint32_t farthest_ = 0, largest_ = 0, offGrey_ = 0;
};

}  // namespace

bool Rasterizer::QueueLineList(const RenderTarget& target, const DrawState& state, const Rect& clip,
                               const TLVertex* vertices, const uint16_t* indices,
                               uint32_t indexCount, RasterPath path) {
    // A target one pixel wide would leave a line's major axis unknown from its strides.
    if (path != RasterPath::Fast || target.pitch < 2 || !AddsLineColourOnto(state, target)) {
        return false;
    }
    Queue& q = *queue_;
    const uint32_t count = indexCount / 2;
    if (count == 0) return true;
    const size_t first = q.lineCount, end = first + count;
    const size_t runs = (count + kLinesPerRun - 1) / kLinesPerRun;
    if (q.lines.size() < end) q.lines.resize(end);
    if (q.runs.size() < q.runCount + runs) q.runs.resize(q.runCount + runs);
    // Only the ends are looked at here: whether the set-up surely takes them, the rows the
    // lines may reach and about how many pixels they write (a steep line one a row, a shallow
    // one one a column). The ends are stored as they are looked at; a list with an end the
    // set-up may not take is found only once all are stored, and then counts as never queued.
    // A line writes no more than the clip's width and height; one of far or unusable ends
    // counts as that much.
    const float longest = float(clip.right - clip.left) + float(clip.bottom - clip.top);
    float highest = vertices[indices[0]].y, lowest = highest, length = 0;
    // The ends go to memory the drawing threads read last frame: asked for a little ahead of
    // the stores, as QueueDeferred asks for its pieces.
    constexpr uint32_t kAhead = 32, kEvery = 8;
    GreyLineEnds ends;
    for (uint32_t k = 0; k < count; ++k) {
        if (k % kEvery == 0) PrefetchEntriesForWriting(q.lines, first + k + kAhead, kEvery);
        const TLVertex& v0 = vertices[indices[2 * k]];
        const TLVertex& v1 = vertices[indices[2 * k + 1]];
        ends.Look(v0);
        ends.Look(v1);
        q.lines[first + k] = Queue::LineEnds{v0.x, v0.y, v1.x, v1.y, v0.diffuse, v1.diffuse};
        highest = std::min({highest, v0.y, v1.y});
        lowest = std::max({lowest, v0.y, v1.y});
        const float reach = std::max(std::fabs(v1.x - v0.x), std::fabs(v1.y - v0.y));
        length += reach < longest ? reach : longest;
    }
    if (!ends.AllTaken()) return false;
    QueuedWork w;
    w.kind = QueuedWork::Kind::GreyLines;
    w.first = static_cast<uint32_t>(q.runCount);
    w.lines = count;
    w.runs = static_cast<uint32_t>(runs);
    const LineRows rows = RowsNearLine(highest, lowest, clip);
    w.top = rows.top;
    w.bottom = rows.bottom;
    const int64_t cost = static_cast<int64_t>(length) + int64_t{count} * (1 + kStartWork / 2);
    for (size_t r = 0; r < runs; ++r) {
        Queue::LineRun& run = q.runs[q.runCount + r];
        run.first = static_cast<uint32_t>(first + r * kLinesPerRun);
        run.count = static_cast<uint32_t>(std::min<size_t>(kLinesPerRun, count - r * kLinesPerRun));
        run.clip = clip;
        run.bands = 0;
        run.progress = kWaiting;
    }
    q.lineCount = end;
    q.runCount += runs;
    if (w.top < w.bottom)
        q.Add(w, cost);
    else
        q.pixels += cost;
    return true;
}

int32_t Rasterizer::QueuedLineRuns() const {
    return static_cast<int32_t>(queue_->runCount);
}

SpanBuffers& Rasterizer::ScratchOf(int32_t worker) {
    return worker == 0 ? scratch_ : workerScratch_[static_cast<size_t>(worker - 1)];
}

int32_t Rasterizer::SetUpLinesInRows(const RenderTarget& target, uint32_t runIndex,
                                     const uint16_t* which, uint32_t count, int32_t top,
                                     int32_t bottom, SpanBuffers& scratch, GreyLine* out) {
    const Queue& q = *queue_;
    const Queue::LineRun& run = q.runs[runIndex];
    Rect clip = run.clip;
    clip.top = std::max(clip.top, top);
    clip.bottom = std::min(clip.bottom, bottom);
    if (clip.top >= clip.bottom) return 0;
    if (scratch.lineEnds.size() < 2 * size_t{kLinesPerRun}) {
        scratch.lineEnds.resize(2 * size_t{kLinesPerRun});
        scratch.lineIndices.resize(2 * size_t{kLinesPerRun});
        for (size_t k = 0; k < scratch.lineIndices.size(); ++k)
            scratch.lineIndices[k] = static_cast<uint16_t>(k);
        scratch.lineResults.resize(kLinesPerRun);
    }
    int32_t m = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const Queue::LineEnds& e = q.lines[run.first + (which != nullptr ? which[k] : k)];
        if (which == nullptr) {
            const LineRows rows = RowsNearLine(e.y0, e.y1, clip);
            if (rows.top >= rows.bottom) continue;
        }
        TLVertex& v0 = scratch.lineEnds[2 * size_t(m)];
        TLVertex& v1 = scratch.lineEnds[2 * size_t(m) + 1];
        v0.x = e.x0;
        v0.y = e.y0;
        v0.diffuse = e.diffuse0;
        v1.x = e.x1;
        v1.y = e.y1;
        v1.diffuse = e.diffuse1;
        ++m;
    }
    return SetUpGreyLines(target, clip, scratch.lineEnds.data(), scratch.lineIndices.data(), m, out,
                          scratch.lineResults.data());
}

void Rasterizer::SortQueuedLines(int32_t runIndex, int32_t bandRows) {
    Queue& q = *queue_;
    Queue::LineRun& run = q.runs[static_cast<size_t>(runIndex)];
    std::atomic_ref<uint8_t> progress(run.progress);
    uint8_t seen = kWaiting;
    if (!progress.compare_exchange_strong(seen, kSettingUp, std::memory_order_acquire)) return;
    // The lines sorted into the bands they may light, from their ends: counted, then placed,
    // each band's in order. Each line's bands are worked out once (a division is dear beside
    // the rest).
    run.bandRows = std::max(bandRows, 1);
    LineRows bands[kLinesPerRun];  // the bands of each line, [top, bottom)
    int32_t firstBand = INT32_MAX, lastBand = INT32_MIN;
    for (uint32_t k = 0; k < run.count; ++k) {
        const Queue::LineEnds& e = q.lines[run.first + k];
        const LineRows rows = RowsNearLine(e.y0, e.y1, run.clip);
        bands[k] = rows.top < rows.bottom
                       ? LineRows{rows.top / run.bandRows, (rows.bottom - 1) / run.bandRows + 1}
                       : LineRows{};
        if (bands[k].top >= bands[k].bottom) continue;
        firstBand = std::min(firstBand, bands[k].top);
        lastBand = std::max(lastBand, bands[k].bottom - 1);
    }
    run.bands = firstBand <= lastBand ? lastBand - firstBand + 1 : 0;
    run.firstBand = firstBand;
    run.bandStarts.assign(static_cast<size_t>(run.bands) + 1, 0);
    for (uint32_t k = 0; k < run.count; ++k) {
        for (int32_t b = bands[k].top; b < bands[k].bottom; ++b)
            ++run.bandStarts[size_t(b - firstBand) + 1];
    }
    for (size_t b = 1; b < run.bandStarts.size(); ++b) run.bandStarts[b] += run.bandStarts[b - 1];
    run.bandLines.resize(run.bandStarts.back());
    for (uint32_t k = 0; k < run.count; ++k) {
        for (int32_t b = bands[k].top; b < bands[k].bottom; ++b)
            run.bandLines[run.bandStarts[size_t(b - firstBand)]++] = static_cast<uint16_t>(k);
    }
    // Placing moved each band's start to the next band's: moved back.
    for (size_t b = run.bandStarts.size() - 1; b > 0; --b)
        run.bandStarts[b] = run.bandStarts[b - 1];
    run.bandStarts[0] = 0;
    progress.store(kSetUp, std::memory_order_release);
}

size_t Rasterizer::QueuedCount() const {
    return queue_->work.size();
}

int64_t Rasterizer::QueuedPixels() const {
    return queue_->pixels;
}

void Rasterizer::QueuedPixelsOfBands(const QueuedBands& bands, std::vector<int64_t>* pixels) const {
    const std::vector<int64_t>& steps = queue_->rowSteps;
    pixels->assign(static_cast<size_t>(bands.Count()), 0);
    int64_t row = 0;  // row r's measure, summed from the steps up to r
    int32_t r = 0;
    for (int32_t b = 0; b < bands.Count(); ++b) {
        int32_t from = 0, to = 0;
        bands.RowsOf(b, &from, &to);
        for (; r < to; ++r) {
            row += size_t(r) < steps.size() ? steps[size_t(r)] : 0;
            if (r >= from) (*pixels)[size_t(b)] += row;
        }
    }
}

size_t Rasterizer::QueuedLineCount() const {
    return queue_->lineCount;
}

void Rasterizer::QueuedRows(int32_t* top, int32_t* bottom) const {
    *top = queue_->work.empty() ? 0 : queue_->top;
    *bottom = queue_->work.empty() ? 0 : queue_->bottom;
}

void Rasterizer::SetWorkers(int32_t workers) {
    workerScratch_.resize(static_cast<size_t>(std::max(workers, 1) - 1));
}

void Rasterizer::DrawQueuedRows(const RenderTarget& target, int32_t top, int32_t bottom,
                                int32_t worker) {
    SpanBuffers& scratch = ScratchOf(worker);
    Triangle narrowedA, narrowedB, own[2];
    Queue& q = *queue_;
    // A queued triangle or quad. The first band to draw a deferred one sets it up for all; a
    // band that meets it while another is setting it up does the same arithmetic again for
    // itself, into own (getting the very same triangles), rather than wait.
    auto pieceOf = [&](const QueuedWork& w) -> Piece {
        if (!w.deferred) {
            const Triangle* a = &q.triangles[w.first];
            const bool quad = w.kind == QueuedWork::Kind::Quad;
            return Piece{a,     quad ? a + 1 : nullptr, w.hasA, w.hasB, w.isRectangle, w.samePlanes,
                         w.rect};
        }
        Queue::DeferredPiece& d = q.deferred[w.first];
        std::atomic_ref<uint8_t> progress(d.progress);
        uint8_t seen = progress.load(std::memory_order_acquire);
        if (seen == kWaiting &&
            progress.compare_exchange_strong(seen, kSettingUp, std::memory_order_acquire)) {
            d.piece = SetUpDeferredPiece(w, q.states[w.state], d.v, d.clip,
                                         &q.deferredHalves[2 * w.first]);
            progress.store(kSetUp, std::memory_order_release);
            return d.piece;
        }
        if (seen == kSetUp) return d.piece;
        return SetUpDeferredPiece(w, q.states[w.state], d.v, d.clip, own);
    };
    for (const QueuedWork& w : queue_->work) {
        if (w.bottom <= top || w.top >= bottom) continue;
        if (w.kind == QueuedWork::Kind::Fill) {
            Rect rows = w.rect;
            rows.top = std::max(rows.top, top);
            rows.bottom = std::min(rows.bottom, bottom);
            FillRect(target, rows, w.argb);
            continue;
        }
        if (w.kind == QueuedWork::Kind::GreyLines) {
            DrawQueuedLines(target, w, top, bottom, scratch);
            continue;
        }
        const DrawState& state = queue_->states[w.state];
        const Piece p = pieceOf(w);
        if (w.kind == QueuedWork::Kind::Triangle) {
            if (!p.hasA || !RowsOf(*p.a, top, bottom, &narrowedA)) continue;
            if (w.path == RasterPath::Reference) {
                DrawTriangleReference(target, state, narrowedA);
            } else {
                DrawTriangleFast(target, state, narrowedA, scratch);
            }
            continue;
        }
        Rect rectangle = p.rect;
        rectangle.top = std::max(rectangle.top, top);
        rectangle.bottom = std::min(rectangle.bottom, bottom);
        if (p.isRectangle && p.hasA && p.hasB && p.samePlanes) {
            // What DrawQuadFast does with the two halves, without narrowing copies of them.
            DrawRectangle(target, state, p.a->attr, rectangle, scratch);
            continue;
        }
        const Triangle* halfA = p.hasA ? RowsOf(*p.a, top, bottom, &narrowedA) : nullptr;
        const Triangle* halfB = p.hasB ? RowsOf(*p.b, top, bottom, &narrowedB) : nullptr;
        if (halfA == nullptr && halfB == nullptr) continue;
        DrawQuadFast(target, state, halfA, halfB, p.isRectangle ? &rectangle : nullptr, scratch);
    }
}

void Rasterizer::DrawQueuedLines(const RenderTarget& target, const QueuedWork& w, int32_t top,
                                 int32_t bottom, SpanBuffers& scratch) {
    Queue& q = *queue_;
    if (scratch.lines.size() < w.lines) scratch.lines.resize(w.lines);
    GreyLine* parts = scratch.lines.data();
    int32_t n = 0;
    for (uint32_t r = w.first; r < w.first + w.runs; ++r) {
        Queue::LineRun& run = q.runs[r];
        // The run's band lists are read only once it is sorted.
        const bool sorted =
            std::atomic_ref<uint8_t>(run.progress).load(std::memory_order_acquire) == kSetUp;
        if (sorted && top / run.bandRows == (bottom - 1) / run.bandRows) {
            // The rows lie in one band the lines were sorted into: only its lines are looked at.
            const int32_t band = top / run.bandRows;
            if (band < run.firstBand || band >= run.firstBand + run.bands) continue;
            const size_t b = static_cast<size_t>(band - run.firstBand);
            const uint32_t from = run.bandStarts[b];
            n += SetUpLinesInRows(target, r, &run.bandLines[from], run.bandStarts[b + 1] - from,
                                  top, bottom, scratch, &parts[n]);
        } else {
            // Not sorted yet (another thread is at it, or about to be), or rows of other bands:
            // every line of the run is looked at, rather than waiting for the lists.
            n += SetUpLinesInRows(target, r, nullptr, run.count, top, bottom, scratch, &parts[n]);
        }
    }
    AddGreyAlongLines(target.pixels, parts, n);
}

void Rasterizer::DropQueue() {
    queue_->work.clear();
    queue_->triangles.clear();
    queue_->states.clear();
    queue_->lineCount = 0;
    queue_->runCount = 0;
    queue_->pixels = 0;
    std::fill(queue_->rowSteps.begin(), queue_->rowSteps.end(), 0);
    queue_->deferred.clear();
    queue_->top = INT32_MAX;
    queue_->bottom = INT32_MIN;
}

}  // namespace platform::d3d
