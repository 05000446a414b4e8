// The Direct3D glyph atlases on the device layer: cell grids, where characters are placed and
// found again, opening and reopening atlases, uploads with a busy or lost texture, and the
// release and restore with the display device.
#include "text/glyph_atlases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/d3d_setup.h"
#include "platform/d3d/device_host.h"
#include "platform/font/fake_font_provider.h"
#include "support/d3d_renderer_host.h"
#include "text/text_engine.h"

namespace engine {
namespace {

namespace d3d = platform::d3d;

// あ, い, う (Shift-JIS 82A0, 82A2, 82A4: the lead byte in the low byte). The fake font inks a
// box one pixel in from the cell.
constexpr uint16_t kA = 0xA082;
constexpr uint16_t kI = 0xA282;
constexpr uint16_t kU = 0xA482;

// -1 in both fields means the acquire gave no texture, or a texture that belongs to no atlas.
struct Where {
    int32_t atlas = -1;
    int32_t cell = -1;
};

// The atlas and cell an acquire gave, from the texture reference and the texture coordinates.
Where Locate(GlyphAtlasTexture texture, const GlyphCellPlace& place) {
    // Texture handles are matched against the address of each atlas's texture field. uv[0] is the
    // left u and uv[4] the top v. Both are scaled to texels of the 256-wide atlas, then divided by
    // the cell pitch, which is the cell plus one gap texel. Example: a 28-pixel full-width cell at
    // u = 29/256 gives x0 = 29, and 29 / 29 = 1 is cell 1. A v of 29/256 adds one row of 8
    // columns.
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
        const GlyphAtlas& atlas = GlyphAtlasAt(a);
        if (&atlas.texture != texture) continue;
        const auto x0 = int32_t(place.uv[0] * 256.0f + 0.5f);
        const auto y0 = int32_t(place.uv[4] * 256.0f + 0.5f);
        return {a, (y0 / (atlas.size + 1)) * atlas.columns + x0 / (atlas.cell_width + 1)};
    }
    return {};
}

// The shadow copy is row-major, 256 texels to a row.
uint32_t ShadowTexel(int32_t atlas, int32_t x, int32_t y) {
    return GlyphAtlasAt(atlas).shadow[size_t(y) * 256 + x];
}

// Rows are stepped by the surface's pitch, which may be wider than 256 x 4 bytes.
uint32_t TextureTexel(d3d::Surface* texture, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, texture->Bits() + int64_t(y) * texture->Pitch() + x * 4, 4);
    return v;
}

// False when the atlas has no texture. Otherwise every texel of the 256 x 256 texture must match
// the shadow copy.
bool TextureHoldsShadow(int32_t atlas) {
    d3d::Surface* texture = GlyphAtlasAt(atlas).texture;
    if (!texture) return false;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            if (TextureTexel(texture, x, y) != ShadowTexel(atlas, x, y)) return false;
        }
    }
    return true;
}

class GlyphAtlases : public ::testing::Test {
protected:
    void SetUp() override {
        // The device layer must be ready before the atlases start, as they make their textures on
        // it.
        ASSERT_EQ(InitD3D(0), kD3DReady);
        InitGlyphAtlases();
    }
    void TearDown() override {
        FreeGlyphAtlases();
        for (auto& [size, dc] : dcs_) platform::DeleteMemoryDC(dc);
        for (platform::FontHandle font : fonts_) platform::DeleteFont(font);
    }

    // A context holding the gothic face at a size.
    platform::FontDC* Dc(int32_t size) {
        // One memory context per size, with that size's font selected into it. Later acquires of
        // the same size reuse it, and TearDown deletes both.
        for (auto& [s, dc] : dcs_) {
            if (s == size) return dc;
        }
        fonts_.push_back(CreateGameFont(1, size));
        platform::FontDC* dc = platform::CreateMemoryDC();
        platform::SelectFont(dc, fonts_.back());
        dcs_.emplace_back(size, dc);
        return dc;
    }

    // code > 255 picks the full-width class, and 0x41 and 0xB1 stay half-width. A null texture
    // gives Where{}.
    Where Acquire(int32_t size, uint16_t code, uint32_t font_type = 1, uint32_t colour = 0xFFFFFF) {
        GlyphCellPlace place;
        GlyphAtlasTexture texture =
            AcquireGlyphCell(size, font_type, code, Dc(size), &place, colour, code > 255);
        return texture ? Locate(texture, place) : Where{};
    }

