// The sample game's line of text drawn by the software back end, frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "common/player_settings.h"
#include "gamefiles/game_file.h"
#include "platform/font/fake_font_provider.h"
#include "support/sample_game_text.h"
#include "support/temp_folders.h"
#include "support/text_recording_glyphs.h"
#include "support/window_sample_game.h"
#include "text/font_data.h"
#include "text/soft_glyphs.h"
#include "text/text_reveal.h"

namespace engine {
namespace {

TEST(SampleText, LineWithRubyIsRevealedCharacterByCharacter) {
    platform::ScopedFakeFonts fonts;
    testsupport::ScopedWindowCanvas window;
    std::vector<uint32_t>& canvas = window.pixels;
    const uint32_t saved_speed = g_dwTextSpeed;
    g_dwTextSpeed = 50;
    ASSERT_EQ(InitTextEngine(), 1u);
    ASSERT_EQ(testsupport::ShowSampleText(), 100);

    // Count the glyphs under way (alpha above 0) and the inked pixels of each frame.
    std::vector<uint32_t> shown_per_frame;
    uint32_t inked = 0;
    for (int frame = 0; frame < 200 && IsTextRevealRunning(); ++frame) {
        UpdateTextReveal();
        std::fill(canvas.begin(), canvas.end(), 0u);
        DrawGlyphs(0, 1);
        uint32_t shown = 0;
        for (uint32_t slot = 0; slot < kSoftGlyphSlots; ++slot) {
            const SoftGlyphObject* glyph = SoftGlyphAt(slot);
            if (glyph && (glyph->corner_alphas >> 24) != 0) ++shown;
        }
        shown_per_frame.push_back(shown);
        inked = 0;
        for (uint32_t pixel : canvas) inked += pixel != 0;
    }
    const uint32_t total =
        testsupport::kSampleTextCharacters + testsupport::kSampleTextRubyCharacters;
    ASSERT_FALSE(shown_per_frame.empty());
    EXPECT_EQ(shown_per_frame.front(), 0u);
    EXPECT_EQ(shown_per_frame.back(), total);
    // Never more than a few characters begin in one frame: two base glyphs (and their ruby).
    for (size_t f = 1; f < shown_per_frame.size(); ++f) {
        EXPECT_GE(shown_per_frame[f], shown_per_frame[f - 1]);
        EXPECT_LE(shown_per_frame[f] - shown_per_frame[f - 1], 4u) << "frame " << f;
    }
    EXPECT_GT(shown_per_frame.size(), size_t(total / 2));
    // Everything drawn lies in the box and the ruby's band above it.
    EXPECT_GT(inked, 0u);
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) {
            if (canvas[size_t(y) * 800 + x] == 0) continue;
            EXPECT_TRUE(x >= 100 && x < 700 && y >= 440 - 16 && y < 540) << x << "," << y;
        }
    }
    TermTextEngine();
    g_dwTextSpeed = saved_speed;
}

TEST(SampleText, TheSampleGamesGlyphFileLoadsWithTheTextEngine) {
    testsupport::TempFolders folders;
    testsupport::WriteSampleGame(folders.ProgramFolder());
    testsupport::MapDrivesTo(folders);
    InitGameFileIndexes();
    ASSERT_EQ(InitTextEngine(), 1u);
    ASSERT_EQ(LoadedFontDataFiles().size(), 1u);
    EXPECT_EQ(LoadedFontDataFiles()[0].id, 0u);
    int32_t size = testsupport::kSampleGlyphSize;
    const uint8_t* disc = FindCustomGlyph(1, 0xFF01, &size, nullptr, nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc[0], 0);                 // a corner lies outside
    EXPECT_EQ(disc[14 * size + 14], 255);  // the centre inside
    EXPECT_NE(FindCustomGlyph(1, 0xFF02, &size, nullptr, nullptr), nullptr);
    TermTextEngine();
    EXPECT_TRUE(LoadedFontDataFiles().empty());
    DestroyGameFileIndexes();
}

}  // namespace
}  // namespace engine
