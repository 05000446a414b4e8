/*
 * Runs the CButton groups, each a set of buttons that are graphic objects at the group's level.
 * Kind 0 buttons also paint their rectangle, as their slot index, into an 800 x 600 byte mask,
 * where 255 means no button. AddButton fills slots and paints the mask. Show starts each button's
 * look and binds skip or auto switches to their state machines, and Hide hides them again. Input
 * works only while the state word is exactly kGroupShown: HitIndex reads the mask, ChangeHover
 * moves the hover, and a decide goes through Press and RecordPress, so that IsDecideAnimationDone
 * can end the wait. Every call out of this file goes through an optional Controls() callback and
 * does nothing when that callback is unset.
 */
#include "text/button_group.h"

#include <cstring>

#include "graphics/canvas.h"
#include "graphics/image_cache.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "text/control_calls.h"

namespace engine {
namespace {

// Packs 800 into the high 16 bits and 600 into the low ones.
constexpr uint32_t kBlankMaskSize = 800u << 16 | 600u;
constexpr const char* kBlankMaskName = "CBUTTON_SELECT";
// 255 is one past the last slot, so Entry gives null for it and a pixel of 255 hits nothing.
constexpr uint8_t kNoButtonPixel = 255;
constexpr uint32_t kShowWithChildren = 12;  // the priority bit of the graphic and its children

// The four skip values run from kSkipFirst to kSkipLast, and kAutoToggle makes the fifth mode
// value.
constexpr uint32_t kSkipFirst = 0xFFFF0001u;
constexpr uint32_t kSkipLast = 0xFFFF0004u;
constexpr uint32_t kAutoToggle = 0xFFFF0101u;

// Skip and auto state machine codes.
constexpr uint32_t kBindGroup = 1;
constexpr uint32_t kBindItem = 2;
constexpr uint32_t kBindKind = 3;
// BindModeButton sends one of these after the group, item and kind codes.
constexpr uint32_t kSkipLookInStep = 15;
constexpr uint32_t kAutoLookInStep = 7;

// Inclusive range, so exactly four values count as skip values.
bool IsSkipValue(uint32_t value) {
    return value >= kSkipFirst && value <= kSkipLast;
}

// Forwards to the skip state machine only when that callback is set, and otherwise does nothing.
void SkipState(uint32_t code, uintptr_t arg) {
    if (Controls().set_skip_state) Controls().set_skip_state(code, arg);
}

void AutoState(uint32_t code, uintptr_t arg) {
    if (Controls().set_auto_state) Controls().set_auto_state(code, arg);
}

void StopAnimationsOf(GraphicObject* graphic) {
    if (graphic && Controls().stop_animations) Controls().stop_animations(graphic);
}

// Passes on (1 suspends, 0 resumes) together with a fixed 1 to the callback.
void SuspendAnimationsOf(GraphicObject* graphic, uint32_t on) {
    if (graphic && Controls().suspend_animations) Controls().suspend_animations(graphic, on, 1);
}

}  // namespace

bool IsModeValue(uint32_t value) {
    return IsSkipValue(value) || value == kAutoToggle;
}

// Registers the group before loading its mask, so the destructor's UnregisterControl always has a
// matching registration.
CButton::CButton(uint32_t level, const char* mask_name) : level_(level) {
    RegisterControl(this, kControlButtonGroup);
    int32_t width = 0, height = 0;
    if (mask_name != nullptr && mask_name[0] != '\0') {
        // Copies at most 31 characters, and the zeroed last byte keeps the name terminated; a
        // blank mask leaves mask_name_ empty.
        std::strncpy(mask_name_, mask_name, sizeof(mask_name_) - 1);
        mask_ = LoadMaskImage(0, mask_name_, &width, &height);
    } else {
        mask_ = LoadMaskImage(kBlankMaskSize, kBlankMaskName, &width, &height);
    }
    // The mask is read and painted with rows of 800: a mask of another size would be read
    // and written outside its pixels, so the group goes without one.
    if (mask_ != nullptr && (width != kScreenWidth || height != kScreenHeight)) {
        ReleaseImage(mask_);
        mask_ = nullptr;
    }
}

CButton::~CButton() {
    RemoveAllButtons();
    UnregisterControl(this);
}

// Any index of 255 or more, kNoButton included, gives null, so callers can pass the sentinel
// straight through.
ButtonEntry* CButton::Entry(uint32_t index) const {
    return index < kButtonSlots ? buttons_[index].get() : nullptr;
}

const ButtonEntry* CButton::Button(uint32_t index) const {
    return Entry(index);
}

// Clips to the screen and writes one row of kScreenWidth bytes at a time; a rectangle wholly off
// screen paints nothing.
void CButton::PaintMask(const RECT& rect, uint8_t value) {
    if (mask_ == nullptr) return;
    RECT clipped{};
    if (!GetRectIntersection(rect, RECT{0, 0, kScreenWidth, kScreenHeight}, &clipped)) return;
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
        std::memset(mask_ + size_t(y) * kScreenWidth + size_t(clipped.left), value,
                    size_t(clipped.right - clipped.left));
    }
}

