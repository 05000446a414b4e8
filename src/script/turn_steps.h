// The script's own steps of a game-thread turn: running the interpreter, the input routing
// and the work of the wait modes. The engine's services call them; tests call them directly.
#pragma once

#include <cstdint>

#include "platform/os/message_queue.h"
#include "script/game_thread.h"

namespace engine {

// Runs the command at turn.ip; false when the script cannot go on.
bool ExecNextCommand(GameTurn& turn);

// Routes one message to the script's input handlers, the controls and the wait mode. False
// when an input handler was entered: the draining of the queue ends for this turn.
bool RouteInputMessage(const platform::ThreadMessage& message, GameTurn& turn);

// Enters the level-0 close handler with the END word behind the code as its return address;
// false when there is none or the frame cannot be pushed (the game then ends).
bool EnterScriptCloseHandler(GameTurn& turn);

// The work of the current wait mode in one turn.
void RunWaitModeWork(GameTurn& turn);

// A click (or Enter or Space) that no control took, by the wait mode. key is 0 for a click.
void RunClickAction(GameTurn& turn, LogicalPoint point, uint32_t key);

// A click on a button group stops skipping and auto mode when the click options say so.
void StopSkipAndAutoByClick();

// A skip or auto button's value switches skipping or auto mode (true); false for any other
// value (a script offset).
bool ApplySkipOrAutoButton(uint32_t value);

// A button group in this slot exists, is active and belongs to the current level.
bool ButtonGroupTakesInput(uint32_t slot);
// The group's close action after a decision on it; the wait becomes WAIT_BUTTON_ANIM while the
// decided item plays its decide animation.
void ApplyCloseAction(GameTurn& turn, uint32_t slot, bool exec_anime);

// Continues at a script offset that a control or a handler gave; the game ends when it does
// not lie in the code.
void ContinueAt(GameTurn& turn, uint32_t offset);

}  // namespace engine
