#include "text/d3d_glyphs.h"

#include <algorithm>
#include <array>

#include "common/player_settings.h"
#include "graphics/d3d_draw.h"
#include "graphics/d3d_renderer.h"
#include "graphics/d3d_states.h"
#include "graphics/graphic_object.h"
#include "text/font_data.h"

namespace engine {
namespace {

namespace d3d = platform::d3d;

// Graphics option: each glyph one quad in its atlas's colour, no outline and no shadow.
constexpr uint32_t kGraphicsOptionSinglePassGlyphs = 1u << 4;
// Glyph sizes the back end takes at all; the atlases take 1 to 255 of them.
constexpr int32_t kLargestGlyphSize = 256;
constexpr float kHalfPixel = 0.5f;

// Two triangles of a quad whose corners are top-left, top-right, bottom-left, bottom-right.
constexpr std::array<uint16_t, 6> kQuadIndices = {0, 1, 2, 2, 1, 3};

// The quad's list at each of the four edge copies' first vertices.
constexpr std::array<uint16_t, 24> EdgeIndices() {
    std::array<uint16_t, 24> indices{};
    for (size_t copy = 0; copy < 4; ++copy) {
        for (size_t i = 0; i < 6; ++i) indices[copy * 6 + i] = uint16_t(kQuadIndices[i] + 4 * copy);
    }
    return indices;
}
constexpr std::array<uint16_t, 24> kEdgeIndices = EdgeIndices();
// The face drawn twice over itself in one call.
constexpr std::array<uint16_t, 12> kFaceIndices = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3};

using D3DGlyphTable = GlyphTable<GlyphObject, kGlyphObjectSlots>;

D3DGlyphTable& Table() {
    static D3DGlyphTable table;
    return table;
}

// The pass's own vertices: the face, the shadow and the four edge copies. Static, so that
// drawing allocates nothing.
struct PassVertices {
    d3d::TLVertex face[4];
    d3d::TLVertex shadow[4];
    d3d::TLVertex edges[16];
};
PassVertices g_pass;

// The table's own object for a handle, or null for anything else.
GlyphObject* Own(GlyphHandle glyph) {
    return Table().Own(glyph);
}

uint32_t CornerAlpha(const GlyphObject& glyph, int corner) {
    return (glyph.corner_alphas >> (24 - 8 * corner)) & 0xFFu;
}

// The glyph's quad in the order top-left, top-right, bottom-left, bottom-right, half a pixel up
// and left so that texel centres fall on pixel centres, each corner in its colour and alpha.
void BuildQuad(const GlyphObject& glyph, const uint32_t colours[4], d3d::TLVertex out[4]) {
    const float left = float(glyph.rect.left) - kHalfPixel;
    const float right = float(glyph.rect.right) - kHalfPixel;
    const float top = float(glyph.rect.top) - kHalfPixel;
    const float bottom = float(glyph.rect.bottom) - kHalfPixel;
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        const uint32_t colour = CornerAlpha(glyph, i) << 24 | (colours[i] & 0xFFFFFFu);
        out[i] = d3d::TLVertex{xs[i], ys[i], 0.0f, 1.0f, colour, 0, glyph.uv[i], glyph.uv[4 + i]};
    }
}

void DrawList(const d3d::TLVertex* vertices, uint32_t vertex_count, const uint16_t* indices,
              uint32_t index_count) {
    g_pD3DDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleList, d3d::kFvfTLVertex,
                                       vertices, vertex_count, indices, index_count, 0);
}

