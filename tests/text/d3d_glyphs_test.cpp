// The Direct3D glyph back end through the text engine's glyph operations, on the Direct3D
// renderer of the device layer: which glyphs each pass draws, the calls it makes, the pixels of
// one glyph, the end-of-frame sweep, and glyphs from the custom glyph files.
#include "text/d3d_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/player_settings.h"
#include "gamefiles/game_file.h"
#include "graphics/d3d_renderer.h"
#include "platform/font/fake_font_provider.h"
#include "support/d3d_graphics.h"
#include "support/font_data_writer.h"
#include "support/text_recording_glyphs.h"
#include "text/font_data.h"
#include "text/glyph_atlases.h"
#include "text/text_box.h"

namespace engine {
namespace {

namespace d3d = platform::d3d;

constexpr uint16_t kA = 0xA082;  // あ; the fake font inks rows and columns 1 to size - 2
constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00, kRed = 0xFF0000;

stColorInfo Style(uint32_t face, uint32_t edge = 0, uint32_t shadow = 0, bool with_shadow = false,
                  float shadow_x = 0, float shadow_y = 0) {
    stColorInfo style{};
    for (int i = 0; i < 4; ++i) {
        style.dwFaceColor[i] = face;
        style.dwEdgeColor[i] = edge;
        style.dwShadowColor[i] = shadow;
    }
    style.bShadow = with_shadow ? 1 : 0;
    style.fShadowX = shadow_x;
    style.fShadowY = shadow_y;
    return style;
}

class D3DGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(graphics_.Start());
        ASSERT_EQ(InitTextEngine(), 1u);
        font_ = CreateGameFont(1, 28);
        dc_ = platform::CreateMemoryDC();
        platform::SelectFont(dc_, font_);
    }
    void TearDown() override {
        TermTextEngine();
        platform::DeleteMemoryDC(dc_);
        platform::DeleteFont(font_);
        g_dwGraphicsOptions = 0;
    }

    GlyphHandle Make(uint16_t code, const stColorInfo& style, uint32_t level = 0, int32_t size = 28,
                     uint32_t font_type = 1) {
        return CreateGlyph(code, &style, dc_, size, font_type, level);
    }

    // One glyph pass inside a scene on a black frame, with the device's calls logged.
    std::vector<d3d::DeviceCall> Pass(uint32_t level, uint8_t live) {
        std::vector<d3d::DeviceCall> log;
        g_pD3DDevice->Clear(d3d::kClearTarget, 0, 1.0f);
        g_pD3DDevice->BeginScene();
        g_pD3DDevice->SetCallLogForTesting(&log);
        DrawGlyphsD3D(level, live);
        g_pD3DDevice->SetCallLogForTesting(nullptr);
        g_pD3DDevice->EndScene();
        return log;
    }

    // The draws of a pass: primitive type and index count.
    std::vector<std::pair<uint32_t, uint32_t>> Draws(uint32_t level, uint8_t live) {
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        for (const d3d::DeviceCall& call : Pass(level, live)) {
            if (call.kind == d3d::DeviceCall::Kind::Draw)
                draws.emplace_back(call.state, call.value);
        }
        return draws;
    }

    testsupport::D3DGraphics graphics_;
    platform::ScopedFakeFonts fake_fonts_;
    platform::FontHandle font_ = 0;
    platform::FontDC* dc_ = nullptr;
};

constexpr uint32_t kList = uint32_t(d3d::PrimitiveType::TriangleList);
constexpr uint32_t kStrip = uint32_t(d3d::PrimitiveType::TriangleStrip);

