/*
 * Keeps up to fifty owned entries, each pointing at a graphic it does not own, and turns pointer
 * and key input into a focus and a chosen id. Every input path goes through IsHit or Entry, so
 * only filled slots whose graphic is in a selectable state take the pointer. ChangeFocus moves the
 * look: the old entry animates to normal with its normal effect, the new one to hovered with its
 * hover effect. Activate shows the graphics and starts their appearing animations, and the outcome
 * decides whether an entry can animate later. Removing the focused entry clears the focus, so
 * focus_ always names a filled slot or none.
 */
#include "text/graphic_choice.h"

#include "graphics/object_properties.h"
#include "text/control_calls.h"
#include "text/text_box_attributes.h"

namespace engine {
namespace {

// Means no focus, no hit and no press, and is the "no id" answer of the input calls.
constexpr uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

// Registers under the graphic-choice control kind; the destructor drops every entry before
// unregistering.
CGraphicBrunch::CGraphicBrunch() {
    RegisterControl(this, kControlGraphicChoice);
}

CGraphicBrunch::~CGraphicBrunch() {
    RemoveAllEntries();
    UnregisterControl(this);
}

const GraphicChoiceEntry* CGraphicBrunch::Entry(uint32_t index) const {
    // Any index from 50 up, kNone included, gives null, so ChangeFocus and OnKey can pass kNone
    // without a check.
    return index < kGraphicChoiceSlots ? entries_[index].get() : nullptr;
}

int32_t CGraphicBrunch::AddEntry(uint32_t index, GraphicObject* graphic, uint32_t id) {
    // An out-of-range index takes the lowest empty slot; with all fifty filled nothing is added
    // and -1 comes back.
    if (index >= kGraphicChoiceSlots) {
        index = 0;
        while (index < kGraphicChoiceSlots && entries_[index]) ++index;
        if (index == kGraphicChoiceSlots) return -1;
    } else if (entries_[index]) {
        // A filled slot is replaced, and RemoveEntry clears the focus if it stood there.
        RemoveEntry(index);
    }
    auto entry = std::make_unique<GraphicChoiceEntry>();
    entry->id = id;
    entry->graphic = graphic;
    // New entries start in the appearing state, the same state Activate gives when an entry's
    // animation starts.
    entry->state = kItemAppearing;
    entries_[index] = std::move(entry);
    return static_cast<int32_t>(index);
}

uint32_t CGraphicBrunch::RemoveEntry(uint32_t index) {
    // Out-of-range and empty slots alike report 1.
    if (index >= kGraphicChoiceSlots) return 1;
    entries_[index].reset();
    if (focus_ == index) focus_ = kNone;
    return 1;
}

uint32_t CGraphicBrunch::RemoveEntryByGraphic(const GraphicObject* graphic) {
    for (uint32_t i = 0; i < kGraphicChoiceSlots; ++i) {
        // Only the first entry with that graphic goes; 0 means none matched.
        if (entries_[i] && entries_[i]->graphic == graphic) return RemoveEntry(i);
    }
    return 0;
}

uint32_t CGraphicBrunch::RemoveAllEntries() {
    for (auto& entry : entries_) entry.reset();
    focus_ = kNone;
    return 1;
}

void CGraphicBrunch::SetEntryEffect(uint32_t index, uint32_t type, void* target,
                                    uint32_t normal_value, uint32_t hover_value,
                                    uint32_t normal_parameter, uint32_t hover_parameter) {
    if (index >= kGraphicChoiceSlots || !entries_[index]) return;
    GraphicChoiceEntry& entry = *entries_[index];
    entry.effect = type;
    entry.target = target;
    entry.normal_value = normal_value;
    entry.hover_value = hover_value;
    entry.normal_parameter = normal_parameter;
    entry.hover_parameter = hover_parameter;
}

int32_t CGraphicBrunch::SetEntryState(uint32_t index, int32_t state, uint32_t animate) {
    GraphicChoiceEntry* entry = index < kGraphicChoiceSlots ? entries_[index].get() : nullptr;
    if (!entry) return 0;
    // Without animate the state is stored as given, with no range check, and 0 is returned.
    if (!animate) {
        entry->state = state;
        return 0;
    }
    // An entry that could not appear keeps its look for good.
    if (entry->state == state || state < kItemDisabled || state > kItemAppearing ||
        entry->state == kItemNoState) {
        return -1;
    }
    // The slot stays -1 without a graphic or a queue callback; the state still changes, but
    // RecordPress then records no press.
    int32_t slot = -1;
    if (entry->graphic && Controls().queue_animation) {
        slot = Controls().queue_animation(entry->graphic, AnimationNumberOfState(state));
    }
    entry->state = state;
    return slot;
}

CGraphicBrunch* CGraphicBrunch::Activate(uint32_t) {
    // A second Activate does nothing.
    if (active_) return this;
    for (uint32_t i = 0; i < kGraphicChoiceSlots; ++i) {
        GraphicChoiceEntry* entry = entries_[i].get();
        if (!entry) continue;
        uint32_t started = 0;
        if (entry->graphic) {
            SetObjectShowBits(entry->graphic, 1, kShowPriority);
            if (Controls().start_owned_animation) {
                started =
                    Controls().start_owned_animation(entry->graphic, this, kControlGraphicChoice, i,
                                                     AnimationNumberOfState(kItemAppearing));
            }
        }
        // started stays 0 without a graphic or a start callback, so such entries also end in
        // kItemNoState.
        entry->state = started ? kItemAppearing : kItemNoState;
    }
    active_ = 1;
    return this;
}

void CGraphicBrunch::Deactivate() {
    // Entries and focus are kept, so a later Activate shows and animates them again.
    if (!active_) return;
    for (const auto& entry : entries_) {
        if (!entry || !entry->graphic) continue;
        if (Controls().stop_animations) Controls().stop_animations(entry->graphic);
        SetObjectShowBits(entry->graphic, 0, kShowPriority);
    }
    active_ = 0;
}

void CGraphicBrunch::ApplyEffect(const GraphicChoiceEntry& entry, bool hover) const {
    const uint32_t value = hover ? entry.hover_value : entry.normal_value;
    const uint32_t parameter = hover ? entry.hover_parameter : entry.normal_parameter;
    // kEffectNone, a null target or a missing line callback leaves colours alone; a text box gets
    // the one value in all four colours and ignores the parameter.
    if (entry.effect == kEffectTextBox && entry.target) {
        const uint32_t colours[4] = {value, value, value, value};
        SetTextBoxColors(static_cast<TextBox*>(entry.target), colours);
    } else if (entry.effect == kEffectTextLine && entry.target &&
               Controls().set_text_line_colours) {
        Controls().set_text_line_colours(entry.target, value, parameter);
    }
}

void CGraphicBrunch::ChangeFocus(uint32_t old_index, uint32_t new_index) {
    // Either index may be kNone or empty and that side is skipped. The old entry is reset before
    // the new one is lit, so when both share a target the hover colours win.
    if (const GraphicChoiceEntry* old_entry = Entry(old_index)) {
        SetEntryState(old_index, kItemNormal, 1);
        ApplyEffect(*old_entry, false);
    }
    if (const GraphicChoiceEntry* new_entry = Entry(new_index)) {
        SetEntryState(new_index, kItemHovered, 1);
        ApplyEffect(*new_entry, true);
    }
}

bool CGraphicBrunch::IsHit(uint32_t index, uint32_t point) const {
    const GraphicChoiceEntry* entry = Entry(index);
    return entry && entry->graphic && IsSelectableState(entry->state) &&
           HitTestObject(entry->graphic, PointX(point), PointY(point));
}

uint32_t CGraphicBrunch::OnMouseMove(uint32_t point, uint32_t) {
    const uint32_t entry = focus_;
    uint32_t hit = kNone;
    // Scanning upward, the lowest hit slot takes the hover. With focus on 3 and the pointer over
    // slots 3 and 7, hit is 3, nothing changes and 0 is returned.
    for (uint32_t i = 0; i < kGraphicChoiceSlots && hit == kNone; ++i) {
        if (IsHit(i, point)) hit = i;
    }
    if (hit != kNone) {
        if (hit != focus_) {
            ChangeFocus(focus_, hit);
            focus_ = hit;
        }
    } else {
        // When the focus was already none, ChangeFocus finds no entries and does nothing.
        ChangeFocus(focus_, kNone);
        focus_ = kNone;
    }
    return focus_ != entry ? 1 : 0;
}

// Where entries overlap, the click goes to the higher slot (the hover to the lower).
uint32_t CGraphicBrunch::LastHit(uint32_t point) const {
    // Testing before the decrement visits 49 down to 0 and stops without wrapping the unsigned
    // index.
    for (uint32_t i = kGraphicChoiceSlots; i-- > 0;) {
        if (IsHit(i, point)) return i;
    }
    return kNone;
}

uint32_t CGraphicBrunch::HitTest(uint32_t point, uint32_t) const {
    const uint32_t hit = LastHit(point);
    // Only reads: focus and states stay as they are.
    return hit != kNone ? entries_[hit]->id : kNone;
}

void CGraphicBrunch::RecordPress(int32_t slot, uint32_t* pressed) {
    // A refused or unqueued press animation records nothing and leaves *pressed untouched.
    if (slot == -1) return;
    press_slot_ = static_cast<uint32_t>(slot);
    if (pressed) *pressed = 1;
}

uint32_t CGraphicBrunch::OnClick(uint32_t point, uint32_t* pressed) {
    const uint32_t hit = LastHit(point);
    // The id is returned even when the press animation was refused.
    if (hit == kNone) return kNone;
    RecordPress(SetEntryState(hit, kItemPressed, 1), pressed);
    return entries_[hit]->id;
}

uint32_t CGraphicBrunch::OnKey(uint32_t key, uint32_t* pressed) {
    const bool decides = key == kKeyReturn || key == kKeySpace;
    uint32_t found = kNone;
    if (focus_ != kNone) {
        int step = 0;
        switch (key) {
            case kKeyReturn:
            case kKeySpace:
                found = focus_;
                break;
            case kKeyLeft:
            case kKeyUp:
                step = -1;
                break;
            case kKeyRight:
            case kKeyDown:
                step = 1;
                break;
            default:
                return kNone;
        }
        // The walk wraps both ways: from 49, Right gives (49 + 50 + 1) % 50 = 0; from 0, Left
        // gives (0 + 50 - 1) % 50 = 49. Adding 50 first keeps the unsigned sum from going below
        // zero. Return and Space leave step at 0 and skip the walk; coming back round to the focus
        // means no other entry is selectable.
        for (uint32_t i = focus_; step != 0;) {
            i = (i + kGraphicChoiceSlots + step) % kGraphicChoiceSlots;
            if (i == focus_) return kNone;
            const GraphicChoiceEntry* entry = Entry(i);
            if (entry && IsSelectableState(entry->state)) {
                found = i;
                break;
            }
        }
    } else {
        // Without a focus, Return and Space choose nothing, and any other key, not only an arrow,
        // focuses slot 0 if it is filled, whatever its state.
        if (decides || !entries_[0]) return kNone;
        found = 0;
    }
    // A move uses up the key: nothing is chosen.
    if (found != focus_) {
        ChangeFocus(focus_, found);
        focus_ = found;
        return kNone;
    }
    if (!decides) return kNone;
    // Only Return or Space on the focused entry get here, and the id is returned whatever the
    // press animation did.
    RecordPress(SetEntryState(focus_, kItemPressed, 1), pressed);
    return entries_[focus_]->id;
}

}  // namespace engine
