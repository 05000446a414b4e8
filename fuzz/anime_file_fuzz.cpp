// ANM animation files as the loader reads them, then their programs run: the file is loaded
// into a registered object, every animation number is started and 40 frames of the
// interpreter run on a hand-driven clock. The graph folder holds one small image, CELL, and a
// definition OBJ, so that image entries and sprites can load. Both images are held in the image
// cache for the whole run: an input's loads find them there rather than in the graph folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "effects/anime_file.h"
#include "effects/anime_graphics_hooks.h"
#include "effects/anime_interpreter.h"
#include "effects/anime_services.h"
#include "effects/anime_slots.h"
#include "graphics/graphics_system.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "platform/os/fake_clock.h"
#include "support/gamefiles_text_writers.h"
#include "support/image_store_folder.h"

namespace {

std::unique_ptr<testsupport::ImageStoreFolder> g_folder;
std::unique_ptr<platform::ScopedFakeClock> g_clock;
void* g_held_images[2] = {};

void LoadOnly(const uint8_t* data, size_t size) {
    using namespace engine;
    void* images[kAnimeCells] = {};
    char buffers[kAnimeCells][kAnimeNameBufferSize] = {};
    char* names[kAnimeCells];
    for (int i = 0; i < kAnimeCells; ++i) names[i] = buffers[i];
    uint32_t pitches[kAnimeCells] = {};
    AnimeDesc desc = {};
    if (LoadAnimeFromMemory(data, size, {images, names, pitches}, &desc)) {
        HasNoCellOps(&desc);
        ReleaseAnimeDesc(&desc);
    }
    for (void* image : images) {
        if (image) ReleaseImage(image);
    }
}

// Frees every object: deleted, recorded by a snapshot, purged.
void ClearObjects() {
    using namespace engine;
    DeleteObjectsFromPriority(INT32_MIN);
    SnapshotObjects();
    PurgeDeletedObjects();
    SnapshotObjects();
}

void RunPrograms(const uint8_t* data, size_t size) {
    using namespace engine;
    GraphicObject* object = AddObjectRelPtr("OBJ", -1, 0, 0);
    if (!object) return;
    AnimeDesc desc = {};
    if (LoadAnimeFromMemory(
            data, size, {object->cell_images, object->cell_names, object->cell_pitches}, &desc)) {
        object->anim_kind = desc.version;
        for (int k = 0; k < kAnimeStreams; ++k) {
            object->anim_streams[k] = const_cast<uint8_t*>(desc.streams[k]);
        }
        for (uint32_t number = 1; number <= 9; ++number) StartAnimation(object, number, nullptr);
        for (int frame = 0; frame < 40; ++frame) {
            (*g_clock)->Advance(40);
            UpdateAnimations();
            if (frame % 10 == 0) QueueAnimation(object, 4 + uint32_t(frame) / 10);
        }
    }
    ClearObjects();
    ResetAnimationSlots();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = std::make_unique<testsupport::ImageStoreFolder>();
    g_clock = std::make_unique<platform::ScopedFakeClock>(0xFFFFF000u);
    g_folder->WriteGraph("CELL", testsupport::EpOfColour(4, 4, 0xFF336699u));
    g_folder->WriteGraph("OBJ.epa", testsupport::EpOfColour(8, 8, 0xFF808080u));
    g_folder->WriteProgramFile(
        "graphic.def", testsupport::GraphicDefText({{"OBJ", {"src = OBJ.epa", "type = 10"}}}));
    engine::InstallAnimationHooks();
    // No sound thread runs: the sound calls would return at once anyway.
    engine::AnimationSounds() = engine::AnimationSoundCalls();
    engine::InitGraphics("fuzz", 4);
    int32_t width = 0, height = 0;
    g_held_images[0] = engine::LoadCachedImage("CELL", 1, 0, &width, &height);
    g_held_images[1] = engine::LoadCachedImage(engine::IMAGE_SHAREABLE, "OBJ.epa", &width, &height,
                                               nullptr, nullptr, nullptr, 0);
    std::atexit([] {
        for (void* image : g_held_images) {
            if (image) engine::ReleaseImage(image);
        }
        engine::ShutdownGraphics();
        g_clock.reset();
        g_folder.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadOnly(data, size);
    RunPrograms(data, size);
    return 0;
}
