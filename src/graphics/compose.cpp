/*
 * Implements the pixel arithmetic on 0xAARRGGBB words, addressing rows by byte pitch.
 * ComposePixels runs each destination pixel through ComposeOne. ComposeOne sends modes 0 and 8 to
 * an alpha-weighted front or behind mix, and the other modes through ComposeChannel one colour
 * byte at a time, keeping the destination alpha. The colour conversions keep each pixel's alpha,
 * and colourising goes through RgbToHsv and HsvToRgb. The rule blend takes weights from
 * RuleBlendTable, built on first use, by level and each rule pixel's blue byte; RuleTransitionMix
 * gives the same bytes as RuleTransitionBlendPlain in SSE2 lanes, and RuleTransitionBlend calls it
 * in place.
 */
#include "graphics/compose.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace engine {

namespace {

uint32_t Channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

template <typename T>
T* RowAt(T* base, int32_t pitch, int32_t y) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    // Rows are pitch bytes apart; the const-ness of the pixel type carries over to the byte
    // pointer.
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + ptrdiff_t(pitch) * y);
}

// One colour byte, d from the destination and s from the source; every result stays in 0..255.
uint32_t ComposeChannel(uint32_t d, uint32_t s, uint32_t mode) {
    switch (mode) {
        case kComposeMulti:
            // Multiply: 128 and 128 give 64; screen below gives 128 + 128 - 64 = 192.
            return d * s / 255;
        case kComposeScreen:
            return std::min<uint32_t>(255, d + s - d * s / 255);
        case kComposeDodge:
            // Dodge divides by what the source leaves; s 255 is returned as 255 so nothing divides
            // by zero. d 100, s 128 gives 25500 / 127 = 200.
            return s == 255 ? 255 : std::min<uint32_t>(255, d * 255 / (255 - s));
        case kComposeInvert:
            return 255 - d;
        case kComposeAdd:
        case kComposeTrueAdd:
            return std::min<uint32_t>(255, d + s);
        case kComposeSub:
            return d > s ? d - s : 0;
        // Modes 0 and 8 never arrive here, because ComposeOne handles them first.
        default:
            return d;
    }
}

// Mode 0 lays the source in front of the destination, mode 8 behind it.
uint32_t ComposeOverOrBehind(uint32_t d, uint32_t s, bool behind) {
    const uint32_t da = d >> 24, sa = s >> 24;
    // Combined alpha of the two layers: 255 when either is opaque, 0 only when both are 0.
    const uint32_t a = da + sa - da * sa / 255;
    // Both fully transparent: each colour byte is the sum of the halves, alpha 0, and the division
    // below is never reached.
    if (a == 0) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            out |= ((Channel(d, shift) >> 1) + (Channel(s, shift) >> 1)) << shift;
        }
        return out;
    }
    // Weights of the destination and source colours.
    uint32_t wd, ws;
    // Behind, the destination keeps its full weight and the source fills what it leaves; in front,
    // the roles swap.
    if (behind) {
        wd = da;
        ws = (255 - da) * sa / 255;
    } else {
        wd = (255 - sa) * da / 255;
        ws = sa;
    }
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Example: opaque red under a source of alpha 128 and blue 255 laid in front gives a 255,
        // wd 127 and ws 128, so red 127 and blue 128.
        out |= ((Channel(d, shift) * wd + Channel(s, shift) * ws) / a) << shift;
    }
    return out;
}

uint32_t ComposeOne(uint32_t d, uint32_t s, uint32_t mode) {
    if (mode == kComposeNone) return ComposeOverOrBehind(d, s, false);
    if (mode == kComposeBack) return ComposeOverOrBehind(d, s, true);
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        out |= ComposeChannel(Channel(d, shift), Channel(s, shift), mode) << shift;
    }
    return out;
}

}  // namespace

