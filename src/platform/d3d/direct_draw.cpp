/*
 * Implements the DirectDraw-like object and the Direct3D-like object it hands out, both over one
 * shared DisplayContext. Calls first consult the host's fault plan and configuration, then the
 * display's cooperative level and mode. A mode change or restore marks this display's video-memory
 * surfaces lost. CreateSurface validates the request, chooses where the pixels live, and either
 * allocates zeroed memory or adopts the caller's buffer. The Direct3D object keeps the same
 * DisplayContext, so once the DirectDraw object is destroyed its calls return NoDirectDraw.
 */
#include "platform/d3d/direct_draw.h"

#include <algorithm>

#include "platform/d3d/device.h"
#include "platform/d3d/device_host.h"
#include "platform/d3d/surface_registry.h"
#include "platform/window/presenter.h"

namespace platform::d3d {
namespace {

// Limits that keep every size and offset computation far from overflow.
constexpr uint32_t kMaxSurfaceEdge = 16384;
// This is 256 MiB: 8192 x 8192 at 4 bytes is exactly the limit and passes, while 16384 x 16384 at
// 4 bytes is refused.
constexpr uint64_t kMaxSurfaceBytes = uint64_t{256} << 20;

bool Contains(const std::vector<DeviceType>& types, DeviceType t) {
    return std::find(types.begin(), types.end(), t) != types.end();
}

bool ValidFormat(const PixelFormat& f, bool zbuffer) {
    // Z-buffers take 16 or 32 bits and colour surfaces 16, 24 or 32; any other depth is
    // Unsupported.
    if (zbuffer) return (f.flags & kPfZBuffer) != 0 && (f.bitCount == 16 || f.bitCount == 32);
    return (f.flags & kPfRgb) != 0 && (f.bitCount == 16 || f.bitCount == 24 || f.bitCount == 32);
}

}  // namespace

Result DirectDraw::Create(DirectDraw** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    // *out is cleared first, so callers see null on every failure.
    if (CurrentFaultPlan().failDirectDrawCreate) return Result::Generic;
    *out = new DirectDraw();
    return Result::Ok;
}

DirectDraw::DirectDraw() : display_(std::make_shared<DisplayContext>()) {}

DirectDraw::~DirectDraw() {
    // The display goes back to the desktop with the object that changed it; whatever it
    // made is lost for good.
    RestoreDisplayMode();
    // Pending drawing finishes before alive turns false; Direct3D objects still holding the
    // display then fail with NoDirectDraw.
    FinishPendingDrawing();
    display_->alive = false;
}

void DirectDraw::LoseVideoSurfaces() {
    FinishPendingDrawing();
    ForEachSurface([&](Surface* s) {
        // Only surfaces of this DisplayContext are touched; surfaces of another DirectDraw object,
        // and other memory kinds, keep their state.
        if (s->display_ == display_ && s->memory_ == MemoryKind::Video) s->lost_ = true;
    });
}

Result DirectDraw::SetCooperativeLevel(DisplayCoop coop) {
    if (CurrentFaultPlan().failCooperativeLevel) return Result::Generic;
    // Dropping to the normal level first leaves any full-screen mode, which loses this display's
    // video surfaces.
    if (coop == DisplayCoop::Normal) RestoreDisplayMode();
    display_->coop = coop;
    return Result::Ok;
}

Result DirectDraw::EnumDisplayModes(const std::function<bool(const DisplayModeInfo&)>& visit) {
    Presenter* presenter = CurrentPresenter();
    // With no presenter there are no modes, and the call still succeeds.
    if (presenter == nullptr) return Result::Ok;
    for (const ScreenMode& m : presenter->ListModes()) {
        if (!visit(DisplayModeInfo{m.width, m.height, m.bitsPerPixel, m.refreshHz})) break;
    }
    return Result::Ok;
}

Result DirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    // The checks run in order of level, size, depth and presenter, so a bad size at the wrong
    // level reports Generic.
    if (display_->coop != DisplayCoop::FullscreenExclusive) return Result::Generic;
    if (width == 0 || height == 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge) {
        return Result::InvalidParams;
    }
    // Only 24 and 32 bits are accepted; render targets are 32-bit whatever depth is set.
    if (bitsPerPixel != 32 && bitsPerPixel != 24) return Result::Unsupported;
    Presenter* presenter = CurrentPresenter();
    if (presenter == nullptr ||
        !presenter->EnterFullscreen(ScreenMode{width, height, bitsPerPixel, 0})) {
        return Result::Unsupported;
    }
    // The mode is recorded, and surfaces are lost, only after the presenter accepts it; a refusal
    // changes nothing.
    display_->modeSet = true;
    display_->mode = DisplayModeInfo{width, height, bitsPerPixel, 0};
    LoseVideoSurfaces();
    return Result::Ok;
}

