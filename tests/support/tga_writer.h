// Writes TGA files as the engine reads them: an 18-byte header with no image-ID field and no
// colour map, rows bottom-up; 24-bit and 8-bit rows are filled to a multiple of 4 bytes (the
// engine's own convention, which plain TGA does not have), 32-bit rows are not.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// pixels: top row first, bits / 8 bytes per pixel without row fill.
std::vector<uint8_t> WriteTga(uint32_t width, uint32_t height, int bits,
                              const std::vector<uint8_t>& pixels);

}  // namespace testsupport
