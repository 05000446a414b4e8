/*
 * Copies and scales 32-bit pixel blocks addressed by byte pitches. The nearest-neighbour scalers
 * walk each axis with floating accumulators. The enlarger writes each source pixel while its
 * accumulator reaches 1 and repeats finished rows. The shrinker steps through the source from the
 * middle of the first cell. ScalePixelsNearestPart builds, for each axis, a map from output index
 * to source index with the same arithmetic, so it picks the source pixels the scalers would pick.
 * The filtered resampler runs ReduceLine or EnlargeLine over every row into a work buffer, then
 * over every column of that buffer.
 */
#include "graphics/pixel_scalers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

namespace {

// The product is 64-bit because y is int64_t, so a large row offset does not wrap in int32_t.
const uint32_t* RowAt(const uint32_t* base, int32_t pitch, int64_t y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) + pitch * y);
}

uint32_t* RowAt(uint32_t* base, int32_t pitch, int64_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + pitch * y);
}

// One axis of samples: count pixels, the distance between two of them in pixels.
struct Line {
    const uint32_t* first;
    // step is counted in pixels, not bytes: 1 walks a row, and a row length walks a column.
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
    // Output j averages the source interval [j x scale, (j + 1) x scale): a partly covered first
    // sample weighted by its covered part, whole samples by 1, and a partly covered last sample by
    // its part. For n = 3, m = 2 (scale 1.5), output 0 is (p0 + 0.5 p1) / 1.5 and output 1 is (0.5
    // p1 + p2) / 1.5.
    const double scale = double(n) / double(m);
    for (int64_t j = 0; j < m; ++j) {
        double sums[3] = {0, 0, 0};
        auto add = [&](uint32_t p, double weight) {
            // Only the three low bytes are summed; the alpha byte is dropped and written as 255
            // below.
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
        // A partial sample at e is read only while e is below n - 1. At the end of the line its
        // fraction is taken out of the weight instead, so no index at or past n is read when end
        // lands on n.
        if (e < n - 1) {
            if (end - double(e) != 0) add(in.At(e), end - double(e));
        } else {
            weight = scale - (end - double(e));  // the last samples: nothing past e is read
        }
        uint32_t pixel = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            // The result is clamped at 255, and the cast truncates, so 254.9 gives 254.
            double v = sums[c] / weight;
            pixel |= (v > 255 ? 255u : uint32_t(v)) << (8 * c);
        }
        out.At(j) = pixel;
    }
}

