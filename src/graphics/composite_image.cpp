/*
 * Builds composite images: a cached base image with parts laid over it by compose mode, kept in
 * the image cache under a name made from the base and every part's values. LoadCompositeImage
 * first looks that name up and returns a matching slot. Otherwise it loads the base, clones it
 * into a free slot with CloneCacheEntry and lays each part with LayPart. LayPart grows the picture
 * through GrowCacheImage when a part reaches outside it. The colour mode is applied to the
 * finished picture before the slot is named and marked used, and CompositeFrame carries the base's
 * offset inside the growing picture from part to part.
 */
#include "graphics/composite_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/compose.h"
#include "graphics/ep_image.h"
#include "graphics/image_decode.h"
#include "graphics/image_files.h"

namespace engine {

namespace {

// szName need not end in a NUL; strnlen stops at the array's end.
std::string PartName(const GraphicBlendEntry& part) {
    return std::string(part.szName, strnlen(part.szName, sizeof(part.szName)));
}

// "base+part,mode,x,y,width,height,source x,source y" for each part; false when it does not
// fit a slot name.
bool CompositeName(const char* base_name, int32_t part_count, const GraphicBlendEntry* parts,
                   char (&out)[kImageNameSize]) {
    std::string name = base_name;
    for (int32_t i = 0; i < part_count; ++i) {
        const int32_t* v = parts[i].aiValue;
        char text[kImageNameSize];
        // snprintf cuts a part's text at the slot size; the check after each append rejects a name
        // that no longer fits with its NUL.
        std::snprintf(text, sizeof(text), "+%s,%d,%d,%d,%d,%d,%d,%d", PartName(parts[i]).c_str(),
                      v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        name += text;
        if (name.size() >= kImageNameSize) return false;
    }
    // Zero-filled before the copy, so equal names give equal slot bytes.
    std::memset(out, 0, sizeof(out));
    std::memcpy(out, name.data(), name.size());
    return true;
}

// The composite while its parts are laid: where the base's top-left corner lies in it.
struct CompositeFrame {
    ImageCacheEntry* entry;
    int64_t origin_x = 0;
    int64_t origin_y = 0;
};

bool Inside(int64_t x, int64_t y, int64_t w, int64_t h, int64_t width, int64_t height) {
    return x >= 0 && y >= 0 && x + w <= width && y + h <= height;
}

// Lays one part. The part's position is measured from the base's top-left corner; a part that
// reaches outside the composite grows it to the union of the composite and the part.
void LayPart(CompositeFrame* frame, const GraphicBlendEntry& part) {
    std::vector<uint8_t> bytes;
    if (!ReadGraphFile(PartName(part), &bytes)) return;
    int32_t pw = 0, ph = 0;
    uint32_t* pixels = DecodeImageFile(bytes.data(), bytes.size(), &pw, &ph, nullptr);
    if (!pixels) return;
    const int32_t* v = part.aiValue;  // mode, x, y, width, height, source x, source y
    // A width or height of 0 means the part image's own size.
    const int64_t w = v[3] ? v[3] : pw;
    const int64_t h = v[4] ? v[4] : ph;
    // A part whose source block is not inside its own image is left out.
    if (w > 0 && h > 0 && Inside(v[5], v[6], w, h, pw, ph)) {
        ImageCacheEntry* e = frame->entry;
        // Part positions are relative to the base, so the current origin is added.
        int64_t x = v[1] + frame->origin_x;
        int64_t y = v[2] + frame->origin_y;
        bool fits = Inside(x, y, w, h, e->width, e->height);
        if (!fits) {
            // The union of the picture, from (0, 0), and the part. Example: a 100 x 100 picture
            // and a 50 x 50 part at (-20, 10) give left -20 and right 100, so a 120 x 100 picture.
            const int64_t left = std::min<int64_t>(0, x), top = std::min<int64_t>(0, y);
            const int64_t right = std::max<int64_t>(e->width, x + w);
            const int64_t bottom = std::max<int64_t>(e->height, y + h);
            // A part that would push either edge past kMaxImageEdge, or whose growth fails, is
            // left out.
            if (right - left <= kMaxImageEdge && bottom - top <= kMaxImageEdge &&
                GrowCacheImage(e, int32_t(left), int32_t(top), int32_t(right), int32_t(bottom))) {
                // Moving the origin keeps later parts placed against the base; in the example,
                // origin and x both move by 20.
                frame->origin_x -= left;
                frame->origin_y -= top;
                x -= left;
                y -= top;
                fits = true;
            }
        }
        if (fits) {
            // v[0] is the mode; values above 8 lay nothing.
            ComposePixels(static_cast<uint32_t*>(e->pixels), int32_t(x), int32_t(y), e->width * 4,
                          pixels, v[5], v[6], pw * 4, int32_t(w), int32_t(h), uint32_t(v[0]));
        }
    }
    std::free(pixels);
}

}  // namespace

ImageCacheEntry* CloneCacheEntry(ImageCacheEntry* entry) {
    // Null, unused and mask entries are not cloned.
    if (!entry || !entry->used || (entry->flags & IMAGE_MASK)) return nullptr;
    ImageCacheEntry* slot = FindFreeCacheSlot();
    if (!slot) return nullptr;
    const size_t bytes = size_t(entry->width) * size_t(entry->height) * 4;
    void* pixels = std::malloc(bytes);
    // If the allocation fails, the free slot is left as it was.
    if (!pixels) return nullptr;
    std::memcpy(pixels, entry->pixels, bytes);
    *slot = *entry;
    slot->pixels = pixels;
    slot->ref_count = 0;
    slot->flags &= ~IMAGE_TEXTURED;
    slot->tile_count = 0;
    slot->tile_edge = 0;
    slot->textures = nullptr;
    slot->base = entry;
    return slot;
}

bool GrowCacheImage(ImageCacheEntry* entry, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
    if (!entry || width <= 0 || height <= 0 || width > kMaxImageEdge || height > kMaxImageEdge) {
        return false;
    }
    // Zero-filled, so any new area is transparent black.
    auto* grown = static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), 4));
    if (!grown) return false;
    // The old picture at (-left, -top), clipped to the new block.
    const auto* old = static_cast<const uint32_t*>(entry->pixels);
    // x0..x1 and y0..y1 are where the old picture lies in the new block: left -20 with a 100-wide
    // picture gives x0 20 and x1 120.
    const int64_t x0 = std::max<int64_t>(0, -int64_t(left));
    const int64_t y0 = std::max<int64_t>(0, -int64_t(top));
    const int64_t x1 = std::min<int64_t>(width, -int64_t(left) + entry->width);
    const int64_t y1 = std::min<int64_t>(height, -int64_t(top) + entry->height);
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* from = old + (y + top) * entry->width + (x0 + left);
        std::memcpy(grown + y * width + x0, from, size_t(std::max<int64_t>(0, x1 - x0)) * 4);
    }
    // The entry changes only after the new block is filled, so a failure above leaves it as it
    // was; textures are not rebuilt.
    std::free(entry->pixels);
    entry->pixels = grown;
    entry->width = int32_t(width);
    entry->height = int32_t(height);
    return true;
}

