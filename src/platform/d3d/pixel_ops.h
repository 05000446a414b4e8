// The per-pixel arithmetic of the device: texture sampling, the texture stage and the blend.
//
// Every rounding the device makes is written here once, and both the plain rasteriser and the
// fast span routines call these functions (or, for SIMD, are tested against them), so that a
// frame comes out byte for byte the same whichever path drew it.
//
// Pixels are uint32_t 0xAARRGGBB, i.e. B, G, R, A in memory.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/d3d/types.h"

namespace platform::d3d {

inline uint32_t ChannelA(uint32_t p) {
    return p >> 24;
}
inline uint32_t ChannelR(uint32_t p) {
    return (p >> 16) & 0xFF;
}
inline uint32_t ChannelG(uint32_t p) {
    return (p >> 8) & 0xFF;
}
inline uint32_t ChannelB(uint32_t p) {
    return p & 0xFF;
}
inline uint32_t PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// round(x / 255) for 0 <= x <= 255 * 255, without a division.
inline uint32_t Div255Round(uint32_t x) {
    uint32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

// The stage's MODULATE: round(a * b / 255).
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    return Div255Round(a * b);
}

// ---- texture sampling --------------------------------------------------------------------

// A texture as the sampler sees it. pixels == nullptr means no texture is bound, which
// samples as opaque white.
struct TextureView {
    const uint32_t* pixels = nullptr;
    int32_t pitch = 0;  // in pixels
    int32_t width = 0, height = 0;
    bool opaque = false;  // a format without alpha reads alpha as 255
};

// Texture coordinates reach the sampler as texel-space values (u * width, v * height) in
// fixed point with this many fractional bits.
constexpr int kTexelFracBits = 24;

// The texel index a wrapping texture reads for index: index modulo size, never negative.
inline int32_t WrapTexelPlain(int64_t index, int32_t size) {
    int64_t m = index % size;
    return static_cast<int32_t>(m < 0 ? m + size : m);
}

inline int32_t AddressTexel(int64_t index, int32_t size, TextureAddress mode) {
    if (mode == TextureAddress::Clamp) {
        if (index < 0) return 0;
        if (index >= size) return size - 1;
        return static_cast<int32_t>(index);
    }
    // Nearly every index a row reads lies inside the texture or one texel outside it (the edge
    // columns of a sprite, the row under its last one): these need no division, which costs
    // more than the rest of a row's set-up.
    if (static_cast<uint64_t>(index) < static_cast<uint64_t>(size))
        return static_cast<int32_t>(index);
    if (index < 0 && index >= -int64_t{size}) return static_cast<int32_t>(index + size);
    if (index >= size && index < 2 * int64_t{size}) return static_cast<int32_t>(index - size);
    return WrapTexelPlain(index, size);
}

inline uint32_t FetchTexel(const TextureView& t, int32_t x, int32_t y) {
    uint32_t p = t.pixels[static_cast<int64_t>(y) * t.pitch + x];
    return t.opaque ? (p | 0xFF000000u) : p;
}

// POINT: the texel floor(u * width), floor(v * height).
inline uint32_t SamplePoint(const TextureView& t, int64_t s, int64_t tt, TextureAddress au,
                            TextureAddress av) {
    int32_t x = AddressTexel(s >> kTexelFracBits, t.width, au);
    int32_t y = AddressTexel(tt >> kTexelFracBits, t.height, av);
    return FetchTexel(t, x, y);
}

// LINEAR: the position u * width - 0.5 rounded to 1/256 texel; its integer part is the left
// (top) texel and its fraction the 8-bit weight of the right (bottom) one.
inline int64_t LinearPosition(int64_t s) {
    constexpr int64_t kHalfTexel = int64_t{1} << (kTexelFracBits - 1);
    constexpr int kShift = kTexelFracBits - 8;
    return (s - kHalfTexel + (int64_t{1} << (kShift - 1))) >> kShift;
}

// Blends two pixels by weight w/256 of the second: (c0 * (256 - w) + c1 * w + 128) >> 8 per
// channel. Two channels are worked at once; each 16-bit lane holds at most 255 * 256 + 128,
// so no lane carries into the next.
inline uint32_t Lerp256(uint32_t p0, uint32_t p1, uint32_t w) {
    uint32_t iw = 256 - w;
    uint32_t rb =
        (((p0 & 0x00FF00FFu) * iw + (p1 & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((p0 >> 8) & 0x00FF00FFu) * iw + ((p1 >> 8) & 0x00FF00FFu) * w + 0x00800080u) &
                  0xFF00FF00u;
    return rb | ag;
}

// Bilinear: each column's two texels are blended vertically first, then the two results
// horizontally.
inline uint32_t Bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx,
                         uint32_t fy) {
    return Lerp256(Lerp256(c00, c01, fy), Lerp256(c10, c11, fy), fx);
}

inline uint32_t SampleLinear(const TextureView& t, int64_t s, int64_t tt, TextureAddress au,
                             TextureAddress av) {
    int64_t ps = LinearPosition(s);
    int64_t pt = LinearPosition(tt);
    int64_t ix = ps >> 8, iy = pt >> 8;
    uint32_t fx = static_cast<uint32_t>(ps & 255), fy = static_cast<uint32_t>(pt & 255);
    int32_t x0 = AddressTexel(ix, t.width, au), x1 = AddressTexel(ix + 1, t.width, au);
    int32_t y0 = AddressTexel(iy, t.height, av), y1 = AddressTexel(iy + 1, t.height, av);
    return Bilinear(FetchTexel(t, x0, y0), FetchTexel(t, x1, y0), FetchTexel(t, x0, y1),
                    FetchTexel(t, x1, y1), fx, fy);
}

// ---- texture stage 0 ----------------------------------------------------------------------

struct StageState0 {
    TextureOp colorOp = TextureOp::Modulate;
    TextureArg colorArg1 = TextureArg::Texture;
    TextureArg colorArg2 = TextureArg::Current;
    TextureOp alphaOp = TextureOp::SelectArg1;
    TextureArg alphaArg1 = TextureArg::Texture;
    TextureArg alphaArg2 = TextureArg::Current;
    TextureFilter magFilter = TextureFilter::Point;
    TextureFilter minFilter = TextureFilter::Point;
    TextureAddress addressU = TextureAddress::Wrap;
    TextureAddress addressV = TextureAddress::Wrap;
};

// At stage 0 the "current" colour is the interpolated diffuse colour.
inline uint32_t StageArg(TextureArg arg, uint32_t diffuse, uint32_t texel) {
    return arg == TextureArg::Texture ? texel : diffuse;
}

inline uint32_t StageOp(TextureOp op, uint32_t a1, uint32_t a2, uint32_t diffuse, int shift) {
    uint32_t x1 = (a1 >> shift) & 0xFF, x2 = (a2 >> shift) & 0xFF;
    switch (op) {
        case TextureOp::Disable:
            return (diffuse >> shift) & 0xFF;
        case TextureOp::SelectArg1:
            return x1;
        case TextureOp::Modulate:
            return Mul255(x1, x2);
    }
    return 0;
}

// The colour the stage hands to the blend, from the diffuse colour and the texel.
inline uint32_t CombineStage(const StageState0& st, uint32_t diffuse, uint32_t texel) {
    uint32_t c1 = StageArg(st.colorArg1, diffuse, texel);
    uint32_t c2 = StageArg(st.colorArg2, diffuse, texel);
    uint32_t r = StageOp(st.colorOp, c1, c2, diffuse, 16);
    uint32_t g = StageOp(st.colorOp, c1, c2, diffuse, 8);
    uint32_t b = StageOp(st.colorOp, c1, c2, diffuse, 0);
    uint32_t a1 = StageArg(st.alphaArg1, diffuse, texel);
    uint32_t a2 = StageArg(st.alphaArg2, diffuse, texel);
    uint32_t a = StageOp(st.alphaOp, a1, a2, diffuse, 24);
    return PackArgb(a, r, g, b);
}

// ---- blending ------------------------------------------------------------------------------

struct BlendState {
    bool enabled = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
};

// The factor for one channel; for the alpha channel the "colour" factors take alpha.
inline uint32_t FactorValue(BlendFactor f, uint32_t sc, uint32_t sa, uint32_t dc) {
    switch (f) {
        case BlendFactor::Zero:
            return 0;
        case BlendFactor::One:
            return 255;
        case BlendFactor::SrcColor:
            return sc;
        case BlendFactor::InvSrcColor:
            return 255 - sc;
        case BlendFactor::SrcAlpha:
            return sa;
        case BlendFactor::InvSrcAlpha:
            return 255 - sa;
        case BlendFactor::DestColor:
            return dc;
        case BlendFactor::InvDestColor:
            return 255 - dc;
    }
    return 0;
}

// out = min(255, round((S * Fs + D * Fd) / 255)) for each channel, alpha included.
inline uint32_t BlendPixel(const BlendState& b, uint32_t src, uint32_t dst) {
    if (!b.enabled) return src;
    uint32_t sa = ChannelA(src);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        uint32_t sum = s * FactorValue(b.src, s, sa, d) + d * FactorValue(b.dst, s, sa, d);
        uint32_t v = (sum + 127) / 255;
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// A grey source s (in all four channels) added onto a pixel d: per channel
// s + round(d * (255 - s) / 255), which is the table's value (s * 255 divides by 255 exactly and
// the sum never passes 255). Two channels at a time in 16-bit lanes, rounded as Div255Round.
inline uint32_t AddGreyOnto(uint32_t s, uint32_t d) {
    const uint32_t inverse = 255 - s;
    uint32_t rb = (d & 0x00FF00FFu) * inverse + 0x00800080u;
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) * inverse + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb + ag + s * 0x01010101u;
}

// One pixel of a surface's memory in the colour formats a copy supports: 32-bit (alpha kept as
// it is) and 24-bit (alpha 255).
inline uint32_t ReadPixel(const uint8_t* p, uint32_t bytes) {
    if (bytes == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return 0xFF000000u | p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

// One pixel into a surface's memory in the same formats (a 24-bit one drops the alpha).
inline void WritePixel(uint8_t* p, uint32_t bytes, uint32_t v) {
    std::memcpy(p, &v, bytes);
}

// A row of count pixels from a surface of sourceBytes bytes a pixel to one of targetBytes
// (32 or 24 bit each): moved as it is when the two are alike, else pixel by pixel.
inline void CopyPixelRow(uint8_t* target, uint32_t targetBytes, const uint8_t* source,
                         uint32_t sourceBytes, int64_t count) {
    if (targetBytes == sourceBytes) {
        std::memmove(target, source, static_cast<size_t>(count) * targetBytes);
        return;
    }
    for (int64_t x = 0; x < count; ++x) {
        WritePixel(target + x * targetBytes, targetBytes,
                   ReadPixel(source + x * sourceBytes, sourceBytes));
    }
}

}  // namespace platform::d3d
