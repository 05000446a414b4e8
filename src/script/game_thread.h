// The game thread: its start-up, its turns with their 33 ms pacing, and its end.
//
// The thread owns all game state. The services of the other parts of the engine that it
// starts, drives and stops are reached through GameServices, which the engine implements in
// full (EngineServices).
#pragma once

#include <cstdint>

#include "platform/os/message_queue.h"
#include "script/wait_modes.h"
#include "sound/sound_messages.h"

namespace engine {

// Effect bit: the endless shake timeline runs.
constexpr uint32_t EFFECT_SHAKE = 1;

// A frame is presented at most every kFrameMs milliseconds.
constexpr uint32_t kFrameMs = 33;

// A turn runs commands for kCommandTurnMs at most (and one command more) before it looks at
// its queue again; it reads the clock at least every kMostCommandsPerClockRead commands.
constexpr uint32_t kCommandTurnMs = 4;
constexpr uint32_t kMostCommandsPerClockRead = 4096;

// A turn's time for commands, from its making: a script that loops without a wait must not
// keep the thread from its queue (the quit question's ping and pause, the close request, the
// focus, the input handlers). Reading the clock costs as much as a quick command, so it is read
// after a run of commands whose length adapts: doubled while the clock stands still between
// reads, halved when it has moved, so that quick commands (arithmetic, jumps) keep their speed
// and slow ones (a picture loaded) are timed one by one.
class CommandTurnTime {
public:
    CommandTurnTime();
    // Called after each command: true once the turn's time for commands is used up.
    bool UsedUp();

private:
    uint32_t start_;
    uint32_t last_read_;
    uint32_t per_read_ = 1;
    uint32_t until_read_ = 1;
};

// Renderers asked of the graphics start-up; bit 31 asks for full screen.
constexpr uint32_t kRendererDirect3D = 1;
constexpr uint32_t kRendererSoftware = 4;
constexpr uint32_t kRendererFullScreen = 0x80000000u;

// Which control a decide animation belongs to: the wait for it follows that control only.
enum class PressedControl : uint8_t { kNone, kButtonGroup, kSlider };

// The state of the running thread, kept across its turns.
struct GameTurn {
    uint32_t ip = 0;  // scenario offset of the next command
    uint32_t dwGameMode = WAIT_NONE;
    uint32_t dwEffectMode = 0;
    bool drawn = false;        // a frame was drawn in this turn
    bool ran_command = false;  // a command ran in this turn
    // The last command left work that goes on in later turns (a particle run-ahead): the
    // turn runs no further command.
    bool command_work_left = false;
    uint32_t last_present = 0;  // time of the last present
    uint32_t pause_start = 0;   // when the game was paused or frozen
    bool paused_by_request = false;
    bool skip_indicator_on = false;
    bool auto_indicator_on = false;
    // The control whose decide animation WAIT_BUTTON_ANIM waits for.
    uint32_t pressed_item = 0;
    PressedControl pressed_kind = PressedControl::kNone;
    bool is_exec_anime = false;   // the decided item first plays its decide animation
    bool is_slider_hook = false;  // a slider's knob is being dragged (not read here)
};

// What the system handling of one message asks the draining to do next.
enum class MessageOutcome {
    kRoute,        // hand the message on to the input routing
    kNextMessage,  // take the next message
};

// A point in the 800 x 600 space.
struct LogicalPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// How a bound skip or auto button's look is brought in step.
enum class ButtonLook {
    kCheck,         // ticked
    kUncheck,       // not ticked
    kResetState,    // a button in state 0 goes back to its normal or ticked look
    kResetToIntro,  // animated to state 0 (cannot be used) and loses its tick
};

// Everything the game thread calls outside the script: the graphics, the text engine and its
// controls, the sound and the effects, and the script's own steps that tests replace. No member
// has a default: the engine's implementation, EngineServices (engine_services.h), joins each to
// the part that does the work, so a forgotten join is a build error rather than a call that
// silently does nothing. Test doubles start from tests/support/quiet_game_services.h.
class GameServices {
public:
    virtual ~GameServices() = default;

