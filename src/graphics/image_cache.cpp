/*
 * Holds every loaded image in a fixed table of slots, each with a name, 32-bit pixels or an 8-bit
 * mask, optional square texture tiles and a reference count. Loads, canvases and images made from
 * pixels or file data all fill a free slot through CommitSlot, which owns the pixel block from
 * then on. A request can also be served by an existing slot of the same name instead of a new one.
 * Callers get the textures array, the pixels or the slot, and later pass either of the first two
 * to ReleaseImage, AddImageRef or the size queries, which find the slot by pointer. The store
 * starts on first use, and InitGraphicBase empties it before starting again.
 */
#include "graphics/image_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/compose.h"
#include "graphics/ep_image.h"
#include "graphics/graphic_defs.h"
#include "graphics/image_decode.h"
#include "graphics/image_files.h"
#include "platform/text/sjis.h"

namespace engine {

// A slot is free while used is 0, so a zeroed slot is a free one; slots are found by scanning the
// table.
ImageCacheEntry g_aImageCache[kImageCacheSlots];
// False until InitGraphicBase runs. Reference taking and dropping do nothing while it is false, so
// pointers handed out before a shutdown are ignored afterwards.
bool g_bImageStoreUp = false;

namespace {

// Requests that make images start the store on first use, so they work even before graphics are
// set up.
void StartStoreIfDown() {
    if (!g_bImageStoreUp) InitGraphicBase();
}

// The name must be strictly shorter than kImageNameSize so that it and its terminator fit the
// slot. A null name does not fit.
bool NameFits(const char* name) {
    return name && std::strlen(name) < kImageNameSize;
}

// Both edges are checked positive before the unsigned cast, so a negative size is refused rather
// than wrapped into a huge one.
bool SizeFits(int32_t width, int32_t height) {
    return width > 0 && height > 0 && uint32_t(width) <= kMaxImageEdge &&
           uint32_t(height) <= kMaxImageEdge;
}

// Lets ReleaseCacheEntry ignore pointers that are not slots of this table.
bool IsCacheEntry(const ImageCacheEntry* entry) {
    return entry >= g_aImageCache && entry < g_aImageCache + kImageCacheSlots;
}

// The first used slot whose pixels or texture array is the pointer.
ImageCacheEntry* EntryOwning(const void* pointer) {
    if (!pointer) return nullptr;
    // Matches either pointer ImageLoadResult hands out, pixels or textures, but not the slot
    // pointer itself.
    for (ImageCacheEntry& e : g_aImageCache) {
        if (e.used && (e.pixels == pointer || e.textures == pointer)) return &e;
    }
    return nullptr;
}

// Gives back everything a slot holds and marks it free.
void EmptySlot(ImageCacheEntry* e) {
    if (e->textures) {
        TextureDevice& device = GetTextureDevice();
        for (uint32_t k = 0; k < e->tile_count; ++k) {
            // Tiles a failed MakeTextures never made are still null in the zero-filled array and
            // are skipped.
            if (e->textures[k]) device.ReleaseTexture(e->textures[k]);
        }
        std::free(e->textures);
    }
    std::free(e->pixels);
    // Zeroing clears used, ref_count, base and name, leaving a free slot.
    std::memset(e, 0, sizeof(*e));
}

// Makes the slot's tiles; with upload false the tiles are created blank.
bool MakeTextures(ImageCacheEntry* e, bool upload) {
    int32_t across = 0, down = 0;
    const int32_t edge = ChooseTileSize(e->width, e->height, &across, &down);
    e->tile_edge = uint32_t(edge);
    e->tile_count = uint32_t(across * down);
    // Holds one entry more than there are tiles; the extra entry stays null.
    e->textures =
        static_cast<ImageTexture**>(std::calloc(e->tile_count + 1, sizeof(ImageTexture*)));
    if (!e->textures) return false;
    TextureDevice& device = GetTextureDevice();
    for (uint32_t k = 0; k < e->tile_count; ++k) {
        ImageTexture* texture = device.CreateTexture(uint32_t(edge), uint32_t(edge));
        // On failure the tiles made so far stay in the slot, and CommitSlot's EmptySlot gives them
        // back.
        if (!texture) return false;
        e->textures[k] = texture;
        if (!upload) continue;
        // Tile k lies in column k % across and row k / across, and each upload copies the part of
        // the image inside it, clipped at the right and bottom. The source rows are width * 4
        // bytes apart. With an edge of 512 and a 700-wide image (across 2), tile 1 starts at x 512
        // and uploads min(512, 188) = 188 columns.
        const int32_t tx = int32_t(k % uint32_t(across)) * edge;
        const int32_t ty = int32_t(k / uint32_t(across)) * edge;
        if (!device.UploadToTexture(static_cast<const uint32_t*>(e->pixels), texture, 0, 0,
                                    std::min(edge, e->width - tx), std::min(edge, e->height - ty),
                                    tx, ty, e->width * 4, true)) {
            return false;
        }
    }
    return true;
}

// Fills a free slot with its image and, for textured requests, its tiles. On failure
// everything the slot received is given back and it stays free.
bool CommitSlot(ImageCacheEntry* slot, const char* name, uint32_t flags, void* pixels,
                uint32_t colour_mode, int32_t width, int32_t height, uint32_t bits_per_pixel,
                bool upload) {
    // The slot owns pixels from here on: on a tile failure EmptySlot frees them with the rest, so
    // callers return null without freeing them again.
    std::memset(slot, 0, sizeof(*slot));
    std::strncpy(slot->name, name, kImageNameSize - 1);
    // Flags above the low 16 bits are not kept in the slot.
    slot->flags = flags & 0xFFFF;
    slot->pixels = pixels;
    slot->colour_mode = colour_mode;
    slot->width = width;
    slot->height = height;
    slot->bits_per_pixel = bits_per_pixel;
    if ((flags & IMAGE_TEXTURED) && !MakeTextures(slot, upload)) {
        EmptySlot(slot);
        return false;
    }
    // used is set only once everything has succeeded, so a failed commit leaves the slot free.
    slot->used = 1;
    return true;
}

std::vector<uint8_t> ReadImageBytes(const char* name, bool* ok) {
    std::vector<uint8_t> bytes;
    *ok = ReadImageFile(name, &bytes);
    return bytes;
}

// A pixel image decoded from a file of the graph folder, outside the cache.
uint32_t* DecodeGraphFile(const char* name, int32_t* width, int32_t* height) {
    // Decoded outside any slot, so the caller frees the result with std::free.
    std::vector<uint8_t> bytes;
    if (!ReadGraphFile(name, &bytes)) return nullptr;
    return DecodeImageFile(bytes.data(), bytes.size(), width, height, nullptr);
}

// The 64-bit sums cannot overflow for any 32-bit inputs, and empty rectangles are refused.
bool RectInside(int64_t x, int64_t y, int64_t w, int64_t h, int64_t width, int64_t height) {
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= width && y + h <= height;
}

// Lays the parts of a canvas definition onto the canvas; parts that cannot be read, or whose
// rectangles do not lie inside both images, are left out.
void ComposeCanvasParts(uint32_t* canvas, int32_t width, int32_t height, int32_t part_count,
                        const GraphicBlendEntry* parts) {
    for (int32_t i = 0; i < part_count; ++i) {
        const GraphicBlendEntry& part = parts[i];
        // One byte longer than szName and zeroed, so a name that fills szName is still terminated.
        char name[sizeof(part.szName) + 1] = {};
        std::memcpy(name, part.szName, sizeof(part.szName));
        int32_t pw = 0, ph = 0;
        uint32_t* pixels = DecodeGraphFile(name, &pw, &ph);
        if (!pixels) continue;
        const int32_t* v = part.aiValue;  // mode, x, y, width, height, source x, source y
        // A zero width or height takes the part image's own. A 200 x 100 part with both zero,
        // source (0, 0) and destination x 700 on an 800-wide canvas fails the second test (700 +
        // 200 > 800) and is left out.
        const int32_t w = v[3] ? v[3] : pw;
        const int32_t h = v[4] ? v[4] : ph;
        if (RectInside(v[5], v[6], w, h, pw, ph) && RectInside(v[1], v[2], w, h, width, height)) {
            ComposePixels(canvas, v[1], v[2], width * 4, pixels, v[5], v[6], pw * 4, w, h,
                          uint32_t(v[0]));
        }
        std::free(pixels);
    }
}

}  // namespace

// Returns the first free slot, or null when all kImageCacheSlots are in use.
ImageCacheEntry* FindFreeCacheSlot() {
    for (ImageCacheEntry& e : g_aImageCache) {
        if (!e.used) return &e;
    }
    return nullptr;
}

// Output pointers may be null. With IMAGE_RETURN_ENTRY the slot itself is returned; otherwise a
// textured slot gives its textures array and an untextured one its pixels. The tile outputs are 0
// for untextured slots.
void* ImageLoadResult(ImageCacheEntry* e, uint32_t flags, int32_t* width, int32_t* height,
                      uint32_t* bits_per_pixel, uint32_t* tile_count, uint32_t* tile_edge) {
    if (width) *width = e->width;
    if (height) *height = e->height;
    if (bits_per_pixel) *bits_per_pixel = e->bits_per_pixel;
    const bool textured = e->flags & IMAGE_TEXTURED;
    if (tile_count) *tile_count = textured ? e->tile_count : 0;
    if (tile_edge) *tile_edge = textured ? e->tile_edge : 0;
    if (flags & IMAGE_RETURN_ENTRY) return e;
    return textured ? static_cast<void*>(e->textures) : e->pixels;
}

void InitGraphicBase() {
    // A store that an image request started while graphics were down is emptied first: its
    // images would otherwise be lost without being freed.
    ShutdownImageStore();
    // Zeroing marks every slot free.
    std::memset(g_aImageCache, 0, sizeof(g_aImageCache));
    LoadGraphicDefinitions();
    g_bImageStoreUp = true;
}

void ShutdownImageStore() {
    if (!g_bImageStoreUp) return;
    // Each used slot's pixels are freed and the slot marked free, and the graphic definitions go
    // with them.
    for (ImageCacheEntry& e : g_aImageCache) {
        if (!e.used) continue;
        std::free(e.pixels);
        e.pixels = nullptr;
        e.used = 0;
    }
    FreeGraphicDefs();
    g_bImageStoreUp = false;
}

void* LoadCachedImage(uint32_t flags, const char* name, int32_t* width, int32_t* height,
                      uint32_t* bits_per_pixel, uint32_t* tile_count, uint32_t* tile_edge,
                      uint32_t colour_mode) {
    StartStoreIfDown();
    if (!NameFits(name)) return nullptr;
    const bool shareable = flags & IMAGE_SHAREABLE;
    const uint32_t textured = flags & IMAGE_TEXTURED;
    // Only shareable slots with the same name and colour mode are candidates. A shareable request
    // whose texturing matches takes a reference to such a slot. Any other match becomes a donor,
    // whose pixels are copied into a new slot instead of reading the file. A private request stops
    // at the first donor with the same texturing, while other requests keep looking for a slot
    // they can share.
    ImageCacheEntry* donor = nullptr;
    for (ImageCacheEntry& e : g_aImageCache) {
        if (!e.used || !(e.flags & IMAGE_SHAREABLE) || e.colour_mode != colour_mode ||
            std::strcmp(e.name, name) != 0) {
            continue;
        }
        const bool same_texturing = (e.flags & IMAGE_TEXTURED) == textured;
        if (shareable && same_texturing) {
            // ref_count counts holders beyond the first: a new slot starts at 0 and one shared
            // load makes it 1. The first release brings it back to 0, and the second takes it
            // below 0 and frees the slot.
            ++e.ref_count;
            return ImageLoadResult(&e, flags, width, height, bits_per_pixel, tile_count, tile_edge);
        }
        donor = &e;
        if (!shareable && same_texturing) break;
    }

    ImageCacheEntry* slot = FindFreeCacheSlot();
    if (!slot) return nullptr;
    void* pixels = nullptr;
    int32_t w = 0, h = 0;
    uint32_t bpp = 0;
    if (donor) {
        // Another slot already holds these pixels: copy them rather than read the file.
        w = donor->width;
        h = donor->height;
        bpp = donor->bits_per_pixel;
        // Mask slots are never shareable and so never donors; a donor's pixels are always width *
        // height 32-bit values.
        pixels = std::malloc(size_t(w) * size_t(h) * 4);
        if (!pixels) return nullptr;
        std::memcpy(pixels, donor->pixels, size_t(w) * size_t(h) * 4);
    } else {
        bool read = false;
        std::vector<uint8_t> bytes = ReadImageBytes(name, &read);
        if (!read) return nullptr;
        uint32_t* decoded = DecodeImageFile(bytes.data(), bytes.size(), &w, &h, &bpp);
        if (!decoded) return nullptr;
        // Decoded pixels are converted for the colour mode, which is why the mode is part of the
        // match above.
        ConvertPixelsByColourMode(colour_mode, decoded, w, h);
        pixels = decoded;
    }
    // On failure CommitSlot has already freed pixels.
    if (!CommitSlot(slot, name, flags, pixels, colour_mode, w, h, bpp, true)) return nullptr;
    return ImageLoadResult(slot, flags, width, height, bits_per_pixel, tile_count, tile_edge);
}

uint32_t* LoadCachedImage(const char* name, uint32_t mode, uint32_t colour_mode, int32_t* width,
                          int32_t* height) {
    // Mode 1 asks for a shareable image. The request is never textured, so the pixels come back.
    return static_cast<uint32_t*>(LoadCachedImage(mode == 1 ? IMAGE_SHAREABLE : 0, name, width,
                                                  height, nullptr, nullptr, nullptr, colour_mode));
}

void* LoadCanvasImage(uint32_t flags, const char* name, int32_t width, int32_t height,
                      uint32_t fill_colour, uint32_t* tile_count, uint32_t* tile_edge,
                      int32_t part_count, const GraphicBlendEntry* parts) {
    StartStoreIfDown();
    if (!NameFits(name)) return nullptr;
    part_count = parts ? std::clamp(part_count, 0, kGraphicDefMaxBlends) : 0;
    // A canvas with parts is not made shareable.
    if (part_count != 0) flags &= ~IMAGE_SHAREABLE;
    // IMAGE_RETURN_ENTRY is dropped from what is returned, so callers get textures or pixels.
    const uint32_t result_flags = flags & ~IMAGE_RETURN_ENTRY;
    for (ImageCacheEntry& e : g_aImageCache) {
        if (!e.used || std::strcmp(e.name, name) != 0) continue;
        // A slot of the same name serves the request whatever its colour mode, as long as it
        // holds 32-bit pixels of the requested size and, for a textured request, textures: a
        // smaller block would be read past its end.
        if ((e.flags & IMAGE_MASK) || ((flags & IMAGE_TEXTURED) && !e.textures)) continue;
        if (e.width != width || e.height != height) continue;
        ++e.ref_count;
        // An untextured request gets the slot's pixels, even when the slot is textured.
        if (flags & IMAGE_TEXTURED) {
            return ImageLoadResult(&e, result_flags, nullptr, nullptr, nullptr, tile_count,
                                   tile_edge);
        }
        if (tile_count) *tile_count = 0;
        if (tile_edge) *tile_edge = 0;
        return e.pixels;
    }

    // Size is checked only when a new canvas is made; a matched slot already has the requested
    // size.
    if (!SizeFits(width, height)) return nullptr;
    auto* pixels = static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), 4));
    if (!pixels) return nullptr;
    // calloc already zeroes the block, so only a nonzero fill needs writing.
    if (fill_colour != 0) std::fill_n(pixels, size_t(width) * size_t(height), fill_colour);
    ComposeCanvasParts(pixels, width, height, part_count, parts);

    ImageCacheEntry* slot = FindFreeCacheSlot();
    if (!slot) {
        std::free(pixels);
        return nullptr;
    }
    // Canvases are stored as 32-bit pixels with colour mode 0.
    if (!CommitSlot(slot, name, flags, pixels, 0, width, height, 32, true)) return nullptr;
    return ImageLoadResult(slot, result_flags, nullptr, nullptr, nullptr, tile_count, tile_edge);
}

