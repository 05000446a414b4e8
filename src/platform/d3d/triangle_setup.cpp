// The set-up of a triangle: its corners snapped to the subpixel grid, its edges and its pixel
// bounds within the clip, its colour and texture planes in fixed point, and what the fast path
// knows of its source colours; whether the set-up surely takes a triangle, for the queue; and
// the pixels of a quad that is a rectangle.
#include "platform/d3d/rasterizer_parts.h"

#include <algorithm>
#include <cmath>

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
