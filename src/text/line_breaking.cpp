#include "text/line_breaking.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

// Characters that may stand in a row's last full-width place, and those that may stand there
// only after the same character.
constexpr uint16_t kClosing[] = {
    0x4181, 0x4281, 0x4581, 0x4881, 0x4981, 0x6A81, 0x7681, 0x7881, 0x7A81,  // 、。・？！）」』】
    '!',    ')',    ',',    '.',    '>',    '?',    ']',    '}',
};
constexpr uint16_t kRepeating[] = {0x5C81, 0x6381, 0xAA84};  // ― … ━

// Characters that never begin a row that the row above ran into: closing brackets and quotes,
// the punctuation that may hang in a row's last place, and small kana.
constexpr uint16_t kNoRowStart[] = {
    0x4181, 0x4281, 0x4381, 0x4481, 0x4581, 0x4881, 0x4981,  // 、。，．・？！
    0x6A81, 0x6C81, 0x6E81, 0x7081, 0x7281, 0x7481,          // ）〕］｝〉》
    0x7681, 0x7881, 0x7A81, 0x6681, 0x6881,                  // 」』】’”
    0x9F82, 0xA182, 0xA382, 0xA582, 0xA782, 0xC182, 0xE182, 0xE382, 0xE582, 0xEC82,  // ぁ..ゎ
    0x4083, 0x4283, 0x4483, 0x4683, 0x4883, 0x6283, 0x8383, 0x8583, 0x8783, 0x8E83,  // ァ..ヮ
    0x9583, 0x9683,                                                                  // ヵヶ
    '!',    ')',    ',',    '.',    '>',    '?',    ']',    '}',    0xA1,   0xA3,
    0xA4,   0xA5,  // and half-width ｡｣､･
    0xA7,   0xA8,   0xA9,   0xAA,   0xAB,   0xAC,   0xAD,   0xAE,   0xAF,  // ｧ..ｯ
};
// The opening brackets and quotes that never end a row.
constexpr uint16_t kOpening[] = {
    0x6981, 0x6B81, 0x6D81, 0x6F81, 0x7181, 0x7381,  // （〔［｛〈《
    0x7581, 0x7781, 0x7981, 0x6581, 0x6781,          // 「『【‘“
    '(',    '[',    '{',    0xA2,                    // and half-width ｢
};

template <size_t N>
bool Contains(const uint16_t (&list)[N], uint16_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool MayHang(uint16_t code, uint16_t previous) {
    return Contains(kClosing, code) || (Contains(kRepeating, code) && previous == code);
}

}  // namespace

bool LastPlaceRefuses(uint16_t code, uint16_t previous, const RowPlace& place) {
    return !place.row_start && place.last_place && !MayHang(code, previous);
}

bool OpeningBracketMovesDown(uint16_t code, const RowPlace& place) {
    return !place.row_start && Contains(kOpening, code) && place.next_last_place;
}

size_t FirstCarriedDown(uint16_t code, bool moved, std::span<const uint16_t> row,
                        const std::function<bool(size_t)>& ruby_over) {
    const size_t none = row.size();
    const bool no_row_start = Contains(kNoRowStart, code);
    if (!no_row_start && !(moved && Contains(kOpening, code))) return none;
    size_t first = row.size();
    if (no_row_start) {
        while (first > 0 && Contains(kNoRowStart, row[first - 1])) --first;
        if (first == 0 || row[first - 1] == 0) return none;
        --first;
        while (first > 0 && row[first - 1] != 0 && ruby_over(first - 1) && ruby_over(first)) {
            --first;
        }
    }
    while (first > 0 && Contains(kOpening, row[first - 1])) --first;
    return first == 0 ? none : first;
}

}  // namespace engine