void* CreateImageFromPixels(uint32_t flags, const uint32_t* pixels, int32_t width, int32_t height,
                            uint32_t* tile_count, uint32_t* tile_edge) {
    StartStoreIfDown();
    if (!SizeFits(width, height)) return nullptr;
    const size_t count = size_t(width) * size_t(height);
    auto* copy = static_cast<uint32_t*>(std::calloc(count, 4));
    if (!copy) return nullptr;
    if (pixels) std::memcpy(copy, pixels, count * 4);
    ImageCacheEntry* slot = FindFreeCacheSlot();
    if (!slot) {
        std::free(copy);
        return nullptr;
    }
    flags &= ~IMAGE_RETURN_ENTRY;
    // A null pixels argument gives a blank image: nothing is copied, it is not shareable, and its
    // tiles are made without upload.
    if (!pixels) flags &= ~IMAGE_SHAREABLE;
    // Every image made this way gets the same fixed name.
    if (!CommitSlot(slot, kPixelsImageName, flags, copy, 0, width, height, 32, pixels != nullptr)) {
        return nullptr;
    }
    return ImageLoadResult(slot, flags, nullptr, nullptr, nullptr, tile_count, tile_edge);
}

void* CreateImageFromFileData(uint32_t flags, const uint8_t* data, size_t size, int32_t* width,
                              int32_t* height, uint32_t* bits_per_pixel, uint32_t* tile_count,
                              uint32_t* tile_edge) {
    StartStoreIfDown();
    // The slot is taken before decoding and stays free if decoding fails.
    ImageCacheEntry* slot = FindFreeCacheSlot();
    if (!slot) return nullptr;
    int32_t w = 0, h = 0;
    uint32_t bpp = 0;
    uint32_t* pixels = DecodeImageFile(data, size, &w, &h, &bpp);
    if (!pixels) return nullptr;
    flags &= ~IMAGE_RETURN_ENTRY;
    if (!CommitSlot(slot, kFileDataImageName, flags, pixels, 0, w, h, bpp, true)) return nullptr;
    return ImageLoadResult(slot, flags, width, height, bits_per_pixel, tile_count, tile_edge);
}

