// Writes save-game thumbnail files ("THUM"): a 16-byte header, the pixels top-down, then as
// many zero bytes again.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// bgra: width x height pixels, top row first.
std::vector<uint8_t> WriteThum(uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra);

}  // namespace testsupport
