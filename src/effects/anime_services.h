// What ANM programs call outside the graphics core: the controls whose items they animate, and
// the sound calls. The controls sit above this layer, so they install their calls here at
// start-up; the sound calls start as the sound thread's own, which tests replace with
// recorders. A call left empty does nothing.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Who started an owned animation (the owner kind of a slot).
enum AnimationOwnerKind : uint32_t {
    kOwnerNone = 0,
    kOwnerButton = 1,         // CButton: a button group
    kOwnerScrollBar = 2,      // CScrollBar: a slider
    kOwnerGraphicBrunch = 3,  // CGraphicBrunch: a graphic choice set
};

struct AnimationOwnerCalls {
    // The owner's state setter for an item: CButton::SetButtonState and CScrollBar::
    // SetButtonState (item, state, animate), CGraphicBrunch::SetEntryState.
    std::function<void(void* owner, uint32_t kind, uint32_t item, int32_t state, uint32_t animate)>
        set_item_state;
    // CButton::SetDecideAnimationDone, CScrollBar::SetDecideAnimationDone.
    std::function<void(void* owner, uint32_t kind)> set_decide_animation_done;
    // CButton::ResetHover.
    std::function<void(void* owner)> reset_hover;
};

struct AnimationSoundCalls {
    std::function<int32_t(const char* name, int32_t channel, int32_t pan_code)> load_se;
    std::function<bool(int32_t id, bool loop)> play_se;
    std::function<void(const char* name, bool loop)> load_bgm;
    std::function<void(int32_t ms)> crossfade_bgm;
    std::function<uint32_t(const char* name, int32_t pan_code, int32_t id, uint32_t volume)>
        play_lv;
};

AnimationOwnerCalls& AnimationOwners();
AnimationSoundCalls& AnimationSounds();

// Puts back the default calls: no owner calls, the sound thread's calls.
void ResetAnimationServices();

}  // namespace engine
