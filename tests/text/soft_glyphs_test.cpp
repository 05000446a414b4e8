#include "text/soft_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/soft_renderer.h"
#include "platform/font/fake_font_provider.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"

namespace engine {
namespace {

// The text engine on the software back end with the fake fonts and a canvas of its own.
class SoftGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitTextEngine();
        dc_ = platform::CreateMemoryDC();
        font_ = CreateGameFont(1, 8);
        platform::SelectFont(dc_, font_);
    }
    void TearDown() override {
        platform::DeleteFont(font_);
        platform::DeleteMemoryDC(dc_);
        TermTextEngine();
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return window_.Pixel(x, y); }
    // 'A' of the fake face at height 8: coverage 64 in row 1 and 255 in rows 2 to 6, columns 1
    // and 2 of its 8 x 8 bitmap.
    GlyphHandle MakeA(uint32_t color, uint32_t level = 0) {
        stColorInfo style{};
        style.dwFaceColor[0] = color;
        style.dwFaceColor[1] = 0x123456;  // only the top-left corner is drawn
        return CreateGlyph(0x41, &style, dc_, 8, 1, level);
    }

    platform::ScopedFakeFonts fonts_;
    testsupport::ScopedWindowCanvas window_;
    std::vector<uint32_t>& canvas_ = window_.pixels;
    platform::FontDC* dc_ = nullptr;
    platform::FontHandle font_ = 0;
};

TEST(SoftGlyphSides, SmallestPowerOfTwoFromFourThatHoldsTheSize) {
    const std::pair<int32_t, int32_t> cases[] = {{4, 4},     {5, 8},     {28, 32}, {128, 128},
                                                 {129, 256}, {256, 256}, {257, 0}, {0, 0}};
    for (auto [size, side] : cases) EXPECT_EQ(SoftGlyphSide(size), side) << size;
}

