/*
 * Hands out drawing contexts over raw pixel memory and copies blocks between them. A surface
 * context is built from a successful Lock and keeps the surface, so ReleaseSurfaceDC can check it
 * gets the same surface back before unlocking. A window context reads the first registered
 * windowed primary's pixels without locking, and releasing it hands those pixels to the current
 * presenter. Each release deletes its context, so a context must be released once, by the function
 * matching how it was obtained.
 */
#include "platform/d3d/device_context.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d/device_host.h"
#include "platform/d3d/pixel_ops.h"
#include "platform/d3d/surface_registry.h"
#include "platform/window/presenter.h"

namespace platform::d3d {
namespace {

// A flip-chain front keeps kCapsFlip from its request and its back buffer carries kCapsBackBuffer,
// so only a primary made outside a chain passes.
bool IsWindowedPrimary(const Surface* s) {
    uint32_t caps = s->Caps();
    return (caps & kCapsPrimary) != 0 && (caps & (kCapsFlip | kCapsBackBuffer)) == 0;
}

}  // namespace

Result GetSurfaceDC(Surface* surface, DeviceContext** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    if (surface == nullptr) return Result::InvalidParams;
    const PixelFormat& f = surface->Format();
    // The format is checked before locking, so a refused format leaves the surface unlocked.
    if ((f.flags & kPfRgb) == 0 || (f.bitCount != 24 && f.bitCount != 32)) {
        return Result::Unsupported;
    }
    LockedRect locked;
    Result r = surface->Lock(&locked);
    // A failed lock passes its own result through with *out still null.
    if (r != Result::Ok) return r;
    auto* dc = new DeviceContext();
    dc->surface_ = Ref<Surface>(surface);
    dc->bits_ = locked.bits;
    dc->pitch_ = locked.pitch;
    dc->width_ = locked.width;
    dc->height_ = locked.height;
    dc->bytesPerPixel_ = f.bitCount / 8;
    *out = dc;
    return Result::Ok;
}

Result ReleaseSurfaceDC(Surface* surface, DeviceContext* dc) {
    // A window context, or one made over another surface, is refused and the surface stays locked.
    if (surface == nullptr || dc == nullptr || dc->window_ || dc->surface_.get() != surface) {
        return Result::InvalidParams;
    }
    surface->Unlock();
    delete dc;
    return Result::Ok;
}

Result GetWindowDC(DeviceContext** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    Surface* primary = nullptr;
    // The first match in registration order wins; later windowed primaries are ignored.
    ForEachSurface([&](Surface* s) {
        if (primary == nullptr && IsWindowedPrimary(s)) primary = s;
    });
    if (primary == nullptr) return Result::Generic;
    auto* dc = new DeviceContext();
    dc->surface_ = Ref<Surface>(primary);
    // The bits are read without Lock, so this works on a lost primary; bytesPerPixel_ keeps its
    // default of 4, matching the 32-bit primaries.
    dc->bits_ = primary->Bits();
    dc->pitch_ = primary->Pitch();
    dc->width_ = primary->Width();
    dc->height_ = primary->Height();
    dc->window_ = true;
    *out = dc;
    return Result::Ok;
}

Result ReleaseWindowDC(DeviceContext* dc) {
    if (dc == nullptr || !dc->window_) return Result::InvalidParams;
    // Queued frame drawing lands in the pixels before they are shown; with no presenter the
    // context is only deleted.
    FinishPendingDrawing();
    if (Presenter* p = CurrentPresenter()) {
        p->PresentFrame(reinterpret_cast<const uint32_t*>(dc->bits_),
                        static_cast<int32_t>(dc->width_), static_cast<int32_t>(dc->height_),
                        dc->pitch_);
    }
    delete dc;
    return Result::Ok;
}

Result BitBlt(DeviceContext* dst, int32_t x, int32_t y, int32_t w, int32_t h, DeviceContext* src,
              int32_t srcX, int32_t srcY) {
    if (dst == nullptr || src == nullptr) return Result::InvalidParams;
    FinishPendingDrawing();
    // Trim the block to both contexts, moving the source corner with the destination's.
    int64_t left = x, top = y, right = int64_t{x} + w, bottom = int64_t{y} + h;
    int64_t sx = srcX, sy = srcY;
    auto trim = [&](int64_t cutLeft, int64_t cutTop) {
        left += cutLeft;
        sx += cutLeft;
        top += cutTop;
        sy += cutTop;
    };
    trim(std::max<int64_t>(0, -left), std::max<int64_t>(0, -top));
    // The second trim handles a negative source corner, e.g. srcX = -2 with x = 5 gives sx 0 and
    // left 7.
    trim(std::max<int64_t>(0, -sx), std::max<int64_t>(0, -sy));
    right = std::min<int64_t>({right, dst->width_, left + (int64_t{src->width_} - sx)});
    bottom = std::min<int64_t>({bottom, dst->height_, top + (int64_t{src->height_} - sy)});
    // An empty result, including a w or h of zero or less, copies nothing and still succeeds.
    if (right <= left || bottom <= top) return Result::Ok;
    for (int64_t r = 0; r < bottom - top; ++r) {
        uint8_t* d = dst->bits_ + (top + r) * dst->pitch_ + left * dst->bytesPerPixel_;
        const uint8_t* s = src->bits_ + (sy + r) * src->pitch_ + sx * src->bytesPerPixel_;
        // Each row is converted between the two contexts' pixel sizes, so a 24-bit surface can be
        // copied to a 32-bit window.
        CopyPixelRow(d, dst->bytesPerPixel_, s, src->bytesPerPixel_, right - left);
    }
    return Result::Ok;
}

}  // namespace platform::d3d