uint8_t* LoadMaskImage(uint32_t size_word, const char* name, int32_t* width, int32_t* height) {
    StartStoreIfDown();
    if (!NameFits(name)) return nullptr;
    ImageCacheEntry* slot = FindFreeCacheSlot();
    if (!slot) return nullptr;
    int32_t w = 0, h = 0;
    uint8_t* mask = nullptr;
    // A nonzero size_word makes a mask of width size_word >> 16 and height size_word & 0xFFFF with
    // every byte 255, so (640 << 16) | 480 gives 640 x 480. Zero decodes the mask file of the name
    // instead.
    if (size_word != 0) {
        w = int32_t(size_word >> 16);
        h = int32_t(size_word & 0xFFFF);
        if (!SizeFits(w, h)) return nullptr;
        mask = static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(h)));
        if (!mask) return nullptr;
        std::memset(mask, 255, size_t(w) * size_t(h));
    } else {
        bool read = false;
        std::vector<uint8_t> bytes = ReadImageBytes(name, &read);
        if (!read) return nullptr;
        mask = DecodeMaskFile(bytes.data(), bytes.size(), &w, &h, nullptr);
        if (!mask) return nullptr;
    }
    // Flagged IMAGE_MASK alone, so it gets no tiles, is never shared and LoadCanvasImage skips it.
    // The returned mask is the slot's pixels, so ReleaseImage finds it.
    CommitSlot(slot, name, IMAGE_MASK, mask, 0, w, h, 8, false);
    if (width) *width = w;
    if (height) *height = h;
    return mask;
}

