// The variable banks, the result register and the operand words that name them.
//
// An operand word holds its kind in bits 28 to 31 (0 immediate, 1 to 3 the banks, 4 the result
// register, 5 to 15 invalid) and a 28-bit two's-complement value in bits 0 to 27: the
// immediate itself, or the index into the bank.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t kGameVarCount = 2000;    // bank 1, saved with each game
inline constexpr uint32_t kSystemVarCount = 2000;  // bank 2, kept in the system data
inline constexpr uint32_t kExtraVarCount = 256;    // bank 3, saved with each game

extern int32_t g_aiGameVar[kGameVarCount];
extern int32_t g_aiSystemVar[kSystemVarCount];
extern int32_t g_aiExtraVar[kExtraVarCount];
extern int32_t g_iResult;

inline constexpr uint32_t kOperandImmediate = 0;
inline constexpr uint32_t kOperandGameVar = 1;
inline constexpr uint32_t kOperandSystemVar = 2;
inline constexpr uint32_t kOperandExtraVar = 3;
inline constexpr uint32_t kOperandResult = 4;

constexpr uint32_t OperandKind(uint32_t word) {
    return word >> 28;
}
constexpr int32_t OperandValue(uint32_t word) {
    return static_cast<int32_t>(word << 4) >> 4;  // sign-extend from bit 27
}

// How an operand resolved. An index outside its bank is not a fatal error: the command that
// met it does nothing.
enum class OperandStatus { kOk, kInvalidKind, kIndexOutOfRange };

// The word a bank kind and index name, or null when the index lies outside the bank or the
// kind names no bank.
inline int32_t* BankWord(uint32_t kind, int32_t index) {
    switch (kind) {
        case kOperandGameVar:
            return index >= 0 && uint32_t(index) < kGameVarCount ? &g_aiGameVar[index] : nullptr;
        case kOperandSystemVar:
            return index >= 0 && uint32_t(index) < kSystemVarCount ? &g_aiSystemVar[index]
                                                                   : nullptr;
        case kOperandExtraVar:
            return index >= 0 && uint32_t(index) < kExtraVarCount ? &g_aiExtraVar[index] : nullptr;
        case kOperandResult:
            return &g_iResult;
        default:
            return nullptr;
    }
}

// Resolves one operand word; *out is set only on kOk. Inline: the interpreter resolves an
// operand for nearly every command it runs.
inline OperandStatus GetOperand(uint32_t word, int32_t* out) {
    const uint32_t kind = OperandKind(word);
    if (kind == kOperandImmediate) {
        *out = OperandValue(word);
        return OperandStatus::kOk;
    }
    if (kind > kOperandResult) return OperandStatus::kInvalidKind;
    const int32_t* source = BankWord(kind, OperandValue(word));
    if (source == nullptr) return OperandStatus::kIndexOutOfRange;
    *out = *source;
    return OperandStatus::kOk;
}
// Resolves b, then reads by the kind of a: 0 the resolved value itself, 1 to 3 the bank word
// at it, 4 the result register.
OperandStatus GetIndexedOperand(uint32_t a, uint32_t b, int32_t* out);

// The arithmetic and comparison commands on their operand words. False (nothing changed) for
// an invalid operand kind, a destination of kind 0 or a word that is not theirs: a fatal
// script error. An index outside its bank and a division by zero change nothing and succeed.
bool CalcAssign(uint32_t command, uint32_t dest, uint32_t src);
bool CalcUnary(uint32_t command, uint32_t dest);
bool CalcAssignIndexed(uint32_t command, uint32_t dest_a, uint32_t dest_b, uint32_t src_a,
                       uint32_t src_b);
bool CalcUnaryIndexed(uint32_t command, uint32_t dest_a, uint32_t dest_b);

// Zero the banks and the register.
void ResetVariables();

}  // namespace engine