    testsupport::D3DRendererHost host_;
    platform::ScopedFakeFonts fake_fonts_;
    std::vector<std::pair<int32_t, platform::FontDC*>> dcs_;
    std::vector<platform::FontHandle> fonts_;
};

TEST_F(GlyphAtlases, EachSizeAndWidthClassHasItsGridOfCells) {
    struct Case {
        int32_t size;
        uint16_t code;
        int32_t cell_width, columns, rows;
    };
    // Rows come from the cell height plus a gap: 256 / 29 = 8 for size 28, and 256 / 25 = 10 for
    // 24. Columns use the width class: 14 + 1 gives 17 half-width columns. Size 255 gives a single
    // cell, so the second glyph opens atlas 1. Size 1 half-width still gets a one-texel cell, 128
    // a row.
    const Case cases[] = {
        {28, kA, 28, 8, 8},   {28, 0x41, 14, 17, 8},  {24, kA, 24, 10, 10},
        {255, kA, 255, 1, 1}, {1, 0x41, 1, 128, 128},
    };
    for (const Case& c : cases) {
        // Each case starts from empty atlases, so its first glyph opens atlas 0.
        FreeGlyphAtlases();
        InitGlyphAtlases();
        GlyphCellPlace first, second;
        AcquireGlyphCell(c.size, 1, c.code, Dc(c.size), &first, 0xFFFFFF, c.code > 255);
        ASSERT_EQ(AcquireGlyphCell(c.size, 1, uint16_t(c.code + 1), Dc(c.size), &second, 0xFFFFFF,
                                   c.code > 255),
                  c.columns * c.rows > 1 ? &GlyphAtlasAt(0).texture : &GlyphAtlasAt(1).texture)
            << c.size;
        const GlyphAtlas& atlas = GlyphAtlasAt(0);
        EXPECT_EQ(atlas.cell_width, c.cell_width) << c.size;
        EXPECT_EQ(atlas.columns, c.columns) << c.size;
        EXPECT_EQ(atlas.rows, c.rows) << c.size;
        EXPECT_EQ(atlas.cell_count, c.columns * c.rows) << c.size;
        EXPECT_EQ(first.rect.left, 0) << c.size;
        EXPECT_EQ(first.rect.top, 0) << c.size;
        EXPECT_EQ(first.rect.right, c.cell_width) << c.size;
        EXPECT_EQ(first.rect.bottom, c.size) << c.size;
        const float u0 = 0.0f, u1 = float(c.cell_width) / 256.0f, v1 = float(c.size) / 256.0f;
        // The first four entries are u and the last four v.
        const float expected[8] = {u0, u1, u0, u1, 0.0f, 0.0f, v1, v1};
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(first.uv[i], expected[i]) << c.size << " " << i;
        if (c.columns > 1) {  // the next cell lies one gap column to the right
            EXPECT_FLOAT_EQ(second.uv[0], float(c.cell_width + 1) / 256.0f) << c.size;
            EXPECT_FLOAT_EQ(second.uv[1], float(2 * c.cell_width + 1) / 256.0f) << c.size;
        }
    }
}

