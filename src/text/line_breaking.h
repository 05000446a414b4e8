// The line-break rules of the engine's Japanese text, one set for every layout that wraps it:
// the text boxes' grid and the backlog's lines. Only closing punctuation and brackets may take
// a row's last full-width place (a dash or a leader also after the same character), an opening
// bracket does not end a row, and a row that the row above ran into does not begin with a
// closing character or a small kana: the end of the row above comes down with it, a word under
// ruby whole. Each layout says where its rows and places are; these say what goes where.
// Characters are engine codes: a double-byte character's lead byte low, a single byte as itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace engine {

// Where a character would stand in its row.
struct RowPlace {
    bool row_start;        // the row's first place
    bool last_place;       // the row's last full-width place, or what lies right of it
    bool next_last_place;  // the place right after the character is one of those
};

// A character goes to the start of the next row instead of that place when one of these two
// says so. A character at a row's start stays: moving it would only leave its row empty.
//
// The last-place rule: only a closing character takes a row's last place (previous: the
// character before it, 0 for none).
bool LastPlaceRefuses(uint16_t code, uint16_t previous, const RowPlace& place);
// An opening bracket does not end its row: only a closing character could follow it there.
// This rule and the carrying of a row's end down (FirstCarriedDown) move text to make the rows
// read well; the last-place rule alone is the least room a text needs, and where the others
// would cut a text that fits that way, it is laid out that way.
bool OpeningBracketMovesDown(uint16_t code, const RowPlace& place);

// For a character about to begin a row that the row above ran into (moved: one of the two
// rules above sent it there), the first of the row above's characters that come down with it so
// that it does not begin the row alone: the closing characters at the end of that row with the
// character before them, the rest of a word under ruby with it, and the opening brackets
// before those. `row` holds that row's characters (0: an empty place; empty places at its end
// taken off), ruby_over(i) whether ruby stands over the i-th. row.size() when none come down:
// the character needs none, or the row above would be left empty.
size_t FirstCarriedDown(uint16_t code, bool moved, std::span<const uint16_t> row,
                        const std::function<bool(size_t)>& ruby_over);

}  // namespace engine