// Returns -1 for a null definition or name; when no index is given, it also returns -1 if all 255
// slots are full.
int32_t CButton::AddButton(uint32_t index, const stBt* definition) {
    if (definition == nullptr || definition->name == nullptr) return -1;
    if (index >= kButtonSlots) {
        index = 0;
        while (index < kButtonSlots && buttons_[index]) ++index;
        if (index == kButtonSlots) return -1;
    } else if (buttons_[index]) {
        // An occupied slot is emptied first, which unbinds a switch and clears its mask pixels
        // before the new button goes in.
        RemoveButton(index);
    }

    auto button = std::make_unique<ButtonEntry>();
    std::strncpy(button->name, definition->name, sizeof(button->name) - 1);
    // The priority puts the graphic in the group level's band: kLevelPriorityBand times the level.
    const uint32_t id =
        AddObjectRel(button->name, -1, 0, kLevelPriorityBand * static_cast<int32_t>(level_));
    GraphicObject* graphic = ControlGraphic(id);
    if (graphic == nullptr) return -1;
    // The new graphic stays hidden until the group's Show.
    SetObjectShowBits(graphic, 0, kShowWithChildren);
    button->graphic = id;

    button->kind = definition->kind;
    // For example, a kind 0 rectangle of {-10, 0, 50, 20} is clipped to {0, 0, 50, 20} before
    // painting; other kinds rely on the mask file's pixels.
    if (definition->kind == 0) {
        const RECT wanted{definition->left, definition->top, definition->right, definition->bottom};
        if (!GetRectIntersection(wanted, RECT{0, 0, kScreenWidth, kScreenHeight}, &button->rect)) {
            button->rect = RECT{};
        }
        // The index is at most 254 here, so it fits the byte.
        PaintMask(button->rect, static_cast<uint8_t>(index));
    }
    button->show_kind = definition->show_kind;
    button->value = definition->value;
    button->state = kItemNoState;
    // The checked bit always starts clear; only a switch can ever be checked (CheckButton and
    // ToggleCheck).
    button->flags = IsModeValue(definition->value) ? kButtonModeBound : 0;
    buttons_[index] = std::move(button);
    return static_cast<int32_t>(index);
}

// Always returns 1, even for an empty or out-of-range slot.
uint32_t CButton::RemoveButton(uint32_t index) {
    ButtonEntry* button = Entry(index);
    if (button == nullptr) return 1;
    if (GraphicObject* graphic = ControlGraphic(button->graphic)) {
        StopAnimationsOf(graphic);
        DeleteObject(graphic);
    }
    // Unbinds the switch by sending a kind of 0 to its state machine.
    if (IsSkipValue(button->value)) SkipState(kBindKind, 0);
    if (button->value == kAutoToggle) AutoState(kBindKind, 0);
    // Where a later button overlapped this one, the overlap is cleared too.
    PaintMask(button->rect, kNoButtonPixel);
    buttons_[index].reset();
    // Clears the hover if it pointed here, so later hover changes never reach the freed entry.
    if (hover_ == index) hover_ = kNoButton;
    return 1;
}

// Also releases the mask: afterwards AddButton paints nothing and HitIndex finds no button, until
// a new group is made.
uint32_t CButton::RemoveAllButtons() {
    for (uint32_t i = 0; i < kButtonSlots; ++i) RemoveButton(i);
    if (mask_ != nullptr) {
        ReleaseImage(mask_);
        mask_ = nullptr;
    }
    hover_ = kNoButton;
    return 1;
}