void ComposePixels(uint32_t* dst, int32_t dx, int32_t dy, int32_t dst_pitch, const uint32_t* src,
                   int32_t sx, int32_t sy, int32_t src_pitch, int32_t width, int32_t height,
                   uint32_t mode) {
    // Above kComposeBack nothing is written.
    if (mode > kComposeBack) return;
    if (mode == kComposeInvert) {
        // The source is not read.
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* d = RowAt(dst, dst_pitch, dy + y) + dx;
            // XOR with 0xFFFFFF is 255 minus each colour byte, with alpha kept.
            for (int32_t x = 0; x < width; ++x) d[x] ^= 0x00FFFFFFu;
        }
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* d = RowAt(dst, dst_pitch, dy + y) + dx;
        const uint32_t* s = RowAt(src, src_pitch, sy + y) + sx;
        for (int32_t x = 0; x < width; ++x) d[x] = ComposeOne(d[x], s[x], mode);
    }
}

void MonoPixels(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = src[i];
        // The weights 77 + 154 + 25 sum to 256, so >> 8 keeps white at 255.
        uint32_t y = (77 * Channel(p, 16) + 154 * Channel(p, 8) + 25 * Channel(p, 0)) >> 8;
        dst[i] = Pack(p >> 24, y, y, y);
    }
}

void SepiaPixels(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // The coefficients are single-precision constants; products are taken in double.
    const double kr = 0.299f, kg = 0.587f, kb = 0.114f;
    const double tr = 0.866f, tg = 0.768f, tb = 0.647f;
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = src[i];
        // Luma in float, then scaled per channel by the tones and truncated; white comes out near
        // (220, 195, 164).
        float y = float(kr * Channel(p, 16) + kg * Channel(p, 8) + kb * Channel(p, 0));
        dst[i] = Pack(p >> 24, uint32_t(tr * y), uint32_t(tg * y), uint32_t(tb * y));
    }
}

void ColorizePixels(uint32_t colour, const uint32_t* src, int32_t width, int32_t height,
                    uint32_t* dst) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // Only the colour's hue is used; each pixel keeps its own saturation and value.
    const uint32_t hue = RgbToHsv(colour) >> 16;
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = src[i];
        uint32_t sv = RgbToHsv(p) & 0xFFFF;
        // HsvToRgb gives alpha 0, so the source alpha is put back.
        dst[i] = (p & 0xFF000000u) | HsvToRgb(hue << 16 | sv);
    }
}

void ConvertPixelsByColourMode(uint32_t colour_mode, uint32_t* pixels, int32_t width,
                               int32_t height) {
    if (colour_mode == kColourNormal) return;
    if (colour_mode == kColourMono) {
        MonoPixels(pixels, width, height, pixels);
    } else if (colour_mode == kColourSepia) {
        SepiaPixels(pixels, width, height, pixels);
    } else {
        // Every other value is taken as a colour, so 0x000001 and 0x000002 are never colourising
        // colours.
        ColorizePixels(colour_mode, pixels, width, height, pixels);
    }
}

uint32_t RgbToHsv(uint32_t colour) {
    const int r = int(Channel(colour, 16)), g = int(Channel(colour, 8)),
              b = int(Channel(colour, 0));
    // The largest channel; ties go to green before red and to blue before both.
    enum { kRed, kGreen, kBlue } largest;
    if (r > g) {
        largest = r > b ? kRed : kBlue;
    } else {
        largest = g > b ? kGreen : kBlue;
    }
    const int v = largest == kRed ? r : largest == kGreen ? g : b;
    const int lo = std::min({r, g, b});
    // Saturation as a 0..255 share of the value; it is 0 only for greys, whose hue stays 0.
    const int s = v != lo ? (v - lo) * 255 / v : 0;
    int h = 0;
    if (s != 0) {
        const int delta = v - lo;
        if (largest == kRed) {
            // Hue in degrees, truncated toward zero: orange 0xFF8000 has red largest and delta
            // 255, so h = 60 x 128 / 255 = 30. Negative results wrap by adding 360.
            h = 60 * (g - b) / delta;
        } else if (largest == kGreen) {
            h = 60 * (b - r) / delta + 120;
        } else {
            h = 60 * (r - g) / delta + 240;
        }
        if (h < 0) h += 360;
    }
    return uint32_t(h) << 16 | uint32_t(s) << 8 | uint32_t(v);
}

