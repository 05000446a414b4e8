// Decoding of whole image files held in memory into 32-bit pixels (blue, green, red, alpha;
// rows top-down; pitch width x 4) and of 8-bit files into one byte per pixel for hit masks.
// Formats, tried in this order: EP (with difference images merged into their base), BMP
// ("BM"), save-game thumbnails ("TH") and uncompressed TGA (anything else).
//
// Every size and offset in a file is checked against its length; a file that does not hold
// what its header announces gives no image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Returns a zero-filled block of width x height x 4 + 4 bytes (std::free it), or null. The
// depth out is the file's (8, 24, 32). Each out may be null. For a difference image the
// results are those of its base.
uint32_t* DecodeImageFile(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                          uint32_t* bits_per_pixel);

// Returns a block of width x height bytes (std::free it), or null. An EP image of another
// depth than 8 gives a mask of zeros and reports its depth.
uint8_t* DecodeMaskFile(const uint8_t* data, size_t size, int32_t* width, int32_t* height,
                        uint32_t* bits_per_pixel);

}  // namespace engine
