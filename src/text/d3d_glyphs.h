// The Direct3D renderer's glyph back end. Each character shown is one glyph object: a screen
// rectangle, a copy of the character's colour style, four corner alphas and a cell of a glyph
// atlas (glyph_atlases.h), drawn as textured quads. The frame composition calls the draw pass
// twice, for the glyphs of text level 0 after the objects below priority 30 and for level 1
// after those below 60: first the outline (four copies shifted by 5 % of the size, and the
// shadow) of every glyph of the level, then every face, drawn twice over itself. With graphics
// option bit 4 each glyph is one plain quad in its atlas's colour instead.
//
// Deletion waits for the end of the frame: a glyph deleted in this frame is still drawn when
// the snapshot list is composed, and a glyph made in this frame is drawn only from the live
// list. Every change to what the glyphs draw counts as a change of the scene, so that the
// renderer keeps a still frame only while the text stands still. Game thread only.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"
#include "text/glyph_atlases.h"
#include "text/glyph_table.h"
#include "text/text_engine.h"

namespace engine {

constexpr uint32_t kGlyphObjectSlots = 1024;

struct GlyphObject {
    uint32_t visible = 1;
    uint32_t flags = 0;  // bit 0 new in this frame, bit 1 deleted
    uint32_t level = 0;  // the text level whose pass draws it
    stColorInfo style{};
    uint16_t code = 0;
    RECT rect{};        // on the 800 x 600 screen
    int32_t width = 0;  // the size for codes above 255, else (size + 1) / 2
    int32_t size = 0;   // the glyph's height in pixels
    uint32_t font_type = 0;
    uint32_t corner_alphas = 0xFFFFFFFFu;  // top-left << 24 | top-right << 16 | ...
    GlyphAtlasTexture atlas = nullptr;     // the texture field of its atlas
    float uv[8] = {};                      // u of the four corners, then v
    // The size its cell was taken at: a custom glyph file may give the cell a size other than
    // the glyph's, and the cell must be given back where it was taken.
    int32_t cell_size = 0;
};

GlyphBackend& D3DGlyphBackend();

// The back end's start and stop (the text engine's start and stop, the Direct3D shut-down).
uint32_t InitGlyphD3D();
void TermGlyphD3D();

// The draw pass of one text level within the frame; live 1 the current glyphs, 0 the glyphs as
// they were at the last snapshot. 1, or 0 while stopped.
uint32_t DrawGlyphsD3D(uint32_t level, uint8_t live_list);
// Whether the last frame's passes left glyphs out because their atlas was not uploaded yet.
bool D3DGlyphsLeftOut();
// The face of one glyph at once; 1, or 0 while stopped or for a glyph not of the table.
uint32_t DrawGlyphFaceD3D(GlyphHandle glyph);
// End of frame: frees the deleted glyphs and clears the others' new-in-this-frame mark.
void SweepGlyphObjectsD3D();

// The glyph in a slot of the table, or null (tests).
const GlyphObject* GlyphObjectAt(uint32_t slot);

}  // namespace engine
