#include "script/engine_services.h"

#include "script/call_stack.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/system_data.h"
#include "script/turn_steps.h"

namespace engine {

// --- The script.

bool EngineServices::InitCallStack() {
    return ::engine::InitCallStack();
}

void EngineServices::FreeCallStack() {
    ::engine::FreeCallStack();
}

void EngineServices::ResetEngineState() {
    // Level 0, the five levels' wait records and stopwatches, empty handler tables.
    ResetScriptLevels();
    SetInBacklog(false);
    SetAutoWait(0, 0, 0);
    WindowFade(0, 0);  // the window-fade alphas back to opaque
    // The parts joined later reset their own globals here (music and looping effects, the
    // message-window slots and flags, thumbnails, fonts, controls, timelines, history).
}

void EngineServices::ResetSkipAndAuto() {
    ResetSkipAutoState();
    SetSkipState(0, 1);  // no skip button, at unread text
    SetAutoState(0, 0);  // auto mode off
}

bool EngineServices::ExecScriptCommand(GameTurn& turn) {
    return ExecNextCommand(turn);
}

bool EngineServices::RouteInput(const platform::ThreadMessage& message, GameTurn& turn) {
    return RouteInputMessage(message, turn);
}

bool EngineServices::EnterCloseHandler(GameTurn& turn) {
    return EnterScriptCloseHandler(turn);
}

void EngineServices::RunWaitMode(GameTurn& turn) {
    RunWaitModeWork(turn);
}

void EngineServices::FreeInputHandlers() {
    ::engine::FreeInputHandlers();
}

void EngineServices::FreeScriptData() {
    ::engine::FreeScriptData();
}

// --- The system data.

void EngineServices::SaveSystemData() {
    ::engine::SaveSystemData();
}

void EngineServices::FreeSystemData() {
    ::engine::FreeSystemData();
}

}  // namespace engine
