// The framing of syssave.dat: one leading byte, then for each 256-byte block of the plain
// image (the last one padded with zeros) 16 rows of 16 scrambled bytes, each row followed by
// a check byte (the sum of its plain bytes), and after the rows a block check byte (the sum of
// the 16 row sums): 273 bytes per block.
//
// The scheme: every byte is offset by an entry of a fixed table, chosen by a running index that
// starts from the leading byte and advances by each row's sum. The table and the offset of the
// leading byte are this engine's own choice (the settings below); the framing, the length rule
// and the checks are what the file format holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// The scheme's settings: the seed from which the 256-entry table is drawn (a shuffle by the
// linear congruential generator state * 1103515245 + 12345), and the offset at which the
// leading byte stores the starting index.
inline constexpr uint32_t kSysDataScrambleSeed = 0x4D565359u;
inline constexpr uint8_t kSysDataLeadOffset = 0x5A;

inline constexpr size_t kSysDataBlockPlain = 256;
inline constexpr size_t kSysDataBlockScrambled = 273;

// ((n + 255) / 256) * 273 + 1.
uint32_t GetScrambledSize(uint32_t plain_size);
// Scrambles n plain bytes into out (GetScrambledSize(n) bytes) starting from the index `tick`
// (any byte, e.g. the low bits of the clock); returns the bytes written.
uint32_t ScrambleSysData(const uint8_t* plain, uint8_t* out, uint32_t n, uint8_t tick);
// Undoes it: out gets ((length - 1) / 273) * 256 bytes. 0 when the length is not 1 more than
// a multiple of 273 (and at least one block) or a check byte does not match.
uint32_t UnscrambleSysData(const uint8_t* in, uint8_t* out, uint32_t length);

}  // namespace engine