    // --- Start-up and the engine globals.
    virtual bool InitGraphics(uint32_t renderer) = 0;
    virtual void InitTextEngine() = 0;
    virtual void InitSound() = 0;
    // The music, voice and effect volumes from the settings.
    virtual void ApplyVolumes() = 0;
    virtual void SetMovieOwner() = 0;
    virtual bool InitCallStack() = 0;
    virtual void FreeCallStack() = 0;
    // The engine globals of a new game (level records, handler tables, message-window slots,
    // controls, history, window fade...).
    virtual void ResetEngineState() = 0;
    virtual uint32_t ScriptStart() = 0;
    virtual void ResetSkipAndAuto() = 0;

    // --- The script's own steps of a turn.
    virtual bool IsControlHeld() = 0;
    // The handling of the system messages (close, full-screen switch, pause, ping, movie,
    // paint, activation).
    virtual MessageOutcome HandleSystemMessage(const platform::ThreadMessage& message,
                                               GameTurn& turn) = 0;
    // The input routing; false ends the draining early.
    virtual bool RouteInput(const platform::ThreadMessage& message, GameTurn& turn) = 0;
    // Whether the game is frozen after a focus loss.
    virtual bool IsGameFrozen() = 0;
    // Runs the command at turn.ip and moves on, or a share of the work the last command left
    // (turn.command_work_left); false for a fatal failure. Without an interpreter the game
    // halts.
    virtual bool ExecScriptCommand(GameTurn& turn) = 0;
    // The level-0 close handler: true when it was entered (the game goes on in it).
    virtual bool EnterCloseHandler(GameTurn& turn) = 0;
    // The work of the wait mode; sets turn.drawn when it drew a frame.
    virtual void RunWaitMode(GameTurn& turn) = 0;

    // --- Graphics.
    virtual bool IsGraphicsLost() = 0;
    virtual void DrawFrame() = 0;
    virtual void PresentToWindow() = 0;
    virtual bool PresentRect(int left, int top, int right, int bottom) = 0;
    virtual void ReleaseGraphicsDevice(bool full) = 0;
    // Frees the display device for a movie, keeping what the next restore builds on.
    virtual void ReleaseGraphicsDeviceKeepDD() = 0;
    virtual bool RestoreGraphicsDevice() = 0;
    // The movie loop's device calls.
    virtual bool RecreateDirectDraw() = 0;
    virtual void ToggleFullscreen() = 0;
    // A mouse message's point (lParam, client pixels) in the 800 x 600 space.
    virtual LogicalPoint ScreenToLogicalPoint(intptr_t lParam) = 0;
    virtual void ShowObjectsAtPriority(int priority, bool show) = 0;
    virtual void DeleteObjectsFromPriority(uint32_t priority) = 0;
    // Deletes the first object of this priority; false when there is none.
    virtual bool DeleteFirstObjectAtPriority(int priority) = 0;
    // An object of a graphic file at a priority (position slot -1: none; id 0: automatic);
    // its id, 0 when it could not be made.
    virtual uint32_t AddObject(const char* file_name, int32_t slot, int priority, uint32_t id) = 0;
    // The running transition: true when it has reached its end.
    virtual bool StepTransition(uint32_t start, uint32_t now) = 0;
    virtual void EndTransition() = 0;
    virtual void ShutdownGraphics() = 0;

    // --- Text engine, message window and history.
    virtual void FinishAllTextReveal() = 0;
    virtual bool IsTextRevealRunning() = 0;
    virtual void CommitHistory() = 0;
    virtual void ClearHistory() = 0;
    virtual void WindowFade(uint32_t mode, uint32_t arg) = 0;
    virtual void ShowMessageWindow(uint32_t show, uint32_t arg) = 0;
    // Hides the name and message text boxes of the five message-window slots.
    virtual void HideMessageTextBoxes() = 0;
    virtual void SetInBacklog(bool in_backlog) = 0;
    virtual bool IsInBacklog() = 0;
    // The message history: a new entry from the name and message boxes (ids, -1 for none; the
    // message box's text from its mark when from_mark), and more text or a voice for the
    // newest one. The current message's voices follow the entry.
    virtual void AddHistory(int32_t name_box, int32_t message_box, uint32_t voice_file,
                            bool from_mark) = 0;
    virtual void UpdateLastHistory(int32_t name_box, int32_t message_box, uint32_t voice_file,
                                   bool from_mark) = 0;
    virtual void TermTextEngine() = 0;

