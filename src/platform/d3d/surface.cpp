/*
 * Surfaces here are plain blocks of memory from calloc. Each call that touches pixels first
 * finishes queued drawing, then checks in order the test fault plan, loss and the lock flag. Blt
 * and BltFast check their rectangles, and Blt with a clipper also trims them, before CopyRect
 * copies same-size rectangles row by row between 3- and 4-byte pixels. Successful copies, fills
 * and flips into a primary without back-buffer caps go to the current presenter. The back buffer,
 * z-buffer and clipper are held references, released when the surface is destroyed.
 */
#include "platform/d3d/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d/device_host.h"
#include "platform/d3d/direct_draw.h"
#include "platform/d3d/pixel_ops.h"
#include "platform/d3d/surface_registry.h"
#include "platform/window/presenter.h"

namespace platform::d3d {
namespace {

// Integer division: a 24-bit format gives 3, a 32-bit one 4, and a bit count under 8 gives 0.
uint32_t BytesPerPixel(const PixelFormat& f) {
    return f.bitCount / 8;
}

bool IsColorFormat(const PixelFormat& f) {
    return (f.flags & kPfRgb) != 0;
}

// Right and bottom are exclusive, so {0, 0, 640, 480} fits a 640x480 surface; empty or inverted
// rectangles fail. The int64 casts keep the comparison with the unsigned size signed.
bool RectInside(const Rect& r, uint32_t width, uint32_t height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<int64_t>(r.right) <= width && static_cast<int64_t>(r.bottom) <= height;
}

// Coordinates this far out cannot touch any surface; refusing them first keeps the clipping
// arithmetic far from overflow.
bool SaneRect(const Rect& r) {
    // 2^24 is 16,777,216, so the difference of any two accepted coordinates stays far inside
    // int32.
    constexpr int32_t kFar = 1 << 24;
    auto near = [](int32_t v) { return v > -kFar && v < kFar; };
    return near(r.left) && near(r.top) && near(r.right) && near(r.bottom);
}

Rect WholeRect(const Surface& s) {
    return Rect{0, 0, static_cast<int32_t>(s.Width()), static_cast<int32_t>(s.Height())};
}

}  // namespace

Result Clipper::SetWindow() {
    // Only records the window; Blt and ColorFill clip whenever any clipper is set, whatever this
    // flag says.
    hasWindow_ = true;
    return Result::Ok;
}

Surface::Surface(std::shared_ptr<DisplayContext> display, uint32_t caps, uint32_t width,
                 uint32_t height, const PixelFormat& format, MemoryKind memory)
    : display_(std::move(display)),
      caps_(caps),
      width_(width),
      height_(height),
      format_(format),
      memory_(memory) {
    // Registration lets a loss over all live surfaces reach this one; the destructor unregisters
    // it.
    RegisterSurface(this);
}

// calloc, not a filled vector: a large block comes from the kernel as pages that stay zero
// until first written, so a surface weighs on resident memory only once something is drawn
// into it. Textures made ahead of their use (every glyph atlas, the transition tiles) cost
// nothing while they wait.
bool Surface::TakeZeroedMemory(int32_t pitch) {
    // The size is computed in size_t: a pitch of 2560 bytes over 480 rows asks for 1,228,800
    // bytes. On failure bits_ and pitch_ are left as they were.
    storage_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pitch) * height_, 1)));
    if (!storage_) return false;
    bits_ = storage_.get();
    pitch_ = pitch;
    return true;
}

Surface::~Surface() {
    UnregisterSurface(this);
    if (backBuffer_) backBuffer_->Release();
    if (zbuffer_) zbuffer_->Release();
    if (clipper_) clipper_->Release();
    // Only a primary without back-buffer caps clears the display's primary flag, so destroying a
    // flip chain's back buffer leaves it set.
    if (IsPrimary() && (caps_ & kCapsBackBuffer) == 0) display_->hasPrimary = false;
}

Result Surface::IsLost() const {
    // Lost when marked so, or for good once the display context is no longer alive; Restore then
    // answers NoDirectDraw.
    return (lost_ || !display_->alive) ? Result::SurfaceLost : Result::Ok;
}

void Surface::LoseForTesting() {
    FinishPendingDrawing();
    lost_ = true;
}

Result Surface::Restore() {
    FinishPendingDrawing();
    if (!display_->alive) return Result::NoDirectDraw;
    if (!lost_) return Result::Ok;
    // A test's fault plan can make the restore fail, leaving the surface lost.
    if (CurrentFaultPlan().failRestore) return Result::Generic;
    lost_ = false;
    uint32_t bytes = BytesPerPixel(format_);
    // Every pixel of every row gets kRestoredPattern in the surface's pixel size; bytes past width
    // in each row are left alone.
    for (uint32_t y = 0; y < height_; ++y) {
        uint8_t* row = bits_ + static_cast<int64_t>(y) * pitch_;
        for (uint32_t x = 0; x < width_; ++x) WritePixel(row + x * bytes, bytes, kRestoredPattern);
    }
    // A back buffer is restored along with its front, and its result becomes this call's result.
    if (backBuffer_) return backBuffer_->Restore();
    return Result::Ok;
}

