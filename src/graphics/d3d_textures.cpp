/*
 * Creates texture and offscreen surfaces in the chosen texture format and moves 32-bit pixel
 * blocks into and out of them. An upload copies a block into the staging memory shared with the
 * staging surface, then blits it into the texture, falling back to a locked copy. A read-back
 * locks the surface and copies rows out, widening 24-bit pixels. Every lock goes through
 * LockSurface, which retries a busy surface. Direct3DTextures offers these functions through the
 * TextureDevice interface, treating its handles as surfaces.
 */
#include "graphics/d3d_textures.h"

#include <cstring>

#include "graphics/d3d_renderer.h"
#include "platform/os/clock.h"

namespace engine {
namespace {

using platform::d3d::LockedRect;
using platform::d3d::Rect;
using platform::d3d::Result;
using platform::d3d::Surface;
using platform::d3d::SurfaceDesc;

// 300 attempts with a 10 ms sleep between them: at most 299 sleeps, about 3 seconds, before a busy
// surface counts as failed.
constexpr int kLockAttempts = 300;
constexpr uint32_t kLockRetryMs = 10;

// Every surface made here takes g_ddpfTexture, so ChooseTextureFormat must have run. A failure
// yields null.
Surface* MakeSurface(uint32_t caps, uint32_t width, uint32_t height) {
    SurfaceDesc desc;
    desc.caps = caps;
    desc.width = width;
    desc.height = height;
    desc.hasFormat = true;
    desc.format = g_ddpfTexture;
    desc.textureStage = 0;
    Surface* s = nullptr;
    return g_pDirectDraw->CreateSurface(desc, &s) == Result::Ok ? s : nullptr;
}

// Locks the whole surface, trying a busy one again every 10 ms; a lost one fails at once.
bool LockSurface(Surface* surface, LockedRect* locked) {
    for (int attempt = 1;; ++attempt) {
        Result r = surface->Lock(locked);
        if (r == Result::Ok) return true;
        if (r == Result::SurfaceLost || attempt == kLockAttempts) return false;
        platform::SleepMs(kLockRetryMs);
    }
}

// Sums are taken in 64 bits so x + w cannot overflow, and empty or negative sizes fail. Example: x
// = 200 with w = 100 fails on a 256-wide surface, since 300 > 256.
bool BlockInside(int64_t x, int64_t y, int64_t w, int64_t h, int64_t width, int64_t height) {
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= width && y + h <= height;
}

// Byte address of pixel (x, y) in a 4-byte-a-pixel image whose rows lie pitch bytes apart. The
// 64-bit products keep large offsets from overflowing.
const uint8_t* PixelAt(const uint32_t* base, int32_t x, int32_t y, int32_t pitch) {
    return reinterpret_cast<const uint8_t*>(base) + int64_t(y) * pitch + int64_t(x) * 4;
}

uint8_t* PixelAt(uint32_t* base, int32_t x, int32_t y, int32_t pitch) {
    return reinterpret_cast<uint8_t*>(base) + int64_t(y) * pitch + int64_t(x) * 4;
}

// The common path of both uploads: the block goes into the staging memory (made opaque when
// asked), then into the texture by a blit, or by a lock when blits fail or are not wanted.
uint32_t UploadThroughStaging(const uint32_t* source, Surface* texture, int32_t x, int32_t y,
                              int32_t w, int32_t h, int32_t source_x, int32_t source_y,
                              int32_t source_pitch, uint32_t clear, bool opaque) {
    if (!texture || !source || !g_pStagingSurface || !g_pStagingMemory) return 0;
    // The staging surface holds one tile: a larger block would run past its memory.
    if (w <= 0 || h <= 0 || uint32_t(w) > g_dwMaxTileEdge || uint32_t(h) > g_dwMaxTileEdge) {
        return 0;
    }
    // Rows are packed from the top-left of the staging memory at the staging pitch, so the block
    // sits at (0, 0) of the staging surface.
    auto* staging = reinterpret_cast<uint32_t*>(g_pStagingMemory);
    const auto pitch = int32_t(g_dwStagingPitch);
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* to = PixelAt(staging, 0, r, pitch);
        std::memcpy(to, PixelAt(source, source_x, source_y + r, source_pitch), size_t(w) * 4);
        if (!opaque) continue;
        // The fourth byte of each staged pixel, its alpha, is forced to 0xFF.
        for (int32_t k = 0; k < w; ++k) to[k * 4 + 3] = 0xFF;
    }
    // With the lock option set, blits are never tried and clear goes to the locked copy.
    if (g_dwGraphicsOptions & kGraphicsOptionUploadByLock) {
        return UploadByLock(staging, texture, x, y, w, h, 0, 0, pitch, clear);
    }
    const Rect block{0, 0, w, h};
    // A lost texture gives up at once. Any other failure retries with Blt and an explicit target
    // rectangle, and only then with the lock; clear is acted on only on the lock path.
    Result r = texture->BltFast(x, y, g_pStagingSurface, &block, platform::d3d::kWait);
    if (r == Result::Ok) return 1;
    if (r == Result::SurfaceLost) return 0;
    const Rect at{x, y, x + w, y + h};
    if (texture->Blt(&at, g_pStagingSurface, &block, platform::d3d::kWait) == Result::Ok) return 1;
    return UploadByLock(staging, texture, x, y, w, h, 0, 0, pitch, clear);
}

uint32_t ReadBack(uint32_t* destination, Surface* surface, int32_t x, int32_t y, int32_t w,
                  int32_t h, int32_t destination_x, int32_t destination_y,
                  int32_t destination_pitch, bool opaque) {
    if (!surface || !destination) return 0;
    if (!BlockInside(x, y, w, h, surface->Width(), surface->Height())) return 0;
    LockedRect locked;
    if (!LockSurface(surface, &locked)) return 0;
    // The depth reported by the lock decides how rows are read: 4-byte pixels are copied as they
    // are, and 3-byte pixels are widened to 4.
    const uint32_t depth = locked.format.bitCount;
    // Only 24- and 32-bit surfaces can be read; any other depth is a failure, not a success
    // that leaves the destination unwritten.
    const bool readable =
        (depth == 24 || depth == 32) && (locked.format.flags & platform::d3d::kPfRgb) != 0;
    const uint32_t bytes = depth / 8;
    for (int32_t r = 0; readable && r < h; ++r) {
        const uint8_t* from = locked.bits + int64_t(y + r) * locked.pitch + int64_t(x) * bytes;
        uint8_t* to = PixelAt(destination, destination_x, destination_y + r, destination_pitch);
        if (depth == 32) {
            std::memcpy(to, from, size_t(w) * 4);
            if (opaque) {
                for (int32_t k = 0; k < w; ++k) to[k * 4 + 3] = 0xFF;
            }
        } else {
            for (int32_t k = 0; k < w; ++k) {
                // A 24-bit pixel's three bytes fill the destination pixel's low three bytes, and
                // its alpha is always 0xFF, whether or not opaque was asked.
                std::memcpy(to + k * 4, from + k * 3, 3);
                to[k * 4 + 3] = 0xFF;
            }
        }
    }
    // The surface is unlocked whichever way the depth check went.
    surface->Unlock();
    return readable ? 1 : 0;
}

// An ImageTexture pointer is the Surface pointer itself, cast each way, so handles must come from
// this class's CreateTexture.
class Direct3DTextures final : public TextureDevice {
public:
    ImageTexture* CreateTexture(uint32_t width, uint32_t height) override {
        return reinterpret_cast<ImageTexture*>(engine::CreateTexture(width, height));
    }
    bool UploadToTexture(const uint32_t* pixels, ImageTexture* texture, int32_t x, int32_t y,
                         int32_t w, int32_t h, int32_t src_x, int32_t src_y, int32_t src_pitch,
                         bool clear) override {
        return engine::UploadToTexture(pixels, Of(texture), x, y, w, h, src_x, src_y, src_pitch,
                                       clear) != 0;
    }
    bool IsTextureLost(ImageTexture* texture) override {
        // A null texture is never reported lost and never restored.
        return texture && Of(texture)->IsLost() != Result::Ok;
    }
    bool RestoreTexture(ImageTexture* texture) override {
        return texture && Of(texture)->Restore() == Result::Ok;
    }
    void ReleaseTexture(ImageTexture* texture) override {
        if (texture) Of(texture)->Release();
    }

private:
    static Surface* Of(ImageTexture* texture) { return reinterpret_cast<Surface*>(texture); }
};

}  // namespace

