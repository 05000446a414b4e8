/*
 * Turns a FontDataFixture into a glyph file and builds glyph records whose bitmaps have the length
 * their code needs.
 */
#include "support/font_data_writer.h"

namespace testsupport {

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> BuildFontDataFile(const FontDataFixture& fixture) {
    const uint32_t size = fixture.glyph_size;
    std::vector<uint8_t> out = {'F', 'O', 'N', 'T', 'D', 'A', 'T', 'A', 0, 0, 0, 0};
    // Unset fields are worked out from the records and the glyph size: at size 24 the full length
    // is 576 and the half length 12 * 24 = 288; at size 5 the half length is 3 * 5 = 15.
    PutU32(&out, fixture.count.value_or(static_cast<uint32_t>(fixture.records.size())));
    PutU32(&out, size);
    PutU32(&out, fixture.word20);
    PutU32(&out, fixture.full_bytes.value_or(size * size));
    PutU32(&out, fixture.half_bytes.value_or((size + 1) / 2 * size));
    for (const FontDataRecord& record : fixture.records) {
        out.push_back(static_cast<uint8_t>(record.code & 0xFF));
        out.push_back(static_cast<uint8_t>(record.code >> 8));
        out.insert(out.end(), record.bitmap.begin(), record.bitmap.end());
    }
    return out;
}

FontDataRecord FilledGlyph(uint16_t code, uint32_t glyph_size, uint8_t value) {
    // A nonzero high byte means a full-width glyph: at size 24, code 0x8141 gets 576 bytes and
    // code 0x41 gets 288.
    const uint32_t width = (code & 0xFF00) ? glyph_size : (glyph_size + 1) / 2;
    return FontDataRecord{code, std::vector<uint8_t>(size_t(width) * glyph_size, value)};
}

}  // namespace testsupport
