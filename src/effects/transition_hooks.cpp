/*
 * Points each transition slot of the shared graphics hooks at the matching Direct3D or software
 * function, and tells from the two sides' stored types whether a transition runs.
 */
#include "effects/transition_hooks.h"

#include "effects/transition_d3d.h"
#include "effects/transition_soft.h"
#include "effects/transition_types.h"
#include "graphics/graphics_hooks.h"

namespace engine {

void InstallTransitionHooks() {
    GraphicsHooks& hooks = Hooks();
    hooks.create_transition_tiles = [] { CreateTransitionTiles(); };
    hooks.destroy_transition_tiles = DestroyTransitionTiles;
    hooks.release_transition_tiles = ReleaseTransitionTiles;
    hooks.restore_transition_tiles = RestoreTransitionTiles;
    hooks.is_transition_tile_lost = IsTransitionTileLost;
    hooks.start_transition_d3d = StartTransitionD3D;
    hooks.start_fade_from_color_d3d = StartFadeFromColorD3D;
    hooks.start_fade_to_color_d3d = StartFadeToColorD3D;
    hooks.start_rule_transition_d3d = StartRuleTransitionD3D;
    hooks.step_transition_d3d = StepTransitionD3D;
    hooks.end_transition_d3d = EndTransitionD3D;

    // CreateTransitionBuffers reports whether both screens were made; the lambda drops that result
    // to fit the hook.
    hooks.create_transition_buffers = [] { CreateTransitionBuffers(); };
    hooks.destroy_transition_buffers = DestroyTransitionBuffers;
    hooks.start_transition_soft = StartTransitionSoft;
    hooks.start_fade_from_color_soft = StartFadeFromColorSoft;
    hooks.start_fade_to_color_soft = StartFadeToColorSoft;
    hooks.start_rule_transition_soft = StartRuleTransitionSoft;
    hooks.step_transition_soft = StepTransitionSoft;
    hooks.end_transition_soft = EndTransitionSoft;
}

// A software fade of type 0 still counts as running: its stored type keeps the fade bit, so it is
// not TRANSITION_NONE.
bool IsTransitionRunning() {
    return TransitionTypeD3D() != TRANSITION_NONE || TransitionTypeSoft() != TRANSITION_NONE;
}

}  // namespace engine
