/*
 * Tests the text engine's font and glyph layer against a fake font provider and recording glyph
 * back ends. The covered behaviour is the double-byte code test, game fonts built by type,
 * rasterizing into a fixed cell, and the renderer value choosing which back end starts. It also
 * covers restarting the engine and putting codes with no back end. Each test holds a
 * ScopedTextEngine or fake fonts for its length, and restores any global it sets.
 */
#include "text/text_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/graphic_object.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"

namespace engine {
namespace {

using platform::FakeFontProvider;
using platform::GlyphMetrics;
using testsupport::RecordingGlyphBackend;
using testsupport::ScopedTextEngine;

TEST(TextEngine, DoubleByteCodesAreLeadBytesOrSpecialGlyphs) {
    const std::pair<uint16_t, int> cases[] = {
        {0x4881, 1}, {0x0041, 0}, {0x00B1, 0}, {0xFF05, 1}, {0x00FF, 1}, {0x0080, 0},
    };
    // The expected values are ints, so each result must be exactly 1 or 0, not just nonzero.
    for (auto [code, expected] : cases) EXPECT_EQ(IsDoubleByteCode(code), expected) << code;
}

TEST(TextEngine, GameFontsAreMadeFromTheirType) {
    ScopedTextEngine text;
    struct Case {
        uint32_t type;
        int32_t height;
        bool made;
        int32_t weight;
        uint8_t italic;
        uint8_t pitch;
        const char* face;  // Shift-JIS
    };
    const Case cases[] = {
        {0x30001, 24, true, 700, 1, 0x31, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
        {0x10004, 28, true, 700, 0, 0x12, "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9"},
        {2, 16, true, 400, 0, 0x32, "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E"},
        {3, 16, true, 400, 0, 0x11, "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
        {5, 24, false, 0, 0, 0, ""},
        {0, 24, false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // The count is taken first so that a refused type can be shown to open no font at all.
        const size_t before = text.fonts().OpenedFonts().size();
        const platform::FontHandle font = CreateGameFont(c.type, c.height);
        EXPECT_EQ(font != 0, c.made) << std::hex << c.type;
        if (!font) {
            EXPECT_EQ(text.fonts().OpenedFonts().size(), before);
            continue;
        }
        // back() is the font just made, because each successful CreateGameFont adds one log font
        // to the provider's list.
        const platform::LogFont made = text.fonts().OpenedFonts().back();
        EXPECT_EQ(made.lfHeight, c.height);
        EXPECT_EQ(made.lfWeight, c.weight);
        EXPECT_EQ(made.lfItalic, c.italic);
        EXPECT_EQ(made.lfCharSet, 128);
        EXPECT_EQ(made.lfOutPrecision, 1);
        EXPECT_EQ(made.lfClipPrecision, 2);
        EXPECT_EQ(made.lfQuality, 3);
        EXPECT_EQ(made.lfPitchAndFamily, c.pitch);
        EXPECT_STREQ(made.lfFaceName, c.face);
        platform::DeleteFont(font);
    }
    // An unknown type gives 0 and leaves the size at 0. A known type stores the height and makes a
    // font DC, and FreeGameFont sets the handle back to 0.
    EXPECT_EQ(SelectGameFont(5, 20), 0u);
    EXPECT_EQ(g_nGameFontSize, 0);
    EXPECT_EQ(SelectGameFont(1, 20), 1u);
    EXPECT_EQ(g_nGameFontSize, 20);
    EXPECT_NE(g_hGameFontDC, nullptr);
    FreeGameFont();
    EXPECT_EQ(g_hGameFont, 0u);
}

// A gray image of w x h values, each value v(row, column).
FakeFontProvider::Glyph Gray(uint32_t w, uint32_t h, int32_t origin_x, int32_t origin_y,
                             uint8_t (*v)(uint32_t, uint32_t)) {
    FakeFontProvider::Glyph glyph;
    glyph.metrics = {w, h, origin_x, origin_y};
    // Rows lie pitch bytes apart, not w apart. The case "odd width reads rows 8 apart" relies on a
    // 5-wide glyph getting a pitch of 8.
    const uint32_t pitch = platform::GrayRowBytes(w);
    glyph.gray.assign(size_t(pitch) * h, 0x7F);  // the padding must never be read
    for (uint32_t r = 0; r < h; ++r) {
        for (uint32_t c = 0; c < w; ++c) glyph.gray[r * pitch + c] = v(r, c);
    }
    return glyph;
}

TEST(TextEngine, RasterizedGlyphsStandInTheirCell) {
    ScopedTextEngine text;
    // Height 8: the fake face's ascent is 7.
    struct Case {
        const char* what;
        FakeFontProvider::Glyph glyph;
        int32_t width;
        std::vector<std::string> rows;  // '.' 0, '1' 4, '2' 128, '#' 255, 'c' the column x 4
    };
    // The rasterizer scales gray values by 4 and caps them at 255. So 64 gives 255 ('#'), 32 gives
    // 128 ('2'), 1 gives 4 ('1') and column c gives c x 4.
    auto full = [](uint32_t, uint32_t) -> uint8_t { return 64; };
    auto half = [](uint32_t, uint32_t) -> uint8_t { return 32; };
    auto by_column = [](uint32_t, uint32_t c) -> uint8_t { return uint8_t(c); };
    auto by_row = [](uint32_t r, uint32_t) -> uint8_t { return r == 0 ? 1 : 64; };
    auto first_full = [](uint32_t, uint32_t c) -> uint8_t { return c == 0 ? 64 : 32; };
    // Worked case "placed by its origin": ascent 7 minus origin_y 5 puts the top at row 2, and
    // origin_x 1 puts it at column 1. So rows 2 and 3 are lit in columns 1 to 3. In "sticking out
    // below", the top would be 6 and its 3 rows would pass row 7, so it is moved up to rows 5 to
    // 7.
    const Case cases[] = {
        {"placed by its origin",
         Gray(3, 2, 1, 5, full),
         8,
         {"........", "........", ".###....", ".###....", "........", "........", "........",
          "........"}},
        {"odd width reads rows 8 apart",
         Gray(5, 2, 0, 7, half),
         5,
         {"22222", "22222", ".....", ".....", ".....", ".....", ".....", "....."}},
        {"wider than the cell: cut on the right",
         Gray(10, 1, 0, 7, by_column),
         8,
         {"cccccccc", "........", "........", "........", "........", "........", "........",
          "........"}},
        {"sticking out below: moved up",
         Gray(2, 3, 0, 1, full),
         4,
         {"....", "....", "....", "....", "....", "##..", "##..", "##.."}},
        {"higher than the cell: its last rows lost",
         Gray(1, 10, 0, 7, by_row),
         2,
         {"1.", "#.", "#.", "#.", "#.", "#.", "#.", "#."}},
        {"left of the pen: its last column lost",
         Gray(2, 1, -1, 7, first_full),
         3,
         {"#..", "...", "...", "...", "...", "...", "...", "..."}},
    };
    platform::FontDC* dc = platform::CreateMemoryDC();
    const platform::FontHandle font = CreateGameFont(1, 8);
    platform::SelectFont(dc, font);
    uint16_t code = 0x4F82;  // full-width characters from ０ on, one per case
    for (const Case& c : cases) {
        // The stored key swaps the bytes, 0x4F82 becoming 0x824F, because the code holds its lead
        // byte in the low byte.
        text.fonts().SetGlyph(uint32_t((code & 0xFF) << 8) | (code >> 8), c.glyph);
        // The 0xEE fill shows up any cell that the rasterizer leaves unwritten, since every
        // expected value is written over it.
        std::vector<uint8_t> out(size_t(8) * c.width, 0xEE);
        RasterizeGlyph(1, 8, c.width, code, out.data(), dc);
        for (int32_t r = 0; r < 8; ++r) {
            for (int32_t x = 0; x < c.width; ++x) {
                const char m = c.rows[r][x];
                const uint8_t expected = m == '.'   ? 0
                                         : m == '1' ? 4
                                         : m == '2' ? 128
                                         : m == '#' ? 255
                                                    : uint8_t(x * 4);
                EXPECT_EQ(out[r * c.width + x], expected) << c.what << " at " << x << "," << r;
            }
        }
        ++code;
    }
    // A blank character, and a double-byte code drawn as its swapped character.
    std::vector<uint8_t> out(64, 0xEE);
    RasterizeGlyph(1, 8, 8, 0x4081, out.data(), dc);  // 8140, the full-width space
    // A blank character still writes the whole cell, with every 0xEE replaced by 0.
    EXPECT_EQ(std::vector<uint8_t>(64, 0), out);
    RasterizeGlyph(0, 8, 8, 0x41, out.data(), dc);  // 'A' of the fake rule: box 2 x 6 at (1, 1)
    EXPECT_EQ(out[1 * 8 + 1], 64);
    EXPECT_EQ(out[2 * 8 + 2], 255);
    EXPECT_EQ(out[2 * 8 + 3], 0);
    // A height of 0 must return before touching the buffer, so a null buffer is passed.
    RasterizeGlyph(0, 0, 8, 0x41, nullptr, dc);  // no size: nothing
    platform::DeleteFont(font);
    platform::DeleteMemoryDC(dc);
}

TEST(TextEngine, RendererChoosesTheBackEnd) {
    struct Case {
        uint32_t renderer;
        uint32_t started;
        bool direct3d, software;
    };
    // Renderers 0 and 2 start neither back end yet still report a start. Renderer 1 starts
    // Direct3D, 3 and 0x80000004 start the software one, and 5 fails.
    const Case cases[] = {
        {0, 1, false, false}, {1, 1, true, false},           {2, 1, false, false},
        {3, 1, false, true},  {0x80000004u, 1, false, true}, {5, 0, false, false},
    };
    for (const Case& c : cases) {
        platform::ScopedFakeFonts fonts;
        RecordingGlyphBackend direct3d, software;
        // The back ends in place before the test are saved so they can be put back at the end of
        // each case, where later tests expect them.
        GlyphBackend* saved = GetGlyphBackend(GlyphBackendKind::kSoftware);
        GlyphBackend* saved_direct3d = GetGlyphBackend(GlyphBackendKind::kDirect3D);
        SetGlyphBackend(GlyphBackendKind::kDirect3D, &direct3d);
        SetGlyphBackend(GlyphBackendKind::kSoftware, &software);
        g_dwRenderer = c.renderer;
        EXPECT_EQ(InitTextEngine(), c.started) << c.renderer;
        EXPECT_EQ(direct3d.started, c.direct3d) << c.renderer;
        EXPECT_EQ(software.started, c.software) << c.renderer;
        stColorInfo style{};
        GlyphHandle glyph = CreateGameFontGlyph(0x4881, &style, 0);
        EXPECT_EQ(glyph != nullptr, c.direct3d || c.software) << c.renderer;
        // The double-byte glyph takes a cell width of 2, and a null handle gives 0.
        EXPECT_EQ(GetGlyphCellWidth(glyph), glyph ? 2u : 0u);
        TermTextEngine();
        // Stopping the engine stops whichever back end was started, and no glyphs are made after
        // it.
        EXPECT_FALSE(direct3d.started || software.started);
        EXPECT_EQ(CreateGameFontGlyph(0x4881, &style, 0), nullptr);  // stopped: nothing
        // The renderer is reset so that the next case and later tests do not inherit it.
        g_dwRenderer = 0;
        SetGlyphBackend(GlyphBackendKind::kDirect3D, saved_direct3d);
        SetGlyphBackend(GlyphBackendKind::kSoftware, saved);
    }
}

TEST(TextEngine, StartingAgainDeletesTheBoxesOfTheFirstRun) {
    ScopedTextEngine text;
    TInfo info{};
    info.dwFontType = 1;
    info.iWidth = info.iHeight = 100;
    info.iCellWidth = info.iLineHeight = info.iFontSize = 24;
    ASSERT_EQ(CreateTextBox(&info, 0), 0);
    ASSERT_EQ(PutDoubleByteChar(FindTextBox(0), 0x4881), 1u);
    // Starting again while a box holds a glyph removes every box and frees every font DC of the
    // first run.
    EXPECT_EQ(InitTextEngine(), 1u);
    EXPECT_EQ(g_nTextBoxCount, 0);
    EXPECT_EQ(FindTextBox(0), nullptr);
    EXPECT_EQ(platform::LiveFontDCCount(), 0u);
}

TEST(TextEngine, WithoutABackEndBoxesKeepCodesOnly) {
    ScopedTextEngine text(0);
    TInfo info{};
    info.dwFontType = 1;
    info.iWidth = info.iHeight = 100;
    info.iCellWidth = info.iLineHeight = info.iFontSize = 24;
    CreateTextBox(&info, 0);
    TextBox* box = FindTextBox(0);
    // With no back end the glyph cannot be made, so the put fails. Once TEXT_CODES_ONLY is set,
    // the box records only the code and the put counts 1.
    EXPECT_EQ(PutDoubleByteChar(box, 0x4881), 0u);
    SetTextBoxFlags(box, TEXT_CODES_ONLY);
    EXPECT_EQ(PutDoubleByteChar(box, 0x4881), 1u);
    // Nothing can be drawn without a back end, so the draw returns 0.
    EXPECT_EQ(DrawGlyphs(0, 1), 0u);
}

}  // namespace
}  // namespace engine