TEST_F(GlyphAtlases, CharactersAreAllocatedSharedReleasedAndFoundAgain) {
    enum Op { kAcquire, kRelease };
    struct Step {
        const char* what;
        Op op;
        int32_t size;
        uint16_t code;
        uint32_t font_type, colour;
        Where where;    // where the character is
        int32_t refs;   // its cell's references afterwards
        int32_t total;  // its atlas's reference total afterwards
    };
    // References are kept per font type, size and code, and colour does not split them. A cell
    // released to zero keeps its code, so a later acquire of that code finds it again, while kU
    // takes never-written cell 3 instead. Each size and width class opens its own atlas.
    const Step steps[] = {
        {"first character opens atlas 0", kAcquire, 28, kA, 1, 0xFFFFFF, {0, 0}, 1, 1},
        {"same character in red shares it", kAcquire, 28, kA, 1, 0xFF0000, {0, 0}, 2, 2},
        {"another font type takes a cell", kAcquire, 28, kA, 2, 0xFFFFFF, {0, 1}, 1, 3},
        {"another character", kAcquire, 28, kI, 1, 0xFFFFFF, {0, 2}, 1, 4},
        {"released once", kRelease, 28, kA, 1, 0, {0, 0}, 1, 3},
        {"released to nothing", kRelease, 28, kA, 1, 0, {0, 0}, 0, 2},
        {"a new one takes a never-written cell", kAcquire, 28, kU, 1, 0xFFFFFF, {0, 3}, 1, 3},
        {"the released one is found again", kAcquire, 28, kA, 1, 0x00FF00, {0, 0}, 1, 4},
        {"half-width codes open their own", kAcquire, 28, 0x41, 1, 0xFFFFFF, {1, 0}, 1, 1},
        {"so does another size", kAcquire, 24, kA, 1, 0xFFFFFF, {2, 0}, 1, 1},
        {"and a half-width code of that size", kAcquire, 24, 0xB1, 1, 0xFFFFFF, {3, 0}, 1, 1},
    };
    for (const Step& s : steps) {
        if (s.op == kAcquire) {
            const Where at = Acquire(s.size, s.code, s.font_type, s.colour);
            EXPECT_EQ(at.atlas, s.where.atlas) << s.what;
            EXPECT_EQ(at.cell, s.where.cell) << s.what;
        } else {
            // The first argument is the same width class that Acquire passes.
            ReleaseGlyphCell(s.code > 255, s.size, s.font_type, s.code);
        }
        const GlyphAtlas& atlas = GlyphAtlasAt(s.where.atlas);
        EXPECT_EQ(atlas.cells[s.where.cell].code, s.code) << s.what;
        EXPECT_EQ(atlas.cells[s.where.cell].references, s.refs) << s.what;
        EXPECT_EQ(atlas.reference_total, s.total) << s.what;
    }
    // The atlas keeps the colour of the glyph that opened it.
    EXPECT_EQ(GlyphAtlasAt(0).colour, 0xFFFFFFu);
    // Releasing what nobody holds changes nothing.
    ReleaseGlyphCell(1, 28, 7, kA);
    EXPECT_EQ(GlyphAtlasAt(0).reference_total, 4);
}

TEST_F(GlyphAtlases, ACellHoldsCoverageInTheOpenersColourAndIsNotRasterisedAgain) {
    // The alpha byte of 0xAB123456 is not kept. Coverage goes into alpha, beside the colour's RGB.
    ASSERT_EQ(Acquire(28, kA, 1, 0xAB123456).cell, 0);
    // The fake glyph: a box one pixel in, its first row at gray 16 (coverage 64), then 64 (255).
    EXPECT_EQ(ShadowTexel(0, 0, 0), 0x00123456u);
    EXPECT_EQ(ShadowTexel(0, 1, 1), 0x40123456u);
    EXPECT_EQ(ShadowTexel(0, 26, 26), 0xFF123456u);
    // The fake box runs from 1 to 26, so 27 is outside it but still inside the 28-texel cell.
    EXPECT_EQ(ShadowTexel(0, 27, 27), 0x00123456u);
    // Gap texels stay 0 in every channel, the colour included.
    EXPECT_EQ(ShadowTexel(0, 28, 5), 0u) << "gap column";
    EXPECT_EQ(ShadowTexel(0, 5, 28), 0u) << "gap row";
    EXPECT_EQ(GlyphAtlasAt(0).state, kGlyphAtlasDirty);

    // Released and asked for again after the font changed: the cell is not drawn again.
    ReleaseGlyphCell(1, 28, 1, kA);
    // The fake font's glyph is emptied and the atlas uploaded. The later acquire is a cache hit,
    // so the old coverage stays and the atlas stays Ready.
    fake_fonts_->SetGlyph(0x82A0, platform::FakeFontProvider::Glyph{});
    UploadGlyphAtlas(0);
    ASSERT_EQ(Acquire(28, kA, 1, 0xFFFFFF).cell, 0);
    EXPECT_EQ(ShadowTexel(0, 26, 26), 0xFF123456u);
    EXPECT_EQ(GlyphAtlasAt(0).state, kGlyphAtlasReady) << "a hit changes no texel";

    // Custom cells: the bitmap as it is, or transparent white without one.
    std::vector<uint8_t> bitmap(28 * 28);
    // Byte i of the bitmap is the low byte of i. Cell 1 starts at x = 29, so texel (32, 2) holds
    // bitmap[2 * 28 + 3] = 59 as alpha. Its RGB is the opener's 0x123456, not the 0xFFFFFF passed
    // here.
    for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = uint8_t(i);
    GlyphCellPlace place;
    ASSERT_NE(AcquireCustomGlyphCell(28, 1, 0xFF01, bitmap.data(), &place, 0xFFFFFF, 1), nullptr);
    EXPECT_EQ(Locate(&GlyphAtlasAt(0).texture, place).cell, 1);
    EXPECT_EQ(ShadowTexel(0, 29 + 3, 2), uint32_t(uint8_t(2 * 28 + 3)) << 24 | 0x123456u);
    ASSERT_NE(AcquireCustomGlyphCell(28, 1, 0xFF02, nullptr, &place, 0xFFFFFF, 1), nullptr);
    // Cell 2 starts at x = 58. Without a bitmap, the whole cell is zero alpha in white, not in the
    // atlas colour.
    EXPECT_EQ(ShadowTexel(0, 58, 0), 0x00FFFFFFu);
    EXPECT_EQ(ShadowTexel(0, 58 + 27, 27), 0x00FFFFFFu);
}