    // --- Wait gauge.
    virtual bool HasWaitGauge() = 0;
    virtual void UpdateWaitGauge() = 0;
    virtual void StartWaitGauge(uint32_t ms) = 0;
    virtual void SetWaitGaugeEnabled(bool enabled) = 0;
    virtual void StopWaitGauge() = 0;
    virtual void ShiftWaitGaugeTimes(uint32_t ms) = 0;

    // --- Controls: button groups (slots 0 to 31), sliders (0 to 9), the choice list. Input
    // operations return the button value (-1: nothing hit) and set *exec_anime when the
    // decided item first plays its decide animation.
    virtual bool HasButtonGroup(uint32_t slot) = 0;
    virtual bool IsButtonGroupActive(uint32_t slot) = 0;
    virtual uint32_t ButtonGroupLevel(uint32_t slot) = 0;
    virtual uint32_t ButtonGroupCloseAction(uint32_t slot) = 0;
    virtual uint32_t ButtonGroupClick(uint32_t slot, LogicalPoint point, bool* exec_anime) = 0;
    // exec_anime null: a focus move (arrow keys).
    virtual uint32_t ButtonGroupKey(uint32_t slot, uint32_t key, bool* exec_anime) = 0;
    virtual void ButtonGroupMouseMove(uint32_t slot, LogicalPoint point) = 0;
    virtual void SetButtonGroupClosing(uint32_t slot) = 0;
    virtual void HideButtonGroup(uint32_t slot) = 0;
    // Shows a group (its close action as given) unless it is shown already.
    virtual void ShowButtonGroup(uint32_t slot, uint32_t close_action) = 0;
    virtual void DeleteButtonGroup(uint32_t slot) = 0;
    // Every group whose level is at or above this one.
    virtual void DeleteButtonGroupsFromLevel(uint32_t level) = 0;
    virtual bool IsDecideAnimationDone(uint32_t slot) = 0;
    virtual void ClearDecideAnimationDone(uint32_t slot) = 0;
    virtual void ResetButtonHovers() = 0;
    // A bound skip or auto button (group handle and item as the group gave them).
    virtual void ChangeButtonLook(uintptr_t group, uint32_t item, ButtonLook look) = 0;
    virtual bool IsSliderActive(uint32_t slot) = 0;
    // True when the slider moved its value (the caller then applies it).
    virtual bool SliderMouseMove(uint32_t slot, LogicalPoint point) = 0;
    virtual bool SliderButtonDown(uint32_t slot, LogicalPoint point, bool* hook) = 0;
    virtual bool SliderButtonUp(uint32_t slot, LogicalPoint point, bool* hook,
                                bool* exec_anime) = 0;
    virtual void SliderApplyValue(uint32_t slot) = 0;
    virtual bool IsSliderDecideAnimationDone(uint32_t slot) = 0;
    virtual void CancelSliderHovers() = 0;
    virtual bool HasChoiceList() = 0;
    virtual bool IsChoiceListShown() = 0;
    virtual void ChoiceMouseMove(LogicalPoint point) = 0;
    virtual void ChoiceButtonDown(LogicalPoint point) = 0;
    // The script offset of the chosen line; -1 when none.
    virtual int32_t ChoiceClick(LogicalPoint point) = 0;
    virtual int32_t ChoiceKey(uint32_t key) = 0;
    virtual void ShowChoiceList() = 0;
    virtual void HideChoiceList() = 0;
    virtual void DeleteChoiceList() = 0;
    virtual void ResetChoiceHighlight() = 0;
    virtual void DeleteControls() = 0;

