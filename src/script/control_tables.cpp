/*
 * Holds the one choice list, the button-group slots and the slider slots as owning pointers, so
 * clearing a slot destroys its control. Lookups give null past a table's end, and deletes past the
 * end do nothing. InstallScriptControlCalls first installs the owner calls, then fills the
 * Controls() callbacks so that sliders and buttons reach skip/auto state, variable assignment and
 * sound.
 */
#include "script/control_tables.h"

#include <algorithm>

#include "script/game_thread.h"
#include "script/skip_auto.h"
#include "script/variables.h"
#include "sound/sound_calls.h"
#include "text/control_calls.h"

namespace engine {

int32_t g_aiChoiceParams[kChoiceParamWords];
std::unique_ptr<CTextBrunch> g_pChoiceList;
std::array<std::unique_ptr<CButton>, kButtonGroupSlots> g_apButton;
std::array<std::unique_ptr<CScrollBar>, kSliderSlotCount> g_apScrollBar;

namespace {

constexpr uint32_t kAssign = 0x02000103;
// These bounds are the range of a signed 28-bit value, -134217728 to 134217727.
constexpr int32_t kImmediateMax = (1 << 27) - 1;
constexpr int32_t kImmediateMin = -(1 << 27);

}  // namespace

CButton* ButtonGroupAt(uint32_t slot) {
    return slot < kButtonGroupSlots ? g_apButton[slot].get() : nullptr;
}

CScrollBar* SliderAt(uint32_t slot) {
    return slot < kSliderSlotCount ? g_apScrollBar[slot].get() : nullptr;
}

void DeleteChoiceList() {
    g_pChoiceList.reset();
}

void DeleteButtonGroup(uint32_t slot) {
    if (slot < kButtonGroupSlots) g_apButton[slot].reset();
}

// Empty slots are skipped, and each group is tested on its own, so the order of the slots does not
// matter.
void DeleteButtonGroupsFromLevel(uint32_t level) {
    for (auto& group : g_apButton) {
        if (group && group->GetLevel() >= level) group.reset();
    }
}

void DeleteAllControls() {
    g_pChoiceList.reset();
    for (auto& group : g_apButton) group.reset();
    for (auto& slider : g_apScrollBar) slider.reset();
}

// For example, -5 stays -5, casts to 0xFFFFFFFB and masks to 0x0FFFFFFB; 200000000 is held to
// 134217727, which is 0x07FFFFFF.
uint32_t ImmediateOperand(int32_t value) {
    // The sign is kept: a slider below 0 writes its negative value, not 2^24 + value.
    return static_cast<uint32_t>(std::clamp(value, kImmediateMin, kImmediateMax)) & 0x0FFFFFFFu;
}

void InstallScriptControlCalls() {
    InstallControlOwnerCalls();
    ControlCalls& calls = Controls();
    calls.set_skip_state = [](uint32_t code, uintptr_t arg) { SetSkipState(code, arg); };
    calls.set_auto_state = [](uint32_t code, uintptr_t arg) { SetAutoState(code, arg); };
    calls.assign_variable = [](uint32_t word, int32_t value) {
        // A word that names no variable changes nothing.
        CalcAssign(kAssign, word, ImmediateOperand(value));
    };
    calls.play_sound = [](const char* name) {
        // A new effect id with the centre pan, played once.
        const int32_t id = Services().LoadSE(name, -1, 3);
        // A negative id plays nothing.
        if (id >= 0) Services().PlaySE(id, false);
    };
    calls.set_bgm_volume = [](uint32_t v) { Services().SetBGMVolume(v); };
    calls.set_voice_volume = [](uint32_t v) { Services().SetLVVolume(v, -1); };
    calls.set_se_volume = [](uint32_t v) {
        Services().SetAllSEVolume(v);
        SetSEVolume(v, -1);  // every slot's own volume too
    };
}

}  // namespace engine