TEST_F(GlyphAtlases, ANeverWrittenCellInALaterAtlasComesBeforeAReleasedOneInAnEarlier) {
    // Atlases 0 to 4 full of 64 characters each, atlas 5 holding one.
    for (uint16_t i = 0; i < 5 * 64 + 1; ++i) Acquire(28, uint16_t(0x100 + i));
    ASSERT_EQ(GlyphAtlasAt(5).reference_total, 1);
    ReleaseGlyphCell(1, 28, 1, uint16_t(0x100 + 2 * 64 + 9));  // atlas 2, cell 9
    // A released cell in atlas 2 exists, yet the never-written cell 1 of atlas 5 is taken first.
    const Where at = Acquire(28, 0x1000);
    EXPECT_EQ(at.atlas, 5);
    EXPECT_EQ(at.cell, 1);
    // With atlas 5 full too, the released cell is the one left.
    for (uint16_t i = 0; i < 62; ++i) Acquire(28, uint16_t(0x2000 + i));
    const Where last = Acquire(28, 0x3000);
    EXPECT_EQ(last.atlas, 2);
    EXPECT_EQ(last.cell, 9);
    EXPECT_EQ(GlyphAtlasAt(2).cells[9].code, 0x3000);
}

TEST_F(GlyphAtlases, TheLowestUnusedAtlasIsReopenedAndNoneIsLeftWhenAllAreInUse) {
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) {
        // Each atlas is opened at a different size, 10 + a, so none can take another's glyph.
        ASSERT_EQ(Acquire(10 + a, kA).atlas, a) << "the lowest free atlas opens";
    }
    // Atlas 3 is uploaded so its texture holds the size-13 glyph that the reopen must clear.
    UploadGlyphAtlas(3);
    EXPECT_EQ(Acquire(40, kA).atlas, -1) << "every atlas holds a glyph";
    EXPECT_EQ(Acquire(10, kI).atlas, 0) << "an open atlas of that size still has room";
    ReleaseGlyphCell(1, 15, 1, kA);
    ReleaseGlyphCell(1, 13, 1, kA);
    // Atlases 3 and 5 are now unused, and the lower one, 3, is reopened at size 40. Its grid is
    // 256 / 41 = 6 cells each way, 36 in all.
    const Where at = Acquire(40, kA);
    EXPECT_EQ(at.atlas, 3);
    EXPECT_EQ(at.cell, 0);
    const GlyphAtlas& atlas = GlyphAtlasAt(3);
    EXPECT_EQ(atlas.size, 40);
    EXPECT_EQ(atlas.cell_count, 36);
    EXPECT_EQ(atlas.reference_total, 1);
    EXPECT_EQ(atlas.cells[1].code, 0) << "a new grid";
    // The size-13 glyph is gone from the shadow copy and from the texture.
    EXPECT_EQ(ShadowTexel(3, 5, 5), 0xFFFFFFFFu) << "inside the new glyph";
    EXPECT_EQ(ShadowTexel(3, 41 + 5, 5), 0u) << "the next cell, never written";
    // The shadow copy already holds the new glyph, but the texture has not been uploaded, so its
    // texel is the clear value.
    EXPECT_EQ(TextureTexel(atlas.texture, 5, 5), 0u) << "the texture was cleared when reopened";
}

