// The text boxes' block of a saved game on the text engine with a recording glyph back end: the
// bytes written for the boxes of level 0 against a block built by hand, the boxes made again
// with their characters in their cells, and blocks that are not laid out as written refused.
#include "text/text_box_save_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/saved_game_writer.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"

namespace {

using namespace engine;
using testsupport::Box24Info;
using testsupport::SjisCode;

constexpr uint32_t kBox = 7;
constexpr uint32_t kRed[4] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};

// A glyph of a box: the cell it stands in, its character and its top-left.
struct CellGlyph {
    int32_t cell;
    uint16_t code;
    int32_t x, y;
    bool operator==(const CellGlyph&) const = default;
    friend void PrintTo(const CellGlyph& g, std::ostream* os) {
        *os << "cell " << g.cell << " code " << std::hex << g.code << std::dec << " at (" << g.x
            << ", " << g.y << ")";
    }
};

class TextBoxSaveBlock : public ::testing::Test {
protected:
    // A box of 2 rows of 8 half-width places at level 0 holding a full-width character at
    // column 0 and a red half-width one at column 2, hidden, with its cursor after them; and
    // a box of level 1.
    TextBox* BuildBoxes() {
        TInfo info = Box24Info(kBox, 10, 20, 96, 48);
        for (uint32_t& c : info.stColorInfo.dwFaceColor) c = 0x00FF00;
        info.stColorInfo.bShadow = 1;
        info.stColorInfo.fShadowX = 1.5f;
        EXPECT_EQ(CreateTextBox(&info, 0), int32_t(kBox));
        TextBox* box = FindTextBox(kBox);
        PutDoubleByteChar(box, SjisCode("あ"));
        SetTextCursor(box, 2, 0);
        PutSingleByteChar(box, 'a');
        SetGlyphColors(box->glyphs[2], kRed);
        SetTextBoxVisible(box, 0);
        const TInfo other = Box24Info(8, 0, 0, 96, 48);
        CreateTextBox(&other, 1);
        return box;
    }

    static TextBoxSaveRecord ExpectedRecord() {
        TextBoxSaveRecord r;
        r.id = kBox;
        r.font_type = 1;
        r.columns = 8;
        r.rows = 2;
        r.width = 96;
        r.height = 48;
        for (uint32_t& c : r.style.dwFaceColor) c = 0x00FF00;
        r.style.bShadow = 1;
        r.style.fShadowX = 1.5f;
        r.half_cell = 12;
        r.line_height = 24;
        r.x = 10;
        r.y = 20;
        r.font_size = 24;
        r.cursor = 3;
        const uint16_t a = SjisCode("あ");
        r.codes = {uint8_t(a), uint8_t(a >> 8), 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        r.cells.resize(16);
        r.cells[0] = {1, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}};
        r.cells[2] = {1, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}};
        return r;
    }

    static std::vector<uint8_t> Saved() {
        std::vector<uint8_t> block(SaveTextBoxes(nullptr), 0xEE);
        EXPECT_EQ(SaveTextBoxes(block.data()), block.size());
        return block;
    }

    // What a load does with the boxes: the block written and read back, every box gone, the
    // boxes made again from it. The number made again.
    static uint32_t SavedAndRestored() {
        const std::vector<uint8_t> block = Saved();
        std::vector<TextBoxSaveRecord> records;
        EXPECT_TRUE(ParseTextBoxBlock(block.data(), block.size(), &records));
        DeleteAllTextBoxes();
        SweepGlyphObjects();
        return RestoreTextBoxes(records);
    }

    testsupport::ScopedTextEngine text_;
};

TEST_F(TextBoxSaveBlock, WritesTheBoxesOfLevelZeroCellByCell) {
    EXPECT_EQ(Saved(), std::vector<uint8_t>(4, 0));  // no box: N = 0
    BuildBoxes();
    // 4 + 128 + 16 code bytes + 16 x 20 cell bytes; the box of level 1 is not written.
    EXPECT_EQ(SaveTextBoxes(nullptr), 4u + 464u);
    EXPECT_EQ(Saved(), testsupport::TextBoxBlock({ExpectedRecord()}));
}

TEST_F(TextBoxSaveBlock, MakesTheBoxesAgainWithTheirCharactersInTheirCells) {
    BuildBoxes();
    ASSERT_EQ(SavedAndRestored(), 1u);

    ASSERT_EQ(g_nTextBoxCount, 1);
    TextBox* box = FindTextBox(kBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->level, 0u);
    // The grid's bytes; the box keeps as many again behind them, all zero.
    std::vector<uint8_t> codes = ExpectedRecord().codes;
    codes.resize(box->codes.size(), 0);
    EXPECT_EQ(box->codes, codes);
    EXPECT_EQ(box->cursor, 3);
    EXPECT_EQ(box->visible, 0u);
    auto* full = text_.glyphs().Get(box->glyphs[0]);
    auto* half = text_.glyphs().Get(box->glyphs[2]);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(full->code, SjisCode("あ"));
    EXPECT_EQ(half->code, 'a');
    EXPECT_EQ(half->face_colors[0], 0xFF0000u);
    EXPECT_EQ(full->face_colors[0], 0x00FF00u);
    EXPECT_EQ(half->visible, 0u);
    // Their places: the cells they stood in.
    EXPECT_EQ(full->x, 10);
    EXPECT_EQ(half->x, 10 + 24);
}

