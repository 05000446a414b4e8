// The controls' blocks of a saved game: a button group (the message window's, or the one the
// backlog scrolls with), kept as its mask name, one 64-byte record per button slot, its state
// and its Show argument; and a slider (the backlog's), kept as its creation record, its
// buttons' records and whether it was active. The checked marks, hovers, item states, levels
// and a slider's value are not kept. A load parses a block first, so that a damaged one is
// refused before any control is touched, then rebuilds the control from the parsed form.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/button_group.h"
#include "text/slider.h"

namespace engine {

inline constexpr size_t kButtonSaveRecordBytes = 64;
inline constexpr size_t kButtonGroupSaveBytes = 16364;
inline constexpr size_t kSliderSaveRecordBytes = 188;
inline constexpr size_t kSliderButtonSaveBytes = 92;  // slot index and the 88-byte record

struct ButtonSaveRecord {
    uint32_t index = 0;  // the slot it stood in
    uint32_t kind = 0;
    char name[32] = {};
    RECT rect{};
    uint32_t show_kind = 0;  // 0: it was disabled (state 0), 1: it appears again
    uint32_t value = 0;
};

struct ButtonGroupSaveBlock {
    char mask_name[32] = {};  // empty: the blank mask
    std::vector<ButtonSaveRecord> buttons;
    uint32_t state = 0;
    uint32_t show_argument = 0;
};

struct SliderSaveBlock {
    stSB record{};
    std::vector<stSCE> buttons;
    uint32_t active = 0;
};

// A group's block, or only its size (16364) when buffer is null.
uint32_t SaveButtonGroup(const CButton& group, uint8_t* buffer);
// The record of one slot (64 bytes into out); 0 for an empty slot or an index past the group.
uint32_t GetButtonRecord(const CButton& group, uint32_t index, uint8_t* out);
// False unless the block is exactly 16364 bytes of 255 records with terminated names.
bool ParseButtonGroupBlock(const uint8_t* block, size_t size, ButtonGroupSaveBlock* parsed);
// Adds the parsed buttons to a new group (made with the block's mask name) at their slots,
// then shows it and sets it closing as it was. 1.
uint32_t RestoreButtonGroup(CButton& group, const ButtonGroupSaveBlock& parsed);

// A slider's block, or only its size (196 + 92 x buttons) when buffer is null; 0 for a slider
// without a creation record.
uint32_t SaveScrollBar(const CScrollBar& slider, uint8_t* buffer);
// False unless the block is exactly as long as its button count says (at most 255 buttons),
// with terminated names.
bool ParseScrollBarBlock(const uint8_t* block, size_t size, SliderSaveBlock* parsed);
// Creates a new slider from the parsed record, adds its buttons in order and activates it when
// it was active. 1.
uint32_t RestoreScrollBar(CScrollBar& slider, const SliderSaveBlock& parsed);

}  // namespace engine
