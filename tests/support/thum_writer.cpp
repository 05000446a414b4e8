/*
 * Builds a THUM file in memory: the magic, a zero word, 32-bit little-endian width and height, the
 * pixels, and then as many zero bytes again.
 */
#include "support/thum_writer.h"

#include "support/image_rows.h"

namespace testsupport {

std::vector<uint8_t> WriteThum(uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra) {
    std::vector<uint8_t> out = {'T', 'H', 'U', 'M'};
    PutLe(&out, 0, 4);
    PutLe(&out, width, 4);
    PutLe(&out, height, 4);
    out.insert(out.end(), bgra.begin(), bgra.end());
    out.resize(out.size() + bgra.size(), 0);
    return out;
}

}  // namespace testsupport
