// The software renderer's glyph back end. Each glyph owns a small square coverage bitmap of
// its character, made once, and is blended straight into the 800 x 600 window canvas during
// the two glyph passes of the software frame: face only, in its top-left colour and alpha, no
// edge, no shadow, no custom glyph files. Glyphs are blended into the software renderer's
// window canvas; while it does not exist nothing is drawn. Every change to what a glyph draws
// counts as a change of the scene, so that the renderer keeps a still frame only while the
// text stands still. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "common/shared_helpers.h"
#include "text/glyph_table.h"
#include "text/text_engine.h"

namespace engine {

constexpr uint32_t kSoftGlyphSlots = 1024;

struct SoftGlyphObject {
    uint32_t visible = 1;
    uint32_t flags = 0;
    uint32_t level = 0;
    uint32_t face_colors[4] = {};  // only the top-left one is drawn
    uint16_t code = 0;
    RECT rect{};          // on the screen: right = left + side, bottom = top + side
    RECT visible_part{};  // the on-screen part in bitmap coordinates; all 0 when off screen
    int32_t side = 0;     // bitmap side: 4, 8, 16, ... 256, at least the size
    int32_t size = 0;
    uint32_t corner_alphas = 0xFFFFFFFFu;  // top-left << 24 | top-right << 16 | ...
    std::vector<uint8_t> bitmap;           // side x side coverage; the character in its first rows
};

GlyphBackend& SoftGlyphBackend();

// The back end's start and stop (the text engine's start and stop, the software renderer's
// end) and its end-of-frame sweep.
uint32_t InitGlyphSoft();
void TermGlyphSoft();
void SweepGlyphObjectsSoft();

// The bitmap side for a glyph size; 0 for sizes below 1 or above 256.
int32_t SoftGlyphSide(int32_t size);
// The glyph in a slot of the table, or null (tests and the thumbnail writer).
const SoftGlyphObject* SoftGlyphAt(uint32_t slot);
// Blends one glyph into the canvas: 1, or 0 when not started, no glyph or no canvas.
uint32_t BlendGlyphSoft(GlyphHandle glyph);
uint32_t DrawGlyphsSoft(uint32_t level, uint8_t live_list);

}  // namespace engine
