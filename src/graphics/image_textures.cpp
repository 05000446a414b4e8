#include "graphics/image_textures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/shared_helpers.h"
#include "graphics/compose.h"
#include "graphics/graphic_object.h"
#include "graphics/image_cache.h"
#include "graphics/image_decode.h"
#include "graphics/image_files.h"
#include "graphics/pixel_scalers.h"
#include "graphics/texture_device.h"

namespace engine {
namespace {

uint32_t g_image_edits = 0;

bool IsTextured(const ImageCacheEntry& e) {
    return e.used && (e.flags & IMAGE_TEXTURED) && e.textures && e.tile_edge > 0;
}

int32_t TilesAcross(const ImageCacheEntry& e) {
    const int32_t edge = int32_t(e.tile_edge);
    return (e.width + edge - 1) / edge;
}

RECT TileRect(const ImageCacheEntry& e, uint32_t k) {
    const int32_t edge = int32_t(e.tile_edge), across = TilesAcross(e);
    const int32_t x = int32_t(k) % across * edge, y = int32_t(k) / across * edge;
    return RECT{x, y, x + edge, y + edge};
}

// Fills tile k from the pixels: the whole tile cleared, then the part of the image it covers.
bool FillTile(const ImageCacheEntry& e, uint32_t k) {
    const RECT tile = TileRect(e, k);
    const int32_t edge = int32_t(e.tile_edge);
    return GetTextureDevice().UploadToTexture(static_cast<const uint32_t*>(e.pixels), e.textures[k],
                                              0, 0, std::min(edge, e.width - tile.left),
                                              std::min(edge, e.height - tile.top), tile.left,
                                              tile.top, e.width * 4, true);
}

// Restores a lost tile, or makes it again when it cannot be restored or is gone; then fills it.
// With only_lost, a tile that is there and not lost is left as it is.
bool RenewTile(ImageCacheEntry& e, uint32_t k, bool only_lost) {
    TextureDevice& device = GetTextureDevice();
    ImageTexture*& texture = e.textures[k];
    if (texture) {
        if (!device.IsTextureLost(texture)) {
            if (only_lost) return true;
        } else if (!device.RestoreTexture(texture)) {
            device.ReleaseTexture(texture);
            texture = nullptr;
        }
    }
    if (!texture) {
        texture = device.CreateTexture(e.tile_edge, e.tile_edge);
        if (!texture) return false;
    }
    return FillTile(e, k);
}

// An entry that a load returned and that no one shares: the only kind the edits change.
ImageCacheEntry* EditableEntry(const void* pointer) {
    ImageCacheEntry* e = FindCacheEntryByPointer(pointer);
    if (!e || (e->flags & IMAGE_SHAREABLE) || !e->pixels) return nullptr;
    return e;
}

// Trims the block (x, y, width, height) to the image and moves the source corner alike;
// false when nothing of it lies inside, or when the moved source corner would leave the
// integers (a far-off source corner from a script or an animation).
bool TrimToImage(const ImageCacheEntry& e, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                 int32_t* source_x, int32_t* source_y) {
    if (*width <= 0 || *height <= 0) return false;
    const int64_t left = std::max<int64_t>(*x, 0), top = std::max<int64_t>(*y, 0);
    const int64_t right = std::min<int64_t>(int64_t(*x) + *width, e.width);
    const int64_t bottom = std::min<int64_t>(int64_t(*y) + *height, e.height);
    if (left >= right || top >= bottom) return false;
    const int64_t sx_moved = *source_x + (left - *x), sy_moved = *source_y + (top - *y);
    if (sx_moved > INT32_MAX || sy_moved > INT32_MAX) return false;
    *source_x = int32_t(sx_moved);
    *source_y = int32_t(sy_moved);
    *x = int32_t(left);
    *y = int32_t(top);
    *width = int32_t(right - left);
    *height = int32_t(bottom - top);
    return true;
}

// Uploads, into every tile the changed rectangle overlaps (touching edges do not count), the
// overlap taken from source: image point (px, py) is source point (px + dx, py + dy).
void UploadTouchedTiles(const ImageCacheEntry& e, const RECT& changed, const uint32_t* source,
                        int32_t dx, int32_t dy, int32_t source_pitch) {
    if (!IsTextured(e)) return;
    TextureDevice& device = GetTextureDevice();
    for (uint32_t k = 0; k < e.tile_count; ++k) {
        if (!e.textures[k]) continue;
        const RECT tile = TileRect(e, k);
        RECT part;
        if (!GetRectIntersection(tile, changed, &part)) continue;
        device.UploadToTexture(source, e.textures[k], part.left - tile.left, part.top - tile.top,
                               part.right - part.left, part.bottom - part.top, part.left + dx,
                               part.top + dy, source_pitch, false);
    }
}

}  // namespace

void ReleaseAllImageTextures() {
    TextureDevice& device = GetTextureDevice();
    for (ImageCacheEntry& e : g_aImageCache) {
        if (!IsTextured(e)) continue;
        for (uint32_t k = 0; k < e.tile_count; ++k) {
            if (!e.textures[k]) continue;
            device.ReleaseTexture(e.textures[k]);
            e.textures[k] = nullptr;
        }
    }
}

uint32_t IsAnyImageTextureLost() {
    TextureDevice& device = GetTextureDevice();
    for (const ImageCacheEntry& e : g_aImageCache) {
        if (!IsTextured(e)) continue;
        for (uint32_t k = 0; k < e.tile_count; ++k) {
            if (e.textures[k] && device.IsTextureLost(e.textures[k])) return 1;
        }
    }
    return 0;
}

bool RestoreAllImageTextures() {
    for (ImageCacheEntry& e : g_aImageCache) {
        if (!IsTextured(e)) continue;
        for (uint32_t k = 0; k < e.tile_count; ++k) {
            if (!RenewTile(e, k, false)) return false;
        }
    }
    return true;
}

void RefreshImageTextures(const void* pointer) {
    ImageCacheEntry* e = FindCacheEntryByPointer(pointer);
    if (!e || !IsTextured(*e)) return;
    for (uint32_t k = 0; k < e->tile_count; ++k) {
        if (e->textures[k] && !RenewTile(*e, k, true)) return;
    }
}

uint32_t ImageEditCount() {
    return g_image_edits;
}

void CopyRectIntoImage(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* source, int32_t source_x, int32_t source_y,
                       int32_t source_pitch) {
    ImageCacheEntry* e = EditableEntry(pointer);
    if (!e || (e->flags & IMAGE_MASK) || !source ||
        !TrimToImage(*e, &x, &y, &width, &height, &source_x, &source_y)) {
        return;
    }
    auto* pixels = static_cast<uint32_t*>(e->pixels);
    const auto* from = reinterpret_cast<const uint8_t*>(source) + int64_t(source_y) * source_pitch +
                       int64_t(source_x) * 4;
    CopyPixels(reinterpret_cast<const uint32_t*>(from), pixels + int64_t(y) * e->width + x, width,
               height, source_pitch, e->width * 4);
    UploadTouchedTiles(*e, RECT{x, y, x + width, y + height}, source, source_x - x, source_y - y,
                       source_pitch);
    ++g_image_edits;
}

void ComposeRectIntoImage(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height,
                          const uint32_t* source, int32_t source_x, int32_t source_y,
                          int32_t source_pitch, uint32_t compose_mode) {
    ImageCacheEntry* e = EditableEntry(pointer);
    if (!e || (e->flags & IMAGE_MASK) || !source ||
        !TrimToImage(*e, &x, &y, &width, &height, &source_x, &source_y)) {
        return;
    }
    auto* pixels = static_cast<uint32_t*>(e->pixels);
    ComposePixels(pixels, x, y, e->width * 4, source, source_x, source_y, source_pitch, width,
                  height, compose_mode);
    // The tiles take the composed pixels, not the source.
    UploadTouchedTiles(*e, RECT{x, y, x + width, y + height}, pixels, 0, 0, e->width * 4);
    ++g_image_edits;
}

void FillMaskRect(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint8_t value) {
    ImageCacheEntry* e = EditableEntry(pointer);
    int32_t unused_x = 0, unused_y = 0;
    if (!e || !TrimToImage(*e, &x, &y, &width, &height, &unused_x, &unused_y)) return;
    auto* bytes = static_cast<uint8_t*>(e->pixels);
    for (int32_t r = 0; r < height; ++r) {
        std::memset(bytes + int64_t(y + r) * e->width + x, value, size_t(width));
    }
    ++g_image_edits;
}

void PasteFileIntoImage(const char* name, const void* pointer, int32_t x, int32_t y) {
    ImageCacheEntry* e = EditableEntry(pointer);
    if (!e || (e->flags & IMAGE_MASK) || !name) return;
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(name, &bytes)) return;
    int32_t w = 0, h = 0;
    uint32_t* picture = DecodeImageFile(bytes.data(), bytes.size(), &w, &h, nullptr);
    if (!picture) return;
    // The whole picture or nothing: a paste that would leave the image is refused.
    if (x >= 0 && y >= 0 && int64_t(x) + w <= e->width && int64_t(y) + h <= e->height) {
        auto* pixels = static_cast<uint32_t*>(e->pixels);
        CopyPixels(picture, pixels + int64_t(y) * e->width + x, w, h, w * 4, e->width * 4);
        UploadTouchedTiles(*e, RECT{x, y, x + w, y + h}, pixels, 0, 0, e->width * 4);
        ++g_image_edits;
    }
    std::free(picture);
}

}  // namespace engine