// Returns 1 when the pointer belongs to a slot and took a reference, else 0.
int AddImageRef(const void* pointer) {
    if (!g_bImageStoreUp) return 0;
    ImageCacheEntry* e = EntryOwning(pointer);
    if (!e) return 0;
    ++e->ref_count;
    return 1;
}

ImageCacheEntry* FindCachedImageByName(const char* name) {
    if (!g_bImageStoreUp || !name) return nullptr;
    for (ImageCacheEntry& e : g_aImageCache) {
        // Unlike the other lookups, the name comparison here is case-folded. The first match gains
        // a reference the caller must release.
        if (e.used && platform::NamesEqualFolded(e.name, name)) {
            ++e.ref_count;
            return &e;
        }
    }
    return nullptr;
}

void ReleaseImage(const void* pointer) {
    if (!g_bImageStoreUp) return;
    ImageCacheEntry* e = EntryOwning(pointer);
    if (e) ReleaseCacheEntry(e);
}

void ReleaseCacheEntry(ImageCacheEntry* entry) {
    if (!g_bImageStoreUp || !IsCacheEntry(entry) || !entry->used) return;
    // The slot is emptied only when its count drops below 0. Its base slot, if any, then loses one
    // reference in turn and may be emptied too.
    if (--entry->ref_count >= 0) return;
    ImageCacheEntry* base = entry->base;
    EmptySlot(entry);
    if (base) ReleaseCacheEntry(base);
}

