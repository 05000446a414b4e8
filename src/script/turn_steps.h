// The script's own steps of a game-thread turn: running the interpreter, the input routing
// and the work of the wait modes. The engine's services call them; tests call them directly.
#pragma once

#include <cstdint>

#include "platform/os/message_queue.h"
#include "script/game_thread.h"

namespace engine {

// How the game thread's system handling of a message goes (the frame loop's by default; the
// backlog loop leaves the game's times and animations alone while it pauses).
struct SystemHandlingRules {
    // A full-screen switch drops the switches queued behind it.
    bool drop_queued_switches = true;
    // The quit question's pause stops the animations, and the time it took is added to the
    // waits; so is the time the game stood frozen after a focus loss.
    bool pause_holds_animations = true;
    bool shift_wait_times = true;
    // A focus loss ends skipping by the Ctrl key.
    bool focus_loss_stops_ctrl_skip = true;
};

// The handling of the quit question's ping and pause, the full-screen switch, the paint request
// and the focus changes (not of the close request or the movie's events).
MessageOutcome HandleSystemMessageByRules(GameServices& services, const SystemHandlingRules& rules,
                                          const platform::ThreadMessage& message, GameTurn& turn);

// The frame loop's handling of a system message: the close request (the close handler, or the
// end of the game), the movie's events, then the rest by the frame loop's rules.
MessageOutcome HandleGameSystemMessage(GameServices& services,
                                       const platform::ThreadMessage& message, GameTurn& turn);

// The music, voice and effect volumes from the settings, through the services' three setters.
void ApplySettingVolumes(GameServices& services);

// A mouse message's point (lParam) in a window, whose client area is the 800 x 600 space.
LogicalPoint WindowClientPoint(intptr_t lParam);

// Runs the command at turn.ip, or a share of the work the last command left for later turns
// (turn.command_work_left says whether some is left); false when the script cannot go on.
bool ExecNextCommand(GameTurn& turn);

// Routes one message to the script's input handlers, the controls and the wait mode. False
// when an input handler was entered: the draining of the queue ends for this turn.
bool RouteInputMessage(const platform::ThreadMessage& message, GameTurn& turn);

// Enters the level-0 close handler with the END word behind the code as its return address;
// false when there is none or the frame cannot be pushed (the game then ends).
bool EnterScriptCloseHandler(GameTurn& turn);

// The work of the current wait mode in one turn.
void RunWaitModeWork(GameTurn& turn);

// The wait for a decided item's animation: once it has ended, the group's close action runs and
// the wait ends (at once when the group is gone). False while the animation still plays.
bool StepButtonAnimationWait(GameTurn& turn);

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
