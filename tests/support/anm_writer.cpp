/*
 * Serialises an AnmFile into ANM bytes: a 16-byte (version 1) or 32-byte header, a 32-byte record
 * per entry, then each present stream's words in stream order. AnmStreamOffsets derives each
 * stream's position from the same sizes WriteAnm emits, and WriteAnm writes those offsets unless
 * the file overrides them, so both must agree on the layout. AnmOp, AnmProgram and AnmWordBytes
 * build programs and encode their words little-endian.
 */
#include "support/anm_writer.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// Writes low byte first into bytes already allocated; at + 3 must lie inside out.
void PutU32(std::vector<uint8_t>* out, size_t at, uint32_t value) {
    for (int b = 0; b < 4; ++b) (*out)[at + b] = uint8_t(value >> (8 * b));
}

int StreamCount(const AnmFile& file) {
    // Any version other than 1 is laid out as version 2.
    return file.version == 1 ? 2 : 6;
}

uint32_t HeaderSize(const AnmFile& file) {
    return file.version == 1 ? 16 : 32;
}

}  // namespace

std::vector<uint32_t> AnmStreamOffsets(const AnmFile& file) {
    std::vector<uint32_t> offsets(6, 0);
    // Example: version 2 with 3 entries puts the first present stream at 32 + 96 = 128; a 10-word
    // stream there moves the next one to 168.
    uint32_t at = HeaderSize(file) + uint32_t(file.entries.size()) * 32;
    for (int k = 0; k < StreamCount(file); ++k) {
        if (!file.streams[k]) continue;
        offsets[k] = at;
        at += uint32_t(file.streams[k]->size()) * 4;
    }
    return offsets;
}

std::vector<uint8_t> WriteAnm(const AnmFile& file) {
    const uint32_t header = HeaderSize(file);
    std::vector<uint8_t> out(header + file.entries.size() * 32, 0);
    std::memcpy(out.data(), file.version == 1 ? "ANM1" : "ANM2", 4);
    // entry_count, when set, replaces the real count so mismatched files can be made.
    PutU32(&out, 4, file.entry_count.value_or(uint32_t(file.entries.size())));

    const std::vector<uint32_t> offsets = AnmStreamOffsets(file);
    // The field at 8 holds the stream-1 flag, not an offset, since stream 1 follows the table
    // directly.
    PutU32(&out, 8, file.streams[0] ? file.stream1_flag : 0);
    for (int k = 1; k < StreamCount(file); ++k) {
        // Absent streams get offset 0 unless an override is set.
        PutU32(&out, 8 + 4 * k, file.stream_offsets[k].value_or(offsets[k]));
    }
    for (size_t e = 0; e < file.entries.size(); ++e) {
        const AnmEntry& entry = file.entries[e];
        const size_t at = header + e * 32;
        // Kind fills the high nibble and index the low one; a kind above 15 loses its high bits in
        // the uint8_t cast.
        out[at] = uint8_t(entry.kind << 4 | (entry.index & 15));
        // Names fill bytes 1 to 31 of the record; longer names are cut to 31 bytes, and shorter
        // ones leave zeros after them.
        std::memcpy(&out[at + 1], entry.name.data(), std::min<size_t>(entry.name.size(), 31));
    }
    for (int k = 0; k < StreamCount(file); ++k) {
        if (!file.streams[k]) continue;
        const std::vector<uint8_t> bytes = AnmWordBytes(*file.streams[k]);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<uint32_t> AnmOp(uint32_t opcode, std::vector<int32_t> operands) {
    std::vector<uint32_t> words = {opcode};
    for (int32_t v : operands) words.push_back(uint32_t(v));
    return words;
}

std::vector<uint32_t> AnmProgram(const std::vector<std::vector<uint32_t>>& parts) {
    std::vector<uint32_t> words;
    for (const auto& part : parts) words.insert(words.end(), part.begin(), part.end());
    return words;
}

std::vector<uint8_t> AnmWordBytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) PutU32(&bytes, i * 4, words[i]);
    return bytes;
}

}  // namespace testsupport
