// The five script levels, their per-level records and input-handler tables.
//
// A level lets a screen (a menu, the backlog, a dialog) run on top of the story with its own
// objects, controls, timers and input handlers, and return to it unchanged.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t kScriptLevels = 5;
inline constexpr uint32_t kInputHandlerEntries = 14;

// Entries of an input-handler table.
enum InputHandlerEntry : uint32_t {
    kHandlerClick = 0,
    kHandlerRightClick = 1,
    kHandlerMiddleClick = 2,
    kHandlerLeft = 3,
    kHandlerRight = 4,
    kHandlerUp = 5,
    kHandlerDown = 6,
    kHandlerUnused = 7,
    kHandlerWheelForward = 8,
    kHandlerWheelOther = 9,
    kHandlerXButton1 = 10,
    kHandlerXButton2 = 11,
    kHandlerFullScreenSwitch = 12,
    kHandlerClose = 13,
};

extern uint32_t g_iLevel;
extern uint32_t g_adwWaitLength[kScriptLevels];
extern uint32_t g_adwWaitStart[kScriptLevels];
extern uint32_t g_adwStopwatch[kScriptLevels];
extern uint32_t g_abClearPriority1[kScriptLevels];
extern uint32_t g_abClearPriority4[kScriptLevels];

// The five tables of 14 script offsets (0 = no handler), level 0 first.
extern uint32_t g_aInputHandlers[kScriptLevels][kInputHandlerEntries];

bool InitInputHandlers();
bool FreeInputHandlers();

// Zero the level, the per-level records and the handler tables (game-thread start).
void ResetScriptLevels();

// The script offset of the handler for a game-thread message, 0 when there is none. Wheel
// turns have handlers only when the message came from the queue (from_queue != 0).
uint32_t GetInputHandler(uint32_t msg, uint32_t wParam, uint32_t lParam, uint32_t from_queue);

}  // namespace engine
