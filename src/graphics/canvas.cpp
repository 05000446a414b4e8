/*
 * Creates, frees and copies canvases of 32-bit pixels allocated with calloc, and blends or copies
 * pixel blocks into them, clipping in 64-bit arithmetic. A memory canvas starts all-zero, so its
 * clip rectangle is (0, 0, width, height) and its bitmap and dc are null. A window canvas is a
 * memory canvas of the screen's size whose bitmap holds the presenter. The copy and blend entry
 * points clip first, then pass row pointers and byte pitches to the row loops AlphaBlendPixels,
 * CopyPixelsZeroFill or CopyPixels.
 */
#include "graphics/canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "graphics/pixel_scalers.h"

namespace engine {

namespace {

// Steps pitch bytes per row; the product is taken in 64 bits because y is int64_t.
uint32_t* RowAt(uint32_t* base, int32_t pitch, int64_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + pitch * y);
}

const uint32_t* RowAt(const uint32_t* base, int32_t pitch, int64_t y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) + pitch * y);
}

// Width times height in size_t, so callers' byte counts (times 4) are not formed in int.
size_t PixelCount(const DibCanvas* c) {
    return size_t(c->width) * size_t(c->height);
}

}  // namespace

DibCanvas* CreateWindowCanvas(platform::Presenter* window_presenter) {
    if (window_presenter == nullptr) return nullptr;
    DibCanvas* canvas = CreateMemoryCanvas(0, 0, kScreenWidth, kScreenHeight);
    // The presenter pointer is only stored; DestroyCanvas frees the pixels and the record but
    // never bitmap.
    if (canvas) canvas->bitmap = window_presenter;
    return canvas;
}

DibCanvas* CreateMemoryCanvas(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    // calloc zeroes every field, which leaves clip_left, clip_top, bitmap and dc at zero; only the
    // fields set below differ.
    auto* canvas = static_cast<DibCanvas*>(std::calloc(1, sizeof(DibCanvas)));
    if (!canvas) return nullptr;
    canvas->pixels = static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), 4));
    // When the pixels cannot be had, the half-built record is freed before returning null.
    if (!canvas->pixels) {
        std::free(canvas);
        return nullptr;
    }
    canvas->x = x;
    canvas->y = y;
    canvas->width = width;
    canvas->height = height;
    canvas->clip_right = width;
    canvas->clip_bottom = height;
    return canvas;
}

void DestroyCanvas(DibCanvas* canvas) {
    if (!canvas) return;
    std::free(canvas->pixels);
    std::free(canvas);
}

void ClearCanvas(DibCanvas* canvas) {
    // Zeroes all width times height pixels; position and clip rectangle stay as they are.
    if (canvas && canvas->pixels) std::memset(canvas->pixels, 0, PixelCount(canvas) * 4);
}

void CopyScreenCanvas(DibCanvas* dst, const DibCanvas* src) {
    const size_t screen = size_t(kScreenWidth) * kScreenHeight;
    if (!dst || !src || !dst->pixels || !src->pixels) return;
    // Both must hold at least 800 x 600 pixels; the copy below is one run of that many pixels from
    // the start of each block.
    if (PixelCount(dst) < screen || PixelCount(src) < screen) return;
    std::memcpy(dst->pixels, src->pixels, screen * 4);
}

void CopyCanvasRectTo(DibCanvas* dst, const DibCanvas* src, const RECT& rect, int32_t x,
                      int32_t y) {
    if (!dst || !src || !dst->pixels || !src->pixels) return;
    // Clip the source rectangle to the source, then its destination to the destination.
    int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    int64_t right = std::min<int64_t>(rect.right, src->width);
    int64_t bottom = std::min<int64_t>(rect.bottom, src->height);
    // dx, dy: where the clipped corner lands, moved by as much as the source edge was cut.
    // Example: rect left -5 with x 10 gives left 0, dx 15.
    int64_t dx = int64_t(x) + (left - rect.left), dy = int64_t(y) + (top - rect.top);
    // A destination start left of 0 cuts the same amount off the source start: x -20 with left 0
    // gives left 20, dx 0.
    if (dx < 0) {
        left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        top -= dy;
        dy = 0;
    }
    // The copy is capped so it never runs past the destination's right or bottom edge.
    right = std::min<int64_t>(right, left + (dst->width - dx));
    bottom = std::min<int64_t>(bottom, top + (dst->height - dy));
    // An empty rectangle after clipping, such as one lying wholly off either canvas, copies
    // nothing.
    if (left >= right || top >= bottom) return;
    CopyPixels(src->pixels + top * src->width + left, dst->pixels + dy * dst->width + dx,
               int32_t(right - left), int32_t(bottom - top), src->width * 4, dst->width * 4);
}

void CopyCanvasRect(DibCanvas* dst, const DibCanvas* src, const RECT& rect) {
    CopyCanvasRectTo(dst, src, rect, rect.left, rect.top);
}

