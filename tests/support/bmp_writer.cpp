/*
 * Builds an uncompressed BMP in memory: BottomUpRows lays out the pixel rows, then a 14-byte file
 * header and 40-byte info header are written, an 8-bit image gets a 256-entry palette, and the
 * rows follow.
 */
#include "support/bmp_writer.h"

#include "support/image_rows.h"

namespace testsupport {

std::vector<uint8_t> WriteBmp(uint32_t width, uint32_t height, int bits,
                              const std::vector<uint8_t>& pixels) {
    const uint32_t palette_bytes = bits == 8 ? 1024 : 0;
    const uint32_t offset = 54 + palette_bytes;
    std::vector<uint8_t> rows = BottomUpRows(width, height, bits, pixels, bits != 32);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The file size counts headers, palette and row bytes.
    PutLe(&out, offset + uint32_t(rows.size()), 4);
    PutLe(&out, 0, 4);
    PutLe(&out, offset, 4);
    PutLe(&out, 40, 4);
    PutLe(&out, width, 4);
    PutLe(&out, height, 4);
    PutLe(&out, 1, 2);
    PutLe(&out, uint32_t(bits), 2);
    PutLe(&out, 0, 4);  // no compression
    PutLe(&out, uint32_t(rows.size()), 4);
    PutLe(&out, 0, 4);
    PutLe(&out, 0, 4);
    PutLe(&out, bits == 8 ? 256 : 0, 4);
    PutLe(&out, 0, 4);
    // Runs 256 times for 8-bit images and not at all otherwise.
    for (uint32_t i = 0; i < palette_bytes / 4; ++i) {
        // Entry i holds grey level i in blue, green and red, so index i shows as (i, i, i).
        out.insert(out.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace testsupport
