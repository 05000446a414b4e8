// Textures of the Direct3D renderer, the uploads of 32-bit pixel blocks into them through the
// staging surface, and the read-back of pixels from a surface (the back buffer).
//
// Pixel blocks in memory are 32-bit B, G, R, A, addressed by a base, a position and a pitch in
// bytes. Every operation returns null or 0 for a null surface or a missing device and touches
// nothing. A lost surface makes uploads and read-backs fail at once; a busy one is tried again
// every 10 ms for about 3 s. Game thread only.
#pragma once

#include <cstdint>

#include "graphics/texture_device.h"
#include "platform/d3d/surface.h"

namespace engine {

// A width x height texture in the texture format: managed on a hardware device, else in
// system memory; once more in system memory when that fails.
platform::d3d::Surface* CreateTexture(uint32_t width, uint32_t height);
// A texture in video memory, cleared to 0; no other placement is tried.
platform::d3d::Surface* CreateVideoTexture(uint32_t width, uint32_t height);
// An off-screen surface in the texture format, in video memory or else in system memory.
platform::d3d::Surface* CreateOffscreenSurface(uint32_t width, uint32_t height);

// Copies the w x h block at (source_x, source_y) of the source into the texture at (x, y),
// through the staging surface: 1 done, 0 failed. The block must fit the staging surface (the
// tile edge limit) and the texture. With clear, the lock path (option bit 5, or the fall-back
// when blits fail) zeroes the whole texture first; the blit paths write the block alone.
uint32_t UploadToTexture(const uint32_t* source, platform::d3d::Surface* texture, int32_t x,
                         int32_t y, int32_t w, int32_t h, int32_t source_x, int32_t source_y,
                         int32_t source_pitch, uint32_t clear);
// The same, with every pixel made opaque on the way.
uint32_t UploadToTextureOpaque(const uint32_t* source, platform::d3d::Surface* texture, int32_t x,
                               int32_t y, int32_t w, int32_t h, int32_t source_x, int32_t source_y,
                               int32_t source_pitch, uint32_t clear);
// The same copy made by locking the surface.
uint32_t UploadByLock(const uint32_t* source, platform::d3d::Surface* surface, int32_t x, int32_t y,
                      int32_t w, int32_t h, int32_t source_x, int32_t source_y,
                      int32_t source_pitch, uint32_t clear);
// Every pixel of a 32-bit surface set to the colour.
uint32_t FillSurfaceByLock(platform::d3d::Surface* surface, uint32_t colour);

// Copies the w x h block of the surface at (x, y) into the destination at (destination_x,
// destination_y): 24-bit surfaces come back with alpha 255, 32-bit ones as they are. 0 for a
// block outside the surface or a depth that cannot be read.
uint32_t ReadBackSurface(uint32_t* destination, platform::d3d::Surface* surface, int32_t x,
                         int32_t y, int32_t w, int32_t h, int32_t destination_x,
                         int32_t destination_y, int32_t destination_pitch);
// The same, with every pixel made opaque.
uint32_t ReadBackSurfaceOpaque(uint32_t* destination, platform::d3d::Surface* surface, int32_t x,
                               int32_t y, int32_t w, int32_t h, int32_t destination_x,
                               int32_t destination_y, int32_t destination_pitch);

// The image cache's textures on this renderer's device.
TextureDevice& D3DTextureDevice();

}  // namespace engine
