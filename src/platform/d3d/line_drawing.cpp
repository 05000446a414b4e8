// Lines: a grey line added onto the picture set up for the span loops, an untextured line
// stepped along, and any other line worked out pixel by pixel, as the reference path works out
// every line.
#include "platform/d3d/rasterizer_parts.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::d3d {
namespace {

// An untextured line as the fast path walks it: from centre first to centre last of the major
// axis, the minor coordinate floor(numerator / denominator) and the colour planes moving on by
// fixed steps. Integer steps give the very values the reference path works out pixel by pixel.
struct LineWalk {
    bool xMajor = false;
    int64_t first = 0, last = 0;
    int64_t minorLo = 0, minorHi = 0;
    int64_t numerator = 0, numeratorStep = 0, denominator = 1;  // denominator > 0
    int64_t color[4] = {}, colorStep[4] = {};
};

// out = min(255, round((s * 255 + d * (255 - s)) / 255)) for every s and d: the blend that adds
// the source onto the picture (source one, destination inverse source colour), by table.
const uint8_t* AddOntoTable() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(256 * 256);
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < 256; ++d) {
                const uint32_t v = (s * 255 + d * (255 - s) + 127) / 255;
                t[s << 8 | d] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
        return t;
    }();
    return table.data();
}

bool IsGrey(uint32_t c) {
    return BitsOffGrey(c) == 0;
}

// Whether the stage hands on the diffuse colour unchanged when no texture is read (every
// texel then reads as opaque white, and MODULATE by 255 is exact).
bool PassesDiffuse(TextureOp op, TextureArg a1, TextureArg a2) {
    switch (op) {
        case TextureOp::Disable:
            return true;
        case TextureOp::SelectArg1:
            return a1 != TextureArg::Texture;
        case TextureOp::Modulate:
            return (a1 == TextureArg::Texture) != (a2 == TextureArg::Texture);
    }
    return false;
}

template <bool kDiffuseIsSource, typename Blend>
void WalkLine(const RenderTarget& target, const DrawState& st, LineWalk w, Blend blend) {
    int64_t q = FloorDiv(w.numerator, w.denominator);
    int64_t r = w.numerator - q * w.denominator;
    const int64_t qStep = FloorDiv(w.numeratorStep, w.denominator);
    const int64_t rStep = w.numeratorStep - qStep * w.denominator;
    for (int64_t k = w.first; k <= w.last; ++k) {
        if (q >= w.minorLo && q <= w.minorHi) {
            const int64_t i = w.xMajor ? k : q, j = w.xMajor ? q : k;
            uint32_t* px = Row(target, j) + i;
            const uint32_t diffuse = PackArgb(Channel16(w.color[0]), Channel16(w.color[1]),
                                              Channel16(w.color[2]), Channel16(w.color[3]));
            *px = blend(kDiffuseIsSource ? diffuse : CombineStage(st.stage, diffuse, 0xFFFFFFFFu),
                        *px);
        }
        q += qStep;
        r += rStep;
        if (r >= w.denominator) {
            r -= w.denominator;
            ++q;
        }
        for (int ch = 0; ch < 4; ++ch) w.color[ch] += w.colorStep[ch];
    }
}

void StepUntexturedLine(const RenderTarget& target, const DrawState& st, const LineWalk& w) {
    const BlendState& b = st.blend;
    const StageState0& s = st.stage;
    const bool diffuse = PassesDiffuse(s.colorOp, s.colorArg1, s.colorArg2) &&
                         PassesDiffuse(s.alphaOp, s.alphaArg1, s.alphaArg2);
    if (b.enabled && b.src == BlendFactor::One && b.dst == BlendFactor::InvSrcColor && diffuse) {
        // (Grey lines went to SetUpGreyLine, unless the target is too large for it.)
        const uint8_t* table = AddOntoTable();
        WalkLine<true>(target, st, w, [table](uint32_t src, uint32_t dst) {
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                out |= uint32_t{table[(src >> shift & 0xFF) << 8 | (dst >> shift & 0xFF)]} << shift;
            }
            return out;
        });
        return;
    }
    WalkLine<false>(target, st, w,
                    [&b](uint32_t src, uint32_t dst) { return BlendPixel(b, src, dst); });
}

