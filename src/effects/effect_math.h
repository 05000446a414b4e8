// Arithmetic the animation commands and the timeline steps share: operands with an optional
// divisor, integer properties that add with wrap-around, and the share of a total that has
// passed after part of a duration.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"

namespace engine {

// Operands that carry a divisor: 0 means no division.
inline float Divided(int32_t value, int32_t divisor) {
    return divisor == 0 ? float(value) : float(value) / float(divisor);
}

// delta x e / d rounded half away from zero, for the whole range of unsigned times (the
// multiply-then-divide of 32-bit integers would take e and d as signed); for e <= d below 2^31
// it is that multiply-then-divide's result. Held to the int32 range; d = 0 gives delta.
inline int32_t ShareOfDelta(int32_t delta, uint32_t e, uint32_t d) {
    if (d == 0) return delta;
    const bool negative = delta < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(int64_t(delta)) : uint64_t(delta);
    const uint64_t quotient = (magnitude * e + d / 2) / d;
    const int64_t share = negative ? -int64_t(quotient) : int64_t(quotient);
    if (share > INT32_MAX) return INT32_MAX;
    if (share < INT32_MIN) return INT32_MIN;
    return int32_t(share);
}

}  // namespace engine
