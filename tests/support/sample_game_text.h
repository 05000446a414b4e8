// The sample game's text: a line of Japanese with ruby in a box near the bottom of the screen,
// revealed character by character. Until the message commands exist, the sample game shows it
// through the text engine's own entry points.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "text/text_box.h"

namespace testsupport {

// The box: 600 x 100 at (100, 440), 28-pixel gothic in white with the create command's edge
// colour, ruby of 14 pixels raised by 16.
engine::TInfo SampleTextBoxInfo();
// The line, with its ruby group, as Shift-JIS markup.
std::string SampleTextMarkup();
// The base characters the line shows (ruby not counted).
constexpr uint32_t kSampleTextCharacters = 14;
// The ruby characters set over the base.
constexpr uint32_t kSampleTextRubyCharacters = 5;

// The sample game's custom glyph file fontdata.000 (glyph size 28): the special glyphs 1 (a
// disc) and 2 (a diamond), drawn from it by the Direct3D glyph back end.
inline constexpr uint32_t kSampleGlyphSize = 28;
void WriteSampleText(const std::filesystem::path& program_folder);

// Makes the box at script level 0, clears it (reveal presets from the settings), writes the line
// and starts its reveal; the box's id, or -1 when it could not be made.
int32_t ShowSampleText();

}  // namespace testsupport