Result Surface::Lock(LockedRect* out) {
    if (out == nullptr) return Result::InvalidParams;
    FinishPendingDrawing();
    if (IsLost() != Result::Ok) return Result::SurfaceLost;
    FaultPlan& faults = CurrentFaultPlan();
    // Each pending busy count makes one Lock report StillDrawing before the real lock state is
    // looked at.
    if (faults.lockBusyCount > 0) {
        --faults.lockBusyCount;
        return Result::StillDrawing;
    }
    // Locks do not nest: a second Lock before Unlock fails instead of waiting.
    if (locked_) return Result::StillDrawing;
    locked_ = true;
    *out = LockedRect{bits_, pitch_, width_, height_, format_};
    return Result::Ok;
}

Result Surface::Unlock() {
    if (!locked_) return Result::InvalidParams;
    locked_ = false;
    return Result::Ok;
}

Result Surface::CopyRect(const Rect& dst, Surface* src, const Rect& srcRect) {
    // Only RGB formats of 3 or 4 bytes per pixel are copied; the callers have already made both
    // rectangles the same size and inside their surfaces.
    if (!IsColorFormat(format_) || !IsColorFormat(src->format_)) return Result::Unsupported;
    uint32_t db = BytesPerPixel(format_), sb = BytesPerPixel(src->format_);
    if ((db != 4 && db != 3) || (sb != 4 && sb != 3)) return Result::Unsupported;
    auto w = static_cast<int32_t>(dst.Width()), h = static_cast<int32_t>(dst.Height());
    // Rows go bottom-up when an overlapping copy within one surface moves down.
    bool upward = src == this && dst.top > srcRect.top;
    for (int32_t k = 0; k < h; ++k) {
        int32_t r = upward ? h - 1 - k : k;
        uint8_t* d = bits_ + static_cast<int64_t>(dst.top + r) * pitch_ + dst.left * db;
        const uint8_t* s =
            src->bits_ + static_cast<int64_t>(srcRect.top + r) * src->pitch_ + srcRect.left * sb;
        CopyPixelRow(d, db, s, sb, w);
    }
    return Result::Ok;
}

Result Surface::Blt(const Rect* dst, Surface* src, const Rect* srcRect, uint32_t /*flags*/) {
    if (src == nullptr) return Result::InvalidParams;
    FinishPendingDrawing();
    FaultPlan& faults = CurrentFaultPlan();
    // The fault check comes before the loss and lock checks, so a planned failure uses up its
    // count even on a lost surface.
    if (faults.failBltCount > 0) {
        --faults.failBltCount;
        return Result::Generic;
    }
    if (IsLost() != Result::Ok || src->IsLost() != Result::Ok) return Result::SurfaceLost;
    if (locked_ || src->locked_) return Result::StillDrawing;
    Rect d = dst ? *dst : WholeRect(*this);
    Rect s = srcRect ? *srcRect : WholeRect(*src);
    // Sizes must match exactly, since copies never stretch, and must be non-empty; this holds
    // before any clipping.
    if (!SaneRect(d) || !SaneRect(s) || d.Width() != s.Width() || d.Height() != s.Height() ||
        d.Width() <= 0 || d.Height() <= 0) {
        return Result::InvalidRect;
    }
    if (clipper_) {
        // For d = {-10, 0, 90, 50} on a 64-wide surface, cutLeft is 10 and cutRight 26, so d
        // becomes {0, 0, 64, 50} and s loses 10 columns on the left and 26 on the right, keeping
        // both 64 wide.
        int32_t cutLeft = std::max(0, -d.left), cutTop = std::max(0, -d.top);
        int32_t cutRight = std::max<int64_t>(0, int64_t{d.right} - width_);
        int32_t cutBottom = std::max<int64_t>(0, int64_t{d.bottom} - height_);
        d = Rect{d.left + cutLeft, d.top + cutTop, d.right - cutRight, d.bottom - cutBottom};
        s = Rect{s.left + cutLeft, s.top + cutTop, s.right - cutRight, s.bottom - cutBottom};
        if (d.Width() <= 0 || d.Height() <= 0) return Result::Ok;  // wholly outside the window
    }
    // Still checked after clipping: the source may reach outside src, and without a clipper the
    // destination must fit as given.
    if (!RectInside(d, width_, height_) || !RectInside(s, src->width_, src->height_)) {
        return Result::InvalidRect;
    }
    Result r = CopyRect(d, src, s);
    // When CopyRect fails on an unsupported format, nothing is presented.
    if (r == Result::Ok) PresentIfPrimary();
    return r;
}

