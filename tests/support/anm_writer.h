// Writes ANM animation files: the header, the table of cell images and names, and the program
// streams (stream 1 right after the table, streams 2 to 6 after it in order). Also makes the
// broken files the loader must refuse: fields written as given, whatever they say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct AnmEntry {
    uint8_t kind;   // 0 image, 1 or 2 name, others skipped by the engine
    uint8_t index;  // 0 to 9 (10 to 15 make a file the engine refuses)
    std::string name;
};

struct AnmFile {
    int version = 2;  // 1 or 2
    std::vector<AnmEntry> entries;
    // Program words per stream; streams 3 to 6 are ignored for version 1. An absent stream 1
    // writes a zero stream-1 field and no code.
    std::optional<std::vector<uint32_t>> streams[6];
    uint32_t stream1_flag = 1;  // written when stream 1 is present
    // Written in place of the computed values when set.
    std::optional<uint32_t> entry_count;
    std::optional<uint32_t> stream_offsets[6];  // index 1 to 5: streams 2 to 6
};

std::vector<uint8_t> WriteAnm(const AnmFile& file);

// File offsets at which WriteAnm places each stream (0 for an absent one).
std::vector<uint32_t> AnmStreamOffsets(const AnmFile& file);

// One opcode with its operands, for building programs: Op(7, {100, 0, 1000}).
std::vector<uint32_t> AnmOp(uint32_t opcode, std::vector<int32_t> operands = {});
// Programs are vectors of words; this appends the words of each part in order.
std::vector<uint32_t> AnmProgram(const std::vector<std::vector<uint32_t>>& parts);
// Byte offset of the next word of a program being built (the target of a jump to here).
inline int32_t AnmHere(const std::vector<uint32_t>& words) {
    return int32_t(words.size() * 4);
}

// Little-endian bytes of program words.
std::vector<uint8_t> AnmWordBytes(const std::vector<uint32_t>& words);

}  // namespace testsupport
