// Shift-JIS (code page 932) helpers used wherever the engine steps through its own strings.
//
// A lead byte (0x81..0x9F, 0xE0..0xFC) starts a two-byte character whose trail byte may be
// 0x5C ('\\'), so separators and case folding must only be looked for at character boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// code = the byte at the position (low byte) and the byte after it (high byte): 1 when the
// high byte is 0xFF (an inline special glyph code), else 1 when the low byte is 0x81..0x9F or
// 0xE0..0xFF, else 0.
int IsDoubleByteCode(uint16_t code);

// True for bytes that start a two-byte character.
bool IsSjisLeadByte(uint8_t byte);

// Position of the last '\\' or '/' that stands at a character boundary; npos when none.
size_t FindLastSeparator(std::string_view path);

// The components of a path split at separators that stand at character boundaries; empty
// components (doubled separators) are dropped.
std::vector<std::string_view> SplitPath(std::string_view path);

// The one case fold used on both sides of every name comparison: ASCII a-z to A-Z at
// character boundaries only, trail bytes untouched; full-width Latin, Greek and Cyrillic small
// letters to their capitals, as the Japanese code page's upper-casing does.
std::string FoldName(std::string_view name);
// The same fold on size bytes in place, for lookups that must not allocate.
void FoldNameInPlace(char* name, size_t size);
bool NamesEqualFolded(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, on the folded names.
int CompareNamesFolded(std::string_view a, std::string_view b);

// Conversions through iconv; false (output unspecified) when the input does not convert.
// UTF-8 text converts only when it converts back to itself: characters that the code page
// only approximates (the yen sign would become 0x5C, a separator) make the text fail.
bool Cp932ToUtf8(std::string_view cp932, std::string* utf8);
bool Utf8ToCp932(std::string_view utf8, std::string* cp932);
// The text with every character that does not convert left out (an inline special glyph code
// 0xFF00 + n, a byte the code page does not define, a lead byte cut off at the end): for text
// handed to other programs, where the rest of a line serves better than nothing.
std::string Cp932ToUtf8SkipUnmapped(std::string_view cp932);

}  // namespace platform
