// Writes Windows bitmap files for tests: a 54-byte header (1078 with the grey palette of 8-bit
// files), rows bottom-up, each filled to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// pixels: top row first, bits / 8 bytes per pixel without row fill (blue, green, red[, alpha]
// for 24 and 32 bits; one index per pixel for 8 bits).
std::vector<uint8_t> WriteBmp(uint32_t width, uint32_t height, int bits,
                              const std::vector<uint8_t>& pixels);

}  // namespace testsupport
