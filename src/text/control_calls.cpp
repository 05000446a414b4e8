/*
 * Keeps one shared table of outside calls for the controls and a map of the controls that are
 * alive. The table is built from the engine's animation and sound functions on first use, and
 * ResetControlCalls rebuilds it in place. The map pairs each registered control's address with its
 * kind. ChangeItemState moves an item to a new state and can queue that state's animation on the
 * item's graphic. When an animation ends, the animation engine calls SetControlItemState,
 * SetControlDecideAnimationDone or ResetControlHover; each first checks that the owner is still
 * registered with that kind, and only then casts it to its control class.
 */
#include "text/control_calls.h"

#include <unordered_map>

#include "effects/anime_services.h"
#include "effects/anime_slots.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "sound/sound_calls.h"
#include "text/backlog_line.h"
#include "text/button_group.h"
#include "text/graphic_choice.h"
#include "text/slider.h"

namespace engine {
namespace {

constexpr int32_t kCentrePan = 3;
constexpr int32_t kNewSoundId = -1;
constexpr int32_t kEverySlot = -1;

// The animation number that shows each state 0 to 6.
constexpr uint32_t kStateAnimation[] = {8, 4, 5, 6, 7, 3, 9};

// A null or empty name plays nothing, and the sound plays only when LoadSE returns a non-negative
// id.
void PlaySoundOnce(const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    const int32_t id = LoadSE(name, kNewSoundId, kCentrePan);
    if (id >= 0) PlaySE(id, false);
}

// Only the engine-side members are filled: the animation slots, the sounds, the volumes and the
// text-line colours. The script's skip, auto and variable members stay empty.
ControlCalls EngineControlCalls() {
    ControlCalls calls;
    calls.start_owned_animation = StartOwnedAnimation;
    calls.queue_animation = QueueAnimation;
    calls.stop_animations = StopAnimations;
    calls.suspend_animations = SuspendAnimations;
    calls.is_object_animated = IsObjectAnimated;
    calls.play_sound = PlaySoundOnce;
    calls.set_bgm_volume = [](uint32_t v) { SetBGMVolume(v); };
    calls.set_voice_volume = [](uint32_t v) { SetLVVolume(v, kEverySlot); };
    // The effect volume goes both to the global setter and to every slot.
    calls.set_se_volume = [](uint32_t v) {
        SetAllSEVolume(v);
        SetSEVolume(v, kEverySlot);
    };
    calls.set_text_line_colours = [](void* line, uint32_t name, uint32_t message) {
        SetTextLineColors(static_cast<TextLine*>(line), name, message);
    };
    return calls;
}

// Built once on the first call. ResetControlCalls assigns over this same object, so references
// returned by Controls stay valid.
ControlCalls& CallsInUse() {
    static ControlCalls calls = EngineControlCalls();
    return calls;
}

// Registering the same address a second time replaces its kind instead of adding a new entry.
std::unordered_map<const void*, uint32_t>& LiveControls() {
    static std::unordered_map<const void*, uint32_t> live;
    return live;
}

}  // namespace

uint32_t IsSelectableState(int32_t state) {
    return state == kItemNormal || state == kItemHovered || state == kItemChecked ||
                   state == kItemNoState
               ? 1
               : 0;
}

uint32_t AnimationNumberOfState(int32_t state) {
    // Returns 0 for kItemNoState (-1) or any value above kItemChecked before indexing, so the
    // seven-entry table is never read out of range.
    if (state < kItemDisabled || state > kItemChecked) return 0;
    return kStateAnimation[state];
}

ControlCalls& Controls() {
    return CallsInUse();
}

void ResetControlCalls() {
    CallsInUse() = EngineControlCalls();
}

GraphicObject* ControlGraphic(uint32_t id) {
    return id != 0 ? FindGraphicObject(id) : nullptr;
}

void ShowControlGraphic(uint32_t id, bool show) {
    if (GraphicObject* graphic = ControlGraphic(id)) {
        SetObjectShowBits(graphic, show ? 1 : 0, kShowPriority);
    }
}

int32_t ChangeItemState(int32_t* item_state, uint32_t graphic_id, int32_t state, uint32_t animate,
                        int32_t highest) {
    // Without animation the state is taken as given, even when it equals the current state or lies
    // outside the range.
    if (!animate) {
        *item_state = state;
        return 0;
    }
    // Example: an item in kItemNormal (1) asked for 1 gets -1 and keeps its state; asked for 7
    // with highest 6, it also gets -1.
    if (*item_state == state || state < kItemDisabled || state > highest) return -1;
    int32_t slot = -1;
    GraphicObject* graphic = ControlGraphic(graphic_id);
    // When the graphic is gone or no queue call is installed, the state still changes and -1 is
    // returned.
    if (graphic && Controls().queue_animation) {
        slot = Controls().queue_animation(graphic, AnimationNumberOfState(state));
    }
    *item_state = state;
    return slot;
}

// Points the animation engine's owner hooks at the three dispatchers below.
void InstallControlOwnerCalls() {
    AnimationOwnerCalls& owners = AnimationOwners();
    owners.set_item_state = SetControlItemState;
    owners.set_decide_animation_done = SetControlDecideAnimationDone;
    owners.reset_hover = ResetControlHover;
}

void RegisterControl(void* control, uint32_t kind) {
    LiveControls()[control] = kind;
}

void UnregisterControl(void* control) {
    LiveControls().erase(control);
}

// An address registered under a different kind counts as not live, so the pointer is never cast to
// the wrong control class.
bool IsLiveControl(const void* control, uint32_t kind) {
    const auto found = LiveControls().find(control);
    return found != LiveControls().end() && found->second == kind;
}

void SetControlItemState(void* owner, uint32_t kind, uint32_t item, int32_t state,
                         uint32_t animate) {
    // The owner is dereferenced only after the lookup shows it is registered with this kind.
    if (!IsLiveControl(owner, kind)) return;
    switch (kind) {
        case kControlButtonGroup:
            static_cast<CButton*>(owner)->SetButtonState(item, state, animate);
            break;
        case kControlSlider:
            static_cast<CScrollBar*>(owner)->SetButtonState(item, state, animate);
            break;
        case kControlGraphicChoice:
            static_cast<CGraphicBrunch*>(owner)->SetEntryState(item, state, animate);
            break;
        // Any other kind is ignored.
        default:
            break;
    }
}

void SetControlDecideAnimationDone(void* owner, uint32_t kind) {
    // Only button groups and sliders react here; a graphic choice owner is ignored.
    if (!IsLiveControl(owner, kind)) return;
    if (kind == kControlButtonGroup) static_cast<CButton*>(owner)->SetDecideAnimationDone();
    if (kind == kControlSlider) static_cast<CScrollBar*>(owner)->SetDecideAnimationDone();
}

void ResetControlHover(void* owner) {
    // Only button groups have a hover to reset; any other owner is ignored.
    if (IsLiveControl(owner, kControlButtonGroup)) static_cast<CButton*>(owner)->ResetHover();
}

}  // namespace engine
