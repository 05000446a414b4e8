// The engine's own services for the game thread: the one GameServices the program installs.
//
// Each member calls the function that does the work, in the file of the part that owns it.
// GameServices has no defaults: every member is listed here, in the section of its part, and a
// member added to GameServices must be joined here before the program builds.
#pragma once

#include "script/game_thread.h"

namespace engine {

class EngineServices : public GameServices {
public:
    // --- The script: interpreter, call stack, levels, input routing, wait modes.
    bool InitCallStack() override;
    void FreeCallStack() override;
    void ResetEngineState() override;
    uint32_t ScriptStart() override;
    void ResetSkipAndAuto() override;
    void ApplyVolumes() override;
    bool IsControlHeld() override;
    MessageOutcome HandleSystemMessage(const platform::ThreadMessage& message,
                                       GameTurn& turn) override;
    bool IsGameFrozen() override;
    bool ExecScriptCommand(GameTurn& turn) override;
    bool RouteInput(const platform::ThreadMessage& message, GameTurn& turn) override;
    bool EnterCloseHandler(GameTurn& turn) override;
    void RunWaitMode(GameTurn& turn) override;
    void FreeInputHandlers() override;
    void FreeScriptData() override;

    // --- Graphics (engine_graphics_services.cpp).
    bool InitGraphics(uint32_t renderer) override;
    bool IsGraphicsLost() override;
    void DrawFrame() override;
    void PresentToWindow() override;
    bool PresentRect(int left, int top, int right, int bottom) override;
    void ReleaseGraphicsDevice(bool full) override;
    void ReleaseGraphicsDeviceKeepDD() override;
    bool RestoreGraphicsDevice() override;
    bool RecreateDirectDraw() override;
    void ToggleFullscreen() override;
    void ShowObjectsAtPriority(int priority, bool show) override;
    void DeleteObjectsFromPriority(uint32_t priority) override;
    bool DeleteFirstObjectAtPriority(int priority) override;
    uint32_t AddObject(const char* file_name, int32_t slot, int priority, uint32_t id) override;
    bool StepTransition(uint32_t start, uint32_t now) override;
    void EndTransition() override;
    void ShutdownGraphics() override;

    // --- The Direct3D renderer: mouse points in scaled full screen (engine_d3d_services.cpp).
    LogicalPoint ScreenToLogicalPoint(intptr_t lParam) override;

    // --- Effects: animation programs.
    void PauseAnimations(bool pause) override;
    // The weather (rain, petals, snow), cleared at the end of the game.
    void ClearWeather() override;

    // --- Controls: the choice list, button groups and sliders (engine_control_services.cpp).
    bool HasButtonGroup(uint32_t slot) override;
    bool IsButtonGroupActive(uint32_t slot) override;
    uint32_t ButtonGroupLevel(uint32_t slot) override;
    uint32_t ButtonGroupCloseAction(uint32_t slot) override;
    uint32_t ButtonGroupClick(uint32_t slot, LogicalPoint point, bool* exec_anime) override;
    uint32_t ButtonGroupKey(uint32_t slot, uint32_t key, bool* exec_anime) override;
    void ButtonGroupMouseMove(uint32_t slot, LogicalPoint point) override;
    void SetButtonGroupClosing(uint32_t slot) override;
    void HideButtonGroup(uint32_t slot) override;
    void DeleteButtonGroup(uint32_t slot) override;
    void DeleteButtonGroupsFromLevel(uint32_t level) override;
    bool IsDecideAnimationDone(uint32_t slot) override;
    void ClearDecideAnimationDone(uint32_t slot) override;
    void ResetButtonHovers() override;
    void ChangeButtonLook(uintptr_t group, uint32_t item, ButtonLook look) override;
    bool IsSliderActive(uint32_t slot) override;
    bool SliderMouseMove(uint32_t slot, LogicalPoint point) override;
    bool SliderButtonDown(uint32_t slot, LogicalPoint point, bool* hook) override;
    bool SliderButtonUp(uint32_t slot, LogicalPoint point, bool* hook, bool* exec_anime) override;
    void SliderApplyValue(uint32_t slot) override;
    bool IsSliderDecideAnimationDone(uint32_t slot) override;
    void CancelSliderHovers() override;
    bool HasChoiceList() override;
    bool IsChoiceListShown() override;
    void ChoiceMouseMove(LogicalPoint point) override;
    void ChoiceButtonDown(LogicalPoint point) override;
    int32_t ChoiceClick(LogicalPoint point) override;
    int32_t ChoiceKey(uint32_t key) override;
    void ShowChoiceList() override;
    void DeleteChoiceList() override;
    void ResetChoiceHighlight() override;
    void DeleteControls() override;
    void ShowButtonGroup(uint32_t slot, uint32_t close_action) override;
    void HideChoiceList() override;

