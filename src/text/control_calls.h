// What the four controls share: the item states of buttons, slider buttons and graphic choice
// entries with the animation number that shows each, and the calls the controls make outside
// the text subsystem (the animation slots of their items' graphics, the sounds and volumes, and
// the script's skip and auto state machines and variables). The script installs its part at
// start-up; the rest defaults to the engine's own calls. Tests replace any of them.
//
// The animation engine tells a control that an item's animation ended through the owner
// pointer it was started with. A control registers itself while it lives, so that such a call
// for a control already destroyed (its graphics are freed only after the next frame) is
// dropped instead of reaching freed memory.
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/graphic_object.h"

namespace engine {

// Item states; each shows the animation number of kStateAnimation.
enum ItemState : int32_t {
    kItemNoState = -1,  // a button before it was first shown, an entry that could not appear
    kItemDisabled = 0,
    kItemNormal = 1,
    kItemHovered = 2,
    kItemLeaving = 3,    // becomes normal when its animation ends
    kItemPressed = 4,    // becomes normal when its animation ends
    kItemAppearing = 5,  // becomes normal when its animation ends
    kItemChecked = 6,    // button groups only
};

// 1 for the states that take the mouse and the keys (1, 2, 6 and -1), else 0.
uint32_t IsSelectableState(int32_t state);
// The animation number of a state 0 to 6; 0 for any other value.
uint32_t AnimationNumberOfState(int32_t state);

// Who owns an animation started for an item.
enum ControlKind : uint32_t {
    kControlButtonGroup = 1,
    kControlSlider = 2,
    kControlGraphicChoice = 3,
};

// The Win32 key codes the controls read.
constexpr uint32_t kKeyReturn = 13;
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyPageUp = 33;
constexpr uint32_t kKeyPageDown = 34;
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyUp = 38;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDown = 40;

// A point as the controls take it: a window message's lParam in the 800 x 600 space.
constexpr uint32_t PackPoint(int32_t x, int32_t y) {
    return (static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) & 0xFFFF) << 16;
}
constexpr int32_t PointX(uint32_t point) {
    return static_cast<int32_t>(point & 0xFFFF);
}
constexpr int32_t PointY(uint32_t point) {
    return static_cast<int32_t>(point >> 16);
}

struct ControlCalls {
    // The animation slots of an item's graphic: the first animation, owned by the control's
    // item (1 started, 0 not); a number queued on the running slot (its index, -1 for none);
    // stopping, suspending (on 1) or resuming (on 0) them; whether any slot runs the graphic.
    std::function<uint32_t(GraphicObject* graphic, void* owner, uint32_t kind, uint32_t item,
                           uint32_t number)>
        start_owned_animation;
    std::function<int32_t(GraphicObject* graphic, uint32_t number)> queue_animation;
    std::function<void(GraphicObject* graphic)> stop_animations;
    std::function<void(GraphicObject* graphic, uint32_t on, uint32_t recursive)> suspend_animations;
    std::function<uint32_t(GraphicObject* graphic)> is_object_animated;

    // A sound effect by name, played once at the centre; the music, voice and effect volumes.
    std::function<void(const char* name)> play_sound;
    std::function<void(uint32_t volume)> set_bgm_volume;
    std::function<void(uint32_t volume)> set_voice_volume;
    std::function<void(uint32_t volume)> set_se_volume;

    // The script: the skip and auto state machines (their codes, with a group's handle as the
    // argument of code 1), and the variable an operand word names := value.
    std::function<void(uint32_t code, uintptr_t arg)> set_skip_state;
    std::function<void(uint32_t code, uintptr_t arg)> set_auto_state;
    std::function<void(uint32_t operand_word, int32_t value)> assign_variable;

    // A backlog text line's colours (the hover effect of graphic choice entries).
    std::function<void(void* line, uint32_t colour, uint32_t parameter)> set_text_line_colours;
};

// The calls in use; a member left empty does nothing (and reports nothing started).
ControlCalls& Controls();
// Puts back the engine's own calls: the animation slots and the sound calls; the script's
// members empty until the script installs them.
void ResetControlCalls();

// The graphic object of an id; null for id 0 or an object that is gone.
GraphicObject* ControlGraphic(uint32_t id);
// Sets or clears the priority show bit of the object of an id; nothing when there is none.
void ShowControlGraphic(uint32_t id, bool show);

// A button's or a slider button's move to a new state. Without animation the item just takes
// the state: 0. With it, its own state or one outside kItemDisabled ... highest is refused: -1;
// else the state's animation is queued on the item's graphic (object id, 0 for none) and the
// item takes the state: the queued slot, -1 for none.
int32_t ChangeItemState(int32_t* item_state, uint32_t graphic_id, int32_t state, uint32_t animate,
                        int32_t highest);

// Makes the animation engine call the controls' functions below when an owned animation ends.
void InstallControlOwnerCalls();

// The live controls, for the owner calls of the animation engine.
void RegisterControl(void* control, uint32_t kind);
void UnregisterControl(void* control);
bool IsLiveControl(const void* control, uint32_t kind);

// What the animation engine calls when an owned animation ends (dropped for a control that no
// longer lives): the owner's state setter without animation, the end of its decide animation,
// and the button group's hover reset.
void SetControlItemState(void* owner, uint32_t kind, uint32_t item, int32_t state,
                         uint32_t animate);
void SetControlDecideAnimationDone(void* owner, uint32_t kind);
void ResetControlHover(void* owner);

}  // namespace engine
