// Integer helpers with the exact results the engine's arithmetic expects.
#pragma once

#include <cstdint>

namespace platform {

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is 0 or the result
// does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The per-thread linear congruential generator: state 1 at thread start,
// state = state * 214013 + 2531011, value (state >> 16) & 0x7FFF.
int32_t CrtRand();
void CrtRandReset(uint32_t state = 1);

}  // namespace platform