// Shows the graphic with its children, then chooses the first animation. An ordinary button takes
// it from show_kind; a switch is handled below.
void CButton::ShowButton(uint32_t index, ButtonEntry& button) {
    GraphicObject* graphic = ControlGraphic(button.graphic);
    if (graphic) SetObjectShowBits(graphic, 1, kShowWithChildren);
    const ControlCalls& calls = Controls();
    auto start = [&](uint32_t number) {
        if (graphic && calls.start_owned_animation) {
            calls.start_owned_animation(graphic, this, kControlButtonGroup, index, number);
        }
    };
    if (!(button.flags & kButtonModeBound)) {
        switch (button.show_kind) {
            case 0:
                start(AnimationNumberOfState(kItemDisabled));
                button.state = kItemDisabled;
                break;
            case 1:
                start(AnimationNumberOfState(kItemAppearing));
                button.state = kItemAppearing;
                break;
            case 2:
                start(AnimationNumberOfState(kItemHovered));
                button.state = kItemHovered;
                break;
            // Any other show_kind shows the graphic without starting an animation and keeps the
            // stored state.
            default:
                break;
        }
        return;
    }
    // A switch hidden earlier keeps its suspended animation instead of appearing again.
    const bool animated = graphic && calls.is_object_animated && calls.is_object_animated(graphic);
    if (!animated) {
        start(AnimationNumberOfState(kItemAppearing));
        button.state = kItemAppearing;
    }
    // Resumes animations that Hide suspended, then binds the switch to its state machine again.
    SuspendAnimationsOf(graphic, 0);
    BindModeButton(index, button);
}

void CButton::BindModeButton(uint32_t index, const ButtonEntry& button) {
    // The group's own address is what the state machine receives as the group.
    const auto group = reinterpret_cast<uintptr_t>(this);
    if (IsSkipValue(button.value)) {
        SkipState(kBindGroup, group);
        SkipState(kBindItem, index);
        SkipState(kBindKind, button.value);
        SkipState(kSkipLookInStep, 0);
    } else {
        AutoState(kBindGroup, group);
        AutoState(kBindItem, index);
        AutoState(kBindKind, button.value);
        AutoState(kAutoLookInStep, 0);
    }
}

// Records the argument that CloseAction returns. Group state 0 shows every button, and a closing
// bit is cleared. Any other state word returns at once and keeps the hover.
CButton* CButton::Show(uint32_t argument) {
    show_argument_ = argument;
    switch (state_) {
        case 0:
            for (uint32_t i = 0; i < kButtonSlots; ++i) {
                if (buttons_[i]) ShowButton(i, *buttons_[i]);
            }
            state_ = kGroupShown;
            break;
        case kGroupShown:
            break;
        case kGroupClosing:
        case kGroupShown | kGroupClosing:
            state_ &= ~kGroupClosing;
            break;
        default:
            return this;
    }
    // Every path that gets here ends with no button hovered.
    ChangeHover(hover_, kNoButton);
    hover_ = kNoButton;
    return this;
}

// Only acts on a group whose shown bit is set.
void CButton::Hide() {
    if (!(state_ & kGroupShown)) return;
    for (const auto& button : buttons_) {
        if (!button) continue;
        GraphicObject* graphic = ControlGraphic(button->graphic);
        if (!graphic) continue;
        SetObjectShowBits(graphic, 0, kShowWithChildren);
        // A switch keeps its animation, suspended, for the next Show.
        if (button->flags & kButtonModeBound) {
            SuspendAnimationsOf(graphic, 1);
        } else {
            StopAnimationsOf(graphic);
        }
    }
    // Marks the decide animation done, so after a Hide, IsDecideAnimationDone gives 1 for any
    // press already recorded.
    SetDecideAnimationDone();
    hover_ = kNoButton;
    state_ = 0;
}

void CButton::SetClosing() {
    state_ |= kGroupClosing;
}

// kItemChecked is passed on to ChangeItemState along with the stored state and the graphic.
int32_t CButton::SetButtonState(uint32_t index, int32_t state, uint32_t animate) {
    ButtonEntry* button = Entry(index);
    if (button == nullptr) return 0;
    return ChangeItemState(&button->state, button->graphic, state, animate, kItemChecked);
}

