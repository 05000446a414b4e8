// A stand-in for the engine's services that does nothing: every call outside the script
// reports that nothing is there, as in a game whose other parts are not running. Test doubles
// derive from it and override what they watch; the test and tool programs use one as the
// fallback services (tests/fallback_game_services.cpp).
//
// The script's own steps are kept: the system messages are handled as the game thread does,
// a command halts the game (no interpreter runs), the volumes go to the three setters.
#pragma once

#include <cstdint>

#include "platform/window/events.h"
#include "script/game_thread.h"
#include "script/turn_steps.h"

namespace testsupport {

class QuietGameServices : public engine::GameServices {
public:
    // --- Start-up and the engine globals.
    bool InitGraphics(uint32_t /*renderer*/) override { return true; }
    void InitTextEngine() override {}
    void InitSound() override {}
    void ApplyVolumes() override { engine::ApplySettingVolumes(*this); }
    void SetMovieOwner() override {}
    bool InitCallStack() override { return true; }
    void FreeCallStack() override {}
    void ResetEngineState() override {}
    uint32_t ScriptStart() override { return 32; }
    void ResetSkipAndAuto() override {}

    // --- The script's own steps of a turn.
    bool IsControlHeld() override { return platform::IsControlKeyHeld(); }
    engine::MessageOutcome HandleSystemMessage(const platform::ThreadMessage& message,
                                               engine::GameTurn& turn) override {
        return engine::HandleGameSystemMessage(*this, message, turn);
    }
    bool RouteInput(const platform::ThreadMessage& /*message*/,
                    engine::GameTurn& /*turn*/) override {
        return true;
    }
    bool IsGameFrozen() override { return engine::g_bGameFrozen != 0; }
    bool ExecScriptCommand(engine::GameTurn& turn) override {
        turn.dwGameMode = engine::WAIT_HALT;
        return true;
    }
    bool EnterCloseHandler(engine::GameTurn& /*turn*/) override { return false; }
    void RunWaitMode(engine::GameTurn& /*turn*/) override {}

    // --- Graphics.
    bool IsGraphicsLost() override { return false; }
    void DrawFrame() override {}
    void PresentToWindow() override {}
    bool PresentRect(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) override {
        return true;
    }
    void ReleaseGraphicsDevice(bool /*full*/) override {}
    void ReleaseGraphicsDeviceKeepDD() override {}
    bool RestoreGraphicsDevice() override { return true; }
    bool RecreateDirectDraw() override { return true; }
    void ToggleFullscreen() override {}
    engine::LogicalPoint ScreenToLogicalPoint(intptr_t lParam) override {
        return engine::WindowClientPoint(lParam);
    }
    void ShowObjectsAtPriority(int /*priority*/, bool /*show*/) override {}
    void DeleteObjectsFromPriority(uint32_t /*priority*/) override {}
    bool DeleteFirstObjectAtPriority(int /*priority*/) override { return false; }
    uint32_t AddObject(const char* /*file_name*/, int32_t /*slot*/, int /*priority*/,
                       uint32_t /*id*/) override {
        return 0;
    }
    bool StepTransition(uint32_t /*start*/, uint32_t /*now*/) override { return true; }
    void EndTransition() override {}
    void ShutdownGraphics() override {}

    // --- Text engine, message window and history.
    void FinishAllTextReveal() override {}
    bool IsTextRevealRunning() override { return false; }
    void CommitHistory() override {}
    void ClearHistory() override {}
    void WindowFade(uint32_t /*mode*/, uint32_t /*arg*/) override {}
    void ShowMessageWindow(uint32_t /*show*/, uint32_t /*arg*/) override {}
    void HideMessageTextBoxes() override {}
    void SetInBacklog(bool /*in_backlog*/) override {}
    bool IsInBacklog() override { return false; }
    void AddHistory(int32_t /*name_box*/, int32_t /*message_box*/, uint32_t /*voice_file*/,
                    bool /*from_mark*/) override {}
    void UpdateLastHistory(int32_t /*name_box*/, int32_t /*message_box*/, uint32_t /*voice_file*/,
                           bool /*from_mark*/) override {}
    void TermTextEngine() override {}

    // --- Wait gauge.
    bool HasWaitGauge() override { return false; }
    void UpdateWaitGauge() override {}
    void StartWaitGauge(uint32_t /*ms*/) override {}
    void SetWaitGaugeEnabled(bool /*enabled*/) override {}
    void StopWaitGauge() override {}
    void ShiftWaitGaugeTimes(uint32_t /*ms*/) override {}

