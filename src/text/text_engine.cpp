#include "text/text_engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/graphic_object.h"
#include "graphics/graphics_hooks.h"
#include "text/d3d_glyphs.h"
#include "text/font_data.h"
#include "text/glyph_atlases.h"
#include "text/soft_glyphs.h"
#include "text/text_box.h"
#include "text/text_reveal.h"

namespace engine {

uint32_t g_bTextEngineReady = 0;
platform::FontHandle g_hGameFont = 0;
platform::FontDC* g_hGameFontDC = nullptr;
int32_t g_nGameFontSize = 0;
uint32_t g_dwGameFontType = 0;

namespace {

GlyphBackend* g_direct3d_backend = &D3DGlyphBackend();
GlyphBackend* g_software_backend = &SoftGlyphBackend();

uint32_t RendererNumber() {
    return g_dwRenderer & ~RENDERER_FULL_SCREEN;
}

// The back end of the renderer in use, whether the engine runs or not.
GlyphBackend* RendererBackend() {
    switch (RendererNumber()) {
        case 1:
            return g_direct3d_backend;
        case 3:
        case 4:
            return g_software_backend;
        default:
            return nullptr;
    }
}

// The back end the glyph operations go to: none while the engine is stopped.
GlyphBackend* ActiveBackend() {
    return g_bTextEngineReady ? RendererBackend() : nullptr;
}

// Face names in Shift-JIS and their pitch and family bytes, by face number 1 to 4.
struct FaceEntry {
    const char* name;
    uint8_t pitch_and_family;
};
constexpr FaceEntry kFaces[4] = {
    {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 0x31},          // ＭＳ ゴシック
    {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", 0x32},  // ＭＳ Ｐゴシック
    {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 0x11},                          // ＭＳ 明朝
    {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", 0x12},                  // ＭＳ Ｐ明朝
};

// One row of a gray image (levels 0 to 64) as coverage: 0, 4 to 252, or 255 for full ink.
void GrayRowToCoverage(const uint8_t* gray, uint8_t* coverage, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t v = gray[i];
        coverage[i] = v >= 64 ? 255 : uint8_t(v * 4);
    }
}

// The frame's calls into text, set one by one so that the hooks of the other layers stay.
void InstallTextGraphicsHooks() {
    GraphicsHooks& hooks = Hooks();
    hooks.update_text_reveal = [] { UpdateTextReveal(); };
    hooks.draw_glyphs_soft = [](int pass, bool live_list) {
        DrawGlyphsSoft(static_cast<uint32_t>(pass), live_list ? 1 : 0);
    };
    hooks.sweep_glyph_objects = [] { SweepGlyphObjects(); };
    hooks.term_glyph_soft = [] { TermGlyphSoft(); };
    hooks.term_glyph_d3d = [] {
        if (g_direct3d_backend) g_direct3d_backend->Term();
    };
    hooks.draw_glyphs_d3d = [](int pass, bool live_list) {
        if (g_direct3d_backend) g_direct3d_backend->DrawGlyphs(uint32_t(pass), live_list ? 1 : 0);
    };
    // The atlases' textures go and come back with the display device.
    hooks.release_glyph_atlases = [] { ReleaseGlyphAtlases(); };
    hooks.restore_glyph_atlases = [] { return RestoreGlyphAtlases(); };
    hooks.is_glyph_atlas_lost = [] { return IsGlyphAtlasLost(); };
    // Still frames: a reveal under way steps in every frame, even when its last step changed
    // no glyph (glyphs waiting for their start); an atlas left dirty is uploaded by the next
    // glyph pass, and glyphs a pass left out for want of their atlas are drawn by the next
    // frame. The glyphs themselves are compared through the record.
    hooks.text_moving = [] {
        return IsTextRevealStepping() || AnyGlyphAtlasDirty() || D3DGlyphsLeftOut();
    };
    hooks.record_glyphs = [](FrameRecord* record) {
        if (GlyphBackend* backend = RendererBackend()) backend->RecordDrawnGlyphs(record);
    };
}

}  // namespace

void SetGlyphBackend(GlyphBackendKind kind, GlyphBackend* backend) {
    (kind == GlyphBackendKind::kDirect3D ? g_direct3d_backend : g_software_backend) = backend;
}

GlyphBackend* GetGlyphBackend(GlyphBackendKind kind) {
    return kind == GlyphBackendKind::kDirect3D ? g_direct3d_backend : g_software_backend;
}

uint32_t InitTextEngine() {
    if (g_bTextEngineReady) TermTextEngine();
    InstallTextGraphicsHooks();
    ResetTextBoxTable();
    if (RendererNumber() > 4) return 0;
    if (GlyphBackend* backend = RendererBackend()) backend->Init();
    LoadFontDataFiles();
    g_bTextEngineReady = 1;
    return 1;
}

void TermTextEngine() {
    if (GlyphBackend* backend = RendererBackend()) backend->Term();
    DeleteAllTextBoxes();
    FreeGameFont();
    ResetTextBoxTable();
    FreeFontDataFiles();
    g_bTextEngineReady = 0;
}

platform::FontHandle CreateGameFont(uint32_t font_type, int32_t height) {
    const uint32_t face = font_type & 0xFFFF;
    if (face < 1 || face > 4) return 0;
    platform::LogFont font;
    font.lfHeight = height;
    font.lfWeight = (font_type & kFontTypeBold) ? 700 : 400;
    font.lfItalic = (font_type & kFontTypeItalic) ? 1 : 0;
    font.lfCharSet = platform::kShiftJisCharSet;
    font.lfOutPrecision = 1;   // string precision
    font.lfClipPrecision = 2;  // stroke precision
    font.lfQuality = 3;        // not antialiased (the gray images are 65-level all the same)
    font.lfPitchAndFamily = kFaces[face - 1].pitch_and_family;
    std::strncpy(font.lfFaceName, kFaces[face - 1].name, sizeof(font.lfFaceName) - 1);
    return platform::CreateFontIndirect(font);
}

uint32_t SelectGameFont(uint32_t font_type, int32_t height) {
    if (g_hGameFont) platform::DeleteFont(g_hGameFont);
    g_hGameFont = CreateGameFont(font_type, height);
    if (!g_hGameFont) {
        g_nGameFontSize = 0;
        g_dwGameFontType = 0;
        return 0;
    }
    if (!g_hGameFontDC) g_hGameFontDC = platform::CreateMemoryDC();
    if (!g_hGameFontDC) {
        platform::DeleteFont(g_hGameFont);
        g_hGameFont = 0;
        g_nGameFontSize = 0;
        g_dwGameFontType = 0;
        return 0;
    }
    platform::SelectFont(g_hGameFontDC, g_hGameFont);
    g_nGameFontSize = height;
    g_dwGameFontType = font_type;
    return 1;
}

uint32_t FreeGameFont() {
    if (g_hGameFont) platform::DeleteFont(g_hGameFont);
    g_hGameFont = 0;
    platform::DeleteMemoryDC(g_hGameFontDC);
    g_hGameFontDC = nullptr;
    g_nGameFontSize = 0;
    g_dwGameFontType = 0;
    return 1;
}

void RasterizeGlyph(uint8_t double_byte, int32_t height, int32_t width, uint16_t code, uint8_t* out,
                    platform::FontDC* dc) {
    if (height < 1 || width < 1 || out == nullptr) return;
    std::memset(out, 0, size_t(height) * size_t(width));
    const uint32_t character =
        double_byte ? uint32_t((code & 0xFF) << 8) | (code >> 8) : code & 0xFFu;
    platform::GlyphMetrics metrics;
    const int32_t size = platform::GetGlyphGray8(dc, character, &metrics, 0, nullptr);
    if (size <= 0) return;
    std::vector<uint8_t> gray(size);
    if (platform::GetGlyphGray8(dc, character, &metrics, uint32_t(size), gray.data()) <= 0) return;
    platform::TextMetrics text;
    if (!platform::GetTextMetrics(dc, &text)) return;

    // Place the inked box in the cell; a box that does not fit is moved up or left, and what
    // still sticks out is cut from its last rows or columns.
    const int64_t source_rows = metrics.gmBlackBoxY;
    const int64_t source_columns = metrics.gmBlackBoxX;
    int64_t top = int64_t(text.tmAscent) - metrics.gmptGlyphOriginY;
    int64_t rows = std::min<int64_t>(source_rows, height);
    if (top + rows > height) top = height - rows;
    if (top < 0) {
        rows += top;
        top = 0;
    }
    int64_t left = metrics.gmptGlyphOriginX;
    int64_t columns = std::min<int64_t>(source_columns, width);
    if (left + columns > width) left = width - columns;
    if (left < 0) {
        columns += left;
        left = 0;
    }
    const uint32_t source_pitch = platform::GrayRowBytes(metrics.gmBlackBoxX);
    for (int64_t row = 0; row < rows; ++row) {
        GrayRowToCoverage(gray.data() + row * source_pitch, out + (top + row) * width + left,
                          columns);
    }
}

GlyphHandle CreateGlyph(uint16_t code, const stColorInfo* style, platform::FontDC* dc, int32_t size,
                        uint32_t font_type, uint32_t level) {
    GlyphBackend* backend = ActiveBackend();
    return backend ? backend->CreateGlyph(code, style, dc, size, font_type, level) : nullptr;
}

GlyphHandle CreateGameFontGlyph(uint16_t code, const stColorInfo* style, uint32_t level) {
    return CreateGlyph(code, style, nullptr, 0, 1, level);
}

void DeleteGlyph(GlyphHandle glyph) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph) backend->DeleteGlyph(glyph);
}