TEST_F(GlyphAtlases, SizesOutsideOneTo255AreRefused) {
    for (int32_t size : {0, -1, 256, 300, INT32_MIN}) {
        GlyphCellPlace place;
        EXPECT_EQ(AcquireGlyphCell(size, 1, kA, Dc(28), &place, 0, 1), nullptr) << size;
        EXPECT_EQ(AcquireCustomGlyphCell(size, 1, 0xFF01, nullptr, &place, 0, 1), nullptr) << size;
    }
    // State 0 on every atlas: no refused size opened one.
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) EXPECT_EQ(GlyphAtlasAt(a).state, 0u);
    EXPECT_EQ(Acquire(255, kA).atlas, 0);
}

TEST_F(GlyphAtlases, AnUploadRetriesABusyTextureAndGivesUpOnALostOne) {
    struct Case {
        const char* name;
        uint32_t busy;
        bool lose;
        uint32_t state;  // afterwards
        uint64_t slept_ms;
    };
    // The table's sleeps fit retries 10 ms apart. 299 busy locks cost 299 x 10 = 2990 ms before
    // the lock succeeds. With 300, the upload gives up after the same 2990 ms. A lost texture is
    // given up at once, with no sleep.
    const Case cases[] = {
        {"free at once", 0, false, kGlyphAtlasReady, 0},
        {"busy 299 times", 299, false, kGlyphAtlasReady, 2990},
        {"busy 300 times: given up", 300, false, kGlyphAtlasDirty, 2990},
        {"lost: given up at once", 0, true, kGlyphAtlasDirty, 0},
    };
    // A new code each case makes atlas 0 dirty again before its upload.
    uint16_t code = 0x100;
    for (const Case& c : cases) {
        Acquire(28, code++);
        ASSERT_EQ(GlyphAtlasAt(0).state, kGlyphAtlasDirty) << c.name;
        const uint64_t slept = host_.clock->TotalSleptMs();
        host_.Faults().lockBusyCount = c.busy;
        if (c.lose) GlyphAtlasAt(0).texture->LoseForTesting();
        UploadGlyphAtlas(0);
        EXPECT_EQ(GlyphAtlasAt(0).state, c.state) << c.name;
        EXPECT_EQ(host_.clock->TotalSleptMs() - slept, c.slept_ms) << c.name;
        EXPECT_EQ(TextureHoldsShadow(0), c.state == kGlyphAtlasReady) << c.name;
        // A later pass uploads it.
        host_.Faults().lockBusyCount = 0;
        if (c.lose) GlyphAtlasAt(0).texture->Restore();
        UploadGlyphAtlas(0);
        EXPECT_TRUE(TextureHoldsShadow(0)) << c.name;
    }
}

