#include "text/glyph_atlases.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/d3d_textures.h"
#include "graphics/graphic_object.h"
#include "platform/os/clock.h"
#include "text/text_engine.h"

namespace engine {
namespace {

namespace d3d = platform::d3d;

constexpr int32_t kTexels = kGlyphAtlasEdge * kGlyphAtlasEdge;
constexpr int32_t kLockAttempts = 300;
constexpr uint32_t kLockRetryMs = 10;

struct Atlases {
    bool up = false;
    std::array<GlyphAtlas, kGlyphAtlasCount> atlas{};
    // Coverage of one cell while it is filled: at most 255 x 255 bytes, kept for the life of
    // the process so that a fill needs no memory of its own.
    std::array<uint8_t, kGlyphAtlasMaxSize * kGlyphAtlasMaxSize> coverage{};
};

Atlases& State() {
    static Atlases state;
    return state;
}

int32_t CellWidthOf(int32_t size, uint8_t double_byte) {
    return double_byte ? size : (size + 1) / 2;
}

// The cell's top-left texel.
void CellOrigin(const GlyphAtlas& atlas, int32_t cell, int32_t* x0, int32_t* y0) {
    *x0 = (cell % atlas.columns) * (atlas.cell_width + 1);
    *y0 = (cell / atlas.columns) * (atlas.size + 1);
}

void PlaceOf(const GlyphAtlas& atlas, int32_t cell, GlyphCellPlace* place) {
    int32_t x0, y0;
    CellOrigin(atlas, cell, &x0, &y0);
    const float edge = float(kGlyphAtlasEdge);
    const float left = float(x0) / edge, right = float(x0 + atlas.cell_width) / edge;
    const float top = float(y0) / edge, bottom = float(y0 + atlas.size) / edge;
    place->rect = RECT{0, 0, atlas.cell_width, atlas.size};
    const float uv[8] = {left, right, left, right, top, top, bottom, bottom};
    std::copy(uv, uv + 8, place->uv);
}

// Locks the whole texture. A busy texture is tried again 10 ms later, 300 attempts in all; a
// lost one, or one that is not a 256 x 256 32-bit surface, is given up at once.
bool LockAtlasTexture(d3d::Surface* texture, d3d::LockedRect* locked) {
    for (int32_t failures = 1;; ++failures) {
        const d3d::Result r = texture->Lock(locked);
        if (r == d3d::Result::Ok) break;
        if (r == d3d::Result::SurfaceLost || failures == kLockAttempts) return false;
        platform::SleepMs(kLockRetryMs);
    }
    // The texels are written as 32-bit words row by row: any other shape would be written past.
    if (locked->format.bitCount != 32 || locked->width < uint32_t(kGlyphAtlasEdge) ||
        locked->height < uint32_t(kGlyphAtlasEdge) || locked->pitch < kGlyphAtlasEdge * 4) {
        texture->Unlock();
        return false;
    }
    return true;
}

// Writes 256 rows of the texture from the shadow copy, or zeroes them (no shadow copy).
bool WriteAtlasTexture(d3d::Surface* texture, const uint32_t* texels) {
    d3d::LockedRect locked;
    if (!texture || !LockAtlasTexture(texture, &locked)) return false;
    const size_t row_bytes = size_t(kGlyphAtlasEdge) * 4;
    for (int32_t y = 0; y < kGlyphAtlasEdge; ++y) {
        uint8_t* row = locked.bits + int64_t(y) * locked.pitch;
        if (texels) {
            std::memcpy(row, texels + size_t(y) * kGlyphAtlasEdge, row_bytes);
        } else {
            std::memset(row, 0, row_bytes);
        }
    }
    texture->Unlock();
    return true;
}

void ClearGlyphAtlasTexture(GlyphAtlas& atlas) {
    atlas.texture_filled = WriteAtlasTexture(atlas.texture, nullptr);
}

void ReleaseTexture(GlyphAtlas& atlas) {
    if (atlas.texture) atlas.texture->Release();
    atlas.texture = nullptr;
    atlas.texture_filled = false;
}

// A new texture for an atlas; false when it cannot be made.
bool MakeTexture(GlyphAtlas& atlas) {
    atlas.texture = CreateTexture(kGlyphAtlasEdge, kGlyphAtlasEdge);
    atlas.texture_filled = false;
    return atlas.texture != nullptr;
}

// Opens an atlas for a size and width class: a new empty cell grid and a cleared shadow copy,
// made when the atlas is first opened (a game uses only a few of them). False (the atlas
// untouched) when the cell table or the shadow copy cannot be had.
bool OpenGlyphAtlas(GlyphAtlas& atlas, int32_t size, uint32_t colour, uint8_t double_byte) {
    const int32_t cell_width = CellWidthOf(size, double_byte);
    const int32_t columns = kGlyphAtlasEdge / (cell_width + 1);
    const int32_t rows = kGlyphAtlasEdge / (size + 1);
    std::vector<GlyphCell> cells;
    try {
        cells.resize(size_t(columns) * size_t(rows));
        if (atlas.shadow.empty()) atlas.shadow.resize(kTexels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    atlas.cells.swap(cells);
    atlas.double_byte = double_byte;
    atlas.cell_width = cell_width;
    atlas.size = size;
    atlas.columns = columns;
    atlas.rows = rows;
    atlas.cell_count = columns * rows;
    std::fill(atlas.shadow.begin(), atlas.shadow.end(), 0u);
    atlas.reference_total = 0;
    atlas.colour = colour & 0xFFFFFFu;
    atlas.state = kGlyphAtlasReady;
    ClearGlyphAtlasTexture(atlas);
    return true;
}

// Where a new cell's coverage comes from: the rasteriser on a font, or a custom glyph's bitmap.
struct CellSource {
    platform::FontDC* dc = nullptr;
    const uint8_t* bitmap = nullptr;
    bool custom = false;
};

// Fills a cell with a character and gives it its first reference; false for a cell in use.
bool FillGlyphCell(GlyphAtlas& atlas, int32_t index, uint16_t code, uint32_t font_type,
                   const CellSource& source) {
    GlyphCell& cell = atlas.cells[index];
    if (cell.references > 0) return false;
    const int32_t w = atlas.cell_width, h = atlas.size;
    uint8_t* coverage = State().coverage.data();
    if (!source.custom) {  // RasterizeGlyphCell
        RasterizeGlyph(atlas.double_byte, h, w, code, coverage, source.dc);
    } else if (source.bitmap) {  // CopyCustomGlyphCell
        std::copy(source.bitmap, source.bitmap + size_t(w) * size_t(h), coverage);
    } else {
        // No bitmap: transparent white, an invisible character that still takes its place.
        std::fill(coverage, coverage + size_t(w) * size_t(h), uint8_t{0});
    }
    cell.references = 1;
    cell.code = code;
    cell.font_type = font_type;
    int32_t x0, y0;
    CellOrigin(atlas, index, &x0, &y0);
    const uint32_t colour = source.custom && !source.bitmap ? 0xFFFFFFu : atlas.colour;
    for (int32_t row = 0; row < h; ++row) {
        uint32_t* texel = &atlas.shadow[size_t(y0 + row) * kGlyphAtlasEdge + x0];
        const uint8_t* b = coverage + size_t(row) * w;
        for (int32_t column = 0; column < w; ++column) {
            texel[column] = uint32_t(b[column]) << 24 | colour;
        }
    }
    ++atlas.reference_total;
    atlas.state = kGlyphAtlasDirty;
    return true;
}

bool Matches(const GlyphAtlas& atlas, int32_t size, uint8_t double_byte) {
    return atlas.state != kGlyphAtlasFree && atlas.double_byte == double_byte && atlas.size == size;
}

// The atlas to open for a new size or class: the first free one, else the first no glyph
// uses; -1 when every atlas is in use.
int32_t AtlasToOpen() {
    auto& atlases = State().atlas;
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
        if (atlases[a].state == kGlyphAtlasFree) return a;
    }
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
        if (atlases[a].reference_total == 0) return a;
    }
    return -1;
}

GlyphAtlasTexture Acquire(int32_t size, uint32_t font_type, uint16_t code, GlyphCellPlace* place,
                          uint32_t colour, uint8_t double_byte, const CellSource& source) {
    Atlases& state = State();
    if (!state.up || !place || size < 1 || size > kGlyphAtlasMaxSize) return nullptr;
    double_byte = double_byte ? 1 : 0;
    // A hit anywhere is taken at once. Meanwhile a candidate is remembered: the first cell
    // never written wins; until one is seen, the first released cell.
    int32_t use_atlas = -1, use_cell = -1;
    bool never_written = false;
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
        GlyphAtlas& atlas = state.atlas[a];
        if (!Matches(atlas, size, double_byte)) continue;
        for (int32_t c = 0; c < atlas.cell_count; ++c) {
            GlyphCell& cell = atlas.cells[c];
            const bool written = cell.code != 0 || cell.references > 0;
            if (written && cell.code == code && cell.font_type == font_type) {
                ++cell.references;
                ++atlas.reference_total;
                PlaceOf(atlas, c, place);
                return &atlas.texture;
            }
            if (never_written || cell.references >= 1) continue;
            if (!written) {
                use_atlas = a, use_cell = c, never_written = true;
            } else if (use_atlas < 0) {
                use_atlas = a, use_cell = c;
            }
        }
    }
    if (use_atlas < 0) {
        use_atlas = AtlasToOpen();
        if (use_atlas < 0) return nullptr;
        if (!OpenGlyphAtlas(state.atlas[use_atlas], size, colour, double_byte)) return nullptr;
        use_cell = 0;
    }
    GlyphAtlas& atlas = state.atlas[use_atlas];
    if (!FillGlyphCell(atlas, use_cell, code, font_type, source)) return nullptr;
    PlaceOf(atlas, use_cell, place);
    return &atlas.texture;
}

}  // namespace

