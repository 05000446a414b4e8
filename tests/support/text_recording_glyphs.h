// A glyph back end that keeps what the text engine asks of it, for exact tests of layout,
// markup and reveal; and a scope that starts the text engine on it with the fake fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "platform/font/fake_font_provider.h"
#include "text/text_box.h"
#include "text/text_engine.h"
#include "text/text_game_link.h"

namespace testsupport {

struct RecordedGlyph {
    uint16_t code = 0;
    engine::stColorInfo style{};
    bool own_dc = false;  // made with a context of its own (not the shared game font's)
    int32_t size = 0;
    uint32_t font_type = 0;
    uint32_t level = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t visible = 1;
    uint32_t alphas[4] = {255, 255, 255, 255};
    uint32_t face_colors[4] = {};
    bool deleted = false;        // marked for deletion
    bool freed = false;          // swept, or taken back in the frame it was made in
    bool new_this_frame = true;  // made since the last sweep
    int32_t alpha_calls = 0;
};

class RecordingGlyphBackend : public engine::GlyphBackend {
public:
    // Glyphs that may live at once; creation fails beyond it.
    size_t capacity = 1024;
    bool started = false;
    // Every glyph ever made, in order of creation.
    std::vector<std::unique_ptr<RecordedGlyph>> made;

    // The glyphs neither deleted nor freed, in order of creation.
    std::vector<RecordedGlyph*> Live() const;
    RecordedGlyph* Get(engine::GlyphHandle glyph) const;

    uint32_t Init() override;
    void Term() override;
    engine::GlyphHandle CreateGlyph(uint16_t code, const engine::stColorInfo* style,
                                    platform::FontDC* dc, int32_t size, uint32_t font_type,
                                    uint32_t level) override;
    void DeleteGlyph(engine::GlyphHandle glyph) override;
    void DiscardGlyph(engine::GlyphHandle glyph) override;
    void SetGlyphPos(engine::GlyphHandle glyph, int32_t x, int32_t y) override;
    void MoveGlyph(engine::GlyphHandle glyph, int32_t dx, int32_t dy) override;
    void SetGlyphColors(engine::GlyphHandle glyph, const uint32_t colors[4]) override;
    bool GetGlyphPos(engine::GlyphHandle glyph, int32_t* x, int32_t* y) override;
    void GetGlyphColors(engine::GlyphHandle glyph, uint32_t out[4]) override;
    void SetGlyphVisible(engine::GlyphHandle glyph, uint32_t visible) override;
    void SetGlyphAlpha(engine::GlyphHandle glyph, uint32_t a0, uint32_t a1, uint32_t a2,
                       uint32_t a3) override;
    uint16_t GetGlyphCode(engine::GlyphHandle glyph) override;
    uint32_t DrawGlyph(engine::GlyphHandle glyph) override;
    uint32_t DrawGlyphs(uint32_t level, uint8_t live_list) override;
    void SweepGlyphObjects() override;
    void RecordDrawnGlyphs(engine::FrameRecord* record) override;

private:
    RecordedGlyph* Usable(engine::GlyphHandle glyph) const;
};

// The text engine started on a recording back end (renderer 4) with the fake fonts, text speed
// 50 and game variables of the test's choosing; stopped and put back (with the text speed) at
// the end.
class ScopedTextEngine {
public:
    explicit ScopedTextEngine(uint32_t renderer = 4);
    ~ScopedTextEngine();

    RecordingGlyphBackend& glyphs() { return backend_; }
    platform::FakeFontProvider& fonts() { return *fonts_; }
    std::vector<int32_t> game_variables = std::vector<int32_t>(2000, 0);

private:
    platform::ScopedFakeFonts fonts_;
    RecordingGlyphBackend backend_;
    engine::GlyphBackend* previous_backend_;
    engine::GlyphBackend* previous_direct3d_;
    uint32_t previous_renderer_;
    uint32_t saved_text_speed_;
};

// A window canvas of the test's own (800 x 600 zero pixels) in place of the software
// renderer's, and the renderer number 4, for the lifetime of this object.
class ScopedWindowCanvas {
public:
    ScopedWindowCanvas();
    ~ScopedWindowCanvas();
    uint32_t Pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * 800 + x]; }
    std::vector<uint32_t> pixels = std::vector<uint32_t>(800 * 600, 0);

private:
    engine::DibCanvas canvas_{};
    engine::DibCanvas* previous_canvas_;
    uint32_t previous_renderer_;
};

// The description of a box of font type 1 whose glyphs, cells and lines are 24 pixels: `id` at
// (x, y), width x height, with the given flags and no ruby.
engine::TInfo Box24Info(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t flags = 0);

// A text n times over.
std::string Repeat(const std::string& text, int n);
// Shift-JIS bytes of a UTF-8 text (the test's own literals).
std::string Sjis(const std::string& utf8);
// Shift-JIS text of 340 full-width characters that fills a Box24Info box 480 x 408 (17 rows of
// 20 places) by the last-place rule alone, every row ending in 。; its second row begins with
// 」, which carries the end of the first row down and, row by row, leaves the text's end
// without room.
std::string FullBoxMessage();
// The engine code of one Shift-JIS character given in UTF-8 (lead byte in the low 8 bits).
uint16_t SjisCode(const std::string& utf8_character);

}  // namespace testsupport
