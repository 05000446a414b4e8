/*
 * Turns story dates, file dates, clock times and weekdays into lists of text pieces, then writes
 * them into a text box. Each piece is either a word, converted from UTF-8 to CP932 when it is
 * built, or a number with an optional fixed width. The format numbers share one pattern: the units
 * use words between the parts, and formats from 10 up use slashes or colons instead. An unknown
 * format gives an empty list, so PutPieces writes nothing for it.
 */
#include "script/save_text_formats.h"

#include <string_view>

#include "platform/text/sjis.h"
#include "text/text_box.h"
#include "text/text_markup.h"

namespace engine {
namespace {

constexpr uint8_t kFullWidth = 1;

// A piece with non-empty text is written as markup, whatever its number is.
TextPiece Word(std::string_view utf8) {
    TextPiece piece;
    platform::Utf8ToCp932(utf8, &piece.text);
    return piece;
}

// A width of 0 tells PutPieces to write the number without a fixed width.
TextPiece Number(int32_t value, int32_t width = 0) {
    TextPiece piece;
    piece.number = value;
    piece.width = width;
    return piece;
}

using Pieces = std::vector<TextPiece>;

// The twelve-hour clock: the afternoon from hour 12 on, counted again from 0.
Pieces HalfOfDay(uint32_t hour, bool latin, uint32_t* twelve_hour) {
    // Hour 15 becomes PM and 3; hour 12 becomes PM and 0; hour 0 stays AM and 0.
    const bool afternoon = hour > 11;
    *twelve_hour = afternoon ? hour - 12 : hour;
    if (latin) return {Word(afternoon ? "ＰＭ" : "ＡＭ")};
    return {Word(afternoon ? "午後" : "午前")};
}

void Append(Pieces& to, const Pieces& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Hours, minutes and seconds with their words: all three, without the seconds, or the hour
// alone.
Pieces ClockPieces(int32_t hour, int32_t minute, int32_t second, int parts, bool colons) {
    // The parts value 3 gives all of hours, minutes and seconds, 2 drops the seconds, and 1 gives
    // the hour alone. With colons the separators are colons and no unit word follows the last
    // number; for parts 2 that is hour, colon, minute.
    Pieces out{Number(hour, 2)};
    if (parts == 1) {
        if (!colons) out.push_back(Word("時"));
        return out;
    }
    out.push_back(Word(colons ? "：" : "時"));
    out.push_back(Number(minute, 2));
    if (parts == 2) {
        if (!colons) out.push_back(Word("分"));
        return out;
    }
    out.push_back(Word(colons ? "：" : "分"));
    out.push_back(Number(second, 2));
    if (!colons) out.push_back(Word("秒"));
    return out;
}

// Only periods 0 to 5, 10 and 11 have words; any other value gives an empty list.
Pieces PeriodOfDay(int32_t period) {
    switch (period) {
        case 0:
            return {Word("早朝")};
        case 1:
            return {Word("朝")};
        case 2:
            return {Word("昼")};
        case 3:
            return {Word("夕方")};
        case 4:
            return {Word("夜")};
        case 5:
            return {Word("深夜")};
        case 10:
            return {Word("午前")};
        case 11:
            return {Word("午後")};
        default:
            return {};
    }
}

}  // namespace

// Year, month and day come from calendar[0] to calendar[2] and are written without padding.
std::vector<TextPiece> StoryDatePieces(const int32_t (&calendar)[8], int32_t format) {
    const int32_t y = calendar[0], m = calendar[1], d = calendar[2];
    switch (format) {
        case 0:
            return {Number(y), Word("年"), Number(m), Word("月"), Number(d), Word("日")};
        case 1:
            return {Number(m), Word("月"), Number(d), Word("日")};
        case 2:
            return {Number(d), Word("日")};
        case 3:
            return {Number(d), Word("日目")};
        case 10:
            return {Number(y), Word("／"), Number(m), Word("／"), Number(d)};
        case 11:
            return {Number(m), Word("／"), Number(d)};
        case 12:
            return {Number(d)};
        default:
            return {};
    }
}

std::vector<TextPiece> FileDatePieces(const platform::LocalDateTime& date, int32_t format) {
    // The short year is the year modulo 100 with width 2, so 2007 gives 07.
    const TextPiece year = Number(date.year, 4), short_year = Number(date.year % 100, 2);
    const TextPiece month = Number(date.month, 2), day = Number(date.day, 2);
    switch (format) {
        case 0:
            return {year, Word("年"), month, Word("月"), day, Word("日")};
        case 1:
            return {short_year, Word("年"), month, Word("月"), day, Word("日")};
        case 2:
            return {month, Word("月"), day, Word("日")};
        case 10:
            return {year, Word("／"), month, Word("／"), day};
        case 11:
            return {short_year, Word("／"), month, Word("／"), day};
        case 12:
            return {month, Word("／"), day};
        default:
            return {};
    }
}

std::vector<TextPiece> TimePieces(uint32_t hour, int32_t minute, int32_t second, int32_t period,
                                  int32_t format, bool story) {
    // The forms of three parts (hours, minutes, seconds) and two are common to both clocks;
    // the hour alone, the half of the day alone and the period are the story's.
    const int group = format / 10, kind = format % 10;
    // The format is group * 10 + kind. Groups 0 and 1 use words, groups 2 and 3 use colons, and
    // groups 1 and 3 use the twelve-hour clock, group 3 with Latin AM and PM. Group 4 (only kind
    // 0) gives the period of day. Kind 0 gives hours, minutes and seconds, 1 drops the seconds, 2
    // gives the hour alone, and 3 gives the half of the day alone. For example, format 31 at 15:05
    // gives PM, 3, a colon and 5.
    if (format < 0 || group > 4 || (group == 4 && kind != 0) || kind > 3) return {};
    const bool twelve_hour = group == 1 || group == 3;
    // A file's clock only gets kinds 0 and 1 in groups 0 to 3.
    if (!story && (group == 4 || kind >= 2)) return {};
    if (group == 4) return PeriodOfDay(period);
    if (kind == 3 && !twelve_hour) return {};

    const bool colons = group >= 2;
    Pieces out;
    uint32_t shown_hour = hour;
    if (twelve_hour) Append(out, HalfOfDay(hour, group == 3, &shown_hour));
    if (kind == 3) return out;
    // 3 - kind turns kind 0, 1 and 2 into 3, 2 and 1 parts.
    Append(out, ClockPieces(int32_t(shown_hour), minute, second, 3 - kind, colons));
    return out;
}

// The days run from index 0 to 6. A weekday outside that range drops the day's word but keeps the
// rest; format 0 adds the final word and format 1 leaves it off.
std::vector<TextPiece> WeekdayPieces(int32_t weekday, int32_t format) {
    static constexpr std::string_view kDays[] = {"日", "月", "火", "水", "木", "金", "土"};
    if (format != 0 && format != 1) return {};
    Pieces out;
    if (weekday >= 0 && weekday < 7) out.push_back(Word(kDays[weekday]));
    out.push_back(Word("曜"));
    if (format == 0) out.push_back(Word("日"));
    return out;
}

// Text takes precedence; otherwise a width of 0 chooses PutNumber and any other width chooses
// PutNumberWidth, both given kFullWidth.
void PutPieces(TextBox* box, const std::vector<TextPiece>& pieces) {
    for (const TextPiece& piece : pieces) {
        if (!piece.text.empty()) {
            PutTextMarkup(box, piece.text.c_str());
        } else if (piece.width == 0) {
            PutNumber(box, piece.number, kFullWidth);
        } else {
            PutNumberWidth(box, piece.number, piece.width, kFullWidth);
        }
    }
}

}  // namespace engine