void* LoadCompositeImage(uint32_t flags, const char* base_name, int32_t* width, int32_t* height,
                         uint32_t* bits_per_pixel, uint32_t* tile_count, uint32_t* tile_edge,
                         uint32_t colour_mode, int32_t part_count, const GraphicBlendEntry* parts) {
    if (!base_name) return nullptr;
    // A null parts array means no parts; otherwise the count is clamped to
    // 0..kGraphicDefMaxBlends.
    part_count = parts ? std::clamp(part_count, 0, kGraphicDefMaxBlends) : 0;
    char name[kImageNameSize];
    if (!CompositeName(base_name, part_count, parts, name)) return nullptr;

    if (ImageCacheEntry* found = FindCachedImageByName(name)) {
        // Shared whatever its colour mode; a textured request needs a slot with textures.
        if (!(flags & IMAGE_TEXTURED) || found->textures) {
            void* result =
                ImageLoadResult(found, flags, width, height, bits_per_pixel, tile_count, tile_edge);
            // Plain requests get the pixels instead of ImageLoadResult's value.
            if (!(flags & (IMAGE_TEXTURED | IMAGE_RETURN_ENTRY))) result = found->pixels;
            return result;
        }
        // A cached composite without textures cannot serve a textured request, so it is released
        // and a new one is built.
        ReleaseCacheEntry(found);
    }

    auto* base = static_cast<ImageCacheEntry*>(LoadCachedImage(IMAGE_SHAREABLE | IMAGE_RETURN_ENTRY,
                                                               base_name, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, colour_mode));
    if (!base) return nullptr;
    // The clone's base field holds base, so the base's reference stays with the composite.
    ImageCacheEntry* composite = CloneCacheEntry(base);
    if (!composite) {
        ReleaseCacheEntry(base);
        return nullptr;
    }
    CompositeFrame frame{composite};
    for (int32_t i = 0; i < part_count; ++i) LayPart(&frame, parts[i]);
    // The base pixels were converted already and are converted once more with the parts.
    ConvertPixelsByColourMode(colour_mode, static_cast<uint32_t*>(composite->pixels),
                              composite->width, composite->height);

    std::memcpy(composite->name, name, sizeof(name));
    // Only the low 16 flag bits are stored.
    composite->flags = flags & 0xFFFF;
    composite->colour_mode = colour_mode;
    composite->ref_count = 0;
    if ((flags & IMAGE_TEXTURED) && !SplitIntoTextures(composite)) {
        ReleaseCacheEntry(composite);  // frees its textures and gives back the base reference
        return nullptr;
    }
    composite->used = 1;
    return ImageLoadResult(composite, flags, width, height, bits_per_pixel, tile_count, tile_edge);
}

}  // namespace engine
