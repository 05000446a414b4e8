// The work of each step kind: what its begin reads, what each tick changes while it is current,
// and what its end applies. Used by the timeline manager only.
#pragma once

#include <cstdint>

#include "effects/timeline.h"

namespace engine {

// rel: the manager's relative flag, handed to every object setter that takes one.
void BeginStepKind(AnimStep& step, uint32_t rel);
// e: the time since the step's start, below its duration.
void AdvanceStepKind(AnimStep& step, uint32_t e, uint32_t rel);
void EndStepKind(AnimStep& step, uint32_t rel);

// An angle in degrees brought into (-360, 360); an angle that is not finite becomes 0.
double WithinOneTurn(double degrees);

// The turn of a point about a centre: cos r x vx + sin r x vy, -sin r x vx + cos r x vy, with
// r the angle in degrees (a positive angle turns counter-clockwise on the screen).
void TurnVector(double degrees, float vx, float vy, float* x, float* y);

}  // namespace engine