int GetImageSize(const void* pointer, int32_t* width, int32_t* height) {
    // Works from the table whether or not the store is up.
    ImageCacheEntry* e = EntryOwning(pointer);
    if (!e) return 0;
    if (width) *width = e->width;
    if (height) *height = e->height;
    return 1;
}

void* GetImageOfTextures(const void* textures) {
    if (!textures) return nullptr;
    for (ImageCacheEntry& e : g_aImageCache) {
        if (e.used && e.textures == textures) return e.pixels;
    }
    return nullptr;
}

bool IsRectInImage(const void* pointer, int32_t x, int32_t y, int32_t width, int32_t height) {
    ImageCacheEntry* e = EntryOwning(pointer);
    // The 64-bit sums keep x + width and y + height from overflowing.
    return e && x >= 0 && int64_t(x) + width <= e->width && y >= 0 &&
           int64_t(y) + height <= e->height;
}

bool IsRectWithinImage(const void* pointer, const RECT* rect) {
    ImageCacheEntry* e = EntryOwning(pointer);
    return e && rect && rect->left >= 0 && rect->right <= e->width && rect->top >= 0 &&
           rect->bottom <= e->height;
}

ImageCacheEntry* FindCacheEntryByPointer(const void* pointer) {
    return g_bImageStoreUp ? EntryOwning(pointer) : nullptr;
}

void InvalidateCachedImage(const char* name) {
    if (!g_bImageStoreUp || !name) return;
    // Every slot of the name: a private copy or another texturing of the file has one of its
    // own, and one left would serve, or be copied into, the next load.
    for (ImageCacheEntry& e : g_aImageCache) {
        if (e.used && std::strcmp(e.name, name) == 0) {
            // Renamed rather than freed: holders keep their pointers, while loads by the old name
            // no longer find the slot.
            std::memset(e.name, 0, sizeof(e.name));
            std::strcpy(e.name, kRetiredImageName);
        }
    }
}

bool SplitIntoTextures(ImageCacheEntry* entry) {
    // Needs the slot's pixels, from which the tiles are made and uploaded.
    return entry && entry->pixels && MakeTextures(entry, true);
}

}  // namespace engine
