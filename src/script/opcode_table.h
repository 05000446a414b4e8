// The one table of command words.
//
// Every command word the interpreter knows is listed here once, with its mnemonic, the kinds of
// its operand words and so its true length. The dispatch, every walk over the scenario code
// (resume-point search, word counts) and the test assembler and disassembler read this table,
// so that they can never disagree on where a command ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// Operand kinds as the table spells them, one character per operand word:
//   'v'  a value operand, resolved through the variable banks (GetOperand);
//   'r'  a raw word used as stored (script and text offsets, file numbers, ids of messages,
//        destination words of the arithmetic commands, words that are stepped over);
//   't'  a slider target: raw when the slider's target kind (the operand before it) is 1,
//        else a value.
inline constexpr char kOperandValue = 'v';
inline constexpr char kOperandRaw = 'r';
inline constexpr char kOperandSliderTarget = 't';

struct OpcodeInfo {
    uint32_t word;
    const char* mnemonic;
    const char* operands;  // one kind character per operand word
    uint8_t true_length;   // words, the command word included
};

// All 398 command words, sorted by word.
std::span<const OpcodeInfo> AllOpcodes();

// The entry of a command word, or null for a word that names no command.
const OpcodeInfo* FindOpcode(uint32_t word);

// How many words the command starting with this word occupies: the table's true length for a
// known word, else the length byte. 0 means the word cannot be stepped over.
uint32_t CommandLengthInWords(uint32_t word);

inline constexpr uint32_t LengthByte(uint32_t word) {
    return word & 0xFFu;
}

}  // namespace engine