void AlphaBlendPixels(const uint32_t* src, uint32_t* dst, int32_t w, int32_t h, int32_t src_pitch,
                      int32_t dst_pitch) {
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* s = RowAt(src, src_pitch, y);
        uint32_t* d = RowAt(dst, dst_pitch, y);
        for (int32_t x = 0; x < w; ++x) {
            // Alpha from the top byte; 0 keeps the destination colour and 255 takes the source.
            // Example: source 200, alpha 128, destination 100 gives (25600 + 12700) / 255 = 150.
            const uint32_t a = s[x] >> 24;
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t c =
                    (((s[x] >> shift) & 0xFF) * a + ((d[x] >> shift) & 0xFF) * (255 - a)) / 255;
                out |= std::min<uint32_t>(c, 255) << shift;
            }
            d[x] = out;
        }
    }
}

int BlendPixelsIntoCanvas(DibCanvas* canvas, const uint32_t* src, int32_t x, int32_t y, int32_t w,
                          int32_t h, uint32_t use_clip) {
    if (!canvas || !canvas->pixels || !src) return 0;
    int64_t left = 0, top = 0, right = canvas->width, bottom = canvas->height;
    int64_t px = x, py = y;
    // With use_clip, the bounds are the clip rectangle cut to the canvas, and the position is
    // offset by the unclamped clip corner.
    if (use_clip) {
        left = std::max<int64_t>(canvas->clip_left, 0);
        top = std::max<int64_t>(canvas->clip_top, 0);
        right = std::min<int64_t>(canvas->clip_right, canvas->width);
        bottom = std::min<int64_t>(canvas->clip_bottom, canvas->height);
        px += canvas->clip_left;
        py += canvas->clip_top;
    }
    const int64_t x0 = std::max(px, left), y0 = std::max(py, top);
    const int64_t x1 = std::min(px + w, right), y1 = std::min(py + h, bottom);
    // An empty intersection still returns 1.
    if (x0 >= x1 || y0 >= y1) return 1;
    // Skips the source rows and columns cut off at the top and left; the source pitch is w pixels.
    const uint32_t* from = src + (y0 - py) * int64_t(w) + (x0 - px);
    uint32_t* to = canvas->pixels + y0 * canvas->width + x0;
    AlphaBlendPixels(from, to, int32_t(x1 - x0), int32_t(y1 - y0), w * 4, canvas->width * 4);
    return 1;
}

void CopyPixelsZeroFill(const uint32_t* src, uint32_t* dst, int32_t w, int32_t h, int32_t src_pitch,
                        int32_t dst_pitch, int32_t fill, int32_t fill_rows) {
    // Negative widths and fills copy and clear nothing.
    w = std::max(w, 0);
    fill = std::max(fill, 0);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* d = RowAt(dst, dst_pitch, y);
        std::memcpy(d, RowAt(src, src_pitch, y), size_t(w) * 4);
        std::memset(d + w, 0, size_t(fill) * 4);
    }
    // The cleared rows below start at the block's left edge, so the area left of the block is not
    // cleared.
    for (int32_t y = 0; y < fill_rows; ++y) {
        std::memset(RowAt(dst, dst_pitch, int64_t(std::max(h, 0)) + y), 0, size_t(w + fill) * 4);
    }
}

int CopyPixelsIntoCanvas(DibCanvas* canvas, const uint32_t* src, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height) {
    if (!canvas || !canvas->pixels || !src) return 0;
    // Clip the block against the source, then against the canvas, moving both ends together.
    int64_t bx = x, by = y, bsx = sx, bsy = sy, bw = w, bh = h;
    // cut raises *a to lo, moves the paired start *b by the same amount and shortens *len: source
    // x -3, x 10 and w 50 become 0, 13 and 47.
    auto cut = [](int64_t* a, int64_t* b, int64_t* len, int64_t lo) {
        if (*a < lo) {
            *len -= lo - *a;
            *b += lo - *a;
            *a = lo;
        }
    };
    // Source edges are cut first, then canvas edges; each cut also moves the other side's start.
    cut(&bsx, &bx, &bw, 0);
    cut(&bsy, &by, &bh, 0);
    cut(&bx, &bsx, &bw, 0);
    cut(&by, &bsy, &bh, 0);
    // The length is then capped by what remains of the source and of the canvas.
    bw = std::min({bw, int64_t(src_width) - bsx, int64_t(canvas->width) - bx});
    bh = std::min({bh, int64_t(src_height) - bsy, int64_t(canvas->height) - by});
    if (bw <= 0 || bh <= 0) return 1;
    // fill and fill_rows reach the canvas's right and bottom edges: a 200 x 100 block at (100,
    // 100) of an 800 x 600 canvas clears 500 pixels after each row and 400 rows below.
    CopyPixelsZeroFill(src + bsy * src_width + bsx, canvas->pixels + by * canvas->width + bx,
                       int32_t(bw), int32_t(bh), src_width * 4, canvas->width * 4,
                       int32_t(canvas->width - bx - bw), int32_t(canvas->height - by - bh));
    return 1;
}

}  // namespace engine
