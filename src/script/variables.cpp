/*
 * Holds the three variable banks and the result word, and carries out the assignment, arithmetic,
 * comparison and unary commands on them. Each Calc function checks the command word against its
 * own list, resolves the source and the destination index through GetOperand and checks the
 * destination kind, before StoreTwoOperand or StoreUnary finds the word through BankWord and
 * writes it. False means a malformed command: an unknown word, or an invalid operand or
 * destination kind. An index outside a bank or a division by zero returns true and changes
 * nothing.
 */
#include "script/variables.h"

#include <cstring>
#include <limits>

namespace engine {

int32_t g_aiGameVar[kGameVarCount];
int32_t g_aiSystemVar[kSystemVarCount];
int32_t g_aiExtraVar[kExtraVarCount];
// The result word, the last destination kind; ResetVariables clears it with the banks.
int32_t g_iResult;

namespace {

// Only kinds from kOperandGameVar through kOperandResult can be written.
bool IsDestinationKind(uint32_t kind) {
    return kind >= kOperandGameVar && kind <= kOperandResult;
}

// Arithmetic in 32-bit two's complement, wrapping. Division and remainder truncate toward
// zero; by zero they give no result. The most negative value divided by -1 wraps to itself,
// with remainder 0.
bool Apply(uint32_t operation, int32_t dest, int32_t src, int32_t* result) {
    // Sums, differences and products run in uint32_t, where overflow wraps instead of being
    // undefined: 0x7FFFFFFF + 1 gives INT32_MIN.
    const uint32_t a = static_cast<uint32_t>(dest);
    const uint32_t b = static_cast<uint32_t>(src);
    switch (operation) {
        case 0x01:
            *result = src;
            return true;
        case 0x02:
            *result = static_cast<int32_t>(a + b);
            return true;
        case 0x03:
            *result = static_cast<int32_t>(a - b);
            return true;
        case 0x04:
            *result = static_cast<int32_t>(a * b);
            return true;
        case 0x05:
            if (src == 0) return false;
            // INT32_MIN / -1 does not fit in int32_t and is undefined in C++, so it is answered by
            // hand.
            if (dest == std::numeric_limits<int32_t>::min() && src == -1) {
                *result = dest;
                return true;
            }
            *result = dest / src;
            return true;
        case 0x06:
            if (src == 0) return false;
            *result = src == -1 ? 0 : dest % src;
            return true;
        case 0x09:
            *result = static_cast<int32_t>(a & b);
            return true;
        case 0x0A:
            *result = static_cast<int32_t>(a | b);
            return true;
        default:
            return false;
    }
}

bool ApplyUnary(uint32_t operation, int32_t dest, int32_t* result) {
    const uint32_t a = static_cast<uint32_t>(dest);
    switch (operation) {
        case 0x07:
            *result = static_cast<int32_t>(a + 1);
            return true;
        case 0x08:
            *result = static_cast<int32_t>(a - 1);
            return true;
        case 0x0B:
            *result = static_cast<int32_t>(~a);
            return true;
        default:
            return false;
    }
}

// Writes 1 or 0; 0x05 and 0x06 are logical and/or on nonzero values, e.g. 3 and 0 gives 0.
bool Compare(uint32_t operation, int32_t dest, int32_t src, int32_t* result) {
    switch (operation) {
        case 0x00:
            *result = dest == src;
            return true;
        case 0x01:
            *result = dest < src;
            return true;
        case 0x02:
            *result = dest > src;
            return true;
        case 0x03:
            *result = dest <= src;
            return true;
        case 0x04:
            *result = dest >= src;
            return true;
        case 0x05:
            *result = dest != 0 && src != 0;
            return true;
        case 0x06:
            *result = dest != 0 || src != 0;
            return true;
        case 0x07:
            *result = dest != src;
            return true;
        default:
            return false;
    }
}

// The second byte of the word: 0x02001305 gives 0x13, which masked with 0x0F is 0x03, a
// subtraction.
uint32_t CommandNumber(uint32_t command) {
    return (command >> 8) & 0xFF;
}
// The top 16 bits: 0x0200 arithmetic, 0x0201 comparisons.
uint32_t CommandGroup(uint32_t command) {
    return command >> 16;
}

// Writes src into the destination word after the operation, where the destination is already
// resolved to a kind and an index.
bool StoreTwoOperand(uint32_t command, uint32_t dest_kind, int32_t dest_index, int32_t src) {
    int32_t* dest = BankWord(dest_kind, dest_index);
    if (dest == nullptr) return true;  // outside the bank: the command does nothing
    int32_t result;
    // Comparisons use the unmasked number 0x00 to 0x07 and overwrite the destination with 1 or 0,
    // so dest < src leaves 1 in dest when it held the smaller value.
    if (CommandGroup(command) == 0x0201) {
        if (!Compare(CommandNumber(command), *dest, src, &result)) return false;
    } else if (!Apply(CommandNumber(command) & 0x0F, *dest, src, &result)) {
        return true;  // division by zero: no result, nothing changes
    }
    *dest = result;
    return true;
}

// The exact words, length byte included: a known operation with any other length is refused.
bool IsTwoOperandCommand(uint32_t command) {
    switch (command) {
        case 0x02000103:
        case 0x02000203:
        case 0x02000303:
        case 0x02000403:
        case 0x02000503:
        case 0x02000603:
        case 0x02000903:
        case 0x02000A03:
        case 0x02010003:
        case 0x02010103:
        case 0x02010203:
        case 0x02010303:
        case 0x02010403:
        case 0x02010503:
        case 0x02010603:
        case 0x02010703:
            return true;
        default:
            return false;
    }
}

bool IsTwoOperandIndexedCommand(uint32_t command) {
    switch (command) {
        case 0x02001105:
        case 0x02001205:
        case 0x02001305:
        case 0x02001405:
        case 0x02001505:
        case 0x02001605:
        case 0x02001905:
        case 0x02001A05:
            return true;
        default:
            return false;
    }
}

bool IsUnaryCommand(uint32_t command) {
    return command == 0x02000702 || command == 0x02000802 || command == 0x02000B02;
}

bool IsUnaryIndexedCommand(uint32_t command) {
    return command == 0x02001703 || command == 0x02001803 || command == 0x02001B03;
}

// As in StoreTwoOperand, an index outside the bank writes nothing and still succeeds.
bool StoreUnary(uint32_t command, uint32_t dest_kind, int32_t dest_index) {
    int32_t* dest = BankWord(dest_kind, dest_index);
    if (dest == nullptr) return true;
    int32_t result;
    if (!ApplyUnary(CommandNumber(command) & 0x0F, *dest, &result)) return false;
    *dest = result;
    return true;
}

}  // namespace

// The index word b is resolved first; an immediate kind in a yields that index itself, any other
// kind up to the result word reads the bank word at that index, e.g. a game-bank kind with b
// resolving to 5 yields g_aiGameVar[5].
OperandStatus GetIndexedOperand(uint32_t a, uint32_t b, int32_t* out) {
    int32_t index;
    const OperandStatus status = GetOperand(b, &index);
    if (status != OperandStatus::kOk) return status;
    const uint32_t kind = OperandKind(a);
    if (kind == kOperandImmediate) {
        *out = index;
        return OperandStatus::kOk;
    }
    if (kind > kOperandResult) return OperandStatus::kInvalidKind;
    const int32_t* source = BankWord(kind, index);
    if (source == nullptr) return OperandStatus::kIndexOutOfRange;
    *out = *source;
    return OperandStatus::kOk;
}

// In every form the source is resolved first, then the destination index, then the
// destination kind is checked; only then is anything written.

bool CalcAssign(uint32_t command, uint32_t dest, uint32_t src) {
    if (!IsTwoOperandCommand(command)) return false;
    int32_t value;
    // An invalid source kind refuses the command before the destination is looked at; an
    // out-of-range source index succeeds with nothing written, but only once the destination kind
    // has passed.
    const OperandStatus status = GetOperand(src, &value);
    if (status == OperandStatus::kInvalidKind) return false;
    if (!IsDestinationKind(OperandKind(dest))) return false;
    if (status == OperandStatus::kIndexOutOfRange) return true;
    return StoreTwoOperand(command, OperandKind(dest), OperandValue(dest), value);
}

bool CalcUnary(uint32_t command, uint32_t dest) {
    if (!IsUnaryCommand(command)) return false;
    // A destination index outside the bank is caught later, in StoreUnary, as a silent success.
    if (!IsDestinationKind(OperandKind(dest))) return false;
    return StoreUnary(command, OperandKind(dest), OperandValue(dest));
}

bool CalcAssignIndexed(uint32_t command, uint32_t dest_a, uint32_t dest_b, uint32_t src_a,
                       uint32_t src_b) {
    if (!IsTwoOperandIndexedCommand(command)) return false;
    int32_t value;
    // The destination index is resolved as an operand too, so it may come from a variable.
    const OperandStatus src_status = GetIndexedOperand(src_a, src_b, &value);
    if (src_status == OperandStatus::kInvalidKind) return false;
    int32_t index;
    const OperandStatus index_status = GetOperand(dest_b, &index);
    if (index_status == OperandStatus::kInvalidKind) return false;
    if (!IsDestinationKind(OperandKind(dest_a))) return false;
    // An index out of range on either side ends the command successfully with nothing written.
    if (src_status != OperandStatus::kOk || index_status != OperandStatus::kOk) return true;
    // The indexed words number their operations 0x11 to 0x1B in place of 0x01 to 0x0B.
    return StoreTwoOperand(command, OperandKind(dest_a), index, value);
}

bool CalcUnaryIndexed(uint32_t command, uint32_t dest_a, uint32_t dest_b) {
    if (!IsUnaryIndexedCommand(command)) return false;
    int32_t index;
    const OperandStatus status = GetOperand(dest_b, &index);
    if (status == OperandStatus::kInvalidKind) return false;
    if (!IsDestinationKind(OperandKind(dest_a))) return false;
    if (status != OperandStatus::kOk) return true;
    return StoreUnary(command, OperandKind(dest_a), index);
}

// Unlike ClearBank, this also zeroes the result word.
void ResetVariables() {
    std::memset(g_aiGameVar, 0, sizeof(g_aiGameVar));
    std::memset(g_aiSystemVar, 0, sizeof(g_aiSystemVar));
    std::memset(g_aiExtraVar, 0, sizeof(g_aiExtraVar));
    g_iResult = 0;
}

}  // namespace engine
