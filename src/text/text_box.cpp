#include "text/text_box.h"
#include "common/shared_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/line_breaking.h"
#include "text/text_reveal.h"

namespace engine {

TextBox* g_apTextBoxes[kTextBoxSlots] = {};
int32_t g_nTextBoxCount = 0;

// What a run of text (PutTextRun) may have to take back: the box as it was before the run, and
// what the run did that the last-place rule alone would not have done.
struct TextRun {
    std::vector<uint8_t> codes;
    std::vector<GlyphHandle> glyphs;
    std::vector<GlyphHandle> ruby_glyphs;
    int32_t cursor = 0;
    TextReveal reveal;
    struct Place {
        GlyphHandle glyph;
        int32_t x, y;
    };
    std::vector<Place> places;  // every glyph and ruby glyph's top-left, by glyph
    // Glyphs from before the run that it took off the grid: deleted once the run stands.
    std::vector<GlyphHandle> replaced;
    bool moved_text = false;  // a rule beyond the last-place rule moved text down a row
    bool out_of_room = false;

    static bool ByGlyph(const Place& place, GlyphHandle glyph) {
        return std::less<GlyphHandle>()(place.glyph, glyph);
    }
    bool Existed(GlyphHandle glyph) const {
        const auto at = std::lower_bound(places.begin(), places.end(), glyph, ByGlyph);
        return at != places.end() && at->glyph == glyph;
    }
};

namespace {

// A box larger than this many half-width positions is not made: the grid's size comes from the
// script, and a full screen of 8-pixel characters needs about 15,000.
constexpr int64_t kMaxCells = 1 << 16;

uint16_t StoredCode(const TextBox* box, int32_t position) {
    return static_cast<uint16_t>(box->codes[position] | (box->codes[position + 1] << 8));
}

// The start of the row after the one that holds cursor.
int32_t NextRowStart(const TextBox* box, int32_t cursor) {
    return (cursor / box->columns + 1) * box->columns;
}

void NoteMovedText(TextBox* box) {
    if (box->run) box->run->moved_text = true;
}

// A placement that failed for want of room.
uint32_t NoRoom(TextBox* box) {
    if (box->run) box->run->out_of_room = true;
    return 0;
}

// Which rule, if any, sends a character of the given width at the cursor to the next row: the
// grid's last full-width place is its last two columns, and only a closing character takes
// it. An opening bracket leaves a row's end only for a row that has room for it.
enum class RowMove { kStays, kLastPlace, kOpeningBracket };
RowMove NextRowMove(const TextBox* box, int32_t cursor, uint16_t code, int32_t width) {
    if (box->flags & TEXT_NO_KINSOKU) return RowMove::kStays;
    const int32_t column = CursorColumn(box, cursor);
    const int32_t last_place = box->columns - 2;
    const uint16_t previous = cursor >= 2 ? StoredCode(box, cursor - 2) : 0;
    const RowPlace place{column == 0, column >= last_place, column + width >= last_place};
    if (LastPlaceRefuses(code, previous, place)) return RowMove::kLastPlace;
    if (box->last_place_rule_only || !OpeningBracketMovesDown(code, place)) return RowMove::kStays;
    return NextRowStart(box, cursor) < box->cells - 1 ? RowMove::kOpeningBracket : RowMove::kStays;
}

// Takes the glyph at a position out of the box: out of the reveal queue, then deleted (a glyph
// from before the run being put only once the run stands).
void RemoveGlyphAt(TextBox* box, int32_t position) {
    GlyphHandle& glyph = box->glyphs[position];
    if (!glyph) return;
    RemoveRevealGlyph(box->reveal, glyph);
    if (box->run && box->run->Existed(glyph)) {
        box->run->replaced.push_back(glyph);
    } else {
        DeleteGlyph(glyph);
    }
    glyph = nullptr;
}

// A new glyph of the box, shown as the box is (a hidden box does not show text written into
// it). Null when it cannot be made.
GlyphHandle MakeGlyph(TextBox* box, uint16_t code) {
    GlyphHandle glyph =
        CreateGlyph(code, &box->style, box->dc, box->font_size, box->font_type, box->level);
    if (glyph && !box->visible) SetGlyphVisible(glyph, 0);
    return glyph;
}

// Puts a glyph on the place of its cell: the box's corner plus the cell's offset in the grid,
// summed in 32 bits that wrap as a move of the box wraps them (MoveTextBoxTo), so that a box
// near the end of the coordinates puts its text off the screen instead of overflowing.
void PutGlyphInCell(const TextBox* box, GlyphHandle glyph, int32_t position) {
    const int64_t down = int64_t(CursorRow(box, position)) * box->line_height;
    SetGlyphPos(glyph, WrapAdd(box->x, CellLeft(box, CursorColumn(box, position))),
                WrapAdd(box->y, int32_t(uint32_t(down))));
}

// Stores a character's glyph at a position: placed in its cell and queued for the reveal.
void PlaceGlyphAt(TextBox* box, GlyphHandle glyph, int32_t position) {
    box->glyphs[position] = glyph;
    if (!glyph) return;
    PutGlyphInCell(box, glyph, position);
    if (box->reveal) AddRevealGlyph(box->reveal, glyph);
}

// A character as the grid stores it: its first position, the positions it takes and its code.
struct GridChar {
    int32_t position;
    int32_t width;
    uint16_t code;  // 0: an empty position
};

// The characters before `end` on a row, read from the grid's start so that a full-width
// character begun on the row above is not taken for two.
std::vector<GridChar> RowChars(const TextBox* box, int32_t row, int32_t end) {
    const int32_t row_start = row * box->columns;
    end = std::min(end, row_start + box->columns);
    std::vector<GridChar> chars;
    for (int32_t p = 0; p < end;) {
        const uint8_t first = box->codes[p];
        const uint8_t second = p + 1 < box->cells ? box->codes[p + 1] : 0;
        const uint16_t code = static_cast<uint16_t>(first | (second << 8));
        // A special glyph n is stored as n then 0xFF, special glyph 0 as 0 then 0xFF.
        const bool double_byte =
            (first != 0 && second != 0 && IsDoubleByteCode(code)) || (first == 0 && second == 0xFF);
        const int32_t width = double_byte ? 2 : 1;
        if (p >= row_start) {
            chars.push_back({p, width, static_cast<uint16_t>(double_byte ? code : first)});
        }
        p += width;
    }
    return chars;
}

// Whether a ruby glyph of the row stands over the character: they overlap left to right.
bool RubyOver(const TextBox* box, int32_t row, const GridChar& c) {
    int32_t left = 0;
    if (!box->glyphs[c.position]) return false;
    GetGlyphPos(box->glyphs[c.position], &left, nullptr);
    const int32_t right = left + CellLeft(box, c.width);
    for (GlyphHandle ruby : box->ruby_glyphs) {
        if (!ruby) continue;
        int32_t x = 0, y = 0;
        GetGlyphPos(ruby, &x, &y);
        if (RubyGlyphRow(box, y) == row && x < right && x + box->ruby_size > left) return true;
    }
    return false;
}

// Moves the end of the row above `row_start` down to begin that row, as the line-break rules
// ask for the character about to be placed there (FirstCarriedDown), a word under ruby with
// its ruby. Only characters before `cursor` are taken. Returns where the character goes: after
// what was carried, or row_start when nothing is carried or what would be carried would not
// leave the character room.
int32_t CarryRowEndDown(TextBox* box, int32_t row_start, int32_t cursor, uint16_t code,
                        int32_t width, bool moved) {
    const int32_t row = row_start / box->columns - 1;
    if (row < 0) return row_start;
    std::vector<GridChar> chars = RowChars(box, row, cursor);
    while (!chars.empty() && chars.back().code == 0) chars.pop_back();
    std::vector<uint16_t> codes;
    for (const GridChar& c : chars) codes.push_back(c.code);
    const size_t first = FirstCarriedDown(code, moved, codes,
                                          [&](size_t i) { return RubyOver(box, row, chars[i]); });
    if (first == chars.size()) return row_start;
    const int32_t from = chars[first].position;
    const int32_t length = chars.back().position + chars.back().width - from;
    if (length + width > box->columns - 2 || row_start + length + width > box->cells) {
        return row_start;
    }
    NoteMovedText(box);

    GlyphHandle lead = box->glyphs[from];
    int32_t old_x = 0, old_y = 0;
    if (lead) GetGlyphPos(lead, &old_x, &old_y);
    for (size_t i = first; i < chars.size(); ++i) {
        const int32_t source = chars[i].position;
        const int32_t target = row_start + (source - from);
        for (int32_t k = 0; k < chars[i].width; ++k) {
            RemoveGlyphAt(box, target + k);
            box->codes[target + k] = box->codes[source + k];
            box->codes[source + k] = 0;
        }
        box->glyphs[target] = box->glyphs[source];
        box->glyphs[source] = nullptr;
        if (box->glyphs[target]) PutGlyphInCell(box, box->glyphs[target], target);
    }
    // The ruby standing over what moved goes with it.
    if (lead) {
        int32_t new_x = 0, new_y = 0;
        GetGlyphPos(lead, &new_x, &new_y);
        for (GlyphHandle ruby : box->ruby_glyphs) {
            if (!ruby) continue;
            int32_t x = 0, y = 0;
            GetGlyphPos(ruby, &x, &y);
            if (RubyGlyphRow(box, y) == row && x + box->ruby_size / 2 >= old_x) {
                MoveGlyph(ruby, new_x - old_x, new_y - old_y);
            }
        }
    }
    return row_start + length;
}

// Where a character of the given width that reached `target` (the cursor, or the start of the
// next row it was moved to) goes under the line-break rules: a row that the row above ran into
// does not begin with a closing character. Placing it there is up to the caller.
int32_t RowStartPlace(TextBox* box, int32_t target, bool moved, uint16_t code, int32_t width) {
    if ((box->flags & TEXT_NO_KINSOKU) || box->last_place_rule_only) return target;
    if (CursorColumn(box, target) != 0 || target < box->columns) return target;
    // Without a move the row above must have run to its end; a new line or a cursor put at
    // the start of a row leaves the row as the script began it.
    const bool ran_into = moved || box->codes[target - 1] != 0;
    if (!ran_into) return target;
    return CarryRowEndDown(box, target, box->cursor, code, width, moved);
}

void DestroyTextBox(TextBox* box) {
    if (!box) return;
    DeleteTextReveal(box->reveal);
    box->reveal = nullptr;
    for (GlyphHandle glyph : box->glyphs) DeleteGlyph(glyph);
    for (GlyphHandle glyph : box->ruby_glyphs) DeleteGlyph(glyph);
    platform::DeleteMemoryDC(box->dc);
    if (box->font) platform::DeleteFont(box->font);
    if (box->ruby_font) platform::DeleteFont(box->ruby_font);
    delete box;
}

// The parts every new box has: its grid arrays, context, font and reveal.
void CompleteBox(TextBox* box) {
    box->codes.assign(size_t(box->cells) * 2, 0);
    box->glyphs.assign(size_t(box->cells), nullptr);
    box->ruby_glyphs.assign(size_t(box->cells), nullptr);
    box->font = CreateGameFont(box->font_type, box->font_size);
    box->dc = platform::CreateMemoryDC();
    if (box->font && box->dc) platform::SelectFont(box->dc, box->font);
    if (box->ruby_on) box->ruby_font = CreateGameFont(box->font_type, box->ruby_size);
    box->reveal = InitTextReveal(box);
    AllocRevealQueues(box->reveal, box->cells);
    ApplyRevealPreset(box->reveal);
}

TextBox* BuildTextBox(const TInfo* info, uint32_t level) {
    if (!g_bTextEngineReady || !info) return nullptr;
    if (info->iFontSize > info->iWidth || info->iFontSize > info->iHeight) return nullptr;
    // Cell width and line height of 0 or less would divide by zero or lay rows over each other.
    if (info->iCellWidth <= 0 || info->iLineHeight <= 0) return nullptr;
    const int64_t columns = ((int64_t(info->iWidth) - info->iFontSize) / info->iCellWidth + 1) * 2;
    const int64_t rows = (int64_t(info->iHeight) - info->iFontSize) / info->iLineHeight + 1;
    // Each side is held to the limit first: a box as wide and as tall as an int allows, with a
    // font size as negative, has sides whose product no 64-bit number holds.
    if (columns > kMaxCells || rows > kMaxCells || columns * rows > kMaxCells) return nullptr;
    TextBox* box = new TextBox;
    box->columns = static_cast<int32_t>(columns);
    box->rows = static_cast<int32_t>(rows);
    box->cells = static_cast<int32_t>(columns * rows);
    box->font_type = info->dwFontType;
    box->id = info->dwId;
    box->flags = info->dwFlags;
    box->style = info->stColorInfo;
    box->x = info->iX;
    box->y = info->iY;
    box->width = info->iWidth;
    box->height = info->iHeight;
    box->line_height = info->iLineHeight;
    box->font_size = info->iFontSize;
    box->half_cell = static_cast<float>(info->iCellWidth) / 2;
    box->level = level;
    if (info->bRuby) {
        box->ruby_on = 1;
        box->ruby_size = info->iRubySize;
        box->ruby_offset = info->iRubyOffset;
    }
    CompleteBox(box);
    return box;
}

bool IdInUse(uint32_t id) {
    for (int32_t i = 0; i < g_nTextBoxCount; ++i) {
        if (g_apTextBoxes[i] && g_apTextBoxes[i]->id == id) return true;
    }
    return false;
}

}  // namespace

int32_t CursorColumn(const TextBox* box, int32_t cursor) {
    return cursor % box->columns;
}

int32_t CursorRow(const TextBox* box, int32_t cursor) {
    return cursor / box->columns;
}

int32_t CellLeft(const TextBox* box, int32_t column) {
    return static_cast<int32_t>(std::trunc(column * box->half_cell));
}

void ResetTextBoxTable() {
    std::fill(std::begin(g_apTextBoxes), std::end(g_apTextBoxes), nullptr);
    g_nTextBoxCount = 0;
}

int32_t CreateTextBox(const TInfo* info, uint32_t level) {
    if (!g_bTextEngineReady || !info) return -1;
    if (g_nTextBoxCount >= kMaxLiveTextBoxes) return -1;
    TextBox* box = BuildTextBox(info, level);
    if (!box) return -1;
    for (int32_t slot = 0; slot < kTextBoxSlots; ++slot) {
        TextBox*& entry = g_apTextBoxes[slot];
        if (!entry) {
            entry = box;
            ++g_nTextBoxCount;
            return static_cast<int32_t>(box->id);
        }
        if (entry->id == box->id) {
            DestroyTextBox(entry);
            entry = box;
            return static_cast<int32_t>(box->id);
        }
    }
    DestroyTextBox(box);
    return -1;
}

int32_t CreateTextBoxLike(const TextBox* model, uint32_t level) {
    if (!g_bTextEngineReady || !model) return -1;
    if (g_nTextBoxCount >= kMaxLiveTextBoxes) return -1;
    TextBox* box = new TextBox;
    box->font_type = model->font_type;
    box->columns = model->columns;
    box->rows = model->rows;
    box->cells = model->cells;
    box->style = model->style;
    box->line_height = model->line_height;
    box->half_cell = model->half_cell;
    box->x = model->x;
    box->y = model->y;
    box->width = model->width;
    box->height = model->height;
    box->font_size = model->font_size;
    box->flags = model->flags;
    box->ruby_on = model->ruby_on;
    box->ruby_size = model->ruby_size;
    box->ruby_offset = model->ruby_offset;
    box->level = level;
    CompleteBox(box);
    uint32_t id = 0x80000000u;
    while (IdInUse(id)) ++id;
    box->id = id;
    g_apTextBoxes[g_nTextBoxCount++] = box;
    return static_cast<int32_t>(id);
}

void DeleteTextBox(TextBox* box) {
    if (!g_bTextEngineReady || !box) return;
    for (int32_t slot = 0; slot < g_nTextBoxCount; ++slot) {
        if (g_apTextBoxes[slot] != box) continue;
        DestroyTextBox(box);
        for (int32_t later = slot; later + 1 < kTextBoxSlots; ++later) {
            g_apTextBoxes[later] = g_apTextBoxes[later + 1];
        }
        g_apTextBoxes[kTextBoxSlots - 1] = nullptr;
        --g_nTextBoxCount;
        return;
    }
}

void DeleteAllTextBoxes() {
    for (TextBox*& box : g_apTextBoxes) {
        DestroyTextBox(box);
        box = nullptr;
    }
    g_nTextBoxCount = 0;
}

TextBox* FindTextBox(uint32_t id) {
    for (int32_t i = 0; i < g_nTextBoxCount; ++i) {
        if (g_apTextBoxes[i] && g_apTextBoxes[i]->id == id) return g_apTextBoxes[i];
    }
    return nullptr;
}

uint32_t SetTextBoxFont(TextBox* box, uint32_t font_type) {
    if (!Usable(box)) return 0;
    if (font_type == box->font_type) return 1;
    box->font_type = font_type;
    if (box->font) platform::DeleteFont(box->font);
    box->font = CreateGameFont(font_type, box->font_size);
    if (box->font) platform::SelectFont(box->dc, box->font);
    if (box->ruby_on) {
        if (box->ruby_font) platform::DeleteFont(box->ruby_font);
        box->ruby_font = CreateGameFont(font_type, box->ruby_size);
    }
    return 1;
}

void SetTextBoxRuby(TextBox* box, int32_t ruby_size, int32_t ruby_offset) {
    if (!Usable(box)) return;
    if (box->ruby_on && box->ruby_font) platform::DeleteFont(box->ruby_font);
    box->ruby_on = 1;
    box->ruby_size = ruby_size;
    box->ruby_offset = ruby_offset;
    box->ruby_font = CreateGameFont(box->font_type, ruby_size);
}

uint32_t SetTextBoxFlags(TextBox* box, uint32_t flags) {
    if (!Usable(box)) return 0;
    box->flags = flags;
    return 1;
}

uint32_t GetTextBoxFlags(TextBox* box) {
    return Usable(box) ? box->flags : 0;
}

uint32_t SetTextCursor(TextBox* box, uint16_t column, uint16_t row) {
    if (!Usable(box)) return 0;
    const int32_t c = std::min<int32_t>(column, box->columns);
    const int32_t r = std::min<int32_t>(row, box->rows);
    box->cursor = c + r * box->columns;
    return 1;
}

int32_t GetTextCursor(TextBox* box) {
    return Usable(box) ? box->cursor : -1;
}

uint32_t TextNewLine(TextBox* box) {
    if (!Usable(box)) return 0;
    if (CursorRow(box, box->cursor) < box->rows - 1) {
        box->cursor = NextRowStart(box, box->cursor);
    } else {
        box->cursor = box->cells;
    }
    return 1;
}

void TextBackspace(TextBox* box) {
    if (!Usable(box) || box->cursor <= 0) return;
    const int32_t position = --box->cursor;
    // Past the grid (a cursor SetTextCursor put there) every position is empty. Special glyph
    // 0 is stored with a code byte of 0: its glyph tells it from an empty position.
    auto empty = [box](int32_t p) { return box->codes[p] == 0 && !box->glyphs[p]; };
    if (position >= box->cells || empty(position)) return;
    if (box->glyphs[position]) {
        RemoveGlyphAt(box, position);
        box->codes[position] = 0;
        return;
    }
    // The second half of a full-width character, or a code stored without a glyph.
    if (position == 0 || empty(position - 1)) return;
    box->cursor = position - 1;
    RemoveGlyphAt(box, box->cursor);
    box->codes[box->cursor] = 0;
}

uint32_t PutDoubleByteChar(TextBox* box, uint16_t code) {
    if (!Usable(box)) return 0;
    int32_t cursor = box->cursor;
    if (cursor < 0 || cursor >= box->cells - 1) return NoRoom(box);
    if (code == 0) {
        box->codes[cursor] = box->codes[cursor + 1] = 0;
        box->cursor = cursor + 2;
        return 1;
    }
    bool moved = false;
    if (const RowMove move = NextRowMove(box, cursor, code, 2); move != RowMove::kStays) {
        cursor = NextRowStart(box, cursor);
        if (cursor >= box->cells - 1) return NoRoom(box);
        moved = true;
        if (move == RowMove::kOpeningBracket) NoteMovedText(box);
    }
    // Nothing changes until the character's glyph exists.
    GlyphHandle glyph = nullptr;
    if (!(box->flags & TEXT_CODES_ONLY)) {
        glyph = MakeGlyph(box, code);
        if (!glyph) return 0;
    }
    cursor = RowStartPlace(box, cursor, moved, code, 2);
    RemoveGlyphAt(box, cursor + 1);
    RemoveGlyphAt(box, cursor);
    box->codes[cursor] = static_cast<uint8_t>(code & 0xFF);
    box->codes[cursor + 1] = static_cast<uint8_t>(code >> 8);
    PlaceGlyphAt(box, glyph, cursor);
    box->cursor = cursor + 2;
    return 1;
}

uint32_t PutSingleByteChar(TextBox* box, uint8_t code) {
    if (!Usable(box)) return 0;
    int32_t cursor = box->cursor;
    if (cursor < 0 || cursor >= box->cells) return NoRoom(box);
    if (code == 0) {
        box->codes[cursor] = 0;
        box->cursor = cursor + 1;
        return 1;
    }
    bool moved = false;
    if (const RowMove move = NextRowMove(box, cursor, code, 1); move != RowMove::kStays) {
        cursor = NextRowStart(box, cursor);
        if (cursor >= box->cells - 1) return NoRoom(box);
        moved = true;
        if (move == RowMove::kOpeningBracket) NoteMovedText(box);
    }
    GlyphHandle glyph = nullptr;
    if (!(box->flags & TEXT_CODES_ONLY)) {
        glyph = MakeGlyph(box, code);
        if (!glyph) return 0;
    }
    cursor = RowStartPlace(box, cursor, moved, code, 1);
    RemoveGlyphAt(box, cursor);
    box->codes[cursor] = code;
    PlaceGlyphAt(box, glyph, cursor);
    box->cursor = cursor + 1;
    return 1;
}

void PutText(TextBox* box, const char* text, uint32_t max_bytes) {
    if (!Usable(box) || !text) return;
    PutTextRun(box, [box, text, max_bytes] {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
        uint32_t taken = 0;
        while (taken < max_bytes && bytes[taken] != 0) {
            const uint8_t next = taken + 1 < max_bytes ? bytes[taken + 1] : 0;
            const uint16_t code = static_cast<uint16_t>(bytes[taken] | (next << 8));
            if (IsDoubleByteCode(code)) {
                // A lead byte without its trail byte ends the text.
                if (next == 0) return;
                if (!PutDoubleByteChar(box, code)) return;
                taken += 2;
            } else {
                if (!PutSingleByteChar(box, bytes[taken])) return;
                taken += 1;
            }
        }
        if (box->flags & TEXT_CENTER_ROWS) CenterTextRows(box);
    });
}

void PutTextRun(TextBox* box, const std::function<void()>& put) {
    // Without the rules, or inside a run already, there is nothing of its own to take back.
    if (!Usable(box) || box->run || box->last_place_rule_only || (box->flags & TEXT_NO_KINSOKU)) {
        put();
        return;
    }
    TextRun run;
    run.codes = box->codes;
    run.glyphs = box->glyphs;
    run.ruby_glyphs = box->ruby_glyphs;
    run.cursor = box->cursor;
    if (box->reveal) run.reveal = *box->reveal;
    for (const auto* list : {&box->glyphs, &box->ruby_glyphs}) {
        for (GlyphHandle glyph : *list) {
            if (!glyph) continue;
            int32_t x = 0, y = 0;
            GetGlyphPos(glyph, &x, &y);
            run.places.push_back({glyph, x, y});
        }
    }
    std::sort(run.places.begin(), run.places.end(),
              [](const TextRun::Place& a, const TextRun::Place& b) {
                  return TextRun::ByGlyph(a, b.glyph);
              });

    box->run = &run;
    put();
    box->run = nullptr;
    if (!(run.moved_text && run.out_of_room)) {
        for (GlyphHandle glyph : run.replaced) DeleteGlyph(glyph);
        return;
    }
    // Taken back: the glyphs the run made go, those it moved or took off return. No frame has
    // shown the glyphs the run made, so their slots are free at once for the put by the
    // last-place rule alone: a message needs no more slots than the characters it places.
    for (const auto* list : {&box->glyphs, &box->ruby_glyphs}) {
        for (GlyphHandle glyph : *list) {
            if (glyph && !run.Existed(glyph)) DiscardGlyph(glyph);
        }
    }
    box->codes = std::move(run.codes);
    box->glyphs = std::move(run.glyphs);
    box->ruby_glyphs = std::move(run.ruby_glyphs);
    box->cursor = run.cursor;
    if (box->reveal) *box->reveal = std::move(run.reveal);
    for (const TextRun::Place& place : run.places) SetGlyphPos(place.glyph, place.x, place.y);
    box->last_place_rule_only = true;
    put();
    box->last_place_rule_only = false;
}

void CenterTextRows(TextBox* box) {
    if (!Usable(box) || !(box->flags & TEXT_CENTER_ROWS)) return;
    for (int32_t row = 0; row < box->rows; ++row) {
        const int32_t row_start = row * box->columns;
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t p = row_start; p < row_start + box->columns; ++p) {
            if (!box->glyphs[p]) continue;
            if (first < 0) first = p;
            last = p;
        }
        if (first < 0) continue;
        const int32_t span = last - first + 1;
        const int32_t row_width =
            static_cast<int32_t>(std::trunc((span - 1) * box->half_cell)) + box->font_size;
        const int32_t left = box->x + (box->width - row_width) / 2;
        int32_t old_left = 0;
        GetGlyphPos(box->glyphs[first], &old_left, nullptr);
        for (int32_t p = first; p <= last; ++p) {
            if (!box->glyphs[p]) continue;
            SetGlyphPos(box->glyphs[p],
                        left + static_cast<int32_t>(std::trunc((p - first) * box->half_cell)),
                        box->y + row * box->line_height);
        }
        // The ruby over the row moves with it, so that it stays over its base.
        const int32_t shift = static_cast<int32_t>(uint32_t(left) - uint32_t(old_left));
        if (shift == 0) continue;
        for (GlyphHandle ruby : box->ruby_glyphs) {
            if (!ruby) continue;
            int32_t top = 0;
            GetGlyphPos(ruby, nullptr, &top);
            if (RubyGlyphRow(box, top) == row) MoveGlyph(ruby, shift, 0);
        }
    }
}

int32_t RubyGlyphRow(const TextBox* box, int32_t top) {
    const int64_t above = int64_t(top) - box->y + box->ruby_offset;
    const int64_t row = above >= 0 ? above / box->line_height
                                   : -((-above + box->line_height - 1) / box->line_height);
    return static_cast<int32_t>(std::clamp<int64_t>(row, INT32_MIN, INT32_MAX));
}

int32_t CountTextBoxLines(TextBox* box) {
    if (!Usable(box)) return 0;
    int32_t first_row = -1;
    int32_t last_row = -1;
    for (int32_t p = 0; p < box->cells; ++p) {
        if (!box->glyphs[p]) continue;
        if (first_row < 0) first_row = CursorRow(box, p);
        last_row = CursorRow(box, p);
    }
    return first_row < 0 ? 0 : last_row - first_row + 1;
}

int32_t CountTextBoxCodes(TextBox* box) {
    if (!Usable(box)) return 0;
    return static_cast<int32_t>(
        std::count_if(box->codes.begin(), box->codes.end(), [](uint8_t b) { return b != 0; }));
}

}  // namespace engine
