// Backlog lines: one entry of the scrolling backlog, a speaker's name and a message with their
// ruby, set as glyphs in the backlog's own fonts, sizes and colours inside a rectangle of the
// view, wrapped under the line-break rules the text boxes follow; moved while the view scrolls
// and recoloured while the player points at it. The same walk measures an entry's height for
// the history without making glyphs.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_box_attributes.h"
#include "text/text_engine.h"

namespace engine {

// The name flags: the low 16 bits are the width of the name field; kNameFieldBelow there puts
// the message on the line below the name.
constexpr uint32_t kNameFieldMask = 0xFFFF;
constexpr uint32_t kNameFieldBelow = 0xFFFF;
constexpr uint32_t kNameInBrackets = 1u << 16;  // 【 】 around the name
constexpr uint32_t kNameCentred = 1u << 24;     // centred in the name field
// The message flags: the low 16 bits are the message's indent from the left edge.
constexpr uint32_t kMessageIndentMask = 0xFFFF;
constexpr uint32_t kMessageIndentWithoutName = 1u << 16;  // one full-width character in

// What a line is made with (the view fills it).
struct ttInfo {
    platform::FontHandle hNameFont;
    platform::FontHandle hMessageFont;
    uint32_t dwNameFlags;
    uint32_t dwMessageFlags;
    platform::FontDC* hDC;  // the fonts are selected into it while glyphs are made
    uint32_t dwNameColor;
    uint32_t dwMessageColor;
    int32_t iNameCellWidth;  // advance of a full-width character
    int32_t iMessageCellWidth;
    int32_t iNamePitch;  // advance of a row
    int32_t iMessagePitch;
    int32_t iX;
    int32_t iY;
    int32_t iWidth;
    int32_t iHeight;
    uint32_t dwNameFontType;
    uint32_t dwMessageFontType;
    int32_t iNameFontSize;  // glyph size in pixels
    int32_t iMessageFontSize;
};

// A laid-out line: glyph handles in slots, the name's first, then the message's (a full-width
// glyph takes two slots, the second empty), then the ruby's, one each.
struct TextLine {
    uint32_t state = 0;  // 1 while it holds glyphs
    platform::FontHandle name_font = 0;
    platform::FontHandle message_font = 0;
    uint32_t name_flags = 0;
    uint32_t message_flags = 0;
    platform::FontDC* dc = nullptr;
    int32_t name_end = 0;  // slots used by the name
    int32_t slot_end = 0;  // slots used by the name and the message
    uint32_t name_color = 0;
    uint32_t message_color = 0;
    float name_half_cell = 0;
    float message_half_cell = 0;
    int32_t name_pitch = 0;
    int32_t message_pitch = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t name_font_type = 0;
    uint32_t message_font_type = 0;
    int32_t name_font_size = 0;
    int32_t message_font_size = 0;
    uint32_t level = 0;
    std::vector<GlyphHandle> slots;
};

// Null while the text engine is stopped, or when the rectangle would need more slots than a
// line may have.
TextLine* CreateTextLine(const ttInfo* info, uint32_t level);
// Lays out a name and a message (the code bytes of text copies; null for none) with the ruby of
// the message's copy (null for none). The bottom of the text (the line's y counts), 0 when a
// glyph cannot be made or a centred name has no field; text below the rectangle is cut.
int32_t LayoutTextLine(TextLine* line, int32_t name_bytes, const uint8_t* name,
                       int32_t message_bytes, const uint8_t* message, const TextCopy* ruby);
void MoveTextLine(TextLine* line, int32_t x, int32_t y);
// The name's glyphs take the name colour, the message's and the ruby's the message colour.
void SetTextLineColors(TextLine* line, uint32_t name_color, uint32_t message_color);
void FreeTextLineGlyphs(TextLine* line);
void DeleteTextLine(TextLine* line);

// The rules of a line's layout without its glyphs: where a name and a message end in a
// rectangle, for the history's entry heights.
struct BacklogTextPart {
    float half_cell;  // half the full-width advance
    int32_t pitch;
    int32_t size;
};
struct BacklogTextGeometry {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t name_flags;
    uint32_t message_flags;
    BacklogTextPart name;
    BacklogTextPart message;
};
// The bottom of the text as LayoutTextLine gives it, with the ruby of the message's copy (null
// for none), which keeps a word under ruby whole where a row breaks; false when a centred name
// has no field.
bool MeasureBacklogText(const BacklogTextGeometry& geometry, int32_t name_bytes,
                        const uint8_t* name, int32_t message_bytes, const uint8_t* message,
                        const TextCopy* ruby, int32_t* bottom);

}  // namespace engine