    // --- Timelines (engine_timeline_services.cpp).
    bool HasTimeline() override;
    bool TickTimeline(uint32_t now) override;
    void ShiftTimelineTimes(uint32_t ms) override;
    void DeleteTimeline() override;
    bool TickVibration(uint32_t now) override;
    void DeleteTimelines() override;

    // --- The system data.
    void SaveSystemData() override;
    void FreeSystemData() override;

    // --- Sound: the sound thread and its calls.
    void InitSound() override;
    void TermSound() override;
    void SetBGMVolume(uint32_t volume) override;
    void SetLVVolume(uint32_t volume, int32_t id) override;
    void SetAllSEVolume(uint32_t volume) override;
    void SetBGMDuckRatio() override;
    void StopLV(uint32_t fade_ms, int32_t id) override;
    void PauseSound(bool pause) override;
    void MuteSound(bool mute) override;
    void LoadBGM(const char* name, bool loop) override;
    void StartBGM() override;
    void StopBGM() override;
    void FadeOutBGM(uint32_t ms) override;
    void PauseBGM(uint32_t mode, int32_t on) override;
    void CrossfadeBGM(int32_t ms) override;
    int32_t LoadSE(const char* name, int32_t ch, int32_t pan_code) override;
    void PlaySE(int32_t id, bool loop) override;
    void StopSE(int32_t id, uint32_t fade_ms) override;
    void FadeOutSE(int32_t id, uint32_t ms) override;
    uint32_t PlayLV(const char* name, int32_t pan_code, int32_t id, uint32_t volume) override;
    uint32_t PlayLVList(const LVNameList* list, int32_t pan_code, int32_t id,
                        uint32_t volume) override;
    void TogglePauseLV() override;

    // --- Movies: the movie player, its video window over the picture (engine_movie_services.cpp).
    void SetMovieOwner() override;
    bool PlayMovie(const char* path, double start) override;
    void StopMovie() override;
    bool PollMovieEvent() override;
    void SuspendMovie(bool suspend) override;
    void StopBGMForMovie() override;

    // --- Messages: the message window and the wait gauge (engine_message_services.cpp).
    void WindowFade(uint32_t mode, uint32_t ms) override;
    void ShowMessageWindow(uint32_t show, uint32_t restore) override;
    void HideMessageTextBoxes() override;
    bool HasWaitGauge() override;
    void UpdateWaitGauge() override;
    void StartWaitGauge(uint32_t ms) override;
    void SetWaitGaugeEnabled(bool enabled) override;
    void StopWaitGauge() override;
    void ShiftWaitGaugeTimes(uint32_t ms) override;

    // --- The message history and the backlog (engine_history_services.cpp).
    void CommitHistory() override;
    void ClearHistory() override;
    void SetInBacklog(bool in_backlog) override;
    bool IsInBacklog() override;
    void AddHistory(int32_t name_box, int32_t message_box, uint32_t voice_file,
                    bool from_mark) override;
    void UpdateLastHistory(int32_t name_box, int32_t message_box, uint32_t voice_file,
                           bool from_mark) override;
    void SetMessageVoice(const char* name) override;
    const LVNameList* GetMessageVoices() override;

    // --- Saved games: the save point and the image (engine_save_services.cpp).
    void BuildSaveImage(uint32_t resume_id) override;
    void FreeSaveImage() override;

    // --- The text engine.
    void InitTextEngine() override;
    void TermTextEngine() override;
    void FinishAllTextReveal() override;
    bool IsTextRevealRunning() override;
};

}  // namespace engine
