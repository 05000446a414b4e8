// The game thread: its start-up, its turns with their 33 ms pacing, and its end.
//
// The thread owns all game state. The services of the other parts of the engine that it
// starts, drives and stops are reached through GameServices, whose members do nothing until
// those parts fill them in.
#pragma once

#include <cstdint>

#include "platform/os/message_queue.h"
#include "script/wait_modes.h"

namespace engine {

// Effect bit: the endless shake timeline runs.
constexpr uint32_t EFFECT_SHAKE = 1;

// A frame is presented at most every kFrameMs milliseconds.
constexpr uint32_t kFrameMs = 33;

// Renderers asked of the graphics start-up; bit 31 asks for full screen.
constexpr uint32_t kRendererDirect3D = 1;
constexpr uint32_t kRendererSoftware = 4;
constexpr uint32_t kRendererFullScreen = 0x80000000u;

// The state of the running thread, kept across its turns.
struct GameTurn {
    uint32_t ip = 0;  // scenario offset of the next command
    uint32_t dwGameMode = WAIT_NONE;
    uint32_t dwEffectMode = 0;
    bool drawn = false;         // a frame was drawn in this turn
    bool ran_command = false;   // a command ran in this turn
    uint32_t last_present = 0;  // time of the last present
    uint32_t pause_start = 0;   // when the game was paused
    bool paused_by_request = false;
    bool skip_indicator_on = false;
    bool auto_indicator_on = false;
};

// What the system handling of one message asks the draining to do next.
enum class MessageOutcome {
    kRoute,        // hand the message on to the input routing
    kNextMessage,  // take the next message
};

class GameServices {
public:
    virtual ~GameServices() = default;

    // Start-up.
    virtual bool InitGraphics(uint32_t /*renderer*/) { return true; }
    virtual void InitTextEngine() {}
    virtual void InitSound() {}
    virtual void ApplyVolumes() {}
    virtual void SetMovieOwner() {}
    virtual bool InitCallStack() { return true; }
    virtual void FreeCallStack() {}
    virtual void ResetEngineState() {}
    virtual uint32_t ScriptStart() { return 32; }
    virtual void ResetSkipAndAuto() {}

    // A turn.
    virtual bool IsControlHeld();
    // The handling of the system messages (close, full-screen switch, pause, ping, movie,
    // paint, activation).
    virtual MessageOutcome HandleSystemMessage(const platform::ThreadMessage& message,
                                               GameTurn& turn);
    // The input routing; false ends the draining early.
    virtual bool RouteInput(const platform::ThreadMessage& /*message*/, GameTurn& /*turn*/) {
        return true;
    }
    // Whether the game is held: the display is lost, or the game is frozen.
    virtual bool IsGraphicsLost() { return false; }
    virtual bool IsGameFrozen() { return false; }
    // Runs the command at turn.ip and moves on; false for a fatal failure. Without an
    // interpreter the game halts.
    virtual bool ExecScriptCommand(GameTurn& turn) {
        turn.dwGameMode = WAIT_HALT;
        return true;
    }
    // The level-0 close handler: true when it was entered (the game goes on in it).
    virtual bool EnterCloseHandler(GameTurn& /*turn*/) { return false; }
    virtual void ShowObjectsAtPriority(int /*priority*/, bool /*show*/) {}
    virtual void UpdateWaitGauge() {}
    // Ticks the shake timeline; true when it has ended.
    virtual bool TickVibration(uint32_t /*now*/) { return true; }
    // The work of the wait mode; sets turn.drawn when it drew a frame.
    virtual void RunWaitMode(GameTurn& /*turn*/) {}
    virtual void PresentToWindow() {}
    virtual bool PresentRect(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {
        return true;
    }
    virtual void ReleaseGraphicsDevice(bool /*full*/) {}
    virtual bool RestoreGraphicsDevice() { return true; }
    virtual void PauseGame(bool /*pause*/) {}

    // The end, in this order.
    virtual void ClearWeather() {}
    virtual void DeleteTimelines() {}
    virtual void DeleteControls() {}
    virtual void SaveSystemData() {}
    virtual void TermSound() {}
    virtual void TermTextEngine() {}
    virtual void ShutdownGraphics() {}
    virtual void FreeInputHandlers() {}
    virtual void FreeScriptData() {}
    virtual void FreeSystemData() {}
    virtual void FreeSaveImage() {}
    virtual void ClearHistory() {}
};

// The services in use; a test installs its own (nullptr restores the empty ones).
GameServices& Services();
void SetGameServices(GameServices* services);

// Shared with the UI thread's full-screen switch and the focus handling.
extern uint32_t g_bAppActive;

// The thread's entry: start-up, turns until the game ends, end. Returns 0.
uint32_t GameThreadProc();

// Start-up; false only when the call stack cannot be had.
bool InitGameThread();

// Runs one turn (the thread's loop calls it without end). Exposed for tests.
void RunTurn(GameTurn& turn);
// Prepares the turn state as the thread does before its first turn.
void BeginTurns(GameTurn& turn);

// Shuts the game down (once per process: later calls do nothing) and asks the window to go.
void ExitGame();

// Ends the game from any depth of the game thread: ExitGame, then the thread unwinds to its
// entry and ends.
[[noreturn]] void EndGameThread();

}  // namespace engine