Surface* CreateTexture(uint32_t width, uint32_t height) {
    if (!g_pD3DDevice || !g_pDirectDraw) return nullptr;
    platform::d3d::DeviceCaps caps;
    g_pD3DDevice->GetCaps(&caps);
    using namespace platform::d3d;
    // Hardware devices get a managed texture and others a system-memory one; a failed first try is
    // repeated in system memory.
    const uint32_t placement = caps.hardware ? kCapsTextureManage : kCapsSystemMemory;
    if (Surface* s = MakeSurface(kCapsTexture | placement, width, height)) return s;
    return MakeSurface(kCapsTexture | kCapsSystemMemory, width, height);
}

Surface* CreateVideoTexture(uint32_t width, uint32_t height) {
    if (!g_pD3DDevice || !g_pDirectDraw) return nullptr;
    using namespace platform::d3d;
    Surface* s = MakeSurface(kCapsTexture | kCapsVideoMemory, width, height);
    // The new texture is filled with 0, so its content starts out zero.
    if (s) s->ColorFill(nullptr, 0, kWait);
    return s;
}

Surface* CreateOffscreenSurface(uint32_t width, uint32_t height) {
    if (!g_pDirectDraw) return nullptr;
    using namespace platform::d3d;
    // Video memory first, then system memory when video memory refuses.
    if (Surface* s = MakeSurface(kCapsOffscreenPlain | kCapsVideoMemory, width, height)) return s;
    return MakeSurface(kCapsOffscreenPlain | kCapsSystemMemory, width, height);
}