Result DirectDraw::RestoreDisplayMode() {
    // Without a set mode this returns at once, so repeated restores, including the one in the
    // destructor, lose nothing.
    if (!display_->modeSet) return Result::Ok;
    if (Presenter* presenter = CurrentPresenter()) presenter->LeaveFullscreen();
    display_->modeSet = false;
    LoseVideoSurfaces();
    return Result::Ok;
}

Result DirectDraw::WaitForVerticalBlank() {
    return Result::Ok;
}

void DirectDraw::PrimarySize(uint32_t* width, uint32_t* height) const {
    // Both the exclusive level and a set mode are needed: at the exclusive level before
    // SetDisplayMode, a primary still takes the window size, 800 x 600 by default.
    if (display_->coop == DisplayCoop::FullscreenExclusive && display_->modeSet) {
        *width = display_->mode.width;
        *height = display_->mode.height;
    } else {
        *width = CurrentDeviceConfig().windowWidth;
        *height = CurrentDeviceConfig().windowHeight;
    }
}

Result DirectDraw::CreateSurface(const SurfaceDesc& desc, Surface** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    FaultPlan& faults = CurrentFaultPlan();
    // This counts down on each call: with 3, the first two calls pass and the third fails, leaving
    // 0, after which no call fails.
    if (faults.failCreateSurfaceAt > 0 && --faults.failCreateSurfaceAt == 0) {
        return Result::OutOfVideoMemory;
    }
    const uint32_t caps = desc.caps;

    if (caps & kCapsPrimary) {
        // A display allows only one primary.
        if (display_->hasPrimary) return Result::InvalidParams;
        bool chain = (caps & kCapsFlip) != 0;
        // A flip chain is made only at the exclusive level, as a complex surface with exactly one
        // back buffer.
        if (chain && (display_->coop != DisplayCoop::FullscreenExclusive ||
                      (caps & kCapsComplex) == 0 || desc.backBufferCount != 1)) {
            return Result::InvalidParams;
        }
        if (faults.failVideoMemory) return Result::OutOfVideoMemory;
        uint32_t w, h;
        PrimarySize(&w, &h);
        // Every render target of this layer is 32-bit with a live alpha channel, whatever
        // depth the display mode was set at.
        auto* front =
            new Surface(display_, caps | kCapsVideoMemory, w, h, kFormatArgb32, MemoryKind::Video);
        // The row length w * 4 is passed as the pitch; on failure the half-made surface is
        // released.
        if (!front->TakeZeroedMemory(static_cast<int32_t>(w * 4))) {
            front->Release();
            return Result::OutOfVideoMemory;
        }
        if (chain) {
            auto* back = new Surface(display_,
                                     kCapsBackBuffer | kCapsFlip | kCaps3DDevice | kCapsVideoMemory,
                                     w, h, kFormatArgb32, MemoryKind::Video);
            // The back buffer takes the front's pitch, so both share one row layout; if it fails,
            // both are released.
            if (!back->TakeZeroedMemory(front->pitch_)) {
                back->Release();
                front->Release();
                return Result::OutOfVideoMemory;
            }
            front->backBuffer_ = back;
        }
        display_->hasPrimary = true;
        *out = front;
        return Result::Ok;
    }

    uint32_t w = desc.width, h = desc.height;
    if (w == 0 || h == 0 || w > kMaxSurfaceEdge || h > kMaxSurfaceEdge) {
        return Result::InvalidParams;
    }
    bool zbuffer = (caps & kCapsZBuffer) != 0;
    // A z-buffer must state its format; colour surfaces default to 32-bit ARGB.
    if (zbuffer && !desc.hasFormat) return Result::InvalidParams;
    PixelFormat format = desc.hasFormat ? desc.format : kFormatArgb32;
    if (!ValidFormat(format, zbuffer)) return Result::Unsupported;
    uint32_t bytes = format.bitCount / 8;
    // The product is taken in 64 bits; w * bytes alone is at most 65536, so it fits the int32
    // pitch used below.
    if (uint64_t{w} * h * bytes > kMaxSurfaceBytes) return Result::OutOfVideoMemory;
    if (caps & kCapsTexture) {
        const DeviceConfig& config = CurrentDeviceConfig();
        // Textures must also fit the configured limits, 2048 by default, which are tighter than
        // the general edge limit.
        if (w > config.maxTextureWidth || h > config.maxTextureHeight) {
            return Result::InvalidParams;
        }
    }

    MemoryKind memory = MemoryKind::Video;
    // Placement is decided in this order: caller memory, system memory, managed texture, otherwise
    // video memory. Caller memory needs the system-memory cap and a pitch of at least one row.
    if (desc.clientMemory != nullptr) {
        if ((caps & kCapsSystemMemory) == 0 || desc.pitch < static_cast<int32_t>(w * bytes)) {
            return Result::InvalidParams;
        }
        memory = MemoryKind::Client;
    } else if (caps & kCapsSystemMemory) {
        memory = MemoryKind::System;
    } else if ((caps & kCapsTextureManage) && (caps & kCapsTexture)) {
        memory = MemoryKind::Managed;
    }
    // The video-memory fault affects only surfaces that would land in video memory.
    if (memory == MemoryKind::Video && faults.failVideoMemory) return Result::OutOfVideoMemory;

    auto* s = new Surface(display_, caps, w, h, format, memory);
    if (memory == MemoryKind::Client) {
        // The caller's buffer is used as it is, not zeroed, and its pitch may exceed the row
        // length.
        s->bits_ = static_cast<uint8_t*>(desc.clientMemory);
        s->pitch_ = desc.pitch;
    } else if (!s->TakeZeroedMemory(static_cast<int32_t>(w * bytes))) {
        s->Release();
        return Result::OutOfVideoMemory;
    }
    *out = s;
    return Result::Ok;
}

