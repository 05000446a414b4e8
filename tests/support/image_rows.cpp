/*
 * Packs integers little-endian and turns top-down pixel rows into bottom-up rows, optionally
 * zero-padded to four-byte boundaries.
 */
#include "support/image_rows.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {

void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> BottomUpRows(uint32_t width, uint32_t height, int bits,
                                  const std::vector<uint8_t>& pixels, bool fill_rows) {
    const size_t packed = size_t(width) * size_t(bits / 8);
    if (pixels.size() != packed * height) throw std::invalid_argument("pixel count");
    // Rounds up to a multiple of 4: 3 pixels at 24 bits give 9 bytes, padded to 12.
    const size_t row = fill_rows ? (packed + 3) & ~size_t(3) : packed;
    std::vector<uint8_t> out(row * height, 0);
    for (uint32_t r = 0; r < height; ++r) {
        // Output row r takes source row height-1-r.
        const uint8_t* src = pixels.data() + packed * (height - 1 - r);
        std::copy(src, src + packed, out.begin() + row * r);
    }
    return out;
}

}  // namespace testsupport
