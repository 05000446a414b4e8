// Composite images: a base image with up to ten parts laid over it, each composed with a
// compose mode. The result is an ordinary cache slot named after the base and every part, so
// that an equal request shares it, and it holds a reference to its base image.
#pragma once

#include <cstdint>

#include "gamefiles/def_records.h"
#include "graphics/image_cache.h"

namespace engine {

// Results by the request flags, like LoadCachedImage; the outs describe the composite. Parts
// that cannot be read are left out.
void* LoadCompositeImage(uint32_t flags, const char* base_name, int32_t* width, int32_t* height,
                         uint32_t* bits_per_pixel, uint32_t* tile_count, uint32_t* tile_edge,
                         uint32_t colour_mode, int32_t part_count, const GraphicBlendEntry* parts);

// A free slot receives a private, untextured copy of the slot, with reference count 0 and its
// base link on the copied slot; null when no slot or memory is left.
ImageCacheEntry* CloneCacheEntry(ImageCacheEntry* entry);

// Replaces the slot's pixels by a zero-filled block of the rectangle (in the slot's own
// coordinates) with the old picture at (-left, -top), clipped to the new block. False (slot
// unchanged) when the block cannot be made.
bool GrowCacheImage(ImageCacheEntry* entry, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);

}  // namespace engine