// A line's ends snapped, its major axis (M) and minor axis (m), and the centres of the major
// axis it lights within the clip.
struct LineExtent {
    bool xMajor = false;
    int64_t M0 = 0, M1 = 0, m0 = 0, m1 = 0;
    int64_t first = 0, last = -1;
};

SetupResult MeasureLine(const TLVertex& v0, const TLVertex& v1, const Rect& clip, LineExtent* e) {
    int64_t X0, Y0, X1, Y1;
    if (!SnapPosition(v0.x, &X0) || !SnapPosition(v0.y, &Y0) || !SnapPosition(v1.x, &X1) ||
        !SnapPosition(v1.y, &Y1) || !TextureCoordinatesFinite(v0) ||
        !TextureCoordinatesFinite(v1)) {
        return SetupResult::Refused;
    }
    int64_t dX = X1 - X0, dY = Y1 - Y0;
    if (dX == 0 && dY == 0) return SetupResult::Nothing;
    const bool xMajor = std::llabs(dX) >= std::llabs(dY);
    e->xMajor = xMajor;
    e->M0 = xMajor ? X0 : Y0;
    e->M1 = xMajor ? X1 : Y1;
    e->m0 = xMajor ? Y0 : X0;
    e->m1 = xMajor ? Y1 : X1;
    // Centres from the start (included) to the end (excluded) in the direction of travel.
    int64_t first, last;
    if (e->M0 <= e->M1) {
        first = CeilDiv(e->M0, kSubpixel);
        last = CeilDiv(e->M1, kSubpixel) - 1;
    } else {
        first = FloorDiv(e->M1, kSubpixel) + 1;
        last = FloorDiv(e->M0, kSubpixel);
    }
    int64_t majorLo = xMajor ? clip.left : clip.top,
            majorHi = (xMajor ? clip.right : clip.bottom) - 1;
    e->first = std::max(first, majorLo);
    e->last = std::min(last, majorHi);
    return e->first > e->last ? SetupResult::Nothing : SetupResult::Draw;
}

// A value that runs from val0 at the line's start to val1 at its end, as a plane that varies
// along the major axis only. Inline, so that SetUpGreyLine takes it in: a shower's lines whose
// grey changes along them, set up one at a time, each pass through here.
inline bool LinePlane(const LineExtent& e, double val0, double val1, int fracBits, Plane* out) {
    const double dM = static_cast<double>(e.M1 - e.M0) / kSubpixel;
    const double startM = static_cast<double>(e.M0) / kSubpixel;
    const double step = (val1 - val0) / dM;
    const double c = val0 - step * startM;
    return ToFixedPlane(c, e.xMajor ? step : 0.0, e.xMajor ? 0.0 : step, fracBits, out);
}

}  // namespace

// Whether the state adds an untextured line's own colour onto the picture (source one,
// destination inverse source colour), as rain streaks are drawn, into a target whose offsets
// fit 32 bits.
bool AddsLineColourOnto(const DrawState& st, const RenderTarget& target) {
    const BlendState& b = st.blend;
    const StageState0& s = st.stage;
    const bool sampled = st.texture.pixels != nullptr && StageUsesTexture(s);
    return b.enabled && b.src == BlendFactor::One && b.dst == BlendFactor::InvSrcColor &&
           !sampled && PassesDiffuse(s.colorOp, s.colorArg1, s.colorArg2) &&
           PassesDiffuse(s.alphaOp, s.alphaArg1, s.alphaArg2) &&
           int64_t{target.pitch} * target.height <= INT32_MAX;
}

