// Drawing contexts of the GDI kind over the device's pixels: one over a surface, one over the
// main window's client area, and the one copy between them that the graphics code makes when
// a blit to the window fails.
//
// A surface's context locks the surface until it is released, so it fails on a lost or busy
// surface as a lock does. The window's context is the client area itself (on this layer the
// pixels of the windowed primary); window drawing does not depend on DirectDraw, so it works
// while the primary reports itself lost, and releasing it shows what was drawn.
#pragma once

#include <cstdint>

#include "platform/d3d/ref_counted.h"
#include "platform/d3d/surface.h"
#include "platform/d3d/types.h"

namespace platform::d3d {

class DeviceContext {
public:
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

private:
    friend Result GetSurfaceDC(Surface*, DeviceContext**);
    friend Result ReleaseSurfaceDC(Surface*, DeviceContext*);
    friend Result GetWindowDC(DeviceContext**);
    friend Result ReleaseWindowDC(DeviceContext*);
    friend Result BitBlt(DeviceContext*, int32_t, int32_t, int32_t, int32_t, DeviceContext*,
                         int32_t, int32_t);
    DeviceContext() = default;

    Ref<Surface> surface_;
    uint8_t* bits_ = nullptr;
    int32_t pitch_ = 0;
    uint32_t width_ = 0, height_ = 0;
    uint32_t bytesPerPixel_ = 4;
    bool window_ = false;
};

// A context over a 24- or 32-bit colour surface; the surface stays locked until the context is
// given back with ReleaseSurfaceDC on the same surface.
Result GetSurfaceDC(Surface* surface, DeviceContext** out);
Result ReleaseSurfaceDC(Surface* surface, DeviceContext* dc);

// The main window's client area. Fails when there is no window to draw on (no windowed
// primary). ReleaseWindowDC shows the client area.
Result GetWindowDC(DeviceContext** out);
Result ReleaseWindowDC(DeviceContext* dc);

// Copies the w x h block at (srcX, srcY) of src to (x, y) of dst, trimmed to both contexts; a
// block wholly outside either copies nothing. 24-bit pixels read as alpha 255.
Result BitBlt(DeviceContext* dst, int32_t x, int32_t y, int32_t w, int32_t h, DeviceContext* src,
              int32_t srcX, int32_t srcY);

}  // namespace platform::d3d