// The outline: the shadow when the style asks for it, then four copies of the quad shifted by
// 5 % of the size towards each corner, in the edge colours.
void DrawGlyphEdgeD3D(const GlyphObject& glyph) {
    const float d = float(glyph.size) * 5.0f / 100.0f;
    d3d::TLVertex base[4];
    BuildQuad(glyph, glyph.style.dwEdgeColor, base);
    const float shifts[4][2] = {{-d, -d}, {d, -d}, {-d, d}, {d, d}};
    for (int copy = 0; copy < 4; ++copy) {
        for (int i = 0; i < 4; ++i) {
            d3d::TLVertex& v = g_pass.edges[copy * 4 + i];
            v = base[i];
            v.x += shifts[copy][0];
            v.y += shifts[copy][1];
        }
    }
    SetD3DTexture(*glyph.atlas);
    if (glyph.style.bShadow) {
        // The shadow takes the top-left alpha at every corner.
        const uint32_t alpha = CornerAlpha(glyph, 0) << 24;
        for (int i = 0; i < 4; ++i) {
            d3d::TLVertex& v = g_pass.shadow[i];
            v = base[i];
            v.x += glyph.style.fShadowX;
            v.y += glyph.style.fShadowY;
            v.diffuse = alpha | (glyph.style.dwShadowColor[i] & 0xFFFFFFu);
        }
        DrawList(g_pass.shadow, 4, kQuadIndices.data(), uint32_t(kQuadIndices.size()));
    }
    DrawList(g_pass.edges, 16, kEdgeIndices.data(), uint32_t(kEdgeIndices.size()));
}

void DrawFace(const GlyphObject& glyph) {
    BuildQuad(glyph, glyph.style.dwFaceColor, g_pass.face);
    SetD3DTexture(*glyph.atlas);
    DrawList(g_pass.face, 4, kFaceIndices.data(), uint32_t(kFaceIndices.size()));
}

// One quad on the renderer's shared vertices, white at each corner's alpha: with blend value 0
// the texels' colour (that of the glyph that opened the atlas) shows.
void DrawGlyphPlainD3D(const GlyphObject& glyph) {
    const uint32_t white[4] = {0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu};
    d3d::TLVertex quad[4];
    BuildQuad(glyph, white, quad);
    for (int i = 0; i < 4; ++i) {
        d3d::TLVertex& v = g_TLVertices[i];
        v.x = quad[i].x;
        v.y = quad[i].y;
        v.diffuse = quad[i].diffuse;
        v.u = quad[i].u;
        v.v = quad[i].v;
    }
    SetD3DTexture(*glyph.atlas);
    g_pD3DDevice->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleStrip, d3d::kFvfTLVertex,
                                       g_TLVertices, 4, g_awStripIndices, 4, 0);
}

bool WouldTakePart(const GlyphObject* glyph, uint32_t level, uint32_t excluded) {
    return glyph && !(glyph->flags & excluded) && glyph->visible && glyph->corner_alphas != 0 &&
           glyph->level == level;
}

bool TakesPart(const GlyphObject* glyph, uint32_t level, uint32_t excluded) {
    return WouldTakePart(glyph, level, excluded) && IsGlyphAtlasTextureDrawable(glyph->atlas);
}

// Whether a glyph pass of the last frame left glyphs out because their atlas was not uploaded
// yet: the frame lacks them even when the atlas is ready by its end.
bool g_glyphs_left_out = false;

void FreeGlyphObjectD3D(GlyphObject* glyph) {
    if (glyph->atlas) {
        ReleaseGlyphCell((glyph->code & 0xFF00) != 0 ? 1 : 0, glyph->cell_size, glyph->font_type,
                         glyph->code);
    }
    delete glyph;
}

// The shared game font, made at type 1 and size 28 when there is none yet.
void UseSharedFont() {
    if (!g_hGameFont) SelectGameFont(1, 28);
}

GlyphObject* NewRecord(uint16_t code, const stColorInfo* style, int32_t size, uint32_t font_type,
                       uint32_t level) {
    auto* glyph = new GlyphObject;
    glyph->width = code > 255 ? size : (size + 1) / 2;
    glyph->size = size;
    if (style) glyph->style = *style;
    glyph->code = code;
    glyph->level = level;
    glyph->font_type = font_type;
    return glyph;
}