// Either index may be kNoButton. The old button falls back to checked if its checked bit is set
// and to leaving otherwise, and the new one becomes hovered.
void CButton::ChangeHover(uint32_t old_index, uint32_t new_index) {
    if (ButtonEntry* old_button = Entry(old_index)) {
        SetButtonState(old_index,
                       (old_button->flags & kButtonChecked) ? kItemChecked : kItemLeaving, 1);
    }
    if (Entry(new_index)) SetButtonState(new_index, kItemHovered, 1);
}

void CButton::ResetHover() {
    ChangeHover(hover_, kNoButton);
    hover_ = kNoButton;
}

// Only a switch that is not yet checked can be checked; the result is that of SetButtonState.
int32_t CButton::CheckButton(uint32_t index) {
    ButtonEntry* button = Entry(index);
    if (!button || !(button->flags & kButtonModeBound) || (button->flags & kButtonChecked)) {
        return 0;
    }
    button->flags |= kButtonChecked;
    return SetButtonState(index, kItemChecked, 1);
}

int32_t CButton::UncheckButton(uint32_t index) {
    ButtonEntry* button = Entry(index);
    if (!button || !(button->flags & kButtonChecked)) return 0;
    button->flags &= ~kButtonChecked;
    return SetButtonState(index, kItemNormal, 1);
}

int32_t CButton::ToggleCheck(uint32_t index) {
    ButtonEntry* button = Entry(index);
    if (!button || !(button->flags & kButtonModeBound)) return 0;
    button->flags ^= kButtonChecked;
    return SetButtonState(index, (button->flags & kButtonChecked) ? kItemChecked : kItemNormal, 1);
}

// Acts only on a button in the disabled state and returns it to checked or normal, following its
// checked bit.
void CButton::ResetButtonState(uint32_t index) {
    ButtonEntry* button = Entry(index);
    if (!button || button->state != kItemDisabled) return;
    SetButtonState(index, (button->flags & kButtonChecked) ? kItemChecked : kItemNormal, 1);
}

// Puts the button into the disabled state and clears its checked bit; a button already disabled is
// left alone.
void CButton::ResetToIntro(uint32_t index) {
    ButtonEntry* button = Entry(index);
    if (!button || button->state == kItemDisabled) return;
    SetButtonState(index, kItemDisabled, 1);
    button->flags &= ~kButtonChecked;
}

// A switch toggles and returns -1, so RecordPress stores no decide for it. Any other button plays
// its pressed state and returns the animation slot.
int32_t CButton::Press(uint32_t index) {
    ButtonEntry* button = Entry(index);
    if (!button) return -1;
    if (button->flags & kButtonModeBound) {
        ToggleCheck(index);
        return -1;
    }
    return SetButtonState(index, kItemPressed, 1);
}

// Reads the mask pixel under the point as a slot index. A pixel of 255, an empty slot or a button
// in a state that cannot be selected all give kNoButton.
uint32_t CButton::HitIndex(uint32_t point) const {
    if (!IsActive() || mask_ == nullptr) return kNoButton;
    const int32_t x = PointX(point), y = PointY(point);
    if (x >= kScreenWidth || y >= kScreenHeight) return kNoButton;
    const uint32_t index = mask_[size_t(y) * kScreenWidth + size_t(x)];
    const ButtonEntry* button = Entry(index);
    return button && IsSelectableState(button->state) ? index : kNoButton;
}

void CButton::UnhoverForOutside() {
    if (hover_ != kNoButton) {
        ChangeHover(hover_, kNoButton);
        hover_ = kNoButton;
    }
}

// Returns 1 when the hover changed, and also when a point off the screen arrives.
uint32_t CButton::OnMouseMove(uint32_t point, uint32_t) {
    if (!IsActive()) return 0;
    if (PointX(point) >= kScreenWidth || PointY(point) >= kScreenHeight) {
        UnhoverForOutside();
        return 1;
    }
    const uint32_t entry = hover_;
    const uint32_t hit = HitIndex(point);
    if (hit != kNoButton) {
        if (hit != hover_) {
            ChangeHover(hover_, hit);
            hover_ = hit;
        }
    } else if (hover_ != kNoButton) {
        // A hover that has become unselectable is dropped without animating it back.
        const ButtonEntry* hovered = Entry(hover_);
        if (hovered && IsSelectableState(hovered->state)) ChangeHover(hover_, kNoButton);
        hover_ = kNoButton;
    }
    return hover_ != entry ? 1 : 0;
}

