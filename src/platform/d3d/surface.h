// Surfaces: blocks of pixels in one of four kinds of memory, with lock, copy and fill, the
// flip chain of the full-screen display, attachment of a z-buffer, and loss and restore.
//
// Copies never stretch: source and destination rectangles must be the same size. A surface
// reports itself lost after a display change or a test's LoseAllVideoMemorySurfaces; it is
// also lost for good once the DirectDraw object that made it is gone. Every call on a lost
// surface fails with Result::SurfaceLost and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/d3d/ref_counted.h"
#include "platform/d3d/types.h"

namespace platform::d3d {

struct DisplayContext;

// Draws whatever a device has queued (Device::FinishQueuedDrawing). Everything that reads or
// changes a surface's memory outside the device's own drawing calls it first.
void FinishPendingDrawing();

class Clipper : public RefCounted {
public:
    // Clips copies into the primary to the main window's client area.
    Result SetWindow();
    bool HasWindow() const { return hasWindow_; }

private:
    friend class DirectDraw;
    Clipper() = default;
    bool hasWindow_ = false;
};

enum class MemoryKind : uint8_t { Video, Managed, System, Client };

class Surface : public RefCounted {
public:
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    uint32_t Caps() const { return caps_; }
    const PixelFormat& Format() const { return format_; }
    MemoryKind Memory() const { return memory_; }

    // Locks the whole surface; never waits.
    Result Lock(LockedRect* out);
    Result Unlock();

    // Copies src's srcRect (whole surface when null) to dst (whole surface when null). With a
    // clipper, the destination is clipped to this surface and the source trimmed alike;
    // otherwise a rectangle outside either surface is an error.
    Result Blt(const Rect* dst, Surface* src, const Rect* srcRect, uint32_t flags);
    // Fills dst (whole surface when null) with a pixel value in this surface's format.
    Result ColorFill(const Rect* dst, uint32_t value, uint32_t flags);
    // Copies src's srcRect (whole surface when null) with its top-left at (x, y); no clipping.
    Result BltFast(int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags);

    // Full-screen primary: shows the back buffer.
    Result Flip(uint32_t flags);
    // Full-screen primary: the back buffer (caps kCapsBackBuffer), with a reference added.
    Result GetAttachedSurface(uint32_t caps, Surface** out);
    // Attaches a z-buffer to a render target (the target holds a reference to it).
    Result AddAttachedSurface(Surface* zbuffer);
    Result SetClipper(Clipper* clipper);

    // Result::Ok, or Result::SurfaceLost.
    Result IsLost() const;
    // Gives a lost surface its memory back; the contents are undefined until rewritten (this
    // layer fills them with a loud pattern so that no caller relies on them).
    Result Restore();

    // Tests: lose this one surface.
    void LoseForTesting();

    // The memory behind a usable surface, with every queued draw done. Writing through it
    // changes what later draws read, not what draws queued before the call read.
    uint8_t* Bits() const {
        FinishPendingDrawing();
        return bits_;
    }
    // For the device's own drawing: the memory as it is, queued draws not yet done.
    uint8_t* RawBits() const { return bits_; }
    int32_t Pitch() const { return pitch_; }
    Surface* AttachedZBuffer() const { return zbuffer_; }
    bool Usable() const { return IsLost() == Result::Ok && !locked_; }

    static constexpr uint32_t kRestoredPattern = 0xFFFF00FFu;

private:
    friend class DirectDraw;
    friend void LoseAllVideoMemorySurfaces();
    Surface(std::shared_ptr<DisplayContext> display, uint32_t caps, uint32_t width, uint32_t height,
            const PixelFormat& format, MemoryKind memory);
    ~Surface() override;

    bool IsPrimary() const { return (caps_ & kCapsPrimary) != 0; }
    void PresentIfPrimary();
    Result CopyRect(const Rect& dst, Surface* src, const Rect& srcRect);
    // Gives the surface zeroed memory of its own, rows of pitch bytes; false when there is none.
    bool TakeZeroedMemory(int32_t pitch);

    struct FreeMemory {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };

    std::shared_ptr<DisplayContext> display_;
    uint32_t caps_;
    uint32_t width_, height_;
    PixelFormat format_;
    MemoryKind memory_;
    std::unique_ptr<uint8_t, FreeMemory> storage_;
    uint8_t* bits_ = nullptr;
    int32_t pitch_ = 0;
    bool lost_ = false;
    bool locked_ = false;
    Surface* backBuffer_ = nullptr;  // held: the flip chain's back buffer
    Surface* zbuffer_ = nullptr;     // held
    Clipper* clipper_ = nullptr;     // held
};

}  // namespace platform::d3d
