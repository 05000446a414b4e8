#include "text/text_markup.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/shared_helpers.h"
#include "text/text_game_link.h"
#include "text/text_reveal.h"

namespace engine {

namespace {

constexpr uint32_t kGameVariableCount = 2000;
// Each half of a ruby group holds at most this many characters.
constexpr size_t kMaxGroupCodes = 63;

constexpr uint16_t kFullWidthMinus = 0x7C81;  // －
constexpr uint16_t FullWidthDigit(int digit) {
    return static_cast<uint16_t>(0x82 | ((0x4F + digit) << 8));  // ０ .. ９
}

uint16_t CodeAt(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decimal digits as a 32-bit value that wraps, as the escape's code arithmetic does.
uint32_t ReadDecimal(const uint8_t** p) {
    uint32_t value = 0;
    while (IsDigit(**p)) value = value * 10 + uint32_t(*(*p)++ - '0');
    return value;
}

// Decimal digits held at the first value past every valid index.
uint32_t ReadIndex(const uint8_t** p) {
    uint32_t value = 0;
    while (IsDigit(**p)) {
        value = std::min<uint32_t>(value * 10 + uint32_t(**p - '0'), kGameVariableCount);
        ++*p;
    }
    return value;
}

uint32_t ReadHex(const uint8_t** p) {
    uint32_t value = 0;
    for (int digit; (digit = HexValue(**p)) >= 0; ++*p) value = value * 16 + uint32_t(digit);
    return value;
}

bool IsSpecialGlyphLetter(uint8_t c) {
    return c == 'g' || c == 'G' || c == 's' || c == 'S';
}

uint16_t SpecialGlyphCode(uint32_t n) {
    return static_cast<uint16_t>(0xFF00u + n);
}

bool PlaceMinus(TextBox* box, uint8_t full_width) {
    return full_width ? PutDoubleByteChar(box, kFullWidthMinus) : PutSingleByteChar(box, '-');
}

bool PlaceDigit(TextBox* box, int digit, uint8_t full_width) {
    return full_width ? PutDoubleByteChar(box, FullWidthDigit(digit))
                      : PutSingleByteChar(box, static_cast<uint8_t>('0' + digit));
}

// One half of a ruby group: double-byte characters and special-glyph escapes. Null when the
// half is longer than the group's buffer holds or a lead byte has no trail byte.
const uint8_t* ReadGroupHalf(const uint8_t* p, std::vector<uint16_t>* codes) {
    while (p[0] != 0) {
        uint16_t code;
        if (IsDoubleByteCode(CodeAt(p))) {
            if (p[1] == 0) return nullptr;
            code = CodeAt(p);
            p += 2;
        } else if (p[0] == '\\' && IsSpecialGlyphLetter(p[1])) {
            p += 2;
            code = SpecialGlyphCode(ReadDecimal(&p));
        } else {
            break;
        }
        if (codes->size() == kMaxGroupCodes) return nullptr;
        codes->push_back(code);
    }
    return p;
}

// Puts a group's base, every code a double-byte character or a special glyph, as the markup
// puts them. The codes are put one by one, not as text: special glyph 0 stands as the bytes 0
// and 0xFF, whose 0 would end a text there.
uint32_t PutGroupBase(TextBox* box, const std::vector<uint16_t>& codes) {
    uint32_t count = 0;
    for (uint16_t code : codes) {
        if (!PutDoubleByteChar(box, code)) return 0;
        ++count;
    }
    if (box->flags & TEXT_CENTER_ROWS) CenterTextRows(box);
    return count;
}

// Sets the ruby codes over the base that starts at start_cursor.
void PlaceRuby(TextBox* box, int32_t start_cursor, size_t base_count,
               const std::vector<uint16_t>& ruby, int32_t first_start) {
    // The first base character; none when nothing of the base was placed. Special glyph 0 is
    // stored with a code byte of 0: its glyph tells it from an empty position.
    const int32_t end = std::min(box->cursor, box->cells);
    int32_t c = std::max(start_cursor, 0);
    while (c < end && box->codes[c] == 0 && !box->glyphs[c]) ++c;
    if (c >= end || !box->glyphs[c]) return;
    int32_t x0 = 0, y0 = 0;
    GetGlyphPos(box->glyphs[c], &x0, &y0);

    const int64_t cw = static_cast<int64_t>(std::trunc(2 * box->half_cell));
    const int64_t bw = cw * int64_t(base_count);
    const int64_t rs = box->ruby_size;
    const int64_t nr = int64_t(ruby.size());
    int64_t advance, offset;
    if (bw > rs * nr) {
        advance = bw / nr;
        offset = (box->font_size - cw + advance - rs) / 2;
    } else {
        offset = (bw - rs * nr) / 2;
        advance = rs;
    }

    // A base that ran onto the next row takes its ruby along at the row's right edge.
    int64_t limit = 800;
    int64_t back = 0;
    if (CursorRow(box, end - 1) > CursorRow(box, c)) {
        const int32_t last_place = CursorRow(box, c) * box->columns + box->columns - 2;
        const int32_t right_columns = box->glyphs[last_place] ? box->columns : box->columns - 2;
        const int64_t row_right = CellLeft(box, right_columns);
        limit = box->x + row_right - (advance - rs) / 2;
        back = row_right;
    }

    const platform::FontHandle previous = platform::SelectFont(box->dc, box->ruby_font);
    int64_t x = int64_t(x0) + offset;
    int64_t y = int64_t(y0) - box->ruby_offset;
    size_t next = 0;
    bool first = true;
    for (int32_t slot = 0; slot < box->cells && next < ruby.size(); ++slot) {
        if (box->ruby_glyphs[slot]) continue;
        GlyphHandle glyph = CreateGlyph(ruby[next], &box->style, box->dc, box->ruby_size,
                                        box->font_type, box->level);
        if (glyph) {
            if (!box->visible) SetGlyphVisible(glyph, 0);
            SetGlyphPos(glyph, SaturateToInt32(x), SaturateToInt32(y));
            if (box->reveal) AddRevealRuby(box->reveal, glyph, first ? 1 : 0, first_start);
            first = false;
            box->ruby_glyphs[slot] = glyph;
        }
        if (++next == ruby.size()) break;
        x += advance;
        if (x >= limit) {
            x -= back;
            y += box->line_height;
        }
    }
    platform::SelectFont(box->dc, box->font ? box->font : previous);
}

// The markup put once, by the line-break rules the box follows at the time.
uint32_t PutMarkup(TextBox* box, const char* text) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    uint32_t count = 0;
    while (p[0] != 0) {
        if (p[0] == '\\') {
            const uint8_t letter = p[1];
            if (letter == 'n' || letter == 'N' || letter == 'r' || letter == 'R') {
                TextNewLine(box);
                p += 2;
                continue;
            }
            if (letter == '\\') {
                if (!PutSingleByteChar(box, '\\')) return 0;
                p += 2;
                continue;
            }
            if (letter == 'c' || letter == 'C') {
                // The colour is read but the characters keep the box's own colours.
                p += 2;
                ReadHex(&p);
                continue;
            }
            if (letter == 'f' || letter == 'F') {
                p += 2;
                const uint32_t index = ReadIndex(&p);
                int32_t value = 0;
                if (index < kGameVariableCount && LinkedGameVariable(index, &value)) {
                    count += PutNumberDigits(box, value, &box->style, letter == 'F');
                }
                continue;
            }
            if (IsSpecialGlyphLetter(letter)) {
                p += 2;
                count += PutDoubleByteChar(box, SpecialGlyphCode(ReadDecimal(&p)));
                continue;
            }
            if (letter == '{') {
                uint32_t written = 0;
                const char* after =
                    PutRubyGroup(box, reinterpret_cast<const char*>(p + 2), &written);
                if (!after) return 0;
                count += written;
                p = reinterpret_cast<const uint8_t*>(after);
                continue;
            }
        }
        const uint16_t code = CodeAt(p);
        if (IsDoubleByteCode(code)) {
            // A lead byte without its trail byte ends the text.
            if (p[1] == 0) break;
            if (!PutDoubleByteChar(box, code)) return 0;
            p += 2;
        } else {
            if (!PutSingleByteChar(box, p[0])) return 0;
            p += 1;
        }
        ++count;
    }
    if (box->flags & TEXT_CENTER_ROWS) CenterTextRows(box);
    return count;
}

}  // namespace

uint32_t PutTextMarkup(TextBox* box, const char* text) {
    if (!g_bTextEngineReady || !box || !text) return 0;
    uint32_t count = 0;
    PutTextRun(box, [&] { count = PutMarkup(box, text); });
    return count;
}

const char* PutRubyGroup(TextBox* box, const char* after_brace, uint32_t* written) {
    if (!g_bTextEngineReady || !box || !after_brace) return nullptr;
    const int32_t start_cursor = box->cursor;
    std::vector<uint16_t> base;
    std::vector<uint16_t> ruby;
    const uint8_t* p = ReadGroupHalf(reinterpret_cast<const uint8_t*>(after_brace), &base);
    if (!p || *p != '|') return nullptr;
    p = ReadGroupHalf(p + 1, &ruby);
    if (!p || *p != '}') return nullptr;
    ++p;

    const int32_t first_start = GetRevealNextStart(box->reveal);
    const uint32_t placed = PutGroupBase(box, base);
    if (written) *written = placed;
    // Without ruby characters, or without a base to set them over, only the base is put.
    if (box->ruby_on && !(box->flags & TEXT_CODES_ONLY) && !ruby.empty() && !base.empty()) {
        PlaceRuby(box, start_cursor, base.size(), ruby, first_start);
    }
    return reinterpret_cast<const char*>(p);
}

void PutNumber(TextBox* box, int32_t value, uint8_t full_width) {
    if (!g_bTextEngineReady || !box) return;
    PutNumberDigits(box, value, &box->style, full_width);
}

uint32_t PutNumberDigits(TextBox* box, int32_t value, const stColorInfo* /*style*/,
                         uint8_t full_width) {
    if (!g_bTextEngineReady || !box) return 0;
    // The magnitude in 64 bits, so that the lowest value prints too.
    int64_t magnitude = value;
    if (magnitude < 0) {
        if (!PlaceMinus(box, full_width)) return 0;
        magnitude = -magnitude;
    }
    int64_t divisor = 1000000000;
    while (divisor > 1 && divisor > magnitude) divisor /= 10;
    for (; divisor >= 1; divisor /= 10) {
        const int digit = static_cast<int>((magnitude / divisor) % 10);
        if (!PlaceDigit(box, digit, full_width)) return 0;
        magnitude %= divisor;
    }
    return 1;
}

void PutNumberWidth(TextBox* box, int32_t value, int32_t width, uint8_t full_width) {
    if (!g_bTextEngineReady || !box) return;
    PutNumberWidthDigits(box, value, width, &box->style, full_width);
}

uint32_t PutNumberWidthDigits(TextBox* box, int32_t value, int32_t width,
                              const stColorInfo* /*style*/, uint8_t full_width) {
    if (!g_bTextEngineReady || !box) return 0;
    uint32_t placed = 0;
    int64_t magnitude = value;
    if (magnitude < 0) {
        if (width < 2) return 0;
        if (!PlaceMinus(box, full_width)) return 0;
        ++placed;
        magnitude = -magnitude;
        --width;
    }
    if (width <= 0) return placed;
    // Exactly width digits: leading zeros, or the number's last width digits when it has more.
    const std::string digits = std::to_string(magnitude);
    const int64_t zeros = int64_t(width) - int64_t(digits.size());
    for (int64_t i = 0; i < zeros; ++i) {
        if (!PlaceDigit(box, 0, full_width)) return 0;
        ++placed;
    }
    const size_t skip = zeros < 0 ? size_t(-zeros) : 0;
    for (size_t i = skip; i < digits.size(); ++i) {
        if (!PlaceDigit(box, digits[i] - '0', full_width)) return 0;
        ++placed;
    }
    return placed;
}

}  // namespace engine
