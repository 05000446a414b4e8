// The Unicode character of each Shift-JIS (code page 932) character, for the font faces.
#pragma once

#include <cstdint>

namespace platform {

// character: a double-byte character with its lead byte in bits 8..15, or a single byte.
// 0 for a character the code page does not define (and for byte 0).
char32_t UnicodeOfCp932(uint32_t character);

}  // namespace platform