TEST_F(D3DGlyphs, EachPassDrawsTheGlyphsOfItsLevelFromItsList) {
    using Arrange = void (*)(GlyphHandle);
    struct Case {
        const char* name;
        uint32_t level;
        Arrange arrange;
        bool level0_live, level0_snapshot, level1_live, level1_snapshot;
    };
    const Case cases[] = {
        {"made in this frame", 0, [](GlyphHandle) {}, true, false, false, false},
        {"after the sweep", 0, [](GlyphHandle) { SweepGlyphObjects(); }, true, true, false, false},
        {"deleted in this frame", 0,
         [](GlyphHandle g) {
             SweepGlyphObjects();
             DeleteGlyph(g);
         },
         false, true, false, false},
        {"made and deleted in this frame", 0, [](GlyphHandle g) { DeleteGlyph(g); }, false, false,
         false, false},
        {"hidden", 0,
         [](GlyphHandle g) {
             SweepGlyphObjects();
             SetGlyphVisible(g, 0);
         },
         false, false, false, false},
        {"every corner clear", 0,
         [](GlyphHandle g) {
             SweepGlyphObjects();
             SetGlyphAlpha(g, 0, 0, 0, 0);
         },
         false, false, false, false},
        {"one corner not clear", 0,
         [](GlyphHandle g) {
             SweepGlyphObjects();
             SetGlyphAlpha(g, 0, 0, 0, 1);
         },
         true, true, false, false},
        {"level 1", 1, [](GlyphHandle) { SweepGlyphObjects(); }, false, false, true, true},
        {"level 2: no pass", 2, [](GlyphHandle) { SweepGlyphObjects(); }, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        GlyphHandle glyph = Make(kA, Style(kWhite), c.level);
        ASSERT_NE(glyph, nullptr) << c.name;
        c.arrange(glyph);
        // A glyph drawn is its outline (four copies) and its face.
        auto drawn = [&](uint32_t level, uint8_t live) {
            const auto draws = Draws(level, live);
            EXPECT_TRUE(draws.empty() || draws.size() == 2) << c.name;
            return !draws.empty();
        };
        EXPECT_EQ(drawn(0, 1), c.level0_live) << c.name;
        EXPECT_EQ(drawn(0, 0), c.level0_snapshot) << c.name;
        EXPECT_EQ(drawn(1, 1), c.level1_live) << c.name;
        EXPECT_EQ(drawn(1, 0), c.level1_snapshot) << c.name;
        DeleteGlyph(glyph);
        SweepGlyphObjects();
    }
}

TEST_F(D3DGlyphs, EveryOutlineOfALevelLiesUnderEveryFace) {
    GlyphHandle plain = Make(kA, Style(kWhite, kGreen));
    GlyphHandle shadowed = Make(kA, Style(kWhite, kGreen, kRed, true, 2, 2));
    ASSERT_TRUE(plain && shadowed);
    using Draw = std::pair<uint32_t, uint32_t>;
    // Four edge copies in one call of 24 indices, the shadow before them, the face doubled.
    EXPECT_EQ(Draws(0, 1),
              (std::vector<Draw>{{kList, 24}, {kList, 6}, {kList, 24}, {kList, 12}, {kList, 12}}));
    // Single pass: one plain quad per glyph.
    g_dwGraphicsOptions = 1u << 4;
    EXPECT_EQ(Draws(0, 1), (std::vector<Draw>{{kStrip, 4}, {kStrip, 4}}));
}

TEST_F(D3DGlyphs, AGlyphsTexelsFallOnItsPixels) {
    // Single pass: the face alone, every texel on one pixel.
    g_dwGraphicsOptions = 1u << 4;
    GlyphHandle glyph = Make(kA, Style(kWhite));
    SetGlyphPos(glyph, 10, 20);
    Pass(0, 1);
    for (int32_t y = 15; y < 55; ++y) {
        for (int32_t x = 5; x < 45; ++x) {
            const bool inked = x >= 11 && x <= 36 && y >= 21 && y <= 46;
            const uint32_t expected = !inked ? 0 : y == 21 ? 0x404040u : 0xFFFFFFu;
            ASSERT_EQ(graphics_.Pixel(x, y) & 0xFFFFFF, expected) << x << "," << y;
        }
    }

    // Outline and shadow; the corners fade the glyph from opaque at the left to clear at the
    // right, outline and face alike, while the shadow takes the top-left alpha everywhere.
    g_dwGraphicsOptions = 0;
    GlyphHandle fading = Make(kA, Style(kWhite, kGreen, kRed, true, 5, 7));
    DeleteGlyph(glyph);
    SetGlyphPos(fading, 10, 20);
    SetGlyphAlpha(fading, 255, 0, 255, 0);
    Pass(0, 1);
    auto channel = [&](int32_t x, int32_t y, int shift) {
        return (graphics_.Pixel(x, y) >> shift) & 0xFF;
    };
    EXPECT_EQ(graphics_.Pixel(41, 53) & 0xFFFFFF, kRed) << "the shadow's corner: ink + (5, 7)";
    EXPECT_EQ(graphics_.Pixel(42, 53) & 0xFFFFFF, 0u);
    EXPECT_GT(channel(10, 30, 8), 150u) << "the outline reaches one pixel out at the left";
    EXPECT_LT(channel(37, 30, 8), 60u) << "and fades out at the right";
    EXPECT_GT(channel(12, 30, 0), 200u) << "the face is opaque at the left";
    EXPECT_LT(channel(36, 30, 0), 40u) << "and clear at the right";
    for (int32_t x = 13; x <= 36; ++x) EXPECT_LE(channel(x, 30, 0), channel(x - 1, 30, 0)) << x;
}

TEST_F(D3DGlyphs, PositionsAlphasAndColoursAreKeptAsGiven) {
    GlyphHandle wide = Make(kA, Style(kWhite));
    GlyphHandle narrow = Make(0x41, Style(kWhite));
    SetGlyphPos(wide, 10, 20);
    SetGlyphPos(narrow, 10, 20);
    const GlyphObject* w = static_cast<const GlyphObject*>(wide);
    const GlyphObject* n = static_cast<const GlyphObject*>(narrow);
    EXPECT_EQ(w->rect.right, 38);
    EXPECT_EQ(w->rect.bottom, 48);
    EXPECT_EQ(n->rect.right, 24);
    EXPECT_EQ(n->rect.bottom, 48);
    MoveGlyph(wide, 3, -4);
    int32_t x = 0, y = 0;
    GetGlyphPos(wide, &x, &y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(w->rect.right, 41);
    SetGlyphAlpha(wide, 300, 1, 2, 3);
    EXPECT_EQ(w->corner_alphas, 0xFF010203u);
    SetGlyphColorsEach(wide, 1, 2, 3, 4);
    uint32_t colours[4];
    GetGlyphColors(wide, colours);
    EXPECT_EQ(colours[3], 4u);
    EXPECT_EQ(GetGlyphCellWidth(wide), 2u);
    EXPECT_EQ(GetGlyphCellWidth(narrow), 1u);
}

// A glyph of the shared font is filed under the face that font was made with: a choice line
// in one face and a box in another face of the same size never share a cell, and the glyph
// gives its cell back under the face it took it with.
TEST_F(D3DGlyphs, SharedFontGlyphsAreFiledUnderTheFaceTheSharedFontUses) {
    ASSERT_EQ(SelectGameFont(3, 28), 1u);
    const stColorInfo style = Style(kWhite);
    GlyphHandle choice = CreateGameFontGlyph(kA, &style, 0);
    GlyphHandle gothic = Make(kA, style);  // the box's own font: type 1 at 28
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(gothic, nullptr);
    const auto* c = static_cast<const GlyphObject*>(choice);
    const auto* g = static_cast<const GlyphObject*>(gothic);
    EXPECT_EQ(c->font_type, 3u);
    EXPECT_NE(std::vector<float>(c->uv, c->uv + 8), std::vector<float>(g->uv, g->uv + 8));
    const GlyphCell& choice_cell = GlyphAtlasAt(0).cells[0];
    EXPECT_EQ(choice_cell.font_type, 3u);
    EXPECT_EQ(GlyphAtlasAt(0).cells[1].font_type, 1u);
    // A box in the shared font's own face shares its cell.
    platform::FontHandle mincho = CreateGameFont(3, 28);
    platform::FontDC* dc = platform::CreateMemoryDC();
    platform::SelectFont(dc, mincho);
    GlyphHandle box_glyph = CreateGlyph(kA, &style, dc, 28, 3, 0);
    EXPECT_EQ(choice_cell.references, 2);
    DeleteGlyph(choice);
    DeleteGlyph(box_glyph);
    SweepGlyphObjects();
    EXPECT_EQ(choice_cell.references, 0);
    EXPECT_EQ(GlyphAtlasAt(0).cells[1].references, 1);
    platform::DeleteMemoryDC(dc);
    platform::DeleteFont(mincho);
}

TEST_F(D3DGlyphs, TheSweepFreesDeletedGlyphsAndGivesTheirCellsBack) {
    GlyphHandle first = Make(kA, Style(kWhite));
    GlyphHandle second = Make(kA, Style(kRed));
    const GlyphCell& cell = GlyphAtlasAt(0).cells[0];
    EXPECT_EQ(cell.references, 2);
    DeleteGlyph(first);
    EXPECT_EQ(GlyphObjectAt(0), first) << "kept until the end of the frame";
    stColorInfo not_a_glyph{};
    DeleteGlyph(&not_a_glyph);  // not one of the table's: ignored
    SweepGlyphObjects();
    EXPECT_EQ(GlyphObjectAt(0), nullptr);
    EXPECT_EQ(GlyphObjectAt(1), second);
    EXPECT_EQ(static_cast<const GlyphObject*>(second)->flags, 0u);
    EXPECT_EQ(cell.references, 1);
    DeleteGlyph(second);
    SweepGlyphObjects();
    EXPECT_EQ(cell.references, 0);
    EXPECT_EQ(GlyphAtlasAt(0).reference_total, 0);
    EXPECT_EQ(cell.code, kA) << "the cell keeps its character";

    // Taken back in the frame it was made in, a glyph is freed at once and gives its cell back;
    // taken back later, it stays, drawn from the snapshot, until the sweep.
    GlyphHandle fresh = Make(kA, Style(kWhite));
    GlyphHandle older = Make(kA, Style(kWhite));
    EXPECT_EQ(cell.references, 2);
    DiscardGlyph(fresh);
    EXPECT_EQ(GlyphObjectAt(0), nullptr);
    EXPECT_EQ(cell.references, 1);
    SweepGlyphObjects();
    SetGlyphPos(older, 100, 100);
    DiscardGlyph(older);
    EXPECT_EQ(GlyphObjectAt(1), older);
    EXPECT_TRUE(Draws(0, 1).empty());
    EXPECT_FALSE(Draws(0, 0).empty()) << "the snapshot still has it";
    SweepGlyphObjects();
    EXPECT_EQ(GlyphObjectAt(1), nullptr);
    EXPECT_EQ(cell.references, 0);
}

// On the Direct3D back end's own table of 1,024 glyphs: with 684 taken by other text, a message
// of 340 characters that fits its box is placed whole, though carrying a row's end down first
// left its end without room and that put was taken back.
TEST_F(D3DGlyphs, AMessageThatFitsIsPlacedWholeBesideOtherText) {
    const TInfo other_info = testsupport::Box24Info(8, 0, 0, 800, 600, TEXT_NO_KINSOKU);
    ASSERT_EQ(CreateTextBox(&other_info, 0), 8);
    const std::string other = testsupport::Sjis(testsupport::Repeat("あ", 684));
    PutText(FindTextBox(8), other.c_str(), 100000);
    const TInfo info = testsupport::Box24Info(7, 100, 50, 480, 408);
    ASSERT_EQ(CreateTextBox(&info, 0), 7);
    TextBox* box = FindTextBox(7);
    const std::string message = testsupport::FullBoxMessage();
    PutText(box, message.c_str(), 100000);
    EXPECT_EQ(box->cursor, 680);
    for (int32_t p = 0; p < 680; p += 2) {
        const auto* glyph = static_cast<const GlyphObject*>(box->glyphs[size_t(p)]);
        ASSERT_NE(glyph, nullptr) << "at " << p;
        EXPECT_EQ(glyph->code, uint16_t(uint8_t(message[p]) | uint8_t(message[p + 1]) << 8));
        EXPECT_EQ(glyph->rect.left, 100 + (p % 40) * 12) << "at " << p;
        EXPECT_EQ(glyph->rect.top, 50 + (p / 40) * 24) << "at " << p;
    }
    SweepGlyphObjects();
    int32_t held = 0;
    for (uint32_t slot = 0; slot < kGlyphObjectSlots; ++slot) held += GlyphObjectAt(slot) ? 1 : 0;
    EXPECT_EQ(held, 684 + 340) << "no glyph of the put taken back is left";
}

TEST_F(D3DGlyphs, AFullTableOrNoRoomInTheAtlasesMakesNoGlyph) {
    std::vector<GlyphHandle> glyphs;
    for (uint32_t i = 0; i < kGlyphObjectSlots; ++i) glyphs.push_back(Make(kA, Style(kWhite)));
    EXPECT_NE(glyphs.back(), nullptr);
    EXPECT_EQ(Make(kA, Style(kWhite)), nullptr) << "1024 glyphs at most";
    for (GlyphHandle g : glyphs) DeleteGlyph(g);
    SweepGlyphObjects();

    // Sixteen sizes in use fill every atlas; a seventeenth size has no room.
    for (int32_t size = 10; size < 26; ++size) ASSERT_NE(Make(kA, Style(kWhite), 0, size), nullptr);
    EXPECT_EQ(Make(kA, Style(kWhite), 0, 30), nullptr);
    EXPECT_EQ(GlyphObjectAt(16), nullptr) << "no slot taken";
    // Sizes no atlas can hold.
    for (int32_t size : {256, 257, -5}) EXPECT_EQ(Make(kA, Style(kWhite), 0, size), nullptr);
}

class D3DCustomGlyphs : public D3DGlyphs {
protected:
    void SetUp() override {
        testsupport::FontDataFixture special, custom, huge;
        special.glyph_size = 28;
        special.records = {testsupport::FilledGlyph(0xFF01, 28, 255)};
        custom.glyph_size = 24;
        custom.records = {testsupport::FilledGlyph(kA, 24, 200)};
        huge.glyph_size = 256;
        huge.records = {testsupport::FilledGlyph(0x41, 256, 1)};
        graphics_.WriteArchive("archive.dat",
                               {{"fontdata.000", testsupport::BuildFontDataFile(special)},
                                {"fontdata.003", testsupport::BuildFontDataFile(custom)},
                                {"fontdata.004", testsupport::BuildFontDataFile(huge)}});
        InitGameFileIndexes();
        D3DGlyphs::SetUp();
        ASSERT_EQ(LoadedFontDataFiles().size(), 3u);
    }
    void TearDown() override {
        D3DGlyphs::TearDown();
        DestroyGameFileIndexes();
    }

    // The cell a glyph's texture coordinates point at.
    static const GlyphCell& CellOf(GlyphHandle handle) {
        const GlyphObject* glyph = static_cast<const GlyphObject*>(handle);
        for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
            const GlyphAtlas& atlas = GlyphAtlasAt(a);
            if (&atlas.texture != glyph->atlas) continue;
            const auto column = int32_t(glyph->uv[0] * 256 + 0.5f) / (atlas.cell_width + 1);
            const auto row = int32_t(glyph->uv[4] * 256 + 0.5f) / (atlas.size + 1);
            return atlas.cells[row * atlas.columns + column];
        }
        static const GlyphCell none{};
        return none;
    }
    static const GlyphAtlas& AtlasOf(GlyphHandle handle) {
        for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
            if (&GlyphAtlasAt(a).texture == static_cast<const GlyphObject*>(handle)->atlas) {
                return GlyphAtlasAt(a);
            }
        }
        return GlyphAtlasAt(-1);
    }
};