// Keeps a glyph whose cell was found, in the slot given; frees it when there was none.
GlyphObject* Finish(GlyphObject* glyph, GlyphAtlasTexture atlas, const GlyphCellPlace& place,
                    int32_t cell_size, GlyphObject** slot) {
    if (!atlas) {
        delete glyph;
        return nullptr;
    }
    glyph->atlas = atlas;
    glyph->rect = place.rect;
    std::copy(place.uv, place.uv + 8, glyph->uv);
    glyph->cell_size = cell_size;
    glyph->flags = kGlyphNewThisFrame;
    *slot = glyph;
    return glyph;
}

// A glyph from the custom glyph files: its cell takes the file's size when the file has the
// character, and is left blank (but takes its place) when it does not.
GlyphObject* CreateCustomGlyphD3D(uint16_t code, const stColorInfo* style, int32_t size,
                                  uint32_t font_type, uint32_t level, GlyphObject** slot) {
    if (size < 1 || size > kLargestGlyphSize) return nullptr;
    GlyphObject* glyph = NewRecord(code, style, size, font_type, level);
    int32_t pixel = size;
    const uint8_t* bitmap = FindCustomGlyph(font_type, code, &pixel, nullptr, nullptr);
    const int32_t cell_size = bitmap ? pixel : size;
    GlyphCellPlace place;
    GlyphAtlasTexture atlas = AcquireCustomGlyphCell(cell_size, font_type, code, bitmap, &place,
                                                     glyph->style.dwFaceColor[0], code > 255);
    return Finish(glyph, atlas, place, cell_size, slot);
}

class D3DBackend : public GlyphTableBackend<D3DBackend, GlyphObject> {
public:
    static D3DGlyphTable& Slots() { return Table(); }
    static uint32_t* FaceColors(GlyphObject& glyph) { return glyph.style.dwFaceColor; }
    static void FreeGlyph(GlyphObject* glyph) { FreeGlyphObjectD3D(glyph); }
    static void RecordGlyph(const GlyphObject& glyph, FrameRecord* r) {
        const stColorInfo& style = glyph.style;
        for (uint32_t v : {glyph.visible, glyph.level, uint32_t(glyph.code), glyph.font_type,
                           glyph.corner_alphas, uint32_t(style.bShadow)}) {
            r->Add(v);
        }
        for (int32_t v : {glyph.rect.left, glyph.rect.top, glyph.rect.right, glyph.rect.bottom,
                          glyph.width, glyph.size, glyph.cell_size}) {
            r->Add(v);
        }
        r->AddArray(style.dwFaceColor, 4);
        r->AddArray(style.dwEdgeColor, 4);
        r->AddArray(style.dwShadowColor, 4);
        r->Add(style.fShadowX);
        r->Add(style.fShadowY);
        r->Add(glyph.atlas);
        r->Add(IsGlyphAtlasTextureDrawable(glyph.atlas));
        r->AddArray(glyph.uv, 8);
    }

    uint32_t Init() override {
        if (Table().started) Term();
        Table().slots.fill(nullptr);
        InitGlyphAtlases();
        Table().started = true;
        return 1;
    }

    void Term() override {
        FreeAllGlyphs();
        FreeGameFont();
        FreeGlyphAtlases();
        Table().started = false;
    }

    GlyphHandle CreateGlyph(uint16_t code, const stColorInfo* style, platform::FontDC* dc,
                            int32_t size, uint32_t font_type, uint32_t level) override {
        D3DGlyphTable& table = Table();
        if (!table.started || size > kLargestGlyphSize) return nullptr;
        auto slot = std::find(table.slots.begin(), table.slots.end(), nullptr);
        if (slot == table.slots.end()) return nullptr;
        if (IsCustomGlyph(font_type, code)) {
            if (size == 0) {
                UseSharedFont();
                size = g_nGameFontSize;
            }
            return CreateCustomGlyphD3D(code, style, size, font_type, level, &*slot);
        }
        if (!dc) {
            UseSharedFont();
            dc = g_hGameFontDC;
            size = g_nGameFontSize;
        }
        // The atlases refuse sizes outside 1..255: a size of 256 would have no row of cells.
        if (size < 1 || size > kGlyphAtlasMaxSize) return nullptr;
        GlyphObject* glyph = NewRecord(code, style, size, font_type, level);
        GlyphCellPlace place;
        GlyphAtlasTexture atlas = AcquireGlyphCell(size, font_type, code, dc, &place,
                                                   glyph->style.dwFaceColor[0], code > 255);
        return Finish(glyph, atlas, place, size, &*slot);
    }

