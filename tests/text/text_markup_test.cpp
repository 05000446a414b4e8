#include "text/text_markup.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/text_recording_glyphs.h"
#include "text/text_box_attributes.h"
#include "text/text_reveal.h"

namespace engine {
namespace {

using testsupport::RecordedGlyph;
using testsupport::ScopedTextEngine;
using testsupport::Sjis;
using testsupport::SjisCode;

// A box at (10, 50), 200 x 72, font 24, cell 24: 16 half-width columns, 3 rows.
TextBox* MakeBox(uint32_t flags = 0, int32_t width = 200, bool ruby = false) {
    TInfo info = testsupport::Box24Info(1, 10, 50, width, 72, flags);
    info.bRuby = ruby ? 1 : 0;
    info.iRubySize = 12;
    info.iRubyOffset = 14;
    CreateTextBox(&info, 0);
    return FindTextBox(1);
}

std::vector<uint16_t> Codes(const std::vector<RecordedGlyph*>& glyphs) {
    std::vector<uint16_t> codes;
    for (auto* glyph : glyphs) codes.push_back(glyph->code);
    return codes;
}

std::vector<uint16_t> CodesOf(const std::string& utf8) {
    std::vector<uint16_t> codes;
    const std::string sjis = Sjis(utf8);
    for (size_t i = 0; i < sjis.size();) {
        const uint8_t lead = uint8_t(sjis[i]);
        if (lead >= 0x81 && (lead <= 0x9F || lead >= 0xE0)) {
            codes.push_back(uint16_t(lead | (uint8_t(sjis[i + 1]) << 8)));
            i += 2;
        } else {
            codes.push_back(lead);
            i += 1;
        }
    }
    return codes;
}

TEST(Markup, EachEscapePutsWhatItSays) {
    struct Case {
        const char* text;  // UTF-8 with the escapes
        uint32_t result;
        const char* shown;  // what the glyphs read, in order
        int32_t cursor;
    };
    const Case cases[] = {
        {"A\\nB", 2, "AB", 17},
        {"A\\NB\\rC", 3, "ABC", 33},
        {"\\RA", 1, "A", 17},
        {"\\\\n", 1, "\\n", 2},       // the doubled backslash is one escape
        {"\\q", 2, "\\q", 2},         // no escape: both placed
        {"\\cFF00ffあ", 1, "あ", 2},  // a colour is read and skipped
        {"\\C123x", 1, "x", 1},       // hexadecimal digits: 1, 2, 3; then x
        {"\\F12", 1, "－３０５", 8},
        {"\\f12", 1, "-305", 4},
        {"\\f", 1, "7", 1},       // missing digits read as 0
        {"\\f2000x", 1, "x", 1},  // outside the game variables: nothing printed
        {"\\f99999999999x", 1, "x", 1},
        {"あいう", 3, "あいう", 6},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        text.game_variables[0] = 7;
        text.game_variables[12] = -305;
        TextBox* box = MakeBox();
        EXPECT_EQ(PutTextMarkup(box, Sjis(c.text).c_str()), c.result) << c.text;
        EXPECT_EQ(Codes(text.glyphs().Live()), CodesOf(c.shown)) << c.text;
        EXPECT_EQ(box->cursor, c.cursor) << c.text;
    }
}

TEST(Markup, SpecialGlyphEscapesPutTheirCodes) {
    ScopedTextEngine text;
    TextBox* box = MakeBox();
    EXPECT_EQ(PutTextMarkup(box, "\\g3\\G10\\s255\\S"), 4u);
    EXPECT_EQ(Codes(text.glyphs().Live()), (std::vector<uint16_t>{0xFF03, 0xFF0A, 0xFFFF, 0xFF00}));
    EXPECT_EQ(box->codes[0], 3);
    EXPECT_EQ(box->codes[1], 0xFF);
    // A failing escape adds nothing and the put goes on.
    text.glyphs().capacity = 4;
    EXPECT_EQ(PutTextMarkup(box, "\\g1"), 0u);
}

TEST(Markup, FailuresEndThePutWithZeroAndKeepWhatWasPlaced) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"あ\\{漢字|かんじ", "あ"},    // no closing brace
        {"あ\\{漢字かんじ}", "あ"},    // no bar
        {"あ\\{漢a字|かんじ}", "あ"},  // a single-byte character inside
        {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも", ""},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox(TEXT_CENTER_ROWS, 200, true);
        EXPECT_EQ(PutTextMarkup(box, Sjis(c.text).c_str()), 0u) << c.text;
        if (std::string(c.shown).size()) {
            EXPECT_EQ(Codes(text.glyphs().Live()), CodesOf(c.shown)) << c.text;
            EXPECT_EQ(text.glyphs().Live()[0]->x, 10);  // a failed put does not centre
        } else {
            EXPECT_EQ(text.glyphs().Live().size(), 3u * 7u);  // the grid filled, then it ended
        }
    }
}

