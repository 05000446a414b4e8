// Screen transitions on the software renderer: the same pictures as on the Direct3D renderer,
// made with processor copies and blends into the window canvas from two memory screens (the
// old screen, which is what the window shows when the transition starts, and the new one
// composed from the live list). The cell and soft-edged wipe types run as the cross-fade, and
// the wave shows no picture. Nothing here presents.
//
// The front end in the graphics core reaches these through its hooks (transition_hooks.h).
// Game thread only.
#pragma once

#include <cstdint>

#include "graphics/canvas.h"

namespace engine {

// The renderer's start and end: the two screens. A start whose screens could not be made
// leaves the transitions without a picture: each ends when its time is up and shows the new
// screen.
bool CreateTransitionBuffers();
void DestroyTransitionBuffers();
// The window into the old screen, the live list composed into the new one, and the window
// shown unchanged.
void CaptureSoftTransitionScreens();

uint32_t StartTransitionSoft(uint32_t type, uint32_t duration);
uint32_t StartFadeFromColorSoft(uint32_t type, uint32_t duration, uint32_t colour);
uint32_t StartFadeToColorSoft(uint32_t type, uint32_t duration, uint32_t colour);
// 0 when the rule image cannot be used (the change then shows at the first step).
uint32_t StartRuleTransitionSoft(const char* rule_name, uint32_t duration);
// 1 once more than the duration has passed (nothing drawn), else 0 after drawing a frame.
uint32_t StepTransitionSoft(uint32_t start, uint32_t now);
void EndTransitionSoft();

// The running transition's type as stored (the cell and wipe types as 1; 0: none).
uint32_t TransitionTypeSoft();

}  // namespace engine
