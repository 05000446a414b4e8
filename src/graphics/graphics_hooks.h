// What the graphics core calls of the text engine and the effects: the frame step's text
// reveal and glyph passes, the animation update and animation files, particles and the
// software transitions. Those layers sit above graphics, so they install their functions here
// at start-up; a hook left empty does nothing (and the transition hooks behave as a
// transition that is already over).
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/graphic_object.h"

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

    // The software renderer keeps a still frame instead of drawing it again. While a layer's
    // frame hooks (text: the reveal and the glyph passes; effects: the animation update) are
    // set, every frame is drawn, unless that layer says here that it calls NoteSceneChanged()
    // whenever what its hooks draw changes (and when it sets them).
    bool text_notes_changes = false;
    bool effects_notes_changes = false;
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