// Linear enlargement of n samples into m (n < m); all four bytes alike.
void EnlargeLine(const Line& in, int64_t n, const OutLine& out, int64_t m) {
    // Output j samples position j x n / m and mixes the two neighbouring samples by the fraction;
    // positions at or past n - 1 copy the last sample. For n = 2, m = 4, the outputs are a, (a +
    // b) / 2, b, b.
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

// Which source pixel each output first .. first + count - 1 of one axis takes (-1: the scaler
// writes nothing there), walking the axis exactly as the scalers below do. The scalers take
// 1.0 away from their accumulator one step at a time; below 2^52 each step is exact, so taking
// the whole part at once leaves the same value.
void EnlargeColumnMap(int64_t n, int64_t m, int64_t first, int64_t count, int32_t* map) {
    // Source pixel sx fills the outputs [written, written + k), where k is the whole part of the
    // accumulator. For n = 2, m = 5 (kx = 2.5), outputs 0-1 take 0 and fx keeps 0.5; then fx = 3.0
    // sends outputs 2-4 to 1. Outputs the walk never reaches stay -1.
    std::fill_n(map, count, -1);
    if (n <= 0 || m <= 0) return;
    const double kx = double(m) / double(n);
    double fx = 0;
    int64_t written = 0;
    for (int64_t sx = 0; sx < n && written < first + count; ++sx) {
        fx += kx;
        if (fx < 1.0) continue;
        const auto k = int64_t(fx);
        fx -= double(k);
        const int64_t end = std::min(written + k, m);
        for (int64_t j = std::max(written, first); j < std::min(end, first + count); ++j) {
            map[j - first] = int32_t(sx);
        }
        written = end;
    }
}

// Each source row gives one output row, plus one repeat for each whole unit reached by an
// accumulator of m / n - 1. For n = 2, m = 5 (ky = 1.5), row 0 fills outputs 0-1 and fy keeps 0.5;
// then fy = 2.0 gives row 1 outputs 2-4. When m < n, ky is negative and rows map one to one up to
// m.
void EnlargeRowMap(int64_t n, int64_t m, int64_t first, int64_t count, int32_t* map) {
    std::fill_n(map, count, -1);
    if (n <= 0 || m <= 0) return;
    const double ky = double(m) / double(n) - 1;
    double fy = 0;
    int64_t rows = 0;
    for (int64_t sy = 0; sy < n && rows < std::min(m, first + count); ++sy) {
        int64_t k = 1;  // the row itself, then its repeats
        fy += ky;
        if (fy >= 1.0) {
            const auto repeats = int64_t(fy);
            fy -= double(repeats);
            k += repeats;
        }
        const int64_t end = std::min(rows + k, m);
        for (int64_t j = std::max(rows, first); j < std::min(end, first + count); ++j) {
            map[j - first] = int32_t(sy);
        }
        rows = end;
    }
}

// step: the whole pixels the walk moves per output; carry: the fraction; start, f0: where it
// starts.
void ShrinkMap(int64_t n, int64_t step, double carry, int64_t start, double f0, int64_t first,
               int64_t count, int32_t* map) {
    // Output j takes pixel at. Then at moves by step, and by one more whenever f crosses 1. The
    // walk covers all first + count outputs to reach the window, and it clamps the index to n - 1
    // as the scaler does.
    int64_t at = start;
    double f = f0;
    for (int64_t j = 0; j < first + count; ++j) {
        if (j >= first) map[j - first] = int32_t(std::min(at, n - 1));
        at += step;
        f += carry;
        if (f >= 1.0) {
            ++at;
            f -= 1.0;
        }
    }
}

// Output j steps by int(n / m) and carries the fraction, starting at the middle of the first cell.
// For n = 10, m = 4 (sx = 2.5), it starts at 1 with f = 0.25, then takes columns 3, 6 and 8.
void ShrinkColumnMap(int64_t n, int64_t m, int64_t first, int64_t count, int32_t* map) {
    std::fill_n(map, count, -1);
    if (m <= 0 || m > n) return;
    const double sx = double(n) / double(m);
    const auto start = int64_t(sx / 2);
    ShrinkMap(n, int64_t(sx), sx - double(int64_t(sx)), start, sx / 2 - double(start), first, count,
              map);
}

void ShrinkRowMap(int64_t n, int64_t m, int64_t first, int64_t count, int32_t* map) {
    std::fill_n(map, count, -1);
    if (m <= 0 || m > n) return;
    const double sy = double(n) / double(m);
    // The rows step by 1 + int(sy - 1) with carry (sy - 1) - int(sy - 1), the same form
    // ShrinkPixelsNearest uses, so both round alike.
    const auto step = int64_t(sy - 1);
    const auto start = int64_t(sy / 2);
    ShrinkMap(n, 1 + step, (sy - 1) - double(step), start, sy / 2 - double(start), first, count,
              map);
}

// Equal sizes take ReduceLine, which then copies each sample with its alpha set to 255.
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

// Any destination larger than the source on either axis is refused, even when the other axis
// shrinks; ScalePixelsNearest splits such mixed cases.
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
        // Rows advance by 1 + step_y, plus one more each time fy crosses 1; ShrinkRowMap repeats
        // this exact form.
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
                // The written < dst_width guard stops accumulated rounding from running past the
                // row.
                if (written < dst_width) out[written++] = in[sx];
                fx -= 1.0;
            }
        }
        // Each source row is written once at rows and then copied whole for each repeat; returning
        // at dst_height keeps every copy inside the destination.
        if (++rows == dst_height) return;
        fy += ky;
        while (fy >= 1.0) {
            std::memcpy(RowAt(dst, dst_pitch, rows), out, size_t(dst_width) * 4);
            if (++rows == dst_height) return;
            fy -= 1.0;
        }
    }
}