TEST(Markup, RubyStandsOverItsBase) {
    struct Case {
        const char* text;
        std::vector<int32_t> ruby_x;
        std::vector<int32_t> ruby_y;
        uint32_t result;
    };
    // Font 24, cell 24, ruby 12 raised by 14; the base starts at x 10 (row 0, y 50).
    const Case cases[] = {
        // 3 ruby over 2 base (bw 48 > 36): advance 16, offset (24 - 24 + 16 - 12) / 2 = 2.
        {"\\{漢字|かんじ}", {12, 28, 44}, {36, 36, 36}, 2},
        // 5 ruby over 2 base (48 <= 60): advance 12, offset (48 - 60) / 2 = -6.
        {"\\{漢字|かんじかな}", {4, 16, 28, 40, 52}, {36, 36, 36, 36, 36}, 2},
        // After two characters: the base starts at x 58.
        {"あい\\{漢|かん}", {58, 70}, {36, 36}, 3},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox(0, 200, true);
        EXPECT_EQ(PutTextMarkup(box, Sjis(c.text).c_str()), c.result) << c.text;
        std::vector<int32_t> xs, ys;
        for (GlyphHandle handle : box->ruby_glyphs) {
            if (!handle) continue;
            RecordedGlyph* ruby = text.glyphs().Get(handle);
            xs.push_back(ruby->x);
            ys.push_back(ruby->y);
            EXPECT_EQ(ruby->size, 12);
        }
        EXPECT_EQ(xs, c.ruby_x) << c.text;
        EXPECT_EQ(ys, c.ruby_y) << c.text;
    }
}

TEST(Markup, RubyOfABaseThatRunsOntoTheNextRowFollowsIt) {
    ScopedTextEngine text;
    // 8 columns (width 100): row 0 holds three full-width characters.
    TextBox* box = MakeBox(0, 100, true);
    EXPECT_EQ(PutTextMarkup(box, Sjis("あい\\{漢字|かんじかな}").c_str()), 4u);
    std::vector<std::pair<int32_t, int32_t>> placed;
    for (GlyphHandle handle : box->ruby_glyphs) {
        if (handle) placed.push_back({text.glyphs().Get(handle)->x, text.glyphs().Get(handle)->y});
    }
    // 漢 at x 58 row 0, 字 on row 1. Row right = trunc(6 x 12) = 72 (the last full-width place
    // is empty); limit 10 + 72 - 0 = 82: ruby at 52, 64, 76, then back by 72 onto the next row.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {52, 36}, {64, 36}, {76, 36}, {16, 60}, {28, 60}};
    EXPECT_EQ(placed, expected);
}

