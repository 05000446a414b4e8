// ANM animation files as the loader reads them, followed by the scans the graphics core asks
// for. The graph folder holds one small image, CELL, so that image entries can load.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "effects/anime_file.h"
#include "graphics/image_cache.h"
#include "support/image_store_folder.h"

namespace {

std::unique_ptr<testsupport::ImageStoreFolder> g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = std::make_unique<testsupport::ImageStoreFolder>();
    g_folder->WriteGraph("CELL", testsupport::EpOfColour(4, 4, 0xFF336699u));
    engine::InitGraphicBase();
    std::atexit([] { g_folder.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    return 0;
}