uint32_t HsvToRgb(uint32_t hsv) {
    const uint32_t h = hsv >> 16, s = (hsv >> 8) & 0xFF, v = hsv & 0xFF;
    if (s == 0) return Pack(0, v, v, v);
    // f is the position inside the hue's 60-degree sector, scaled to 0..359, since 6h mod 360
    // equals 6 x (h mod 60).
    const uint32_t f = (6 * h) % 360;
    const uint32_t sector = h / 60;
    // p is the floor colour, q falls and t rises across the sector. H 30, S 255, V 255 gives f
    // 180, p 0 and t 128, which is (255, 128, 0) again.
    const uint32_t p = (255 - s) * v / 255;
    const uint32_t q = (255 - s * f / 360) * v / 255;
    const uint32_t t = (255 - (360 - f) * s / 360) * v / 255;
    switch (sector) {
        case 0:
            return Pack(0, v, t, p);
        case 1:
            return Pack(0, q, v, p);
        case 2:
            return Pack(0, p, v, t);
        case 3:
            return Pack(0, p, q, v);
        case 4:
            return Pack(0, t, p, v);
        default:
            return Pack(0, v, p, q);
    }
}

const uint8_t* RuleBlendTable() {
    // Built on the first call by a function-local static, and the same pointer is returned to
    // every caller.
    static const auto* table = [] {
        auto* t = new uint8_t[256 * 256];
        for (int level = 0; level < 256; ++level) {
            // reach spans 0..383 as level goes 0..255, so at level 255 every rule value is at
            // least 128 below it.
            const int reach = level * 383 / 255;
            for (int rule = 0; rule < 256; ++rule) {
                // A linear ramp 128 rule values wide behind the reach: rule values 128 or more
                // below it get full weight.
                int v = reach >= rule ? (reach - rule) * 255 / 128 : 0;
                v = std::clamp(v, 0, 255);
                // Weights below 255 are eased by 1 - cos. At level 128 (reach 192), rule 64 gets
                // 255, rule 128 about 74, and rule 192 or above 0.
                if (v < 255) v = int((1.0 - std::cos((3.1415926535 / 2) * v / 255)) * 255);
                t[level * 256 + rule] = uint8_t(v);
            }
        }
        return t;
    }();
    return table;
}

void RuleTransitionBlendPlain(uint32_t* dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                              int32_t dst_pitch, const uint32_t* src, int32_t sx, int32_t sy,
                              int32_t src_pitch, const uint32_t* rule, int32_t level) {
    const uint8_t* weights = RuleBlendTable() + 256 * std::clamp(level, 0, 255);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* d = RowAt(dst, dst_pitch, dy + y) + dx;
        const uint32_t* s = RowAt(src, src_pitch, sy + y) + sx;
        // The rule advances by the source pitch and is read at the source's position; its blue
        // byte picks the weight.
        const uint32_t* r = RowAt(rule, src_pitch, sy + y) + sx;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t a = weights[r[x] & 0xFF];
            uint32_t out = d[x] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Each term is floored by >> 8 on its own before the sum, and the lanes version
                // keeps that order.
                out |= ((Channel(s[x], shift) * a >> 8) + (Channel(d[x], shift) * (255 - a) >> 8))
                       << shift;
            }
            d[x] = out;
        }
    }
}