Result Surface::ColorFill(const Rect* dst, uint32_t value, uint32_t /*flags*/) {
    FinishPendingDrawing();
    if (IsLost() != Result::Ok) return Result::SurfaceLost;
    if (locked_) return Result::StillDrawing;
    Rect d = dst ? *dst : WholeRect(*this);
    if (!SaneRect(d)) return Result::InvalidRect;
    if (clipper_) {
        // Only the destination is clipped here, as there is no source to trim alike.
        d = Rect{std::max(d.left, 0), std::max(d.top, 0),
                 static_cast<int32_t>(std::min<int64_t>(d.right, width_)),
                 static_cast<int32_t>(std::min<int64_t>(d.bottom, height_))};
        if (d.Width() <= 0 || d.Height() <= 0) return Result::Ok;
    }
    if (!RectInside(d, width_, height_)) return Result::InvalidRect;
    // Unlike CopyRect, there is no check of the format's flags: value is written in whatever byte
    // size the format has.
    uint32_t bytes = BytesPerPixel(format_);
    for (int32_t y = d.top; y < d.bottom; ++y) {
        uint8_t* row = bits_ + static_cast<int64_t>(y) * pitch_;
        for (int32_t x = d.left; x < d.right; ++x) WritePixel(row + x * bytes, bytes, value);
    }
    PresentIfPrimary();
    return Result::Ok;
}

Result Surface::BltFast(int32_t x, int32_t y, Surface* src, const Rect* srcRect,
                        uint32_t /*flags*/) {
    if (src == nullptr) return Result::InvalidParams;
    FinishPendingDrawing();
    FaultPlan& faults = CurrentFaultPlan();
    if (faults.failBltFastCount > 0) {
        --faults.failBltFastCount;
        return Result::Generic;
    }
    if (IsLost() != Result::Ok || src->IsLost() != Result::Ok) return Result::SurfaceLost;
    if (locked_ || src->locked_) return Result::StillDrawing;
    Rect s = srcRect ? *srcRect : WholeRect(*src);
    if (!SaneRect(s)) return Result::InvalidRect;
    // The sums are made in int64 so that an x near INT32_MAX plus the width cannot overflow; a
    // negative x is refused later by RectInside.
    int64_t right = int64_t{x} + s.Width(), bottom = int64_t{y} + s.Height();
    if (right > INT32_MAX || bottom > INT32_MAX) return Result::InvalidRect;
    Rect d{x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    if (!RectInside(d, width_, height_) || !RectInside(s, src->width_, src->height_)) {
        return Result::InvalidRect;
    }
    Result r = CopyRect(d, src, s);
    if (r == Result::Ok) PresentIfPrimary();
    return r;
}

Result Surface::Flip(uint32_t /*flags*/) {
    FinishPendingDrawing();
    if (backBuffer_ == nullptr) return Result::InvalidParams;
    if (IsLost() != Result::Ok || backBuffer_->IsLost() != Result::Ok) return Result::SurfaceLost;
    if (locked_ || backBuffer_->locked_) return Result::StillDrawing;
    // The back buffer keeps its picture: the graphics code redraws every frame in full, and
    // a repaint of the window may show the last frame again.
    Result r = CopyRect(WholeRect(*this), backBuffer_, WholeRect(*backBuffer_));
    if (r == Result::Ok) PresentIfPrimary();
    return r;
}

Result Surface::GetAttachedSurface(uint32_t caps, Surface** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    // Only exact caps values match, so caps with extra bits set find nothing. Each success adds a
    // reference that the caller owns.
    if (caps == kCapsBackBuffer && backBuffer_) {
        backBuffer_->AddRef();
        *out = backBuffer_;
        return Result::Ok;
    }
    if (caps == kCapsZBuffer && zbuffer_) {
        zbuffer_->AddRef();
        *out = zbuffer_;
        return Result::Ok;
    }
    return Result::InvalidParams;
}

Result Surface::AddAttachedSurface(Surface* zbuffer) {
    // A z-buffer attaches only to a 3D device target of the same size, and only once.
    if (zbuffer == nullptr || (zbuffer->caps_ & kCapsZBuffer) == 0) return Result::InvalidParams;
    if ((caps_ & kCaps3DDevice) == 0) return Result::InvalidParams;
    if (zbuffer->width_ != width_ || zbuffer->height_ != height_) return Result::InvalidParams;
    if (zbuffer_) return Result::InvalidParams;  // one z-buffer per target
    zbuffer->AddRef();
    zbuffer_ = zbuffer;
    return Result::Ok;
}

Result Surface::SetClipper(Clipper* clipper) {
    // AddRef before Release, so setting the same clipper again never frees it in between; null
    // detaches the clipper.
    if (clipper) clipper->AddRef();
    if (clipper_) clipper_->Release();
    clipper_ = clipper;
    return Result::Ok;
}

void Surface::PresentIfPrimary() {
    if (!IsPrimary() || (caps_ & kCapsBackBuffer) != 0) return;
    if (Presenter* p = CurrentPresenter()) {
        // The pixels are passed as 32-bit words, with the row pitch in bytes as the surface keeps
        // it.
        p->PresentFrame(reinterpret_cast<const uint32_t*>(bits_), static_cast<int32_t>(width_),
                        static_cast<int32_t>(height_), pitch_);
    }
}

}  // namespace platform::d3d
