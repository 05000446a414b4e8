/*
 * Gives each opcode its length in words: a table for opcodes 0 to 49, fixed lengths for the rest
 * and key-frame opcodes, and 0 for any other word.
 */
#include "effects/anime_opcodes.h"

#include <array>

namespace engine {

namespace {

// Words per opcode 0 to 49.
constexpr std::array<uint8_t, kAnmLastNumberedOpcode + 1> kWords = {
    1, 1, 2, 1, 3, 2, 8, 4, 3, 3,  //  0 -  9
    2, 1, 3, 6, 5, 3, 2, 2, 2, 1,  // 10 - 19
    1, 1, 1, 2, 8, 5, 3, 1, 3, 2,  // 20 - 29
    7, 6, 7, 4, 4, 4, 6, 8, 5, 5,  // 30 - 39
    2, 9, 9, 6, 1, 6, 4, 1, 5, 2,  // 40 - 49
};

}  // namespace

uint32_t AnimeOpcodeWords(uint32_t opcode) {
    // Indexes the table only up to kAnmLastNumberedOpcode; for example, opcode 6 yields 8 words.
    if (opcode <= kAnmLastNumberedOpcode) return kWords[opcode];
    if (opcode == kAnmRest) return 4;
    if (opcode == kAnmKeyFrame) return 16;
    return 0;
}

}  // namespace engine
