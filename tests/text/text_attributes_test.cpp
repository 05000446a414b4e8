#include "text/text_box_attributes.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/text_recording_glyphs.h"
#include "text/text_markup.h"

namespace engine {
namespace {

using testsupport::ScopedTextEngine;
using testsupport::Sjis;

// At (10, 50), font 24, cell 24, line 24, ruby 12 raised by 14.
TextBox* MakeBox(int32_t width = 200) {
    TInfo info = testsupport::Box24Info(1, 10, 50, width, 72);
    info.bRuby = 1;
    info.iRubySize = 12;
    info.iRubyOffset = 14;
    CreateTextBox(&info, 0);
    return FindTextBox(1);
}

TEST(TextBoxAttributes, AlphaRequestIsKeptAndTheGlyphsBeforeTheCursorFollow) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutTextMarkup(box, Sjis("あい\\{漢|かん}").c_str());
    TextBackspace(box);  // cursor back onto 漢: it is gone; あ and い stay before the cursor
    PutTextMarkup(box, Sjis("う").c_str());
    SetTextCursor(box, 2, 0);  // う now lies behind the cursor
    AddTextBoxAlpha(box, -300);
    EXPECT_EQ(GetTextBoxAlpha(box), -45);
    EXPECT_EQ(box->alpha, 0);
    AddTextBoxAlpha(box, 100);
    EXPECT_EQ(GetTextBoxAlpha(box), 55);
    EXPECT_EQ(box->alpha, 55);
    EXPECT_EQ(text.glyphs().Get(box->glyphs[0])->alphas[0], 55u);
    EXPECT_EQ(text.glyphs().Get(box->glyphs[2])->alphas[0], 255u);  // behind the cursor
    EXPECT_EQ(text.glyphs().Get(box->glyphs[4])->alphas[0], 255u);
    for (GlyphHandle ruby : box->ruby_glyphs) {
        if (ruby) {
            EXPECT_EQ(text.glyphs().Get(ruby)->alphas[0], 255u);
        }
    }
    // A cursor past the grid touches the whole grid and nothing beyond it.
    SetTextCursor(box, 1000, 1000);
    SetTextBoxAlpha(box, 9);
    EXPECT_EQ(text.glyphs().Get(box->glyphs[2])->alphas[0], 9u);
}

TEST(TextBoxAttributes, ShadowOffsetsAndColours) {
    struct Case {
        int32_t x, y;
        uint8_t on;
        float fx, fy;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f, 0.0f},
        {65538, -3, 1, 0.5f, -3.0f},
        {-65538, 0, 1, -0.5f, 0.0f},
        {2, 1, 1, 2.0f, 1.0f},
        {0x30000, 0, 1, 3.0f, 0.0f},  // a fraction over 0: whole pixels
        {INT32_MIN, 0, 1, -32768.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox();
        const uint32_t colors[4] = {0xFF112233, 0x01445566, 0x778899, 0xAABBCC};
        SetTextBoxShadow(box, c.x, c.y, colors);
        EXPECT_EQ(box->style.bShadow, c.on) << c.x;
        EXPECT_EQ(box->style.fShadowX, c.fx) << c.x;
        EXPECT_EQ(box->style.fShadowY, c.fy) << c.x;
        EXPECT_EQ(box->style.dwShadowColor[0], 0x112233u);
        EXPECT_EQ(box->style.dwShadowColor[1], 0x445566u);
    }
}

TEST(TextBoxAttributes, ColoursApplyToLaterGlyphsAndMovesToAllOfThem) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutTextMarkup(box, Sjis("\\{あ|い}").c_str());
    const uint32_t red[4] = {0xFFFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
    SetTextBoxColors(box, red);
    const uint32_t blue[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    SetTextBoxAltColors(box, blue);
    PutTextMarkup(box, Sjis("う").c_str());
    auto glyphs = text.glyphs().Live();
    EXPECT_EQ(glyphs[0]->face_colors[0], 0u);
    EXPECT_EQ(glyphs[2]->face_colors[0], 0xFF0000u);
    EXPECT_EQ(glyphs[2]->style.dwEdgeColor[3], 0xFFu);
    uint32_t out[4] = {};
    EXPECT_EQ(GetTextBoxColors(box, out), 1u);
    EXPECT_EQ(out[0], 0xFF0000u);

    MoveTextBoxTo(box, 110, 40);
    EXPECT_EQ(glyphs[0]->x, 110);
    EXPECT_EQ(glyphs[0]->y, 40);
    EXPECT_EQ(glyphs[1]->x, 116);  // the ruby moved by the same (+100, -10)
    EXPECT_EQ(glyphs[1]->y, 26);
    MoveTextBoxBy(box, -10, 10);
    EXPECT_EQ(box->x, 100);
    EXPECT_EQ(glyphs[2]->x, 124);

    EXPECT_EQ(SetTextBoxVisible(box, 1), 1u);  // unchanged: nothing to do
    EXPECT_EQ(SetTextBoxVisible(box, 0), 1u);
    for (auto* glyph : glyphs) EXPECT_EQ(glyph->visible, 0u);
    EXPECT_EQ(GetTextBoxVisible(box), 0u);
    EXPECT_EQ(SetTextBoxVisible(nullptr, 0), 0u);
}

TEST(TextBoxAttributes, CopyTakesTheGridOrWhatFollowsTheMark) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutTextMarkup(box, Sjis("あ").c_str());
    MarkTextBoxCursor(box);
    auto empty = CopyTextBoxText(1, 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->code_count, 0);
    PutTextMarkup(box, Sjis("いA").c_str());
    auto tail = CopyTextBoxText(1, 1);
    EXPECT_EQ(tail->code_count, 3);
    EXPECT_EQ(tail->codes[0], uint8_t(Sjis("い")[0]));
    EXPECT_EQ(tail->codes[2], 'A');
    auto whole = CopyTextBoxText(1, 0);
    EXPECT_EQ(whole->code_count, box->cells);
    EXPECT_EQ(whole->cursor, 5);
    EXPECT_EQ(whole->id, 1u);
    EXPECT_FALSE(whole->has_ruby);
    // A mark behind the cursor, or a cursor off the grid, copies only what lies on it.
    TextBackspace(box);
    TextBackspace(box);
    TextBackspace(box);
    ASSERT_EQ(box->cursor, 0);
    EXPECT_EQ(CopyTextBoxText(1, 1)->code_count, 0);
    SetTextCursor(box, 1000, 1000);
    EXPECT_EQ(CopyTextBoxText(1, 1)->code_count, box->cells - 2);
    EXPECT_EQ(CopyTextBoxText(99, 0), nullptr);
}

TEST(TextBoxAttributes, CopiedRubyPositionsCountAlongTheText) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    const uint32_t green[4] = {0x00FF00, 0, 0, 0};
    SetTextBoxColors(box, green);
    PutTextMarkup(box, Sjis("\\{漢字|かんじ}\\nあ\\{漢|かん}").c_str());
    auto copy = CopyTextBoxText(1, 0);
    ASSERT_TRUE(copy->has_ruby);
    EXPECT_EQ(copy->ruby_size, 12);
    EXPECT_EQ(copy->ruby_offset, 14);
    EXPECT_EQ(copy->font_type, 1);
    // Row 0: ruby at x 12, 28, 44: trunc((x - 10 + 6) x 100 / 12). Row 1: 漢 after あ at x 34,
    // ruby at 34 and 46, plus 100 x the 4 positions the glyphs of row 0 hold.
    std::vector<int32_t> positions;
    for (const TextCopyRuby& ruby : copy->ruby) positions.push_back(ruby.position);
    EXPECT_EQ(positions, (std::vector<int32_t>{66, 200, 333, 650, 750}));
    EXPECT_EQ(copy->ruby[0].code, testsupport::SjisCode("か"));
    EXPECT_EQ(copy->ruby[0].face_colors[0], 0x00FF00u);
}

