// Text boxes: rectangles of the screen divided into a grid of character cells, into which text
// is placed character by character, each character one glyph of the glyph back end. The
// message window's name and message texts, the backlog pages and any text the script writes
// are text boxes. This file owns the table of live boxes, their creation record, the grid, the
// cursor and the placement of single characters with the Japanese line-break rules.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "text/text_engine.h"

namespace engine {

struct TextReveal;
struct TextRun;

// Flag bits of a box.
constexpr uint32_t TEXT_CENTER_ROWS = 1u << 0;  // centre every row after each put
constexpr uint32_t TEXT_NO_KINSOKU = 1u << 2;   // any character may take a row's last place
constexpr uint32_t TEXT_CODES_ONLY = 1u << 3;   // store codes, make no glyphs

// The creation record the script and the saved games fill (zero-filled when new).
struct TInfo {
    uint32_t dwFontType;
    uint32_t dwId;
    int32_t iX;
    int32_t iY;
    int32_t iWidth;
    int32_t iHeight;
    int32_t iCellWidth;   // advance of one full-width character
    int32_t iLineHeight;  // advance of one row
    int32_t iFontSize;    // at most iWidth and iHeight
    uint32_t dwFlags;
    engine::stColorInfo stColorInfo;
    int32_t iRubySize;
    int32_t iRubyOffset;  // how far the ruby stands above its base
    uint8_t bRuby;
};

struct TextBox {
    uint32_t visible = 1;
    platform::FontHandle font = 0;
    uint32_t font_type = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    platform::FontDC* dc = nullptr;  // holds the box's font
    int32_t columns = 0;             // half-width positions per row (even)
    int32_t rows = 0;
    int32_t cells = 0;  // columns x rows
    stColorInfo style{};
    // 2 x cells bytes: the first cells mirror the grid, one byte per half-width position (a
    // double-byte character's lead byte then its trail byte; a special glyph n then 0xFF;
    // 0 empty); the rest stay 0.
    std::vector<uint8_t> codes;
    int32_t cursor = 0;  // next half-width position, row-major
    float half_cell = 0;
    int32_t line_height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t font_size = 0;
    uint32_t level = 0;  // the script level that made the box; its glyphs are drawn in its band
    int32_t mark = 0;    // where the current message starts
    int32_t alpha_request = 255;
    int32_t alpha = 255;
    std::vector<GlyphHandle> glyphs;       // per position; a full-width glyph at its first
    std::vector<GlyphHandle> ruby_glyphs;  // a pool filled from the front
    int32_t ruby_size = 0;
    int32_t ruby_offset = 0;
    uint8_t ruby_on = 0;
    platform::FontHandle ruby_font = 0;
    TextReveal* reveal = nullptr;  // null when it could not be made
    // The run of text being put (PutTextRun), null between runs; and whether the line-break
    // rules that move text down a row are off, while a run they cut short is put again.
    TextRun* run = nullptr;
    bool last_place_rule_only = false;
};

constexpr int32_t kTextBoxSlots = 128;
constexpr int32_t kMaxLiveTextBoxes = 127;

// Live boxes fill slots 0 .. count - 1 in creation order.
extern TextBox* g_apTextBoxes[kTextBoxSlots];
extern int32_t g_nTextBoxCount;

// Empties the table without destroying what it held (the engine's start).
void ResetTextBoxTable();

// The id, or -1 when 127 boxes live or the box cannot be made. A live box with the same id is
// destroyed and the new one takes its slot.
int32_t CreateTextBox(const TInfo* info, uint32_t level);
// A box laid out like the model, with the lowest free automatic id from 0x80000000 up.
int32_t CreateTextBoxLike(const TextBox* model, uint32_t level);
void DeleteTextBox(TextBox* box);
void DeleteAllTextBoxes();
TextBox* FindTextBox(uint32_t id);

uint32_t SetTextBoxFont(TextBox* box, uint32_t font_type);
void SetTextBoxRuby(TextBox* box, int32_t ruby_size, int32_t ruby_offset);
uint32_t SetTextBoxFlags(TextBox* box, uint32_t flags);
uint32_t GetTextBoxFlags(TextBox* box);
uint32_t SetTextCursor(TextBox* box, uint16_t column, uint16_t row);
int32_t GetTextCursor(TextBox* box);
uint32_t TextNewLine(TextBox* box);
void TextBackspace(TextBox* box);

// 1 when the character was placed. Also places the special glyphs 0xFF00 + n.
uint32_t PutDoubleByteChar(TextBox* box, uint16_t code);
uint32_t PutSingleByteChar(TextBox* box, uint8_t code);
// Plain text without markup, at most max_bytes bytes, up to its end.
void PutText(TextBox* box, const char* text, uint32_t max_bytes);
// Puts a run of characters with `put` so that the line-break rules that move text down a row
// (a row's end carried down, an opening bracket moved off a row's end) never cost a character:
// when they moved text and a character of the run then found no room, all the run did is
// taken back and it is put again by the last-place rule alone, as the grid fits the most. The
// glyphs of a put taken back free their slots at once, so that the put needs no more free
// slots than the characters it places.
void PutTextRun(TextBox* box, const std::function<void()>& put);
void CenterTextRows(TextBox* box);
int32_t CountTextBoxLines(TextBox* box);
int32_t CountTextBoxCodes(TextBox* box);

// A box the calls may touch: the text engine is up and the box is there.
inline bool Usable(const TextBox* box) {
    return g_bTextEngineReady && box != nullptr;
}

// Where a cursor index lies in the grid, and the top-left of a glyph placed there.
int32_t CursorColumn(const TextBox* box, int32_t cursor);
int32_t CursorRow(const TextBox* box, int32_t cursor);
int32_t CellLeft(const TextBox* box, int32_t column);
// The row a ruby glyph whose top is at `top` stands over (the base row its ruby offset raises
// it from).
int32_t RubyGlyphRow(const TextBox* box, int32_t top);

}  // namespace engine
