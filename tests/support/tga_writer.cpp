/*
 * Builds a TGA image in memory: the 18-byte header, then the pixel rows that BottomUpRows returns
 * in bottom-up order.
 */
#include "support/tga_writer.h"

#include "support/image_rows.h"

namespace testsupport {

std::vector<uint8_t> WriteTga(uint32_t width, uint32_t height, int bits,
                              const std::vector<uint8_t>& pixels) {
    // Image type 3 (grey) for 8 bits, 2 (true colour) otherwise, then nine zero bytes for the
    // colour-map fields and the origin.
    std::vector<uint8_t> out = {0, 0, uint8_t(bits == 8 ? 3 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe(&out, width, 2);
    PutLe(&out, height, 2);
    out.push_back(uint8_t(bits));
    out.push_back(bits == 32 ? 8 : 0);  // alpha bits; origin bottom-left
    std::vector<uint8_t> rows = BottomUpRows(width, height, bits, pixels, bits != 32);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace testsupport