TEST(TextBoxAttributes, PuttingACopyBackRestoresTheWholeGrid) {
    ScopedTextEngine text;
    TextBox* box = MakeBox(100);  // 8 columns: the fourth character goes to the next row
    PutTextMarkup(box, Sjis("あいうえ\\nお").c_str());
    auto copy = CopyTextBoxText(1, 0);
    ClearTextBox(box);
    PutTextCopy(copy.get());
    std::vector<int32_t> positions;
    for (int32_t p = 0; p < box->cells; ++p) {
        if (box->glyphs[p]) positions.push_back(p);
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{0, 2, 4, 8, 16}));
    EXPECT_EQ(box->cursor, 18);
}

// Put back, a copy's characters stand where they stood, all of them: also a message placed
// without carrying a row's end down because carrying would have cut it, whose 」 begins a row
// that the row above ran into.
TEST(TextBoxAttributes, ACopyPutBackKeepsEveryCharacterInItsCell) {
    struct Case {
        const char* text;
        int32_t glyphs;
    };
    for (const Case& c : {Case{"あいう。」かきくけこ。", 11}, Case{"あいうッかき", 6}}) {
        const char* text = c.text;
        ScopedTextEngine text_engine;
        TextBox* box = MakeBox(100);  // 8 columns, 3 rows
        PutTextMarkup(box, Sjis(text).c_str());
        const std::vector<uint8_t> codes = box->codes;
        const int32_t cursor = box->cursor;
        auto copy = CopyTextBoxText(1, 0);
        ClearTextBox(box);
        PutTextCopy(copy.get());
        EXPECT_EQ(box->codes, codes) << text;
        EXPECT_EQ(box->cursor, cursor) << text;
        int32_t glyphs = 0;
        for (int32_t p = 0; p < box->cells; ++p) {
            if (box->glyphs[p]) {
                ++glyphs;
                EXPECT_NE(box->codes[p], 0) << text << " at " << p;
            }
        }
        EXPECT_EQ(glyphs, c.glyphs) << text;
    }
}

}  // namespace
}  // namespace engine
