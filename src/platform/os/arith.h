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

// One step of that generator: the state moved on, and its value.
inline int32_t CrtRandStep(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

// The thread's generator taken for a loop that draws thousands of numbers, and given back
// when the run ends: the state stays in a register instead of being stored and loaded again
// for every number, which is what bounds such a loop. The numbers are the ones CrtRand gives
// in the same order; nothing in the run may call CrtRand, whose draws the run would undo.
class CrtRandRun {
public:
    CrtRandRun();
    ~CrtRandRun();
    CrtRandRun(const CrtRandRun&) = delete;
    CrtRandRun& operator=(const CrtRandRun&) = delete;

    int32_t Next() { return CrtRandStep(state_); }

private:
    uint32_t state_;
};

}  // namespace platform