// A box that centres its rows brings every glyph back where it stood, not at the left of its
// cells: rows of different lengths, each centred on its own.
TEST_F(TextBoxSaveBlock, ACentredBoxsGlyphsComeBackWhereTheyStood) {
    const TInfo info = Box24Info(kBox, 10, 20, 240, 48, TEXT_CENTER_ROWS);
    ASSERT_EQ(CreateTextBox(&info, 0), int32_t(kBox));
    TextBox* box = FindTextBox(kBox);
    PutText(box, testsupport::Sjis("あい").c_str(), 64);
    TextNewLine(box);
    PutText(box, testsupport::Sjis("うえおa").c_str(), 64);
    struct Place {
        uint16_t code;
        int32_t x, y;
    };
    auto places = [this] {
        std::vector<Place> out;
        for (GlyphHandle glyph : FindTextBox(kBox)->glyphs) {
            if (const auto* g = text_.glyphs().Get(glyph)) out.push_back({g->code, g->x, g->y});
        }
        return out;
    };
    const std::vector<Place> before = places();
    ASSERT_EQ(before.size(), 6u);
    ASSERT_GT(before[0].x, 10);  // centred, not at the box's left

    ASSERT_EQ(SavedAndRestored(), 1u);
    const std::vector<Place> after = places();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].code, before[i].code) << i;
        EXPECT_EQ(after[i].x, before[i].x) << i;
        EXPECT_EQ(after[i].y, before[i].y) << i;
    }
}

// Every character comes back in the cell it was written in, however the line-break rules had
// placed it: a word under ruby that they kept whole on its row (the ruby is not saved), text
// placed without carrying because carrying would have cut it, and a row's end carried down.
TEST_F(TextBoxSaveBlock, EveryCharacterComesBackInTheCellItWasWrittenIn) {
    // 8 half-width columns (column 6 the last full-width place), 3 rows, ruby on.
    const char* const texts[] = {
        // 漢字 and the hanging 。 stay on row 0: the word may not be split and, whole, it leaves
        // 」 no room; 」 begins row 1.
        "あ\\{漢字|かんじ}。」かき",
        "あいう。」かきくけこ。",
        "あいうッかき",
    };
    auto places = [this] {
        std::vector<CellGlyph> out;
        const TextBox* box = FindTextBox(kBox);
        for (int32_t p = 0; p < box->cells; ++p) {
            if (const auto* g = text_.glyphs().Get(box->glyphs[size_t(p)])) {
                out.push_back({p, g->code, g->x, g->y});
            }
        }
        return out;
    };
    for (const char* text : texts) {
        TInfo info = Box24Info(kBox, 10, 20, 100, 72);
        info.bRuby = 1;
        info.iRubySize = 12;
        info.iRubyOffset = 14;
        ASSERT_EQ(CreateTextBox(&info, 0), int32_t(kBox));
        PutTextMarkup(FindTextBox(kBox), testsupport::Sjis(text).c_str());
        const std::vector<CellGlyph> before = places();
        const std::vector<uint8_t> codes = FindTextBox(kBox)->codes;

        const size_t made = text_.glyphs().made.size();
        ASSERT_EQ(SavedAndRestored(), 1u) << text;
        EXPECT_EQ(places(), before) << text;
        // One glyph made for each character put back, none made and given up on the way.
        EXPECT_EQ(text_.glyphs().made.size() - made, before.size()) << text;
        EXPECT_EQ(FindTextBox(kBox)->codes, codes) << text;
        EXPECT_EQ(text_.glyphs().Live().size(), before.size()) << text;
        DeleteAllTextBoxes();
        SweepGlyphObjects();
    }
}

TEST_F(TextBoxSaveBlock, ABoxOfCodesOnlyComesBackEmpty) {
    const TInfo info = Box24Info(kBox, 0, 0, 96, 48, TEXT_CODES_ONLY);
    CreateTextBox(&info, 0);
    PutSingleByteChar(FindTextBox(kBox), 'z');
    const std::vector<uint8_t> block = Saved();
    std::vector<TextBoxSaveRecord> records;
    ASSERT_TRUE(ParseTextBoxBlock(block.data(), block.size(), &records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].codes[0], 'z');
    EXPECT_EQ(records[0].cells[0].present, 0u);
    DeleteAllTextBoxes();
    RestoreTextBoxes(records);
    EXPECT_EQ(FindTextBox(kBox)->codes[0], 0);
}

TEST(TextBoxSaveBlockParse, RefusesBlocksThatAreNotLaidOutAsWritten) {
    TextBoxSaveRecord r;
    r.columns = 2;
    r.rows = 1;
    r.codes = {'a', 0};
    r.cells.resize(2);
    const std::vector<uint8_t> good = testsupport::TextBoxBlock({r});
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases;
    auto with_word = [&](size_t offset, uint32_t value) {
        auto block = good;
        testsupport::PutWord(block, offset, value);
        return block;
    };
    cases.push_back({"no count", {}});
    cases.push_back({"more boxes than can live", with_word(0, 128)});
    cases.push_back({"a second box that is not there", with_word(0, 2)});
    cases.push_back({"negative columns", with_word(4 + 16, uint32_t(-2))});
    cases.push_back({"negative rows", with_word(4 + 20, uint32_t(-1))});
    cases.push_back({"a grid past the block", with_word(4 + 20, 2)});
    cases.push_back({"a grid past any size", with_word(4 + 16, 0x7FFFFFFF)});
    auto huge = with_word(4 + 16, 0x7FFFFFFF);
    testsupport::PutWord(huge, 4 + 20, 0x7FFFFFFF);
    cases.push_back({"a grid whose size runs past 64 bits when counted in bytes", huge});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"a byte left over", longer});
    auto shorter = good;
    shorter.pop_back();
    cases.push_back({"a cell cut short", shorter});

    std::vector<TextBoxSaveRecord> records;
    EXPECT_TRUE(ParseTextBoxBlock(good.data(), good.size(), &records));
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseTextBoxBlock(c.block.data(), c.block.size(), &records)) << c.what;
    }
}

}  // namespace