TEST_F(D3DCustomGlyphs, SpecialCodesAndCustomFontsComeFromTheirFiles) {
    struct Case {
        const char* name;
        uint16_t code;
        int32_t size;
        uint32_t font_type;
        int32_t cell_size;
        uint32_t texel;  // the cell's first texel
    };
    const Case cases[] = {
        {"special glyph of a file of that size", 0xFF01, 28, 1, 28, 0xFFFFFFFFu},
        {"special glyph missing from the file", 0xFF05, 28, 1, 28, 0x00FFFFFFu},
        {"special glyph not in the file of that size", 0xFF01, 24, 1, 24, 0x00FFFFFFu},
        {"custom font: the file's size", kA, 28, 3, 24, 0xC8FFFFFFu},
    };
    for (const Case& c : cases) {
        GlyphHandle glyph = Make(c.code, Style(kWhite), 0, c.size, c.font_type);
        ASSERT_NE(glyph, nullptr) << c.name;
        const GlyphObject* g = static_cast<const GlyphObject*>(glyph);
        const GlyphAtlas& atlas = AtlasOf(glyph);
        EXPECT_EQ(atlas.size, c.cell_size) << c.name;
        EXPECT_EQ(g->rect.right, c.cell_size) << c.name << ": the cell's size until placed";
        SetGlyphPos(glyph, 0, 0);
        EXPECT_EQ(g->rect.right, c.size) << c.name << ": placed at its own size";
        EXPECT_EQ(g->rect.bottom, c.size) << c.name;
        const auto x0 = int32_t(g->uv[0] * 256 + 0.5f), y0 = int32_t(g->uv[4] * 256 + 0.5f);
        EXPECT_EQ(atlas.shadow[size_t(y0) * 256 + x0], c.texel) << c.name;
        // The cell is given back where it was taken, whatever the glyph's own size.
        const GlyphCell& cell = CellOf(glyph);
        EXPECT_EQ(cell.references, 1) << c.name;
        DeleteGlyph(glyph);
        SweepGlyphObjects();
        EXPECT_EQ(cell.references, 0) << c.name;
        EXPECT_EQ(atlas.reference_total, 0) << c.name;
    }
    // The shared font's size serves a special glyph made without one.
    GlyphHandle shared = CreateGameFontGlyph(0xFF01, nullptr, 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(AtlasOf(shared).size, 28);
    // A file whose glyphs no atlas can hold gives no glyph.
    EXPECT_EQ(Make(0x41, Style(kWhite), 0, 28, 4), nullptr);
}

}  // namespace
}  // namespace engine
