// The glyph atlases of the Direct3D glyph back end: sixteen 256 x 256 textures, each with a
// copy of its texels in memory (the shadow copy), each cut into a grid of equal cells for one
// glyph size and one width class (double-byte or single-byte codes). A cell holds the coverage
// of one character in one font type; glyphs that show the same character in the same font type
// and size share the cell through a reference count, and a released cell keeps its character
// until another one needs the room.
//
// The shadow copy is the authority: a changed atlas is uploaded whole at the start of the next
// glyph pass, and textures lost or released with the display device are made again and filled
// from it. A glyph keeps the address of its atlas's texture field, so a texture made again
// after a loss is picked up by every glyph of that atlas. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/shared_helpers.h"
#include "platform/d3d/surface.h"
#include "platform/font/font.h"

namespace engine {

constexpr int32_t kGlyphAtlasCount = 16;
constexpr int32_t kGlyphAtlasEdge = 256;
// Glyph sizes an atlas can hold: a size of 256 would leave no row of cells.
constexpr int32_t kGlyphAtlasMaxSize = kGlyphAtlasEdge - 1;

enum GlyphAtlasState : uint32_t {
    kGlyphAtlasFree = 0,   // no cell grid
    kGlyphAtlasReady = 1,  // the texture holds the shadow copy
    kGlyphAtlasDirty = 2,  // the shadow copy changed since the last upload
};

struct GlyphCell {
    int32_t references = 0;  // <= 0: the cell may be rewritten
    uint16_t code = 0;       // 0: never written since the atlas was opened
    uint32_t font_type = 0;
};

struct GlyphAtlas {
    uint32_t state = kGlyphAtlasFree;
    int32_t cell_count = 0;  // columns x rows; cell i at column i % columns, row i / columns
    uint8_t double_byte = 0;
    int32_t cell_width = 0;  // the size, or (size + 1) / 2 for single-byte codes
    int32_t size = 0;        // the cell height
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t reference_total = 0;   // 0: no glyph uses the atlas
    uint32_t colour = 0;           // 0x00RRGGBB of every texel: the face colour of the opener
    std::vector<uint32_t> shadow;  // 256 x 256 texels 0xAARRGGBB, row-major
    std::vector<GlyphCell> cells;
    platform::d3d::Surface* texture = nullptr;  // null while the device is released
    // The texture holds this atlas's texels as of a clear or an upload. A texture just made or
    // restored holds anything, and one whose clear failed may still hold an older grid: glyphs
    // are not drawn from it until an upload succeeds.
    bool texture_filled = false;
};

// Where an acquired cell lies, for the glyph that takes it: the rectangle (0, 0, cell width,
// size) and the texture coordinates u of the corners top-left, top-right, bottom-left,
// bottom-right, then v of the same corners.
struct GlyphCellPlace {
    RECT rect{};
    float uv[8] = {};
};

// The address of an atlas's texture field: what a glyph keeps of its atlas.
using GlyphAtlasTexture = platform::d3d::Surface* const*;

// Start and stop, by the back end's start and stop. The start gives every atlas a texture (one
// that cannot be made stays null until a restore); its shadow copy comes when it is first
// opened for a size. The stop releases and frees everything.
uint32_t InitGlyphAtlases();
uint32_t FreeGlyphAtlases();

// Finds the cell of a character, or fills a free one: rasterised from the dc's selected font,
// or copied from a custom glyph's coverage bitmap (cell width x size bytes, row-major; null
// fills the cell with transparent white). colour opens a new atlas. Null when the size is
// outside 1..255, when no cell and no atlas is free, or while the atlases are stopped.
GlyphAtlasTexture AcquireGlyphCell(int32_t size, uint32_t font_type, uint16_t code,
                                   platform::FontDC* dc, GlyphCellPlace* place, uint32_t colour,
                                   uint8_t double_byte);
GlyphAtlasTexture AcquireCustomGlyphCell(int32_t size, uint32_t font_type, uint16_t code,
                                         const uint8_t* bitmap, GlyphCellPlace* place,
                                         uint32_t colour, uint8_t double_byte);
// Drops one reference of the first cell of that character that has any; the cell keeps its
// pixels for a later request.
void ReleaseGlyphCell(uint8_t double_byte, int32_t size, uint32_t font_type, uint16_t code);

// Copies a dirty atlas's shadow copy into its texture. A busy texture is tried again every
// 10 ms, 300 times at most; a lost one is given up at once. An atlas not uploaded stays dirty.
void UploadGlyphAtlas(int32_t atlas);

// The display device's release, loss test and restore. The release drops every texture and
// keeps the rest; the restore makes every texture again (false, and the atlases after it left
// as they are, when one cannot be made) and marks every opened atlas for a full upload.
void ReleaseGlyphAtlases();
bool IsGlyphAtlasLost();
bool RestoreGlyphAtlases();
// Restores the atlas holding that texture, or makes it a new one.
void RestoreGlyphAtlas(platform::d3d::Surface* texture);

// The atlases as they stand (tests, and the glyph pass).
const GlyphAtlas& GlyphAtlasAt(int32_t index);
// Whether an atlas waits for its upload, which the next glyph pass makes.
bool AnyGlyphAtlasDirty();
// True when the texture behind a glyph's reference exists and holds its atlas's texels.
bool IsGlyphAtlasTextureDrawable(GlyphAtlasTexture texture);

}  // namespace engine