uint32_t InitGlyphAtlases() {
    Atlases& state = State();
    for (GlyphAtlas& atlas : state.atlas) {
        ReleaseTexture(atlas);
        atlas = GlyphAtlas{};
        MakeTexture(atlas);
    }
    state.up = true;
    return 1;
}

uint32_t FreeGlyphAtlases() {
    Atlases& state = State();
    for (GlyphAtlas& atlas : state.atlas) {
        ReleaseTexture(atlas);
        atlas = GlyphAtlas{};
    }
    state.up = false;
    return 1;
}

GlyphAtlasTexture AcquireGlyphCell(int32_t size, uint32_t font_type, uint16_t code,
                                   platform::FontDC* dc, GlyphCellPlace* place, uint32_t colour,
                                   uint8_t double_byte) {
    return Acquire(size, font_type, code, place, colour, double_byte, CellSource{dc, nullptr});
}

GlyphAtlasTexture AcquireCustomGlyphCell(int32_t size, uint32_t font_type, uint16_t code,
                                         const uint8_t* bitmap, GlyphCellPlace* place,
                                         uint32_t colour, uint8_t double_byte) {
    return Acquire(size, font_type, code, place, colour, double_byte,
                   CellSource{nullptr, bitmap, true});
}

void ReleaseGlyphCell(uint8_t double_byte, int32_t size, uint32_t font_type, uint16_t code) {
    Atlases& state = State();
    if (!state.up) return;
    double_byte = double_byte ? 1 : 0;
    for (GlyphAtlas& atlas : state.atlas) {
        if (atlas.reference_total == 0 || atlas.double_byte != double_byte || atlas.size != size) {
            continue;
        }
        for (GlyphCell& cell : atlas.cells) {
            if (cell.code == code && cell.font_type == font_type && cell.references != 0) {
                --cell.references;
                --atlas.reference_total;
                return;
            }
        }
    }
}

