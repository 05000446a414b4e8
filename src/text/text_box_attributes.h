// Operations on a live text box as a whole: clearing, showing and hiding, moving, colours,
// edge and shadow, the alpha fade, the mark where the current message starts, and copying its
// text out (and back in) for the message history. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/text_box.h"

namespace engine {

struct TextCopyRuby {
    uint16_t code;
    // In hundredths of half-width positions counted along the text, so that the ruby can be set
    // over the same characters in a layout of another width.
    int32_t position;
    uint32_t face_colors[4];
};

// A copy of a box's codes and ruby glyphs; the caller owns it.
struct TextCopy {
    uint32_t id = 0;
    uint32_t visible = 0;
    int32_t code_count = 0;
    int32_t cursor = 0;
    std::vector<uint8_t> codes;  // the box's cells bytes; code_count of them are the copy
    bool has_ruby = false;       // the box had ruby glyphs
    int32_t ruby_size = 0;
    int32_t font_type = 0;
    int32_t ruby_offset = 0;
    std::vector<TextCopyRuby> ruby;
};

uint32_t ClearTextBox(TextBox* box);
uint32_t SetTextBoxVisible(TextBox* box, uint32_t visible);
uint32_t GetTextBoxVisible(TextBox* box);
void MoveTextBoxTo(TextBox* box, int32_t x, int32_t y);
void MoveTextBoxBy(TextBox* box, int32_t dx, int32_t dy);
// Colours are kept to their low 24 bits; glyphs already placed keep theirs.
void SetTextBoxColors(TextBox* box, const uint32_t colors[4]);
void SetTextBoxAltColors(TextBox* box, const uint32_t colors[4]);
// Shadow on when x or y is not 0. An offset of 65536 or more in magnitude is a fraction: its
// high 16 bits over its low 16 bits.
void SetTextBoxShadow(TextBox* box, int32_t x, int32_t y, const uint32_t colors[4]);
uint32_t GetTextBoxColors(TextBox* box, uint32_t out[4]);
uint32_t MarkTextBoxCursor(TextBox* box);
void SetTextBoxAlpha(TextBox* box, int32_t alpha);
void AddTextBoxAlpha(TextBox* box, int32_t delta);
int32_t GetTextBoxAlpha(TextBox* box);
// Null when no live box has the id.
std::unique_ptr<TextCopy> CopyTextBoxText(uint32_t id, uint32_t from_mark);
void PutTextCopy(const TextCopy* copy);
// The copy's codes put into a box, position by position (the cursor is left where the text
// ends).
void PutTextCopyCodes(TextBox* box, const TextCopy* copy);

// The float a shadow offset word stands for.
float ShadowOffset(int32_t value);

}  // namespace engine
