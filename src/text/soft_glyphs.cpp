/*
 * Software glyph back end: each glyph is a heap object kept in a fixed table of slots, rasterized
 * once into a square coverage bitmap and clipped against the 800 x 600 window canvas whenever it
 * is placed. Drawing blends only that clipped part into the canvas pixels, either one glyph at a
 * time or in a pass over every slot of one level. CreateGlyph returns null until Init has started
 * the table; Term frees every glyph and the game font and stops it again.
 */
#include "text/soft_glyphs.h"

#include <algorithm>
#include <array>

#include "graphics/graphic_object.h"
#include "graphics/soft_renderer.h"

namespace engine {

namespace {

// Fixed canvas size: Clip tests against it and BlendOne uses the width as the canvas row stride.
constexpr int32_t kCanvasWidth = 800;
constexpr int32_t kCanvasHeight = 600;

using SoftGlyphTable = GlyphTable<SoftGlyphObject, kSoftGlyphSlots>;

// The window canvas's 800 x 600 pixels, or null while there is none.
uint32_t* CanvasPixels() {
    return g_pWindowCanvas ? g_pWindowCanvas->pixels : nullptr;
}

SoftGlyphTable& Table() {
    static SoftGlyphTable table;
    return table;
}

// The table's own object for a handle, or null for anything else.
SoftGlyphObject* Own(GlyphHandle glyph) {
    return Table().Own(glyph);
}

void Clip(SoftGlyphObject* glyph) {
    const RECT screen = {0, 0, kCanvasWidth, kCanvasHeight};
    RECT part;
    // The visible part is kept in bitmap coordinates; e.g. a 16-pixel glyph at x = 790 has rect
    // 790..806, the intersection is 790..800, so visible_part becomes {0, 0, 10, 16}.
    if (GetRectIntersection(glyph->rect, screen, &part)) {
        glyph->visible_part = {part.left - glyph->rect.left, part.top - glyph->rect.top,
                               part.right - glyph->rect.left, part.bottom - glyph->rect.top};
    } else {
        glyph->visible_part = {0, 0, 0, 0};
    }
}

void PlaceAt(SoftGlyphObject* glyph, int32_t x, int32_t y) {
    // Every placement re-clips, so BlendOne only ever touches pixels on the canvas.
    glyph->rect = {x, y, x + glyph->side, y + glyph->side};
    Clip(glyph);
}

// M[x][y] of the software renderer's multiply table, (x * y) >> 8: a product and a shift give
// the table's entry exactly, without the table having to exist.
inline uint32_t Mul(uint32_t x, uint32_t y) {
    // Because keep + a is 255 in BlendOne, each channel's sum of two products stays below 256 and
    // never spills into the next channel.
    return (x * y) >> 8;
}

class SoftBackend : public GlyphTableBackend<SoftBackend, SoftGlyphObject> {
public:
    static SoftGlyphTable& Slots() { return Table(); }
    static uint32_t* FaceColors(SoftGlyphObject& glyph) { return glyph.face_colors; }
    static void FreeGlyph(SoftGlyphObject* glyph) { delete glyph; }
    static void RecordGlyph(const SoftGlyphObject& glyph, FrameRecord* r) {
        // Feeds the frame record visible, level, code, alphas, both rects, side, size, colours and
        // the bitmap address in a fixed order.
        for (uint32_t v : {glyph.visible, glyph.level, uint32_t(glyph.code), glyph.corner_alphas}) {
            r->Add(v);
        }
        for (const RECT& rect : {glyph.rect, glyph.visible_part}) {
            for (int32_t v : {rect.left, rect.top, rect.right, rect.bottom}) r->Add(v);
        }
        r->Add(glyph.side);
        r->Add(glyph.size);
        r->AddArray(glyph.face_colors, 4);
        r->Add(glyph.bitmap.data());  // made with the glyph, never changed
    }

    uint32_t Init() override {
        // Init on a started table runs Term first, so it also frees the game font.
        if (Table().started) Term();
        FreeAllGlyphs();
        Table().started = true;
        return 1;
    }

    void Term() override {
        FreeAllGlyphs();
        FreeGameFont();
        Table().started = false;
    }

    GlyphHandle CreateGlyph(uint16_t code, const stColorInfo* style, platform::FontDC* dc,
                            int32_t size, uint32_t /*font_type*/, uint32_t level) override {
        SoftGlyphTable& table = Table();
        if (!table.started) return nullptr;
        if (!dc) {
            // Without a context the game font is used, selecting it at (1, 28) if none exists yet,
            // and its size replaces the requested one.
            if (!g_hGameFont) SelectGameFont(1, 28);
            dc = g_hGameFontDC;
            size = g_nGameFontSize;
        }
        const int32_t side = SoftGlyphSide(size);
        // A size outside 1..256 yields side 0, and nothing is allocated.
        if (side == 0) return nullptr;
        // A full table returns null before any allocation.
        auto free_slot = std::find(table.slots.begin(), table.slots.end(), nullptr);
        if (free_slot == table.slots.end()) return nullptr;
        auto* glyph = new SoftGlyphObject;
        glyph->size = size;
        glyph->side = side;
        if (style) std::copy(style->dwFaceColor, style->dwFaceColor + 4, glyph->face_colors);
        glyph->code = code;
        glyph->bitmap.assign(size_t(side) * size_t(side), 0);
        glyph->level = level;
        glyph->rect = {0, 0, side, side};
        // The first argument is 1 for codes above 255, otherwise 0.
        RasterizeGlyph(code > 255 ? 1 : 0, size, side, code, glyph->bitmap.data(), dc);
        Clip(glyph);
        // Marked new this frame, so a DrawGlyphsSoft pass with live_list 0 skips it.
        glyph->flags = kGlyphNewThisFrame;
        *free_slot = glyph;
        return glyph;
    }