    // --- Sound and movie.
    virtual void SetBGMVolume(uint32_t volume) = 0;
    virtual void SetLVVolume(uint32_t volume, int32_t id) = 0;
    virtual void SetAllSEVolume(uint32_t volume) = 0;
    virtual void SetBGMDuckRatio() = 0;
    // Stops the voice with this id (-1 all), fading over fade_ms.
    virtual void StopLV(uint32_t fade_ms, int32_t id) = 0;
    virtual void PauseSound(bool pause) = 0;
    virtual void MuteSound(bool mute) = 0;
    virtual bool PlayMovie(const char* path, double start) = 0;
    virtual void StopMovie() = 0;
    // True when the movie has reached its end.
    virtual bool PollMovieEvent() = 0;
    virtual void SuspendMovie(bool suspend) = 0;
    // Both music streams stop before a movie; the script's record of the music stays.
    virtual void StopBGMForMovie() = 0;
    virtual void TermSound() = 0;
    // Music: loaded into the stream that is not playing (waits for the load), then started
    // at once or cross-faded in.
    virtual void LoadBGM(const char* name, bool loop) = 0;
    virtual void StartBGM() = 0;
    virtual void StopBGM() = 0;
    virtual void FadeOutBGM(uint32_t ms) = 0;
    virtual void PauseBGM(uint32_t mode, int32_t on) = 0;
    virtual void CrossfadeBGM(int32_t ms) = 0;
    // Sound effects: the id loaded (-1 when the request could not be made), played, stopped.
    virtual int32_t LoadSE(const char* name, int32_t ch, int32_t pan_code) = 0;
    virtual void PlaySE(int32_t id, bool loop) = 0;
    virtual void StopSE(int32_t id, uint32_t fade_ms) = 0;
    virtual void FadeOutSE(int32_t id, uint32_t ms) = 0;
    // Voices: the length in ms once started, 0 when none plays.
    virtual uint32_t PlayLV(const char* name, int32_t pan_code, int32_t id, uint32_t volume) = 0;
    virtual uint32_t PlayLVList(const LVNameList* list, int32_t pan_code, int32_t id,
                                uint32_t volume) = 0;
    virtual void TogglePauseLV() = 0;
    // The current message's voices, which the message history keeps.
    virtual void SetMessageVoice(const char* name) = 0;
    virtual const LVNameList* GetMessageVoices() = 0;

    // --- Effects and timelines.
    virtual void PauseAnimations(bool pause) = 0;
    // The script's timeline: present, ticked (true at its end; 0xFFFFFFFF runs it to its end),
    // its times moved on after a pause.
    virtual bool HasTimeline() = 0;
    virtual bool TickTimeline(uint32_t now) = 0;
    virtual void ShiftTimelineTimes(uint32_t ms) = 0;
    virtual void DeleteTimeline() = 0;
    // Ticks the shake timeline; true when it has ended.
    virtual bool TickVibration(uint32_t now) = 0;
    virtual void ClearWeather() = 0;
    virtual void DeleteTimelines() = 0;

    // --- The end.
    virtual void SaveSystemData() = 0;
    virtual void FreeInputHandlers() = 0;
    virtual void FreeScriptData() = 0;
    virtual void FreeSystemData() = 0;
    virtual void FreeSaveImage() = 0;
    // The save point of a message: a save made later writes the state of this moment.
    virtual void BuildSaveImage(uint32_t resume_id) = 0;
};

// The services in use. The program installs the engine's own before anything runs; a test
// installs its own, and nullptr takes them away again. With none installed the fallback
// serves (the test and tool programs set a do-nothing one); without a fallback either, the
// process stops with a notice, since every call would otherwise be lost without a sign.
GameServices& Services();
void SetGameServices(GameServices* services);
void SetFallbackGameServices(GameServices* services);

// Shared with the UI thread's full-screen switch and the focus handling: 1 while the window
// is active and the display usable.
extern uint32_t g_bAppActive;
// The holds of the focus handling: the game frozen after a focus loss, and the sound paused
// or muted by the game thread.
extern uint8_t g_bGameFrozen;
extern uint8_t g_bSoundPaused;
extern uint8_t g_bSoundMuted;

// The thread's entry: start-up, turns until the game ends, end. Returns 0.
uint32_t GameThreadProc();

// Start-up; false only when the call stack cannot be had.
bool InitGameThread();

// Runs one turn (the thread's loop calls it without end). Exposed for tests.
void RunTurn(GameTurn& turn);
// Prepares the turn state as the thread does before its first turn.
void BeginTurns(GameTurn& turn);

// A loaded game brings the skip and auto indicators back as they were shown when it was saved,
// but neither mode is kept in a save: the next turn sets both indicators from the modes as they
// are, not only where a mode changed since the last turn.
void ForgetShownIndicators();

// Shuts the game down (once per process: later calls do nothing) and asks the window to go.
void ExitGame();

// Ends the game from any depth of the game thread: ExitGame, then the thread unwinds to its
// entry and ends.
[[noreturn]] void EndGameThread();

}  // namespace engine
