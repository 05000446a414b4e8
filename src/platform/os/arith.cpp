#include "platform/os/arith.h"

#include <cstdlib>
#include <limits>

namespace platform {
namespace {

// Never seeded: every thread starts from the same state, so effects that draw from the
// generator repeat from run to run.
thread_local uint32_t t_rand_state = 1;

}  // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // Magnitudes as unsigned 64-bit: |a * b| is at most 2^62 and |c| at most 2^31, so the
    // rounding addend cannot overflow.
    const uint64_t magnitude =
        product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t divisor =
        c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;  // halves away from zero
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (quotient > limit) return -1;
    return negative ? static_cast<int32_t>(0 - static_cast<int64_t>(quotient))
                    : static_cast<int32_t>(quotient);
}

int32_t CrtRand() {
    return CrtRandStep(t_rand_state);
}

CrtRandRun::CrtRandRun() : state_(t_rand_state) {}

CrtRandRun::~CrtRandRun() {
    t_rand_state = state_;
}

void CrtRandReset(uint32_t state) {
    t_rand_state = state;
}

}  // namespace platform