// The mix four pixels at a time in 16-bit lanes: a full-screen rule transition mixes every
// pixel of the screen in every frame. Each term (c x w) >> 8 is the high half of c x (w << 8),
// and the lanes of both weights of every rule value are looked up whole, so that the plain
// version's bytes come out exactly.
void RuleTransitionMix(uint32_t* out, int32_t out_pitch, const uint32_t* under, int32_t under_pitch,
                       const uint32_t* src, const uint32_t* rule, int32_t src_pitch, int32_t width,
                       int32_t height, int32_t level) {
    const uint8_t* weights = RuleBlendTable() + 256 * std::clamp(level, 0, 255);
    // For each rule value, its weight and the weight left for the pixel underneath, shifted up
    // by 8 in four lanes: a pixel's channels.
    constexpr uint64_t kFourLanes = 0x0001000100010001u;
    // One 64-bit entry per rule value, holding four 16-bit lanes, one per channel.
    alignas(16) uint64_t source_lanes[256], under_lanes[256];
    for (int r = 0; r < 256; ++r) {
        source_lanes[r] = (uint64_t(weights[r]) << 8) * kFourLanes;
        under_lanes[r] = (uint64_t(255 - weights[r]) << 8) * kFourLanes;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    // two puts the weights of two neighbouring pixels side by side, r0 in the low 64 bits and r1
    // in the high, matching one unpacked half of four pixels.
    auto two = [](const uint64_t* lanes, uint32_t r0, uint32_t r1) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes + r0)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes + r1)));
    };
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* o = RowAt(out, out_pitch, y);
        const uint32_t* d = RowAt(under, under_pitch, y);
        const uint32_t* s = RowAt(src, src_pitch, y);
        const uint32_t* r = RowAt(rule, src_pitch, y);
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const uint32_t r0 = r[x] & 0xFF, r1 = r[x + 1] & 0xFF;
            const uint32_t r2 = r[x + 2] & 0xFF, r3 = r[x + 3] & 0xFF;
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            // Pixels 0 and 1 are widened to 16-bit channels, then each source and underneath
            // channel is multiplied by its weight and the two are summed; pixels 2 and 3 follow.
            const __m128i low = _mm_add_epi16(
                _mm_mulhi_epu16(_mm_unpacklo_epi8(sv, zero), two(source_lanes, r0, r1)),
                _mm_mulhi_epu16(_mm_unpacklo_epi8(dv, zero), two(under_lanes, r0, r1)));
            const __m128i high = _mm_add_epi16(
                _mm_mulhi_epu16(_mm_unpackhi_epi8(sv, zero), two(source_lanes, r2, r3)),
                _mm_mulhi_epu16(_mm_unpackhi_epi8(dv, zero), two(under_lanes, r2, r3)));
            // Packs back to bytes with unsigned saturation; the alpha lanes are mixed too, but are
            // replaced next.
            const __m128i mixed = _mm_packus_epi16(low, high);
            // The pixel underneath keeps its alpha.
            const __m128i kept =
                _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, dv));
            // The store comes after the loads of the same four pixels, so out may equal under.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), kept);
        }
        // The width % 4 pixels left over use the per-channel formula, so they match the lanes.
        for (; x < width; ++x) {
            const uint32_t a = weights[r[x] & 0xFF];
            uint32_t pixel = d[x] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                pixel |= ((Channel(s[x], shift) * a >> 8) + (Channel(d[x], shift) * (255 - a) >> 8))
                         << shift;
            }
            o[x] = pixel;
        }
    }
}

void RuleTransitionBlend(uint32_t* dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                         int32_t dst_pitch, const uint32_t* src, int32_t sx, int32_t sy,
                         int32_t src_pitch, const uint32_t* rule, int32_t level) {
    // out and under are the same destination block, so the mix happens in place.
    uint32_t* d = RowAt(dst, dst_pitch, dy) + dx;
    RuleTransitionMix(d, dst_pitch, d, dst_pitch, RowAt(src, src_pitch, sy) + sx,
                      RowAt(rule, src_pitch, sy) + sx, src_pitch, width, height, level);
}

}  // namespace engine
