// Image files (EP, BMP, thumbnails, TGA) as the image store decodes them, as pictures and as
// hit masks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t w, h;
    uint32_t bpp;
    std::free(engine::DecodeImageFile(data, size, &w, &h, &bpp));
    std::free(engine::DecodeMaskFile(data, size, &w, &h, &bpp));
    return 0;
}