// A grey line added onto the picture: one colour plane stands for all four channels, and the
// span loops step along it. The same pixels and values as the general path works out.
SetupResult SetUpGreyLine(const RenderTarget& target, const Rect& clip, const TLVertex& v0,
                          const TLVertex& v1, GreyLine* out) {
    LineExtent e;
    const SetupResult measured = MeasureLine(v0, v1, clip, &e);
    if (measured != SetupResult::Draw) return measured;
    // A steady grey takes its plane without arithmetic (what the planes give for a step of 0).
    Plane grey{int64_t{v0.diffuse & 0xFF} << kColorFracBits, 0, 0};
    if (v0.diffuse != v1.diffuse &&
        !LinePlane(e, v0.diffuse & 0xFF, v1.diffuse & 0xFF, kColorFracBits, &grey)) {
        return SetupResult::Refused;
    }
    // The minor coordinate at a centre k, rounded as floor(value + 0.5), exactly:
    // floor((m0 * dM + (k * 256 - M0) * dm + 128 * dM) / (256 * dM)).
    const int64_t den = e.M1 - e.M0, dm = e.m1 - e.m0;
    const int64_t sign = den < 0 ? -1 : 1;
    const int64_t numerator =
        (e.m0 * den + (e.first * kSubpixel - e.M0) * dm + (kSubpixel / 2) * den) * sign;
    GreyLine& line = *out;
    line.count = e.last - e.first + 1;
    line.majorStride = e.xMajor ? 1 : target.pitch;
    line.minorStride = e.xMajor ? target.pitch : 1;
    line.atFirst = e.first * line.majorStride;
    line.denominator = kSubpixel * den * sign;
    line.numeratorStep = kSubpixel * dm * sign;
    line.q = FloorDiv(numerator, line.denominator);
    line.r = numerator - line.q * line.denominator;
    line.minorLo = e.xMajor ? clip.top : clip.left;
    line.minorHi = (e.xMajor ? clip.bottom : clip.right) - 1;
    line.cStep = e.xMajor ? grey.dx : grey.dy;
    line.c = grey.c + e.first * line.cStep;
    return SetupResult::Draw;
}

bool Rasterizer::DrawLineList(const RenderTarget& target, const Rect& clip, const DrawState& st,
                              const TLVertex* vertices, const uint16_t* indices,
                              uint32_t indexCount, RasterPath path) {
    // The state is looked at once for the whole list: a shower of streaks is hundreds of lines.
    // Grey lines are set up in runs, several at a time, and go to the span loops together; a
    // line of another kind draws after the run before it.
    const bool addsGrey = path == RasterPath::Fast && AddsLineColourOnto(st, target);
    bool allDrawn = true;
    size_t greyCount = 0;  // records of the run waiting in greyLines_
    auto drawGreyRun = [&] {
        AddGreyAlongLines(target.pixels, greyLines_.data(), static_cast<int32_t>(greyCount));
        greyCount = 0;
    };
    auto isGreyLine = [&](uint32_t k) {
        return IsGrey(vertices[indices[k]].diffuse) && IsGrey(vertices[indices[k + 1]].diffuse);
    };
    uint32_t k = 0;
    while (k + 1 < indexCount) {
        uint32_t end = k;
        while (addsGrey && end + 1 < indexCount && isGreyLine(end)) end += 2;
        if (end > k) {
            const auto count = static_cast<int32_t>((end - k) / 2);
            if (greyLines_.size() < greyCount + count) greyLines_.resize(greyCount + count);
            if (greyResults_.size() < size_t(count)) greyResults_.resize(count);
            greyCount += SetUpGreyLines(target, clip, vertices, indices + k, count,
                                        greyLines_.data() + greyCount, greyResults_.data());
            for (int32_t i = 0; i < count; ++i) allDrawn &= greyResults_[i] != SetupResult::Refused;
            k = end;
            continue;
        }
        drawGreyRun();
        allDrawn &=
            DrawLine(target, clip, st, vertices[indices[k]], vertices[indices[k + 1]], path);
        k += 2;
    }
    drawGreyRun();
    return allDrawn;
}

