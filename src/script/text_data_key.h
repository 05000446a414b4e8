// The scramble of textdata.bin.
//
// textdata.bin holds the text data XORed with a running key byte; it only keeps the strings
// from being read as plain text in the program folder, and is no secret. The key and its step
// are the engine's own values: textdata.bin must be written and read with the same pair, so
// a textdata.bin made with another pair is read as garbage. Change them only together with
// every textdata.bin shipped.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint8_t kTextDataKey = 0x6B;      // first key byte
inline constexpr uint8_t kTextDataKeyStep = 0x1D;  // added to the key byte after each byte

}  // namespace engine