// A message that fits the box by the last-place rule alone is written whole: when carrying a
// row's end down would leave its end without room, it is placed that way, its ruby over its
// base and nothing of the put taken back left behind (no glyph, no ruby, no reveal entry);
// with room, the row's end is still carried down.
TEST(Markup, AMessageThatFitsItsBoxKeepsItsEnd) {
    struct Case {
        const char* text;
        uint32_t result;
        std::vector<int32_t> positions;
        std::vector<std::pair<int32_t, int32_t>> ruby;  // each ruby glyph's top-left
    };
    // 8 half-width columns, 3 rows; ruby 12 raised by 14.
    const Case cases[] = {
        {"あいうッかき。さしす。", 11, {0, 2, 4, 8, 10, 12, 14, 16, 18, 20, 22}, {}},
        // 漢 at row 1, column 2 (x 34, y 74): ruby advance 16, offset 2.
        {"あいうッ\\{漢字|かんじ}。さしす。",
         11,
         {0, 2, 4, 8, 10, 12, 14, 16, 18, 20, 22},
         {{36, 60}, {52, 60}, {68, 60}}},
        {"あいうッかき", 6, {0, 2, 8, 10, 12, 16}, {}},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox(0, 100, true);
        EXPECT_EQ(PutTextMarkup(box, Sjis(c.text).c_str()), c.result) << c.text;
        std::vector<int32_t> positions;
        for (int32_t p = 0; p < box->cells; ++p) {
            if (box->glyphs[p]) positions.push_back(p);
        }
        EXPECT_EQ(positions, c.positions) << c.text;
        std::vector<std::pair<int32_t, int32_t>> ruby;
        for (GlyphHandle handle : box->ruby_glyphs) {
            if (handle)
                ruby.push_back({text.glyphs().Get(handle)->x, text.glyphs().Get(handle)->y});
        }
        EXPECT_EQ(ruby, c.ruby) << c.text;
        EXPECT_EQ(text.glyphs().Live().size(), c.positions.size() + c.ruby.size()) << c.text;
        EXPECT_EQ(box->reveal->glyph_count, int32_t(c.positions.size())) << c.text;
        EXPECT_EQ(box->reveal->ruby_count, int32_t(c.ruby.size())) << c.text;
    }
}

// In a box that centres its rows, text that comes after a ruby group (in the same put or a
// later one) moves the group's base; its ruby moves with it, each row by its own shift.
TEST(Markup, RubyInACentredBoxStaysOverItsBase) {
    struct Case {
        const char* first;
        const char* later;  // put after the first, nullptr for none
        const char* base;   // the first base character
    };
    const Case cases[] = {
        {"第一章　\\{物語|ものがたり}の始まり", nullptr, "物"},
        {"\\{漢字|かんじ}", "あいうえ", "漢"},
        {"あいう\\n\\{漢字|かんじ}い", nullptr, "漢"},
    };
    // Where each ruby glyph stands from its first base character, in a box that does not
    // centre: what the centred box must keep.
    auto ruby_from_base = [](TextBox* box, ScopedTextEngine& text, const char* base) {
        int32_t base_x = 0, base_y = 0;
        for (GlyphHandle handle : box->glyphs) {
            if (handle && text.glyphs().Get(handle)->code == SjisCode(base)) {
                base_x = text.glyphs().Get(handle)->x;
                base_y = text.glyphs().Get(handle)->y;
            }
        }
        std::vector<std::pair<int32_t, int32_t>> offsets;
        for (GlyphHandle handle : box->ruby_glyphs) {
            if (!handle) continue;
            offsets.push_back(
                {text.glyphs().Get(handle)->x - base_x, text.glyphs().Get(handle)->y - base_y});
        }
        return offsets;
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (uint32_t flags : {0u, TEXT_CENTER_ROWS}) {
            ScopedTextEngine text;
            TextBox* box = MakeBox(flags, 300, true);
            PutTextMarkup(box, Sjis(c.first).c_str());
            if (c.later) PutTextMarkup(box, Sjis(c.later).c_str());
            if (flags == 0) {
                expected = ruby_from_base(box, text, c.base);
                ASSERT_FALSE(expected.empty()) << c.first;
            } else {
                EXPECT_EQ(ruby_from_base(box, text, c.base), expected) << c.first;
            }
        }
    }
}

TEST(Markup, RubyWithoutRubyOnOrWithoutPartsPutsOnlyTheBase) {
    struct Case {
        bool ruby_on;
        uint32_t flags;
        const char* text;
        uint32_t result;
        size_t base_glyphs;
    };
    const Case cases[] = {
        {false, 0, "\\{漢字|かんじ}", 2, 2},
        {true, TEXT_CODES_ONLY, "\\{漢字|かんじ}", 2, 0},
        {true, 0, "\\{漢字|}", 2, 2},    // no ruby characters: the base alone
        {true, 0, "\\{|かんじ}", 0, 0},  // no base: no ruby either
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox(c.flags, 200, c.ruby_on);
        EXPECT_EQ(PutTextMarkup(box, Sjis(c.text).c_str()), c.result) << c.text;
        EXPECT_EQ(text.glyphs().Live().size(), c.base_glyphs) << c.text;
    }
}