void UploadGlyphAtlas(int32_t index) {
    Atlases& state = State();
    if (!state.up || index < 0 || index >= kGlyphAtlasCount) return;
    GlyphAtlas& atlas = state.atlas[index];
    if (atlas.state != kGlyphAtlasDirty || atlas.shadow.empty()) return;
    // Without a texture (none could be made yet) the atlas waits for a restore to make one.
    if (!WriteAtlasTexture(atlas.texture, atlas.shadow.data())) return;
    atlas.texture_filled = true;
    atlas.state = kGlyphAtlasReady;
}

void ReleaseGlyphAtlases() {
    for (GlyphAtlas& atlas : State().atlas) ReleaseTexture(atlas);
}

bool IsGlyphAtlasLost() {
    for (const GlyphAtlas& atlas : State().atlas) {
        if (atlas.texture && atlas.texture->IsLost() != d3d::Result::Ok) return true;
    }
    return false;
}

bool RestoreGlyphAtlases() {
    Atlases& state = State();
    if (!state.up) return true;
    for (GlyphAtlas& atlas : state.atlas) {
        if (atlas.texture && atlas.texture->IsLost() != d3d::Result::Ok) {
            if (atlas.texture->Restore() == d3d::Result::Ok) {
                atlas.texture_filled = false;
            } else {
                ReleaseTexture(atlas);
            }
        }
        if (!atlas.texture && !MakeTexture(atlas)) return false;
        if (atlas.state != kGlyphAtlasFree) atlas.state = kGlyphAtlasDirty;
    }
    return true;
}

void RestoreGlyphAtlas(platform::d3d::Surface* texture) {
    Atlases& state = State();
    if (!state.up || !texture) return;
    for (GlyphAtlas& atlas : state.atlas) {
        if (atlas.texture != texture) continue;
        if (atlas.texture->Restore() == d3d::Result::Ok) {
            atlas.texture_filled = false;
        } else {
            ReleaseTexture(atlas);
            if (!MakeTexture(atlas)) return;
        }
        if (atlas.state != kGlyphAtlasFree) atlas.state = kGlyphAtlasDirty;
        return;
    }
}

bool AnyGlyphAtlasDirty() {
    for (const GlyphAtlas& atlas : State().atlas) {
        if (atlas.state == kGlyphAtlasDirty) return true;
    }
    return false;
}

const GlyphAtlas& GlyphAtlasAt(int32_t index) {
    return State().atlas[std::clamp(index, 0, kGlyphAtlasCount - 1)];
}

bool IsGlyphAtlasTextureDrawable(GlyphAtlasTexture texture) {
    for (const GlyphAtlas& atlas : State().atlas) {
        if (&atlas.texture == texture) return atlas.texture && atlas.texture_filled;
    }
    return false;
}

}  // namespace engine
