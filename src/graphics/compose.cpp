#include "graphics/compose.h"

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
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + ptrdiff_t(pitch) * y);
}

uint32_t ComposeChannel(uint32_t d, uint32_t s, uint32_t mode) {
    switch (mode) {
        case kComposeMulti:
            return d * s / 255;
        case kComposeScreen:
            return std::min<uint32_t>(255, d + s - d * s / 255);
        case kComposeDodge:
            return s == 255 ? 255 : std::min<uint32_t>(255, d * 255 / (255 - s));
        case kComposeInvert:
            return 255 - d;
        case kComposeAdd:
        case kComposeTrueAdd:
            return std::min<uint32_t>(255, d + s);
        case kComposeSub:
            return d > s ? d - s : 0;
        default:
            return d;
    }
}

// Mode 0 lays the source in front of the destination, mode 8 behind it.
uint32_t ComposeOverOrBehind(uint32_t d, uint32_t s, bool behind) {
    const uint32_t da = d >> 24, sa = s >> 24;
    const uint32_t a = da + sa - da * sa / 255;
    if (a == 0) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            out |= ((Channel(d, shift) >> 1) + (Channel(s, shift) >> 1)) << shift;
        }
        return out;
    }
    // Weights of the destination and source colours.
    uint32_t wd, ws;
    if (behind) {
        wd = da;
        ws = (255 - da) * sa / 255;
    } else {
        wd = (255 - sa) * da / 255;
        ws = sa;
    }
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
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
    if (mode > kComposeBack) return;
    if (mode == kComposeInvert) {
        // The source is not read.
        for (int32_t y = 0; y < height; ++y) {
            uint32_t* d = RowAt(dst, dst_pitch, dy + y) + dx;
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
        float y = float(kr * Channel(p, 16) + kg * Channel(p, 8) + kb * Channel(p, 0));
        dst[i] = Pack(p >> 24, uint32_t(tr * y), uint32_t(tg * y), uint32_t(tb * y));
    }
}

void ColorizePixels(uint32_t colour, const uint32_t* src, int32_t width, int32_t height,
                    uint32_t* dst) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const uint32_t hue = RgbToHsv(colour) >> 16;
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = src[i];
        uint32_t sv = RgbToHsv(p) & 0xFFFF;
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
    const int s = v != lo ? (v - lo) * 255 / v : 0;
    int h = 0;
    if (s != 0) {
        const int delta = v - lo;
        if (largest == kRed) {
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
    const uint32_t f = (6 * h) % 360;
    const uint32_t sector = h / 60;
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
    static const auto* table = [] {
        auto* t = new uint8_t[256 * 256];
        for (int level = 0; level < 256; ++level) {
            const int reach = level * 383 / 255;
            for (int rule = 0; rule < 256; ++rule) {
                int v = reach >= rule ? (reach - rule) * 255 / 128 : 0;
                v = std::clamp(v, 0, 255);
                if (v < 255) v = int((1.0 - std::cos((3.1415926535 / 2) * v / 255)) * 255);
                t[level * 256 + rule] = uint8_t(v);
            }
        }
        return t;
    }();
    return table;
}

void RuleTransitionBlend(uint32_t* dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                         int32_t dst_pitch, const uint32_t* src, int32_t sx, int32_t sy,
                         int32_t src_pitch, const uint32_t* rule, int32_t level) {
    const uint8_t* weights = RuleBlendTable() + 256 * std::clamp(level, 0, 255);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* d = RowAt(dst, dst_pitch, dy + y) + dx;
        const uint32_t* s = RowAt(src, src_pitch, sy + y) + sx;
        const uint32_t* r = RowAt(rule, src_pitch, sy + y) + sx;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t a = weights[r[x] & 0xFF];
            uint32_t out = d[x] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                out |= ((Channel(s[x], shift) * a >> 8) + (Channel(d[x], shift) * (255 - a) >> 8))
                       << shift;
            }
            d[x] = out;
        }
    }
}

}  // namespace engine