Result DirectDraw::CreateClipper(Clipper** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    if (CurrentFaultPlan().failCreateClipper) return Result::Generic;
    *out = new Clipper();
    return Result::Ok;
}

Result DirectDraw::GetDirect3D(Direct3D** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    if (CurrentFaultPlan().failGetDirect3D) return Result::Generic;
    *out = new Direct3D(display_);
    return Result::Ok;
}

Direct3D::Direct3D(std::shared_ptr<DisplayContext> display) : display_(std::move(display)) {}

Result Direct3D::EnumZBufferFormats(DeviceType type,
                                    const std::function<bool(const PixelFormat&)>& visit) {
    if (!display_->alive) return Result::NoDirectDraw;
    const DeviceConfig& config = CurrentDeviceConfig();
    // A type missing from the z-buffer list yields no formats, but the call still succeeds.
    if (!Contains(config.zBufferDeviceTypes, type)) return Result::Ok;
    for (const PixelFormat& f : config.zBufferFormats) {
        if (!visit(f)) break;
    }
    return Result::Ok;
}

Result Direct3D::CreateDevice(DeviceType type, Surface* target, Device** out) {
    if (out == nullptr) return Result::InvalidParams;
    *out = nullptr;
    if (!display_->alive) return Result::NoDirectDraw;
    // The checks run in order of display, type, target and loss, so an unlisted type reports
    // Unsupported even for a null target.
    if (!Contains(CurrentDeviceConfig().deviceTypes, type)) return Result::Unsupported;
    if (target == nullptr || (target->Caps() & kCaps3DDevice) == 0 ||
        (target->Format().flags & kPfRgb) == 0 || target->Format().bitCount != 32) {
        return Result::InvalidParams;
    }
    // A target that reports itself lost gives SurfaceLost instead of a device.
    if (target->IsLost() != Result::Ok) return Result::SurfaceLost;
    *out = new Device(type, target);
    return Result::Ok;
}

}  // namespace platform::d3d
