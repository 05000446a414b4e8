/*
 * Tests how the text box's reveal makes its glyphs fade in one after another. ClearTextBox picks
 * the delay, step and fade preset from the display mode and text speed. StartTextReveal and each
 * UpdateTextReveal frame then raise every glyph's alpha toward the box alpha. FinishAllTextReveal,
 * RemoveRevealGlyph and ClearTextBox end or reshape a queue. Each test builds its own
 * ScopedTextEngine, and the mode and speed must be set before ClearTextBox because that call reads
 * the preset.
 */
#include "text/text_reveal.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"

namespace engine {
namespace {

using testsupport::RecordedGlyph;
using testsupport::ScopedTextEngine;
using testsupport::Sjis;

// Sets the text display mode (bits 4 to 7 of the system flags) for one test.
class ScopedTextMode {
public:
    explicit ScopedTextMode(uint32_t mode) : saved_(g_dwSystemFlags.load()) {
        // Only bits 4 to 7 change: with a saved word of 0x12 and mode 3 the flags become 0x32.
        g_dwSystemFlags.store((saved_ & ~0xF0u) | (mode << 4));
    }
    // The whole saved word is written back, so any other flag bit a test changed is reverted too.
    ~ScopedTextMode() { g_dwSystemFlags.store(saved_); }

private:
    uint32_t saved_;
};

// Builds a 400 x 48 box at the origin and returns the engine's record for that id.
TextBox* MakeBox(uint32_t id = 1) {
    TInfo info = testsupport::Box24Info(id, 0, 0, 400, 48);
    CreateTextBox(&info, 0);
    return FindTextBox(id);
}

std::vector<uint32_t> Alphas(const ScopedTextEngine& text, const TextBox* box) {
    std::vector<uint32_t> alphas;
    // Null handles in box->glyphs are skipped, so the vector holds one alpha per drawn glyph, read
    // from its first alpha entry.
    for (GlyphHandle glyph : box->glyphs) {
        if (glyph)
            alphas.push_back(const_cast<ScopedTextEngine&>(text).glyphs().Get(glyph)->alphas[0]);
    }
    return alphas;
}

TEST(TextReveal, PresetsFollowTheModeAndTheSpeed) {
    struct Case {
        uint32_t mode, speed;
        int32_t delay, step, fade;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},     {0, 50, 26, 50, 20}, {0, 100, 1, 100, 1},
        {0, 80, 11, 80, 11}, {1, 50, 3, 1, 5},    {2, 50, 3, 3, 3},
        {3, 50, 1, 3, 3},    {4, 0, 26, 50, 20},  // modes 4 to 15 keep what the box had (its
                                                  // creation's preset)
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox();
        ScopedTextMode mode(c.mode);
        g_dwTextSpeed = c.speed;
        ClearTextBox(box);
        // The mode and speed go into the message so that a failing row of the table can be told
        // apart.
        EXPECT_EQ(box->reveal->delay, c.delay) << c.mode << " " << c.speed;
        EXPECT_EQ(box->reveal->step, c.step) << c.mode << " " << c.speed;
        EXPECT_EQ(box->reveal->fade, c.fade) << c.mode << " " << c.speed;
    }
}

TEST(TextReveal, GlyphsFadeInOneAfterAnotherFrameByFrame) {
    ScopedTextEngine text;
    ScopedTextMode mode(0);
    TextBox* box = MakeBox();
    ClearTextBox(box);  // speed 50: delay 26, step 50, fade 20
    PutTextMarkup(box, Sjis("あいう").c_str());
    // Markup alone leaves glyphs at full alpha; only StartTextReveal makes them transparent.
    EXPECT_EQ(Alphas(text, box), (std::vector<uint32_t>{255, 255, 255}));  // not started yet
    StartTextReveal(box);
    EXPECT_EQ(IsTextRevealRunning(), 1u);
    // The k-th glyph starts at k x 26; the clock moves 50 a frame; alpha = frame x 255 / 20.
    const std::vector<std::vector<uint32_t>> frames = {
        {0, 0, 0}, {13, 0, 0}, {26, 13, 0}, {38, 26, 13}, {51, 38, 26},
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        UpdateTextReveal();
        EXPECT_EQ(Alphas(text, box), frames[f]) << "frame " << f + 1;
    }
    int frame = int(frames.size());
    // The cap of 100 frames ends the loop should the reveal never stop.
    while (IsTextRevealRunning() && frame < 100) {
        UpdateTextReveal();
        ++frame;
    }
    // The third glyph starts at 2 x 26 = 52, which the clock passes in frame 3; 20 frames of fade
    // from there end in frame 23.
    EXPECT_EQ(frame, 23);  // the third glyph started fading in frame 3 and takes 20 frames
    EXPECT_EQ(Alphas(text, box), (std::vector<uint32_t>{255, 255, 255}));
}

TEST(TextReveal, SpeedZeroShowsEverythingInTheSecondFrameAtFullAlpha) {
    ScopedTextEngine text;
    ScopedTextMode mode(0);
    g_dwTextSpeed = 0;
    TextBox* box = MakeBox();
    ClearTextBox(box);
    SetTextBoxAlpha(box, 128);
    PutTextMarkup(box, Sjis("あい").c_str());
    StartTextReveal(box);
    // With speed 0 every preset value is 0, so the first frame still shows alpha 0 and the second
    // shows the result.
    UpdateTextReveal();
    EXPECT_EQ(Alphas(text, box), (std::vector<uint32_t>{0, 0}));
    UpdateTextReveal();
    EXPECT_EQ(Alphas(text, box), (std::vector<uint32_t>{255, 255}));  // not the box's 128
    EXPECT_EQ(IsTextRevealRunning(), 0u);
}

TEST(TextReveal, TheBoxAlphaIsTheTarget) {
    ScopedTextEngine text;
    ScopedTextMode mode(3);  // delay 1, step 3, fade 3
    TextBox* box = MakeBox();
    ClearTextBox(box);
    SetTextBoxAlpha(box, 128);
    PutTextMarkup(box, Sjis("あい").c_str());
    StartTextReveal(box);
    for (int i = 0; i < 3; ++i) UpdateTextReveal();
    // Fade 3 with a target of 128: after three frames the first glyph has two thirds (85.3 -> 85)
    // and the second one third (42.7 -> 43).
    EXPECT_EQ(Alphas(text, box), (std::vector<uint32_t>{85, 43}));  // 2 x 128 / 3, 128 / 3
    for (int i = 0; i < 10; ++i) UpdateTextReveal();
    EXPECT_EQ(Alphas(text, box), (std::vector<uint32_t>{128, 128}));
    PutTextMarkup(box, Sjis("う").c_str());
    StartTextReveal(box);
    FinishAllTextReveal();
    EXPECT_EQ(Alphas(text, box), (std::vector<uint32_t>{128, 128, 128}));
    // Finishing moves the reveal's position up to where the next glyph would start.
    EXPECT_EQ(box->reveal->position, box->reveal->next_start);
}

TEST(TextReveal, HiddenBoxWaitsAndAnEmptyRevealEndsAtTheNextFrame) {
    ScopedTextEngine text;
    TextBox* hidden = MakeBox(1);
    TextBox* empty = MakeBox(2);
    ClearTextBox(hidden);
    PutTextMarkup(hidden, Sjis("あ").c_str());
    // The box is hidden after its markup is placed, so its reveal is queued but does not advance.
    SetTextBoxVisible(hidden, 0);
    StartTextReveal(hidden);
    StartTextReveal(empty);
    UpdateTextReveal();
    // A reveal with no glyphs stops on its first update, while the hidden box's reveal keeps
    // running for all 51 frames.
    EXPECT_EQ(IsRevealRunning(empty->reveal), 0);
    for (int i = 0; i < 50; ++i) UpdateTextReveal();
    EXPECT_EQ(IsTextRevealRunning(), 1u);
    EXPECT_EQ(Alphas(text, hidden), (std::vector<uint32_t>{0}));
    FinishAllTextReveal();  // the player's click
    EXPECT_EQ(IsTextRevealRunning(), 0u);
    EXPECT_EQ(Alphas(text, hidden), (std::vector<uint32_t>{255}));
}

TEST(TextReveal, RemovingAGlyphMovesTheLaterOnesUp) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    ClearTextBox(box);  // delay 26
    PutTextMarkup(box, Sjis("あいうえお").c_str());
    TextReveal* reveal = box->reveal;
    // Glyph slots 2, 4 and 8 of box->glyphs are the second, third and fifth glyphs of the queue.
    reveal->glyph_queue[2].frame = 5;  // a state that stays with its entry
    GlyphHandle second = box->glyphs[2];
    GlyphHandle third = box->glyphs[4];
    GlyphHandle fifth = box->glyphs[8];
    EXPECT_EQ(RemoveRevealGlyph(reveal, second), 1u);
    // Once removed, the handle is no longer queued, so a second removal finds nothing and returns
    // 0.
    EXPECT_EQ(RemoveRevealGlyph(reveal, second), 0u);
    EXPECT_EQ(reveal->glyph_count, 4);
    EXPECT_EQ(reveal->glyph_queue[1].glyph, third);
    // The moved entry takes the start of its new place, 1 x 26, and the next start becomes 4 x 26
    // = 104.
    EXPECT_EQ(reveal->glyph_queue[1].start, 26);
    EXPECT_EQ(reveal->glyph_queue[2].frame, 5);
    EXPECT_EQ(reveal->glyph_queue[3].glyph, fifth);
    EXPECT_EQ(reveal->glyph_queue[4].glyph, nullptr);
    EXPECT_EQ(reveal->glyph_queue[4].start, 0);
    EXPECT_EQ(reveal->next_start, 4 * 26);
}

TEST(TextReveal, ClearingDuringARevealEmptiesAndStopsIt) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutTextMarkup(box, Sjis("あいう").c_str());
    StartTextReveal(box);
    UpdateTextReveal();
    ClearTextBox(box);
    EXPECT_EQ(IsRevealRunning(box->reveal), 0);
    EXPECT_EQ(box->reveal->glyph_count, 0);
    EXPECT_EQ(box->reveal->next_start, 0);
    // Clearing also frees the glyphs the reveal was drawing, so the engine holds none.
    EXPECT_EQ(text.glyphs().Live().size(), 0u);
}

}  // namespace
}  // namespace engine
