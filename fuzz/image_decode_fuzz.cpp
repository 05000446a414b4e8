// Image files (EP, BMP, thumbnails, TGA) as the image store decodes them, as pictures and as
// hit masks. A difference image finds its base image BASE in the graph folder of a program
// folder made at start, so that the merge of a patch into its base runs too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "graphics/image_decode.h"
#include "support/image_store_folder.h"

namespace {

std::unique_ptr<testsupport::GameFolder> g_folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder = std::make_unique<testsupport::GameFolder>();
    g_folder->WriteProgramFile("graph/BASE", testsupport::EpOfColour(8, 6, 0xFF336699u));
    std::atexit([] { g_folder.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t w, h;
    uint32_t bpp;
    std::free(engine::DecodeImageFile(data, size, &w, &h, &bpp));
    std::free(engine::DecodeMaskFile(data, size, &w, &h, &bpp));
    return 0;
}
