// The ANM interpreter: one frame of every animation slot. Queued numbers first take over their
// slots, then each running slot executes one opcode (or a short chain of them), or one step of
// its timed command. The renderers call it once per updating frame, before they compose the
// picture, so that a program's changes show in the same frame.
//
// Programs are untrusted data: an opcode whose words do not fit in the loaded block, or a jump
// outside it, ends the program as its last opcode would; nothing is read outside the block.
#pragma once

#include <cstdint>

#include "effects/anime_slots.h"

namespace engine {

// One frame of all slots; 0.
uint32_t UpdateAnimations();
// Whether the next UpdateAnimations has work: a slot starts, runs (a wait in its program
// included: its end may change the picture) or switches to a queued number, while animations
// are not paused.
bool AnimationsMoving();

// An opcode read from a program: its word, its length in words (0 for an opcode the engine does
// not know) and its operands.
struct AnimeInstruction {
    uint32_t opcode;
    uint32_t words;
    int32_t operands[15];
};

// Reads the opcode at the slot's instruction pointer; false when it or its operands lie
// outside the slot's block (the program has ended).
bool ReadInstruction(const AnimationSlot& slot, AnimeInstruction* out);

// stream + offset with the offset's two low bits ignored; null when that is not a whole word
// inside the slot's block.
const uint8_t* StreamOffsetInBlock(const AnimationSlot& slot, int32_t offset);

}  // namespace engine