void DiscardGlyph(GlyphHandle glyph) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph) backend->DiscardGlyph(glyph);
}

void SetGlyphPos(GlyphHandle glyph, int32_t x, int32_t y) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph) backend->SetGlyphPos(glyph, x, y);
}

void MoveGlyph(GlyphHandle glyph, int32_t dx, int32_t dy) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph) backend->MoveGlyph(glyph, dx, dy);
}

void SetGlyphColors(GlyphHandle glyph, const uint32_t colors[4]) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph && colors) backend->SetGlyphColors(glyph, colors);
}

void SetGlyphColorsEach(GlyphHandle glyph, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    const uint32_t colors[4] = {c0, c1, c2, c3};
    SetGlyphColors(glyph, colors);
}

void GetGlyphPos(GlyphHandle glyph, int32_t* x, int32_t* y) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph) backend->GetGlyphPos(glyph, x, y);
}

void GetGlyphColors(GlyphHandle glyph, uint32_t out[4]) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph && out) backend->GetGlyphColors(glyph, out);
}

void SetGlyphVisible(GlyphHandle glyph, uint32_t visible) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph) backend->SetGlyphVisible(glyph, visible);
}

void SetGlyphAlpha(GlyphHandle glyph, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
    GlyphBackend* backend = ActiveBackend();
    if (backend && glyph) backend->SetGlyphAlpha(glyph, a0, a1, a2, a3);
}

uint16_t GetGlyphCode(GlyphHandle glyph) {
    GlyphBackend* backend = ActiveBackend();
    return backend && glyph ? backend->GetGlyphCode(glyph) : 0;
}

uint32_t GetGlyphCellWidth(GlyphHandle glyph) {
    if (!ActiveBackend() || !glyph) return 0;
    return IsDoubleByteCode(GetGlyphCode(glyph)) ? 2 : 1;
}

uint32_t DrawGlyph(GlyphHandle glyph) {
    GlyphBackend* backend = ActiveBackend();
    return backend && glyph ? backend->DrawGlyph(glyph) : 0;
}

uint32_t DrawGlyphs(uint32_t level, uint8_t live_list) {
    GlyphBackend* backend = ActiveBackend();
    return backend ? backend->DrawGlyphs(level, live_list) : 0;
}

void SweepGlyphObjects() {
    if (GlyphBackend* backend = ActiveBackend()) backend->SweepGlyphObjects();
}

}  // namespace engine
