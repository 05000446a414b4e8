// Custom glyph files (fontdata.NNN) from arbitrary bytes: checked, indexed, and every bitmap
// the index names read through as the glyph back ends read them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/font_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::FontDataFile file;
    if (!engine::ParseFontDataFile(std::vector<uint8_t>(data, data + size), 3, &file)) return 0;
    uint32_t sum = 0;
    for (const engine::FontDataGlyph& glyph : file.index) {
        const uint8_t* bitmap = file.Bitmap(glyph);
        const uint32_t width = (glyph.code & 0xFF00) ? file.glyph_size : (file.glyph_size + 1) / 2;
        for (uint32_t i = 0; i < width * file.glyph_size; ++i) sum += bitmap[i];
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
