// The engine's own services for the game thread: the one GameServices the program installs.
//
// Each member calls the function that does the work, in the file of the part that owns it.
// A part joined to the running program adds its members here, in its own section; members not
// listed keep the do-nothing behaviour of GameServices (the part is not built yet).
#pragma once

#include "script/game_thread.h"

namespace engine {

class EngineServices : public GameServices {
public:
    // --- The script: interpreter, call stack, levels, input routing, wait modes.
    bool InitCallStack() override;
    void FreeCallStack() override;
    void ResetEngineState() override;
    void ResetSkipAndAuto() override;
    bool ExecScriptCommand(GameTurn& turn) override;
    bool RouteInput(const platform::ThreadMessage& message, GameTurn& turn) override;
    bool EnterCloseHandler(GameTurn& turn) override;
    void RunWaitMode(GameTurn& turn) override;
    void FreeInputHandlers() override;
    void FreeScriptData() override;

    // --- The system data.
    void SaveSystemData() override;
    void FreeSystemData() override;
};

}  // namespace engine