TEST_F(GlyphAtlases, AfterTheDeviceComesBackEveryOpenAtlasIsUploadedInFull) {
    Acquire(28, kA);
    Acquire(14, 0x41);
    UploadGlyphAtlas(0);
    UploadGlyphAtlas(1);
    // Releasing drops every texture but keeps the shadow copies and the grids.
    ReleaseGlyphAtlases();
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) EXPECT_EQ(GlyphAtlasAt(a).texture, nullptr);
    EXPECT_FALSE(IsGlyphAtlasLost()) << "no texture, nothing lost";
    EXPECT_FALSE(IsGlyphAtlasTextureDrawable(&GlyphAtlasAt(0).texture));
    // A glyph placed while the device is away fills the shadow copy only.
    Acquire(28, kI);
    EXPECT_EQ(GlyphAtlasAt(0).state, kGlyphAtlasDirty);

    // Every atlas gets a texture again, free ones included. Open atlases are left dirty and cannot
    // be drawn until uploaded.
    ASSERT_TRUE(RestoreGlyphAtlases());
    for (int32_t a = 0; a < kGlyphAtlasCount; ++a) EXPECT_NE(GlyphAtlasAt(a).texture, nullptr);
    EXPECT_EQ(GlyphAtlasAt(1).state, kGlyphAtlasDirty);
    EXPECT_EQ(GlyphAtlasAt(2).state, kGlyphAtlasFree);
    EXPECT_FALSE(IsGlyphAtlasTextureDrawable(&GlyphAtlasAt(0).texture)) << "not uploaded yet";
    UploadGlyphAtlas(0);
    UploadGlyphAtlas(1);
    EXPECT_TRUE(TextureHoldsShadow(0));
    EXPECT_TRUE(TextureHoldsShadow(1));
    EXPECT_TRUE(IsGlyphAtlasTextureDrawable(&GlyphAtlasAt(0).texture));

    // A lost texture is restored in place (its texels undefined) or, when that fails, made anew.
    for (bool restore_fails : {false, true}) {
        // A restore in place keeps the same surface. When failRestore makes that fail, a new
        // texture is made, and its pointer is not checked. In both cases the atlas needs an upload
        // before it can be drawn.
        d3d::Surface* texture = GlyphAtlasAt(0).texture;
        texture->LoseForTesting();
        EXPECT_TRUE(IsGlyphAtlasLost());
        host_.Faults().failRestore = restore_fails;
        ASSERT_TRUE(RestoreGlyphAtlases());
        EXPECT_FALSE(IsGlyphAtlasLost());
        if (!restore_fails) {
            EXPECT_EQ(GlyphAtlasAt(0).texture, texture);
        }
        EXPECT_FALSE(IsGlyphAtlasTextureDrawable(&GlyphAtlasAt(0).texture));
        UploadGlyphAtlas(0);
        EXPECT_TRUE(TextureHoldsShadow(0));
    }
    host_.Faults().failRestore = false;

    // One atlas restored by its texture.
    GlyphAtlasAt(1).texture->LoseForTesting();
    // A restore by texture handle marks only that atlas dirty.
    RestoreGlyphAtlas(GlyphAtlasAt(1).texture);
    EXPECT_FALSE(IsGlyphAtlasLost());
    EXPECT_EQ(GlyphAtlasAt(1).state, kGlyphAtlasDirty);
}

TEST_F(GlyphAtlases, ATextureThatCannotBeMadeWaitsForARestore) {
    FreeGlyphAtlases();
    // No 256 x 256 texture can be made: the atlases start without textures.
    host_.Config().maxTextureWidth = 128;
    host_.ApplyConfig();
    InitGlyphAtlases();
    EXPECT_EQ(GlyphAtlasAt(0).texture, nullptr);
    ASSERT_EQ(Acquire(28, kA).atlas, 0) << "the shadow copy takes the glyph";
    UploadGlyphAtlas(0);
    EXPECT_EQ(GlyphAtlasAt(0).state, kGlyphAtlasDirty);
    EXPECT_FALSE(IsGlyphAtlasTextureDrawable(&GlyphAtlasAt(0).texture));
    EXPECT_FALSE(RestoreGlyphAtlases()) << "the restore cannot make one either";

    // With the limit raised, the same restore succeeds and the pending glyph uploads.
    host_.Config().maxTextureWidth = 2048;
    host_.ApplyConfig();
    ASSERT_TRUE(RestoreGlyphAtlases());
    UploadGlyphAtlas(0);
    EXPECT_TRUE(TextureHoldsShadow(0));
    EXPECT_TRUE(IsGlyphAtlasTextureDrawable(&GlyphAtlasAt(0).texture));
}

TEST_F(GlyphAtlases, NothingWorksWhileStopped) {
    // Once stopped, acquires fail, and release and upload do nothing. The restore reports success
    // but makes no texture.
    FreeGlyphAtlases();
    EXPECT_EQ(Acquire(28, kA).atlas, -1);
    ReleaseGlyphCell(1, 28, 1, kA);
    UploadGlyphAtlas(0);
    EXPECT_TRUE(RestoreGlyphAtlases());
    EXPECT_EQ(GlyphAtlasAt(0).texture, nullptr) << "a stopped back end makes no texture";
    // Started again so that TearDown's FreeGlyphAtlases has atlases to free.
    InitGlyphAtlases();
}

}  // namespace
}  // namespace engine