uint32_t CButton::HitTest(uint32_t point, uint32_t) const {
    // An inactive group hits nothing: -1 like every other answer of "no button" (0 could be
    // a button's value).
    const ButtonEntry* button = Entry(HitIndex(point));
    return button ? button->value : kNoButton;
}

// A slot of -1 records nothing and leaves *pressed untouched.
void CButton::RecordPress(uint32_t index, int32_t slot, uint32_t* pressed) {
    if (slot == -1) return;
    press_slot_ = static_cast<uint32_t>(slot);
    pressed_graphic_ = buttons_[index]->graphic;
    // The wait for this press follows this animation, not the end of an earlier one.
    decide_done_ = 0;
    if (pressed) *pressed = 1;
}

uint32_t CButton::IsDecideAnimationDone() const {
    // Stays 0 until a decide with an animation slot has been recorded.
    if (press_slot_ == kNoButton) return 0;
    return decide_done_ || ControlGraphic(pressed_graphic_) == nullptr ? 1 : 0;
}

uint32_t CButton::OnClick(uint32_t point, uint32_t* pressed) {
    if (!IsActive()) return kNoButton;
    if (PointX(point) >= kScreenWidth || PointY(point) >= kScreenHeight) {
        UnhoverForOutside();
        return kNoButton;
    }
    // Gives the hit button's value; for a switch this is one of the mode values.
    const uint32_t hit = HitIndex(point);
    if (hit == kNoButton) return kNoButton;
    RecordPress(hit, Press(hit), pressed);
    return buttons_[hit]->value;
}

// Steps around the 255 slots with wrap-around, for example from 0 with step -1: (0 - 1 + 255) %
// 255 = 254. It returns kNoButton once it is back at from, so from itself is never found.
uint32_t CButton::FindSelectable(uint32_t from, int step) const {
    uint32_t index = from;
    for (;;) {
        index = static_cast<uint32_t>((int64_t(index) + step + kButtonSlots) % kButtonSlots);
        if (index == from) return kNoButton;
        const ButtonEntry* button = Entry(index);
        if (button && IsSelectableState(button->state)) return index;
    }
}

// With a hover, return and space decide it, the arrows move it, and any other key does nothing.
// With no hover, a decide key does nothing, and any other key hovers the first selectable button.
uint32_t CButton::OnKey(uint32_t key, uint32_t* pressed) {
    if (!IsActive()) return kNoButton;
    const bool decides = key == kKeyReturn || key == kKeySpace;
    uint32_t found = kNoButton;
    if (hover_ != kNoButton) {
        switch (key) {
            case kKeyReturn:
            case kKeySpace:
                found = hover_;
                break;
            case kKeyLeft:
            case kKeyUp:
                found = FindSelectable(hover_, -1);
                break;
            case kKeyRight:
            case kKeyDown:
                found = FindSelectable(hover_, 1);
                break;
            default:
                return kNoButton;
        }
        if (found == kNoButton) return kNoButton;
    } else {
        if (decides) return kNoButton;
        for (uint32_t i = 0; i < kButtonSlots && found == kNoButton; ++i) {
            if (buttons_[i] && IsSelectableState(buttons_[i]->state)) found = i;
        }
        if (found == kNoButton) return kNoButton;
    }
    // Moving the hover never decides: a key returns a value only when found is the button already
    // hovered and the key is a decide key.
    if (found != hover_) {
        ChangeHover(hover_, found);
        hover_ = found;
        return kNoButton;
    }
    if (!decides) return kNoButton;
    RecordPress(hover_, Press(hover_), pressed);
    return buttons_[hover_]->value;
}

// Sends a skip or auto value to its state machine as a code with argument 0 and gives kNoButton;
// every other value passes through unchanged.
uint32_t CButton::RouteModeValue(uint32_t value) const {
    if (IsSkipValue(value)) {
        SkipState(value, 0);
        return kNoButton;
    }
    if (value == kAutoToggle) {
        AutoState(value, 0);
        return kNoButton;
    }
    return value;
}

}  // namespace engine
