#include "text/text_box_save_block.h"

#include <algorithm>
#include <cmath>

#include "common/byte_fields.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"

namespace engine {
namespace {

// Where the header's fields start; the header is exactly these fields.
constexpr size_t kAtStyle = 32;
constexpr size_t kAtShadowOn = 80;
constexpr size_t kAtShadowX = 84;
constexpr size_t kAtRubyOn = 124;
static_assert(kAtStyle + 3 * 16 == kAtShadowOn);
static_assert(kAtRubyOn + 4 == kTextBoxSaveHeaderBytes);

bool SavedBox(const TextBox* box) {
    return box != nullptr && box->level == 0;
}

size_t RecordBytes(int64_t cells) {
    return kTextBoxSaveHeaderBytes + size_t(cells) * (1 + kTextBoxSaveCellBytes);
}

void WriteColours(ByteWriter& w, const uint32_t (&colours)[4]) {
    for (uint32_t c : colours) w.U32(c);
}

void ReadColours(ByteReader& in, uint32_t (&colours)[4]) {
    for (uint32_t& c : colours) c = in.U32();
}

void WriteBox(ByteWriter& w, const TextBox* box) {
    w.U32(box->visible);
    w.U32(box->id);
    w.U32(box->font_type);
    w.U32(box->flags);
    w.I32(box->columns);
    w.I32(box->rows);
    w.I32(box->width);
    w.I32(box->height);
    WriteColours(w, box->style.dwFaceColor);
    WriteColours(w, box->style.dwEdgeColor);
    WriteColours(w, box->style.dwShadowColor);
    w.U8(box->style.bShadow);
    w.Zeros(kAtShadowX - kAtShadowOn - 1);
    w.F32(box->style.fShadowX);
    w.F32(box->style.fShadowY);
    w.F32(box->half_cell);
    w.I32(box->line_height);
    w.I32(box->x);
    w.I32(box->y);
    w.I32(box->font_size);
    w.I32(box->cursor);
    w.I32(box->ruby_size);
    w.I32(box->ruby_offset);
    w.U8(box->ruby_on);
    w.Zeros(kTextBoxSaveHeaderBytes - kAtRubyOn - 1);
    w.Bytes(box->codes.data(), size_t(box->cells));
    for (int32_t i = 0; i < box->cells; ++i) {
        const GlyphHandle glyph = box->glyphs[size_t(i)];
        if (!glyph) {
            w.Zeros(kTextBoxSaveCellBytes);
            continue;
        }
        uint32_t colours[4] = {};
        GetGlyphColors(glyph, colours);
        w.U32(1);
        WriteColours(w, colours);
    }
}

bool ReadBox(ByteReader& in, TextBoxSaveRecord* r) {
    r->visible = in.U32();
    r->id = in.U32();
    r->font_type = in.U32();
    r->flags = in.U32();
    r->columns = in.I32();
    r->rows = in.I32();
    r->width = in.I32();
    r->height = in.I32();
    ReadColours(in, r->style.dwFaceColor);
    ReadColours(in, r->style.dwEdgeColor);
    ReadColours(in, r->style.dwShadowColor);
    r->style.bShadow = in.U8();
    in.Skip(kAtShadowX - kAtShadowOn - 1);
    r->style.fShadowX = in.F32();
    r->style.fShadowY = in.F32();
    r->half_cell = in.F32();
    r->line_height = in.I32();
    r->x = in.I32();
    r->y = in.I32();
    r->font_size = in.I32();
    r->cursor = in.I32();
    r->ruby_size = in.I32();
    r->ruby_offset = in.I32();
    r->ruby_on = in.U8();
    in.Skip(kTextBoxSaveHeaderBytes - kAtRubyOn - 1);
    if (!in.Ok() || r->columns < 0 || r->rows < 0) return false;
    const int64_t cells = int64_t(r->columns) * r->rows;
    if (uint64_t(cells) > in.Remaining() / (1 + kTextBoxSaveCellBytes)) return false;
    r->codes.resize(size_t(cells));
    in.Bytes(r->codes.data(), r->codes.size());
    r->cells.resize(size_t(cells));
    for (TextBoxSaveCell& cell : r->cells) {
        cell.present = in.U32();
        ReadColours(in, cell.face_colors);
    }
    return in.Ok();
}

TInfo InfoOf(const TextBoxSaveRecord& r) {
    TInfo info{};
    info.dwFontType = r.font_type;
    info.dwId = r.id;
    info.iX = r.x;
    info.iY = r.y;
    info.iWidth = r.width;
    info.iHeight = r.height;
    // A cell width no int can hold makes no box.
    const float cell = std::trunc(2 * r.half_cell);
    info.iCellWidth = cell >= 1 && cell < 2147483648.0f ? static_cast<int32_t>(cell) : 0;
    info.iLineHeight = r.line_height;
    info.iFontSize = r.font_size;
    info.dwFlags = r.flags;
    info.stColorInfo = r.style;
    info.iRubySize = r.ruby_size;
    info.iRubyOffset = r.ruby_offset;
    info.bRuby = r.ruby_on;
    return info;
}

// Puts the character that stood at a cell back there, with its glyph's own colours.
void PutCellBack(TextBox* box, const TextBoxSaveRecord& r, size_t cell) {
    SetTextCursor(box, static_cast<uint16_t>(cell % size_t(r.columns)),
                  static_cast<uint16_t>(cell / size_t(r.columns)));
    const int32_t at = box->cursor;
    // The trail byte of a full-width character is the next cell's code byte; the grid's last
    // cell has none.
    const uint8_t lead = r.codes[cell];
    const uint8_t trail = cell + 1 < r.codes.size() ? r.codes[cell + 1] : 0;
    const uint16_t code = static_cast<uint16_t>(lead | trail << 8);
    const uint32_t placed =
        IsDoubleByteCode(code) ? PutDoubleByteChar(box, code) : PutSingleByteChar(box, lead);
    if (placed && at >= 0 && at < box->cells && box->glyphs[size_t(at)]) {
        SetGlyphColors(box->glyphs[size_t(at)], r.cells[cell].face_colors);
    }
}

}  // namespace

uint32_t SaveTextBoxes(uint8_t* buffer) {
    ByteWriter w(buffer);
    uint32_t count = 0;
    for (int32_t i = 0; i < kTextBoxSlots; ++i) count += SavedBox(g_apTextBoxes[i]) ? 1 : 0;
    w.U32(count);
    for (int32_t i = 0; i < kTextBoxSlots; ++i) {
        const TextBox* box = g_apTextBoxes[i];
        if (!SavedBox(box)) continue;
        if (buffer) {
            WriteBox(w, box);
        } else {
            w.Zeros(RecordBytes(box->cells));
        }
    }
    return static_cast<uint32_t>(w.Written());
}

bool ParseTextBoxBlock(const uint8_t* block, size_t size, std::vector<TextBoxSaveRecord>* records) {
    ByteReader in(block, size);
    const uint32_t count = in.U32();
    if (!in.Ok() || count > uint32_t(kMaxLiveTextBoxes)) return false;
    std::vector<TextBoxSaveRecord> parsed(count);
    for (TextBoxSaveRecord& r : parsed) {
        if (!ReadBox(in, &r)) return false;
    }
    if (!in.AtEnd()) return false;
    *records = std::move(parsed);
    return true;
}

uint32_t RestoreTextBoxes(const std::vector<TextBoxSaveRecord>& records) {
    for (const TextBoxSaveRecord& r : records) {
        const TInfo info = InfoOf(r);
        const int32_t id = CreateTextBox(&info, 0);
        // -1 is also the id of a box that could not be made.
        TextBox* box = id == -1 && r.id != 0xFFFFFFFFu ? nullptr : FindTextBox(r.id);
        if (!box) continue;
        ClearTextBox(box);
        if (r.ruby_on) SetTextBoxRuby(box, r.ruby_size, r.ruby_offset);
        // Each character goes back into its own cell without the line-break rules: they placed
        // it there when it was written, and put again one by one, without the ruby that kept a
        // word whole, they could carry it elsewhere, under the characters that follow.
        const uint32_t flags = box->flags;
        box->flags |= TEXT_NO_KINSOKU;
        for (size_t cell = 0; cell < r.cells.size(); ++cell) {
            if (r.cells[cell].present) PutCellBack(box, r, cell);
        }
        box->flags = flags;
        // Put back cell by cell, the rows of a centring box stand at its left: they are centred
        // again, as they stood when the game was saved.
        CenterTextRows(box);
        // Where the engine's own cursor moves can reach: the grid and one row past it.
        box->cursor = std::clamp(r.cursor, 0, box->cells + box->columns);
        SetTextBoxVisible(box, r.visible);
    }
    return 1;
}

}  // namespace engine
