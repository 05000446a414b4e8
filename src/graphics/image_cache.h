// The image cache: 256 slots holding every decoded image (32-bit pixels, or 8-bit masks) and,
// for the Direct3D-style renderer, the same pixels cut into square texture tiles. Equal
// requests share one slot and count references; a slot is freed when its last holder lets go.
// The pixels stay for the life of the slot so that lost textures can be filled again.
//
// A load returns the pixels, the texture array of a textured slot, or (on request) the slot
// itself; holders give that value back with ReleaseImage. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shared_helpers.h"
#include "gamefiles/def_records.h"
#include "graphics/texture_device.h"

namespace engine {

// Request flags.
constexpr uint32_t IMAGE_SHAREABLE = 1;           // may share and may be shared
constexpr uint32_t IMAGE_TEXTURED = 2;            // wants texture tiles
constexpr uint32_t IMAGE_MASK = 4;                // an 8-bit hit mask
constexpr uint32_t IMAGE_RETURN_ENTRY = 0x10000;  // return the slot (never stored)

constexpr int kImageCacheSlots = 256;
constexpr size_t kImageNameSize = 260;

struct ImageCacheEntry {
    uint32_t used;
    uint32_t flags;
    uint32_t colour_mode;
    char name[kImageNameSize];
    void* pixels;
    int32_t ref_count;  // 0 = one holder; freed when it drops below 0
    int32_t width;
    int32_t height;
    uint32_t bits_per_pixel;
    uint32_t tile_count;
    uint32_t tile_edge;
    ImageCacheEntry* base;    // composites: the base image, released with them
    ImageTexture** textures;  // tile_count + 1 entries, the last null; null when not textured
};

extern ImageCacheEntry g_aImageCache[kImageCacheSlots];
extern bool g_bImageStoreUp;

// Names the cache gives to images that come from memory, and to slots taken out of sharing.
constexpr const char* kPixelsImageName = "GRAPHICBASE3DATA";
constexpr const char* kFileDataImageName = "GRAPHICBASE4DATA";
constexpr const char* kRetiredImageName = "GraphicBaseNoUse";

// Start and end of the image store (the cache and the graphic definitions).
void InitGraphicBase();
void ShutdownImageStore();

void* LoadCachedImage(uint32_t flags, const char* name, int32_t* width, int32_t* height,
                      uint32_t* bits_per_pixel, uint32_t* tile_count, uint32_t* tile_edge,
                      uint32_t colour_mode);
// The call shape the text and effect code uses: mode 1 shares a slot of the same name and
// colour mode; the result is always the 32-bit pixels.
uint32_t* LoadCachedImage(const char* name, uint32_t mode, uint32_t colour_mode, int32_t* width,
                          int32_t* height);
void* LoadCanvasImage(uint32_t flags, const char* name, int32_t width, int32_t height,
                      uint32_t fill_colour, uint32_t* tile_count, uint32_t* tile_edge,
                      int32_t part_count, const GraphicBlendEntry* parts);
void* CreateImageFromPixels(uint32_t flags, const uint32_t* pixels, int32_t width, int32_t height,
                            uint32_t* tile_count, uint32_t* tile_edge);
void* CreateImageFromFileData(uint32_t flags, const uint8_t* data, size_t size, int32_t* width,
                              int32_t* height, uint32_t* bits_per_pixel, uint32_t* tile_count,
                              uint32_t* tile_edge);
// size_word 0 loads the named 8-bit file; otherwise a mask of (size_word >> 16) x
// (size_word & 0xFFFF) bytes 255.
uint8_t* LoadMaskImage(uint32_t size_word, const char* name, int32_t* width, int32_t* height);

int AddImageRef(const void* pointer);
ImageCacheEntry* FindCachedImageByName(const char* name);
void ReleaseImage(const void* pointer);
void ReleaseCacheEntry(ImageCacheEntry* entry);

int GetImageSize(const void* pointer, int32_t* width, int32_t* height);
void* GetImageOfTextures(const void* textures);
bool IsRectInImage(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height);
bool IsRectWithinImage(const void* pointer, const RECT* rect);
ImageCacheEntry* FindCacheEntryByPointer(const void* pointer);
void InvalidateCachedImage(const char* name);

// Cuts the slot's pixels into tiles; false when a texture cannot be created or filled (the
// textures made so far stay in the array for the caller to release).
bool SplitIntoTextures(ImageCacheEntry* entry);

// Shared by the composite builder: the first free slot or null; the results of a load by the
// request flags; the pixels of a slot converted by its colour mode.
ImageCacheEntry* FindFreeCacheSlot();
void* ImageLoadResult(ImageCacheEntry* entry, uint32_t flags, int32_t* width, int32_t* height,
                      uint32_t* bits_per_pixel, uint32_t* tile_count, uint32_t* tile_edge);

}  // namespace engine