uint32_t UploadToTexture(const uint32_t* source, Surface* texture, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t source_x, int32_t source_y, int32_t source_pitch,
                         uint32_t clear) {
    return UploadThroughStaging(source, texture, x, y, w, h, source_x, source_y, source_pitch,
                                clear, false);
}

uint32_t UploadToTextureOpaque(const uint32_t* source, Surface* texture, int32_t x, int32_t y,
                               int32_t w, int32_t h, int32_t source_x, int32_t source_y,
                               int32_t source_pitch, uint32_t clear) {
    return UploadThroughStaging(source, texture, x, y, w, h, source_x, source_y, source_pitch,
                                clear, true);
}

uint32_t UploadByLock(const uint32_t* source, Surface* surface, int32_t x, int32_t y, int32_t w,
                      int32_t h, int32_t source_x, int32_t source_y, int32_t source_pitch,
                      uint32_t clear) {
    if (!surface || !source) return 0;
    // Four bytes a pixel are written: another depth would be overrun.
    if (surface->Format().bitCount != 32) return 0;
    if (!BlockInside(x, y, w, h, surface->Width(), surface->Height())) return 0;
    LockedRect locked;
    if (!LockSurface(surface, &locked)) return 0;
    // clear zeroes every row of the whole locked surface, not just the block, before the block is
    // written; locked.width counts pixels of 4 bytes.
    if (clear) {
        for (uint32_t r = 0; r < locked.height; ++r) {
            std::memset(locked.bits + int64_t(r) * locked.pitch, 0, size_t(locked.width) * 4);
        }
    }
    for (int32_t r = 0; r < h; ++r) {
        // Each destination row starts y + r rows down and x pixels in, stepped by the locked
        // pitch, which may exceed width x 4.
        std::memcpy(locked.bits + int64_t(y + r) * locked.pitch + int64_t(x) * 4,
                    PixelAt(source, source_x, source_y + r, source_pitch), size_t(w) * 4);
    }
    surface->Unlock();
    return 1;
}

// Writes one 32-bit colour over every pixel of the whole surface; any other depth returns 0 and
// writes nothing.
uint32_t FillSurfaceByLock(Surface* surface, uint32_t colour) {
    if (!surface || surface->Format().bitCount != 32) return 0;
    LockedRect locked;
    if (!LockSurface(surface, &locked)) return 0;
    for (uint32_t r = 0; r < locked.height; ++r) {
        auto* row = reinterpret_cast<uint32_t*>(locked.bits + int64_t(r) * locked.pitch);
        for (uint32_t k = 0; k < locked.width; ++k) row[k] = colour;
    }
    surface->Unlock();
    return 1;
}

uint32_t ReadBackSurface(uint32_t* destination, Surface* surface, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t destination_x, int32_t destination_y,
                         int32_t destination_pitch) {
    // Alpha is copied as stored from 32-bit surfaces; the opaque variant forces it to 0xFF.
    return ReadBack(destination, surface, x, y, w, h, destination_x, destination_y,
                    destination_pitch, false);
}

uint32_t ReadBackSurfaceOpaque(uint32_t* destination, Surface* surface, int32_t x, int32_t y,
                               int32_t w, int32_t h, int32_t destination_x, int32_t destination_y,
                               int32_t destination_pitch) {
    return ReadBack(destination, surface, x, y, w, h, destination_x, destination_y,
                    destination_pitch, true);
}

TextureDevice& D3DTextureDevice() {
    // A function-local static: one instance for the whole program, made on the first call and
    // never released, so InitD3D can install it on every start.
    static Direct3DTextures device;
    return device;
}

}  // namespace engine