TEST_F(SoftGlyphsTest, BlendsItsCoverageInItsColourWithTheMultiplyTable) {
    GlyphHandle glyph = MakeA(0xFF8040);
    SetGlyphPos(glyph, 100, 200);
    const SoftGlyphObject* object = static_cast<const SoftGlyphObject*>(glyph);
    EXPECT_EQ(object->side, 8);
    EXPECT_EQ(object->rect.right, 108);
    DrawGlyphs(0, 1);
    // Over black: coverage 255 gives (255 x 255) >> 8 = 254 for a full channel; 64 gives 63.
    struct Case {
        int32_t x, y;
        uint32_t pixel;
    };
    const Case cases[] = {
        {101, 201, 0x403F2010}, {102, 201, 0x403F2010}, {101, 202, 0xFFFE7F3F},
        {102, 206, 0xFFFE7F3F}, {100, 200, 0},          {103, 202, 0},
        {101, 207, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.pixel) << c.x << "," << c.y;

    // Over a colour, at half alpha: a = c x 128 / 255.
    std::fill(canvas_.begin(), canvas_.end(), 0xFF204060u);
    SetGlyphAlpha(glyph, 128, 300, 0, 0);
    DrawGlyph(glyph);
    // Coverage 255: a = 128, keep 127: R = (127 x 0x20 >> 8) + (128 x 0xFF >> 8) = 15 + 127.
    EXPECT_EQ(Pixel(101, 202), 0x808E5F4Fu);
    // Coverage 64: a = 32, keep 223: R = 27 + 31, G = 55 + 16, B = 83 + 8.
    EXPECT_EQ(Pixel(101, 201), 0x203A475Bu);
}

TEST_F(SoftGlyphsTest, GlyphOffTheLeftEdgeDrawsItsRightPart) {
    GlyphHandle glyph = MakeA(0xFFFFFF);
    SetGlyphPos(glyph, -2, 0);
    const SoftGlyphObject* object = static_cast<const SoftGlyphObject*>(glyph);
    EXPECT_EQ(object->visible_part.left, 2);
    EXPECT_EQ(object->visible_part.right, 8);
    DrawGlyphs(0, 1);
    EXPECT_EQ(Pixel(0, 3), 0xFFFEFEFEu);  // bitmap column 2
    EXPECT_EQ(Pixel(1, 3), 0u);           // bitmap column 3
    MoveGlyph(glyph, -10, 0);
    EXPECT_EQ(object->visible_part.right, 0);  // wholly off screen
    EXPECT_EQ(BlendGlyphSoft(glyph), 1u);
    g_pWindowCanvas = nullptr;
    EXPECT_EQ(BlendGlyphSoft(glyph), 0u);
}

TEST_F(SoftGlyphsTest, PassesDrawTheLiveListOrTheSnapshot) {
    GlyphHandle fresh = MakeA(0xFFFFFF);
    SetGlyphPos(fresh, 0, 0);
    DrawGlyphs(0, 0);  // the snapshot does not have it yet
    EXPECT_EQ(Pixel(1, 2), 0u);
    DrawGlyphs(1, 1);  // nor does the other level's pass draw it
    EXPECT_EQ(Pixel(1, 2), 0u);
    DrawGlyphs(0, 1);
    EXPECT_EQ(Pixel(1, 2), 0xFFFEFEFEu);

    SweepGlyphObjects();
    std::fill(canvas_.begin(), canvas_.end(), 0u);
    DeleteGlyph(fresh);
    DrawGlyphs(0, 1);  // deleted: gone from the live list
    EXPECT_EQ(Pixel(1, 2), 0u);
    DrawGlyphs(0, 0);  // still in the snapshot until the sweep
    EXPECT_EQ(Pixel(1, 2), 0xFFFEFEFEu);
    SweepGlyphObjects();
    EXPECT_EQ(SoftGlyphAt(0), nullptr);

    GlyphHandle hidden = MakeA(0xFFFFFF);
    GlyphHandle clear = MakeA(0xFFFFFF);
    GlyphHandle high = MakeA(0xFFFFFF, 2);
    SetGlyphVisible(hidden, 0);
    SetGlyphAlpha(clear, 0, 0, 0, 0);
    std::fill(canvas_.begin(), canvas_.end(), 0u);
    DrawGlyphs(0, 1);
    DrawGlyphs(1, 1);
    EXPECT_EQ(Pixel(1, 2), 0u);  // hidden, clear, or of a level the frame's passes never draw
    DrawGlyphs(2, 1);
    EXPECT_EQ(Pixel(1, 2), 0xFFFEFEFEu);
    DeleteGlyph(high);
}

TEST_F(SoftGlyphsTest, TableOfTenTwentyFourGlyphsAndSizesUpTo256) {
    std::vector<GlyphHandle> glyphs;
    for (int i = 0; i < 1024; ++i) glyphs.push_back(MakeA(0xFFFFFF));
    EXPECT_EQ(MakeA(0xFFFFFF), nullptr);
    DeleteGlyph(glyphs[5]);
    EXPECT_EQ(MakeA(0xFFFFFF), nullptr);  // freed only by the sweep
    SweepGlyphObjects();
    EXPECT_NE(MakeA(0xFFFFFF), nullptr);
    stColorInfo style{};
    TermTextEngine();
    InitTextEngine();
    EXPECT_EQ(CreateGlyph(0x41, &style, dc_, 257, 1, 0), nullptr);
    EXPECT_EQ(CreateGlyph(0x41, &style, dc_, 0, 1, 0), nullptr);
    EXPECT_NE(CreateGlyph(0x41, &style, dc_, 256, 1, 0), nullptr);
    // Without a context the shared game font serves, made as type 1 at 28 when missing.
    GlyphHandle shared = CreateGameFontGlyph(0x4881, &style, 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(static_cast<const SoftGlyphObject*>(shared)->size, 28);
    EXPECT_EQ(g_nGameFontSize, 28);
}

// A glyph deleted in the frame it was made in is drawn by neither list, so taking it back then
// frees its slot at once; one that a sweep has passed is only marked, as a deletion is, for the
// snapshot still draws it until the next sweep.
TEST_F(SoftGlyphsTest, AGlyphTakenBackInTheFrameItWasMadeInFreesItsSlotAtOnce) {
    GlyphHandle fresh = MakeA(0xFFFFFF);
    DeleteGlyph(fresh);
    DrawGlyphs(0, 1);
    DrawGlyphs(0, 0);
    EXPECT_EQ(std::count(canvas_.begin(), canvas_.end(), 0u), long(canvas_.size()));
    SweepGlyphObjects();

    std::vector<GlyphHandle> glyphs;
    for (int i = 0; i < 1024; ++i) glyphs.push_back(MakeA(0xFFFFFF));
    DiscardGlyph(glyphs[5]);
    EXPECT_EQ(SoftGlyphAt(5), nullptr);
    GlyphHandle again = MakeA(0xFFFFFF);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SoftGlyphAt(5), again);

    SweepGlyphObjects();
    DiscardGlyph(again);
    EXPECT_EQ(SoftGlyphAt(5), again) << "kept for the snapshot until the sweep";
    EXPECT_EQ(MakeA(0xFFFFFF), nullptr);
    SweepGlyphObjects();
    EXPECT_EQ(SoftGlyphAt(5), nullptr);
    stColorInfo not_a_glyph{};
    DiscardGlyph(&not_a_glyph);  // not one of the table's: ignored
}

TEST_F(SoftGlyphsTest, SpecialGlyphCodesRasteriseBlankFromTheFont) {
    stColorInfo style{};
    style.dwFaceColor[0] = 0xFFFFFF;
    GlyphHandle special = CreateGlyph(0xFF05, &style, dc_, 8, 1, 0);
    ASSERT_NE(special, nullptr);
    DrawGlyphs(0, 1);
    EXPECT_EQ(std::count(canvas_.begin(), canvas_.end(), 0u), long(canvas_.size()));
}

}  // namespace
}  // namespace engine