    void SetGlyphPos(GlyphHandle handle, int32_t x, int32_t y) override {
        GlyphObject* glyph = Own(handle);
        if (!glyph) return;
        glyph->rect = RECT{x, y, x + glyph->width, y + glyph->size};
    }

    void MoveGlyph(GlyphHandle handle, int32_t dx, int32_t dy) override {
        GlyphObject* glyph = Own(handle);
        if (!glyph) return;
        glyph->rect = RECT{glyph->rect.left + dx, glyph->rect.top + dy, glyph->rect.right + dx,
                           glyph->rect.bottom + dy};
    }

    uint32_t DrawGlyph(GlyphHandle glyph) override { return DrawGlyphFaceD3D(glyph); }

    uint32_t DrawGlyphs(uint32_t level, uint8_t live_list) override {
        return DrawGlyphsD3D(level, live_list);
    }
};

}  // namespace

GlyphBackend& D3DGlyphBackend() {
    static D3DBackend backend;
    return backend;
}

uint32_t InitGlyphD3D() {
    return D3DGlyphBackend().Init();
}

void TermGlyphD3D() {
    D3DGlyphBackend().Term();
}

void SweepGlyphObjectsD3D() {
    D3DGlyphBackend().SweepGlyphObjects();
}

bool D3DGlyphsLeftOut() {
    return g_glyphs_left_out;
}

uint32_t DrawGlyphsD3D(uint32_t level, uint8_t live_list) {
    D3DGlyphTable& table = Table();
    if (!table.started) return 0;
    // An atlas that could not be uploaded stays dirty and is tried again in the next pass;
    // its glyphs are left out of this one.
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
        if (GlyphAtlasAt(a).state == kGlyphAtlasDirty) UploadGlyphAtlas(a);
    }
    const uint32_t excluded = live_list ? kGlyphDeleted : kGlyphNewThisFrame;
    if (level == 0) g_glyphs_left_out = false;  // the first pass of a frame
    for (const GlyphObject* glyph : table.slots) {
        if (WouldTakePart(glyph, level, excluded) && !TakesPart(glyph, level, excluded)) {
            g_glyphs_left_out = true;
        }
    }
    if (!g_pD3DDevice) return 1;
    if (g_dwGraphicsOptions & kGraphicsOptionSinglePassGlyphs) {
        SetD3DBlendMode(0);
        for (const GlyphObject* glyph : table.slots) {
            if (TakesPart(glyph, level, excluded)) DrawGlyphPlainD3D(*glyph);
        }
        return 1;
    }
    // Every outline and shadow of the level lies under every face.
    SetD3DBlendMode(20);
    for (const GlyphObject* glyph : table.slots) {
        if (TakesPart(glyph, level, excluded)) DrawGlyphEdgeD3D(*glyph);
    }
    for (const GlyphObject* glyph : table.slots) {
        if (TakesPart(glyph, level, excluded)) DrawFace(*glyph);
    }
    return 1;
}

uint32_t DrawGlyphFaceD3D(GlyphHandle handle) {
    GlyphObject* glyph = Own(handle);
    if (!glyph) return 0;
    if (g_pD3DDevice && IsGlyphAtlasTextureDrawable(glyph->atlas)) DrawFace(*glyph);
    return 1;
}

const GlyphObject* GlyphObjectAt(uint32_t slot) {
    return slot < kGlyphObjectSlots ? Table().slots[slot] : nullptr;
}

}  // namespace engine
