// The picture of each transition type on the Direct3D renderer: what one step draws from the
// old and the new tiles (transition_d3d.h), inside the frame's scene with the blend value
// that takes the colour from the texture and the alpha from the vertices.
#pragma once

#include <cstdint>

#include "effects/transition_types.h"

namespace engine {

struct TransitionFrame {
    uint32_t type = 0;
    TransitionProgress progress;
    uint32_t elapsed = 0;
    uint32_t duration = 0;
};

// True for the types whose steps draw a transition frame from the tiles (1 to 13, 20 to 23,
// 30, 32, 33 and the rule image); the others draw normal frames or nothing.
bool IsTiledTransitionType(uint32_t type);
// True for the one type that clears the back buffer first (the wave).
bool TransitionTypeClears(uint32_t type);

// Draws the type's picture for the frame.
void DrawTransitionType(const TransitionFrame& frame);

}  // namespace engine
