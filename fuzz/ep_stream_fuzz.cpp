// The EP stream decompressor on its own, for any width and row count the input chooses.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/ep_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t width = 1 + data[0] % 64;
    const uint32_t rows = 1 + data[1] % 64;
    std::vector<uint8_t> out(size_t(width) * rows);
    engine::DecompressEP(data + 2, size - 2, out.data(), width, rows);
    return 0;
}
