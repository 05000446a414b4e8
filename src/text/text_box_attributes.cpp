/*
 * Whole-box operations on a live text box: clearing it, showing and hiding it, moving it, setting
 * colours, shadow and alpha, and marking where a message starts. It also copies the box's code
 * bytes and ruby out into a TextCopy and puts them back in. Visibility and movement reach each
 * glyph of the grid and the ruby pool, but alpha reaches only the grid glyphs before the cursor.
 * Every public call first checks Usable, so a null box or an engine that is not up does nothing
 * and returns 0.
 */
#include "text/text_box_attributes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/shared_helpers.h"
#include "text/text_reveal.h"

namespace engine {

namespace {

// Grid glyphs are visited first, then the ruby pool; empty slots in either are skipped.
template <typename Visit>
void ForEachGlyph(TextBox* box, Visit visit) {
    for (GlyphHandle glyph : box->glyphs) {
        if (glyph) visit(glyph);
    }
    for (GlyphHandle glyph : box->ruby_glyphs) {
        if (glyph) visit(glyph);
    }
}

// Only the low 24 bits are kept, so any alpha byte a caller passes in the top byte is dropped.
void CopyColors(uint32_t dst[4], const uint32_t src[4]) {
    for (int i = 0; i < 4; ++i) dst[i] = src[i] & 0xFFFFFF;
}

// alpha_request keeps the unclamped value and alpha holds its clamp. For example, a request of 300
// shows as 255, and adding -100 then gives 200, not 155. Ruby glyphs are left at their own alpha.
void ApplyAlpha(TextBox* box) {
    box->alpha = std::clamp(box->alpha_request, 0, 255);
    const uint32_t a = static_cast<uint32_t>(box->alpha);
    // Only the glyphs before the cursor, and never past the grid.
    const int32_t end = std::clamp(box->cursor, 0, box->cells);
    for (int32_t p = 0; p < end; ++p) {
        if (box->glyphs[p]) SetGlyphAlpha(box->glyphs[p], a, a, a, a);
    }
}

// Half-width positions held by glyphs in the rows above a row.
int32_t PositionsAbove(TextBox* box, int32_t row) {
    // The product is taken in 64 bits so that a large row times columns cannot overflow before the
    // clamp to cells.
    const int64_t end = std::clamp<int64_t>(int64_t(row) * box->columns, 0, box->cells);
    int32_t positions = 0;
    for (int64_t p = 0; p < end; ++p) {
        positions += static_cast<int32_t>(GetGlyphCellWidth(box->glyphs[p]));
    }
    return positions;
}

// The position is the ruby glyph's centre, taken from the box's left edge in hundredths of half
// cells, plus 100 for each position filled in the rows above. For example, with x=100, left=130,
// ruby_size=10 and half_cell=10, the centre gives (30+5)*100/10 = 350. On a row with 40 positions
// above, the position is 350 + 4000 = 4350.
TextCopyRuby CopyRubyGlyph(TextBox* box, GlyphHandle glyph) {
    TextCopyRuby ruby{};
    ruby.code = GetGlyphCode(glyph);
    int32_t left = 0, top = 0;
    GetGlyphPos(glyph, &left, &top);
    const int64_t row = RubyGlyphRow(box, top);
    const double along = double(int64_t(left) - box->x + box->ruby_size / 2) * 100 / box->half_cell;
    ruby.position =
        static_cast<int32_t>(std::trunc(along)) +
        100 * PositionsAbove(box, static_cast<int32_t>(std::clamp<int64_t>(row, 0, box->rows)));
    GetGlyphColors(glyph, ruby.face_colors);
    return ruby;
}

}  // namespace

// 0x00030002 gives whole 3 over denominator 2, so 1.5, and its negative gives -1.5. 1000 stays
// 1000.0.
float ShadowOffset(int32_t value) {
    const int64_t magnitude = std::llabs(int64_t(value));
    if (magnitude < 65536) return static_cast<float>(value);
    const int64_t whole = magnitude >> 16;
    const int64_t denominator = magnitude & 0xFFFF;
    // A fraction over 0 means nothing; its high half is taken as whole pixels.
    const float result = denominator ? float(whole) / float(denominator) : float(whole);
    return value < 0 ? -result : result;
}

// Codes, glyphs, mark and cursor all return to an empty box. The reveal state is reset and its
// preset applied again, so the next text reveals from the start.
uint32_t ClearTextBox(TextBox* box) {
    if (!Usable(box)) return 0;
    std::fill(box->codes.begin(), box->codes.end(), 0);
    for (GlyphHandle& glyph : box->glyphs) {
        DeleteGlyph(glyph);
        glyph = nullptr;
    }
    for (GlyphHandle& glyph : box->ruby_glyphs) {
        DeleteGlyph(glyph);
        glyph = nullptr;
    }
    box->mark = 0;
    box->cursor = 0;
    if (box->reveal) {
        ResetTextReveal(box->reveal);
        ApplyRevealPreset(box->reveal);
    }
    return 1;
}

uint32_t SetTextBoxVisible(TextBox* box, uint32_t visible) {
    if (!Usable(box)) return 0;
    // Glyphs are only touched when the state really changes.
    if (box->visible == visible) return 1;
    box->visible = visible;
    ForEachGlyph(box, [visible](GlyphHandle glyph) { SetGlyphVisible(glyph, visible); });
    return 1;
}

uint32_t GetTextBoxVisible(TextBox* box) {
    return Usable(box) ? box->visible : 0;
}

void MoveTextBoxTo(TextBox* box, int32_t x, int32_t y) {
    if (!Usable(box)) return;
    // The offsets are taken in unsigned arithmetic, so a far move wraps instead of overflowing a
    // signed int. Glyphs move by the same offsets and keep their place inside the box.
    const int32_t dx = static_cast<int32_t>(uint32_t(x) - uint32_t(box->x));
    const int32_t dy = static_cast<int32_t>(uint32_t(y) - uint32_t(box->y));
    box->x = x;
    box->y = y;
    ForEachGlyph(box, [dx, dy](GlyphHandle glyph) { MoveGlyph(glyph, dx, dy); });
}

void MoveTextBoxBy(TextBox* box, int32_t dx, int32_t dy) {
    if (!Usable(box)) return;
    box->x = static_cast<int32_t>(uint32_t(box->x) + uint32_t(dx));
    box->y = static_cast<int32_t>(uint32_t(box->y) + uint32_t(dy));
    ForEachGlyph(box, [dx, dy](GlyphHandle glyph) { MoveGlyph(glyph, dx, dy); });
}

void SetTextBoxColors(TextBox* box, const uint32_t colors[4]) {
    if (Usable(box) && colors) CopyColors(box->style.dwFaceColor, colors);
}

void SetTextBoxAltColors(TextBox* box, const uint32_t colors[4]) {
    if (Usable(box) && colors) CopyColors(box->style.dwEdgeColor, colors);
}

void SetTextBoxShadow(TextBox* box, int32_t x, int32_t y, const uint32_t colors[4]) {
    if (!Usable(box) || !colors) return;
    // The offsets are stored even when both are 0; only bShadow turns the shadow off.
    box->style.bShadow = (x != 0 || y != 0) ? 1 : 0;
    box->style.fShadowX = ShadowOffset(x);
    box->style.fShadowY = ShadowOffset(y);
    CopyColors(box->style.dwShadowColor, colors);
}

uint32_t GetTextBoxColors(TextBox* box, uint32_t out[4]) {
    if (!Usable(box) || !out) return 0;
    std::memcpy(out, box->style.dwFaceColor, sizeof(box->style.dwFaceColor));
    return 1;
}

uint32_t MarkTextBoxCursor(TextBox* box) {
    if (!Usable(box)) return 0;
    // CopyTextBoxText with from_mark copies from here to the cursor, which is how the current
    // message alone is taken out.
    box->mark = box->cursor;
    return 1;
}

void SetTextBoxAlpha(TextBox* box, int32_t alpha) {
    if (!Usable(box)) return;
    box->alpha_request = alpha;
    ApplyAlpha(box);
}

void AddTextBoxAlpha(TextBox* box, int32_t delta) {
    if (!Usable(box)) return;
    // The sum is taken in 64 bits and saturated, so repeated fades cannot wrap the request.
    box->alpha_request = SaturateToInt32(int64_t(box->alpha_request) + delta);
    ApplyAlpha(box);
}

int32_t GetTextBoxAlpha(TextBox* box) {
    // This returns the request, which may lie outside 0..255, not the applied alpha.
    return Usable(box) ? box->alpha_request : 0;
}

std::unique_ptr<TextCopy> CopyTextBoxText(uint32_t id, uint32_t from_mark) {
    TextBox* box = g_bTextEngineReady ? FindTextBox(id) : nullptr;
    if (!box) return nullptr;
    auto copy = std::make_unique<TextCopy>();
    copy->id = box->id;
    copy->visible = box->visible;
    copy->cursor = box->cursor;
    copy->codes.assign(size_t(box->cells), 0);
    // The copied bytes always start at index 0 of copy->codes, whichever range was taken; the rest
    // of the cells stay 0.
    if (!from_mark) {
        std::copy(box->codes.begin(), box->codes.begin() + box->cells, copy->codes.begin());
        copy->code_count = box->cells;
    } else {
        // A mark or cursor moved past the other, or off the grid, copies only what lies between
        // them on the grid.
        const int32_t from = std::clamp(box->mark, 0, box->cells);
        const int32_t to = std::clamp(box->cursor, from, box->cells);
        std::copy(box->codes.begin() + from, box->codes.begin() + to, copy->codes.begin());
        copy->code_count = to - from;
    }
    // Ruby is copied only while ruby is on. The ruby fields of the copy are set only when at least
    // one ruby glyph existed.
    if (box->ruby_on) {
        for (GlyphHandle glyph : box->ruby_glyphs) {
            if (glyph) copy->ruby.push_back(CopyRubyGlyph(box, glyph));
        }
    }
    if (!copy->ruby.empty()) {
        copy->has_ruby = true;
        copy->ruby_size = box->ruby_size;
        copy->font_type = static_cast<int32_t>(box->font_type);
        copy->ruby_offset = box->ruby_offset;
    }
    return copy;
}

void PutTextCopyCodes(TextBox* box, const TextCopy* copy) {
    if (!Usable(box) || !copy) return;
    // The copy is a grid: an empty position stands for itself, it does not end the text. Put as
    // one run, it comes back whole also where the rules that move text down a row had left it
    // as the last-place rule alone places it.
    PutTextRun(box, [box, copy] {
        // A code_count larger than the stored bytes, or negative, is held to what the vector has.
        const int32_t count = std::clamp<int32_t>(copy->code_count, 0, int32_t(copy->codes.size()));
        const uint8_t* codes = copy->codes.data();
        bool placed_all = true;
        for (int32_t i = 0; i < count && placed_all;) {
            // The byte after the last counted one reads as 0, so a lead byte at the end finds no
            // trail and fails.
            const uint8_t next = i + 1 < count ? codes[i + 1] : 0;
            const uint16_t code = static_cast<uint16_t>(codes[i] | (next << 8));
            if (codes[i] != 0 && IsDoubleByteCode(code)) {
                placed_all = next != 0 && PutDoubleByteChar(box, code);
                i += 2;
            } else if (codes[i] == 0 && next == 0xFF) {
                // Special glyph 0 is stored as 0 then 0xFF.
                placed_all = PutDoubleByteChar(box, code);
                i += 2;
            } else {
                placed_all = PutSingleByteChar(box, codes[i]);
                i += 1;
            }
        }
        // Rows are centred only when every code was placed. A failed put stops the loop and leaves
        // the rest to PutTextRun's retry.
        if (placed_all && (box->flags & TEXT_CENTER_ROWS)) CenterTextRows(box);
    });
}

void PutTextCopy(const TextCopy* copy) {
    if (!g_bTextEngineReady || !copy) return;
    TextBox* box = FindTextBox(copy->id);
    if (!box) return;
    PutTextCopyCodes(box, copy);
    // The saved cursor replaces the one the put left behind, held to the grid.
    box->cursor = std::clamp(copy->cursor, 0, box->cells);
}

}  // namespace engine