bool Rasterizer::DrawLine(const RenderTarget& target, const Rect& clip, const DrawState& st,
                          const TLVertex& v0, const TLVertex& v1, RasterPath path) {
    if (path == RasterPath::Fast && IsGrey(v0.diffuse) && IsGrey(v1.diffuse) &&
        AddsLineColourOnto(st, target)) {
        GreyLine line;
        const SetupResult r = SetUpGreyLine(target, clip, v0, v1, &line);
        if (r == SetupResult::Draw) AddGreyAlongLines(target.pixels, &line, 1);
        return r != SetupResult::Refused;
    }
    LineExtent e;
    const SetupResult measured = MeasureLine(v0, v1, clip, &e);
    if (measured != SetupResult::Draw) return measured != SetupResult::Refused;
    const bool xMajor = e.xMajor;
    const int64_t M0 = e.M0, M1 = e.M1, m0 = e.m0, m1 = e.m1, first = e.first, last = e.last;

    // Attributes vary along the major axis only.
    Attributes a;
    auto linePlane = [&](double val0, double val1, int fracBits, Plane* out) {
        return LinePlane(e, val0, val1, fracBits, out);
    };
    if (path == RasterPath::Fast && IsGrey(v0.diffuse) && IsGrey(v1.diffuse)) {
        // Four channels that run between the same values have the same plane: worked once,
        // and without arithmetic when the value stays (what the planes give for a step of 0).
        if (v0.diffuse == v1.diffuse) {
            a.color[0] = Plane{int64_t{v0.diffuse & 0xFF} << kColorFracBits, 0, 0};
        } else if (!linePlane(v0.diffuse & 0xFF, v1.diffuse & 0xFF, kColorFracBits, &a.color[0])) {
            return false;
        }
        a.color[1] = a.color[2] = a.color[3] = a.color[0];
    } else {
        for (int ch = 0; ch < 4; ++ch) {
            int shift = 24 - 8 * ch;
            if (!linePlane((v0.diffuse >> shift) & 0xFF, (v1.diffuse >> shift) & 0xFF,
                           kColorFracBits, &a.color[ch])) {
                return false;
            }
        }
    }
    a.sampleTexture = st.texture.pixels != nullptr && StageUsesTexture(st.stage);
    if (a.sampleTexture) {
        double w = st.texture.width, h = st.texture.height;
        if (!linePlane(v0.u * w, v1.u * w, kTexelFracBits, &a.s) ||
            !linePlane(v0.v * h, v1.v * h, kTexelFracBits, &a.t)) {
            return false;
        }
        a.filter = ChooseFilter(a, st.stage);
    }

    // The minor coordinate at a centre k, rounded as floor(value + 0.5), exactly:
    // floor((m0 * dM + (k * 256 - M0) * dm + 128 * dM) / (256 * dM)).
    int64_t den = M1 - M0, dm = m1 - m0;
    int64_t sign = den < 0 ? -1 : 1;
    int64_t minorLo = xMajor ? clip.top : clip.left,
            minorHi = (xMajor ? clip.bottom : clip.right) - 1;
    if (path == RasterPath::Fast && !a.sampleTexture) {
        LineWalk walk;
        walk.xMajor = xMajor;
        walk.first = first;
        walk.last = last;
        walk.minorLo = minorLo;
        walk.minorHi = minorHi;
        walk.numerator = (m0 * den + (first * kSubpixel - M0) * dm + (kSubpixel / 2) * den) * sign;
        walk.numeratorStep = kSubpixel * dm * sign;
        walk.denominator = kSubpixel * den * sign;
        for (int ch = 0; ch < 4; ++ch) {
            walk.colorStep[ch] = xMajor ? a.color[ch].dx : a.color[ch].dy;
            walk.color[ch] = a.color[ch].c + first * walk.colorStep[ch];
        }
        StepUntexturedLine(target, st, walk);
        return true;
    }
    for (int64_t k = first; k <= last; ++k) {
        int64_t num = m0 * den + (k * kSubpixel - M0) * dm + (kSubpixel / 2) * den;
        int64_t minor = FloorDiv(num * sign, kSubpixel * den * sign);
        if (minor < minorLo || minor > minorHi) continue;
        int64_t i = xMajor ? k : minor, j = xMajor ? minor : k;
        uint32_t* px = Row(target, j) + i;
        *px = BlendPixel(st.blend, ShadeSource(a, st, i, j), *px);
    }
    return true;
}

}  // namespace platform::d3d
