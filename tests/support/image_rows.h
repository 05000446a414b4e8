// Row helpers shared by the BMP and TGA writers.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes);

// The rows of a top-down picture stored bottom-up, each filled with zeros to a multiple of 4
// bytes when fill_rows is set.
std::vector<uint8_t> BottomUpRows(uint32_t width, uint32_t height, int bits,
                                  const std::vector<uint8_t>& pixels, bool fill_rows);

}  // namespace testsupport
