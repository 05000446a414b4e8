// What the graphics core calls of the text engine and the effects: the frame step's text
// reveal and glyph passes, the animation update and animation files, particles and the
// software transitions. Those layers sit above graphics, so they install their functions here
// at start-up; a hook left empty does nothing (and the transition hooks behave as a
// transition that is already over).
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/graphic_object.h"
#include "graphics/still_frame.h"

namespace engine {

struct GraphicsHooks {
    // Text engine.
    std::function<void()> update_text_reveal;
    // pass 0 before the first object of priority 30 or more, pass 1 before 60 or more.
    std::function<void(int pass, bool live_list)> draw_glyphs_soft;
    std::function<void()> sweep_glyph_objects;
    std::function<void()> term_glyph_soft;
    std::function<void()> term_glyph_d3d;

    // Effects.
    std::function<void()> update_animations;
    std::function<void()> clear_all_particles;
    std::function<void()> clear_particles;
    std::function<void()> create_transition_buffers;
    std::function<void()> destroy_transition_buffers;
    std::function<void()> create_transition_tiles;
    std::function<void()> destroy_transition_tiles;

    // Animation files. load_anime_file fills the object's cell images, cell names, cell pitches
    // and streams and returns the file's version (0 when it did not load).
    std::function<uint32_t(GraphicObject* object, const char* anime_name)> load_anime_file;
    // True when the loaded animation never changes cells (its images may be shared).
    std::function<bool(GraphicObject* object)> has_no_cell_ops;
    std::function<void(GraphicObject* object, uint32_t number, void* stream)> start_animation;
    std::function<void(GraphicObject* object)> stop_animations;
    // The animation data a first stream holds: a clone takes a hold on it, and each holder
    // lets go of it when it is freed, so the data outlives every object that runs it.
    std::function<void(void* data)> hold_anime_data;
    std::function<void(void* data)> release_anime_data;
    // The timeline references of an object.
    std::function<AnimRefList*(GraphicObject* object)> init_anim_refs;
    std::function<void(GraphicObject* object)> close_anim_refs;

    // Software screen transitions (start times and steps in milliseconds).
    std::function<uint32_t(uint32_t type, uint32_t duration)> start_transition_soft;
    std::function<uint32_t(uint32_t type, uint32_t duration, uint32_t colour)>
        start_fade_from_color_soft;
    std::function<uint32_t(uint32_t type, uint32_t duration, uint32_t colour)>
        start_fade_to_color_soft;
    std::function<uint32_t(const char* rule_name, uint32_t duration)> start_rule_transition_soft;
    std::function<uint32_t(uint32_t start, uint32_t now)> step_transition_soft;
    std::function<void()> end_transition_soft;

    // Direct3D renderer. The transition tiles and the glyph atlases are textures of their own
    // subsystems: released with the device, restored after it (false: not restored) and asked
    // whether they are lost. In each drawn frame the glyph passes, and the weather and
    // particles: updated in updating frames (snow, rain, sakura, particles in this order) and
    // drawn as back (layer 0) and front (layer 1) passes between the priority bands.
    std::function<void()> release_transition_tiles;
    std::function<bool()> restore_transition_tiles;
    std::function<bool()> is_transition_tile_lost;
    std::function<void()> release_glyph_atlases;
    std::function<bool()> restore_glyph_atlases;
    std::function<bool()> is_glyph_atlas_lost;
    std::function<void(int pass, bool live_list)> draw_glyphs_d3d;
    std::function<void()> update_weather;
    std::function<void(int layer)> draw_weather;
    // The Direct3D renderer's screen transitions (start times and steps in milliseconds); left
    // empty, a transition is over at once and its end draws the new screen.
    std::function<uint32_t(uint32_t type, uint32_t duration)> start_transition_d3d;
    std::function<uint32_t(uint32_t type, uint32_t duration, uint32_t colour)>
        start_fade_from_color_d3d;
    std::function<uint32_t(uint32_t type, uint32_t duration, uint32_t colour)>
        start_fade_to_color_d3d;
    std::function<uint32_t(const char* rule_name, uint32_t duration)> start_rule_transition_d3d;
    std::function<uint32_t(uint32_t start, uint32_t now)> step_transition_d3d;
    std::function<void()> end_transition_d3d;

    // Still frames (still_frame.h): a frame of the live list is not drawn again while nothing it
    // draws has changed. The graphics core compares the objects itself; each layer whose hooks
    // update or draw in the frame answers for its own part, and a layer that sets such hooks
    // without its answer has every frame drawn (a forgotten answer costs time, never a frozen
    // picture). The answers are asked before the frame, and may err only towards true, which
    // costs one frame.
    //
    // <layer>_moving: true while the layer's part of the next frame would come out different
    // even though no object changed and nothing it records changed: something runs by the
    // clock or by frames (an animation with work left, a wait in it included; a reveal under
    // way; weather falling; particles alive or an emitter running), or its picture still has to
    // be made (a glyph atlas not yet uploaded). Text: update_text_reveal and the glyph passes;
    // effects: update_animations; weather and particles: update_weather and draw_weather. A
    // layer that adds frame hooks of its own adds its answer beside these and to
    // AnyLayerMoving (still_frame.cpp).
    std::function<bool()> text_moving;
    std::function<bool()> animations_moving;
    std::function<bool()> weather_moving;
    // The particles share the weather's frame hooks (they are updated and drawn after it) and
    // answer for their own part beside it.
    std::function<bool()> particles_moving;
    // Adds to the record what the glyph passes draw from (each glyph's place, colours,
    // visibility and cell), so that a change made between frames (a text command) is drawn. A
    // layer whose passes draw state that commands change between frames records it like this.
    std::function<void(FrameRecord* record)> record_glyphs;
    // A screen transition needs no answer: its start, steps and end draw into the renderer's
    // target, and any such drawing has the next frame drawn afresh (ForgetD3DFrame,
    // InvalidateSoftCanvas).
};

// The hooks in use. Each layer sets its own members at start-up (Hooks().draw_glyphs_soft =
// ...), leaving the others' alone; Install replaces them all (tests; a default-made set puts
// the empty ones back).
GraphicsHooks& Hooks();
void InstallGraphicsHooks(const GraphicsHooks& hooks);

// Calls a hook when it is set.
template <typename Hook, typename... Args>
void CallHook(const Hook& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

// Calls a hook that answers yes or no; an empty hook gives the answer given.
inline bool AskHook(const std::function<bool()>& hook, bool answer_when_empty) {
    return hook ? hook() : answer_when_empty;
}

}  // namespace engine
