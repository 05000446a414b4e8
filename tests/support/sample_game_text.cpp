/*
 * Supplies the sample game's text box settings, its Shift-JIS line and a custom glyph file, and
 * shows the line through the text engine directly. ShowSampleText takes its box from
 * SampleTextBoxInfo and then clears the box, writes the markup and starts the reveal, in that
 * order. WriteSampleText builds fontdata.000 from two glyphs drawn by formula.
 */
#include "support/sample_game_text.h"

#include <cstdlib>
#include <vector>

#include "platform/text/sjis.h"
#include "support/font_data_writer.h"
#include "support/scenario_assembler.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"
#include "text/text_reveal.h"

namespace testsupport {

engine::TInfo SampleTextBoxInfo() {
    engine::TInfo info{};
    info.dwFontType = 1;
    info.dwId = 100;
    info.iX = 100;
    info.iY = 440;
    info.iWidth = 600;
    info.iHeight = 100;
    info.iCellWidth = 28;
    info.iLineHeight = 36;
    info.iFontSize = 28;
    for (int corner = 0; corner < 4; ++corner) {
        info.stColorInfo.dwFaceColor[corner] = 0xFFFFFF;
        info.stColorInfo.dwEdgeColor[corner] = 0x513974;
    }
    info.bRuby = 1;
    info.iRubySize = 14;
    info.iRubyOffset = 16;
    return info;
}

std::string SampleTextMarkup() {
    std::string sjis;
    // Base characters are ようこそ、 (5), 物語 (2), の世界へ。 (5) and さあ (2), giving the 14 of
    // kSampleTextCharacters. The ruby ものがたり gives the 5 ruby characters.
    platform::Utf8ToCp932("ようこそ、\\{物語|ものがたり}の世界へ。\\nさあ", &sjis);
    return sjis;
}

namespace {

// A special glyph's alpha bitmap: inside(x, y) relative to the cell's centre, 255 inside.
template <typename Inside>
FontDataRecord SpecialGlyph(uint16_t number, Inside inside) {
    const int32_t size = kSampleGlyphSize;
    // The glyph code is 0xFF00 plus the number, so glyph 1 is 0xFF01. The bitmap holds size × size
    // bytes, row by row.
    FontDataRecord record{static_cast<uint16_t>(0xFF00 + number), {}};
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // The coordinates are in half pixels from the cell's centre. For size 28, x runs from
            // -27 to 27 in steps of 2, so the shape is symmetric and no sample lies exactly on the
            // centre.
            record.bitmap.push_back(inside(2 * x + 1 - size, 2 * y + 1 - size) ? 255 : 0);
        }
    }
    return record;
}

}  // namespace

void WriteSampleText(const std::filesystem::path& program_folder) {
    FontDataFixture file;
    file.glyph_size = kSampleGlyphSize;
    // With a glyph size of 28 this gives 24 half pixels, a 12-pixel radius. That leaves 2 pixels
    // of margin inside the 14-pixel half cell.
    constexpr int32_t r = kSampleGlyphSize - 4;  // in half pixels
    file.records = {
        SpecialGlyph(1, [](int32_t x, int32_t y) { return x * x + y * y <= r * r; }),
        SpecialGlyph(2, [](int32_t x, int32_t y) { return std::abs(x) + std::abs(y) <= r; }),
    };
    WriteBytes(program_folder / "fontdata.000", BuildFontDataFile(file));
}

int32_t ShowSampleText() {
    const engine::TInfo info = SampleTextBoxInfo();
    const int32_t id = engine::CreateTextBox(&info, 0);
    engine::TextBox* box = engine::FindTextBox(static_cast<uint32_t>(id));
    // Also covers a failed CreateTextBox, whose id then finds no box.
    if (!box) return -1;
    engine::ClearTextBox(box);
    engine::PutTextMarkup(box, SampleTextMarkup().c_str());
    engine::StartTextReveal(box);
    return id;
}

}  // namespace testsupport
