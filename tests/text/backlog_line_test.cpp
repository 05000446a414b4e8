// Backlog lines on the recording glyph back end: where the name, the message and the ruby are
// set (the name's brackets and centring, the message after the name, below it, indented),
// where the text wraps and where it is cut, that the measurement without glyphs gives the same
// bottom, the moves and recolouring, and text that does not fit the line's slots.
#include "text/backlog_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_markup.h"

namespace engine {
namespace {

using testsupport::RecordedGlyph;
using testsupport::Repeat;
using testsupport::ScopedTextEngine;
using testsupport::Sjis;

constexpr int32_t kX = 100, kY = 50;
constexpr uint32_t kNameColour = 0xFFE080, kMessageColour = 0xFFFFFF;

// Glyphs, cells and rows of 24 pixels (rows of 28 for the name, 30 for the message) in a
// rectangle of 240 x 200 at (100, 50): ten full-width characters a row, six rows.
ttInfo Info(uint32_t name_flags = 0, uint32_t message_flags = 0) {
    ttInfo info{};
    info.dwNameFlags = name_flags;
    info.dwMessageFlags = message_flags;
    info.dwNameColor = kNameColour;
    info.dwMessageColor = kMessageColour;
    info.iNameCellWidth = 24;
    info.iMessageCellWidth = 24;
    info.iNamePitch = 28;
    info.iMessagePitch = 30;
    info.iX = kX;
    info.iY = kY;
    info.iWidth = 240;
    info.iHeight = 200;
    info.dwNameFontType = 1;
    info.dwMessageFontType = 2;
    info.iNameFontSize = 24;
    info.iMessageFontSize = 24;
    return info;
}

BacklogTextGeometry GeometryOf(const ttInfo& i) {
    return {i.iX,
            i.iY,
            i.iWidth,
            i.iHeight,
            i.dwNameFlags,
            i.dwMessageFlags,
            {float(i.iNameCellWidth) / 2, i.iNamePitch, i.iNameFontSize},
            {float(i.iMessageCellWidth) / 2, i.iMessagePitch, i.iMessageFontSize}};
}

// A copy of a text's code bytes, as a text box's copy holds them.
TextCopy CopyOf(const std::string& utf8) {
    TextCopy copy;
    const std::string sjis = Sjis(utf8);
    copy.codes.assign(sjis.begin(), sjis.end());
    copy.code_count = int32_t(copy.codes.size());
    return copy;
}

void AddRuby(TextCopy& copy, const std::string& character, int32_t position) {
    copy.has_ruby = true;
    copy.ruby_size = 12;
    copy.ruby_offset = 13;
    copy.ruby.push_back({testsupport::SjisCode(character), position, {1, 2, 3, 4}});
}

// A row of the rectangle filled exactly: only a closing character may take its last place.
const std::string kNineAndAStop = Repeat("あ", 9) + "。";

struct Laid {
    TextLine* line = nullptr;
    int32_t bottom = 0;
    int32_t measured = 0;
    bool measured_ok = false;
};

// Lays a name (none when null) and a message (none when null) out, and measures them too.
Laid Lay(const ttInfo& info, const TextCopy* name, const TextCopy* message) {
    Laid laid;
    laid.line = CreateTextLine(&info, 1);
    EXPECT_NE(laid.line, nullptr);
    if (!laid.line) return laid;
    auto count = [](const TextCopy* c) { return c ? c->code_count : 0; };
    auto codes = [](const TextCopy* c) { return c ? c->codes.data() : nullptr; };
    laid.bottom = LayoutTextLine(laid.line, count(name), codes(name), count(message),
                                 codes(message), message);
    laid.measured_ok = MeasureBacklogText(GeometryOf(info), count(name), codes(name),
                                          count(message), codes(message), message, &laid.measured);
    return laid;
}

RecordedGlyph* GlyphAt(ScopedTextEngine& text, const TextLine* line, int32_t slot) {
    return text.glyphs().Get(line->slots[size_t(slot)]);
}

TEST(BacklogLine, NameAndMessageStartWhereTheFlagsSay) {
    struct Case {
        const char* what;
        const char* name;  // null: no name
        uint32_t name_flags, message_flags;
        int32_t name_x;  // the name's first glyph
        int32_t message_x, message_y;
    };
    const Case cases[] = {
        {"after the name", "ミナ", 0, 0, kX, 148, kY},
        {"brackets", "ミナ", kNameInBrackets, 0, kX, 196, kY},
        // Four characters and the brackets (12 bytes) centred in a field of 200 with half
        // cells of 12: 100 - 6 x 12.
        {"centred", "ミナミナ", kNameCentred | kNameInBrackets | 200, 0, kX + 28, kX + 200, kY},
        {"below the name", "ミナ", kNameFieldBelow, 0, kX, kX, kY + 28},
        {"indent", "ミナ", 0, 20, kX, kX + 20, kY},
        {"one in without a name", nullptr, 0, kMessageIndentWithoutName, 0, kX + 24, kY},
        {"not in with a name", "ミナ", 0, kMessageIndentWithoutName, kX, 148, kY},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        const TextCopy name = CopyOf(c.name ? c.name : "");
        const TextCopy message = CopyOf("こんにちは");
        const Laid laid =
            Lay(Info(c.name_flags, c.message_flags), c.name ? &name : nullptr, &message);
        ASSERT_NE(laid.line, nullptr) << c.what;
        const TextLine& line = *laid.line;
        if (c.name) {
            EXPECT_EQ(GlyphAt(text, &line, 0)->x, c.name_x) << c.what;
            EXPECT_EQ(GlyphAt(text, &line, 0)->y, kY) << c.what;
            EXPECT_EQ(GlyphAt(text, &line, 0)->face_colors[0], kNameColour) << c.what;
            EXPECT_EQ(GlyphAt(text, &line, 0)->font_type, 1u) << c.what;
        }
        const RecordedGlyph* first = GlyphAt(text, &line, line.name_end);
        ASSERT_NE(first, nullptr) << c.what;
        EXPECT_EQ(first->code, testsupport::SjisCode("こ")) << c.what;
        EXPECT_EQ(first->x, c.message_x) << c.what;
        EXPECT_EQ(first->y, c.message_y) << c.what;
        EXPECT_EQ(first->face_colors[0], kMessageColour) << c.what;
        EXPECT_EQ(first->style.dwEdgeColor[3], 0x353535u) << c.what;
        EXPECT_EQ(first->font_type, 2u) << c.what;
        EXPECT_EQ(first->level, 1u) << c.what;
        EXPECT_TRUE(laid.measured_ok) << c.what;
        EXPECT_EQ(laid.measured, laid.bottom) << c.what;
        DeleteTextLine(laid.line);
    }
}

TEST(BacklogLine, MessagesWrapAtTheRightEdgeAndAreCutAtTheBottom) {
    struct Case {
        const char* what;
        std::string message;
        int32_t glyphs;  // made
        int32_t last_x, last_y;
        int32_t bottom;
    };
    const Case cases[] = {
        {"one row", Repeat("あ", 3), 3, 148, kY, kY + 24},
        // The tenth character (a full stop, which may take a row's last place) ends at the
        // right edge: the wrap after it leaves an empty row that is not counted.
        {"exactly full", kNineAndAStop, 10, 316, kY, kY + 24},
        {"one more", kNineAndAStop + "あ", 11, kX, kY + 30, kY + 30 + 24},
        {"half-width", "ABC", 3, 124, kY, kY + 24},
        // A half-width glyph advances half a cell but is as large as a full-width one: the
        // nineteenth stands at the right limit.
        {"half-width wrap", Repeat("A", 18) + ".A", 20, kX, kY + 30, kY + 54},
        // Six rows fit; the seventh would pass the bottom: 60 glyphs, and the text reaches the
        // sixth row's bottom.
        {"cut", Repeat(kNineAndAStop, 7), 60, 316, kY + 150, kY + 150 + 24},
        // The rules that move text down a row never cut a message that fits by the last-place
        // rule alone: ッ may not take the tenth place, and carrying the row's end down with it
        // would push the end past the bottom, so the message is laid out that way whole (and
        // measured so); the rows after it are full, the sixth ends at the bottom.
        {"six rows the grid's way",
         Repeat("あ", 9) + "ッ" + Repeat("あ", 8) + "。" + Repeat(kNineAndAStop, 4), 59, 316,
         kY + 150, kY + 150 + 24},
        // With room, ッ still brings the character before it down.
        {"carried with room", Repeat("あ", 9) + "ッ", 10, kX + 24, kY + 30, kY + 30 + 24},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        const TextCopy message = CopyOf(c.message);
        const Laid laid = Lay(Info(), nullptr, &message);
        ASSERT_NE(laid.line, nullptr) << c.what;
        EXPECT_EQ(int32_t(text.glyphs().Live().size()), c.glyphs) << c.what;
        // Measured before it is laid out, a line makes a glyph only for a character it places.
        EXPECT_EQ(int32_t(text.glyphs().made.size()), c.glyphs) << c.what;
        const RecordedGlyph* last = text.glyphs().Live().back();
        EXPECT_EQ(last->x, c.last_x) << c.what;
        EXPECT_EQ(last->y, c.last_y) << c.what;
        EXPECT_EQ(laid.bottom, c.bottom) << c.what;
        EXPECT_EQ(laid.measured, c.bottom) << c.what;
        DeleteTextLine(laid.line);
        EXPECT_TRUE(text.glyphs().Live().empty()) << c.what;
    }
}

// The backlog breaks its rows as a text box of as many places breaks them: every character of
// a message, copied from its box as the history copies it, stands in the same row and as far
// from the left in both, and so does each ruby's row. Ten full-width places a row in both; the
// texts' ends meet a row's last places, where a character may only hang when it closes, an
// opening bracket may not end the row, and a closing character or small kana that the row ran
// into brings the end of the row above down with it, a word under ruby whole. (A box's last
// half-width column, whose glyph would stand past its width, is no place of a backlog row,
// which keeps its glyphs inside the rectangle: no text here ends there.)
TEST(BacklogLine, RowsBreakAsATextBoxOfTheSameWidthBreaksThem) {
    const std::string six = Repeat("あ", 6);
    const std::string texts[] = {
        Repeat("あ", 8) + "ます。",  // す may not take the last place: す。 begin the next row
        six + "あいうえ",
        six + "あいう。",
        six + "あいう」",
        six + "あい――",
        six + "あいう―",
        six + "あい……",
        six + "abcdefg",
        six + "あいう。」",
        six + "あいう！？",
        six + "あいうっ",
        six + "あいう〕",
        six + "あい「う",
        six + "あ「いうえ",
        six + "あ「「う",
        six + "。。。。」",
        six + "abcdef!))",
        six + "あいうｯ",
        six + "abcde(f",
        Repeat("あ", 7) + "漢字。」",
        Repeat("あ", 7) + "\\{漢字|かんじ}。」",  // the word under ruby comes down whole
    };
    struct Place {
        uint16_t code;
        int32_t x, row;
        bool operator==(const Place&) const = default;
    };
    for (const std::string& utf8 : texts) {
        ScopedTextEngine text;
        TInfo info = testsupport::Box24Info(1, kX, kY, 240, 24 + 24 * 3);
        info.bRuby = 1;
        info.iRubySize = 12;
        info.iRubyOffset = 13;
        ASSERT_EQ(CreateTextBox(&info, 0), 1);
        TextBox* box = FindTextBox(1);
        ASSERT_EQ(box->columns, 20);
        PutTextMarkup(box, Sjis(utf8).c_str());
        std::vector<Place> in_box;
        for (int32_t p = 0; p < box->cells; ++p) {
            if (const RecordedGlyph* g = text.glyphs().Get(box->glyphs[size_t(p)])) {
                in_box.push_back({g->code, g->x - kX, p / box->columns});
            }
        }
        std::vector<int32_t> box_ruby_rows;
        for (GlyphHandle ruby : box->ruby_glyphs) {
            if (const RecordedGlyph* g = text.glyphs().Get(ruby)) {
                box_ruby_rows.push_back(RubyGlyphRow(box, g->y));
            }
        }

        const std::unique_ptr<TextCopy> copy = CopyTextBoxText(1, 0);
        const Laid laid = Lay(Info(), nullptr, copy.get());
        ASSERT_NE(laid.line, nullptr) << utf8;
        const TextLine& line = *laid.line;
        std::vector<Place> in_line;
        for (int32_t slot = line.name_end; slot < line.slot_end; ++slot) {
            if (const RecordedGlyph* g = GlyphAt(text, laid.line, slot)) {
                in_line.push_back({g->code, g->x - kX, (g->y - kY) / 30});
            }
        }
        std::vector<int32_t> line_ruby_rows;
        for (size_t slot = size_t(line.slot_end); slot < line.slots.size(); ++slot) {
            if (const RecordedGlyph* g = GlyphAt(text, laid.line, int32_t(slot))) {
                line_ruby_rows.push_back((g->y + 13 - kY) / 30);
            }
        }
        EXPECT_EQ(in_line, in_box) << utf8;
        EXPECT_EQ(line_ruby_rows, box_ruby_rows) << utf8;
        EXPECT_EQ(laid.measured, laid.bottom) << utf8;
        DeleteTextLine(laid.line);
    }
}

TEST(BacklogLine, RubyStandsOverTheCharacterItsPositionCountsTo) {
    struct Case {
        const char* what;
        std::string message;
        int32_t position;
        int32_t x, y;  // -1: not placed
    };
    // The message half cell is 12 and the ruby 12 pixels raised by 13: a ruby at position p
    // over a glyph at (gx, gy) stands at gx + trunc(p x 12 / 100) - 6, gy - 13.
    const Case cases[] = {
        {"first glyph", "漢字", 150, kX + 18 - 6, kY - 13},
        {"second full-width glyph", "漢字", 350, kX + 24 + 18 - 6, kY - 13},
        {"after a half-width glyph", "A字", 250, kX + 12 + 18 - 6, kY - 13},
        // Ten full-width characters fill the first row: 2000 hundredths along the text.
        {"on the second row", kNineAndAStop + "ああ", 2150, kX + 18 - 6, kY + 30 - 13},
        {"beyond the message", "漢字", 650, -1, -1},
    };
    for (const Case& c : cases) {
        ScopedTextEngine text;
        TextCopy message = CopyOf(c.message);
        AddRuby(message, "か", c.position);
        const TextCopy name = CopyOf("ミナ");
        ttInfo info = Info(kNameFieldBelow);
        info.iY = kY - 28;  // the message's first row at kY
        const Laid laid = Lay(info, &name, &message);
        ASSERT_NE(laid.line, nullptr) << c.what;
        const TextLine& line = *laid.line;
        const GlyphHandle ruby = line.slots[size_t(line.slot_end)];
        if (c.x < 0) {
            EXPECT_EQ(ruby, nullptr) << c.what;
        } else {
            const RecordedGlyph* glyph = text.glyphs().Get(ruby);
            ASSERT_NE(glyph, nullptr) << c.what;
            EXPECT_EQ(glyph->code, testsupport::SjisCode("か")) << c.what;
            EXPECT_EQ(glyph->x, c.x) << c.what;
            EXPECT_EQ(glyph->y, c.y) << c.what;
            EXPECT_EQ(glyph->size, 12) << c.what;
            EXPECT_EQ(glyph->font_type, 2u) << c.what;
            EXPECT_EQ(glyph->face_colors[2], 3u) << c.what;
        }
        DeleteTextLine(laid.line);
    }
}

TEST(BacklogLine, RubyStillRunsAfterACutAndStopsAtTheFirstThatFindsNoGlyph) {
    ScopedTextEngine text;
    TextCopy message = CopyOf(Repeat(kNineAndAStop, 7));
    AddRuby(message, "か", 150);
    AddRuby(message, "な", 99999);  // beyond the 60 glyphs placed
    AddRuby(message, "た", 350);    // not placed after the one that found nothing
    const Laid laid = Lay(Info(), nullptr, &message);
    ASSERT_NE(laid.line, nullptr);
    EXPECT_EQ(laid.line->slot_end, 120);
    EXPECT_NE(laid.line->slots[120], nullptr);
    EXPECT_EQ(laid.line->slots[121], nullptr);
    EXPECT_EQ(text.glyphs().Live().size(), 61u);
    DeleteTextLine(laid.line);
}

TEST(BacklogLine, MovesAndRecolouringReachEveryGlyph) {
    ScopedTextEngine text;
    const TextCopy name = CopyOf("ミナ");
    TextCopy message = CopyOf("漢字です");
    AddRuby(message, "か", 150);
    const Laid laid = Lay(Info(), &name, &message);
    ASSERT_NE(laid.line, nullptr);
    std::vector<std::pair<int32_t, int32_t>> before;
    for (const RecordedGlyph* glyph : text.glyphs().Live()) before.emplace_back(glyph->x, glyph->y);
    MoveTextLine(laid.line, 10, 20);
    EXPECT_EQ(laid.line->x, 10);
    EXPECT_EQ(laid.line->y, 20);
    const std::vector<RecordedGlyph*> live = text.glyphs().Live();
    ASSERT_EQ(live.size(), 7u);
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(live[i]->x, before[i].first - 90) << i;
        EXPECT_EQ(live[i]->y, before[i].second - 30) << i;
    }
    SetTextLineColors(laid.line, 0x80FFFF, 0x123456);
    for (size_t i = 0; i < live.size(); ++i) {
        // The name's two glyphs, then the message's four and the ruby.
        EXPECT_EQ(live[i]->face_colors[0], i < 2 ? 0x80FFFFu : 0x123456u) << i;
    }
    // Laid out again, the old glyphs go first.
    LayoutTextLine(laid.line, 0, nullptr, message.code_count, message.codes.data(), nullptr);
    EXPECT_EQ(text.glyphs().Live().size(), 4u);
    DeleteTextLine(laid.line);
    EXPECT_TRUE(text.glyphs().Live().empty());
}

TEST(BacklogLine, CentringWithoutAFieldFailsInBothTheLayoutAndTheMeasure) {
    ScopedTextEngine text;
    const TextCopy name = CopyOf("ミナ");
    const TextCopy message = CopyOf("はい");
    const Laid laid = Lay(Info(kNameCentred), &name, &message);
    ASSERT_NE(laid.line, nullptr);
    EXPECT_EQ(laid.bottom, 0);
    EXPECT_FALSE(laid.measured_ok);
    DeleteTextLine(laid.line);
}

TEST(BacklogLine, TextThatDoesNotFitTheSlotsIsCutWithinThem) {
    ScopedTextEngine text;
    text.glyphs().capacity = 100000;
    // Any number of ruby entries: the slots hold one for each message character and no more.
    TextCopy message = CopyOf(Repeat(kNineAndAStop, 7));
    for (int i = 0; i < 1000; ++i) AddRuby(message, "か", 150);
    Laid laid = Lay(Info(), nullptr, &message);
    ASSERT_NE(laid.line, nullptr);
    const size_t capacity = laid.line->slots.size();
    EXPECT_EQ(text.glyphs().Live().size(), 60u + (capacity - 120u));
    DeleteTextLine(laid.line);

    // A cell width of 0 never wraps: the slots end the text.
    ttInfo narrow = Info();
    narrow.iMessageCellWidth = 0;
    laid = Lay(narrow, nullptr, &message);
    ASSERT_NE(laid.line, nullptr);
    EXPECT_LE(text.glyphs().Live().size(), laid.line->slots.size());
    DeleteTextLine(laid.line);

    // A lead byte whose trail byte is not in the copy ends the text.
    TextCopy cut;
    cut.codes = {0x82};
    cut.code_count = 1;
    laid = Lay(Info(), nullptr, &cut);
    ASSERT_NE(laid.line, nullptr);
    EXPECT_TRUE(text.glyphs().Live().empty());
    DeleteTextLine(laid.line);

    // A rectangle that would need more slots than a line may have is refused.
    ttInfo huge = Info();
    huge.iWidth = 1 << 30;
    huge.iMessageCellWidth = 1;
    EXPECT_EQ(CreateTextLine(&huge, 1), nullptr);
    // So is one as wide and tall as an int allows, with a font size as negative: its cells
    // are counted past what 64 bits hold.
    huge.iWidth = huge.iHeight = INT32_MAX;
    huge.iMessageFontSize = INT32_MIN;
    huge.iMessagePitch = 1;
    EXPECT_EQ(CreateTextLine(&huge, 1), nullptr);
}

TEST(BacklogLine, NothingIsMadeWhileTheTextEngineIsStopped) {
    const ttInfo info = Info();
    EXPECT_EQ(CreateTextLine(&info, 1), nullptr);
}

}  // namespace
}  // namespace engine
