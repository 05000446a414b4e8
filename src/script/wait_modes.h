// The wait modes of the game thread.
#pragma once

#include <cstdint>

namespace engine {

// Values of dwGameMode: 0 while the interpreter runs, else what the game thread waits for.
inline constexpr uint32_t WAIT_NONE = 0;
inline constexpr uint32_t WAIT_CLICK = 1;
inline constexpr uint32_t WAIT_TIME = 2;
inline constexpr uint32_t WAIT_TEXT = 3;
inline constexpr uint32_t WAIT_TEXT_CLICK = 4;
inline constexpr uint32_t WAIT_TIMELINE = 5;
inline constexpr uint32_t WAIT_END = 6;
inline constexpr uint32_t WAIT_HALT = 7;
inline constexpr uint32_t WAIT_DRAW = 8;
inline constexpr uint32_t WAIT_PRESENT = 9;
inline constexpr uint32_t WAIT_TRANSITION = 10;
inline constexpr uint32_t WAIT_CHOICE = 11;
inline constexpr uint32_t WAIT_STOPWATCH = 12;
inline constexpr uint32_t WAIT_BUTTON = 15;
inline constexpr uint32_t WAIT_BUTTON_ANIM = 17;
inline constexpr uint32_t WAIT_WINDOW_FADE = 18;
inline constexpr uint32_t WAIT_CHOICE_HIDDEN = 19;

// Wait lengths 0 and kNoWaitLength both mean the wait has no length of its own.
inline constexpr uint32_t kNoWaitLength = 0xFFFFFFFFu;

// Set by the transition and timeline commands: a click or skipping may end the wait early.
extern uint32_t g_bWaitCanBeCut;

}  // namespace engine
