// The text boxes' block of a saved game: every box made at script level 0, as a 128-byte header
// (the box's creation values, style and cursor), the grid's code bytes and, per cell, whether
// a glyph stood there with that glyph's face colours. A load parses the block into records
// first, so that a damaged block is refused before any box is touched, then makes the boxes
// again and puts their characters back where they stood. Ruby is not kept. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/text_engine.h"

namespace engine {

inline constexpr size_t kTextBoxSaveHeaderBytes = 128;
inline constexpr size_t kTextBoxSaveCellBytes = 20;

struct TextBoxSaveCell {
    uint32_t present = 0;  // a glyph stood in the cell
    uint32_t face_colors[4] = {};
};

struct TextBoxSaveRecord {
    uint32_t visible = 0;
    uint32_t id = 0;
    uint32_t font_type = 0;
    uint32_t flags = 0;
    int32_t columns = 0;  // half-width positions per row
    int32_t rows = 0;
    int32_t width = 0;
    int32_t height = 0;
    stColorInfo style{};
    float half_cell = 0;
    int32_t line_height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t font_size = 0;
    int32_t cursor = 0;
    int32_t ruby_size = 0;
    int32_t ruby_offset = 0;
    uint8_t ruby_on = 0;
    std::vector<uint8_t> codes;          // columns x rows, row-major
    std::vector<TextBoxSaveCell> cells;  // the same order
};

// Writes the block of the live boxes of level 0 in table order, or only sizes it when buffer
// is null: 4 + the sum of 128 + 21 x cells.
uint32_t SaveTextBoxes(uint8_t* buffer);

// Parses a block of exactly `size` bytes. False for more boxes than can live at once, a grid
// whose size is negative or runs past the block, or bytes left over.
bool ParseTextBoxBlock(const uint8_t* block, size_t size, std::vector<TextBoxSaveRecord>* records);

// Makes the boxes of parsed records again at level 0, the rows of a centring box centred again.
// A box that cannot be made is skipped; a character whose glyph cannot be made is left out. 1.
uint32_t RestoreTextBoxes(const std::vector<TextBoxSaveRecord>& records);

}  // namespace engine
