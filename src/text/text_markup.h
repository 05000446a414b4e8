// The message markup: Shift-JIS strings with inline escapes for new lines, numbers from game
// variables, special glyphs and ruby (small reading aids over a run of base characters), put
// into text boxes; and the number printing the escapes and the script's commands use.
//
//   \n \N \r \R   new line            \\              a backslash
//   \c \C + hex   a colour (read)     \f \F + decimal  game variable, half / full width
//   \g \G \s \S + decimal  the special glyph 0xFF00 + n
//   \{base|ruby}  ruby over its base (double-byte characters and special glyphs only)
#pragma once

#include <cstdint>

#include "text/text_box.h"

namespace engine {

// The characters written (an escape that prints a number or a special glyph counts as one, a
// ruby group as its base characters); 0 when a character did not fit or a ruby group is
// malformed (what was placed stays), and for a null box or text.
uint32_t PutTextMarkup(TextBox* box, const char* text);

// The position after the group's "}", or null when the group is malformed.
const char* PutRubyGroup(TextBox* box, const char* after_brace, uint32_t* written);

void PutNumber(TextBox* box, int32_t value, uint8_t full_width);
uint32_t PutNumberDigits(TextBox* box, int32_t value, const stColorInfo* style, uint8_t full_width);
void PutNumberWidth(TextBox* box, int32_t value, int32_t width, uint8_t full_width);
uint32_t PutNumberWidthDigits(TextBox* box, int32_t value, int32_t width, const stColorInfo* style,
                              uint8_t full_width);

}  // namespace engine
