/*
 * Joins the animation module to the graphics core's hook table and turns an object's stored stream
 * pointers into the AnimeDesc the file code expects, and back. InstallAnimationHooks sets eight
 * hooks, each a thin call into the file, slot or interpreter code.
 */
#include "effects/anime_graphics_hooks.h"

#include "effects/anime_file.h"
#include "effects/anime_interpreter.h"
#include "effects/anime_slots.h"
#include "graphics/graphics_hooks.h"

namespace engine {

namespace {

AnimeDesc DescOf(const GraphicObject* object) {
    AnimeDesc desc = {};
    // anim_kind is read as the file version, the value LoadObjectAnimeFile returns for the object
    // maker.
    desc.version = object->anim_kind;
    for (int k = 0; k < kAnimeStreams; ++k) {
        desc.streams[k] = static_cast<const uint8_t*>(object->anim_streams[k]);
    }
    return desc;
}

}  // namespace

uint32_t LoadObjectAnimeFile(GraphicObject* object, const char* anime_name) {
    AnimeDesc desc = {};
    // When the load fails, the object's stream pointers stay as they were.
    if (!LoadAnimeFile(anime_name, object->cell_images, object->cell_names, &desc,
                       object->cell_pitches)) {
        return 0;
    }
    // A version-1 file fills only the first two streams.
    for (int k = 0; k < kAnimeStreams; ++k) {
        // All six are copied, so a stream the file does not have replaces the old pointer with
        // null.
        object->anim_streams[k] = const_cast<uint8_t*>(desc.streams[k]);
    }
    return desc.version;
}

void InstallAnimationHooks() {
    GraphicsHooks& hooks = Hooks();
    hooks.update_animations = [] { UpdateAnimations(); };
    hooks.load_anime_file = LoadObjectAnimeFile;
    hooks.has_no_cell_ops = [](GraphicObject* object) {
        const AnimeDesc desc = DescOf(object);
        return HasNoCellOps(&desc) != 0;
    };
    hooks.start_animation = [](GraphicObject* object, uint32_t number, void* stream) {
        StartAnimation(object, number, stream);
    };
    hooks.stop_animations = [](GraphicObject* object) { StopAnimations(object); };
    hooks.hold_anime_data = [](void* data) { HoldAnimeData(data); };
    hooks.release_anime_data = [](void* data) { ReleaseAnimeData(data); };
    // A still frame is kept while no animation has work.
    hooks.animations_moving = [] { return AnimationsMoving(); };
}

}  // namespace engine