    // --- Controls: button groups, sliders, the choice list.
    bool HasButtonGroup(uint32_t /*slot*/) override { return false; }
    bool IsButtonGroupActive(uint32_t /*slot*/) override { return false; }
    uint32_t ButtonGroupLevel(uint32_t /*slot*/) override { return 0; }
    uint32_t ButtonGroupCloseAction(uint32_t /*slot*/) override { return 1; }
    uint32_t ButtonGroupClick(uint32_t /*slot*/, engine::LogicalPoint /*point*/,
                              bool* /*exec_anime*/) override {
        return 0xFFFFFFFFu;
    }
    uint32_t ButtonGroupKey(uint32_t /*slot*/, uint32_t /*key*/, bool* /*exec_anime*/) override {
        return 0xFFFFFFFFu;
    }
    void ButtonGroupMouseMove(uint32_t /*slot*/, engine::LogicalPoint /*point*/) override {}
    void SetButtonGroupClosing(uint32_t /*slot*/) override {}
    void HideButtonGroup(uint32_t /*slot*/) override {}
    void ShowButtonGroup(uint32_t /*slot*/, uint32_t /*close_action*/) override {}
    void DeleteButtonGroup(uint32_t /*slot*/) override {}
    void DeleteButtonGroupsFromLevel(uint32_t /*level*/) override {}
    bool IsDecideAnimationDone(uint32_t /*slot*/) override { return true; }
    void ClearDecideAnimationDone(uint32_t /*slot*/) override {}
    void ResetButtonHovers() override {}
    void ChangeButtonLook(uintptr_t /*group*/, uint32_t /*item*/,
                          engine::ButtonLook /*look*/) override {}
    bool IsSliderActive(uint32_t /*slot*/) override { return false; }
    bool SliderMouseMove(uint32_t /*slot*/, engine::LogicalPoint /*point*/) override {
        return false;
    }
    bool SliderButtonDown(uint32_t /*slot*/, engine::LogicalPoint /*point*/,
                          bool* /*hook*/) override {
        return false;
    }
    bool SliderButtonUp(uint32_t /*slot*/, engine::LogicalPoint /*point*/, bool* /*hook*/,
                        bool* /*exec_anime*/) override {
        return false;
    }
    void SliderApplyValue(uint32_t /*slot*/) override {}
    bool IsSliderDecideAnimationDone(uint32_t /*slot*/) override { return true; }
    void CancelSliderHovers() override {}
    bool HasChoiceList() override { return false; }
    bool IsChoiceListShown() override { return false; }
    void ChoiceMouseMove(engine::LogicalPoint /*point*/) override {}
    void ChoiceButtonDown(engine::LogicalPoint /*point*/) override {}
    int32_t ChoiceClick(engine::LogicalPoint /*point*/) override { return -1; }
    int32_t ChoiceKey(uint32_t /*key*/) override { return -1; }
    void ShowChoiceList() override {}
    void HideChoiceList() override {}
    void DeleteChoiceList() override {}
    void ResetChoiceHighlight() override {}
    void DeleteControls() override {}

    // --- Sound and movie.
    void SetBGMVolume(uint32_t /*volume*/) override {}
    void SetLVVolume(uint32_t /*volume*/, int32_t /*id*/) override {}
    void SetAllSEVolume(uint32_t /*volume*/) override {}
    void SetBGMDuckRatio() override {}
    void StopLV(uint32_t /*fade_ms*/, int32_t /*id*/) override {}
    void PauseSound(bool /*pause*/) override {}
    void MuteSound(bool /*mute*/) override {}
    bool PlayMovie(const char* /*path*/, double /*start*/) override { return false; }
    void StopMovie() override {}
    bool PollMovieEvent() override { return false; }
    void SuspendMovie(bool /*suspend*/) override {}
    void StopBGMForMovie() override {}
    void TermSound() override {}
    void LoadBGM(const char* /*name*/, bool /*loop*/) override {}
    void StartBGM() override {}
    void StopBGM() override {}
    void FadeOutBGM(uint32_t /*ms*/) override {}
    void PauseBGM(uint32_t /*mode*/, int32_t /*on*/) override {}
    void CrossfadeBGM(int32_t /*ms*/) override {}
    int32_t LoadSE(const char* /*name*/, int32_t /*ch*/, int32_t /*pan_code*/) override {
        return -1;
    }
    void PlaySE(int32_t /*id*/, bool /*loop*/) override {}
    void StopSE(int32_t /*id*/, uint32_t /*fade_ms*/) override {}
    void FadeOutSE(int32_t /*id*/, uint32_t /*ms*/) override {}
    uint32_t PlayLV(const char* /*name*/, int32_t /*pan_code*/, int32_t /*id*/,
                    uint32_t /*volume*/) override {
        return 0;
    }
    uint32_t PlayLVList(const engine::LVNameList* /*list*/, int32_t /*pan_code*/, int32_t /*id*/,
                        uint32_t /*volume*/) override {
        return 0;
    }
    void TogglePauseLV() override {}
    void SetMessageVoice(const char* /*name*/) override {}
    const engine::LVNameList* GetMessageVoices() override { return nullptr; }

    // --- Effects and timelines.
    void PauseAnimations(bool /*pause*/) override {}
    bool HasTimeline() override { return false; }
    bool TickTimeline(uint32_t /*now*/) override { return true; }
    void ShiftTimelineTimes(uint32_t /*ms*/) override {}
    void DeleteTimeline() override {}
    bool TickVibration(uint32_t /*now*/) override { return true; }
    void ClearWeather() override {}
    void DeleteTimelines() override {}

    // --- The end.
    void SaveSystemData() override {}
    void FreeInputHandlers() override {}
    void FreeScriptData() override {}
    void FreeSystemData() override {}
    void FreeSaveImage() override {}
    void BuildSaveImage(uint32_t /*resume_id*/) override {}
};

}  // namespace testsupport
