// Groups 0x0200 (assignment and arithmetic), 0x0201 (comparisons) and 0x0202 (snapshots and
// swaps).
#include <cstring>
#include <utility>

#include "script/call_stack.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace engine {
namespace {

// Next() points past the words read so far; stepping back over the operands and the command word
// itself finds the word, e.g. Next() minus 3 after TwoOperand's two operands.
const uint32_t* CommandWordOf(CommandCursor& c, uint32_t operands_read) {
    return c.Next() - operands_read - 1;
}

// A command its Calc function refused gives nullptr instead of the next command's address.
const uint32_t* Finish(CommandCursor& c, bool ok) {
    return ok ? c.Next() : nullptr;
}

// The bank number is taken raw, not resolved: 1 game, 2 system, 3 extra; any other number clears
// nothing, and the result word is never touched here.
const uint32_t* ClearBank(CommandCursor& c) {
    switch (c.Raw()) {
        case 1:
            std::memset(g_aiGameVar, 0, sizeof(g_aiGameVar));
            break;
        case 2:
            std::memset(g_aiSystemVar, 0, sizeof(g_aiSystemVar));
            break;
        case 3:
            std::memset(g_aiExtraVar, 0, sizeof(g_aiExtraVar));
            break;
        default:
            break;
    }
    return c.Next();
}

// The destination stays a raw word so CalcAssign can check its kind; the operation comes from the
// command word, so the arithmetic and the comparison words share this handler.
const uint32_t* TwoOperand(CommandCursor& c) {
    const uint32_t dest = c.Raw();
    const uint32_t src = c.ValueWord();
    return Finish(c, CalcAssign(*CommandWordOf(c, 2), dest, src));
}

const uint32_t* Unary(CommandCursor& c) {
    const uint32_t dest = c.Raw();
    return Finish(c, CalcUnary(*CommandWordOf(c, 1), dest));
}

// Each side is a kind word followed by an index word, read in the order destination, source.
const uint32_t* TwoOperandIndexed(CommandCursor& c) {
    const uint32_t dest_a = c.Raw();
    const uint32_t dest_b = c.ValueWord();
    const uint32_t src_a = c.Raw();
    const uint32_t src_b = c.ValueWord();
    return Finish(c, CalcAssignIndexed(*CommandWordOf(c, 4), dest_a, dest_b, src_a, src_b));
}

const uint32_t* UnaryIndexed(CommandCursor& c) {
    const uint32_t dest_a = c.Raw();
    const uint32_t dest_b = c.ValueWord();
    return Finish(c, CalcUnaryIndexed(*CommandWordOf(c, 2), dest_a, dest_b));
}

// Only an unreadable kind operand rejects the command.
const uint32_t* PushVars(CommandCursor& c) {
    const int32_t kind = c.Value();
    if (!c.Ok()) return c.Reject();
    PushVariables(kind);  // a refused push is ignored
    return c.Next();
}

const uint32_t* PopVars(CommandCursor& c) {
    const int32_t kind = c.Value();
    if (!c.Ok()) return c.Reject();
    PopVariables(kind);  // a refused pop is ignored
    return c.Next();
}

// Negative or too-large indices leave the bank unchanged without rejecting; equal indices swap a
// word with itself.
template <int32_t* kBank, uint32_t kCount>
const uint32_t* Swap(CommandCursor& c) {
    const int32_t a = c.Value();
    const int32_t b = c.Value();
    if (!c.Ok()) return c.Reject();
    if (a >= 0 && b >= 0 && uint32_t(a) < kCount && uint32_t(b) < kCount) {
        std::swap(kBank[a], kBank[b]);
    }
    return c.Next();
}

// The low byte of each word is its length in words, command word included, so 0x02001105 carries
// four operand words.
constexpr CommandRegistration kVariableCommands[] = {
    {0x02000002, ClearBank},
    {0x02000103, TwoOperand},
    {0x02000203, TwoOperand},
    {0x02000303, TwoOperand},
    {0x02000403, TwoOperand},
    {0x02000503, TwoOperand},
    {0x02000603, TwoOperand},
    {0x02000702, Unary},
    {0x02000802, Unary},
    {0x02000903, TwoOperand},
    {0x02000A03, TwoOperand},
    {0x02000B02, Unary},
    {0x02001105, TwoOperandIndexed},
    {0x02001205, TwoOperandIndexed},
    {0x02001305, TwoOperandIndexed},
    {0x02001405, TwoOperandIndexed},
    {0x02001505, TwoOperandIndexed},
    {0x02001605, TwoOperandIndexed},
    {0x02001703, UnaryIndexed},
    {0x02001803, UnaryIndexed},
    {0x02001905, TwoOperandIndexed},
    {0x02001A05, TwoOperandIndexed},
    {0x02001B03, UnaryIndexed},
    {0x02010003, TwoOperand},
    {0x02010103, TwoOperand},
    {0x02010203, TwoOperand},
    {0x02010303, TwoOperand},
    {0x02010403, TwoOperand},
    {0x02010503, TwoOperand},
    {0x02010603, TwoOperand},
    {0x02010703, TwoOperand},
    {0x02020002, PushVars},
    {0x02020102, PopVars},
    {0x02020203, Swap<g_aiGameVar, kGameVarCount>},
    {0x02020303, Swap<g_aiSystemVar, kSystemVarCount>},
};

}  // namespace

std::span<const CommandRegistration> VariableCommands() {
    return kVariableCommands;
}

}  // namespace engine
