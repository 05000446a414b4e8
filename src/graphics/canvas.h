// Canvases: blocks of 32-bit pixels (rows top-down, pitch width x 4) with a position, a size
// and a clip rectangle. Memory canvases hold screen captures and the frames of the screen
// transitions.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"

namespace platform {
class Presenter;
}

namespace engine {

struct DibCanvas {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t clip_left;
    int32_t clip_top;
    int32_t clip_right;
    int32_t clip_bottom;
    void* bitmap;  // the presenter's surface behind a window canvas; null for memory canvases
    uint32_t* pixels;
    void* dc;  // unused by memory canvases
};

// The screen the canvases of frames and transitions cover.
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;

// The software renderer's window canvas: 800 x 600 zero-filled pixels at (0, 0), clipped to
// the screen, whose frames the window's presenter shows as they are (the presenter stands in
// bitmap). Null without a presenter or when memory runs out.
DibCanvas* CreateWindowCanvas(platform::Presenter* window_presenter);
// A canvas of zero-filled pixels; null for an empty or negative size or when memory runs out.
DibCanvas* CreateMemoryCanvas(int32_t x, int32_t y, int32_t width, int32_t height);
// Nothing for null; gives back the pixels of either kind of canvas.
void DestroyCanvas(DibCanvas* canvas);
void ClearCanvas(DibCanvas* canvas);

// Copies the 800 x 600 pixels of one screen canvas into another; nothing when either is
// smaller than the screen.
void CopyScreenCanvas(DibCanvas* dst, const DibCanvas* src);

// Copies a rectangle of the source canvas to the same place, or to (x, y), of the destination.
// Each canvas's rows advance by its own width, and the rectangle is clipped to both canvases.
void CopyCanvasRect(DibCanvas* dst, const DibCanvas* src, const RECT& rect);
void CopyCanvasRectTo(DibCanvas* dst, const DibCanvas* src, const RECT& rect, int32_t x, int32_t y);

// Alpha-blends h rows of w pixels: each colour channel (s x a + d x (255 - a)) / 255 with a
// the source alpha; the destination alpha byte becomes 0.
void AlphaBlendPixels(const uint32_t* src, uint32_t* dst, int32_t w, int32_t h, int32_t src_pitch,
                      int32_t dst_pitch);

// Blends a w x h block (pitch w x 4) into the canvas at (x, y), clipped against the canvas, or
// with use_clip at (clip left + x, clip top + y) clipped against the clip rectangle. 0 for a
// null canvas or source, else 1.
int BlendPixelsIntoCanvas(DibCanvas* canvas, const uint32_t* src, int32_t x, int32_t y, int32_t w,
                          int32_t h, uint32_t use_clip);

// Copies h rows of w pixels, writing fill zero pixels after each row, then fill_rows further
// rows of w + fill zero pixels.
void CopyPixelsZeroFill(const uint32_t* src, uint32_t* dst, int32_t w, int32_t h, int32_t src_pitch,
                        int32_t dst_pitch, int32_t fill, int32_t fill_rows);

// Copies the w x h block at (sx, sy) of a source of src_width x src_height pixels to (x, y) of
// the canvas, clipped against both, and clears the canvas right of and below the copy. 0 for a
// null canvas or source, else 1.
int CopyPixelsIntoCanvas(DibCanvas* canvas, const uint32_t* src, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height);

}  // namespace engine
