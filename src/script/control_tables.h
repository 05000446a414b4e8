// The script's tables of controls: the one text choice list, the 32 button-group slots and the
// 10 slider slots, with the choice-list parameters the choice-style commands set. Slot 0 of the
// button groups is the group the button wait waits for; slots 1 to 31 hold groups that stay on
// screen while the script runs. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "text/button_group.h"
#include "text/choice_list.h"
#include "text/slider.h"

namespace engine {

constexpr uint32_t kButtonGroupSlots = 32;
constexpr uint32_t kSliderSlotCount = 10;

// [0] the hover graphic's file (0 none), [1] the line graphic's file, [2] to [4] the normal,
// highlighted and pressed text colours, [5] to [7] the files of the appear, hover and decide
// sounds (0 none). Saved with each game.
constexpr int kChoiceParamWords = 8;
extern int32_t g_aiChoiceParams[kChoiceParamWords];

extern std::unique_ptr<CTextBrunch> g_pChoiceList;
extern std::array<std::unique_ptr<CButton>, kButtonGroupSlots> g_apButton;
extern std::array<std::unique_ptr<CScrollBar>, kSliderSlotCount> g_apScrollBar;

// The control in a slot; null for an empty slot or one beyond the table.
CButton* ButtonGroupAt(uint32_t slot);
CScrollBar* SliderAt(uint32_t slot);

void DeleteChoiceList();
void DeleteButtonGroup(uint32_t slot);
// Every group whose level is at or above this one.
void DeleteButtonGroupsFromLevel(uint32_t level);
// The choice list, every button group and every slider.
void DeleteAllControls();

// Installs what the controls call of the script: the skip and auto state machines, the
// variable assignment of variable sliders, and the sounds and volumes through the game
// services; and the animation engine's calls into the controls.
void InstallScriptControlCalls();

// The immediate operand a slider writes into a variable: its 28-bit two's complement form,
// the value held to the range that form can carry.
uint32_t ImmediateOperand(int32_t value);

}  // namespace engine
