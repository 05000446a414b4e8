// The sampling of textures: the source colour of a pixel on its own, and the source colours of
// a row of pixels, read straight from the texture, sampled texel by texel along the row, or
// blended from texel columns; and the rows of an enlarged or shrunk picture, whose texel columns
// are blended once for a run of rows.
#include "platform/d3d/rasterizer_parts.h"

#include <algorithm>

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