void ScalePixelsNearest(const uint32_t* src, int32_t src_width, int32_t src_height,
                        int32_t src_pitch, uint32_t* dst, int32_t width, int32_t height,
                        int32_t dst_pitch, bool grow_x, bool grow_y) {
    if (grow_x == grow_y) {
        if (grow_x) {
            EnlargePixelsNearest(src, src_width, src_height, src_pitch, dst, width, height,
                                 dst_pitch);
        } else {
            ShrinkPixelsNearest(src, src_width, src_height, src_pitch, dst, width, height,
                                dst_pitch);
        }
        return;
    }
    // A single pass would crop the shrinking axis: one axis at a time.
    if (width <= 0 || src_height <= 0) return;
    // The intermediate has the final width and the source height, with a packed pitch of width x 4
    // bytes; the x axis is scaled first in both orders.
    std::vector<uint32_t> across(size_t(width) * size_t(src_height));
    if (grow_x) {
        EnlargePixelsNearest(src, src_width, src_height, src_pitch, across.data(), width,
                             src_height, width * 4);
        ShrinkPixelsNearest(across.data(), width, src_height, width * 4, dst, width, height,
                            dst_pitch);
    } else {
        ShrinkPixelsNearest(src, src_width, src_height, src_pitch, across.data(), width, src_height,
                            width * 4);
        EnlargePixelsNearest(across.data(), width, src_height, width * 4, dst, width, height,
                             dst_pitch);
    }
}

void ScalePixelsNearestPart(const uint32_t* src, int32_t src_width, int32_t src_height,
                            int32_t src_pitch, int32_t width, int32_t height, const RECT& part,
                            uint32_t* dst, int32_t dst_pitch, bool grow_x, bool grow_y) {
    // The part's size is computed in 64 bits, so right - left cannot overflow int32_t.
    const int64_t w = int64_t(part.right) - part.left, h = int64_t(part.bottom) - part.top;
    if (w <= 0 || h <= 0) return;
    // Both scalers give up on the whole image when either size is empty.
    const bool empty = src_width <= 0 || src_height <= 0 || width <= 0 || height <= 0;
    std::vector<int32_t> columns(size_t(w), -1), rows(size_t(h), -1);
    if (!empty) {
        (grow_x ? EnlargeColumnMap : ShrinkColumnMap)(src_width, width, part.left, w,
                                                      columns.data());
        (grow_y ? EnlargeRowMap : ShrinkRowMap)(src_height, height, part.top, h, rows.data());
    }
    // Row y of the part goes to dst row y: the part is written from dst on, not at its place in
    // the full result.
    for (int64_t y = 0; y < h; ++y) {
        uint32_t* out = RowAt(dst, dst_pitch, y);
        if (rows[y] < 0) {
            std::fill_n(out, w, 0u);
            continue;
        }
        const uint32_t* in = RowAt(src, src_pitch, rows[y]);
        for (int64_t x = 0; x < w; ++x) out[x] = columns[x] < 0 ? 0u : in[columns[x]];
    }
}

void ResamplePixelsFiltered(const uint32_t* src, int32_t src_width, int32_t src_height,
                            int32_t src_pitch, uint32_t* dst, int32_t dst_width, int32_t dst_height,
                            int32_t dst_pitch) {
    if (src_width < 1 || src_height < 1 || dst_width < 1 || dst_height < 1) return;
    // The work buffer holds dst_width x src_height pixels, every source row scaled across; if
    // calloc fails, dst is left untouched.
    std::unique_ptr<uint32_t, decltype(&std::free)> work(
        static_cast<uint32_t*>(std::calloc(size_t(dst_width) * src_height, 4)), &std::free);
    if (!work) return;
    for (int32_t y = 0; y < src_height; ++y) {
        ResampleLine({RowAt(src, src_pitch, y), 1}, src_width,
                     {work.get() + size_t(y) * dst_width, 1}, dst_width);
    }
    const ptrdiff_t dst_step = dst_pitch / 4;
    for (int32_t x = 0; x < dst_width; ++x) {
        // Column x of the work buffer has a stride of dst_width pixels; it is scaled into column x
        // of dst with a stride of dst_pitch / 4.
        ResampleLine({work.get() + x, dst_width}, src_height, {dst + x, dst_step}, dst_height);
    }
}

}  // namespace engine
