#include "text/text_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/text_recording_glyphs.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"
#include "text/text_reveal.h"

namespace engine {
namespace {

using testsupport::FullBoxMessage;
using testsupport::RecordedGlyph;
using testsupport::ScopedTextEngine;
using testsupport::Sjis;
using testsupport::SjisCode;

TInfo BoxInfo(uint32_t id, int32_t x, int32_t width, uint32_t flags = 0) {
    return testsupport::Box24Info(id, x, 50, width, 72, flags);
}

TextBox* MakeBox(uint32_t flags = 0, int32_t width = 100) {
    TInfo info = BoxInfo(7, 10, width, flags);
    EXPECT_EQ(CreateTextBox(&info, 0), 7);
    return FindTextBox(7);
}

// Where each placed glyph's first position is, from its top-left.
std::vector<int32_t> GlyphPositions(const TextBox* box) {
    std::vector<int32_t> positions;
    for (int32_t p = 0; p < box->cells; ++p) {
        if (box->glyphs[p]) positions.push_back(p);
    }
    return positions;
}

TEST(TextBoxes, GridPlacesCharactersWithTheLineBreakRules) {
    struct Case {
        const char* text;  // UTF-8
        uint32_t flags;
        std::vector<int32_t> positions;
        int32_t cursor;
    };
    // A box 100 wide, font 24, cell 24: 8 half-width columns, column 6 the last full-width place.
    const Case cases[] = {
        {"あいうえ", 0, {0, 2, 4, 8}, 10},
        {"あいう。", 0, {0, 2, 4, 6}, 8},
        {"あいう、", 0, {0, 2, 4, 6}, 8},
        {"あいう」", 0, {0, 2, 4, 6}, 8},
        {"あい――", 0, {0, 2, 4, 6}, 8},    // ― may follow ― into the last place
        {"あいう―", 0, {0, 2, 4, 8}, 10},  // but not anything else
        {"あい……", 0, {0, 2, 4, 6}, 8},
        {"あい━━", 0, {0, 2, 4, 6}, 8},
        {"あいうえ", TEXT_NO_KINSOKU, {0, 2, 4, 6}, 8},
        {"abcdef!", 0, {0, 1, 2, 3, 4, 5, 6}, 7},
        {"abcdef)", 0, {0, 1, 2, 3, 4, 5, 6}, 7},
        {"abcdef}", 0, {0, 1, 2, 3, 4, 5, 6}, 7},
        {"abcdefg", 0, {0, 1, 2, 3, 4, 5, 8}, 9},
        {"abcdefgh", TEXT_NO_KINSOKU, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
        {"abcdef.]", 0, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox(c.flags);
        ASSERT_EQ(box->columns, 8);
        ASSERT_EQ(box->rows, 3);
        PutText(box, Sjis(c.text).c_str(), 1000);
        EXPECT_EQ(GlyphPositions(box), c.positions) << c.text;
        EXPECT_EQ(box->cursor, c.cursor) << c.text;
    }
}

// No row starts with a closing bracket, hanging punctuation or a small kana when the row above
// filled up, and no row ends with an opening bracket: the last character of the row above goes
// down with them. Every layout the rules allow stays as it was.
TEST(TextBoxes, RowsStartWithNoClosingCharacterAndEndWithNoOpeningBracket) {
    struct Case {
        const char* text;  // UTF-8
        uint32_t flags;
        std::vector<int32_t> positions;
        int32_t cursor;
    };
    // 8 half-width columns, column 6 the last full-width place.
    const Case cases[] = {
        {"あいう。」", 0, {0, 2, 8, 10, 12}, 14},  // 」 after a hanging 。
        {"あいう」」", 0, {0, 2, 8, 10, 12}, 14},  // 」 after a hanging 」
        {"あいう！？", 0, {0, 2, 8, 10, 12}, 14},  // ？ after a hanging ！
        {"あいう』）", 0, {0, 2, 8, 10, 12}, 14},
        {"あいうっ", 0, {0, 2, 8, 10}, 12},  // a small kana may not hang
        {"あいうャ", 0, {0, 2, 8, 10}, 12},
        {"あいう〕", 0, {0, 2, 8, 10}, 12},       // a closing bracket that may not hang
        {"あい「う", 0, {0, 2, 8, 10}, 12},       // 「 would end the row
        {"あ「いうえ", 0, {0, 2, 4, 8, 10}, 12},  // 「 with room after it stays
        {"あいう。」", TEXT_NO_KINSOKU, {0, 2, 4, 6, 8}, 10},
        {"。。。。」", 0, {0, 2, 4, 6, 8}, 10},    // a row of closing marks has nothing to carry
        {"あ「「う", 0, {0, 8, 10, 12}, 14},       // opening brackets go down together
        {"「「「「」", 0, {0, 2, 8, 10, 12}, 14},  // unless the row would be left empty
        {"abcdef!)", 0, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
        {"abcdef!))", 0, {0, 1, 2, 3, 4, 8, 9, 10, 11}, 12},
        {"あいうｯ", 0, {0, 2, 8, 10}, 11},  // half-width small kana
        {"abcde(f", 0, {0, 1, 2, 3, 4, 8, 9}, 10},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox(c.flags);
        PutText(box, Sjis(c.text).c_str(), 1000);
        EXPECT_EQ(GlyphPositions(box), c.positions) << c.text;
        EXPECT_EQ(box->cursor, c.cursor) << c.text;
    }
}

// In a box one full-width place wide, that place is every row's first and its last: a
// character there stays, so that no row is left empty for the next.
TEST(TextBoxes, ABoxOnePlaceWideFillsEveryRow) {
    ScopedTextEngine text;
    TextBox* box = MakeBox(0, 24);
    ASSERT_EQ(box->columns, 2);
    PutText(box, Sjis("あいう").c_str(), 1000);
    EXPECT_EQ(GlyphPositions(box), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(box->cursor, 6);
}

// The rules that move text down a row (a row's end carried down with a small kana or a closing
// character, an opening bracket moved off a row's end) never cost a character: a message that
// fits the grid placed by its last-place rule alone is placed that way whole when they would
// leave its end without room, and they keep moving text where there is room. Text already in
// the box that a put carried down goes back where it stood; every glyph stands in its cell,
// and no glyph of a put taken back is left over.
TEST(TextBoxes, RulesThatMoveTextDownNeverCostACharacterThatFits) {
    struct Case {
        const char* before;  // put first (UTF-8)
        const char* text;    // then this
        std::vector<int32_t> positions;
        int32_t cursor;
    };
    // 8 half-width columns (column 6 the last full-width place), 3 rows.
    const Case cases[] = {
        // ッ carries う down, which leaves no room for す。: all 11 the grid's way.
        {"", "あいうッかき。さしす。", {0, 2, 4, 8, 10, 12, 14, 16, 18, 20, 22}, 24},
        // With room, ッ still brings う down.
        {"", "あいうッかき", {0, 2, 8, 10, 12, 16}, 18},
        {"", "あい「うえおかきく。", {0, 2, 4, 8, 10, 12, 16, 18, 20, 22}, 24},
        // 」 would carry down the う。 of the text before it.
        {"あいう。", "」かきくけこ。", {0, 2, 4, 6, 8, 10, 12, 16, 18, 20, 22}, 24},
        {"",
         "abcdefｯhijklmnopqr",
         {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21},
         22},
        // Too long either way: cut where the grid cuts it.
        {"", "あいうッかき。さしす。せ", {0, 2, 4, 8, 10, 12, 14, 16, 18, 20, 22}, 24},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox();
        PutText(box, Sjis(c.before).c_str(), 1000);
        PutText(box, Sjis(c.text).c_str(), 1000);
        const std::string all = Sjis(std::string(c.before) + c.text);
        EXPECT_EQ(GlyphPositions(box), c.positions) << c.text;
        EXPECT_EQ(box->cursor, c.cursor) << c.text;
        EXPECT_EQ(text.glyphs().Live().size(), c.positions.size()) << c.text;
        EXPECT_EQ(box->reveal->glyph_count, int32_t(c.positions.size())) << c.text;
        // In the text's order, each in its cell.
        size_t at = 0;
        for (int32_t p : GlyphPositions(box)) {
            const RecordedGlyph* g = text.glyphs().Get(box->glyphs[p]);
            const bool full = uint8_t(all[at]) >= 0x81 && uint8_t(all[at]) <= 0x9F;
            const uint16_t code =
                full ? uint16_t(uint8_t(all[at]) | uint8_t(all[at + 1]) << 8) : uint8_t(all[at]);
            at += full ? 2 : 1;
            EXPECT_EQ(g->code, code) << c.text << " at " << p;
            EXPECT_EQ(g->x, 10 + (p % 8) * 12) << c.text << " at " << p;
            EXPECT_EQ(g->y, 50 + (p / 8) * 24) << c.text << " at " << p;
        }
    }
    // Put alone on the last row, an opening bracket that would end its row has no row to go
    // to: it stays where the grid places it.
    {
        ScopedTextEngine text;
        TextBox* box = MakeBox();
        SetTextCursor(box, 4, 2);
        EXPECT_EQ(PutDoubleByteChar(box, SjisCode("「")), 1u);
        EXPECT_EQ(GlyphPositions(box), (std::vector<int32_t>{20}));
    }
    // Written over older text, a put taken back leaves the old text it no longer reaches as it
    // stood: 」 carried く。 down onto さ's cell before さ found no room; put again, 」 begins
    // the last row and さ follows it, short of the old さ.
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutText(box, Sjis("あいうかきくけこさし").c_str(), 1000);
    const GlyphHandle old_sa = box->glyphs[20];
    SetTextCursor(box, 0, 0);
    PutText(box, Sjis("あいうかきく。」さ").c_str(), 1000);
    EXPECT_EQ(GlyphPositions(box), (std::vector<int32_t>{0, 2, 4, 8, 10, 12, 14, 16, 18, 20}));
    EXPECT_EQ(box->glyphs[20], old_sa);
    const RecordedGlyph* sa = text.glyphs().Get(old_sa);
    EXPECT_FALSE(sa->deleted);
    EXPECT_EQ(sa->x, 10 + 48);
    EXPECT_EQ(text.glyphs().Live().size(), 10u);
}

// A message that fits its box is placed whole however many glyphs other text holds, as long as
// the glyph table has a free slot for each of its characters: the glyphs of a put taken back
// because carrying left its end without room give their slots back at once. A table with
// fewer free slots still ends the message where the table ends it.
TEST(TextBoxes, AMessageThatFitsIsPlacedWholeWhileTheGlyphTableIsBusy) {
    enum class Put { kText, kMarkup, kCopyPutBack };
    struct Case {
        Put put;
        size_t free_slots;
        size_t placed;
    };
    const Case cases[] = {
        {Put::kText, 340, 340},   {Put::kText, 624, 340},        {Put::kMarkup, 340, 340},
        {Put::kMarkup, 624, 340}, {Put::kCopyPutBack, 340, 340}, {Put::kText, 339, 339},
        {Put::kMarkup, 339, 339},
    };
    const std::string message = FullBoxMessage();
    for (const Case& c : cases) {
        static const char* const kPuts[] = {"text", "markup", "a copy put back"};
        const std::string name =
            std::string(kPuts[int(c.put)]) + ", " + std::to_string(c.free_slots) + " slots free";
        ScopedTextEngine text;
        TInfo info = testsupport::Box24Info(7, 100, 50, 480, 408);
        ASSERT_EQ(CreateTextBox(&info, 0), 7);
        TextBox* box = FindTextBox(7);
        ASSERT_EQ(box->columns, 40);
        ASSERT_EQ(box->rows, 17);
        std::unique_ptr<TextCopy> copy;
        if (c.put == Put::kCopyPutBack) {
            PutText(box, message.c_str(), 100000);
            ASSERT_EQ(GlyphPositions(box).size(), 340u);
            copy = CopyTextBoxText(7, 0);
            ClearTextBox(box);
            SweepGlyphObjects();
        }
        // Other text holds every slot of the table but the free ones.
        TInfo other_info = testsupport::Box24Info(8, 0, 0, 800, 600, TEXT_NO_KINSOKU);
        ASSERT_EQ(CreateTextBox(&other_info, 0), 8);
        const std::string other = Sjis(testsupport::Repeat("あ", int(1024 - c.free_slots)));
        PutText(FindTextBox(8), other.c_str(), 100000);
        ASSERT_EQ(text.glyphs().Live().size(), 1024 - c.free_slots);

        switch (c.put) {
            case Put::kText:
                PutText(box, message.c_str(), 100000);
                break;
            case Put::kMarkup:
                // A markup put cut short counts nothing.
                EXPECT_EQ(PutTextMarkup(box, message.c_str()), c.placed == 340 ? 340u : 0u) << name;
                break;
            case Put::kCopyPutBack:
                PutTextCopy(copy.get());
                break;
        }
        // Every character the grid's last-place rule places, in the message's order.
        std::vector<int32_t> positions;
        std::vector<uint16_t> codes;
        for (size_t i = 0; i < c.placed; ++i) {
            positions.push_back(int32_t(2 * i));
            codes.push_back(uint16_t(uint8_t(message[2 * i]) | uint8_t(message[2 * i + 1]) << 8));
        }
        EXPECT_EQ(GlyphPositions(box), positions) << name;
        std::vector<uint16_t> placed_codes;
        for (int32_t p : GlyphPositions(box)) {
            placed_codes.push_back(text.glyphs().Get(box->glyphs[p])->code);
        }
        EXPECT_EQ(placed_codes, codes) << name;
        EXPECT_EQ(text.glyphs().Live().size(), 1024 - c.free_slots + c.placed) << name;
        EXPECT_EQ(box->reveal->glyph_count, int32_t(c.placed)) << name;
    }
}

// A carried character takes its code, glyph and place along; a row started by a new line is
// the script's own, whatever comes first in it.
TEST(TextBoxes, CarriedCharactersMoveWholeAndANewLineIsLeftAlone) {
    {
        ScopedTextEngine text;
        TextBox* box = MakeBox();
        PutText(box, Sjis("あいう。」").c_str(), 1000);
        const std::string u = Sjis("う");
        EXPECT_EQ(box->codes[4], 0);
        EXPECT_EQ(box->codes[5], 0);
        EXPECT_EQ(box->codes[8], uint8_t(u[0]));
        EXPECT_EQ(box->codes[9], uint8_t(u[1]));
        RecordedGlyph* carried = text.glyphs().Get(box->glyphs[8]);
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->code, SjisCode("う"));
        EXPECT_EQ(carried->x, 10);
        EXPECT_EQ(carried->y, 74);
        EXPECT_EQ(text.glyphs().Live().size(), 5u);
    }
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutText(box, Sjis("あいう").c_str(), 1000);
    TextNewLine(box);
    PutText(box, Sjis("」").c_str(), 1000);
    EXPECT_EQ(GlyphPositions(box), (std::vector<int32_t>{0, 2, 4, 8}));
}

TEST(TextBoxes, GlyphsStandInTheirCellsAndCodesMirrorTheGrid) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutText(box, Sjis("あいうえA").c_str(), 1000);
    auto glyphs = text.glyphs().Live();
    ASSERT_EQ(glyphs.size(), 5u);
    const int32_t expected_xy[5][2] = {{10, 50}, {34, 50}, {58, 50}, {10, 74}, {34, 74}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(glyphs[i]->x, expected_xy[i][0]) << i;
        EXPECT_EQ(glyphs[i]->y, expected_xy[i][1]) << i;
        EXPECT_EQ(glyphs[i]->size, 24);
        EXPECT_EQ(glyphs[i]->font_type, 1u);
        EXPECT_TRUE(glyphs[i]->own_dc);
    }
    const std::string e = Sjis("え");
    EXPECT_EQ(box->codes[8], uint8_t(e[0]));
    EXPECT_EQ(box->codes[9], uint8_t(e[1]));
    EXPECT_EQ(box->codes[6], 0);
    EXPECT_EQ(box->codes[10], 'A');
    EXPECT_EQ(glyphs[4]->code, 0x41);
    // Code 0 is one empty full-width position without a glyph.
    EXPECT_EQ(PutDoubleByteChar(box, 0), 1u);
    EXPECT_EQ(box->cursor, 13);
    EXPECT_EQ(text.glyphs().Live().size(), 5u);
    EXPECT_EQ(CountTextBoxLines(box), 2);
    EXPECT_EQ(CountTextBoxCodes(box), 9);
}

TEST(TextBoxes, FullGridRefusesAndFailedGlyphChangesNothing) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutText(box, Sjis("あいうえおかきく").c_str(), 1000);
    // Rows of three full-width characters, each fourth moved to the next row.
    EXPECT_EQ(GlyphPositions(box), (std::vector<int32_t>{0, 2, 4, 8, 10, 12, 16, 18}));
    EXPECT_EQ(box->cursor, 20);
    EXPECT_EQ(PutDoubleByteChar(box, SjisCode("け")), 1u);
    EXPECT_EQ(PutDoubleByteChar(box, SjisCode("こ")), 0u);  // its next row is past the grid
    EXPECT_EQ(box->cursor, 22);

    // A glyph that cannot be made leaves cursor, codes and the glyph at the target alone, even
    // when the character would first have moved to the next row.
    SetTextCursor(box, 6, 0);
    text.glyphs().capacity = 0;
    EXPECT_EQ(PutDoubleByteChar(box, SjisCode("こ")), 0u);
    EXPECT_EQ(box->cursor, 6);
    EXPECT_NE(box->glyphs[8], nullptr);
    EXPECT_EQ(box->codes[8], uint8_t(Sjis("え")[0]));
    // A box whose codes need no glyphs keeps working without any.
    SetTextBoxFlags(box, TEXT_CODES_ONLY);
    EXPECT_EQ(PutDoubleByteChar(box, SjisCode("こ")), 1u);
    EXPECT_EQ(box->cursor, 10);
    EXPECT_EQ(box->glyphs[8], nullptr);
}

TEST(TextBoxes, CentredRowsTruncateTowardZero) {
    ScopedTextEngine text;
    TInfo info = BoxInfo(1, 100, 100, TEXT_CENTER_ROWS);
    CreateTextBox(&info, 0);
    PutText(FindTextBox(1), Sjis("あいう").c_str(), 1000);
    std::vector<int32_t> xs;
    for (auto* glyph : text.glyphs().Live()) xs.push_back(glyph->x);
    EXPECT_EQ(xs, (std::vector<int32_t>{114, 138, 162}));

    // Eight half-width characters in a box 101 wide: the row (108) is wider than the box.
    info = BoxInfo(2, 100, 101, TEXT_CENTER_ROWS | TEXT_NO_KINSOKU);
    CreateTextBox(&info, 0);
    const size_t before = text.glyphs().Live().size();
    PutText(FindTextBox(2), "abcdefgh", 1000);
    EXPECT_EQ(text.glyphs().Live()[before]->x, 97);
    EXPECT_EQ(text.glyphs().Live()[before + 7]->x, 97 + 84);
}

TEST(TextBoxes, TableHoldsAtMost127BoxesAndKeepsItsSlotsPacked) {
    ScopedTextEngine text;
    for (uint32_t id = 0; id < 127; ++id) {
        TInfo info = BoxInfo(id, 0, 100);
        ASSERT_EQ(CreateTextBox(&info, 0), int32_t(id));
    }
    TInfo extra = BoxInfo(500, 0, 100);
    EXPECT_EQ(CreateTextBox(&extra, 0), -1);
    TInfo same = BoxInfo(5, 0, 100);
    EXPECT_EQ(CreateTextBox(&same, 0), -1);  // refused too when the table is full
    DeleteTextBox(FindTextBox(3));
    EXPECT_EQ(g_nTextBoxCount, 126);
    EXPECT_EQ(g_apTextBoxes[3]->id, 4u);
    EXPECT_EQ(g_apTextBoxes[126], nullptr);
    TextBox* old_five = FindTextBox(5);
    same.iX = 40;
    EXPECT_EQ(CreateTextBox(&same, 0), 5);
    EXPECT_EQ(g_nTextBoxCount, 126);
    EXPECT_NE(FindTextBox(5), old_five);
    EXPECT_EQ(FindTextBox(5)->x, 40);
    EXPECT_EQ(g_apTextBoxes[4], FindTextBox(5));
    DeleteAllTextBoxes();
    EXPECT_EQ(g_nTextBoxCount, 0);
    EXPECT_EQ(FindTextBox(5), nullptr);
}

TEST(TextBoxes, BoxLikeAnotherTakesTheLowestFreeAutomaticId) {
    ScopedTextEngine text;
    TInfo a = BoxInfo(0x80000001u, 0, 100);
    TInfo b = BoxInfo(0x80000000u, 0, 100);
    CreateTextBox(&a, 0);
    CreateTextBox(&b, 2);
    TextBox* model = FindTextBox(0x80000001u);
    SetTextBoxRuby(model, 12, 14);
    EXPECT_EQ(uint32_t(CreateTextBoxLike(model, 0)), 0x80000002u);
    TextBox* like = FindTextBox(0x80000002u);
    EXPECT_EQ(like->columns, model->columns);
    EXPECT_EQ(like->ruby_on, 1);
    EXPECT_EQ(like->ruby_size, 12);
    EXPECT_EQ(like->cursor, 0);
}

TEST(TextBoxes, BadGeometryMakesNoBox) {
    ScopedTextEngine text;
    struct Case {
        int32_t width, height, cell, line, font;
    };
    const Case cases[] = {
        {20, 72, 24, 24, 24},           // font wider than the box
        {100, 20, 24, 24, 24},          // font higher than the box
        {100, 72, 0, 24, 24},           // no cell width
        {100, 72, 24, -1, 24},          // no line height
        {2000000000, 72, 1, 1, -2000},  // a grid no screen needs
        // sides whose product is past 64 bits
        {INT32_MAX, INT32_MAX, 1, 1, INT32_MIN},
    };
    for (const Case& c : cases) {
        TInfo info = BoxInfo(1, 0, c.width);
        info.iHeight = c.height;
        info.iCellWidth = c.cell;
        info.iLineHeight = c.line;
        info.iFontSize = c.font;
        EXPECT_EQ(CreateTextBox(&info, 0), -1) << c.width << " " << c.cell;
    }
    EXPECT_EQ(g_nTextBoxCount, 0);
}

TEST(TextBoxes, BackspaceNewLineAndCursor) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    PutText(box, Sjis("あ").c_str(), 100);
    PutSingleByteChar(box, 'b');
    TextBackspace(box);  // the single-byte b
    EXPECT_EQ(box->cursor, 2);
    EXPECT_EQ(box->codes[2], 0);
    EXPECT_EQ(text.glyphs().Live().size(), 1u);
    TextBackspace(box);  // lands on あ's second half: its glyph goes, cursor on its first
    EXPECT_EQ(box->cursor, 0);
    EXPECT_EQ(text.glyphs().Live().size(), 0u);
    EXPECT_EQ(box->codes[0], 0);
    EXPECT_EQ(box->codes[1], uint8_t(Sjis("あ")[1]));  // only the first byte is cleared
    TextBackspace(box);
    EXPECT_EQ(box->cursor, 0);
    // Special glyph 0 is stored with a code byte of 0: its glyph goes all the same.
    ASSERT_EQ(PutDoubleByteChar(box, 0xFF00), 1u);
    TextBackspace(box);
    EXPECT_EQ(box->cursor, 0);
    EXPECT_EQ(text.glyphs().Live().size(), 0u);

    EXPECT_EQ(SetTextCursor(box, 8, 0), 1u);  // column = columns: the next row's start
    EXPECT_EQ(box->cursor, 8);
    SetTextCursor(box, 100, 100);
    EXPECT_EQ(box->cursor, 8 + 3 * 8);
    TextBackspace(box);  // past the grid every position is empty
    EXPECT_EQ(box->cursor, 31);
    SetTextCursor(box, 3, 1);
    TextNewLine(box);
    EXPECT_EQ(box->cursor, 16);
    TextNewLine(box);
    EXPECT_EQ(box->cursor, 24);  // from the last row: the end of the grid
    EXPECT_EQ(GetTextCursor(nullptr), -1);
    EXPECT_EQ(SetTextCursor(nullptr, 0, 0), 0u);
}

TEST(TextBoxes, TextWrittenIntoAHiddenBoxStaysHiddenUntilShown) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    SetTextBoxVisible(box, 0);
    PutText(box, Sjis("あい").c_str(), 100);
    for (auto* glyph : text.glyphs().Live()) EXPECT_EQ(glyph->visible, 0u);
    SetTextBoxVisible(box, 1);
    for (auto* glyph : text.glyphs().Live()) EXPECT_EQ(glyph->visible, 1u);
}

TEST(TextBoxes, LeadByteAtTheEndOfTextEndsIt) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    const char text_bytes[] = {'a', '\x82', '\0', 'b', '\0'};
    PutText(box, text_bytes, 100);
    EXPECT_EQ(box->cursor, 1);
    // The byte limit cuts a character as the end of the text does.
    PutText(box, Sjis("あい").c_str(), 3);
    EXPECT_EQ(box->cursor, 3);
}

}  // namespace
}  // namespace engine
