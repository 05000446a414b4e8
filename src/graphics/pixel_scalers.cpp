#include "graphics/pixel_scalers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {

namespace {

const uint32_t* RowAt(const uint32_t* base, int32_t pitch, int64_t y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) + pitch * y);
}

uint32_t* RowAt(uint32_t* base, int32_t pitch, int64_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + pitch * y);
}

// One axis of samples: count pixels, the distance between two of them in pixels.
struct Line {
    const uint32_t* first;
    ptrdiff_t step;
    uint32_t At(int64_t i) const { return first[i * step]; }
};

struct OutLine {
    uint32_t* first;
    ptrdiff_t step;
    uint32_t& At(int64_t i) const { return first[i * step]; }
};

// Area average of n samples into m (n >= m).
void ReduceLine(const Line& in, int64_t n, const OutLine& out, int64_t m) {
    const double scale = double(n) / double(m);
    for (int64_t j = 0; j < m; ++j) {
        double sums[3] = {0, 0, 0};
        auto add = [&](uint32_t p, double weight) {
            for (int c = 0; c < 3; ++c) sums[c] += double((p >> (8 * c)) & 0xFF) * weight;
        };
        const double start = double(j) * scale;
        int64_t i = int64_t(start);
        const double cover = 1.0 - (start - double(i));
        if (cover != 1.0) {
            add(in.At(i), cover);
            ++i;
        }
        const double end = start + scale;
        const int64_t e = int64_t(end);
        for (; i < e; ++i) add(in.At(i), 1.0);
        double weight = scale;
        if (e < n - 1) {
            if (end - double(e) != 0) add(in.At(e), end - double(e));
        } else {
            weight = scale - (end - double(e));  // the last samples: nothing past e is read
        }
        uint32_t pixel = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            double v = sums[c] / weight;
            pixel |= (v > 255 ? 255u : uint32_t(v)) << (8 * c);
        }
        out.At(j) = pixel;
    }
}

// Linear enlargement of n samples into m (n < m); all four bytes alike.
void EnlargeLine(const Line& in, int64_t n, const OutLine& out, int64_t m) {
    const double scale = double(n) / double(m);
    for (int64_t j = 0; j < m; ++j) {
        const double pos = double(j) * scale;
        const int64_t i = int64_t(pos);
        if (i >= n - 1) {
            out.At(j) = in.At(n - 1);
            continue;
        }
        const double f = pos - double(i);
        const uint32_t a = in.At(i), b = in.At(i + 1);
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c) {
            double v =
                double((a >> (8 * c)) & 0xFF) * (1.0 - f) + double((b >> (8 * c)) & 0xFF) * f;
            pixel |= uint32_t(v) << (8 * c);
        }
        out.At(j) = pixel;
    }
}

void ResampleLine(const Line& in, int64_t n, const OutLine& out, int64_t m) {
    if (n >= m) {
        ReduceLine(in, n, out, m);
    } else {
        EnlargeLine(in, n, out, m);
    }
}

}  // namespace

void CopyPixels(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                int32_t src_pitch, int32_t dst_pitch) {
    if (width <= 0) return;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(RowAt(dst, dst_pitch, y), RowAt(src, src_pitch, y), size_t(width) * 4);
    }
}

void ShrinkPixelsNearest(const uint32_t* src, int32_t src_width, int32_t src_height,
                         int32_t src_pitch, uint32_t* dst, int32_t dst_width, int32_t dst_height,
                         int32_t dst_pitch) {
    if (dst_width <= 0 || dst_height <= 0 || dst_width > src_width || dst_height > src_height) {
        return;
    }
    const double sx = double(src_width) / dst_width;
    const double sy = double(src_height) / dst_height;
    const int64_t step_x = int64_t(sx);
    const double carry_x = sx - double(step_x);
    const int64_t step_y = int64_t(sy - 1);
    const double carry_y = (sy - 1) - double(step_y);
    const int64_t start_x = int64_t(sx / 2);
    const double fx0 = sx / 2 - double(start_x);
    int64_t row = int64_t(sy / 2);
    double fy = sy / 2 - double(row);
    for (int32_t y = 0; y < dst_height; ++y) {
        // The walk stays inside the source; the bounds only guard against rounding.
        const uint32_t* in = RowAt(src, src_pitch, std::min<int64_t>(row, src_height - 1));
        uint32_t* out = RowAt(dst, dst_pitch, y);
        int64_t col = start_x;
        double fx = fx0;
        for (int32_t x = 0; x < dst_width; ++x) {
            out[x] = in[std::min<int64_t>(col, src_width - 1)];
            col += step_x;
            fx += carry_x;
            if (fx >= 1.0) {
                ++col;
                fx -= 1.0;
            }
        }
        row += 1 + step_y;
        fy += carry_y;
        if (fy >= 1.0) {
            ++row;
            fy -= 1.0;
        }
    }
}

void EnlargePixelsNearest(const uint32_t* src, int32_t src_width, int32_t src_height,
                          int32_t src_pitch, uint32_t* dst, int32_t dst_width, int32_t dst_height,
                          int32_t dst_pitch) {
    if (src_width <= 0 || src_height <= 0 || dst_width <= 0 || dst_height <= 0) return;
    const double kx = double(dst_width) / src_width;
    const double ky = double(dst_height) / src_height - 1;
    int32_t rows = 0;
    double fy = 0;
    for (int32_t sy = 0; sy < src_height; ++sy) {
        const uint32_t* in = RowAt(src, src_pitch, sy);
        uint32_t* out = RowAt(dst, dst_pitch, rows);
        int32_t written = 0;
        double fx = 0;
        for (int32_t sx = 0; sx < src_width; ++sx) {
            fx += kx;
            while (fx >= 1.0) {
                if (written < dst_width) out[written++] = in[sx];
                fx -= 1.0;
            }
        }
        if (++rows == dst_height) return;
        fy += ky;
        while (fy >= 1.0) {
            std::memcpy(RowAt(dst, dst_pitch, rows), out, size_t(dst_width) * 4);
            if (++rows == dst_height) return;
            fy -= 1.0;
        }
    }
}

void ResamplePixelsFiltered(const uint32_t* src, int32_t src_width, int32_t src_height,
                            int32_t src_pitch, uint32_t* dst, int32_t dst_width, int32_t dst_height,
                            int32_t dst_pitch) {
    if (src_width < 1 || src_height < 1 || dst_width < 1 || dst_height < 1) return;
    std::unique_ptr<uint32_t, decltype(&std::free)> work(
        static_cast<uint32_t*>(std::calloc(size_t(dst_width) * src_height, 4)), &std::free);
    if (!work) return;
    for (int32_t y = 0; y < src_height; ++y) {
        ResampleLine({RowAt(src, src_pitch, y), 1}, src_width,
                     {work.get() + size_t(y) * dst_width, 1}, dst_width);
    }
    const ptrdiff_t dst_step = dst_pitch / 4;
    for (int32_t x = 0; x < dst_width; ++x) {
        ResampleLine({work.get() + x, dst_width}, src_height, {dst + x, dst_step}, dst_height);
    }
}

}  // namespace engine
