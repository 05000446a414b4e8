// The timed commands of a slot on its object: the start reads the property from the object, and
// every step applies the difference between the new value and the value reached before
// through the relative setter, and books it in the slot's record so that it can be undone.
#pragma once

#include <cstdint>

#include "effects/anime_slots.h"

namespace engine {

// Starts the timed command of an opcode (its operands follow it) at the clock's time. False
// when it cannot start: an opcode that starts none, or a turn about x, y and z whose object's
// rotation cannot be read. The instruction pointer is the caller's.
bool StartTimedCommand(AnimationSlot& slot, uint32_t opcode, const int32_t* operands);

// One step of the slot's running command at now; the running command becomes 0 when the step
// completes it.
void StepTimedCommand(AnimationSlot& slot, uint32_t now);

}  // namespace engine
