// The forms in which a save screen shows a slot's story date, file date, time and weekday:
// each form is a row of pieces, words and full-width numbers (some padded with zeros to a
// width), that the save commands write into a text box. A form number the tables do not hold
// gives no pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/local_time.h"

namespace engine {

struct TextBox;

struct TextPiece {
    std::string text;  // Shift-JIS; empty for a number
    int32_t number = 0;
    int32_t width = 0;  // digits of a number, zero-padded; 0 = as many as it has
};

// Y, M, D of the story calendar, without leading zeros.
std::vector<TextPiece> StoryDatePieces(const int32_t (&calendar)[8], int32_t format);
// The date a file was written: four-digit or two-digit year, two-digit month and day.
std::vector<TextPiece> FileDatePieces(const platform::LocalDateTime& date, int32_t format);
// A time of day, two digits each, with the twelve-hour forms. The story's own time (story
// true) has forms the file time lacks: the hour alone, the half of the day alone, and the
// period of the day (40) named by `period`.
std::vector<TextPiece> TimePieces(uint32_t hour, int32_t minute, int32_t second, int32_t period,
                                  int32_t format, bool story);
// The story weekday (0 Sunday to 6 Saturday; another value writes no character).
std::vector<TextPiece> WeekdayPieces(int32_t weekday, int32_t format);

// Writes the pieces at the box's cursor: words through the message markup, numbers in
// full-width digits.
void PutPieces(TextBox* box, const std::vector<TextPiece>& pieces);

}  // namespace engine
