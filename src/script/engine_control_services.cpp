// The game thread's services of the controls: the input routing and the wait modes reach the
// choice list, the button groups and the sliders of the script's tables through these.
#include "script/control_tables.h"
#include "script/engine_services.h"
#include "text/control_calls.h"

namespace engine {
namespace {

// The click and key services return this, with all bits set, when the slot holds no button group.
constexpr uint32_t kNothing = 0xFFFFFFFFu;

// The controls take a point packed into one word by PackPoint from the logical point's x and y.
uint32_t Packed(LogicalPoint point) {
    return PackPoint(point.x, point.y);
}

// Runs an input operation that reports a decide animation through a word, for a bool flag.
template <typename Operation>
auto WithFlag(bool* flag, Operation operation) {
    // The controls report through a uint32_t word and the game thread through a bool. The word
    // starts at 1 when the flag is set and 0 otherwise, and any nonzero word copies back as true.
    // A null flag passes null to the operation, and nothing is written back.
    uint32_t word = flag && *flag ? 1 : 0;
    const auto result = operation(flag ? &word : nullptr);
    if (flag) *flag = word != 0;
    return result;
}

}  // namespace

// --- Button groups.

bool EngineServices::HasButtonGroup(uint32_t slot) {
    return ButtonGroupAt(slot) != nullptr;
}

// An empty slot counts as inactive.
bool EngineServices::IsButtonGroupActive(uint32_t slot) {
    const CButton* group = ButtonGroupAt(slot);
    return group && group->IsActive();
}

// An empty slot gives level 0.
uint32_t EngineServices::ButtonGroupLevel(uint32_t slot) {
    const CButton* group = ButtonGroupAt(slot);
    return group ? group->GetLevel() : 0;
}

// An empty slot gives close action 1.
uint32_t EngineServices::ButtonGroupCloseAction(uint32_t slot) {
    const CButton* group = ButtonGroupAt(slot);
    return group ? group->CloseAction() : 1;
}

// An empty slot gives kNothing and leaves exec_anime untouched. Otherwise the group's click result
// comes back, with exec_anime set from the word OnClick fills.
uint32_t EngineServices::ButtonGroupClick(uint32_t slot, LogicalPoint point, bool* exec_anime) {
    CButton* group = ButtonGroupAt(slot);
    if (!group) return kNothing;
    return WithFlag(exec_anime,
                    [&](uint32_t* pressed) { return group->OnClick(Packed(point), pressed); });
}

// Works like ButtonGroupClick, but routes the key through OnKey.
uint32_t EngineServices::ButtonGroupKey(uint32_t slot, uint32_t key, bool* exec_anime) {
    CButton* group = ButtonGroupAt(slot);
    if (!group) return kNothing;
    return WithFlag(exec_anime, [&](uint32_t* pressed) { return group->OnKey(key, pressed); });
}

// An empty slot is ignored, as in every void slot service in this file.
void EngineServices::ButtonGroupMouseMove(uint32_t slot, LogicalPoint point) {
    if (CButton* group = ButtonGroupAt(slot)) group->OnMouseMove(Packed(point), 1);
}

void EngineServices::SetButtonGroupClosing(uint32_t slot) {
    if (CButton* group = ButtonGroupAt(slot)) group->SetClosing();
}

void EngineServices::HideButtonGroup(uint32_t slot) {
    if (CButton* group = ButtonGroupAt(slot)) group->Hide();
}

// Qualified with ::engine:: so that the call reaches the control tables' free function; an
// unqualified name inside this member would find the member itself.
void EngineServices::DeleteButtonGroup(uint32_t slot) {
    ::engine::DeleteButtonGroup(slot);
}

void EngineServices::DeleteButtonGroupsFromLevel(uint32_t level) {
    ::engine::DeleteButtonGroupsFromLevel(level);
}

// An empty slot counts as done, so a wait on a group that has been deleted ends.
bool EngineServices::IsDecideAnimationDone(uint32_t slot) {
    const CButton* group = ButtonGroupAt(slot);
    return !group || group->IsDecideAnimationDone();
}

void EngineServices::ClearDecideAnimationDone(uint32_t slot) {
    if (CButton* group = ButtonGroupAt(slot)) group->ClearDecideAnimationDone();
}

// Walks every slot of g_apButton and skips the empty and inactive groups.
void EngineServices::ResetButtonHovers() {
    for (auto& group : g_apButton) {
        if (group && group->IsActive()) group->ResetHover();
    }
}

void EngineServices::ChangeButtonLook(uintptr_t handle, uint32_t item, ButtonLook look) {
    // The skip and auto state machines keep the group they were given; it must still live.
    auto* group = reinterpret_cast<CButton*>(handle);
    // A handle that is no longer a live button group is ignored. A look outside the four cases
    // changes nothing.
    if (!IsLiveControl(group, kControlButtonGroup)) return;
    switch (look) {
        case ButtonLook::kCheck:
            group->CheckButton(item);
            break;
        case ButtonLook::kUncheck:
            group->UncheckButton(item);
            break;
        case ButtonLook::kResetState:
            group->ResetButtonState(item);
            break;
        case ButtonLook::kResetToIntro:
            group->ResetToIntro(item);
            break;
    }
}

// --- Sliders.

bool EngineServices::IsSliderActive(uint32_t slot) {
    // An empty slot counts as inactive.
    const CScrollBar* slider = SliderAt(slot);
    return slider && slider->IsActive();
}

// False for an empty slot; the move passes no flag word.
bool EngineServices::SliderMouseMove(uint32_t slot, LogicalPoint point) {
    CScrollBar* slider = SliderAt(slot);
    return slider && slider->OnMouseMove(Packed(point), nullptr);
}

// With no slider this gives false and leaves hook unchanged. Otherwise hook carries the slider's
// drag word in and back out.
bool EngineServices::SliderButtonDown(uint32_t slot, LogicalPoint point, bool* hook) {
    CScrollBar* slider = SliderAt(slot);
    if (!slider) return false;
    return WithFlag(hook,
                    [&](uint32_t* drag) { return slider->OnLButtonDown(Packed(point), drag); });
}

// WithFlag calls nest here: hook maps to the drag word and exec_anime to the pressed word, and
// both are written back after OnLButtonUp returns. Example: with hook true and exec_anime null,
// drag starts at 1, pressed is passed as null, and hook ends as whether the slider left drag
// nonzero.
bool EngineServices::SliderButtonUp(uint32_t slot, LogicalPoint point, bool* hook,
                                    bool* exec_anime) {
    CScrollBar* slider = SliderAt(slot);
    if (!slider) return false;
    return WithFlag(hook, [&](uint32_t* drag) {
        return WithFlag(exec_anime, [&](uint32_t* pressed) {
            return slider->OnLButtonUp(Packed(point), drag, pressed);
        });
    });
}

void EngineServices::SliderApplyValue(uint32_t slot) {
    if (CScrollBar* slider = SliderAt(slot)) slider->ApplyValue();
}

// An empty slot counts as done.
bool EngineServices::IsSliderDecideAnimationDone(uint32_t slot) {
    const CScrollBar* slider = SliderAt(slot);
    return !slider || slider->IsDecideAnimationDone();
}

// Walks every slot of g_apScrollBar; only active sliders cancel their hover.
void EngineServices::CancelSliderHovers() {
    for (auto& slider : g_apScrollBar) {
        if (slider && slider->IsActive()) slider->CancelHover();
    }
}

// --- The choice list.

bool EngineServices::HasChoiceList() {
    return g_pChoiceList != nullptr;
}

bool EngineServices::IsChoiceListShown() {
    return g_pChoiceList && g_pChoiceList->IsShown();
}

void EngineServices::ChoiceMouseMove(LogicalPoint point) {
    if (g_pChoiceList) g_pChoiceList->OnMouseMove(Packed(point), 1);
}

void EngineServices::ChoiceButtonDown(LogicalPoint point) {
    if (g_pChoiceList) g_pChoiceList->OnLButtonDown(Packed(point), 0);
}

// Gives -1 without a choice list; otherwise the click result is read as signed, so an all-ones
// result from OnClick also reads as -1.
int32_t EngineServices::ChoiceClick(LogicalPoint point) {
    return g_pChoiceList ? static_cast<int32_t>(g_pChoiceList->OnClick(Packed(point), 0)) : -1;
}

// Gives -1 without a choice list; otherwise the key result is read as signed, as in ChoiceClick.
int32_t EngineServices::ChoiceKey(uint32_t key) {
    return g_pChoiceList ? static_cast<int32_t>(g_pChoiceList->OnKey(key, 1)) : -1;
}

void EngineServices::ShowChoiceList() {
    if (g_pChoiceList) g_pChoiceList->Show();
}

// Qualified so that the call reaches the free function, not this member.
void EngineServices::DeleteChoiceList() {
    ::engine::DeleteChoiceList();
}

void EngineServices::ResetChoiceHighlight() {
    if (g_pChoiceList) g_pChoiceList->ResetHighlight();
}

// Deletes every control in the tables, the same call that ResetEngineState makes.
void EngineServices::DeleteControls() {
    DeleteAllControls();
}

// An empty slot is ignored; close_action is handed to the group's Show.
void EngineServices::ShowButtonGroup(uint32_t slot, uint32_t close_action) {
    if (CButton* group = ButtonGroupAt(slot)) group->Show(close_action);
}

void EngineServices::HideChoiceList() {
    if (g_pChoiceList) g_pChoiceList->Hide();
}

}  // namespace engine
