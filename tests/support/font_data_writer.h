// Writes custom glyph files (fontdata.NNN) byte for byte from their layout: 12 free bytes, the
// glyph count, glyph size, the word at offset 20, the full-width and half-width bitmap lengths,
// then each record's u16 code and bitmap.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

struct FontDataRecord {
    uint16_t code;
    std::vector<uint8_t> bitmap;  // written as it is
};

struct FontDataFixture {
    uint32_t glyph_size = 24;
    uint32_t word20 = 0;
    std::optional<uint32_t> count;       // default: the number of records
    std::optional<uint32_t> full_bytes;  // default: size x size
    std::optional<uint32_t> half_bytes;  // default: ((size + 1) / 2) x size
    std::vector<FontDataRecord> records;
};

std::vector<uint8_t> BuildFontDataFile(const FontDataFixture& fixture);

// A record whose bitmap has the length its code asks for at that glyph size, every byte value.
FontDataRecord FilledGlyph(uint16_t code, uint32_t glyph_size, uint8_t value);

}  // namespace testsupport
