// Writes EP image files for tests: a header of any kind, a palette, and a compressed stream
// made either by the encoder below (which uses every distance of the format, short and long
// lengths and literal runs) or token by token with EpStream for hand-made cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Pixel types of the format.
constexpr uint8_t kEpIndexed = 0;
constexpr uint8_t kEpRgb = 1;
constexpr uint8_t kEpRgba = 2;
constexpr uint8_t kEpIndexedAlpha = 4;

struct EpFile {
    uint8_t version = 1;
    uint8_t kind = 1;  // 1 plain, 2 difference
    uint8_t pixel_type = kEpRgba;
    uint8_t colours_used = 0;
    uint8_t colours_important = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Difference images only.
    uint32_t x = 0;
    uint32_t y = 0;
    std::string base_name;
    // 8-bit types: 768 bytes (blue, green, red per entry); filled with zeros when shorter.
    std::vector<uint8_t> palette;
    // The byte planes one after the other (width x height bytes each, in stream order).
    std::vector<uint8_t> planes;
};

// Builds a stream token by token.
class EpStream {
public:
    // Literal runs of at most 15 bytes each.
    EpStream& Literal(const std::vector<uint8_t>& bytes);
    // A back reference with the distance of table entry `nibble` (1..15); lengths up to 7 use
    // the one-byte form unless `long_form` is set, longer ones (up to 2047) the two-byte form.
    EpStream& Reference(int nibble, int length, bool long_form = false);
    EpStream& Raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Compresses planes with a greedy search over all fifteen distances.
std::vector<uint8_t> CompressEpPlanes(const std::vector<uint8_t>& planes, uint32_t width);

// The whole file, with the planes compressed by CompressEpPlanes.
std::vector<uint8_t> WriteEp(const EpFile& file);
// The whole file with a given stream (the planes field is ignored).
std::vector<uint8_t> WriteEpWithStream(const EpFile& file, const std::vector<uint8_t>& stream);

// Planes of a 32-bit (blue, green, red, alpha per pixel) picture for the given pixel type
// (24-bit drops alpha; 32-bit keeps it).
std::vector<uint8_t> PlanesFromPixels(const std::vector<uint8_t>& bgra, uint8_t pixel_type);

}  // namespace testsupport
