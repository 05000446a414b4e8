// Custom glyph files fontdata.000 .. fontdata.099: glyphs drawn in advance, for the special
// glyphs of the markup (codes 0xFF00 + n) and for whole custom fonts (a text box whose font
// type equals a file's number). Loaded when the text engine starts and kept until it stops.
// Game thread only.
//
// File layout, little-endian: 12 bytes the engine does not read; u32 glyph count; u32 glyph
// size (the pixel height of every glyph); u32 a word handed out with the glyphs; u32 bytes of
// a full-width bitmap; u32 bytes of a half-width bitmap; then the records, each a u16 code (the
// engine's form) and its bitmap: the full-width length when the code's high byte is not 0,
// else the half-width length. A bitmap is one alpha byte per pixel, row-major, rows as wide as
// the cell (size pixels full-width, (size + 1) / 2 half-width).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

constexpr uint32_t kFontDataHeaderBytes = 32;

struct FontDataGlyph {
    uint16_t code;
    uint32_t offset;  // of the bitmap in the file image
};

struct FontDataFile {
    uint32_t id = 0;  // the file's number
    std::vector<uint8_t> image;
    std::vector<FontDataGlyph> index;
    uint32_t glyph_count = 0;
    uint32_t full_bytes = 0;
    uint32_t half_bytes = 0;
    uint32_t glyph_size = 0;
    uint32_t word20 = 0;

    const uint8_t* Bitmap(const FontDataGlyph& glyph) const { return image.data() + glyph.offset; }
    uint32_t BitmapBytes(uint16_t code) const { return (code & 0xFF00) ? full_bytes : half_bytes; }
};

// Checks a file image and builds its index. False for a file cut short (header or any record),
// a glyph size outside 1..256, or bitmap lengths smaller than the cells the size needs.
bool ParseFontDataFile(std::vector<uint8_t> image, uint32_t id, FontDataFile* out);

// Loads every file present, in number order: 1 when all loaded, 0 when one could not be read
// or was malformed (those before it stay loaded, those after it are not loaded).
uint32_t LoadFontDataFiles();
void FreeFontDataFiles();
const std::vector<FontDataFile>& LoadedFontDataFiles();

// True when the code is a special glyph, or a loaded file's number equals the font type.
bool IsCustomGlyph(uint32_t font_type, uint16_t code);
// The bitmap of a code, or null: for a special glyph from the first file whose glyph size
// equals *size; otherwise from the file numbered by the font type, whose glyph size is written
// to *size. bytes and word20 receive the bitmap's length and the file's word when not null.
const uint8_t* FindCustomGlyph(uint32_t font_type, uint16_t code, int32_t* size, uint32_t* bytes,
                               uint32_t* word20);
// Copies the bitmap of a code of the file with that number into out (at most out_size
// bytes); false when there is none.
bool GetFontDataGlyph(uint32_t id, uint16_t code, uint8_t* out, uint32_t out_size);

}  // namespace engine
