/*
 * Records what the text engine asks of its glyph back end, each handle being the address of a
 * RecordedGlyph owned by `made`, and provides scopes that install this back end, a window canvas
 * and fixed text settings and restore the earlier ones. A deleted glyph stays usable until
 * SweepGlyphObjects frees it, unless it is discarded in the frame it was made; once it is freed,
 * or after Term, every call on it is ignored. The helpers build Shift-JIS test text and
 * descriptions of 24-pixel boxes.
 */
#include "support/text_recording_glyphs.h"

#include <algorithm>
#include <cstdlib>

#include "common/player_settings.h"
#include "graphics/graphic_object.h"
#include "graphics/soft_renderer.h"
#include "platform/text/sjis.h"

namespace testsupport {

std::vector<RecordedGlyph*> RecordingGlyphBackend::Live() const {
    std::vector<RecordedGlyph*> live;
    for (const auto& glyph : made) {
        if (!glyph->deleted && !glyph->freed) live.push_back(glyph.get());
    }
    return live;
}

// A linear search of every glyph ever made, freed ones included; a handle not made here gives
// null.
RecordedGlyph* RecordingGlyphBackend::Get(engine::GlyphHandle glyph) const {
    for (const auto& own : made) {
        if (own.get() == glyph) return own.get();
    }
    return nullptr;
}

RecordedGlyph* RecordingGlyphBackend::Usable(engine::GlyphHandle glyph) const {
    // Before Init or after Term nothing is usable; a deleted glyph stays usable until it is freed.
    RecordedGlyph* own = started ? Get(glyph) : nullptr;
    return own && !own->freed ? own : nullptr;
}

uint32_t RecordingGlyphBackend::Init() {
    started = true;
    return 1;
}

void RecordingGlyphBackend::Term() {
    // Every glyph is freed, so handles kept across Term stop answering.
    for (const auto& glyph : made) glyph->freed = true;
    engine::FreeGameFont();
    started = false;
}

engine::GlyphHandle RecordingGlyphBackend::CreateGlyph(uint16_t code,
                                                       const engine::stColorInfo* style,
                                                       platform::FontDC* dc, int32_t size,
                                                       uint32_t font_type, uint32_t level) {
    if (!started) return nullptr;
    size_t alive = 0;
    // Capacity counts glyphs not yet freed, deleted ones included: with capacity 2, one live glyph
    // and one deleted but unswept, a third creation fails until the next sweep.
    for (const auto& glyph : made) alive += glyph->freed ? 0 : 1;
    if (alive >= capacity) return nullptr;
    auto glyph = std::make_unique<RecordedGlyph>();
    glyph->code = code;
    // With no style the glyph keeps the default style and zero face colours.
    if (style) {
        glyph->style = *style;
        std::copy(style->dwFaceColor, style->dwFaceColor + 4, glyph->face_colors);
    }
    glyph->own_dc = dc != nullptr;
    glyph->size = size;
    glyph->font_type = font_type;
    glyph->level = level;
    made.push_back(std::move(glyph));
    return made.back().get();
}

void RecordingGlyphBackend::DeleteGlyph(engine::GlyphHandle glyph) {
    if (RecordedGlyph* own = Usable(glyph)) own->deleted = true;
}

void RecordingGlyphBackend::DiscardGlyph(engine::GlyphHandle glyph) {
    RecordedGlyph* own = Usable(glyph);
    if (!own) return;
    own->deleted = true;
    // Only a glyph made since the last sweep is freed at once; an older one waits for the sweep,
    // as after DeleteGlyph.
    if (own->new_this_frame) own->freed = true;
}

void RecordingGlyphBackend::SetGlyphPos(engine::GlyphHandle glyph, int32_t x, int32_t y) {
    if (RecordedGlyph* own = Usable(glyph)) own->x = x, own->y = y;
}

void RecordingGlyphBackend::MoveGlyph(engine::GlyphHandle glyph, int32_t dx, int32_t dy) {
    if (RecordedGlyph* own = Usable(glyph)) own->x += dx, own->y += dy;
}

void RecordingGlyphBackend::SetGlyphColors(engine::GlyphHandle glyph, const uint32_t colors[4]) {
    if (RecordedGlyph* own = Usable(glyph)) std::copy(colors, colors + 4, own->face_colors);
}

bool RecordingGlyphBackend::GetGlyphPos(engine::GlyphHandle glyph, int32_t* x, int32_t* y) {
    RecordedGlyph* own = Usable(glyph);
    if (!own) return false;
    if (x) *x = own->x;
    if (y) *y = own->y;
    return true;
}

void RecordingGlyphBackend::GetGlyphColors(engine::GlyphHandle glyph, uint32_t out[4]) {
    if (RecordedGlyph* own = Usable(glyph)) std::copy(own->face_colors, own->face_colors + 4, out);
}

void RecordingGlyphBackend::SetGlyphVisible(engine::GlyphHandle glyph, uint32_t visible) {
    if (RecordedGlyph* own = Usable(glyph)) own->visible = visible;
}

void RecordingGlyphBackend::SetGlyphAlpha(engine::GlyphHandle glyph, uint32_t a0, uint32_t a1,
                                          uint32_t a2, uint32_t a3) {
    RecordedGlyph* own = Usable(glyph);
    if (!own) return;
    const uint32_t alphas[4] = {a0, a1, a2, a3};
    // Each alpha is clamped to 255, so 300 is kept as 255; alpha_calls counts only the calls that
    // reached a usable glyph.
    for (int i = 0; i < 4; ++i) own->alphas[i] = std::min(alphas[i], 255u);
    ++own->alpha_calls;
}

uint16_t RecordingGlyphBackend::GetGlyphCode(engine::GlyphHandle glyph) {
    RecordedGlyph* own = Usable(glyph);
    return own ? own->code : 0;
}

uint32_t RecordingGlyphBackend::DrawGlyph(engine::GlyphHandle glyph) {
    return Usable(glyph) ? 1 : 0;
}

uint32_t RecordingGlyphBackend::DrawGlyphs(uint32_t, uint8_t) {
    // Always reports success, whatever the level and list.
    return 1;
}

void RecordingGlyphBackend::SweepGlyphObjects() {
    for (const auto& glyph : made) {
        if (glyph->deleted) glyph->freed = true;
        // Clearing the flag makes any later discard of this glyph wait for the next sweep.
        glyph->new_this_frame = false;
    }
}

void RecordingGlyphBackend::RecordDrawnGlyphs(engine::FrameRecord* record) {
    for (const RecordedGlyph* glyph : Live()) {
        // For each live glyph: code, x, y, visibility and level, then the four alphas and the four
        // face colours; a negative position enters as its 32-bit unsigned value.
        for (uint32_t v : {uint32_t(glyph->code), uint32_t(glyph->x), uint32_t(glyph->y),
                           glyph->visible, glyph->level}) {
            record->Add(v);
        }
        record->AddArray(glyph->alphas, 4);
        record->AddArray(glyph->face_colors, 4);
    }
}

ScopedTextEngine::ScopedTextEngine(uint32_t renderer)
    : previous_backend_(engine::GetGlyphBackend(engine::GlyphBackendKind::kSoftware)),
      previous_direct3d_(engine::GetGlyphBackend(engine::GlyphBackendKind::kDirect3D)),
      previous_renderer_(engine::g_dwRenderer),
      saved_text_speed_(engine::g_dwTextSpeed) {
    // One recording back end serves both kinds, so text reaches it whichever renderer is chosen.
    engine::SetGlyphBackend(engine::GlyphBackendKind::kSoftware, &backend_);
    engine::SetGlyphBackend(engine::GlyphBackendKind::kDirect3D, &backend_);
    engine::g_dwRenderer = renderer;
    engine::g_dwTextSpeed = 50;
    engine::TextGameLink link;
    link.game_variable = [this](uint32_t index, int32_t* value) {
        // Indexes past game_variables, 2000 entries by default, report failure and leave the value
        // untouched.
        if (index >= game_variables.size()) return false;
        *value = game_variables[index];
        return true;
    };
    engine::SetTextGameLink(link);
    engine::InitTextEngine();
}

ScopedTextEngine::~ScopedTextEngine() {
    // The text engine stops first, while the recording back end is still installed; the settings
    // then go back in the reverse of the order they were set.
    engine::TermTextEngine();
    engine::SetTextGameLink({});
    engine::g_dwTextSpeed = saved_text_speed_;
    engine::g_dwRenderer = previous_renderer_;
    engine::SetGlyphBackend(engine::GlyphBackendKind::kDirect3D, previous_direct3d_);
    engine::SetGlyphBackend(engine::GlyphBackendKind::kSoftware, previous_backend_);
}

ScopedWindowCanvas::ScopedWindowCanvas()
    : previous_canvas_(engine::g_pWindowCanvas), previous_renderer_(engine::g_dwRenderer) {
    canvas_ = {0, 0, 800, 600, 0, 0, 800, 600, nullptr, pixels.data(), nullptr};
    // The canvas points at `pixels`, so what is drawn on it can be read back through Pixel, 800
    // values per row.
    engine::g_pWindowCanvas = &canvas_;
    engine::g_dwRenderer = 4;
}

ScopedWindowCanvas::~ScopedWindowCanvas() {
    engine::g_pWindowCanvas = previous_canvas_;
    engine::g_dwRenderer = previous_renderer_;
}

std::string Repeat(const std::string& text, int n) {
    std::string out;
    // An n of zero or less gives an empty text.
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

std::string Sjis(const std::string& utf8) {
    std::string out;
    // A text that does not convert aborts the test program.
    if (!platform::Utf8ToCp932(utf8, &out)) std::abort();
    return out;
}

std::string FullBoxMessage() {
    const std::string kana = "あいうえおかきくけこさしすせそたちつてとなにぬねの";
    auto kana_run = [&](int count, int from) {
        std::string run;
        for (int i = 0; i < count; ++i) {
            // kana_run(count, from) takes count kana, wrapping around the 25, so kana_run(3, 24)
            // gives の, あ, い.
            const size_t at = size_t((from + i) % 25) * 3;  // three UTF-8 bytes each
            run += kana.substr(at, 3);
        }
        return run;
    };
    // The first row is 19 kana and 。, the second 」, 18 kana and 。, and rows 2 to 16 each 19 kana
    // and 。: 20 + 20 + 15 × 20 = 340 characters.
    std::string message = kana_run(19, 0) + "。" + "」" + kana_run(18, 1) + "。";
    for (int row = 2; row < 17; ++row) message += kana_run(19, row) + "。";
    return Sjis(message);
}

uint16_t SjisCode(const std::string& utf8_character) {
    const std::string bytes = Sjis(utf8_character);
    const uint8_t low = static_cast<uint8_t>(bytes[0]);
    // The first byte goes in the low 8 bits and any second byte in the high 8, so a single-byte
    // character has a high byte of 0.
    const uint8_t high = bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0;
    return static_cast<uint16_t>(low | (high << 8));
}

engine::TInfo Box24Info(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t flags) {
    // Every field not set below stays zero.
    engine::TInfo info{};
    info.dwFontType = 1;
    info.dwId = id;
    info.iX = x;
    info.iY = y;
    info.iWidth = width;
    info.iHeight = height;
    info.iCellWidth = 24;
    info.iLineHeight = 24;
    info.iFontSize = 24;
    info.dwFlags = flags;
    return info;
}

}  // namespace testsupport