    void SetGlyphPos(GlyphHandle handle, int32_t x, int32_t y) override {
        if (SoftGlyphObject* glyph = Own(handle)) PlaceAt(glyph, x, y);
    }

    void MoveGlyph(GlyphHandle handle, int32_t dx, int32_t dy) override {
        if (SoftGlyphObject* glyph = Own(handle)) {
            PlaceAt(glyph, glyph->rect.left + dx, glyph->rect.top + dy);
        }
    }

    uint32_t DrawGlyph(GlyphHandle glyph) override { return BlendGlyphSoft(glyph); }

    uint32_t DrawGlyphs(uint32_t level, uint8_t live_list) override {
        return DrawGlyphsSoft(level, live_list);
    }
};

}  // namespace

GlyphBackend& SoftGlyphBackend() {
    static SoftBackend backend;
    return backend;
}

uint32_t InitGlyphSoft() {
    return SoftGlyphBackend().Init();
}

void TermGlyphSoft() {
    SoftGlyphBackend().Term();
}

void SweepGlyphObjectsSoft() {
    SoftGlyphBackend().SweepGlyphObjects();
}

int32_t SoftGlyphSide(int32_t size) {
    // Doubles from 4 until the side reaches the size: size 20 goes 4, 8, 16, 32 and gives 32; size
    // 3 gives 4.
    if (size < 1 || size > 256) return 0;
    int32_t side = 4;
    while (side < size) side *= 2;
    return side;
}

const SoftGlyphObject* SoftGlyphAt(uint32_t slot) {
    return slot < kSoftGlyphSlots ? Table().slots[slot] : nullptr;
}

namespace {

uint32_t BlendOne(const SoftGlyphObject* glyph, uint32_t* canvas) {
    const RECT& part = glyph->visible_part;
    const int32_t w = part.right - part.left;
    const int32_t h = part.bottom - part.top;
    // A glyph with nothing on screen counts as drawn.
    if (w <= 0 || h <= 0) return 1;
    uint32_t* dst_row =
        canvas + size_t(glyph->rect.top + part.top) * kCanvasWidth + (glyph->rect.left + part.left);
    const uint8_t* src_row = glyph->bitmap.data() + size_t(part.top) * glyph->side + part.left;
    const uint32_t color = glyph->face_colors[0];
    const uint32_t r = (color >> 16) & 0xFF;
    const uint32_t g = (color >> 8) & 0xFF;
    const uint32_t b = color & 0xFF;
    // Only the top byte, the top-left corner's alpha, is used.
    const uint32_t alpha = glyph->corner_alphas >> 24;
    for (int32_t row = 0; row < h; ++row, dst_row += kCanvasWidth, src_row += glyph->side) {
        for (int32_t column = 0; column < w; ++column) {
            // E.g. coverage 128 at alpha 255 gives a = 128 and keep = 127; a destination channel
            // of 200 under a colour channel of 0 becomes Mul(127, 200) = 99.
            const uint32_t a = src_row[column] * alpha / 255;
            if (a == 0) continue;
            const uint32_t d = dst_row[column];
            const uint32_t keep = 255 - a;
            // The written alpha byte is a itself, not a mix with the destination's.
            dst_row[column] = a << 24 | (Mul(keep, (d >> 16) & 0xFF) + Mul(a, r)) << 16 |
                              (Mul(keep, (d >> 8) & 0xFF) + Mul(a, g)) << 8 |
                              (Mul(keep, d & 0xFF) + Mul(a, b));
        }
    }
    return 1;
}

}  // namespace

uint32_t BlendGlyphSoft(GlyphHandle handle) {
    SoftGlyphObject* glyph = Own(handle);
    uint32_t* canvas = CanvasPixels();
    // 0 for a handle the table does not own or while there is no canvas.
    if (!glyph || !canvas) return 0;
    return BlendOne(glyph, canvas);
}

uint32_t DrawGlyphsSoft(uint32_t level, uint8_t live_list) {
    SoftGlyphTable& table = Table();
    if (!table.started) return 1;
    // A live pass skips deleted glyphs; the other skips glyphs made this frame. Hidden, fully
    // transparent or other-level glyphs are skipped in both.
    const uint32_t excluded = live_list ? kGlyphDeleted : kGlyphNewThisFrame;
    uint32_t* canvas = CanvasPixels();
    for (SoftGlyphObject* glyph : table.slots) {
        if (!glyph || (glyph->flags & excluded) || !glyph->visible || glyph->corner_alphas == 0 ||
            glyph->level != level) {
            continue;
        }
        // Without a canvas nothing is drawn, yet the pass still returns 1.
        if (canvas) BlendOne(glyph, canvas);
    }
    return 1;
}

}  // namespace engine
