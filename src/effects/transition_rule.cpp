#include "effects/transition_rule.h"

#include "graphics/canvas.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"

namespace engine {

GraphicObject* LoadRuleImage(const char* name, const uint32_t** pixels) {
    *pixels = nullptr;
    if (!name) return nullptr;
    GraphicObject* rule = CreateGraphicObject(name, -1, nullptr, 0);
    if (!rule) return nullptr;
    // The object's image is the cache entry's pixels, or its textures on the Direct3D
    // renderer; the entry keeps the pixels either way.
    const ImageCacheEntry* entry = FindCacheEntryByPointer(rule->image);
    if (!entry || !entry->pixels || (entry->flags & IMAGE_MASK) || entry->width != kScreenWidth ||
        entry->height != kScreenHeight) {
        DestroyGraphicObject(rule, true);
        return nullptr;
    }
    *pixels = static_cast<const uint32_t*>(entry->pixels);
    return rule;
}

}  // namespace engine