// Special glyph 0 in a base is a character like any other: it and what follows it are put.
TEST(Markup, RubyBaseKeepsSpecialGlyphZero) {
    ScopedTextEngine text;
    TextBox* box = MakeBox(0, 200, true);
    EXPECT_EQ(PutTextMarkup(box, Sjis("\\{\\g0漢\\g1|かん}").c_str()), 3u);
    const std::vector<uint16_t> expected = {0xFF00, SjisCode("漢"), 0xFF01, SjisCode("か"),
                                            SjisCode("ん")};
    EXPECT_EQ(Codes(text.glyphs().Live()), expected);
    EXPECT_EQ(box->cursor, 6);
}

TEST(Markup, RubyGroupLongerThanItsBufferIsRefused) {
    ScopedTextEngine text;
    TextBox* box = MakeBox(0, 800, true);
    std::string base;
    for (int i = 0; i < 63; ++i) base += "\\g1";
    EXPECT_EQ(PutTextMarkup(box, ("\\{" + base + "|\\g2}").c_str()), 63u);
    ClearTextBox(box);
    EXPECT_EQ(PutTextMarkup(box, ("\\{" + base + "\\g1|\\g2}").c_str()), 0u);
    EXPECT_EQ(text.glyphs().Live().size(), 0u);
}

TEST(Markup, RubyRevealStartsWithItsBase) {
    ScopedTextEngine text;
    TextBox* box = MakeBox(0, 200, true);
    ClearTextBox(box);  // speed 50: delay 26
    PutTextMarkup(box, Sjis("あ\\{漢字|かんじ}").c_str());
    TextReveal* reveal = box->reveal;
    ASSERT_EQ(reveal->glyph_count, 3);
    ASSERT_EQ(reveal->ruby_count, 3);
    EXPECT_EQ(reveal->glyph_queue[1].start, 26);
    EXPECT_EQ(reveal->ruby_queue[0].start, 26);
    EXPECT_EQ(reveal->ruby_queue[1].start, 52);
    EXPECT_EQ(reveal->ruby_queue[2].start, 78);
}

TEST(Markup, LeadByteBeforeTheEndEndsTheText) {
    ScopedTextEngine text;
    TextBox* box = MakeBox(0, 200, true);
    const char cut[] = {'a', '\x82', '\0', 'b', '\0'};
    EXPECT_EQ(PutTextMarkup(box, cut), 1u);
    const char cut_group[] = {'\\', '{', '\x8A', '\0', 'b', '\0'};
    EXPECT_EQ(PutTextMarkup(box, cut_group), 0u);
    EXPECT_EQ(PutTextMarkup(nullptr, "a"), 0u);
    EXPECT_EQ(PutTextMarkup(box, nullptr), 0u);
}

TEST(Numbers, PrintInHalfAndFullWidth) {
    struct Case {
        int32_t value;
        int32_t width;  // -1: no width
        uint8_t full;
        const char* shown;
        uint32_t result;
    };
    const Case cases[] = {
        {0, -1, 0, "0", 1},
        {1234, -1, 0, "1234", 1},
        {-7, -1, 1, "－７", 1},
        {INT_MIN, -1, 0, "-2147483648", 1},
        {INT_MAX, -1, 0, "2147483647", 1},
        {7, 2, 1, "０７", 2},
        {-7, 1, 0, "", 0},
        {-7, 3, 0, "-07", 3},
        {5, 0, 0, "", 0},
        {12345, 11, 0, "00000012345", 11},
        {12345, 3, 0, "345", 3},  // more digits than the width: its last digits
        {INT_MIN, 11, 0, "-2147483648", 11},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextBox* box = MakeBox(0, 800);
        if (c.width < 0) {
            EXPECT_EQ(PutNumberDigits(box, c.value, &box->style, c.full), c.result) << c.value;
        } else {
            EXPECT_EQ(PutNumberWidthDigits(box, c.value, c.width, &box->style, c.full), c.result)
                << c.value << " " << c.width;
        }
        EXPECT_EQ(Codes(text.glyphs().Live()), CodesOf(c.shown)) << c.value;
    }
}

}  // namespace
}  // namespace engine
