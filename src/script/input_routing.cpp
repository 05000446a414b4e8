// The routing of the game thread's input messages: the script's input handlers first, then
// the button groups, the sliders and the choice list, then the click action of the wait mode.
#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/particles.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/game_messages.h"
#include "script/interpreter.h"
#include "script/particle_commands.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/turn_steps.h"

namespace engine {
namespace {

// The value a button group returns when the input hit none of its buttons.
constexpr uint32_t kNothingHit = 0xFFFFFFFFu;
// Slot 0 holds the wait mode's button group and is handled on its own, so the loops over menu
// groups start at 1.
constexpr uint32_t kFirstMenuSlot = 1;
constexpr uint32_t kSliderSlots = 10;

// Input is not acted on while the game is paused by request, the graphics device is lost or the
// game is frozen.
bool IsHeld(const GameTurn& turn) {
    return turn.paused_by_request || Services().IsGraphicsLost() || Services().IsGameFrozen();
}

// Pushes the current position and wait as the return frame; the game ends when the stack is
// full.
void PushReturnFrame(GameTurn& turn) {
    // The frame records the position, the wait mode and the level, so that a return comes back
    // into the same wait.
    if (!PushCallStack(turn.ip, turn.dwGameMode, g_iLevel)) EndGameThread();
}

// The skip values form one contiguous range, from SKIP_READ to SKIP_ALL_HOLD inclusive.
bool IsSkipValue(uint32_t r) {
    return r >= SKIP_READ && r <= SKIP_ALL_HOLD;
}

}  // namespace

// Returns true when r was the auto button or a skip value and the state was changed. Any other r
// is left to the caller as a script offset.
bool ApplySkipOrAutoButton(uint32_t r) {
    if (r == AUTO_TOGGLE) {
        SetAutoState(IsAutoMode() ? 5 : AUTO_TOGGLE, 0);
        return true;
    }
    if (IsSkipValue(r)) {
        const uint32_t flags = g_dwInputFlags.load();
        // Any skip button pressed while skipping by a button or the menu stops it.
        if ((flags & (kSkipAll | kSkipRead)) || (flags & kSkipHoldMarkers)) {
            SetSkipState(5, 0);
        } else {
            // While no skip runs, the pressed value itself becomes the new skip state.
            SetSkipState(r, 0);
        }
        return true;
    }
    return false;
}

namespace {

// The button result rule for the group in slot i; true when the group took the input.
bool ApplyButtonResult(GameTurn& turn, uint32_t slot, uint32_t r, bool exec_anime) {
    if (r == kNothingHit) return false;
    // Skip and auto buttons only change a mode: no frame is pushed, no jump is made and no close
    // action runs.
    if (ApplySkipOrAutoButton(r)) return true;
    // Any other r is a script offset. The return frame is pushed before the jump, so the button's
    // script can come back to the wait.
    PushReturnFrame(turn);
    ContinueAt(turn, r);
    ApplyCloseAction(turn, slot, exec_anime);
    return true;
}

// The groups of slots 1 to 31; with first_only (keys) only up to the first that takes it.
bool OfferToButtonGroups(GameTurn& turn, LogicalPoint point, uint32_t key, bool first_only) {
    GameServices& services = Services();
    bool taken = false;
    for (uint32_t slot = kFirstMenuSlot; slot < kButtonGroupSlots; ++slot) {
        if (!ButtonGroupTakesInput(slot)) continue;
        // Reset before each group, so the flag belongs to the group just asked.
        turn.is_exec_anime = false;
        // A key of 0 stands for a mouse release at point; otherwise it is the key code.
        const uint32_t r = key == 0 ? services.ButtonGroupClick(slot, point, &turn.is_exec_anime)
                                    : services.ButtonGroupKey(slot, key, &turn.is_exec_anime);
        // A click goes to every active group, even after one has taken it; a key goes only up to
        // the first taker. For example, with groups 2 and 5 active, a click reaches both, while
        // Return stops at 2 if 2 takes it.
        if (ApplyButtonResult(turn, slot, r, turn.is_exec_anime)) {
            taken = true;
            if (first_only) break;
        }
    }
    return taken;
}

// The first active slider that takes the release; true when one did.
bool OfferReleaseToSliders(GameTurn& turn, LogicalPoint point) {
    GameServices& services = Services();
    for (uint32_t slot = 0; slot < kSliderSlots; ++slot) {
        if (!services.IsSliderActive(slot)) continue;
        turn.is_exec_anime = false;
        if (!services.SliderButtonUp(slot, point, &turn.is_slider_hook, &turn.is_exec_anime)) {
            continue;
        }
        services.SliderApplyValue(slot);
        // A slider with a release animation makes the game wait in WAIT_BUTTON_ANIM, with the slot
        // and kind recorded for the end of that wait.
        if (turn.is_exec_anime) {
            turn.pressed_item = slot;
            turn.pressed_kind = PressedControl::kSlider;
            turn.dwGameMode = WAIT_BUTTON_ANIM;
        }
        return true;
    }
    return false;
}

void OnClick(GameTurn& turn, LogicalPoint point, uint32_t key) {
    // While a pressed control's animation plays, further clicks and keys are ignored.
    if (turn.dwGameMode == WAIT_BUTTON_ANIM) return;
    const bool is_key = key != 0;
    if (OfferToButtonGroups(turn, point, key, is_key)) return;
    // Keys never reach the sliders.
    if (!is_key && OfferReleaseToSliders(turn, point)) return;
    // The wait mode's own click action runs only when no group or slider took the input.
    RunClickAction(turn, point, key);
}

void OnMouseMove(GameTurn& turn, LogicalPoint point) {
    GameServices& services = Services();
    if (turn.dwGameMode == WAIT_CHOICE && services.IsChoiceListShown()) {
        services.ChoiceMouseMove(point);
    }
    if (turn.dwGameMode == WAIT_BUTTON && ButtonGroupTakesInput(0)) {
        services.ButtonGroupMouseMove(0, point);
    }
    // Every active menu group gets the move, unlike the focus keys, which go to one group only.
    for (uint32_t slot = kFirstMenuSlot; slot < kButtonGroupSlots; ++slot) {
        if (ButtonGroupTakesInput(slot)) services.ButtonGroupMouseMove(slot, point);
    }
    // Only the first slider that reports a change applies its value.
    for (uint32_t slot = 0; slot < kSliderSlots; ++slot) {
        if (services.IsSliderActive(slot) && services.SliderMouseMove(slot, point)) {
            services.SliderApplyValue(slot);
            break;
        }
    }
}

void OnButtonDown(GameTurn& turn, LogicalPoint point) {
    GameServices& services = Services();
    if (turn.dwGameMode == WAIT_CHOICE && services.IsChoiceListShown()) {
        services.ChoiceButtonDown(point);
    }
    for (uint32_t slot = 0; slot < kSliderSlots; ++slot) {
        if (services.IsSliderActive(slot) &&
            services.SliderButtonDown(slot, point, &turn.is_slider_hook)) {
            services.SliderApplyValue(slot);
            break;
        }
    }
}

void OnFocusKey(GameTurn& turn, uint32_t key) {
    GameServices& services = Services();
    if (turn.dwGameMode == WAIT_CHOICE && services.HasChoiceList()) {
        services.ChoiceKey(key);
        return;
    }
    if (turn.dwGameMode == WAIT_BUTTON && ButtonGroupTakesInput(0)) {
        services.ButtonGroupKey(0, key, nullptr);
        return;
    }
    // Only the lowest active menu group gets the focus keys.
    for (uint32_t slot = kFirstMenuSlot; slot < kButtonGroupSlots; ++slot) {
        if (ButtonGroupTakesInput(slot)) {
            services.ButtonGroupKey(slot, key, nullptr);
            return;
        }
    }
}

void RunBuiltInAction(const platform::ThreadMessage& message, GameTurn& turn) {
    GameServices& services = Services();
    switch (message.message) {
        case GM_MOUSEMOVE: {
            // Only the newest position counts.
            platform::ThreadMessage newest = message;
            platform::CurrentThreadQueue().RemoveAll(GM_MOUSEMOVE, &newest);
            OnMouseMove(turn, services.ScreenToLogicalPoint(newest.lParam));
            break;
        }
        case GM_LBUTTONDOWN:
            OnButtonDown(turn, services.ScreenToLogicalPoint(message.lParam));
            break;
        case GM_LBUTTONUP:
            OnClick(turn, services.ScreenToLogicalPoint(message.lParam), 0);
            break;
        case GM_KEYDOWN:
            switch (message.wParam) {
                case platform::kVkReturn:
                case platform::kVkSpace:
                    // Return and Space act as a click without a point.
                    OnClick(turn, LogicalPoint{}, static_cast<uint32_t>(message.wParam));
                    break;
                case platform::kVkLeft:
                case platform::kVkUp:
                case platform::kVkRight:
                case platform::kVkDown:
                    OnFocusKey(turn, static_cast<uint32_t>(message.wParam));
                    break;
                default:
                    break;
            }
            break;
        default:
            // The other buttons, the wheel and the X buttons act only through input handlers.
            break;
    }
}

}  // namespace

// A group takes input only when it exists, is active and belongs to the current level. For
// example, a group made at level 1 ignores input while level 2 runs.
bool ButtonGroupTakesInput(uint32_t slot) {
    GameServices& services = Services();
    return services.HasButtonGroup(slot) && services.IsButtonGroupActive(slot) &&
           services.ButtonGroupLevel(slot) == g_iLevel;
}

void ContinueAt(GameTurn& turn, uint32_t offset) {
    if (ScriptAt(offset) == nullptr) EndGameThread();
    turn.ip = offset;
}

void ApplyCloseAction(GameTurn& turn, uint32_t slot, bool exec_anime) {
    GameServices& services = Services();
    auto wait_for_animation = [&] {
        turn.pressed_item = slot;
        turn.pressed_kind = PressedControl::kButtonGroup;
        turn.dwGameMode = WAIT_BUTTON_ANIM;
    };
    // The close action decides what happens to the group after a press: 0 deletes it, 1 leaves it,
    // 2 hides it and 3 marks it closing. With an animation, each waits in WAIT_BUTTON_ANIM, except
    // 3, which never waits.
    switch (services.ButtonGroupCloseAction(slot)) {
        case 0:
            if (exec_anime) {
                services.SetButtonGroupClosing(slot);
                wait_for_animation();
            } else {
                services.DeleteButtonGroup(slot);
                turn.dwGameMode = WAIT_NONE;
            }
            break;
        case 1:
            if (exec_anime) {
                wait_for_animation();
            } else {
                turn.dwGameMode = WAIT_NONE;
            }
            break;
        case 2:
            if (exec_anime) {
                services.SetButtonGroupClosing(slot);
                wait_for_animation();
            } else {
                services.HideButtonGroup(slot);
                turn.dwGameMode = WAIT_NONE;
            }
            break;
        case 3:
            services.SetButtonGroupClosing(slot);
            turn.dwGameMode = WAIT_NONE;
            break;
        // An unknown action leaves the group and the wait mode as they are, so the wait goes on.
        default:
            break;
    }
}

// Each click option bit acts on its own, so a click can stop skip, auto, both or neither.
void StopSkipAndAutoByClick() {
    if (g_dwClickOptions & kClickStopsSkip) SetSkipState(4, 0);
    if (g_dwClickOptions & kClickStopsAuto) SetAutoState(5, 0);
}

bool RouteInputMessage(const platform::ThreadMessage& message, GameTurn& turn) {
    if (IsHeld(turn)) return true;  // dropped, not delayed
    // A script handler for this message and its parameters takes precedence over the built-in
    // action.
    const uint32_t handler = GetInputHandler(message.message, static_cast<uint32_t>(message.wParam),
                                             static_cast<uint32_t>(message.lParam), 1);
    if (handler != 0) {
        PushReturnFrame(turn);
        ContinueAt(turn, handler);
        turn.dwGameMode = WAIT_NONE;
        // This is the only false return, meaning the script took control. Dropped input and the
        // built-in path both return true.
        return false;
    }
    RunBuiltInAction(message, turn);
    return true;
}

bool EnterScriptCloseHandler(GameTurn& turn) {
    // The close handler is looked up with an all-ones wParam.
    const uint32_t handler = GetInputHandler(GM_CLOSE, 0xFFFFFFFFu, 0, 0);
    const uint32_t* end_word = ScriptEndWord();
    // Any missing piece returns false before anything changes, leaving the turn untouched.
    if (handler == 0 || end_word == nullptr || ScriptAt(handler) == nullptr) return false;
    // The return frame points at the END word, so the script ends when the handler returns.
    if (!PushCallStack(ScriptOffsetOf(end_word), WAIT_NONE, g_iLevel)) return false;
    turn.ip = handler;
    turn.dwGameMode = WAIT_NONE;
    // The handler returns to the END word, never to the commands behind a particle run-ahead:
    // the rest of it is dropped, so that the game can end at once.
    EndParticleRunAhead();
    turn.command_work_left = false;
    return true;
}

bool ExecNextCommand(GameTurn& turn) {
    // A particle run-ahead that its command left goes on first, one share a turn: the commands
    // behind it (an input handler's too) wait for its end.
    if (IsParticleRunAheadPending()) {
        // Each turn advances one share of the run-ahead; ip stays put until the run-ahead ends.
        turn.command_work_left = ContinueParticleRunAheadShare();
        return true;
    }
    const uint32_t* next =
        ExecScriptCommand(ScriptAt(turn.ip), &turn.dwGameMode, &turn.dwEffectMode);
    // False is returned only when the interpreter gives no next command.
    if (next == nullptr) return false;
    turn.ip = ScriptOffsetOf(next);
    // This is true when the command just run left a run-ahead pending.
    turn.command_work_left = IsParticleRunAheadPending();
    return true;
}

}  // namespace engine
